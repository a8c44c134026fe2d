// The device pages' widget tests share one QApplication with the user
// interface's hooks (progress dialog, message boxes) installed.

#include "link/messages_ui.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the binary without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    parvel::installUiHooks();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
