/*
 * Drives the real ConnectionSettingsDialog with QTest, each test in its own WorkFolder with its
 * messages recorded. Controls are found by objectName, which is the decimal id of their constant.
 * Results are read back from the settings store, after WorkFolder::restartStore() wherever they
 * must have reached the files. Modal runs through openConnectionSettings() are answered by a
 * ModalDriver set up before the call.
 */
#include "store/connection_settings_dialog.h"

#include "app_test_support.h"
#include "pty_pair.h"
#include "store/connection_rules.h"
#include "store/settings_store.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace parvel {
namespace {

using namespace connection_settings;
using test::MessageRecorder;
using test::ModalDriver;
using test::WorkFolder;

// Returns null when no child has that name or when the child is not a W.
template <class W> W* child(QWidget* dialog, int id) {
    return dialog->findChild<W*>(QString::number(id));
}

// A radio button reacts only on its circle and text, not across its whole width.
void clickRadio(QWidget* dialog, int id) {
    auto* radio = child<QRadioButton>(dialog, id);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

class ConnectionDialogTest : public testing::Test {
protected:
    // Declared before messages, so the recorder is destroyed first and the presenter is back in
    // place before the folder is restored.
    WorkFolder folder;
    MessageRecorder messages;
};

class EnableRuleDialogTest : public ConnectionDialogTest,
                             public testing::WithParamInterface<int> {};

// Only the radio of the stored type starts checked, and none does for -1. The clicks 2, 0, 1 then
// change the type from any starting one, and each click must re-apply the enable rule without
// storing anything.
TEST_P(EnableRuleDialogTest, StoredTypeAndRadioClicksApplyTheRule) {
    const int type = GetParam();
    ASSERT_TRUE(settings::setConnectionType(type));
    ConnectionSettingsDialog dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto check = [&](int expectedType) {
        for (int control : kSwitchedControls) {
            EXPECT_EQ(child<QWidget>(&dialog, control)->isEnabled(),
                      enabledFor(expectedType, control))
                << "type " << expectedType << " control " << control;
        }
    };
    // The index is the connection type: 0 USB, 1 RS-232, 2 Ethernet.
    const int radios[] = {kRadioUsb, kRadioRs232, kRadioEthernet};
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(child<QRadioButton>(&dialog, radios[t])->isChecked(), t == type);
    }
    check(type);
    for (int t : {2, 0, 1}) {
        clickRadio(&dialog, radios[t]);
        check(t);
    }
    EXPECT_EQ(settings::connectionType(), type) << "a click stores nothing";
}

INSTANTIATE_TEST_SUITE_P(Types, EnableRuleDialogTest, testing::Values(-1, 0, 1, 2));

// A busy port is still listed, and a stored busy port is still the one selected.
TEST_F(ConnectionDialogTest, PortListHoldsRealPortsFreeAndBusy) {
    test::PtyPair free;
    test::PtyPair busy;
    ASSERT_TRUE(free.ok() && busy.ok());
    free.linkAs(150);
    busy.linkAs(151);
    ASSERT_TRUE(busy.holdBusy());
    ASSERT_TRUE(settings::setComPort(151));
    ConnectionSettingsDialog dialog(nullptr);
    auto* ports = child<QComboBox>(&dialog, kPortList);
    QStringList entries;
    for (int i = 0; i < ports->count(); ++i) {
        entries << ports->itemText(i);
    }
    EXPECT_TRUE(entries.contains(QStringLiteral("COM150"))) << entries.join(", ").toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("COM151")));
    EXPECT_EQ(ports->currentText(), QStringLiteral("COM151"));
    // The device a number stands for is still there to see.
    EXPECT_EQ(ports->itemData(ports->currentIndex(), Qt::ToolTipRole).toString(),
              QStringLiteral("ports/COM151"));
}

// A stored port that no entry has leaves the list unselected, and saving then writes -1 instead of
// keeping 249.
TEST_F(ConnectionDialogTest, StoredPortNotPresentSelectsNothingAndSavesMinusOne) {
    ASSERT_TRUE(settings::setComPort(249));
    ConnectionSettingsDialog dialog(nullptr);
    EXPECT_EQ(child<QComboBox>(&dialog, kPortList)->currentIndex(), -1);
    test::clickChild(&dialog, kSaveButton);
    EXPECT_EQ(settings::comPort(), -1);
}

