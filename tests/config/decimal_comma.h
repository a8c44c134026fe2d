#pragma once
// Runs a test under a Slovak locale, whose decimal separator is a comma, as
// on a technician's desktop. scripts/deps.sh generates the locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace parvel::test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous_ = current != nullptr ? current : "C";
        active_ = std::setlocale(LC_ALL, "sk_SK.UTF-8") != nullptr &&
                  std::string(std::localeconv()->decimal_point) == ",";
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // False when the locale is missing: the test must fail, not pass unseen.
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

#define ASSERT_DECIMAL_COMMA(locale)                                                               \
    ASSERT_TRUE((locale).active()) << "the locale sk_SK.UTF-8 is missing (scripts/deps.sh makes "  \
                                      "it)"

} // namespace parvel::test
