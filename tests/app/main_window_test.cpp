/*
 * Drives the main window, its menu commands, tab pages, login and first-start flow, and several
 * helper boxes through Qt and gtest. Each test in the MainWindowTest fixture gets its own
 * WorkFolder and MessageRecorder. Settings are written through the settings store before a window
 * is built, and MainWindow is constructed with the result of the start check. initialise() then
 * runs the login and first-start steps, returning nullopt to go on or an exit code. Modal dialogs
 * are answered by handlers queued on a ModalDriver in the order the dialogs are expected; the
 * dialogs seen and the messages recorded are then compared with each case, and printer traffic
 * goes to SimProcess instances whose executed commands are counted.
 */
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/news_box.h"
#include "app/slovak_locale_ui.h"
#include "app/tab_pages_ui.h"
#include "app_test_support.h"
#include "jobs/job_engine.h"
#include "widgets/fixed_pitch_font_ui.h"
#include "sim_process.h"
#include "store/connection_rules.h"
#include "store/settings_store.h"
#include "widget_ids.h"
#include "widgets/window_helpers_ui.h"

#include <tervocomm.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace parvel {
namespace {

using test::MessageRecorder;
using test::ModalDriver;
using test::WorkFolder;

// Settings a printer on Ethernet can be reached with.
void storeUsableSettings() {
    // Connection type 2 with an address and a link address counts as usable, so
    // TitleIsBlankNameAndVersion expects no first-start message.
    ASSERT_TRUE(settings::setConnectionType(2));
    ASSERT_TRUE(settings::setNetworkAddress("127.0.0.1:9101"));
    ASSERT_TRUE(settings::setLinkAddress(2));
    // The store is restarted after the writes, as the login tests also do after storing a digest,
    // before a window is built on it.
    WorkFolder::restartStore();
}

// What main() does before the window runs.
bool checkAtStart() {
    // The window constructor takes whether the start check returned -1; tests that skip this check
    // pass false directly.
    return settings::startupCheck() == -1;
}

// Menu actions carry their command id as object name, so an absent command gives nullptr, which
// MenuHasEveryCommand checks before any text is read.
QAction* menuCommand(QWidget* window, int id) {
    return window->findChild<QAction*>(QString::number(id));
}

// gtest builds a fresh fixture for every test, so the work folder and the recorded messages never
// carry over from one test to the next.
class MainWindowTest : public testing::Test {
protected:
    WorkFolder folder;
    MessageRecorder messages;
};

// With usable settings and no password the window starts without any dialog or message; the title
// starts with one blank, and the icon offers both 16 and 32 pixel sizes.
TEST_F(MainWindowTest, TitleIsBlankNameAndVersion) {
    storeUsableSettings();
    MainWindow window(checkAtStart());
    ModalDriver modals;
    EXPECT_EQ(window.initialise(), std::nullopt);
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" Orvek Parvel Lite v 1.9.4"));
    const auto sizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(modals.seen().empty()) << "no password set: no login";
    EXPECT_TRUE(messages.messages().empty()) << "usable settings: no first-start message";
}

// Without Parvel.db, message 3010 is shown, then the connection settings dialog 410 opens; closing
// that dialog from its title bar still lets initialise() return nullopt.
TEST_F(MainWindowTest, FirstStartShowsNoticeThenConnectionSettings) {
    // No Parvel.db in the folder.
    MainWindow window(checkAtStart());
    ModalDriver modals;
    // The handler runs when the first modal dialog opens, so finding 3010 here proves the notice
    // was shown before it.
    modals.then([&](QWidget* dialog) {
        EXPECT_TRUE(messages.has(3010)) << "the notice comes before the dialog";
        test::closeFromTitleBar(dialog);
    });
    EXPECT_EQ(window.initialise(), std::nullopt);
    ASSERT_EQ(modals.seen(), std::vector<QString>{QStringLiteral("410")});
    const auto shown = messages.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Upozornenie");
    EXPECT_EQ(shown[0].text, "Prvé spustenie programu, alebo boli nastavenia programu poškodené. "
                             "Skontrolujte prosím svoje nastavenia.");
}

