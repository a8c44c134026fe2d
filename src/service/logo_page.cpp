/*
 * LogoPage lays out four groups and runs printer jobs by setting jobCode in the shared job state
 * and calling RunJob. Writing a logo is a fixed chain. First job 17 reads the memory figures and
 * maximum width, then the user picks a file and it is loaded. Its rows are encoded for the
 * selected slot, decoded back for a preview dialog, and handed to job 22. A successfully written
 * picture waits in written_ until job 44 succeeds; it then moves to programmed_, which the lower
 * pane shows for the selected slot. The constructor installs selectedSlotOf so that job 59 can ask
 * the page for its slot.
 */
#include "service/logo_page.h"

#include "config/config_layouts.h"
#include "cp1250.h"
#include "device/device_job_data.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "service/logo_bitmap.h"
#include "service/logo_jobs.h"
#include "service/logo_preview_dialog.h"
#include "service/logo_rows.h"
#include "service/logo_view_widget.h"
#include "widgets/file_dialogs_ui.h"
#include "widgets/page_helpers_ui.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>
#include <optional>

namespace parvel {

using namespace logo_page;

namespace {

enum Job {
    kMemoryJob = 17,
    kWriteLogoJob = 22,
    kProgramJob = 44,
    kTestPrintJob = 59,
};

// The job's result comes from jobSucceeded. Its data stays in the job state, where the caller
// reads it afterwards.
bool runJob(QWidget* page, int job) {
    GetJobState().jobCode = job;
    RunJob(page);
    return jobSucceeded();
}

void bitmapError(QWidget* page, const char* text, int code) {
    ShowMessage(page, cpText("Chyba"), cpText(text), code, kMbIconWarning);
}

// Gets a plain window handle. Any widget that is not a LogoPage answers -1, which job 59 treats as
// logo 1.
int selectedSlotOf(WindowHandle page) {
    const auto* logoPage = qobject_cast<const LogoPage*>(static_cast<QWidget*>(page));
    return logoPage != nullptr ? logoPage->selectedSlot() : -1;
}

} // namespace

LogoPage::LogoPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kResource));
    // The query is a free function, not bound to this instance. It casts whichever page job 59 was
    // started from.
    setLogoSlotQuery(&selectedSlotOf);
    auto* layout = new QGridLayout(this);
    layout->addWidget(buildMemory(), 0, 0);
    layout->addWidget(buildLogos(), 1, 0);
    // The text-logo group spans rows 0 and 1 of column 1. Row 2, holding the programmed pane,
    // takes all extra height.
    layout->addWidget(buildTextLogos(), 0, 1, 2, 1, Qt::AlignTop);
    layout->addWidget(buildProgrammed(), 2, 0, 1, 2);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
}

QWidget* LogoPage::buildMemory() {
    auto* group =
        new QGroupBox(QString::fromUtf8(" Grafické logá - informácie o pamäti "), this);
    auto* grid = new QGridLayout(group);
    const std::pair<int, const char*> figures[3] = {
        {kFreeMemory, "Voľné [ B ]"}, {kTotalMemory, "Celkovo [ B ]"}, {kMaxWidth, "Max. šírka [px]"}};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(figures[i].second), group), 0, i);
        // The order free, total, max width must match the indexes 0, 1, 2 that readMemory fills.
        figures_[static_cast<std::size_t>(i)] = withId(new QLineEdit(group), figures[i].first);
        figures_[static_cast<std::size_t>(i)]->setReadOnly(true);
        grid->addWidget(figures_[static_cast<std::size_t>(i)], 1, i);
    }
    auto* read = withId(new QPushButton(QString::fromUtf8("Získať info z Tervo"), group),
                        kReadMemory);
    connect(read, &QPushButton::clicked, this, &LogoPage::readMemoryPressed);
    grid->addWidget(read, 1, 3);
    return group;
}

