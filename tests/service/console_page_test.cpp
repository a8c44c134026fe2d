// Page 306 "Konzola" offscreen: typed lines, keys, templates and answers, as a
// technician meets them. Staged answers come from the scripted fake printer;
// the templates go to tervo-sim.

#include "job_test_support.h"
#include "service_test_support.h"

#include "cp1250.h"
#include "fake_printer.h"
#include "service/console_page.h"
#include "service/console_templates.h"
#include "sim_process.h"
#include "store/settings_store.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QApplication>
#include <QScrollBar>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace parvel {
namespace {

using namespace console_page;
using test::child;
using test::FakePrinter;
using test::JobHarness;
using test::SimProcess;

// Widgets are found by their object names, so renaming kCommandLine in the page breaks every test
// here.
QLineEdit* commandLine(QWidget* page) {
    return child<QLineEdit>(page, kCommandLine);
}

// Types `utf8` into the command line as keys carrying their text, then Enter.
void typeAndEnter(QWidget* page, const std::string& utf8) {
    QLineEdit* line = commandLine(page);
    // Each character goes in as Qt::Key_unknown carrying its text, so the line edit inserts it as
    // it is, including characters such as "€" or "✓" that have no key code.
    for (const QChar c : QString::fromStdString(utf8))
        QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(line, Qt::Key_Return);
}

std::vector<std::string> transcript(QWidget* page) {
    // The rows are read from the list view's model, column 0, as the displayed strings, one entry
    // for each transcript line.
    const QAbstractItemModel* model = child<QListView>(page, kTranscript)->model();
    std::vector<std::string> lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines.push_back(model->index(row, 0).data().toString().toStdString());
    return lines;
}

// The transcript from line `from` on.
std::vector<std::string> transcriptFrom(QWidget* page, std::size_t from) {
    const auto all = transcript(page);
    // The start is limited to the transcript size, so a start past the end gives an empty list
    // instead of an iterator out of range.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

struct EdgeCase {
    const char* name;
    std::vector<std::string> typed;    // UTF-8, one Enter after each
    std::vector<std::string> expected; // the transcript after "CONNECT" (UTF-8)
    std::vector<std::string> sent;     // what reached the printer
};

// Google Test prints a parameter that fails through this, giving the case name instead of the
// bytes of the whole struct.
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

// The line is 15 characters of command and flag plus 185 characters of argument, 200 in all. The
// echo is "> " plus 75 characters, then 77, then the remaining 48. The answer is "Data: " plus 71
// characters, then 77, then 37, which adds up to the 185 characters of the answer.
const std::string k200 = "ECHO<HT>REQ<HT>" + std::string(185, 'e');

// The typed "<HT>" becomes a real tab on the wire, and "REQ" never reaches the printer:
// "gp<HT>req<HT>27" is recorded as "gp 27". In the answer, the first field follows "Data: " and
// each further field sits on its own line after six blanks, so an empty field shows only the
// blanks. "€" is in code page 1250 and is echoed as it is, while "✓" becomes "?" and blocks the
// send. After DISCONNECT, "gP 1" still appears among the sends, yet it is answered with -2 and the
// not-open text.
const std::vector<EdgeCase> kEdgeCases = {
    {"LowerCaseIsAcceptedAndSentAsTyped",
     {"gp<HT>req<HT>27"},
     {"> gp<HT>req<HT>27", "Rsp: 0", "Data: 27", "      0x00000000", "> "},
     {"gp 27"}},
    {"BlanksInsteadOfTabsAreASyntaxError",
     {"gP REQ 27"},
     {"> gP REQ 27", "Rsp: 3062", "Text: Syntax error", "> "},
     {}},
    {"EmptyMiddleFieldShowsSixBlanks",
     {"ECHO<HT>REQ<HT>1<HT><HT>x"},
     {"> ECHO<HT>REQ<HT>1<HT><HT>x", "Rsp: 0", "Data: 1", "      ", "      x", "> "},
     {"ECHO 1\t\tx"}},
    {"OnlyTheExactWordShowsTheHelp",
     {"help", "Help"},
     {"> help", " pri dvojkliku na príkaz sa príkaz odošle",
      " pri oznaceni príkazu sa príkaz pripravý na odoslanie",
      " Dôležité: Pri platbe je potrebné brať do úvahy aj režim platieb!",
      "    <HT> = 0x09 ( Horizontal tab ) ", "> Help", "Rsp: 3062", "Text: Syntax error", "> "},
     {}},
    {"LongCommandIsEchoedOnLinesOf75And77",
     {k200},
     {"> " + k200.substr(0, 75), k200.substr(75, 77), k200.substr(152), "Rsp: 0",
      "Data: " + std::string(71, 'e'), std::string(114, 'e').substr(0, 77), std::string(37, 'e'),
      "> "},
     {"ECHO " + std::string(185, 'e')}},
    {"EmptyLineChangesNothing", {""}, {"> "}, {}},
    {"DisconnectClosesTheLink",
     {"DISCONNECT<HT>REQ", "gP<HT>REQ<HT>1"},
     {"> DISCONNECT<HT>REQ", "Rsp: 0", "> gP<HT>REQ<HT>1", "Rsp: -2", "Text: linka nie je otvorená",
      "> "},
     {"gP 1"}},
    {"TextOutsideCodePage1250IsNotSent",
     {"pRM<HT>REQ<HT>1<HT>€ ✓"},
     {"> pRM<HT>REQ<HT>1<HT>€ ?", "Rsp: 3062",
      "Text: Riadok obsahuje znaky, ktoré tlačiareň nepozná (kódová stránka 1250); n",
      "ič nebolo odoslané.", "> "},
     {}},
};

class ConsoleFakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each staged answer is a result code and a reply text, matched on the command and its
        // argument; SetUp stages them before the page is shown, so they are ready for every case.
        printer.on("gp", "27", {0, "27\t0x00000000"});
        // The not-open text is in code page 1250, as the executor supplies it; the console shows
        // it in UTF-8 in the DisconnectClosesTheLink case.
        printer.setErrorText(TERVO_E_NOT_OPEN, utf8ToCp1250("linka nie je otvorená"));
        // ECHO answers its argument, as the virtual printer's does.
        printer.on("ECHO", "1\t\tx", {0, "1\t\tx"});
        printer.on("ECHO", std::string(185, 'e'), {0, std::string(185, 'e')});
        page.show();
        // The transcript after CONNECT has three lines: the echo, "Rsp: 0" and a fresh "> ". The
        // next line typed is written into that prompt line, which is why the checks read from
        // connected - 1.
        typeAndEnter(&page, "CONNECT<HT>REQ");
        connected = transcript(&page).size();
    }

