/*
 * Shows a job's progress as a 0-100 bar with a cancel button. A single-shot timer drives onTick,
 * which takes a plan from the ticker, applies its caption and bar values and restarts the timer.
 * When the plan ends, the timer is left stopped. Cancel only tells the ticker, and the ticker
 * closes the window through the done(0) callback it is given.
 */
#include "link/progress_dialog.h"

#include "text/cp1250.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvel {

ProgressDialog::ProgressDialog(QWidget* owner)
    : QDialog(owner), ticker_(static_cast<QWidget*>(this), [this] { done(0); }), bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QString::fromUtf8("Prerušiť"), this)) {
    setWindowTitle(QString::fromUtf8("Prebieha komunikácia..."));
    setObjectName(QString::number(progress_dialog::kResource));
    bar_->setObjectName(QString::number(progress_dialog::kBar));
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setValue(ProgressTicker::initialPosition());
    cancel_->setObjectName(QString::number(progress_dialog::kCancelButton));
    // Not made the dialog's default button, so Enter does not cancel the job.
    cancel_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setMinimumWidth(320);

    connect(cancel_, &QPushButton::clicked, this, [this] { ticker_.cancel(); });
    // Single-shot and restarted at the end of onTick, so ticks never overlap and a slow tick
    // delays the next one.
    timer_.setSingleShot(true);
    timer_.setInterval(progress_dialog::kTickMs);
    connect(&timer_, &QTimer::timeout, this, &ProgressDialog::onTick);
    timer_.start();
}

// QDialog::done leaves a running timer alone; a tick after the end would show
// its messages a second time.
void ProgressDialog::done(int result) {
    timer_.stop();
    QDialog::done(result);
}

void ProgressDialog::onTick() {
    const TickPlan plan = ticker_.tick();
    if (plan.end)
        return;
    if (!plan.caption.empty())
        setWindowTitle(QString::fromStdString(cp1250ToUtf8(plan.caption)));
    // Values are applied in order; the last one stays shown.
    for (int i = 0; i < plan.barCount; ++i)
        bar_->setValue(plan.bar[i]);
    timer_.start();
}

} // namespace parvel
