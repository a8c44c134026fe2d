// Parvel: the service tool for Tervo fiscal printers.

#include "app/main_window.h"
#include "link/job_engine.h"
#include "link/messages_ui.h"
#include "store/connection_settings_dialog.h"
#include "store/settings_store.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    parvel::installUiHooks();
    parvel::setSettingsDialogLauncher([](parvel::WindowHandle owner) {
        return parvel::openConnectionSettings(static_cast<QWidget*>(owner));
    });
    const bool firstStart = parvel::settings::startupCheck() == -1;
    return parvel::runMainWindow(firstStart);
}
