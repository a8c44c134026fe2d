// Widget tests need one QApplication for the whole run.

#include "link/messages_ui.h"
#include "store/connection_settings_dialog.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the binary without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The real progress dialog and message boxes; tests record messages on top.
    parvel::installUiHooks();
    parvel::installConnectionSettingsLauncher();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
