// The job engine with the real progress dialog (offscreen): what the user
// sees and can do while a job runs. Workers look at the dialog through
// runOnUiThread, as a real worker asks the user-interface thread.

#include "link_fixture.h"

#include "cp1250.h"
#include "widgets/message_box.h"
#include "widgets/messages_ui.h"
#include "jobs/job_steps.h"
#include "widgets/progress_dialog.h"
#include "widgets/ui_call.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace parvel::test {
namespace {

using Op = FakePrinter::Op;
// The code under which each test installs its own worker with overrideJob.
constexpr int kTestJob = 62;

// Matches the dialog by object name "401" and only while it is visible, so a hidden dialog counts
// as none.
QWidget* progressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "401" && w->isVisible())
            return w;
    return nullptr;
}

// Runs on the worker: asks the user-interface thread about the dialog.
QString dialogTitle() {
    // Filled on the user-interface thread. It stays empty when no dialog is open.
    QString title;
    runOnUiThread([&] {
        if (QWidget* d = progressDialog())
            title = d->windowTitle();
        return 0;
    });
    return title;
}

int barValue() {
    // Gives -100 when the dialog or its bar "1046" is missing.
    return runOnUiThread([] {
        QWidget* d = progressDialog();
        auto* bar = d != nullptr ? d->findChild<QProgressBar*>("1046") : nullptr;
        return bar != nullptr ? bar->value() : -100;
    });
}

void clickCancel(int times) {
    runOnUiThread([times] {
        // Expects the dialog to be open, because the pointer is used without a null check.
        auto* button = progressDialog()->findChild<QPushButton*>("1051");
        for (int i = 0; i < times; ++i)
            button->click();
        return 0;
    });
}

// Ends a worker that runs no batch. It takes the job-state lock, sets progress to 101, and
// acknowledges a cancel if one was asked.
void finish() {
    LockJobState();
    jobState().progress = 101.0;
    if (jobState().cancelRequested == 1)
        jobState().cancelAcknowledged = 1;
    UnlockJobState();
}

// A batch whose "slow" command a test holds while it presses something.
void slowBatch(void*) {
    linkAbortable = 1;
    CommandEntry entries[] = {{"+++"}, {"slow"}, {"after"}, {"---"}};
    // Entries 0 to 3 are "+++", "slow", "after" and "---". A test that cancels during "slow"
    // checks that "after" is never sent.
    RunBatch(entries, 4, 1);
}

class ProgressDialogTest : public LinkFixture {
protected:
    void SetUp() override {
        installUiHooks(); // first: the fixture then records the messages
        LinkFixture::SetUp();
    }
    // Each run gets a fresh owner widget and returns RunJob's result.
    int run(JobWorker worker) {
        overrideJob({kTestJob, worker});
        GetJobState().jobCode = kTestJob;
        owner_ = std::make_unique<QWidget>();
        return RunJob(owner_.get());
    }
    // Messages are recorded in code page 1250, so the expected UTF-8 text is converted before the
    // comparison.
    std::string text(const char* utf8) { return utf8ToCp1250(utf8); }

    std::unique_ptr<QWidget> owner_;
};

TEST_F(ProgressDialogTest, UnsupportedCodeClosesAtTheFirstTickWithItsMessage) {
    // No worker is installed for code 60, so the job fails with -1 and its message, and the dialog
    // closes.
    GetJobState().jobCode = 60;
    EXPECT_EQ(RunJob(nullptr), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, text("Chyba -1"));
    EXPECT_EQ(state().resultCode, -1);
    EXPECT_EQ(progressDialog(), nullptr);
}

