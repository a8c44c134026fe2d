/*
 * Connects the engine's hooks to Qt: installUiHooks registers a blocking hop onto the
 * user-interface thread, the message box, the progress dialog with its event-serving wait, and the
 * window-control readers. Calls from workers land on one QObject that belongs to that thread.
 */
#include "widgets/messages_ui.h"

#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "widgets/message_box.h"
#include "widgets/progress_dialog.h"
#include "widgets/ui_call.h"
#include "widgets/window_controls_ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

namespace parvel {
namespace {

// Lives in the user-interface thread; blocking queued calls land here.
QObject* uiCallTarget() {
    static QObject* target = [] {
        auto* object = new QObject;
        object->moveToThread(QCoreApplication::instance()->thread());
        return object;
    }();
    return target;
}

int callOnUiThread(const std::function<int()>& call) {
    QObject* target = uiCallTarget();
    // A blocking queued call to the object's own thread would wait on itself forever, so a call
    // made on the user-interface thread runs directly.
    if (QThread::currentThread() == target->thread())
        return call();
    int result = 0;
    QMetaObject::invokeMethod(
        target, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

int runProgressDialog(WindowHandle owner) {
    ProgressDialog dialog(static_cast<QWidget*>(owner));
    return dialog.exec();
}

// The user cannot start anything else meanwhile; a worker's calls onto this
// thread are still served.
void waitServingEvents(const std::function<bool()>& finished) {
    if (finished())
        return;
    QEventLoop loop;
    QTimer poll;
    // Checks finished() every millisecond; user input stays excluded, but queued calls from a
    // worker still run.
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void installUiHooks() {
    // Creates the target now, while QApplication exists.
    uiCallTarget();
    setUiCallHook(callOnUiThread);
    setMessagePresenter(showMessageBox);
    setJobDialogHooks({runProgressDialog, waitServingEvents});
    installWindowControlReaders();
}

} // namespace parvel