// One login attempt: the text typed into the password field, or nullptr to close the dialog
// instead, and the result initialise() must return.
struct LoginCase {
    const char* name;
    const char* typed; // nullptr: the login is closed from its title bar
    std::optional<int> exitCode;
};
// gtest prints a parameter through this overload, so failure output shows the case name rather
// than the struct's bytes.
void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

class LoginTest : public MainWindowTest, public testing::WithParamInterface<LoginCase> {};

// The login dialog 407 opens exactly once whatever is typed; a wrong password and a closed dialog
// both end initialise() with 3051 and one error message.
TEST_P(LoginTest, PasswordSetAsksOnceAndARefusalEndsWith3051) {
    storeUsableSettings();
    ASSERT_TRUE(settings::storePasswordDigest(settings::passwordDigest("tajne")));
    WorkFolder::restartStore();
    MainWindow window(checkAtStart());
    ModalDriver modals;
    modals.then([](QWidget* login) {
        // The password field is found by object name 1043; 1022 is the button clicked to submit
        // what was typed.
        auto* edit = login->findChild<QLineEdit*>(QStringLiteral("1043"));
        ASSERT_NE(edit, nullptr);
        if (GetParam().typed == nullptr) {
            test::closeFromTitleBar(login);
            return;
        }
        QTest::keyClicks(edit, QString::fromLatin1(GetParam().typed));
        test::clickChild(login, 1022);
    });
    EXPECT_EQ(window.initialise(), GetParam().exitCode);
    EXPECT_EQ(modals.seen(), std::vector<QString>{QStringLiteral("407")});
    const auto shown = messages.messages();
    // A right password leaves nothing shown, so there is no message left to check.
    if (!GetParam().exitCode) {
        EXPECT_TRUE(shown.empty());
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].code, 3051);
    EXPECT_EQ(shown[0].caption, "Chyba");
    EXPECT_EQ(shown[0].text, "Nesprávne heslo! Prístup zamietnutý.");
}

