/*
 * WorkFolder points the current directory and the settings store at a temporary folder for one
 * test. MessageRecorder replaces the message presenter with one that records each message and
 * answers it at once. ModalDriver checks every 5 ms for a new modal dialog and hands it to the
 * next queued step. Each puts back what it replaced when destroyed, so they can be used as locals
 * or fixture members.
 */
#include "app_test_support.h"

#include "cp1250.h"
#include "store/settings_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace parvel::test {

WorkFolder::WorkFolder() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
    settings::setStoreFolder(dir_.path().toStdString());
    settings::resetForTests();
}

// Runs before dir_ is destroyed, so the current directory has already left the temporary folder
// when that folder is removed; the reset drops whatever was loaded from it.
WorkFolder::~WorkFolder() {
    QDir::setCurrent(previous_);
    settings::setStoreFolder(previous_.toStdString());
    settings::resetForTests();
}

void WorkFolder::restartStore() {
    settings::resetForTests();
}

MessageRecorder::MessageRecorder() {
    previous_ = setMessagePresenter(
        [this](WindowHandle, const std::string& title, const std::string& text, unsigned style) {
            // For example, a title "Chyba 3011" becomes caption "Chyba" and code 3011; a title
            // without a blank, or whose last word is not wholly a number, keeps its whole caption
            // and code 0.
            ShownMessage shown{cp1250ToUtf8(title), 0, cp1250ToUtf8(text)};
            // The title is the caption, then a blank and the code when there is one.
            const auto blank = shown.caption.rfind(' ');
            if (blank != std::string::npos) {
                try {
                    std::size_t used = 0;
                    const std::string tail = shown.caption.substr(blank + 1);
                    const int code = std::stoi(tail, &used);
                    if (used == tail.size()) {
                        shown.code = code;
                        shown.caption.resize(blank);
                    }
                } catch (const std::exception&) {
                }
            }
            std::lock_guard lock(mutex_);
            messages_.push_back(shown);
            // A Yes/No box is answered Yes; every other style is answered OK.
            return (style & 0x0F) == kMbYesNo ? kIdYes : kIdOk;
        });
}

MessageRecorder::~MessageRecorder() {
    setMessagePresenter(previous_);
}

std::vector<ShownMessage> MessageRecorder::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

bool MessageRecorder::has(int code) const {
    std::lock_guard lock(mutex_);
    return std::any_of(messages_.begin(), messages_.end(),
                       [code](const ShownMessage& m) { return m.code == code; });
}

ModalDriver::ModalDriver() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
}

ModalDriver::~ModalDriver() {
    timer_.stop();
}

void ModalDriver::then(std::function<void(QWidget*)> step) {
    steps_.push_back(std::move(step));
}

void ModalDriver::tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() == QLatin1String("401")) {
        return;
    }
    // handled_ holds QPointers, which turn null when their dialog is deleted, so a later dialog
    // created at the same address is not taken for one already handled.
    if (std::find(handled_.begin(), handled_.end(), modal) != handled_.end()) {
        return;
    }
    handled_.emplace_back(modal);
    seen_.push_back(modal->objectName());
    if (steps_.empty()) {
        unexpected_.push_back(modal->objectName());
        closeFromTitleBar(modal);
        return;
    }
    // The step is taken off the queue before it runs, so if it spins an event loop in which the
    // timer fires again, a dialog it opens gets the following step.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
}

void closeFromTitleBar(QWidget* dialog) {
    dialog->close();
}

void clickChild(QWidget* parent, int id) {
    auto* button = parent->findChild<QAbstractButton*>(QString::number(id));
    if (button == nullptr) {
        ADD_FAILURE() << "no button " << id;
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace parvel::test
