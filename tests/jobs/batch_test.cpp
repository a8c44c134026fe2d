// RunBatch, the link and ExtractField against the scripted printer.

#include "link_fixture.h"

#include "jobs/link_settings.h"

#include "cp1250.h"

#include <cstring>
#include <thread>

namespace parvel::test {
namespace {

using Op = FakePrinter::Op;

// Builds one batch entry; by default it has no arguments and no response buffer.
CommandEntry entry(const char* command, const char* arguments = nullptr, char* response = nullptr,
                   std::uint32_t size = 0) {
    return {command, arguments, response, size};
}

// Reads progress under the job-state lock because RunBatch may be updating it from a worker
// thread.
class RunBatchTest : public LinkFixture {
protected:
    double progress() {
        LockJobState();
        const double p = state().progress;
        UnlockJobState();
        return p;
    }
    // Progress as each library call saw it.
    std::vector<double> progressAtCalls(std::vector<CommandEntry> entries) {
        // Read calls are skipped so each entry records its progress once, at the call that opens,
        // sends or closes.
        std::vector<double> seen;
        printer_.setCallHook([&](const FakePrinter::Call& call) {
            if (call.op != Op::Read)
                seen.push_back(progress());
        });
        RunBatch(entries.data(), static_cast<int>(entries.size()), 1);
        // The hook is cleared so later RunBatch calls in the same test record nothing.
        printer_.setCallHook(nullptr);
        return seen;
    }
};

// With four entries each advances progress by 100 / 4 before its call: the open sees 25, "a" 50,
// "b" 75 and the close 100; 101 then marks the job finished. Three entries give 33.33, 66.67 and
// 100.
TEST_F(RunBatchTest, ProgressAdvancesBeforeEachEntryAndEndsAtTheFinishedMark) {
    EXPECT_EQ(progressAtCalls({entry("+++"), entry("a"), entry("b"), entry("---")}),
              (std::vector<double>{25, 50, 75, 100}));
    EXPECT_EQ(progress(), 101.0);

    const auto thirds = progressAtCalls({entry("+++"), entry("a"), entry("---")});
    ASSERT_EQ(thirds.size(), 3u);
    EXPECT_NEAR(thirds[0], 33.33, 0.01);
    EXPECT_NEAR(thirds[1], 66.67, 0.01);
    EXPECT_EQ(thirds[2], 100.0);
}

// With no entries and a null list nothing is called, yet progress still ends at the finished mark.
TEST_F(RunBatchTest, EmptyBatchStillMarksTheJobFinished) {
    state().progress = 42.0;
    RunBatch(nullptr, 0, 1);
    EXPECT_EQ(progress(), 101.0);
    EXPECT_TRUE(printer_.calls().empty());
}

// A third argument of 0 leaves progress untouched; "+++" and "---" still open and close rather
// than being sent, so only "a" goes out.
TEST_F(RunBatchTest, BatchWithoutProgressLeavesTheProgressToItsWorker) {
    state().progress = 42.0;
    CommandEntry entries[] = {entry("+++"), entry("a"), entry("---")};
    RunBatch(entries, 3, 0);
    EXPECT_EQ(progress(), 42.0);
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"a"}));
}

// A cancel already pending stops the batch before even the open, acknowledges it and still marks
// the job finished.
TEST_F(RunBatchTest, CancelBeforeTheFirstEntrySendsNothingAndIsAcknowledged) {
    state().cancelRequested = 1;
    CommandEntry entries[] = {entry("+++"), entry("a"), entry("---")};
    RunBatch(entries, 3, 1);
    EXPECT_TRUE(printer_.calls().empty());
    EXPECT_EQ(state().cancelAcknowledged, 1);
    EXPECT_EQ(progress(), 101.0);
}

TEST_F(RunBatchTest, CancelDuringACommandStopsBeforeTheNextAndLeavesTheLinkOpen) {
    // The cancel arrives during the first send, so "b" and the closing "---" never run.
    printer_.setCallHook([](const FakePrinter::Call& call) {
        if (call.op == Op::Send) {
            LockJobState();
            jobState().cancelRequested = 1;
            UnlockJobState();
        }
    });
    CommandEntry entries[] = {entry("+++"), entry("a"), entry("b"), entry("---")};
    RunBatch(entries, 4, 1);
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(printer_.openLinks(), 1); // the next "+++" closes it
    EXPECT_EQ(state().cancelAcknowledged, 1);
}

