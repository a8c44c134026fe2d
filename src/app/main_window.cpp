/*
 * Sets up the main window and the program's start: runProgram loads the settings, runMainWindow
 * builds the window, initialise() creates the tab pages, logs in and on a first start opens the
 * connection settings, and exec() runs it. initialise() returns an exit code when start-up has to
 * stop, or nothing to go on. Menu actions carry their command ids and all go through runCommand.
 * openConnection compares the connection target before and after the settings dialog and, when it
 * changed, calls forgetPrinterData on every page that has that slot. The constructor points the
 * progress dialog's settings launcher at openConnection; the destructor calls
 * installConnectionSettingsLauncher again, as main does before any window exists.
 */
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/news_box.h"
#include "app/tab_pages_ui.h"
#include "config/settings_wizard_dialog.h"
#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "store/connection_settings_dialog.h"
#include "store/login_dialog.h"
#include "store/password_dialog.h"
#include "store/settings_store.h"
#include "widgets/window_helpers_ui.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <tuple>

namespace parvel {

using namespace main_window;

namespace {

// Where the link leads: the connection type and what that type uses. A
// setting the type does not use (the speed of an Ethernet link) changes
// nothing.
std::tuple<int, int, int, int, std::string> connectionTarget() {
    // Fields a type does not use are fixed at 0 or empty, so only the used ones take part in the
    // comparison; an unknown type compares by the type alone.
    const int type = settings::connectionType();
    switch (type) {
    case 0:
        return {type, settings::comPort(), 0, 0, {}};
    case 1:
        return {type, settings::comPort(), settings::baudRate(), settings::linkAddress(), {}};
    case 2:
        return {type, settings::addressSet(), 0, 0, settings::networkAddress()};
    default:
        return {type, 0, 0, 0, {}};
    }
}

} // namespace

int MainWindow::openConnection(QWidget* owner) {
    const auto before = connectionTarget();
    const int result = openConnectionSettings(owner);
    // Tuples compare field by field, so any change in type or a used field counts.
    if (connectionTarget() != before)
        for (QWidget* page : pages_)
            if (page->metaObject()->indexOfSlot("forgetPrinterData()") >= 0)
                QMetaObject::invokeMethod(page, "forgetPrinterData");
    return result;
}

MainWindow::MainWindow(bool firstStart)
    : QDialog(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      firstStart_(firstStart), tabs_(new QTabWidget(this)) {
    setObjectName(QString::number(kResource));
    tabs_->setObjectName(QString::number(kTabControl));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(tabs_);
    buildMenu();
    // The progress dialog opens the connection settings after unusable ones.
    setSettingsDialogLauncher(
        [this](WindowHandle owner) { return openConnection(static_cast<QWidget*>(owner)); });
    // Wide enough for the status help's lines of 99 characters.
    resize(800, 500);
}

MainWindow::~MainWindow() {
    installConnectionSettingsLauncher();
}

void MainWindow::buildMenu() {
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QString::number(kMenu));
    // On the layout the menu bar sits above the tabs, outside the margins set above.
    layout()->setMenuBar(menuBar);
    // Each action's object name is its command id, and triggering it calls runCommand with that
    // id.
    auto item = [this](QMenu* menu, const char* text, int id) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    };
    QMenu* main = menuBar->addMenu(QStringLiteral("&Menu"));
    item(main, "&Nastavenie pripojenia", kCmdConnection);
    item(main, "Zmena &hesla", kCmdChangePassword);
    item(main, "Nastavenia &Tervo-u", kCmdSettingsWizard);
    main->addSeparator();
    item(main, "&Koniec", kCmdExit);
    QMenu* reset = menuBar->addMenu(QStringLiteral("Reset"));
    item(reset, "Reset &tlačiarne", kCmdPrinterReset);
    item(reset, "Reset &displeja", kCmdDisplayReset);
    QMenu* help = menuBar->addMenu(QStringLiteral("Pomoc"));
    item(help, "&O programe", kCmdAbout);
    item(help, "&News ", kCmdNews);
}