    // CONNECT itself opens a link without sending a command, so whatever printer.sent() holds came
    // from the lines typed after it.
    std::vector<std::string> sentAfterConnect() const { return printer.sent(); }

    // Members are built in the order declared, so the fake printer and the harness both exist
    // before the page does.
    FakePrinter printer;
    JobHarness harness;
    ConsolePage page;
    std::size_t connected = 0;
};

class ConsoleEdgeCases : public ConsoleFakeTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(ConsoleEdgeCases, TranscriptAndPrinterSeeWhatTheConsoleMeans) {
    // "CONNECT" itself: the link opens, "Rsp: 0" and the prompt at once.
    EXPECT_EQ(transcript(&page), (std::vector<std::string>{"> CONNECT<HT>REQ", "Rsp: 0", "> "}));
    // Exactly one link is open after CONNECT; this count is checked again after a failing command.
    EXPECT_EQ(printer.openLinks(), 1);

    for (const std::string& line : GetParam().typed)
        typeAndEnter(&page, line);
    std::vector<std::string> expected = GetParam().expected;
    // Each case starts at the prompt line that its first typed line overwrites; the empty-line
    // case therefore expects only "> ".
    EXPECT_EQ(transcriptFrom(&page, connected - 1), expected);
    EXPECT_EQ(sentAfterConnect(), GetParam().sent);
    // Enter clears the command line after every line, whether the command was sent, refused or
    // left empty.
    EXPECT_TRUE(commandLine(&page)->text().isEmpty());
    // None of these cases raises a message through the harness; the transcript alone reports the
    // results.
    EXPECT_TRUE(harness.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Page, ConsoleEdgeCases, testing::ValuesIn(kEdgeCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ConsoleFakeTest, FailingCommandShowsTheExecutorsTextAndKeepsTheLink) {
    // sP fails with code 4. The staged gP answers for 27 and 17 are exactly what the two
    // extended-error lines then show: code 0x00000004 and the text "len na čítanie".
    printer.on("sP", {4, ""});
    printer.setErrorText(4, utf8ToCp1250("Parameter je len na čítanie"));
    printer.on("gP", "27", {0, "27\t0x00000004"});
    printer.on("gP", "17", {0, utf8ToCp1250("17\tlen na čítanie")});
    typeAndEnter(&page, "sP<HT>REQ<HT>1<HT>2");
    EXPECT_EQ(transcriptFrom(&page, connected - 1),
              (std::vector<std::string>{"> sP<HT>REQ<HT>1<HT>2", "Rsp: 4",
                                        "Text: Parameter je len na čítanie",
                                        "Rozšírený kód chyby : 0x00000004",
                                        "Rozšírený text chyby : len na čítanie", "> "}));
    EXPECT_EQ(printer.openLinks(), 1);
    EXPECT_TRUE(harness.messages().empty()); // the console reports its errors itself
}

TEST_F(ConsoleFakeTest, AnAnswerThatIsLostOrDoesNotFitIsAnError) {
    // The 20000-byte reply cannot fit the read buffer and ends as -11. The reply marked readFails
    // ends as -14. Each is shown with its staged error text.
    printer.on("FILL", {0, std::string(20000, 'f')});
    printer.setErrorText(TERVO_E_BUFFER_TOO_SMALL, utf8ToCp1250("odpoveď je príliš dlhá"));
    printer.on("LOST", {0, "x", /*readFails*/ true});
    printer.setErrorText(TERVO_E_PROTOCOL, utf8ToCp1250("nezrozumiteľná odpoveď"));
    typeAndEnter(&page, "FILL<HT>REQ<HT>20000");
    typeAndEnter(&page, "LOST<HT>REQ");
    EXPECT_EQ(transcriptFrom(&page, connected - 1),
              (std::vector<std::string>{"> FILL<HT>REQ<HT>20000", "Rsp: -11",
                                        "Text: odpoveď je príliš dlhá", "> LOST<HT>REQ", "Rsp: -14",
                                        "Text: nezrozumiteľná odpoveď", "> "}));
    // The whole 16384-byte buffer was offered.
    bool fullBuffer = false;
    for (const auto& call : printer.calls())
        fullBuffer |= call.op == FakePrinter::Op::Read && call.a == 16384;
    EXPECT_TRUE(fullBuffer);
}

TEST_F(ConsoleFakeTest, UpAndDownBrowseTheHistory) {
    // The page in a dialog, as the settings dialogs hold pages: an Escape that
    // got past the command line would close it.
    QDialog window;
    // The page's parent is the dialog, which deletes it, so the test never deletes it itself.
    auto* fresh = new ConsolePage(&window);
    (new QVBoxLayout(&window))->addWidget(fresh);
    window.show();
    QLineEdit* line = commandLine(fresh);
    // Up with an empty history leaves the line empty.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), ""); // nothing sent yet
    // "help" is kept in the history like any other line sent.
    typeAndEnter(fresh, "help");
    typeAndEnter(fresh, "first");
    typeAndEnter(fresh, "second");
    // Trace: Down from the start gives "second"; Up gives "first", then "help", and a third Up
    // stays on "help", the oldest. Down then goes back to "first".
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_EQ(line->text(), "second"); // Down from the start: the newest
    QTest::keyClick(line, Qt::Key_Up);
    QTest::keyClick(line, Qt::Key_Up);
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), "help");
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_EQ(line->text(), "first");
    // Escape is swallowed: the line stays and nothing else happens.
    const auto before = transcript(fresh);
    // The send count taken before Escape shows that Escape does not send the line.
    const int sends = printer.count(FakePrinter::Op::Send);
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(line->text(), "first");
    EXPECT_TRUE(window.isVisible()) << "Escape reached the window";
    EXPECT_EQ(transcript(fresh), before);
    EXPECT_EQ(printer.count(FakePrinter::Op::Send), sends);
}