TEST_F(ProgressDialogTest, FinishedBatchClosesTheDialogSilently) {
    run([](void*) {
        CommandEntry entries[] = {{"+++"}, {"a"}, {"b"}, {"---"}};
        RunBatch(entries, 4, 1);
    });
    EXPECT_TRUE(messages().empty());
    // sent() lists only the batch's commands, without "+++" and "---".
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ProgressDialogTest, CaptionCountsItems) {
    // The worker lambda captures nothing, so it leaves its result in a static.
    static QString seen;
    run([](void*) {
        LockJobState();
        jobState().countTotal = 10;
        jobState().countDone = 3;
        UnlockJobState();
        // Polls up to 500 times at 5 ms, about 2.5 s, until the caption shows the counts.
        for (int i = 0; i < 500 && !seen.contains("(3/10)"); ++i) {
            seen = dialogTitle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        finish();
    });
    EXPECT_EQ(seen, QString::fromUtf8("Prebieha komunikácia... (3/10)"));
}

TEST_F(ProgressDialogTest, BouncingBarMovesUntilTheWorkerFinishes) {
    static std::vector<int> values;
    values.clear();
    run([](void*) {
        progressBounce = 1;
        // Sampling stops at 2000 samples or once the bar reaches 5.
        while (values.size() < 2000 && (values.empty() || values.back() < 5)) {
            values.push_back(barValue());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        finish();
    });
    ASSERT_FALSE(values.empty());
    EXPECT_GE(values.back(), 5);
    // Non-decreasing samples show that the bar only climbed while it was watched.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())); // upward from 0
    EXPECT_TRUE(messages().empty());
}

TEST_F(ProgressDialogTest, CancelPressedTwiceAbortsTwiceAndIsReported) {
    // An abort does not release the held "slow" command. The user thread releases it after both
    // aborts.
    printer_.holdNext("slow", /*abortReleases*/ false);
    std::thread user([this] {
        ASSERT_TRUE(printer_.waitUntilHeld());
        clickCancel(2);
        // Waits up to about 2 s for the second click's abort.
        for (int i = 0; i < 1000 && printer_.count(Op::Abort) < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        printer_.release();
    });
    run(slowBatch);
    user.join();
    // Two clicks still count as one cancel but send two aborts. Neither "after" nor the failure is
    // reported, only cancel 3009.
    EXPECT_EQ(state().cancelRequested, 1);
    EXPECT_EQ(printer_.count(Op::Abort), 2);
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"slow"}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, text("Upozornenie 3009"));
    EXPECT_EQ(messages()[0].text, text("Operácia bola prerušená užívateľom"));
}

struct EndRequest {
    const char* name;
    void (*request)(QWidget* dialog);
};
void PrintTo(const EndRequest& r, std::ostream* os) {
    *os << r.name;
}

class ProgressDialogEndTest : public ProgressDialogTest,
                              public testing::WithParamInterface<EndRequest> {};

// Escape and the close box act as "Prerušiť": the job is cancelled, and the
// dialog stays until the worker has ended and then reports the cancel.
TEST_P(ProgressDialogEndTest, ActsAsTheCancelButton) {
    printer_.holdNext("slow", /*abortReleases*/ false);
    // Atomic because the user thread writes it and the test reads it after join.
    std::atomic<bool> stayed{false};
    std::thread user([this, &stayed] {
        ASSERT_TRUE(printer_.waitUntilHeld());
        runOnUiThread([] {
            GetParam().request(progressDialog());
            return 0;
        });
        // The queued close of a dialog would have run by the next call.
        stayed = runOnUiThread([] { return progressDialog() != nullptr ? 1 : 0; }) == 1;
        // The abort runs on a thread of its own; the held command goes on only
        // after it, as a library call that returns on the abort would.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits up to 5 s for the abort before releasing the held command.
        while (printer_.count(Op::Abort) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        printer_.release();
    });
    run(slowBatch);
    user.join();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(state().cancelRequested, 1);
    EXPECT_EQ(printer_.count(Op::Abort), 1);
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"slow"}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, text("Upozornenie 3009"));
    // The dialog closed only after the worker had ended.
    EXPECT_EQ(progressDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ProgressDialogEndTest,
    testing::Values(EndRequest{"Escape",
                               [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }},
                    EndRequest{"CloseBox", [](QWidget* d) { d->close(); }}),
    [](const auto& p) { return std::string(p.param.name); });

// A frozen printer: the technician presses "Prerušiť" while a command hangs,
// and the command then fails with the library's time-out. The cancel is what
// happened, not the time-out.
TEST_F(ProgressDialogTest, ACommandThatFailsAfterTheCancelShowsTheCancelAlone) {
    // gJL is held and, once released, fails with the time-out, as if the printer had frozen.
    printer_.holdNext("gJL", false);
    printer_.on("gJL", {TERVO_E_TIMEOUT});
    printer_.setErrorText(TERVO_E_TIMEOUT, text("Tlačiareň neodpovedala v stanovenom čase"));
    std::thread user([this] {
        ASSERT_TRUE(printer_.waitUntilHeld());
        clickCancel(1);
        printer_.release();
    });
    run([](void*) {
        setProgress(0.0);
        // The steps are chained with && so that the failed gJL ends the job, and the second gJL is
        // never sent.
        if (runStep("+++") && runStep("gJL", "1\t1") && runStep("gJL", "1\t2"))
            runStep("---");
        finishJob();
    });
    user.join();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, text("Upozornenie 3009"));
    // resultCode stays 0 yet the job did not succeed: the cancel is reported instead of the
    // time-out.
    EXPECT_EQ(state().resultCode, 0);
    EXPECT_FALSE(jobSucceeded());
    // The link is closed even though the job ended on a failure and a cancel.
    EXPECT_EQ(printer_.openLinks(), 0);
    EXPECT_EQ(printer_.sent(), (std::vector<std::string>{"gJL 1\t1"})) << "no detail queries";
}