// The generator turns each case name into the test name, so the names must stay unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Logins, LoginTest,
                         testing::Values(LoginCase{"Right", "tajne", std::nullopt},
                                         LoginCase{"Wrong", "zle", 3051},
                                         LoginCase{"Closed", nullptr, 3051}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(MainWindowTest, FirstStartNoticeComesAfterTheLogin) {
    // RS232 without port and speed: unusable, but the password is asked first.
    ASSERT_TRUE(settings::setConnectionType(1));
    ASSERT_TRUE(settings::storePasswordDigest(settings::passwordDigest("tajne")));
    WorkFolder::restartStore();
    MainWindow window(checkAtStart());
    ModalDriver modals;
    // Handlers are used in order: the first answers the login, the second closes the connection
    // dialog.
    modals.then([&](QWidget* login) {
        EXPECT_FALSE(messages.has(3010));
        QTest::keyClicks(login->findChild<QLineEdit*>(QStringLiteral("1043")),
                         QStringLiteral("tajne"));
        test::clickChild(login, 1022);
    });
    modals.then([&](QWidget* dialog) {
        EXPECT_TRUE(messages.has(3010));
        test::closeFromTitleBar(dialog);
    });
    EXPECT_EQ(window.initialise(), std::nullopt);
    EXPECT_EQ(modals.seen(), (std::vector<QString>{"407", "410"}));
}

// The real page table with placeholders standing for the pages named built.
std::vector<TabPageRow> withTabs(std::vector<int> built) {
    std::vector<TabPageRow> table(tabPages().begin(), tabPages().end());
    for (TabPageRow& row : table) {
        row.hasTab = std::find(built.begin(), built.end(), row.resource) != built.end();
        row.create = &createPlaceholderPage;
    }
    return table;
}

// The tab text each page must show, keyed by the page's resource number, which is also its object
// name.
const std::map<QString, QString> kTitles{{"301", "Všeobecné nastavenia"},
                                         {"300", "Fiskálne nastavenia"},
                                         {"305", "Vlastnosti"},
                                         {"304", "Logá"},
                                         {"302", "Uzávierky"},
                                         {"303", "Záznamy a žurnály"},
                                         {"306", "Konzola"}};

struct TabCase {
    const char* name;
    std::vector<int> built;
    std::vector<QString> order; // pages of the tabs, by resource
};
void PrintTo(const TabCase& c, std::ostream* os) {
    *os << c.name;
}

class TabPagesTest : public MainWindowTest, public testing::WithParamInterface<TabCase> {
protected:
    // Runs before each case, so the window built inside the test already sees the altered table
    // and the usable settings.
    void SetUp() override {
        table = withTabs(GetParam().built);
        overrideTabPagesForTests(table);
        storeUsableSettings();
    }
    void TearDown() override { overrideTabPagesForTests({}); }
    std::vector<TabPageRow> table;
};

// All seven pages are created in table order whether or not they have a tab, while the tabs follow
// an order of their own; for AllBuilt that order is 301, 305, 302, 303, 300, 304, 306.
TEST_P(TabPagesTest, TabsInOrderAndOnlySelectedPageVisible) {
    MainWindow window(checkAtStart());
    ASSERT_EQ(window.initialise(), std::nullopt);
    window.show();
    QTabWidget* tabs = window.findChild<QTabWidget*>(QStringLiteral("1000"));
    ASSERT_EQ(tabs, window.tabControl());
    ASSERT_EQ(window.pages().size(), 7u);
    std::vector<QString> created;
    for (QWidget* page : window.pages()) {
        created.push_back(page->objectName());
    }
    EXPECT_EQ(created, (std::vector<QString>{"301", "300", "305", "304", "302", "303", "306"}));

    const auto& order = GetParam().order;
    ASSERT_EQ(tabs->count(), static_cast<int>(order.size()));
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName(), order[i]);
        EXPECT_EQ(tabs->tabText(i), kTitles.at(order[i]));
    }
    // Selects the second, the first and the last tab. After processEvents, a page must be visible
    // only when it is the selected tab's widget, and this includes pages without a tab.
    for (int selected : {1, 0, tabs->count() - 1}) {
        tabs->setCurrentIndex(selected);
        QApplication::processEvents();
        for (QWidget* page : window.pages()) {
            EXPECT_EQ(page->isVisible(), page == tabs->widget(selected))
                << "tab " << selected << " page " << page->objectName().toStdString();
        }
    }
}

