// Rules of the virtual printer that cut across its command groups: which
// state a setter needs, the codes of records that do not exist, and the
// extended codes of the refusals. Each case brings the printer into a state
// and checks the code and parameter 27 of one command there.

#include "command_fixture.h"

namespace parvel::test {
namespace {

struct Step {
    const char* command;
    const char* arguments;
};

struct Rule {
    const char* name;
    std::vector<Step> before;
    Step step;
    int code;
    const char* extension; // parameter 27 afterwards
};

void PrintTo(const Rule& rule, std::ostream* os) {
    *os << rule.name;
}

class SimRules : public SimCommandFixture, public testing::WithParamInterface<Rule> {
protected:
    void SetUp() override { startPrinter(); }
};

TEST_P(SimRules, AnswerTheirCode) {
    const Rule& rule = GetParam();
    for (const Step& step : rule.before)
        answer(step.command, step.arguments);
    const std::string stateBefore = param(1);
    EXPECT_EQ(run(rule.step.command, rule.step.arguments).code, rule.code);
    EXPECT_EQ(answer("gP", "27"), std::string("27\t") + rule.extension);
    if (rule.code != 0) {
        EXPECT_EQ(param(1), stateBefore) << "a refused command changes nothing";
    }
}

const Step kOpenReceipt{"bFR", ""};
const Step kItem{"pRI", "Tovar\t1.00\t1\t1\t\t\t\t"};
const Step kBatteryDue{"SIMEVENT", "1\t36500"};
const Step kDkp{"sU", "88812345678900001"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SimRules,
    testing::Values(
        // Service events are set in the basic state only, as the other setters.
        Rule{"ConfirmInAReceipt", {kBatteryDue, kOpenReceipt}, {"aIR", "1"}, 3, "0x00000302"},
        Rule{"ResetInAReceipt", {kOpenReceipt, kItem}, {"rIR", "2\t0"}, 3, "0x00000302"},
        Rule{"EraseLogInANonFiscalDocument", {{"bNF", ""}}, {"rIR", "-1\t0"}, 3, "0x00000302"},
        Rule{"ConfirmInTheBasicState", {kBatteryDue}, {"aIR", "1"}, 0, "0x00000000"},
        // A log record after the last one does not exist; one pushed out
        // tells the host to start again (sim_fiscal_memory_test).
        Rule{"LogRecordAfterTheLast", {}, {"gNLR", "1000"}, 12, "0x00000C02"},
        Rule{"LogRecordOfTheLast", {}, {"gNLR", "1"}, 12, "0x00000C02"},
        // With payments registered, a payment is a number, not a name.
        Rule{"PaymentByNameWhileRegistered",
             {{"sP", "35\t1"}, kOpenReceipt, kItem},
             {"pRT", "\t\tKarta"},
             2,
             "0x00000206"},
        Rule{"PaymentNumberWhileRegistered",
             {{"sP", "35\t1"}, kOpenReceipt, kItem},
             {"pRT", "\t\t2"},
             0,
             "0x00000000"},
        // A VAT item names a group the printer does not have.
        Rule{"VatItemFarOutOfRange", {}, {"sVT", "1000000;1;5.00"}, 12, "0x0000000C"},
        Rule{"VatItemBeyondAnyNumber", {}, {"sVT", "99999999999999999999;1;5.00"}, 12, "0x0000000C"},
        Rule{"VatItemNegative", {}, {"sVT", "-1;1;5.00"}, 12, "0x0000000C"},
        Rule{"VatItemNotANumber", {}, {"sVT", "A;1;5.00"}, 2, "0x00000002"},
        // A fiscalized printer keeps its DKP: the same one again is no change.
        Rule{"SameDkpAfterFiscalization", {kDkp, {"sFM", ""}}, kDkp, 0, "0x00000000"},
        Rule{"OtherDkpAfterFiscalization",
             {kDkp, {"sFM", ""}},
             {"sU", "88812345678900002"},
             7,
             "0x00000007"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvel::test
