#pragma once
// The open-file, save-file, folder and print-setup dialogs, behind one small
// interface. The program uses Qt's dialogs; a test installs its own answers
// (a path, or cancel), so no test ever waits for a person.

#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;
class QWidget;

namespace parvel {

struct FileDialogRequest {
    QString title;
    // Name filters in Qt's form, first one selected: "Orvek Tervo Log (*.log)".
    QStringList filters;
    // Added to a typed name without an extension ("log", no dot).
    QString defaultSuffix;
    // Folder or file the dialog starts at; empty: the dialog's own choice.
    QString start;
};

enum class PrintSetup { Accepted, Cancelled, Failed };

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // An existing regular file chosen for reading; nothing when cancelled.
    virtual std::optional<QString> openFile(QWidget* owner, const FileDialogRequest& request) = 0;
    // A file to write; the dialog has asked before an existing file is
    // replaced. Nothing when cancelled.
    virtual std::optional<QString> saveFile(QWidget* owner, const FileDialogRequest& request) = 0;
    // A folder, as an absolute path. The user may type a name that does not
    // exist yet; it is returned, not made. Nothing when cancelled.
    virtual std::optional<QString> pickFolder(QWidget* owner, const FileDialogRequest& request) = 0;
    // Lets the user choose and set up `printer`: a printer, or a PDF file
    // (offered always, and chosen already where there is no printer, as
    // "Zhrnutie z Tervo.pdf" in the user's documents folder).
    virtual PrintSetup setUpPrinter(QWidget* owner, QPrinter& printer) = 0;
};

// The print dialog of a PC printout: true when `printer` is set up. A dialog
// that cannot be shown is reported to the user with kPrintDialogFailed; a
// cancel says nothing.
constexpr int kPrintDialogFailed = 3047;
bool choosePcPrinter(QWidget* owner, QPrinter& printer);

// The dialogs in use: Qt's, unless a test has installed others.
FileDialogs& fileDialogs();

// Installs `dialogs` (nullptr: Qt's again) and returns the one it replaces.
// The caller keeps ownership. User-interface thread only.
FileDialogs* setFileDialogs(FileDialogs* dialogs);

} // namespace parvel