// ThreeBuilt keeps 301, 305 and 302 in the same relative order they have among AllBuilt's tabs.
INSTANTIATE_TEST_SUITE_P(
    Tables, TabPagesTest,
    testing::Values(TabCase{"ThreeBuilt", {301, 305, 302}, {"301", "305", "302"}},
                    TabCase{"AllBuilt",
                            {301, 300, 305, 304, 302, 303, 306},
                            {"301", "305", "302", "303", "300", "304", "306"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// No initialise() call is needed, since the menu is already present once the window is
// constructed.
TEST_F(MainWindowTest, MenuHasEveryCommand) {
    MainWindow window(false);
    for (int id : {501, 502, 503, 504, 505, 506, 507, 508}) {
        EXPECT_NE(menuCommand(&window, id), nullptr) << id;
    }
    EXPECT_EQ(menuCommand(&window, 505)->text(), QStringLiteral("&Nastavenie pripojenia"));
    EXPECT_EQ(menuCommand(&window, 501)->text(), QStringLiteral("Reset &tlačiarne"));
}

// A SimProcess answers over TCP. Command 501 must run rP exactly once and 503 must run dTA at
// least once, with no message and no unexpected dialog.
TEST_F(MainWindowTest, ResetCommandsReachThePrinter) {
    test::SimProcess sim;
    sim.start();
    ASSERT_TRUE(settings::setConnectionType(2));
    ASSERT_TRUE(settings::setNetworkAddress(sim.tcpAddress().c_str()));
    MainWindow window(false);
    ModalDriver modals;
    menuCommand(&window, 501)->trigger();
    menuCommand(&window, 503)->trigger();
    EXPECT_EQ(sim.executedCount("rP"), 1);
    EXPECT_GE(sim.executedCount("dTA"), 1);
    for (const auto& m : messages.messages()) {
        ADD_FAILURE() << m.caption << " " << m.code << ": " << m.text;
    }
    EXPECT_TRUE(modals.unexpected().empty());
}

// With no stored connection type the job never reaches the printer: 3010 comes first, then dialog
// 410, and the job state's result code stays 0.
TEST_F(MainWindowTest, JobWithUnusableSettingsLeadsToConnectionSettings) {
    MainWindow window(false); // no Parvel.db: no connection type
    ModalDriver modals;
    modals.then([&](QWidget* dialog) {
        EXPECT_TRUE(messages.has(3010));
        test::closeFromTitleBar(dialog);
    });
    menuCommand(&window, 501)->trigger();
    EXPECT_EQ(modals.seen(), std::vector<QString>{QStringLiteral("410")});
    EXPECT_EQ(GetJobState().resultCode, 0);
}

// Answers one command straight from the printer at `address`.
std::string askPrinter(const std::string& address, const char* command, const char* arguments) {
    TervoLink* link = tervo_open_ethernet(address.c_str());
    if (link == nullptr)
        return "no link";
    char answer[TERVO_MAX_RESPONSE + 1] = {};
    const int rc = tervo_send_command(link, command, arguments);
    if (rc == 0)
        tervo_read_response(link, answer, sizeof answer);
    tervo_close(link);
    return rc == 0 ? std::string(answer) : "error " + std::to_string(rc);
}

// The connection now leads to another printer: what the first one answered
// is not shown for the second; what the technician typed stays.
TEST_F(MainWindowTest, AnotherPrinterInTheConnectionSettingsClearsWhatTheLastOneAnswered) {
    test::SimProcess first;
    first.start();
    test::SimProcess second;
    second.start();
    // Stores a value in the first printer outside the window; the empty answer shows it took. The
    // fiscal page's read button later brings this value back as the DKP.
    ASSERT_EQ(askPrinter(first.tcpAddress(), "sU", "88811111111111111"), "");
    ASSERT_TRUE(settings::setConnectionType(2));
    ASSERT_TRUE(settings::setNetworkAddress(first.tcpAddress().c_str()));
    MainWindow window(false);
    ASSERT_FALSE(window.initialise());
    QWidget* fiscal = window.findChild<QWidget*>(QStringLiteral("300"));
    ASSERT_NE(fiscal, nullptr);
    test::child<QAbstractButton>(fiscal, 1114)->click(); // "Čítanie z Tervo" of the DKP
    auto* dkp = test::child<QLineEdit>(fiscal, 1110);
    ASSERT_EQ(dkp->text(), QStringLiteral("88811111111111111"));
    // A value typed by hand, which must survive the change of printer.
    test::child<QLineEdit>(fiscal, 1113)->setText(QStringLiteral("SK2020999999"));

    ModalDriver modals;
    // Saving the dialog unchanged must not clear anything that was read from the first printer.
    modals.then([](QWidget* dialog) { test::clickChild(dialog, connection_settings::kSaveButton); });
    menuCommand(&window, 505)->trigger(); // nothing changed: nothing forgotten
    EXPECT_EQ(dkp->text(), QStringLiteral("88811111111111111"));

    modals.then([&second](QWidget* dialog) {
        test::child<QLineEdit>(dialog, connection_settings::kAddress)
            ->setText(QString::fromStdString(second.tcpAddress()));
        test::clickChild(dialog, connection_settings::kSaveButton);
    });
    menuCommand(&window, 505)->trigger();
    // Both queued handlers must have run; otherwise the checks below could pass without the dialog
    // ever being saved.
    EXPECT_TRUE(modals.done());
    EXPECT_EQ(dkp->text(), QString()) << "the first printer's DKP";
    EXPECT_EQ(test::child<QLineEdit>(fiscal, 1113)->text(), QStringLiteral("SK2020999999"));
}

// At 800x500 and on a large screen every tab page uses its height: its
// groups reach down to the bottom instead of leaving the lower half empty.
TEST_F(MainWindowTest, EveryTabPageUsesItsHeight) {
    storeUsableSettings();
    MainWindow window(false);
    ASSERT_FALSE(window.initialise());
    window.show();
    // At each size every tab is checked: the lowest visible direct child must reach 85% of the
    // page height. For example, a page 400 pixels high needs content ending at 340 or lower.
    for (const QSize size : {QSize(800, 500), QSize(1280, 1000)}) {
        window.resize(size);
        QTabWidget* tabs = window.tabControl();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QWidget* page = tabs->widget(i);
            // processEvents lets the layout apply the new size and the newly selected tab before
            // any geometry is read.
            QApplication::processEvents();
            int lowest = 0;
            for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible())
                    lowest = std::max(lowest, child->geometry().bottom());
            EXPECT_GE(lowest, page->height() * 85 / 100)
                << "page " << page->objectName().toStdString() << " at " << size.width() << "x"
                << size.height() << ": content ends at " << lowest << " of " << page->height();
        }
    }
}

// Handlers match the order of the triggers: 505 opens 410, 507 opens 400, 508 opens 411 and 504
// opens 406. Dialog 411 is left through 1168, the same button the news box test clicks.
TEST_F(MainWindowTest, DialogCommandsOpenTheirDialogs) {
    MainWindow window(false);
    ModalDriver modals;
    modals.then([](QWidget* d) { test::closeFromTitleBar(d); });
    modals.then([](QWidget* d) { test::clickChild(d, 1009); });
    modals.then([](QWidget* d) { test::clickChild(d, 1168); });
    modals.then([](QWidget* d) { test::closeFromTitleBar(d); });
    // NEWS.txt must exist so that 508 opens its box instead of reporting 3023.
    std::ofstream("NEWS.txt", std::ios::binary) << "a\r\n";
    menuCommand(&window, 505)->trigger();
    menuCommand(&window, 507)->trigger();
    menuCommand(&window, 508)->trigger();
    menuCommand(&window, 504)->trigger();
    EXPECT_EQ(modals.seen(), (std::vector<QString>{"410", "400", "411", "406"}));
    EXPECT_TRUE(modals.done());
}

TEST_F(MainWindowTest, ExitCommandEndsTheWindowWithZero) {
    storeUsableSettings();
    MainWindow window(checkAtStart());
    ASSERT_EQ(window.initialise(), std::nullopt);
    // A zero timer queues the trigger so it fires once exec() is running its event loop; exec()
    // must then return 0.
    QTimer::singleShot(0, &window, [&] { menuCommand(&window, 506)->trigger(); });
    EXPECT_EQ(window.exec(), 0);
}

TEST_F(MainWindowTest, NewsBoxShowsEndedLines) {
    // The first two lines end in CRLF and the third has no ending, so only two entries appear,
    // shown as "Prvá" and "druhá".
    std::ofstream("NEWS.txt", std::ios::binary) << "Prv\xE1\r\ndruh\xE1\r\ntretia";
    ModalDriver modals;
    QStringList entries;
    QString title;
    modals.then([&](QWidget* box) {
        title = box->windowTitle();
        auto* list = box->findChild<QListWidget*>(QStringLiteral("1169"));
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            entries << list->item(i)->text();
        }
        // The list must use a 16 pixel font that drawsFixedPitch accepts.
        EXPECT_EQ(list->font().pixelSize(), 16);
        EXPECT_TRUE(drawsFixedPitch(list->font()))
            << QFontInfo(list->font()).family().toStdString();
        test::clickChild(box, 1168);
    });
    // openNewsBox returns 0 once the box has been closed with 1168.
    EXPECT_EQ(openNewsBox(nullptr), 0);
    EXPECT_EQ(entries, (QStringList{"Prvá", "druhá"}));
    EXPECT_EQ(title, QStringLiteral("Popis doplnených funkcií programu"));
}

// Without NEWS.txt no dialog opens; only message 3023 is shown, with its text padded by one blank
// on each side.
TEST_F(MainWindowTest, NewsBoxWithoutFileReports3023) {
    ModalDriver modals;
    openNewsBox(nullptr);
    EXPECT_TRUE(modals.seen().empty());
    const auto shown = messages.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].code, 3023);
    EXPECT_EQ(shown[0].caption, "Chyba");
    EXPECT_EQ(shown[0].text, " Súbor NEWS.txt sa nenašiel ");
}

