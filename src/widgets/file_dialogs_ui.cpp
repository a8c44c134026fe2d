#include "widgets/file_dialogs_ui.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace parvel {
namespace {

QString joinedFilters(const FileDialogRequest& request) {
    return request.filters.join(QStringLiteral(";;"));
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
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    }

    std::optional<QString> pickFolder(QWidget* owner, const FileDialogRequest& request) override {
        QFileDialog dialog(owner, request.title, request.start);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Directory mode with its name edit: a typed folder that does not
        // exist yet is accepted as typed and made by the job.
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    }

    PrintSetup setUpPrinter(QWidget* owner, QPrinter& printer) override {
        QPrintDialog dialog(&printer, owner);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        return dialog.exec() == QDialog::Accepted ? PrintSetup::Accepted : PrintSetup::Cancelled;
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

} // namespace parvel
