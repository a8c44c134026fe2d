// Parvel: the service tool for Tervo fiscal printers.

#include "app/main_window.h"
#include "app/slovak_locale_ui.h"
#include "store/connection_settings_dialog.h"
#include "widgets/messages_ui.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    parvel::useSlovakLocale();
    parvel::installUiHooks();
    parvel::installConnectionSettingsLauncher();
    return parvel::runProgram();
}