// Something other than a readable file under a name the program reads at
// start or on request. (Missing read rights are covered with the store, where
// a test can give up root.)
struct NotAFile {
    const char* name;
    void (*make)(const char* path);
};
void PrintTo(const NotAFile& c, std::ostream* os) {
    *os << c.name;
}
// A directory and a fifo; opening a fifo for reading waits for a writer, so a reader that simply
// opened it would hang.
const NotAFile kNotAFile[] = {
    {"Folder", [](const char* path) { std::filesystem::create_directory(path); }},
    {"Fifo", [](const char* path) { ::mkfifo(path, 0666); }},
};

class NotAFileTest : public MainWindowTest, public testing::WithParamInterface<NotAFile> {};

// runProgram must stop with 3057 before any dialog, leave the object's type as it was, and create
// nothing beside it, so the folder still holds one entry.
TEST_P(NotAFileTest, SettingsFileEndsTheProgramUntouched) {
    GetParam().make("Parvel.db");
    const auto type = std::filesystem::status("Parvel.db").type();
    ModalDriver modals;
    EXPECT_EQ(runProgram(), 3057);
    EXPECT_TRUE(modals.seen().empty());
    const auto shown = messages.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].code, 3057);
    EXPECT_EQ(shown[0].caption, "Chyba");
    // rfind at position 0 tests that the text starts with this prefix; whatever follows the prefix
    // is not checked.
    EXPECT_EQ(shown[0].text.rfind("Súbor Parvel.db sa nedá prečítať: ", 0), 0u) << shown[0].text;
    EXPECT_EQ(std::filesystem::status("Parvel.db").type(), type);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

