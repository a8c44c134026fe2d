/*
 * Sets window icons from a Qt resource bundle, cuts titles to 39 characters before adding a
 * leading blank or the version, and runs a dialog built by a callback, reporting a build that
 * fails.
 */
#include "widgets/window_helpers_ui.h"

#include "cp1250.h"
#include "jobs/messages.h"

#include <QDialog>
#include <QIcon>
#include <QWidget>

// The resources live in a static library: register them before first use.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

namespace parvel {
namespace {

// The title as a fixed 40-byte buffer would hold it.
constexpr int kTitleLimit = 39;

QString iconPath(int resource) {
    // A function-local static: the resources are registered on the first icon lookup and only
    // then.
    static const bool registered = (registerResources(), true);
    (void)registered;
    // Resource 200 becomes ":/parvel/icons/200.png".
    return QStringLiteral(":/parvel/icons/%1.png").arg(resource);
}

} // namespace

void SetWindowIcons(QWidget* window, int largeIcon, int smallIcon) {
    QIcon icon;
    icon.addFile(iconPath(smallIcon), QSize(16, 16));
    icon.addFile(iconPath(largeIcon), QSize(32, 32));
    window->setWindowIcon(icon);
}

void PrefixTitleBlank(QWidget* window) {
    // A 50-character title keeps its first 39 characters and becomes 40 with the blank.
    window->setWindowTitle(QLatin1Char(' ') + window->windowTitle().left(kTitleLimit));
}

void AppendTitleVersion(QWidget* window) {
    window->setWindowTitle(window->windowTitle().left(kTitleLimit) + QStringLiteral(" v ") +
                           QString::fromLatin1(kVersionText));
}

int launchDialog(QWidget* owner, int failureCode,
                 const std::function<std::unique_ptr<QDialog>(QWidget* owner)>& build) {
    std::unique_ptr<QDialog> dialog = build(owner);
    // A null dialog shows a warning under failureCode and never reaches exec.
    if (!dialog) {
        ShowMessage(owner, cpText("Chyba"), cpText("Vznikla chyba pri vytváraní dialogu!"),
                    failureCode, kMbIconWarning);
        return -1;
    }
    return dialog->exec();
}

} // namespace parvel
