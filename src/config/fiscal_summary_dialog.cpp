/*
 * Reads the configuration from the printer and shows it as the fiscal summary, either only to view
 * or to agree to before fiscalization. showFiscalSummary runs job 29, then opens
 * FiscalSummaryDialog on the set left in the job data. The dialog can print the same summary on a
 * PC printer through printFiscalSummary or send it to the printer as job 39. Its result is
 * kConsent only from "Súhlasím", and showFiscalSummary reports consent only in confirm mode.
 */
#include "config/fiscal_summary_dialog.h"

#include "config/fiscal_summary.h"
#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "widgets/file_dialogs_ui.h"
#include "widgets/fixed_pitch_font_ui.h"
#include "widgets/page_helpers_ui.h"
#include "widgets/window_helpers_ui.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace parvel {

using namespace fiscal_summary_dialog;

namespace {

constexpr int kReadJob = 29;
constexpr int kPrintoutJob = 39;

QFont courier(int pixelSize, QFont::Weight weight) {
    // A scaled size can round to 0 on a small page, so 1 pixel is the least size used.
    return fixedPitchFont(pixelSize > 0 ? pixelSize : 1, weight);
}

QPushButton* button(QWidget* parent, const char* text, int id) {
    return withId(new QPushButton(QString::fromUtf8(text), parent), id);
}

} // namespace

FiscalSummaryDialog::FiscalSummaryDialog(QWidget* owner, SummaryMode mode,
                                         const ConfigurationSet& set)
    : QDialog(owner), set_(set) {
    setObjectName(QString::number(kResource));
    setWindowTitle(QString::fromUtf8("Zhrnutie informácií z Tervo"));

    auto* list = withId(new QListWidget(this), kList);
    list->setFont(courier(16, QFont::Normal));
    for (const std::string& line : fiscalSummaryLines(set_))
        list->addItem(fromCp(line));

    auto* printPc = button(this, "Tlač", kPrintOnPc);
    auto* printPrinter = button(this, "Tlač na Tervo-e", kPrintOnPrinter);
    auto* close = button(this, "Koniec", kClose);
    auto* agree = button(this, "Súhlasím", kAgree);
    auto* disagree = button(this, "Nesúhlasím", kDisagree);
    connect(printPc, &QPushButton::clicked, this, &FiscalSummaryDialog::printOnPc);
    connect(printPrinter, &QPushButton::clicked, this, &FiscalSummaryDialog::printOnPrinter);
    connect(close, &QPushButton::clicked, this, [this] { done(0); });
    connect(agree, &QPushButton::clicked, this, [this] { done(kConsent); });
    connect(disagree, &QPushButton::clicked, this, [this] { done(0); });
    // View mode shows only "Koniec"; confirm mode shows only "Súhlasím" and "Nesúhlasím", so
    // consent can come only from the confirm form.
    const bool view = mode == SummaryMode::View;
    close->setVisible(view);
    agree->setVisible(!view);
    disagree->setVisible(!view);
    // Nothing is agreed to by pressing Enter.
    for (QPushButton* b : {printPc, printPrinter, close, agree, disagree})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printPc);
    buttons->addWidget(printPrinter);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(agree);
    buttons->addWidget(disagree);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addLayout(buttons);
    resize(760, 520);
}

void FiscalSummaryDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is taken here so that QDialog does not reject. Since closeEvent also ignores the
    // window's close, the dialog ends only through its buttons.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FiscalSummaryDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void FiscalSummaryDialog::printOnPc() {
    QPrinter printer(QPrinter::HighResolution);
    // Cancelling the printer choice prints nothing and shows no message.
    if (!choosePcPrinter(this, printer))
        return;
    if (printFiscalSummary(printer, set_) != 0)
        ShowMessage(this, cpText("Chyba"), cpText("Zhrnutie sa nepodarilo vytlačiť."), kPrintFailed,
                    kMbIconWarning);
}

void FiscalSummaryDialog::printOnPrinter() {
    JobState& state = GetJobState();
    // The printout takes what this dialog shows, whatever ran meanwhile.
    jobDataAs<ConfigurationSet>(state) = set_;
    state.jobCode = kPrintoutJob;
    RunJob(this);
}

FiscalSummaryResult showFiscalSummary(QWidget* owner, SummaryMode mode) {
    JobState& state = GetJobState();
    state.jobCode = kReadJob;
    state.quiet = 1;
    RunJob(owner);
    if (!jobSucceeded()) {
        // A cancel or unusable settings were reported by the progress dialog.
        if (state.resultCode != 0)
            ShowMessage(owner, cpText("Chyba"), state.errorText, state.resultCode, kMbIconWarning);
        return {state.resultCode, false};
    }
    const ConfigurationSet& set = jobDataAs<ConfigurationSet>(state);
    // set refers to the job data that job 29 has just filled, and the dialog is built from it at
    // once.
    const int result = launchDialog(owner, kDialogFailed, [&](QWidget* parent) {
        return std::make_unique<FiscalSummaryDialog>(parent, mode, set);
    });
    // -1 from launchDialog means the dialog could not be shown, which is reported as
    // kDialogFailed.
    if (result == -1)
        return {kDialogFailed, false};
    return {result, mode == SummaryMode::Confirm && result == kConsent};
}

int printFiscalSummary(QPrinter& printer, const ConfigurationSet& set) {
    QPainter painter;
    if (!painter.begin(&printer))
        return kPrintFailed;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Sizes are given for a 2480 by 3508 reference page and scaled to the paint rectangle. For
    // example, a rectangle 7016 pixels high gives scale 2, top 400, step 120 and a 140-pixel title
    // font. left scales with the width, the rest with the height.
    const double scale = page.height() / 3508.0;
    const int left = static_cast<int>(page.width() / 2480.0 * 200);
    const int top = static_cast<int>(scale * 200);
    // step is kept at 1 or more so that placeSummaryLines always moves down.
    const int step = std::max(1, static_cast<int>(scale * 60));
    const QFont title = courier(static_cast<int>(scale * 70), QFont::Bold);
    const QFont body = courier(static_cast<int>(scale * 45), QFont::Normal);

    const std::vector<SummaryPrintLine> lines = fiscalSummaryPrintLines(set);
    // The bottom margin mirrors the top one.
    const std::vector<SummaryPlacement> placed =
        placeSummaryLines(lines, top, step, page.height() - top);
    int currentPage = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (placed[i].page != currentPage) {
            // A page that cannot be started ends painting and fails the whole printout.
            if (!printer.newPage()) {
                painter.end();
                return kPrintFailed;
            }
            currentPage = placed[i].page;
        }
        painter.setFont(lines[i].title ? title : body);
        // drawText places text by its baseline, so the font's ascent moves each line down from the
        // top that placeSummaryLines gave it.
        painter.drawText(left, placed[i].y + QFontMetrics(painter.font()).ascent(),
                         fromCp(lines[i].text));
    }
    return painter.end() ? 0 : kPrintFailed;
}

} // namespace parvel