// A NEWS.txt that is not a file counts as missing: message 3023 and no dialog, while openNewsBox
// still returns 0.
TEST_P(NotAFileTest, NewsFileIsReportedAsMissing) {
    GetParam().make("NEWS.txt");
    ModalDriver modals;
    EXPECT_EQ(openNewsBox(nullptr), 0);
    EXPECT_TRUE(modals.seen().empty());
    const auto shown = messages.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].code, 3023);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFileTest, testing::ValuesIn(kNotAFile),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Run again by CTest under a font set whose "Courier New" is proportional.
TEST(FixedPitchFont, DrawsEveryGlyphEquallyWideAtEverySize) {
    // A proportional font is tried first to show that drawsFixedPitch can also answer false.
    const QFont proportional(QStringLiteral("DejaVu Sans"));
    ASSERT_FALSE(drawsFixedPitch(proportional)); // the check itself can tell
    for (const auto& [pixels, weight] :
         std::vector<std::pair<int, QFont::Weight>>{{0, QFont::Normal},
                                                    {14, QFont::Normal},
                                                    {16, QFont::Normal},
                                                    {45, QFont::Normal},
                                                    {70, QFont::Bold}}) {
        const QFont font = fixedPitchFont(pixels, weight);
        EXPECT_TRUE(drawsFixedPitch(font))
            << pixels << " px: " << QFontInfo(font).family().toStdString();
        // For 0 pixels the reported size is not compared; only pitch and weight are checked.
        if (pixels > 0)
            EXPECT_EQ(font.pixelSize(), pixels);
        EXPECT_EQ(font.weight(), weight);
    }
}