struct SpeedCase {
    int stored;
    const char* shown;
};
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.stored;
}

class SpeedTest : public ConnectionDialogTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTest, StoredBaudRateSelectsItsEntry) {
    ASSERT_TRUE(settings::setBaudRate(GetParam().stored));
    ConnectionSettingsDialog dialog(nullptr);
    auto* speeds = child<QComboBox>(&dialog, kSpeedList);
    // The list has five entries; a stored rate that none of them has, such as 14400 or -1, selects
    // 9600.
    EXPECT_EQ(speeds->count(), 5);
    EXPECT_EQ(speeds->currentText(), QString::fromLatin1(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTest,
                         testing::Values(SpeedCase{14400, "9600"}, SpeedCase{-1, "9600"},
                                         SpeedCase{57600, "57600"}, SpeedCase{115200, "115200"}));

struct ClampCase {
    const char* typed;
    const char* shown;
};
void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

class ClampTest : public ConnectionDialogTest, public testing::WithParamInterface<ClampCase> {};

// The clamp runs when the field loses focus. The window is made active so that moving the focus to
// the speed list takes it away from the field.
TEST_P(ClampTest, LinkAddressClampedWhenLeft) {
    ASSERT_TRUE(settings::setConnectionType(1));
    ConnectionSettingsDialog dialog(nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* edit = child<QLineEdit>(&dialog, kLinkAddress);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(GetParam().typed));
    child<QComboBox>(&dialog, kSpeedList)->setFocus();
    if (edit->hasFocus()) {
        // Without an active window the focus does not move; tell the field.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    EXPECT_EQ(edit->text(), QString::fromLatin1(GetParam().shown));
}

// "12a34" shows "123": the letter is refused and the field stops at three digits, so 1234 never
// forms.
INSTANTIATE_TEST_SUITE_P(Values, ClampTest,
                         testing::Values(ClampCase{"999", "250"}, ClampCase{"1", "2"},
                                         ClampCase{"", "2"}, ClampCase{"77", "77"},
                                         ClampCase{"12a34", "123"}));

TEST_F(ConnectionDialogTest, LinkAddressTakesDigitsOnlyAtMostThree) {
    ASSERT_TRUE(settings::setConnectionType(1));
    ConnectionSettingsDialog dialog(nullptr);
    auto* edit = child<QLineEdit>(&dialog, kLinkAddress);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1x2345"));
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
}

TEST_F(ConnectionDialogTest, SaveStoresEveryFieldForTheNextRun) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    pty.linkAs(120);
    ConnectionSettingsDialog dialog(nullptr);
    clickRadio(&dialog, kRadioRs232);
    auto* ports = child<QComboBox>(&dialog, kPortList);
    // The entry is matched by prefix because it can carry more text after its COM number.
    ports->setCurrentIndex(ports->findText(QStringLiteral("COM120"), Qt::MatchStartsWith));
    // Index 2 of the speed list is stored as 38400.
    child<QComboBox>(&dialog, kSpeedList)->setCurrentIndex(2);
    auto* link = child<QLineEdit>(&dialog, kLinkAddress);
    link->setText(QStringLiteral("999")); // saved without leaving the field
    child<QLineEdit>(&dialog, kAddress)->setText(QStringLiteral("tlačiareň.local:9101"));
    // Any modal dialog the save opens is answered here instead of blocking the test.
    ModalDriver modals;
    test::clickChild(&dialog, kSaveButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_TRUE(messages.messages().empty());

    WorkFolder::restartStore();
    EXPECT_EQ(settings::connectionType(), 1);
    EXPECT_EQ(settings::comPort(), 120);
    EXPECT_EQ(settings::baudRate(), 38400);
    // 999 comes back as 250, so saving clamps the value as well.
    EXPECT_EQ(settings::linkAddress(), 250);
    // The store gives the address back in its own byte form, not as the UTF-8 that was typed,
    // hence the escaped bytes.
    EXPECT_EQ(settings::networkAddress(), "tla\xE8iare\xF2.local:9101");
}

TEST_F(ConnectionDialogTest, SaveWithNoRadioStoresMinusOne) {
    // With -1 stored, no radio starts checked; saving then stores -1 for the type, and the startup
    // check also reads -1.
    ASSERT_TRUE(settings::setConnectionType(2));
    ASSERT_TRUE(settings::setConnectionType(-1));
    ConnectionSettingsDialog dialog(nullptr);
    test::clickChild(&dialog, kSaveButton);
    WorkFolder::restartStore();
    EXPECT_EQ(settings::connectionType(), -1);
    EXPECT_EQ(settings::startupCheck(), -1);
}

TEST_F(ConnectionDialogTest, FailedSaveShows3011AndCloses) {
    // Directories where the files belong: no write succeeds, not even as root.
    std::filesystem::create_directories("Parvel.db/keep");
    std::filesystem::create_directories("Parvel.db~/keep");
    // The save fails, yet the dialog still closes with result 1 after exactly one message, code
    // 3011, and the blocking directory is left in place.
    ConnectionSettingsDialog dialog(nullptr);
    clickRadio(&dialog, kRadioEthernet);
    child<QLineEdit>(&dialog, kAddress)->setText(QStringLiteral("10.0.0.9"));
    test::clickChild(&dialog, kSaveButton);
    EXPECT_EQ(dialog.result(), 1);
    const auto shown = messages.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].code, 3011);
    EXPECT_EQ(shown[0].caption, "Chyba");
    EXPECT_EQ(shown[0].text, "Nepodarilo sa uložiť nastavenia!");
    EXPECT_TRUE(std::filesystem::is_directory("Parvel.db/keep"));
}

TEST_F(ConnectionDialogTest, AnAddressThatCannotBeAHostIsRefusedBeforeSaving) {
    ASSERT_TRUE(settings::setConnectionType(2));
    ASSERT_TRUE(settings::setNetworkAddress("10.0.0.9"));
    ConnectionSettingsDialog dialog(nullptr);
    auto* address = child<QLineEdit>(&dialog, kAddress);
    const std::pair<const char*, const char*> refused[] = {
        {"", "Pre pripojenie cez Ethernet zadajte adresu tlačiarne."},
        {"abc def", "Adresa „abc def“ nie je platný názov ani IP adresa tlačiarne."},
        {"127.0.0.1:99999", "Port v adrese „127.0.0.1:99999“ musí byť číslo od 1 do 65535."},
    };
    dialog.show();
    for (const auto& [typed, message] : refused) {
        address->setText(QString::fromUtf8(typed));
        test::clickChild(&dialog, kSaveButton);
        EXPECT_TRUE(dialog.isVisible()) << typed;
        ASSERT_FALSE(messages.messages().empty()) << typed;
        EXPECT_EQ(messages.messages().back().code, 3401);
        EXPECT_EQ(messages.messages().back().text.rfind(message, 0), 0u)
            << messages.messages().back().text;
    }
    WorkFolder::restartStore();
    EXPECT_EQ(settings::networkAddress(), "10.0.0.9");

    // Under USB the disabled address is kept as it stands.
    clickRadio(&dialog, kRadioUsb);
    // With USB chosen, the same bad address no longer stops the save: the dialog closes with
    // result 1 and adds no fourth message.
    test::clickChild(&dialog, kSaveButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(settings::connectionType(), 0);
}

// Three modal runs are answered in turn. Discarding returns 1 but stores nothing, closing from the
// title bar returns 0, and saving returns 1. Each run shows a modal dialog named 410.
TEST_F(ConnectionDialogTest, LauncherResults) {
    ASSERT_TRUE(settings::setConnectionType(2));
    ModalDriver modals;
    modals.then([](QWidget* d) {
        clickRadio(d, kRadioUsb);
        test::clickChild(d, kDiscardButton);
    });
    modals.then([](QWidget* d) { test::closeFromTitleBar(d); });
    modals.then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Nastavenie komunikácie"));
        child<QLineEdit>(d, kAddress)->setText(QStringLiteral("10.0.0.9"));
        test::clickChild(d, kSaveButton);
    });
    EXPECT_EQ(openConnectionSettings(nullptr), 1);
    EXPECT_EQ(settings::connectionType(), 2) << "discarded";
    EXPECT_EQ(openConnectionSettings(nullptr), 0);
    EXPECT_EQ(openConnectionSettings(nullptr), 1);
    EXPECT_EQ(modals.seen(), (std::vector<QString>{"410", "410", "410"}));
}

} // namespace
} // namespace parvel