// The longest example list is shown whole on a page of the main window's
// usual size: no scroll bar hides a line.
TEST(ConsoleLayout, TheLongestExampleListIsShownWhole) {
    ConsolePage page;
    // 780 × 430 is used as the size of a page within the main window in its usual size.
    page.resize(780, 430);
    page.show();
    auto* templates = child<QComboBox>(&page, kTemplateList);
    auto* examples = child<QListWidget>(&page, kExampleList);
    int longest = 0;
    std::size_t most = 0;
    // The template with the most example lines is found; on a tie, the first one found wins.
    for (int i = 0; i < templates->count(); ++i)
        if (consoleTemplates()[static_cast<std::size_t>(i)].lines.size() > most) {
            most = consoleTemplates()[static_cast<std::size_t>(i)].lines.size();
            longest = i;
        }
    ASSERT_GE(most, 6u);
    templates->setCurrentIndex(longest);
    // setCurrentIndex does not emit activated, which Qt emits only for a choice made by the user,
    // so the signal is emitted here to load the examples.
    emit templates->activated(longest);
    // Processing events lets the list finish its layout before the scroll bar's visibility is
    // read.
    QApplication::processEvents();
    ASSERT_EQ(examples->count(), static_cast<int>(most));
    EXPECT_FALSE(examples->verticalScrollBar()->isVisible()) << "a line is hidden";
    const QRect last = examples->visualItemRect(examples->item(examples->count() - 1));
    // The last item's bottom edge must lie within the visible viewport, not merely exist somewhere
    // in the list.
    EXPECT_LE(last.bottom(), examples->viewport()->height());
}

