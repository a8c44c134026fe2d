#pragma once
// Dialog 409: the menu and the tab control with the pages.

#include <QDialog>

#include <optional>
#include <vector>

class QTabWidget;

namespace parvel {

namespace main_window {
constexpr int kResource = 409;
constexpr int kTabControl = 1000;
constexpr int kMenu = 500;

constexpr int kCmdPrinterReset = 501;
constexpr int kCmdSettingsWizard = 502;
constexpr int kCmdDisplayReset = 503;
constexpr int kCmdChangePassword = 504;
constexpr int kCmdConnection = 505;
constexpr int kCmdExit = 506;
constexpr int kCmdAbout = 507;
constexpr int kCmdNews = 508;

constexpr int kJobPrinterReset = 4;
constexpr int kJobDisplayReset = 35;

constexpr int kPagesFailed = 3008;
constexpr int kFirstStart = 3010;
constexpr int kWrongPassword = 3051;
constexpr int kSettingsDamaged = 3057;
} // namespace main_window

class MainWindow : public QDialog {
    Q_OBJECT
public:
    explicit MainWindow(bool firstStart);
    ~MainWindow() override;

    // The start-up steps that follow the window's creation: pages, login,
    // first-start notice. Nothing to go on; otherwise the program's exit code.
    std::optional<int> initialise();

    // A menu command by its id.
    void runCommand(int id);

    QTabWidget* tabControl() const { return tabs_; }
    // The pages in their order of creation.
    const std::vector<QWidget*>& pages() const { return pages_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenu();
    int createTabPages();
    // The connection settings dialog; when it changed where the link leads,
    // every page forgets what the printer had answered.
    int openConnection(QWidget* owner);

    bool firstStart_;
    QTabWidget* tabs_;
    std::vector<QWidget*> pages_;
};

// Creates the main window, runs its start-up steps and then the window
// itself; returns the program's exit code.
int runMainWindow(bool firstStart);

// What main() runs once the user interface is set up: the settings file, the
// start-up check and the main window. Returns the program's exit code; an
// existing settings file that cannot be read is reported (3057) and ends the
// program before anything could write over it.
int runProgram();

} // namespace parvel