QWidget* LogoPage::buildLogos() {
    auto* group = new QGroupBox(QString::fromUtf8(" Grafické logá "), this);
    auto* layout = new QHBoxLayout(group);
    slots_ = withId(new QComboBox(group), kSlotList);
    for (int n = 1; n <= kLogoSlots; ++n)
        slots_->addItem(QStringLiteral("Logo %1").arg(n));
    // List index i stands for logo number i + 1 everywhere on this page.
    slots_->setCurrentIndex(0);
    // Watched in eventFilter to restore a selection on focus loss.
    slots_->installEventFilter(this);
    layout->addWidget(slots_);
    const std::pair<int, const char*> buttons[3] = {{kWriteLogo, "Zapísať logo"},
                                                    {kProgramLogos, "Naprogramovať logá"},
                                                    {kTestPrint, "Vytlačiť logo"}};
    // These actions run parallel to `buttons`: entry i of one belongs to entry i of the other.
    void (LogoPage::*actions[3])() = {&LogoPage::writeLogo, &LogoPage::programLogos,
                                      &LogoPage::testPrint};
    for (int i = 0; i < 3; ++i) {
        auto* button =
            withId(new QPushButton(QString::fromUtf8(buttons[i].second), group), buttons[i].first);
        connect(button, &QPushButton::clicked, this, actions[i]);
        layout->addWidget(button);
    }
    return group;
}

QWidget* LogoPage::buildTextLogos() {
    auto* group =
        new QGroupBox(QString::fromUtf8(" Úprava horného a dolného textového loga"), this);
    auto* layout = new QVBoxLayout(group);
    auto* header =
        withId(new QPushButton(QString::fromUtf8("Horné textové logo"), group), kHeaderLines);
    auto* trailer =
        withId(new QPushButton(QString::fromUtf8("Dolné textové logo"), group), kTrailerLines);
    connect(header, &QPushButton::clicked, this, [this] { emit textLogoRequested(true); });
    connect(trailer, &QPushButton::clicked, this, [this] { emit textLogoRequested(false); });
    layout->addWidget(header);
    layout->addWidget(trailer);
    return group;
}

QWidget* LogoPage::buildProgrammed() {
    auto* group = new QGroupBox(QString::fromUtf8(" Naprogramované logo "), this);
    auto* layout = new QVBoxLayout(group);
    programmedText_ = new QLabel(group);
    programmedText_->setObjectName(QString::fromLatin1(kProgrammedText));
    // The view is created without a parent; QScrollArea::setWidget below reparents it into the
    // scroll area.
    programmedPicture_ = new LogoView;
    programmedPicture_->setObjectName(QString::fromLatin1(kProgrammedPicture));
    // A logo may be far larger than the page: it scrolls.
    auto* paper = new QScrollArea(group);
    paper->setWidget(programmedPicture_);
    paper->setWidgetResizable(true);
    paper->setMinimumHeight(120);
    layout->addWidget(programmedText_);
    layout->addWidget(paper, 1);
    // This connection needs `slots_`, so buildLogos must run before buildProgrammed, as the
    // constructor orders them.
    connect(slots_, &QComboBox::currentIndexChanged, this, &LogoPage::showProgrammed);
    showProgrammed();
    return group;
}

void LogoPage::showProgrammed() {
    const int slot = slots_->currentIndex();
    // An index of -1 (no selection) takes the "not written" branch, just as an empty slot does.
    const std::optional<LogoPixels>* picture =
        slot >= 0 && slot < kLogoSlots ? &programmed_[static_cast<std::size_t>(slot)] : nullptr;
    if (picture == nullptr || !picture->has_value()) {
        programmedText_->setText(
            QString::fromUtf8("Logo %1: v tomto behu programu nebolo zapísané a naprogramované.")
                .arg(slot + 1));
        programmedPicture_->clear();
        return;
    }
    const LogoPixels& pixels = **picture;
    programmedText_->setText(QString::fromUtf8("Logo %1 tak, ako bolo zapísané: %2 × %3 bodov")
                                 .arg(slot + 1)
                                 .arg(pixels.width)
                                 .arg(pixels.height));
    programmedPicture_->setPicture(pixels);
}

int LogoPage::selectedSlot() const {
    return slots_->currentIndex();
}

bool LogoPage::eventFilter(QObject* watched, QEvent* event) {
    // Falling back to the first slot keeps the page in line with job 59, which prints logo 1 when
    // nothing is selected.
    if (watched == slots_ && event->type() == QEvent::FocusOut && slots_->currentIndex() < 0)
        slots_->setCurrentIndex(0);
    return QWidget::eventFilter(watched, event);
}

