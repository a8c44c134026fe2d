#pragma once
// "Zobrazenie žurnálu": the lines of one journal document as the printer
// keeps them, in a fixed-width font, with "Vytlačiť" for a printed copy
// (job 52) and "Zatvoriť". Escape and the close box close it as "Zatvoriť".

#include "journal/journal_jobs.h"

#include <QDialog>

#include <string>
#include <vector>

namespace parvel {

namespace journal_view {
constexpr int kClose = 1170;
constexpr int kList = 1171;
constexpr int kPrint = 1172;
constexpr int kCutNote = 1173; // shown only for a document cut to its first lines
constexpr int kFontPixels = 16;
} // namespace journal_view

class JournalViewDialog : public QDialog {
    Q_OBJECT
public:
    // `lines` in CP1250, as job 58 read them; `range` is what "Vytlačiť" prints.
    JournalViewDialog(QWidget* owner, const std::vector<std::string>& lines,
                      DocumentLinesJobData range);

private:
    void printCopy();

    DocumentLinesJobData range_;
};

// What the list shows of a journal line: the line behind two blanks.
QString journalViewLine(const std::string& cp1250);

} // namespace parvel
