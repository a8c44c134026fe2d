#pragma once
// A working folder per test, the messages a test provoked, and a driver for
// the modal dialogs it opens.

#include "jobs/messages.h"

#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace parvel::test {

// A fresh temporary folder as current directory and settings folder, with
// the settings store as at program start.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    QString path() const { return dir_.path(); }
    // Forgets the loaded settings, as a new run of the program would.
    static void restartStore();

private:
    QTemporaryDir dir_;
    QString previous_;
};

struct ShownMessage {
    std::string caption; // UTF-8
    int code;
    std::string text; // UTF-8
};

// Records every ShowMessage while it lives, answering with OK (or Yes).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    std::vector<ShownMessage> messages() const;
    bool has(int code) const;

private:
    mutable std::mutex mutex_;
    std::vector<ShownMessage> messages_;
    MessagePresenter previous_;
};

// Answers the modal dialogs that open while it lives, in order: each step gets
// the next new modal dialog (not the progress dialog). Modal dialogs without a
// step left are closed from their title bar and recorded as unexpected.
class ModalDriver {
public:
    ModalDriver();
    ~ModalDriver();
    void then(std::function<void(QWidget* dialog)> step);
    // objectNames of the modal dialogs seen, in order.
    const std::vector<QString>& seen() const { return seen_; }
    const std::vector<QString>& unexpected() const { return unexpected_; }
    bool done() const { return steps_.empty(); }

private:
    void tick();

    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> steps_;
    std::vector<QPointer<QWidget>> handled_;
    std::vector<QString> seen_;
    std::vector<QString> unexpected_;
};

// Closes a dialog as its title bar's close box would.
void closeFromTitleBar(QWidget* dialog);
// Clicks the child with objectName `id`.
void clickChild(QWidget* parent, int id);

} // namespace parvel::test