// A failure that came while no cancel was asked is still shown, even when
// the technician presses "Prerušiť" before the job has ended.
TEST_F(ProgressDialogTest, AFailureBeforeTheCancelIsStillShown) {
    // Nothing is held, so gJL fails at once, before any cancel.
    printer_.on("gJL", {TERVO_E_TIMEOUT});
    printer_.setErrorText(TERVO_E_TIMEOUT, text("Tlačiareň neodpovedala v stanovenom čase"));
    run([](void*) {
        setProgress(0.0);
        if (runStep("+++"))
            runStep("gJL", "1\t1");
        // The cancel comes while the job tidies up after the failure.
        LockJobState();
        // The cancel is set only after the failure, as a press during the cleanup would set it.
        jobState().cancelRequested = 1;
        UnlockJobState();
        finishJob();
    });
    ASSERT_FALSE(messages().empty());
    // back() is used because the failure must be the last message shown.
    EXPECT_EQ(messages().back().title, text("Chyba -3"));
    EXPECT_EQ(messages().back().text, text("Tlačiareň neodpovedala v stanovenom čase"));
    EXPECT_EQ(state().resultCode, TERVO_E_TIMEOUT);
    EXPECT_EQ(printer_.openLinks(), 0);
}

TEST_F(ProgressDialogTest, QuietJobLeavesTheFailureToThePage) {
    // With quiet set, no message box appears, but resultCode still carries -3.
    printer_.on("x", {-3});
    overrideJob({kTestJob, [](void*) {
                     CommandEntry entries[] = {{"+++"}, {"x"}};
                     RunBatch(entries, 2, 1);
                 }});
    JobState& job = GetJobState();
    job.jobCode = kTestJob;
    job.quiet = 1;
    RunJob(nullptr);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(state().resultCode, -3);
}

TEST_F(ProgressDialogTest, UnusableSettingsOpenTheConnectionSettingsOverTheDialog) {
    // Connection type -1 is not usable, so the job asks for the connection settings.
    settings::setConnectionType(-1);
    static QString ownerName;
    static int launched = 0;
    launched = 0;
    // The launcher records its owner's object name to show that the settings dialog opened over
    // dialog "401".
    setSettingsDialogLauncher([](WindowHandle owner) {
        ++launched;
        ownerName = static_cast<QWidget*>(owner)->objectName();
        return 0;
    });
    run([](void*) {
        CommandEntry entries[] = {{"+++"}, {"a"}, {"---"}};
        RunBatch(entries, 3, 1);
    });
    // Resets the launcher so later tests get the default.
    setSettingsDialogLauncher(nullptr);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, text("Upozornenie 3010"));
    EXPECT_EQ(messages()[0].text,
              text("Prvé spustenie programu, alebo boli nastavenia programu poškodené. "
                   "Skontrolujte prosím svoje nastavenia."));
    EXPECT_EQ(launched, 1);
    EXPECT_EQ(ownerName, "401");
    EXPECT_EQ(state().resultCode, 0);
}

// Acts on the next message box as soon as it is open.
void whenBoxOpens(std::function<void(QMessageBox*)> act) {
    // The timer has no parent. Once it finds a modal QMessageBox, it stops and deletes itself
    // before acting, so it acts only once.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start();
}

TEST(MessageBox, SlovakButtonsAnswerFromAnyThread) {
    installUiHooks();
    QString buttons;
    whenBoxOpens([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            buttons += b->text() + "|";
        buttons += box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf8("Nie"))
                b->click();
    });
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = ShowMessage(nullptr, "Otazka", "Vymaza\x9d?", 3099, kMbYesNo | kMbIconQuestion);
    });
    // The main thread pumps events so that the timer runs and the box asked for by the worker can
    // open. answer stays 0 until ShowMessage returns.
    while (answer == 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_EQ(answer, kIdNo);
    // The buttons read "Áno" and "Nie", and the title gets the code appended.
    EXPECT_EQ(buttons, QString::fromUtf8("Áno|Nie|Otazka 3099"));

    whenBoxOpens([&](QMessageBox* box) {
        buttons = box->buttons().front()->text() + "|" + box->text();
        box->buttons().front()->click();
    });
    // Called on the main thread, with code 0 and an OK box. The code page 1250 text must reach the
    // label as UTF-8.
    EXPECT_EQ(ShowMessage(nullptr, "Chyba",
                          "Ch\xfd"
                          "ba",
                          0, kMbIconWarning),
              kIdOk);
    EXPECT_EQ(buttons, QString::fromUtf8("OK|Chýba"));
}

TEST(MessageBox, MarkupInATextIsShownAsTyped) {
    installUiHooks();
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    whenBoxOpens([&](QMessageBox* box) {
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            format = label->textFormat();
            shown = label->text();
        }
        box->buttons().front()->click();
    });
    ShowMessage(nullptr, "Otazka", "Zap\xEDsa\x9d <b>X</b><img src=x>?", 3202,
                kMbYesNo | kMbIconQuestion);
    // Plain text format makes the label show tags as typed instead of rendering them.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QString::fromUtf8("Zapísať <b>X</b><img src=x>?"));
}

} // namespace
} // namespace parvel::test
