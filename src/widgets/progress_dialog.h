#pragma once
// The progress dialog that RunJob shows while a job's worker runs.

#include "jobs/progress_ticker.h"

#include <QDialog>
#include <QTimer>

class QProgressBar;
class QPushButton;

namespace parvel {

namespace progress_dialog {
constexpr int kResource = 401;
constexpr int kBar = 1046;
constexpr int kCancelButton = 1051;
constexpr int kTickMs = 10;
} // namespace progress_dialog

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* owner);
    ~ProgressDialog() override;

    void done(int result) override;
    // Escape and the close box (which QDialog turns into reject) press the
    // cancel button instead: the dialog stays until the worker has ended, so
    // that the job's outcome is still shown and the window never waits for a
    // worker behind a closed dialog.
    void reject() override;

private:
    void onTick();

    ProgressTicker ticker_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    // Single shot, started again at the end of each tick: no tick runs while
    // a message box of the previous one is open.
    QTimer timer_;
    bool ticking_ = false; // a tick's message box is open
    bool ended_ = false;
};

} // namespace parvel
