/*
 * Builds the VAT editor from a list of rate and flag items, one row per item with a right-aligned
 * rate edit and a flag list, and passes the edited values back through the configuration set in
 * the job data. openVatEditor gathers the items, either from the set after fixing its count to
 * kOfflineVatCount or from a quiet read job against the printer, and then launches the dialog.
 * Both closing paths first run every row through normalisedItems, which also rewrites the widgets
 * to the values that will be stored. Offline, the values go into the set and the dialog accepts;
 * online, the count goes in as well, and the write job runs only after a yes.
 */
#include "config/vat_editor_dialog.h"

#include "config/config_editing.h"
#include "config/config_jobs.h"
#include "config/config_layouts.h"
#include "config/item_editor_ui.h"
#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "widgets/page_helpers_ui.h"
#include "widgets/window_helpers_ui.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace parvel {

using namespace vat_editor;

namespace {

// Job codes handed to RunJob: the read in openVatEditor and the write in save.
constexpr int kReadJob = 27;
constexpr int kWriteJob = 28;

constexpr int kWidth = 250;
// Row n starts at y = 24 + 25·(n−1). With four rows, the fourth sits at 99 and the buttons at 24 +
// 100 + 5 = 129.
constexpr int kRowStep = 25;

// Returns the same pointer, so it can wrap withId and the new widget in one expression.
template <class W> W* placed(W* widget, int x, int y, int width, int height) {
    widget->setFont(editorFont());
    widget->setGeometry(x, y, width, height);
    return widget;
}

QString rateText(double rate) {
    return QString::fromStdString(formatRate(rate));
}

} // namespace

VatEditorDialog::VatEditorDialog(QWidget* owner, bool offline, const std::vector<VatItem>& items)
    : QDialog(owner) {
    setObjectName(QString::number(kItemEditorResource));
    setWindowTitle(QString::fromUtf8("Daňové hladiny"));
    // Two headings at the x of the rate edits (30) and of the flag lists (131).
    for (const auto& [x, text] : {std::pair{30, "Hodnota [ % ]"}, std::pair{131, "Príznak"}}) {
        auto* heading = placed(new QLabel(QString::fromUtf8(text), this), x, 9, 92, 20);
        heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    const int count = static_cast<int>(items.size());
    for (int n = 1; n <= count; ++n) {
        const VatItem& item = items[static_cast<std::size_t>(n - 1)];
        const int y = 24 + kRowStep * (n - 1);
        placed(new QLabel(QStringLiteral("%1.").arg(n), this), 9, y + 4, 12, 20);
        auto* rate = placed(withId(new QLineEdit(this), kFirstRateId + n - 1), 30, y, 92, 20);
        rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rate->setText(rateText(item.rate));
        // On Return or focus loss the text is replaced by the normalised rate, so the field always
        // shows what would be stored.
        connect(rate, &QLineEdit::editingFinished, this,
                [rate] { rate->setText(rateText(normaliseRate(toCp(rate->text())))); });
        auto* flag = placed(withId(new QComboBox(this), kFirstFlagId + n - 1), 131, y, 108, 20);
        for (std::int32_t f = kVatNormal; f <= kVatInvoice; ++f)
            flag->addItem(QString::fromUtf8(vatFlagName(f)));
        // A flag in range is used directly as the list index; any other value leaves the list with
        // no selection (index −1).
        flag->setCurrentIndex(item.flag >= kVatNormal && item.flag <= kVatInvoice ? item.flag : -1);
        // Lets eventFilter fill in a flag when the user leaves a list that has no selection.
        flag->installEventFilter(this);
        rates_.push_back(rate);
        flags_.push_back(flag);
    }
    const int y = 24 + kRowStep * count + 5;
    if (offline) {
        auto* close = placed(withId(new QPushButton(QString::fromUtf8("Zatvoriť"), this), kClose),
                             9, y, 232, 30);
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &VatEditorDialog::storeAndClose);
    } else {
        auto* save = placed(
            withId(new QPushButton(QString::fromUtf8("Uložiť zmeny"), this), kSave), 9, y, 111, 30);
        auto* end = placed(withId(new QPushButton(QStringLiteral("Koniec"), this), kEnd), 129, y,
                           111, 30);
        save->setDefault(true);
        connect(save, &QPushButton::clicked, this, &VatEditorDialog::save);
        connect(end, &QPushButton::clicked, this, &QDialog::reject);
    }
    // Height is count·25 + 68: with four rows that is 168, which leaves room below the buttons,
    // whose bottom edge is at 159.
    setClientSize(this, kWidth, count * kRowStep + 68);
}

