#pragma once
// Answers the modal dialogs a widget test opens, in order: each step gets the
// next new modal dialog (the progress dialog excepted) and runs from the event
// loop, so that a step may open the next modal dialog itself. A dialog with no
// step left is closed from its title bar and recorded as unexpected.
//
//   ModalSteps steps;
//   steps.then([](QWidget* start) { clickChild(start, 1076); });
//   steps.then([](QWidget* editor) { ... });
//   runSettingsWizard(&owner);
//   EXPECT_TRUE(steps.done());

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace parvel::test {

class ModalSteps {
public:
    ModalSteps() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    void then(std::function<void(QWidget* dialog)> step) { steps_.push_back(std::move(step)); }
    bool done() const { return steps_.empty(); }
    // objectNames of the dialogs seen, in order, and of those no step expected.
    const std::vector<QString>& seen() const { return seen_; }
    const std::vector<QString>& unexpected() const { return unexpected_; }

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->objectName() == QLatin1String("401") ||
            std::find(handled_.begin(), handled_.end(), modal) != handled_.end())
            return;
        handled_.emplace_back(modal);
        seen_.push_back(modal->objectName());
        if (steps_.empty()) {
            unexpected_.push_back(modal->objectName());
            modal->close();
            return;
        }
        auto step = std::move(steps_.front());
        steps_.pop_front();
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, modal, [step = std::move(step), target] {
            if (target)
                step(target);
        });
    }

    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> steps_;
    std::vector<QPointer<QWidget>> handled_;
    std::vector<QString> seen_;
    std::vector<QString> unexpected_;
};

} // namespace parvel::test