std::optional<int> MainWindow::initialise() {
    setWindowTitle(QStringLiteral("Orvek Parvel Lite"));
    SetWindowIcons(this, kIconLarge, kIconSmall);
    PrefixTitleBlank(this);
    AppendTitleVersion(this);

    // Any page that fails to be created ends start-up with kPagesFailed.
    if (createTabPages() != 0) {
        ShowMessage(this, cpText("Chyba"), cpText("Vznikla chyba pri vytváraní dialogu!"),
                    kPagesFailed, kMbIconWarning);
        return kPagesFailed;
    }

    const int login = settingsLogin(this);
    if (login == kWrongPassword) {
        ShowMessage(this, cpText("Chyba"), cpText("Nesprávne heslo! Prístup zamietnutý."),
                    kWrongPassword, kMbIconWarning);
    } else if (login == kSettingsDamaged) {
        ShowMessage(this, cpText("Chyba"), cpText("Poškodený, alebo chýbajúci súbor Parvel.db"),
                    kSettingsDamaged, kMbIconWarning);
    }
    // Any login result other than 0 ends the program with that result; only the two known ones get
    // a message first.
    if (login != 0) {
        return login;
    }

    if (firstStart_) {
        ShowMessage(this, cpText("Upozornenie"),
                    cpText("Prvé spustenie programu, alebo boli nastavenia programu poškodené. "
                           "Skontrolujte prosím svoje nastavenia."),
                    kFirstStart, kMbIconWarning);
        // A result of -1 ends the program with exit code 0 before the window is shown.
        if (openConnection(this) == -1) {
            return 0;
        }
    }
    return std::nullopt;
}

int MainWindow::createTabPages() {
    struct Tab {
        int position;
        QWidget* page;
        const char* title;
    };
    std::vector<Tab> tabbed;
    const auto specs = tabPages();
    // Pages are created in tabPages() order, which is also the order of pages_; the tabs are added
    // later in tabPosition order.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        QWidget* page = specs[i].create(tabs_);
        if (page == nullptr) {
            // The 1-based index of the page that failed: a null third page gives 3.
            return static_cast<int>(i) + 1;
        }
        page->setObjectName(QString::number(specs[i].resource));
        pages_.push_back(page);
        if (specs[i].hasTab) {
            tabbed.push_back({specs[i].tabPosition, page, specs[i].title});
        } else {
            // Created so that its state exists, but never shown.
            page->hide();
        }
    }
    // A stable sort keeps spec order among pages with the same tab position.
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const Tab& a, const Tab& b) { return a.position < b.position; });
    for (const Tab& tab : tabbed) {
        tabs_->addTab(tab.page, QString::fromUtf8(tab.title));
    }
    return 0;
}

void MainWindow::runCommand(int id) {
    switch (id) {
    case kCmdConnection:
        openConnection(this);
        break;
    case kCmdChangePassword:
        changePassword(this);
        break;
    case kCmdSettingsWizard:
        runSettingsWizard(this);
        break;
    case kCmdExit:
        // Ends exec() with exit code 0.
        done(0);
        break;
    case kCmdPrinterReset:
    case kCmdDisplayReset: {
        JobState& job = GetJobState();
        // Both reset entries run a job: the code is set in the shared job state before RunJob
        // reads it.
        job.jobCode = id == kCmdPrinterReset ? kJobPrinterReset : kJobDisplayReset;
        RunJob(static_cast<QWidget*>(this));
        break;
    }
    case kCmdAbout:
        openAboutBox(this);
        break;
    case kCmdNews:
        openNewsBox(this);
        break;
    default:
        break;
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape would end a dialog; the main window ends only through its menu or
    // its close box.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

int runProgram() {
    settings::load();
    // Unreadable settings stop the program before any window, so the settings and password file
    // are not overwritten.
    if (const std::string& reason = settings::unreadableReason(); !reason.empty()) {
        const std::string text = utf8ToCp1250("Súbor Parvel.db sa nedá prečítať: ") + reason +
                                 utf8ToCp1250(".\nProgram sa ukončí, aby súbor s nastaveniami "
                                              "a heslom neprepísal. Skontrolujte súbor a jeho "
                                              "práva a spustite program znova.");
        ShowMessage(nullptr, cpText("Chyba"), text.c_str(), kSettingsDamaged, kMbIconWarning);
        return kSettingsDamaged;
    }
    // startupCheck() returning -1 marks a first start.
    const bool firstStart = settings::startupCheck() == -1;
    return runMainWindow(firstStart);
}

int runMainWindow(bool firstStart) {
    MainWindow window(firstStart);
    if (const auto exitCode = window.initialise()) {
        return *exitCode;
    }
    // The dialog's result becomes the program's exit code.
    return window.exec();
}

} // namespace parvel
