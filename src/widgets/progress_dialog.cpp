#include "widgets/progress_dialog.h"

#include "cp1250.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvel {

ProgressDialog::ProgressDialog(QWidget* owner)
    : QDialog(owner), ticker_(static_cast<QWidget*>(this), [this] { done(0); }),
      bar_(new QProgressBar(this)), cancel_(new QPushButton(QString::fromUtf8("Prerušiť"), this)) {
    setWindowTitle(QString::fromUtf8("Prebieha komunikácia..."));
    setObjectName(QString::number(progress_dialog::kResource));
    bar_->setObjectName(QString::number(progress_dialog::kBar));
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setValue(ProgressTicker::initialPosition());
    cancel_->setObjectName(QString::number(progress_dialog::kCancelButton));
    cancel_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setMinimumWidth(320);

    connect(cancel_, &QPushButton::clicked, this, [this] { ticker_.cancel(); });
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ProgressDialog::onTick);
    // The first tick comes as soon as the dialog runs: a batch waiting for
    // it starts at once.
    timer_.start(0);
    // When the worker ends, tick at once rather than at the next period.
    // Queued: the worker's thread never runs the tick itself.
    setProgressDialogWaker(
        [this] { QMetaObject::invokeMethod(this, &ProgressDialog::onTick, Qt::QueuedConnection); });
}

ProgressDialog::~ProgressDialog() {
    setProgressDialogWaker(nullptr);
}

// QDialog::done leaves a running timer alone; a tick after the end would show
// its messages a second time.
void ProgressDialog::done(int result) {
    timer_.stop();
    ended_ = true;
    QDialog::done(result);
}

void ProgressDialog::reject() {
    if (!ended_)
        ticker_.cancel();
}

void ProgressDialog::onTick() {
    // A wake-up that arrives while a message box of a tick is open, or after
    // the end, waits for nothing: no tick runs inside another.
    if (ticking_ || ended_)
        return;
    timer_.stop();
    ticking_ = true;
    const TickPlan plan = ticker_.tick();
    ticking_ = false;
    if (plan.end)
        return;
    if (!plan.caption.empty())
        setWindowTitle(QString::fromStdString(cp1250ToUtf8(plan.caption)));
    for (int i = 0; i < plan.barCount; ++i)
        bar_->setValue(plan.bar[i]);
    timer_.start(progress_dialog::kTickMs);
}

} // namespace parvel
