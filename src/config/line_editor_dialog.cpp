/*
 * Gathers, edits and stores the header or trailer lines. openLineEditor collects the lines:
 * offline from the configuration set in the job data, online by running read job 20 or 21 quietly
 * and checking the LineList it leaves. It then opens LineEditorDialog with one QLineEdit per line.
 * Either button first runs normalisedLines. Online, "Naprogramovať logo" resets the job data to a
 * LineList and runs write job 18 or 19. Offline, "Zatvoriť" copies the lines back into the set's
 * slots and accepts.
 */
#include "config/line_editor_dialog.h"

#include "config/config_editing.h"
#include "config/config_jobs.h"
#include "config/config_layouts.h"
#include "config/configuration_set.h"
#include "config/item_editor_ui.h"
#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "widgets/page_helpers_ui.h"
#include "widgets/window_helpers_ui.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace parvel {

using namespace line_editor;

namespace {

constexpr int kWriteHeaderJob = 18;
constexpr int kWriteTrailerJob = 19;
constexpr int kReadHeaderJob = 20;
constexpr int kReadTrailerJob = 21;

constexpr int kWidth = 620;
// Each edit is 20 px high and the rows are 19 px apart, so neighbouring edits share one pixel of
// border.
constexpr int kRowStep = 19;

QPushButton* addButton(QDialog* dialog, const char* text, int id, int x, int y, int width) {
    auto* button = withId(new QPushButton(QString::fromUtf8(text), dialog), id);
    button->setFont(editorFont());
    button->setGeometry(x, y, width, 30);
    return button;
}

// Slot n of the header or trailer lines of the set.
char* setLine(ConfigurationSet& set, TextLogo which, int index) {
    // The index is not checked here. It comes from the number of edits or from kOfflineLineCount.
    return which == TextLogo::Header ? set.headerLine[index] : set.trailerLine[index];
}

} // namespace

LineEditorDialog::LineEditorDialog(QWidget* owner, TextLogo which, bool offline,
                                   const std::vector<std::string>& lines)
    : QDialog(owner), which_(which) {
    setObjectName(QString::number(kItemEditorResource));
    setWindowTitle(QString::fromUtf8(which == TextLogo::Header ? "Horné textové logo"
                                                               : "Dolné textové logo"));
    const int count = static_cast<int>(lines.size());
    for (int n = 1; n <= count; ++n) {
        // The ids follow the header's rule: line n gets kFirstLineId + n - 1.
        auto* edit = withId(new QLineEdit(this), kFirstLineId + n - 1);
        edit->setFont(lineFieldFont());
        edit->setAlignment(Qt::AlignHCenter);
        edit->setMaxLength(static_cast<int>(kEditedLineLength));
        edit->setGeometry(9, 9 + kRowStep * (n - 1), 600, 20);
        edit->setText(fromCp(lines[static_cast<std::size_t>(n - 1)]));
        edit->setCursorPosition(0);
        edits_.push_back(edit);
    }
    // The buttons sit 9 px below the last row. With 3 lines they start at 9 + 57 + 9 = 75 and end
    // at 105. The client height set below is 3 * 19 + 57 = 114, which leaves 9 px under them.
    const int y = 9 + kRowStep * count + 9;
    if (offline) {
        auto* close = addButton(this, "Zatvoriť", kClose, 9, y, 600);
        close->setDefault(true);
        // Offline, closing stores the edits. Online, "Koniec" only rejects, so nothing is
        // programmed or stored.
        connect(close, &QPushButton::clicked, this, &LineEditorDialog::storeAndClose);
    } else {
        auto* program = addButton(this, "Naprogramovať logo", kProgram, 9, y, 295);
        auto* end = addButton(this, "Koniec", kEnd, 313, y, 295);
        program->setDefault(true);
        connect(program, &QPushButton::clicked, this, &LineEditorDialog::program);
        connect(end, &QPushButton::clicked, this, &QDialog::reject);
    }
    setClientSize(this, kWidth, count * kRowStep + 57);
}

std::vector<std::string> LineEditorDialog::normalisedLines() {
    LineList list{};
    const int count = static_cast<int>(edits_.size());
    for (int i = 0; i < count; ++i)
        copyField(list.line[i], cleanEditText(toCp(edits_[static_cast<std::size_t>(i)]->text()),
                                              kEditedLineLength));
    // The blank-line rule sees the cleaned texts. The results are then written back into the
    // edits, so the technician sees exactly what is programmed or stored.
    applyBlankLineRule(list.line, count);
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.emplace_back(fieldView(list.line[i]));
        edits_[static_cast<std::size_t>(i)]->setText(fromCp(lines.back()));
    }
    return lines;
}

void LineEditorDialog::program() {
    const std::vector<std::string> lines = normalisedLines();
    JobState& state = GetJobState();
    auto& list = jobDataAs<LineList>(state);
    // Resetting the job data leaves every slot past lineCount empty, whatever an earlier job put
    // there.
    list = LineList{};
    list.lineCount = static_cast<std::int32_t>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        copyField(list.line[i], lines[i]);
    state.jobCode = which_ == TextLogo::Header ? kWriteHeaderJob : kWriteTrailerJob;
    // The dialog stays open after the job, so the lines can be changed and programmed again.
    RunJob(this);
}

void LineEditorDialog::storeAndClose() {
    const std::vector<std::string> lines = normalisedLines();
    auto& set = jobDataAs<ConfigurationSet>(jobState());
    for (std::size_t i = 0; i < lines.size(); ++i)
        copyField(setLine(set, which_, static_cast<int>(i)), kLineSlotSize, lines[i]);
    accept();
}

void openLineEditor(QWidget* owner, TextLogo which, bool offline) {
    std::vector<std::string> lines;
    if (offline) {
        auto& set = jobDataAs<ConfigurationSet>(jobState());
        (which == TextLogo::Header ? set.headerCount : set.trailerCount) = kOfflineLineCount;
        for (int i = 0; i < kOfflineLineCount; ++i)
            lines.emplace_back(fieldView(setLine(set, which, i), kLineSlotSize));
    } else {
        JobState& state = GetJobState();
        state.jobCode = which == TextLogo::Header ? kReadHeaderJob : kReadTrailerJob;
        // Because the read is quiet, a failure of the printer is reported by quietReadSucceeded.
        // Its failure code for this logo is shown under kTooManyLines.
        state.quiet = 1;
        RunJob(owner);
        const int countFailure =
            which == TextLogo::Header ? kBadHeaderCount : kBadTrailerCount;
        if (!quietReadSucceeded(owner, countFailure, kTooManyLines))
            return;
        const auto& list = jobDataAs<LineList>(state);
        // lineCount indexes list.line below, so a value outside 0..kMaxTextLines is reported as an
        // error and no line is read.
        if (list.lineCount < 0 || list.lineCount > kMaxTextLines) {
            ShowMessage(owner, cpText("Chyba"),
                        cpText("Vznikla chyba pri získavaní dát zo zariadenia"), kTooManyLines,
                        kMbIconWarning);
            return;
        }
        for (int i = 0; i < list.lineCount; ++i)
            lines.emplace_back(fieldView(list.line[i]));
    }
    launchDialog(owner, kDialogFailed, [&](QWidget* parent) {
        return std::make_unique<LineEditorDialog>(parent, which, offline, lines);
    });
}

} // namespace parvel