// A lower-case "pN" with an empty or absent argument is not sent and its whole buffer is zeroed; "
// " is sent as command, space, argument ("pN  "), while "PN" with an empty argument is still sent.
TEST_F(RunBatchTest, EmptyPrintLinesAreNotSentAndTheirBuffersAreCleared) {
    char empty[8], absent[8], printed[8];
    std::memset(empty, 'x', sizeof empty);
    std::memset(absent, 'x', sizeof absent);
    printer_.on("pN", {0, "ok"});
    CommandEntry entries[] = {entry("+++"),
                              entry("pN", "", empty, sizeof empty),
                              entry("pN", nullptr, absent, sizeof absent),
                              entry("pN", " ", printed, sizeof printed),
                              entry("PN", ""),
                              entry("---")};
    RunBatch(entries, 6, 1);
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"pN  ", "PN"}));
    EXPECT_EQ(std::string(empty, sizeof empty), std::string(sizeof empty, '\0'));
    EXPECT_EQ(std::string(absent, sizeof absent), std::string(sizeof absent, '\0'));
    EXPECT_STREQ(printed, "ok");
}

// "b" is set to fail its read and "c"'s answer does not fit four bytes; both buffers end all zero,
// the batch goes on and reports no failure.
TEST_F(RunBatchTest, ResponsesLandInTheirOwnBuffersAndAFailedReadLeavesNothing) {
    char first[16], second[16], third[4];
    std::memset(second, 'x', sizeof second);
    printer_.on("a", {0, "A\tvalue"});
    printer_.on("b", {0, "ignored", true});
    printer_.on("c", {0, "too long"});
    CommandEntry entries[] = {entry("+++"), entry("a", "1", first, sizeof first),
                              entry("b", nullptr, second, sizeof second),
                              entry("c", nullptr, third, sizeof third), entry("---")};
    RunBatch(entries, 5, 1);
    EXPECT_STREQ(first, "A\tvalue");
    EXPECT_EQ(std::string(second, sizeof second), std::string(sizeof second, '\0'));
    EXPECT_EQ(std::string(third, sizeof third), std::string(sizeof third, '\0'));
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"a 1", "b", "c"})); // the batch goes on
    EXPECT_EQ(state().resultCode, 0);
    EXPECT_EQ(printer_.openLinks(), 0);
}

// A second "+++" closes the first link with its own handle before opening a new one, and the fake
// records no misuse of handles.
TEST_F(RunBatchTest, SecondOpenClosesTheFirstLink) {
    CommandEntry entries[] = {entry("+++"), entry("a"), entry("+++"), entry("b"), entry("---")};
    RunBatch(entries, 5, 1);
    const auto calls = printer_.calls();
    std::vector<Op> ops;
    for (const auto& call : calls)
        ops.push_back(call.op);
    EXPECT_EQ(ops, (std::vector<Op>{Op::OpenEthernet, Op::Send, Op::Close, Op::OpenEthernet,
                                    Op::Send, Op::Close}));
    EXPECT_EQ(calls[2].link, calls[0].link);
    EXPECT_NE(calls[3].link, calls[0].link);
    EXPECT_EQ(printer_.misuse(), 0);
}

// One failing command and the answers the printer gives to the two detail queries afterwards.
struct FailureCase {
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    int code;
    const char* libraryText;  // nullptr: the library has none
    const char* extendedCode; // answer of "gP 27"; nullptr: that send fails
    const char* extendedText; // answer of "gP 17"
    const char* expected;     // UTF-8
    bool asksPrinter;
};

class FailureTest : public RunBatchTest, public ::testing::WithParamInterface<FailureCase> {};

// The library text and answers are stored in CP1250 and compared after converting back to UTF-8;
// "never" must not be sent once "x" has failed.
TEST_P(FailureTest, ErrorTextCarriesTheLibraryTextAndThePrintersDetails) {
    const FailureCase& c = GetParam();
    if (c.libraryText != nullptr)
        printer_.setErrorText(c.code, utf8ToCp1250(c.libraryText));
    printer_.on("x", {c.code, "partial"});
    if (c.extendedCode != nullptr)
        printer_.on("gP", "27", {0, utf8ToCp1250(c.extendedCode)});
    else
        printer_.on("gP", "27", {TERVO_E_TIMEOUT});
    printer_.on("gP", "17", {0, utf8ToCp1250(c.extendedText)});
    char response[16];
    CommandEntry entries[] = {entry("+++"), entry("x", nullptr, response, sizeof response),
                              entry("never"), entry("---")};
    RunBatch(entries, 4, 1);

    EXPECT_EQ(state().resultCode, c.code);
    EXPECT_EQ(cp1250ToUtf8(state().errorText), c.expected);
    EXPECT_STREQ(response, "partial");
    std::vector<std::string> expectedSends = {"x"};
    if (c.asksPrinter)
        expectedSends = {"x", "gP 27", "gP 17"};
    EXPECT_EQ(printer_.sent(), expectedSends);
    EXPECT_EQ(printer_.openLinks(), 0); // closed although "---" never ran
    EXPECT_EQ(state().progress, 101.0);
}