bool LogoPage::readMemory() {
    // On failure the figures keep their previous texts.
    if (!runJob(this, kMemoryJob))
        return false;
    const auto& memory = jobDataAs<BitmapMemoryData>(jobState());
    figures_[0]->setText(fromCp(fieldView(memory.freeSpace)));
    figures_[1]->setText(fromCp(fieldView(memory.size)));
    figures_[2]->setText(fromCp(fieldView(memory.width)));
    return true;
}

void LogoPage::readMemoryPressed() {
    readMemory();
}

void LogoPage::writeLogo() {
    if (!readMemory())
        return;
    // The width comes from the job data that readMemory has just filled, so it is read before any
    // later job replaces it.
    const std::optional<int> maxWidth =
        maxLogoWidth(fieldView(jobDataAs<BitmapMemoryData>(jobState()).width));
    if (!maxWidth) {
        bitmapError(this, "Vznikla chyba pri získavaní dát zo zariadenia", kBadMaxWidth);
        return;
    }
    const auto path = fileDialogs().openFile(
        this, {QString::fromUtf8("Zapísať logo"),
               {QStringLiteral("BMP pictures (*.bmp)"), QStringLiteral("All Files (*)")},
               QStringLiteral("bmp"),
               {}});
    if (!path)
        return;
    const LoadedLogo loaded =
        loadLogoBitmap(std::filesystem::path(QFile::encodeName(*path).toStdString()), *maxWidth);
    if (loaded.code != 0) {
        ShowMessage(this, cpText("Chyba"), logoBitmapText(loaded, *maxWidth).c_str(), loaded.code,
                    kMbIconWarning);
        return;
    }
    const int slot = slots_->currentIndex();
    // The list can lose its selection; encoding needs a slot number of at least 1.
    if (slot < 0) {
        bitmapError(this, "Chyba pri načítavaní bitmapy", kNoSlot);
        return;
    }
    LogoRows rows;
    // encode fails on out-of-range sizes or when a row text cannot be allocated.
    if (!rows.encode(loaded.pixels, slot + 1)) {
        bitmapError(this, "Chyba pri načítavaní bitmapy", logo_bitmap::kLoadFailed);
        return;
    }
    // What the printer will get, read back from the very rows that are sent.
    LogoPixels sent = logoPixelsFromRows(rows, loaded.pixels.width);
    const long long freeBytes =
        leadingInteger(fieldView(jobDataAs<BitmapMemoryData>(jobState()).freeSpace));
    {
        // A negative `freeBytes` makes the dialog leave out the free figure and the warning.
        LogoPreviewDialog preview(this, sent, slot + 1, freeBytes);
        if (preview.exec() != QDialog::Accepted)
            return;
    }
    JobState& state = GetJobState();
    auto& image = jobDataAs<LogoImage>(state);
    // Zeroing the whole structure leaves every row pointer past `height` null.
    std::memset(&image, 0, sizeof image);
    image.logoNumber = slot + 1;
    image.width = loaded.pixels.width;
    image.height = loaded.pixels.height;
    // These pointers borrow from `rows`, which lives until this method returns, so the job must
    // finish within it.
    for (int i = 0; i < rows.count(); ++i)
        image.rows[i] = rows.row(i);
    state.jobCode = kWriteLogoJob;
    RunJob(this);
    const bool written = jobSucceeded();
    // The row texts go with `rows`; nothing may point at them after the job.
    std::memset(image.rows, 0, sizeof image.rows);
    // The printer drops what waited for this slot as soon as a new logo for
    // it begins, whether or not the new one arrives whole.
    auto& waiting = written_[static_cast<std::size_t>(slot)];
    // On failure the slot's waiting picture is dropped, matching what the printer has discarded.
    if (written)
        waiting = std::move(sent);
    else
        waiting.reset();
    // The figures shown are the printer's after this logo, not before it.
    if (written)
        readMemory();
}

void LogoPage::programLogos() {
    if (!runJob(this, kProgramJob))
        return;
    // Only slots with a waiting picture change; the rest keep the picture they had.
    for (int slot = 0; slot < kLogoSlots; ++slot) {
        auto& written = written_[static_cast<std::size_t>(slot)];
        if (written) {
            programmed_[static_cast<std::size_t>(slot)] = std::move(written);
            written.reset();
        }
    }
    showProgrammed();
    readMemory();
}

void LogoPage::testPrint() {
    // The result is not used; the job engine reports errors itself.
    runJob(this, kTestPrintJob);
}

} // namespace parvel