TEST_F(ConsoleFakeTest, ConnectWithUnusableSettingsSaysSo) {
    // Connection type -1 makes the stored settings unusable for the next CONNECT.
    settings::setConnectionType(-1);
    typeAndEnter(&page, "CONNECT<HT>REQ");
    EXPECT_EQ(transcriptFrom(&page, connected - 1),
              (std::vector<std::string>{
                  "> CONNECT<HT>REQ", "Rsp: 3010",
                  "Text: Prvé spustenie programu, alebo boli nastavenia programu poškodené. Skon",
                  "trolujte prosím svoje nastavenia.", "> "}));
    // Unlike the other console errors, this one also raises a message whose title carries the
    // code.
    ASSERT_EQ(harness.messages().size(), 1u);
    EXPECT_EQ(harness.messages()[0].title, "Upozornenie 3010");
}

TEST_F(ConsoleFakeTest, TemplatesFillTheCommandLineOrListTheirLines) {
    auto* templates = child<QComboBox>(&page, kTemplateList);
    auto* examples = child<QListWidget>(&page, kExampleList);
    ASSERT_EQ(templates->count(), 21);
    // No template is chosen at first, so the command line starts empty.
    EXPECT_EQ(templates->currentIndex(), -1);
    templates->setCurrentIndex(6);
    emit templates->activated(6);
    // A template with a single example line puts that line straight into the command line.
    EXPECT_EQ(commandLine(&page)->text().toStdString(),
              "pRI<HT>REQ<HT>Položka<HT>0.01<HT>1<HT>1<HT>0.01<HT><HT><HT>");
    ASSERT_EQ(examples->count(), 1);
    templates->setCurrentIndex(12);
    emit templates->activated(12);
    // A template with several example lines fills only the example list and leaves the command
    // line empty.
    EXPECT_TRUE(commandLine(&page)->text().isEmpty());
    ASSERT_EQ(examples->count(), 3);
    // Choosing a line prepares it; nothing is sent before a double click.
    examples->setCurrentRow(1);
    EXPECT_EQ(commandLine(&page)->text().toStdString(), "sP<HT>REQ<HT>35<HT>1");
    EXPECT_TRUE(printer.sent().empty());
    // "Pomoc" sends "help".
    QTest::mouseClick(child<QPushButton>(&page, kHelpButton), Qt::LeftButton);
    // The help button writes "> help" into the prompt line, just as if "help" had been typed.
    EXPECT_EQ(transcript(&page).at(connected - 1), "> help");
}