// Only the positive codes query the printer. A detail is appended only when the answer has a tab
// and a non-empty value, and the code only when it is not zero; with no library text a fixed text
// stands in.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(
        FailureCase{"negative", -3, "Tlačiareň neodpovedá", "27\t0x00000001", "17\tx",
                    "Tlačiareň neodpovedá", false},
        FailureCase{"noLibraryText", -99, nullptr, nullptr, "", "Neznáma chyba", false},
        FailureCase{"positive", 55, "Chyba tlačiarne", "27\t0x0000ABCD", "17\tDošiel papier",
                    "Chyba tlačiarne\nRozšírený kód chyby : 0x0000ABCD\nRozšírený text chyby : "
                    "Došiel papier",
                    true},
        FailureCase{"zeroCodeEmptyText", 55, "Chyba", "27\t0X00000000", "17\t", "Chyba", true},
        FailureCase{"noTab", 55, "Chyba", "0x12", "17", "Chyba", true},
        FailureCase{"codeQueryFails", 7, "Chyba", nullptr, "17\tZlý príkaz",
                    "Chyba\nRozšírený text chyby : Zlý príkaz", true}),
    [](const auto& p) { return std::string(p.param.name); });

// 990 bytes of library text fill the text buffer to its size less one, so only the first 9 CP1250
// bytes of the code detail fit: 990 + 9 + 1 = 1000.
TEST_F(RunBatchTest, ExtendedDetailsAreCutToTheErrorTextsSize) {
    printer_.setErrorText(55, std::string(990, 'e'));
    printer_.on("x", {55});
    printer_.on("gP", "27", {0, "27\t0x0000ABCD"});
    printer_.on("gP", "17", {0, "17\t" + std::string(200, 't')});
    CommandEntry entries[] = {entry("+++"), entry("x")};
    RunBatch(entries, 2, 1);
    EXPECT_EQ(std::strlen(state().errorText), sizeof state().errorText - 1);
    EXPECT_EQ(std::string(state().errorText).substr(990),
              utf8ToCp1250("\nRozšírený kód").substr(0, 9));
}

// When the "gP 17" read fails, the text detail is left out rather than filled from the "gP 27"
// answer.
TEST_F(RunBatchTest, DetailOfAFailedReadIsNotTakenFromTheQueryBefore) {
    printer_.setErrorText(55, "Chyba");
    printer_.on("x", {55});
    printer_.on("gP", "27", {0, "27\t0x0000ABCD"});
    printer_.on("gP", "17", {0, "", true});
    CommandEntry entries[] = {entry("+++"), entry("x")};
    RunBatch(entries, 2, 1);
    EXPECT_EQ(cp1250ToUtf8(state().errorText), "Chyba\nRozšírený kód chyby : 0x0000ABCD");
}

// With closeOnFailure cleared, the failed "x" leaves the link open because "---" is never reached.
TEST_F(RunBatchTest, FailureWithoutCloseOnFailureKeepsTheLinkOpen) {
    state().closeOnFailure = 0;
    printer_.on("x", {-3});
    CommandEntry entries[] = {entry("+++"), entry("x"), entry("---")};
    RunBatch(entries, 3, 1);
    EXPECT_EQ(printer_.openLinks(), 1);
    state().closeOnFailure = 1;
}

// A refused open reports the library's code and text without marking the settings invalid, sends
// nothing and still finishes the job.
TEST_F(RunBatchTest, OpenFailureReportsTheLibrarysReason) {
    printer_.failOpens(TERVO_E_CONN_REFUSED);
    printer_.setErrorText(TERVO_E_CONN_REFUSED, "Spojenie odmietnuté");
    CommandEntry entries[] = {entry("+++"), entry("a"), entry("---")};
    RunBatch(entries, 3, 1);
    EXPECT_EQ(state().resultCode, TERVO_E_CONN_REFUSED);
    EXPECT_STREQ(state().errorText, "Spojenie odmietnuté");
    EXPECT_EQ(state().settingsInvalid, 0);
    EXPECT_TRUE(printer_.sent().empty());
    EXPECT_EQ(state().progress, 101.0);
}

