// The login and password change dialogs (offscreen), typed into as a person
// would, with the messages recorded.

#include "store_fixture.h"

#include "cp1250.h"
#include "jobs/messages.h"
#include "store/login_dialog.h"
#include "store/password_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace parvel::test {
namespace {

// Types text into an edit key by key; QTest::keyClicks cannot send "é".
void type(QLineEdit* edit, const QString& text) {
    // Each character is sent as one click that carries it as text with no key code, so accented
    // letters arrive as typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key_unknown, c, Qt::NoModifier);
}

// Acts on the dialog `id` as soon as it is open.
void whenOpen(const char* id, std::function<void(QDialog*)> act) {
    // settingsLogin and changePassword return only when their dialog closes. The test therefore
    // acts from this timer, which fires every 5 ms inside the event loop the open dialog runs.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, id, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The object name tells the dialogs apart: in the tests below, "407" is the login and
        // "406" is the password change.
        if (dialog != nullptr && dialog->objectName() == id) {
            // The timer is stopped and scheduled for deletion before the action runs, so a later
            // tick cannot run the action a second time.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

template <class W> W* child(QDialog* dialog, int id) {
    // Children are found by their numeric id, used as the object name. A missing child fails the
    // test and is returned as nullptr.
    W* widget = dialog->findChild<W*>(QString::number(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

class DialogTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // Every message is recorded in shown_ as "title: text" in UTF-8 and answered with OK, so
        // no message box stops the test. The previous presenter is kept for TearDown.
        previous_ = setMessagePresenter(
            [this](WindowHandle, const std::string& title, const std::string& text, unsigned) {
                shown_.push_back(cp1250ToUtf8(title) + ": " + cp1250ToUtf8(text));
                return int{kIdOk};
            });
    }
    void TearDown() override {
        // The presenter is restored before the fixture's own teardown.
        setMessagePresenter(previous_);
        StoreFixture::TearDown();
    }
    void setPassword(const QString& password) {
        // startupCheck must answer -1 before the digest is stored.
        ASSERT_TRUE(settings::startupCheck() == -1);
        // The digest is taken of the CP1250 bytes, the form the dialogs pass on. The restart makes
        // the stored digest be read anew.
        ASSERT_TRUE(settings::storePasswordDigest(
            settings::passwordDigest(utf8ToCp1250(password.toStdString()))));
        restart();
    }

    std::vector<std::string> shown_;
    MessagePresenter previous_;
};

TEST_F(DialogTest, LoginWithoutPasswordAsksNothing) {
    // Without a stored password, the login answers 0 without opening dialog 407 and leaves the
    // flag at 0.
    bool opened = false;
    whenOpen("407", [&](QDialog* d) {
        opened = true;
        d->reject();
    });
    EXPECT_EQ(settingsLogin(nullptr), 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(settings::passwordSet(), 0);
}

struct LoginCase {
    friend void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    const char* typed; // nullptr: closed from the title bar
    int expected;
};

class LoginTest : public DialogTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, OneAttempt) {
    // 7 + 150 = 157 characters are stored, while the right case types only the first 127.
    setPassword(QString::fromUtf8("Heslo-é") + QString(150, 'x'));
    whenOpen("407", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(" Zadajte heslo"));
        auto* edit = child<QLineEdit>(d, login_dialog::kPasswordEdit);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // A null typed text closes the dialog as if from the title bar.
        if (GetParam().typed == nullptr) {
            d->close();
            return;
        }
        type(edit, QString::fromUtf8(GetParam().typed));
        auto* button = child<QPushButton>(d, login_dialog::kEnterButton);
        EXPECT_EQ(button->text(), QString::fromUtf8("Vstupiť"));
        // Return in the edit triggers the Vstupiť button.
        QTest::keyClick(edit, Qt::Key_Return); // the default button
    });
    EXPECT_EQ(settingsLogin(nullptr), GetParam().expected);
    EXPECT_TRUE(shown_.empty()); // the caller reports 3051
    // The flag stays 1 however the attempt ended.
    EXPECT_EQ(settings::passwordSet(), 1);
}

// 120 x after "Heslo-é" makes 127 characters: the rest of the stored one is cut.
INSTANTIATE_TEST_SUITE_P(Attempts, LoginTest,
                         ::testing::Values(LoginCase{"right",
                                                     "Heslo-é"
                                                     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                                                     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                                                     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                                                     0},
                                           LoginCase{"wrong", "Heslo-e", 3051},
                                           LoginCase{"empty", "", 3051},
                                           LoginCase{"closed", nullptr, 3051}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DialogTest, EscapeOnTheLoginIsNoRefusal) {
    setPassword("tajne");
    bool stayed = false;
    // Escape in the edit and in the dialog must leave the dialog open. Only the right password
    // ends the login, with 0.
    whenOpen("407", [&stayed](QDialog* d) {
        auto* edit = child<QLineEdit>(d, login_dialog::kPasswordEdit);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(d, Qt::Key_Escape);
        stayed = d->isVisible();
        type(edit, "tajne");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(settingsLogin(nullptr), 0);
    EXPECT_TRUE(stayed);
}

struct ChangeCase {
    friend void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    bool hasPassword; // the stored one is "stare"
    const char* oldText;
    const char* newText;
    const char* confirmText;
    int expected;
    const char* message;    // nullptr: none
    const char* validAfter; // a password that verifies afterwards
};

class ChangeTest : public DialogTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, ResultMessageAndStoredPassword) {
    const ChangeCase& c = GetParam();
    // With a password, "stare" is stored and flagged. Without one, only startupCheck runs and the
    // flag is cleared.
    if (c.hasPassword) {
        setPassword("stare");
        settings::setPasswordSet(1);
    } else {
        settings::startupCheck();
        settings::setPasswordSet(0);
    }
    whenOpen("406", [&c](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(" Nastavenie nového hesla"));
        auto* oldEdit = child<QLineEdit>(d, password_dialog::kOldEdit);
        // The old password's field and label are enabled only while a password is set.
        EXPECT_EQ(oldEdit->isEnabled(), c.hasPassword);
        EXPECT_EQ(child<QLabel>(d, password_dialog::kOldLabel)->isEnabled(), c.hasPassword);
        for (int id :
             {password_dialog::kOldEdit, password_dialog::kNewEdit, password_dialog::kConfirmEdit})
            EXPECT_EQ(child<QLineEdit>(d, id)->echoMode(), QLineEdit::Password);
        // A null old text closes the dialog without any change.
        if (c.oldText == nullptr) {
            d->close();
            return;
        }
        // The old text is typed only where its field is enabled.
        if (c.hasPassword)
            type(oldEdit, QString::fromUtf8(c.oldText));
        type(child<QLineEdit>(d, password_dialog::kNewEdit), QString::fromUtf8(c.newText));
        type(child<QLineEdit>(d, password_dialog::kConfirmEdit), QString::fromUtf8(c.confirmText));
        auto* button = child<QPushButton>(d, password_dialog::kChangeButton);
        EXPECT_EQ(button->text(), QString::fromUtf8("Zmeniť heslo"));
        QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(changePassword(nullptr), c.expected);
    // When a message is expected, it must be the only one shown.
    if (c.message == nullptr)
        EXPECT_TRUE(shown_.empty());
    else
        EXPECT_EQ(shown_, std::vector<std::string>{c.message});
    // After a restart, validAfter must verify against what was stored: the new password on
    // success, "stare" after a refusal or a close, and the empty one once the password is removed.
    restart();
    EXPECT_EQ(settings::verifyPassword(utf8ToCp1250(c.validAfter)), 0);
}

// In "removed", an empty new password and confirmation take the password away. In "closed", the
// dialog answers kClosed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTest,
    ::testing::Values(
        ChangeCase{"changed", true, "stare", "nové", "nové", 0, nullptr, "nové"},
        ChangeCase{"oldWrong", true, "zle", "nové", "nové", 3052,
                   "Chyba 3052: Staré heslo je nesprávne! Zmeny neboli uložené.", "stare"},
        ChangeCase{"confirmDiffers", true, "stare", "nové", "nove", 3053,
                   "Chyba 3053: Nové heslo a potvrdenie hesla nie sú zhodné. Zmeny neboli "
                   "uložené.",
                   "stare"},
        ChangeCase{"removed", true, "stare", "", "", 0, nullptr, ""},
        ChangeCase{"firstPassword", false, "", "prvé", "prvé", 0, nullptr, "prvé"},
        ChangeCase{"closed", true, nullptr, "", "", password_dialog::kClosed, nullptr, "stare"}),
    [](const auto& p) { return std::string(p.param.name); });

// A password set in this run must be asked for at the next change, even though the flag was
// cleared at login.
TEST_F(DialogTest, APasswordSetInThisRunIsAskedForAtTheNextChange) {
    settings::startupCheck();
    ASSERT_EQ(settingsLogin(nullptr), 0); // no password: the flag is cleared
    whenOpen("406", [](QDialog* d) {
        // With no password yet, the old field is left untouched.
        type(child<QLineEdit>(d, password_dialog::kNewEdit), "prvé");
        type(child<QLineEdit>(d, password_dialog::kConfirmEdit), "prvé");
        QTest::mouseClick(child<QPushButton>(d, password_dialog::kChangeButton), Qt::LeftButton);
    });
    ASSERT_EQ(changePassword(nullptr), 0);

    bool oldAsked = false;
    // Nothing is typed into the old field, so this change is refused with 3052.
    whenOpen("406", [&oldAsked](QDialog* d) {
        oldAsked = child<QLineEdit>(d, password_dialog::kOldEdit)->isEnabled() &&
                   child<QLabel>(d, password_dialog::kOldLabel)->isEnabled();
        type(child<QLineEdit>(d, password_dialog::kNewEdit), "cudzie");
        type(child<QLineEdit>(d, password_dialog::kConfirmEdit), "cudzie");
        QTest::mouseClick(child<QPushButton>(d, password_dialog::kChangeButton), Qt::LeftButton);
    });
    EXPECT_EQ(changePassword(nullptr), 3052);
    EXPECT_TRUE(oldAsked);
    restart();
    // The first password still verifies after the refusal.
    EXPECT_EQ(settings::verifyPassword(utf8ToCp1250("prvé")), 0);
}

TEST_F(DialogTest, NewPasswordThatCannotBeWrittenIsReported) {
    settings::startupCheck();
    settings::setPasswordSet(0);
    whenOpen("406", [](QDialog* d) {
        type(child<QLineEdit>(d, password_dialog::kNewEdit), "nove");
        type(child<QLineEdit>(d, password_dialog::kConfirmEdit), "nove");
        // The limit exists only during the click that writes the new password, a write the test
        // expects to fail with 3054.
        FileSizeLimit full(10);
        QTest::mouseClick(child<QPushButton>(d, password_dialog::kChangeButton), Qt::LeftButton);
    });
    EXPECT_EQ(changePassword(nullptr), 3054);
    EXPECT_EQ(shown_, std::vector<std::string>{"Chyba 3054: Chyba pri zápise nového hesla."});
    restart();
    // Nothing was stored, so the empty password still verifies.
    EXPECT_EQ(settings::verifyPassword(""), 0);
}

} // namespace
} // namespace parvel::test
