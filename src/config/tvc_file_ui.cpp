#include "config/tvc_file_ui.h"

#include "config/configuration_set.h"
#include "config/tvc_file.h"
#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "jobs/regular_file.h"
#include "widgets/file_dialogs_ui.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>
#include <sstream>
#include <system_error>

namespace parvel {

namespace {

FileDialogRequest tvcRequest(const char* title) {
    return {QString::fromUtf8(title),
            {QStringLiteral("Orvek Tervo Config (*.tvc)"), QStringLiteral("All Files (*)")},
            QStringLiteral("tvc"),
            {}};
}

std::filesystem::path localPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void reportExport(QWidget* owner, int code) {
    const char* text = code == kTvcCannotCreate ? "Chyba pri vytváraní konfiguračného súboru"
                                                : "Chyba pri zapisovaní do konfiguračného súboru";
    ShowMessage(owner, cpText("Chyba"), cpText(text), code, kMbIconWarning);
}

} // namespace

void exportConfiguration(QWidget* owner) {
    const auto path = fileDialogs().saveFile(owner, tvcRequest("Uložiť konfiguráciu"));
    if (!path)
        return;
    // Only a regular file is replaced; a folder or a device is not a file to write.
    std::error_code error;
    const auto status = std::filesystem::status(localPath(*path), error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        reportExport(owner, kTvcCannotCreate);
        return;
    }
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportExport(owner, kTvcCannotCreate);
        return;
    }
    std::ostringstream text;
    writeTvc(jobDataAs<ConfigurationSet>(jobState()), text);
    const std::string bytes = text.str();
    // The flush comes first and on its own: QSaveFile commits a file whose
    // last write failed in its buffer as if it were whole.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.flush() || !file.commit()) {
        // The previous file stays as it was.
        file.cancelWriting();
        reportExport(owner, kTvcWriteFailed);
    }
}

int importConfiguration(QWidget* owner) {
    const auto path = fileDialogs().openFile(owner, tvcRequest("Načítať konfiguráciu"));
    if (!path)
        return 0;
    // Read whole first, and only from a regular file: a FIFO picked through
    // "All Files" is refused rather than waited on, and nothing is applied
    // from a file that is cut short by the limit.
    const FileRead file = readRegularFile(localPath(*path), kTvcFileLimit);
    int code = 0;
    if (file.status != FileReadStatus::Ok) {
        code = kTvcCannotOpen;
    } else if (!file.complete) {
        code = kTvcReadFailed;
    } else {
        std::istringstream in(file.bytes);
        code = readTvc(in, jobDataAs<ConfigurationSet>(jobState()));
    }
    if (code != 0)
        ShowMessage(owner, cpText("Chyba"), cpText("Chyba pri načítavaní konfiguračného súboru"),
                    code, kMbIconWarning);
    return code;
}

} // namespace parvel
