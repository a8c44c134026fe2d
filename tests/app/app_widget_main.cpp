// The real progress dialog, message boxes and connection settings launcher;
// tests record messages on top.

#include "store/connection_settings_dialog.h"
#include "widgets/messages_ui.h"

#include <gtest/gtest.h>

namespace {

class UiHooks : public testing::Environment {
public:
    void SetUp() override {
        parvel::installUiHooks();
        parvel::installConnectionSettingsLauncher();
    }
};

[[maybe_unused]] testing::Environment* const kUiHooks =
    testing::AddGlobalTestEnvironment(new UiHooks);

} // namespace
