#pragma once
// The header and trailer line editor ("Horné textové logo", "Dolné textové
// logo"). Offline it edits the lines of the configuration set in the job data
// and closes; online it reads the printer's lines first and programs them on
// request.

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;

namespace parvel {

namespace line_editor {
constexpr int kFirstLineId = 2000; // line n has the id 1999 + n
constexpr int kProgram = 4000;     // "Naprogramovať logo" (online)
constexpr int kEnd = 4001;         // "Koniec" (online)
constexpr int kClose = 4002;       // "Zatvoriť" (offline)

constexpr int kDialogFailed = 3004;
constexpr int kTooManyLines = 3005;
} // namespace line_editor

enum class TextLogo { Trailer = 0, Header = 1 };

class LineEditorDialog : public QDialog {
    Q_OBJECT
public:
    // `lines` in CP1250, one edit each.
    LineEditorDialog(QWidget* owner, TextLogo which, bool offline,
                     const std::vector<std::string>& lines);

private:
    void program();
    void storeAndClose();
    // The edits as the printer takes them: without control characters, cut to
    // 68 characters, after the blank-line rule; written back into the edits.
    std::vector<std::string> normalisedLines();

    TextLogo which_;
    std::vector<QLineEdit*> edits_;
};

// Opens the editor with `owner`; offline on the set in the job data, online
// against the printer.
void openLineEditor(QWidget* owner, TextLogo which, bool offline);

} // namespace parvel
