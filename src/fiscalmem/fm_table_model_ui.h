#pragma once
// One table of the fiscal-memory record buffer as a Qt model: the catalogue's
// columns, one row per record, every cell asked of the buffer when the view
// draws it. Column 0 is the row's number ("1."); a record with fewer values
// than columns leaves the rest empty.
//
// The buffer must not change while a model shows it (the viewer is modal and
// the save job only reads).

#include <QAbstractTableModel>

#include <vector>

namespace parvel {

class FmRecordBuffer;

class FmTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The table at catalogue `position` (0 for table 1) in `buffer`.
    FmTableModel(const FmRecordBuffer& buffer, int position, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const FmRecordBuffer& buffer_;
    int table_; // index in the buffer, -1 when the table was not read
    int rows_;
    int columns_;
    std::vector<QString> headers_;
};

// A CP1250 text as Qt shows it.
QString fromCp1250(const char* text);

} // namespace parvel
