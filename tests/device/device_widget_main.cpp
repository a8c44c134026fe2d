// The device pages' widget tests run with the user interface's hooks (progress
// dialog, message boxes) installed.

#include "widgets/messages_ui.h"

#include <gtest/gtest.h>

namespace {

class UiHooks : public testing::Environment {
public:
    void SetUp() override { parvel::installUiHooks(); }
};

[[maybe_unused]] testing::Environment* const kUiHooks =
    testing::AddGlobalTestEnvironment(new UiHooks);

} // namespace
