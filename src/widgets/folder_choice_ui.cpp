/*
 * Asks the installed folder dialog for a folder and gives back its path in the file system's byte
 * encoding, or nothing on cancel.
 */
#include "widgets/folder_choice_ui.h"

#include "widgets/file_dialogs_ui.h"

#include <QFile>

namespace parvel {

std::optional<std::string> chooseFolder(QWidget* owner) {
    FileDialogRequest request;
    request.title = QString::fromUtf8("Vyberte adresár");
    const auto folder = fileDialogs().pickFolder(owner, request);
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return QFile::encodeName(*folder).toStdString();
}

} // namespace parvel
