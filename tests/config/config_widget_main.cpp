// The configuration widget tests run with the user interface's hooks (progress
// dialog, message boxes) installed, and under a Slovak locale whose decimal
// separator is a comma, as on a technician's desktop: Qt has taken the locale
// from the environment, so this sets what LC_ALL=sk_SK.UTF-8 would have given.

#include "widgets/messages_ui.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class UiHooks : public testing::Environment {
public:
    void SetUp() override {
        parvel::installUiHooks();
        std::setlocale(LC_ALL, "sk_SK.UTF-8");
    }
};

[[maybe_unused]] testing::Environment* const kUiHooks =
    testing::AddGlobalTestEnvironment(new UiHooks);

} // namespace