TEST_F(RunBatchTest, AHandedInSourceDecidesWhereTheLinkGoesAndUnusableSettingsStillFail) {
    CommandEntry entries[] = {entry("+++"), entry("a"), entry("---")};
    setLinkSettingsSource([] {
        LinkSettings link;
        link.connectionType = 1;
        link.comPort = 7;
        link.baudRate = 115200;
        link.linkAddress = 3;
        return link;
    });
    RunBatch(entries, 3, 1);
    setLinkSettingsSource([] { return LinkSettings{}; });
    RunBatch(entries, 3, 1);
    const int invalidWithEmptySettings = state().settingsInvalid;
    setLinkSettingsSource(nullptr);
    state().settingsInvalid = 0;
    RunBatch(entries, 3, 1); // back to the settings store

    const auto calls = printer_.calls();
    std::vector<FakePrinter::Call> opens;
    for (const auto& call : calls)
        if (call.op == Op::OpenRs232 || call.op == Op::OpenEthernet || call.op == Op::OpenUsb)
            opens.push_back(call);
    ASSERT_EQ(opens.size(), 2u); // the empty settings opened nothing
    EXPECT_EQ(opens[0].op, Op::OpenRs232);
    EXPECT_EQ(std::vector<int>({opens[0].a, opens[0].b, opens[0].c}),
              std::vector<int>({7, 115200, 3}));
    EXPECT_EQ(opens[1].op, Op::OpenEthernet);
    EXPECT_EQ(opens[1].command, "127.0.0.1:9101");
    EXPECT_EQ(invalidWithEmptySettings, 1);
    EXPECT_EQ(printer_.openLinks(), 0);
}

// Even when the library gives code 0 for the failed open, the job must report a nonzero result.
TEST_F(RunBatchTest, OpenFailureWithoutAReasonIsStillAFailure) {
    printer_.failOpens(0);
    CommandEntry entries[] = {entry("+++")};
    RunBatch(entries, 1, 1);
    EXPECT_NE(state().resultCode, 0);
}

// a, b and c are the arguments the open call must receive; Op::Close is only a marker for no open
// at all.
struct OpenCase {
    friend void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    int type, port, baud, linkAddress;
    const char* address;
    Op expectedOp; // Op::Close: nothing opens, the settings are unusable
    int a, b, c;
};

class OpenLinkTest : public RunBatchTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenLinkTest, OpensTheConfiguredLinkOrReportsUnusableSettings) {
    const OpenCase& c = GetParam();
    settings::setConnectionType(c.type);
    settings::setComPort(c.port);
    settings::setBaudRate(c.baud);
    settings::setLinkAddress(c.linkAddress);
    settings::setNetworkAddress(c.address);
    // 77 is set beforehand so both paths are seen to reset the result code to 0.
    state().resultCode = 77;
    OpenLink();
    const auto calls = printer_.calls();
    if (c.expectedOp == Op::Close) {
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(state().settingsInvalid, 1);
        EXPECT_EQ(LinkHandle, nullptr);
    } else {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, c.expectedOp);
        EXPECT_EQ(calls[0].a, c.a);
        EXPECT_EQ(calls[0].b, c.b);
        EXPECT_EQ(calls[0].c, c.c);
        if (c.expectedOp == Op::OpenEthernet) {
            EXPECT_EQ(calls[0].command, c.address);
        }
        EXPECT_EQ(state().settingsInvalid, 0);
        EXPECT_NE(LinkHandle, nullptr);
    }
    EXPECT_EQ(state().resultCode, 0);
}

// USB needs a port and ignores the baud rate, RS-232 needs a port and a baud rate, Ethernet needs
// an address; types -1 and 3 open nothing.
INSTANTIATE_TEST_SUITE_P(
    Types, OpenLinkTest,
    ::testing::Values(OpenCase{"usb", 0, 3, -1, 2, "", Op::OpenUsb, 3, 0, 0},
                      OpenCase{"usbNoPort", 0, -1, 9600, 2, "", Op::Close},
                      OpenCase{"rs232", 1, 4, 19200, 7, "", Op::OpenRs232, 4, 19200, 7},
                      OpenCase{"rs232NoBaud", 1, 4, -1, 7, "", Op::Close},
                      OpenCase{"ethernet", 2, -1, -1, 2, "10.0.0.5:9101", Op::OpenEthernet},
                      OpenCase{"ethernetNoAddress", 2, 1, 9600, 2, "", Op::Close},
                      OpenCase{"notSet", -1, 1, 9600, 2, "10.0.0.5", Op::Close},
                      OpenCase{"unknownType", 3, 1, 9600, 2, "10.0.0.5", Op::Close}),
    [](const auto& p) { return std::string(p.param.name); });

