#include "widgets/file_dialogs_ui.h"

#include "widgets/folder_dialog.h"

#include "cp1250.h"
#include "jobs/messages.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace parvel {
namespace {

QString joinedFilters(const FileDialogRequest& request) {
    return request.filters.join(QStringLiteral(";;"));
}

// What Qt's Slovak translation leaves in English or cuts: the cancel button,
// and the columns of the detailed view (Slovak dates and types are longer).
void finishInSlovak(QFileDialog& dialog) {
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Zrušiť"));
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// Qt's own dialogs, not the desktop's: they behave the same everywhere and
// under the offscreen platform.
class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget* owner, const FileDialogRequest& request) override {
        QFileDialog dialog(owner, request.title, request.start, joinedFilters(request));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        finishInSlovak(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    }

    std::optional<QString> saveFile(QWidget* owner, const FileDialogRequest& request) override {
        QFileDialog dialog(owner, request.title, request.start, joinedFilters(request));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        finishInSlovak(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    }

    std::optional<QString> pickFolder(QWidget* owner, const FileDialogRequest& request) override {
        // A typed folder that does not exist yet is taken as typed and made
        // by the job.
        FolderDialog dialog(owner, request.title, request.start);
        if (dialog.exec() != QDialog::Accepted || dialog.folder().isEmpty())
            return std::nullopt;
        return dialog.folder();
    }

    PrintSetup setUpPrinter(QWidget* owner, QPrinter& printer) override {
        // A PDF file beside the printers: on Linux it is Qt's "print to
        // file", and on a machine without printers the only way to print.
        const QString pdf = defaultPdfPath();
        if (QPrinterInfo::availablePrinterNames().isEmpty() && printer.outputFileName().isEmpty())
            printer.setOutputFileName(pdf);
        QPrintDialog dialog(&printer, owner);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        // The file the dialog offers when the PDF is chosen.
        if (auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
            fileName != nullptr && printer.outputFileName().isEmpty())
            fileName->setText(pdf);
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
                cancel->setText(QStringLiteral("Zrušiť"));
        return dialog.exec() == QDialog::Accepted ? PrintSetup::Accepted : PrintSetup::Cancelled;
    }

private:
    // In the user's documents folder, else the home folder.
    static QString defaultPdfPath() {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
        return QDir(folder).filePath(QStringLiteral("Zhrnutie z Tervo.pdf"));
    }
};

QtFileDialogs qtDialogs;
FileDialogs* installed = nullptr;

} // namespace

FileDialogs& fileDialogs() {
    return installed != nullptr ? *installed : qtDialogs;
}

FileDialogs* setFileDialogs(FileDialogs* dialogs) {
    FileDialogs* previous = installed != nullptr ? installed : &qtDialogs;
    installed = dialogs;
    return previous == &qtDialogs ? nullptr : previous;
}

bool choosePcPrinter(QWidget* owner, QPrinter& printer) {
    switch (fileDialogs().setUpPrinter(owner, printer)) {
    case PrintSetup::Accepted:
        return true;
    case PrintSetup::Failed:
        ShowMessage(owner, cpText("Chyba"), cpText("Chyba pri vytváraní dialógu tlače"),
                    kPrintDialogFailed, kMbIconWarning);
        return false;
    case PrintSetup::Cancelled:
        break;
    }
    return false;
}

} // namespace parvel
