#pragma once
// "Zobrazenie žurnálu": the lines of one journal document as the printer
// keeps them, in a fixed-width font, with "Vytlačiť" for a printed copy
// (job 52) and "Zatvoriť". Escape and the close box close it as "Zatvoriť".

#include "journal/journal_find.h"
#include "journal/journal_jobs.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

namespace parvel {

namespace journal_view {
constexpr int kClose = 1170;
constexpr int kList = 1171;
constexpr int kPrint = 1172;
constexpr int kCutNote = 1173; // shown only for a document cut to its first lines
constexpr int kFontPixels = 16;

// The find bar (Ctrl+F; Enter and F3 the next match, Shift+Enter and
// Shift+F3 the previous one).
constexpr const char* kFind = "journalFind";
constexpr const char* kFindNext = "journalFindNext";
constexpr const char* kFindPrevious = "journalFindPrevious";
constexpr const char* kFindStatus = "journalFindStatus";
// Columns of the list before a line's first character (journalViewLine).
constexpr int kLineIndent = 2;
} // namespace journal_view

class JournalViewDialog : public QDialog {
    Q_OBJECT
public:
    // `lines` in CP1250, as job 58 read them; `range` is what "Vytlačiť" prints.
    JournalViewDialog(QWidget* owner, const std::vector<std::string>& lines,
                      DocumentLinesJobData range);

    // Finds the next or previous match of the find field's text, from the
    // current one; the match is selected, marked and scrolled into view.
    void findNext();
    void findPrevious();
    const std::optional<journal::FindMatch>& currentMatch() const { return match_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void printCopy();
    void find(journal::FindDirection direction);

    DocumentLinesJobData range_;
    std::vector<std::string> lines_;
    std::optional<journal::FindMatch> match_;
    QListWidget* list_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QLabel* findStatus_ = nullptr;
};

// What the list shows of a journal line: the line behind two blanks.
QString journalViewLine(const std::string& cp1250);

} // namespace parvel