// The send of "slow" is held so AbortThread meets a blocked call; it only reaches the library
// while linkAbortable is set, and after the close it must not touch the old handle.
TEST_F(RunBatchTest, AbortReachesABlockedSendOnlyWhileTheJobAllowsIt) {
    printer_.holdNext("slow");
    CommandEntry entries[] = {entry("+++"), entry("slow"), entry("---")};
    std::thread worker([&] { RunBatch(entries, 3, 1); });
    ASSERT_TRUE(printer_.waitUntilHeld());
    AbortThread(); // not abortable: nothing happens
    EXPECT_EQ(printer_.count(Op::Abort), 0);
    linkAbortable = 1;
    AbortThread();
    worker.join();
    EXPECT_EQ(printer_.count(Op::Abort), 1);
    EXPECT_EQ(state().resultCode, TERVO_E_ABORTED);
    EXPECT_EQ(printer_.openLinks(), 0);
    AbortThread(); // after the close: the library is not called with the old link
    EXPECT_EQ(printer_.count(Op::Abort), 1);
    EXPECT_EQ(printer_.misuse(), 0);
}

// The 30 ms pause gives the worker time to run; nothing may be called until dialogReady is set
// under the lock.
TEST_F(RunBatchTest, WaitsForTheDialogBeforeTheFirstEntry) {
    state().dialogReady = 0;
    CommandEntry entries[] = {entry("+++"), entry("a"), entry("---")};
    std::thread worker([&] { RunBatch(entries, 3, 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(printer_.calls().empty());
    LockJobState();
    state().dialogReady = 1;
    UnlockJobState();
    worker.join();
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"a"}));
}

struct FieldCase {
    friend void PrintTo(const FieldCase& c, std::ostream* out) {
        *out << c.field << " of \"" << c.source << "\" in " << c.size;
    }
    const char* source;
    int field;
    unsigned size;
    const char* expected;
};

class ExtractFieldTest : public ::testing::TestWithParam<FieldCase> {};

// The buffer is pre-filled with 'z' so the byte just past the given size shows any write beyond
// it.
TEST_P(ExtractFieldTest, CopiesTheFieldCutAndTerminated) {
    const FieldCase& c = GetParam();
    char destination[64];
    std::memset(destination, 'z', sizeof destination);
    ExtractField(c.source, destination, c.size, c.field);
    EXPECT_STREQ(destination, c.expected);
    EXPECT_EQ(destination[c.size - 1], '\0');
    EXPECT_EQ(destination[c.size], 'z'); // never past the end
}

// Fields count from 1, with 0 and negative numbers taken as 1; a field past the last, or empty,
// gives ""; a field is cut to size less one bytes, so "abcdef" in 4 gives "abc".
INSTANTIATE_TEST_SUITE_P(Fields, ExtractFieldTest,
                         ::testing::Values(FieldCase{"one\ttwo\tthree", 1, 32, "one"},
                                           FieldCase{"one\ttwo\tthree", 0, 32, "one"},
                                           FieldCase{"one\ttwo\tthree", -5, 32, "one"},
                                           FieldCase{"one\ttwo\tthree", 2, 32, "two"},
                                           FieldCase{"one\ttwo\tthree", 3, 32, "three"},
                                           FieldCase{"one\ttwo\tthree", 4, 32, ""},
                                           FieldCase{"", 1, 32, ""}, FieldCase{"a\t\tc", 2, 32, ""},
                                           FieldCase{"abcdef\tx", 1, 4, "abc"},
                                           FieldCase{"abc\tx", 1, 4, "abc"},
                                           FieldCase{"abc", 1, 1, ""}));

// The source and destination may be the same buffer, and a fifth argument sets a separator other
// than the tab.
TEST(ExtractField, InPlaceAndOtherSeparators) {
    char text[] = "50\t123456\tend";
    ExtractField(text, text, sizeof text, 2);
    EXPECT_STREQ(text, "123456");
    char fm[] = "a;b;c";
    char out[8];
    ExtractField(fm, out, sizeof out, 3, ';');
    EXPECT_STREQ(out, "c");
}

} // namespace
} // namespace parvel::test