// Only focus loss on a flag list is acted on; every event is still passed to QDialog.
bool VatEditorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* flag = qobject_cast<QComboBox*>(watched);
        if (flag != nullptr && flag->currentIndex() < 0)
            flag->setCurrentIndex(normaliseFlag(-1));
    }
    return QDialog::eventFilter(watched, event);
}

// Rows are paired by index, which holds because the constructor pushes each rate edit and its flag
// list together.
std::vector<VatItem> VatEditorDialog::normalisedItems() {
    std::vector<VatItem> items;
    for (std::size_t i = 0; i < rates_.size(); ++i) {
        const double rate = normaliseRate(toCp(rates_[i]->text()));
        const std::int32_t flag = normaliseFlag(flags_[i]->currentIndex());
        rates_[i]->setText(rateText(rate));
        flags_[i]->setCurrentIndex(flag);
        items.push_back({rate, flag});
    }
    return items;
}

// The set is changed before the question, so answering no keeps the normalised values and count in
// the job data and only skips the write job.
void VatEditorDialog::save() {
    const std::vector<VatItem> items = normalisedItems();
    JobState& state = GetJobState();
    auto& set = jobDataAs<ConfigurationSet>(state);
    set.vatCount = static_cast<std::int8_t>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        set.vatRate[i] = items[i].rate;
        set.vatFlag[i] = items[i].flag;
    }
    if (ShowMessage(this, cpText("Otazka"),
                    cpText("Skutočne chcete zapísať nastavenie daní do fiskálnej pamäte?"), 0,
                    kMbYesNo | kMbIconQuestion) != kIdYes)
        return;
    state.jobCode = kWriteJob;
    RunJob(this);
}

// Offline the count was already fixed in openVatEditor, so only the rates and flags are copied.
void VatEditorDialog::storeAndClose() {
    const std::vector<VatItem> items = normalisedItems();
    auto& set = jobDataAs<ConfigurationSet>(jobState());
    for (std::size_t i = 0; i < items.size(); ++i) {
        set.vatRate[i] = items[i].rate;
        set.vatFlag[i] = items[i].flag;
    }
    accept();
}

void openVatEditor(QWidget* owner, bool offline) {
    std::vector<VatItem> items;
    if (offline) {
        auto& set = jobDataAs<ConfigurationSet>(jobState());
        // Offline the editor always shows kOfflineVatCount groups, and the set's count is made to
        // match.
        set.vatCount = kOfflineVatCount;
        for (int i = 0; i < kOfflineVatCount; ++i)
            items.push_back({set.vatRate[i], set.vatFlag[i]});
    } else {
        JobState& state = GetJobState();
        state.jobCode = kReadJob;
        state.quiet = 1;
        RunJob(owner);
        // The read ran quietly, so its result is checked and reported here, with kBadVatCount and
        // kTooManyRates as the codes it is given.
        if (!quietReadSucceeded(owner, kBadVatCount, kTooManyRates))
            return;
        const auto& set = jobDataAs<ConfigurationSet>(state);
        // A count outside 0..kMaxVatRates is refused before the loop below uses it to index
        // vatRate and vatFlag.
        if (set.vatCount < 0 || set.vatCount > kMaxVatRates) {
            ShowMessage(owner, cpText("Chyba"),
                        cpText("Vznikla chyba pri získavaní dát zo zariadenia"), kTooManyRates,
                        kMbIconWarning);
            return;
        }
        for (int i = 0; i < set.vatCount; ++i)
            items.push_back({set.vatRate[i], set.vatFlag[i]});
    }
    // items is captured by reference; the dialog reads it only in its constructor.
    launchDialog(owner, kDialogFailed, [&](QWidget* parent) {
        return std::make_unique<VatEditorDialog>(parent, offline, items);
    });
}

} // namespace parvel