// After the Slovak locale is set, Qt's translations, the calendar and the day names must be
// Slovak. C-level numeric formatting must still use the C locale, so 20.0 prints as "20.00" with a
// point.
TEST(SlovakLocale, DatePickersSpeakSlovakAndNumbersStayPlain) {
    // The default QLocale is saved here and restored at the end so that later tests keep it.
    const QLocale before;
    // Qt's own texts come in Slovak too (qt6-translations-l10n).
    EXPECT_TRUE(useSlovakLocale());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Hľadať v:"));
    QDateEdit picker;
    picker.setCalendarPopup(true);
    EXPECT_EQ(picker.calendarWidget()->locale().standaloneMonthName(3), QStringLiteral("marec"));
    EXPECT_EQ(picker.locale().dayName(1), QStringLiteral("pondelok"));
    // What goes to the printer and into files is written without a locale.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char written[16];
    std::snprintf(written, sizeof written, "%.2f", 20.0);
    EXPECT_STREQ(written, "20.00");
    EXPECT_EQ(QString::number(20.0, 'f', 2), QStringLiteral("20.00"));
    QLocale::setDefault(before);
}

// A 45-character title becomes a blank plus 39 characters. Appending the version then keeps the
// blank and 38 characters, 39 in all, before " v 1.9.4".
TEST_F(MainWindowTest, TitleHelpersKeepAtMost39Characters) {
    QWidget window;
    window.setWindowTitle(QString(45, QLatin1Char('x')));
    PrefixTitleBlank(&window);
    EXPECT_EQ(window.windowTitle(), QLatin1Char(' ') + QString(39, QLatin1Char('x')));
    AppendTitleVersion(&window);
    EXPECT_EQ(window.windowTitle(), QLatin1Char(' ') + QString(38, QLatin1Char('x')) + " v 1.9.4");
}

TEST_F(MainWindowTest, DialogThatCannotBeBuiltIsReportedWithItsCode) {
    // The factory returns an empty pointer, so launchDialog reports the code it was given, 3063,
    // and returns -1.
    EXPECT_EQ(launchDialog(nullptr, 3063, [](QWidget*) { return std::unique_ptr<QDialog>(); }), -1);
    const auto shown = messages.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Chyba");
    EXPECT_EQ(shown[0].code, 3063);
    EXPECT_EQ(shown[0].text, "Vznikla chyba pri vytváraní dialogu!");
}

// setUrlHandler calls the handler by slot name, so open must be a slot and the class needs
// Q_OBJECT; the moc include at the end of the file supplies the generated code.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(MainWindowTest, AboutBoxAddressesAreBlueAndOpen) {
    UrlCatcher catcher;
    // Both schemes go to the catcher, so the clicks below open nothing outside the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    AboutBox box(nullptr);
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral(" O programe Orvek Parvel Lite v 1.9.4"));
    // Clicked in this order, the first label must give an https address and the second a mailto
    // one.
    for (int id : {1006, 1001}) {
        auto* label = box.findChild<QLabel*>(QString::number(id));
        ASSERT_NE(label, nullptr) << id;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QTest::mouseClick(label, Qt::LeftButton);
    }
    // The handlers are removed before the catcher is destroyed at the end of the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(catcher.opened[1].scheme(), QStringLiteral("mailto"));
}

} // namespace
} // namespace parvel

#include "main_window_test.moc"
