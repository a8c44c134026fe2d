/*
 * Shows one table of the record buffer in a Qt view and turns CP1250 bytes into QString for it.
 * The constructor stores only the table's index in the buffer, the row and column counts and the
 * decoded header labels. Each cell is decoded from the buffer only when data() asks for it,
 * through a 256-entry lookup table built on first use.
 */
#include "fiscalmem/fm_table_model_ui.h"

#include "cp1250.h"
#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_record_buffer.h"

#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace parvel {

namespace {

// CP1250 is one byte per character: a table of the 256 characters turns a
// cell's text into a QString in one pass.
const std::array<char16_t, 256>& cp1250Table() {
    // Filled once, on the first call, as a function-local static; a byte for which cp1250ToUtf8
    // yields an empty text maps to U+0000.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> chars{};
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const QString one = QString::fromStdString(cp1250ToUtf8(std::string_view(&c, 1)));
            chars[static_cast<std::size_t>(byte)] = one.isEmpty() ? u'\0' : one.at(0).unicode();
        }
        return chars;
    }();
    return table;
}

} // namespace

QString fromCp1250(const char* text) {
    if (text == nullptr)
        return {};
    const std::size_t length = std::strlen(text);
    const auto& table = cp1250Table();
    // The result has exactly one UTF-16 unit per input byte, so it is allocated uninitialised and
    // filled by index.
    QString result(static_cast<qsizetype>(length), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (std::size_t i = 0; i < length; ++i)
        out[i] = table[static_cast<unsigned char>(text[i])];
    return result;
}

FmTableModel::FmTableModel(const FmRecordBuffer& buffer, int position, QObject* parent)
    : QAbstractTableModel(parent), buffer_(buffer) {
    const FmTableInfo* info = fmTableAt(position);
    // -1 for a position outside the catalogue.
    table_ = info != nullptr ? buffer.findTable(info->key) : -1;
    // A view counts its rows in int.
    rows_ = static_cast<int>(std::min<std::int64_t>(buffer.recordCount(table_), INT_MAX));
    // The column count comes from the catalogue, not the buffer, so a record with fewer values
    // shows empty cells: a null value decodes to an empty QString.
    columns_ = fmColumnCount(position);
    for (int column = 0; column < columns_; ++column)
        headers_.push_back(fromCp1250(fmFieldLabel(buffer.columnKey(table_, column))));
}

int FmTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int FmTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant FmTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const int row = index.row();
    if (index.column() == 0)
        return QString::number(row + 1) + QLatin1Char('.');
    return fromCp1250(buffer_.value(table_, row + 1, index.column()));
}

QVariant FmTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_)
        return {};
    if (role == Qt::DisplayRole)
        return headers_[static_cast<std::size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

} // namespace parvel