// Sends every line of template `index` by a double click, as a technician
// would, and returns the transcript they added.
std::vector<std::string> sendTemplate(ConsolePage& page, int index) {
    auto* templates = child<QComboBox>(&page, kTemplateList);
    auto* examples = child<QListWidget>(&page, kExampleList);
    templates->setCurrentIndex(index);
    emit templates->activated(index);
    const std::size_t before = transcript(&page).size();
    // Each item is scrolled into view first, so the click lands on it. The single click prepares
    // the line, and the double click at the same point sends it.
    for (int row = 0; row < examples->count(); ++row) {
        QListWidgetItem* item = examples->item(row);
        examples->scrollToItem(item);
        const QPoint at = examples->visualItemRect(item).center();
        QTest::mouseClick(examples->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(examples->viewport(), Qt::LeftButton, {}, at);
    }
    // The transcript is returned from the prompt line before the first echo, so that line's echo
    // is counted.
    return transcriptFrom(&page, before - 1);
}

int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

struct TemplateCase {
    int index;
    std::string paper; // a line it prints (UTF-8); empty: nothing
};

void PrintTo(const TemplateCase& c, std::ostream* os) {
    *os << c.index;
}

// A fresh virtual printer and the console page pointed at it.
class ConsoleOnSim : public ::testing::Test {
protected:
    // A fresh simulator for each test makes the receipt numbers and the printed paper start from
    // nothing.
    void SetUp() override {
        sim.start();
        harness = std::make_unique<JobHarness>(sim.tcpAddress());
        page.resize(900, 600);
        page.show();
    }
    SimProcess sim;
    std::unique_ptr<JobHarness> harness;
    ConsolePage page;
};

class ConsoleTemplateOnSim : public ConsoleOnSim,
                             public testing::WithParamInterface<TemplateCase> {};

// Every line of a test receipt template succeeds on a fresh printer.
TEST_P(ConsoleTemplateOnSim, EveryLineSucceedsOnAFreshPrinter) {
    const auto lines = consoleTemplates()[static_cast<std::size_t>(GetParam().index)].lines;
    // The number of "Rsp: 0" lines must equal the template's line count, which means every line
    // sent succeeded.
    const auto added = sendTemplate(page, GetParam().index);
    EXPECT_EQ(count(added, "Rsp: 0"), static_cast<int>(lines.size()))
        << ::testing::PrintToString(added);
    // The transcript holds exactly one CONNECT line, so the template connects only once.
    EXPECT_EQ(count(added, "> " + std::string("CONNECT<HT>REQ")), 1);
    EXPECT_TRUE(harness->messages().empty());
    // A leading newline lets the first line on the paper match "\n" + line + "\n". An empty
    // expected value means the paper is "\n" alone, with nothing printed.
    const std::string paper = "\n" + cp1250ToUtf8(sim.paperText());
    if (GetParam().paper.empty())
        EXPECT_EQ(paper, "\n");
    else
        EXPECT_NE(paper.find("\n" + GetParam().paper + "\n"), std::string::npos) << paper;
}

std::string spread(const std::string& left, const std::string& right) {
    // Width is counted in code-page-1250 bytes, so "č" counts as one. Example: "Hotovosť" (8) and
    // "0.01" (4) get 30 blanks between them, 42 in all.
    const auto size = [](const std::string& utf8) { return utf8ToCp1250(utf8).size(); };
    return left + std::string(42 - size(left) - size(right), ' ') + right;
}

INSTANTIATE_TEST_SUITE_P(Page, ConsoleTemplateOnSim,
                         testing::Values(TemplateCase{11, spread("  1 ks x 0.01", "0.01 B")},
                                         TemplateCase{12, ""}, TemplateCase{13, ""},
                                         TemplateCase{14, ""},
                                         TemplateCase{15, spread("  1 kg x 0.01", "0.01 A")},
                                         TemplateCase{16, spread("Hotovosť", "0.01")},
                                         TemplateCase{17, spread("VRÁTENIE", "č. 1")},
                                         TemplateCase{18, "Faktúra: 123456789"},
                                         TemplateCase{19, spread("  1 x 0.01", "-0.01 A")},
                                         TemplateCase{20, ""}),
                         [](const auto& c) { return std::to_string(c.param.index); });

// The one-line templates, in an order a receipt allows, on one printer.
TEST_F(ConsoleOnSim, OneLineTemplatesMakeAReceipt) {
    // These templates send one line each, in an order the receipt accepts; the item typed next
    // raises the group total so that the discount in the second group can go through.
    const std::vector<int> order = {0, 1, 2, 6, 7, 5};
    for (int index : order)
        EXPECT_EQ(count(sendTemplate(page, index), "Rsp: 0"), 1) << index;
    // The discount of 1.00 needs more in the group than the 0.01 item.
    typeAndEnter(&page, "pRI<HT>REQ<HT>Tovar<HT>2.00<HT>1<HT>1<HT>2.00<HT><HT><HT>");
    for (int index : {3, 8, 4, 9, 10})
        EXPECT_EQ(count(sendTemplate(page, index), "Rsp: 0"), 1) << index;
    const auto all = transcript(&page);
    EXPECT_EQ(count(all, "Data: 1"), 1);     // the receipt's number
    EXPECT_EQ(count(all, "Data: 0.99"), 1);  // still due after the payment of 0.01
    EXPECT_EQ(count(all, "Data: -1.00"), 1); // the discount
    const std::string paper = "\n" + cp1250ToUtf8(sim.paperText());
    // Each printed line must appear on the paper as a whole line of its own, with no extra text
    // before or after it.
    for (const std::string& line :
         {std::string("Text"), std::string("Položka"), std::string("STORNO POLOŽKY"),
          spread("Hodnotová zľ.", "-1.00 A"), spread("Hotovosť", "0.01"), std::string("Storno"),
          std::string("ÚČTENKA ZRUŠENÁ")})
        EXPECT_NE(paper.find("\n" + line + "\n"), std::string::npos) << line << "\n" << paper;
    EXPECT_TRUE(harness->messages().empty());
}

} // namespace
} // namespace parvel
