#include "journal/records_page.h"

#include "cp1250.h"
#include "device/device_ui.h"
#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_table_model_ui.h"
#include "fiscalmem/fm_viewer_dialog.h"
#include "link/file_dialogs_ui.h"
#include "link/job_engine.h"
#include "link/messages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace parvel {

using namespace records_page;

namespace {

QPushButton* button(QWidget* parent, const char* text, int id) {
    return withId(new QPushButton(QString::fromUtf8(text), parent), id);
}

// The page checks one of a pair and unchecks the other itself.
void pairRadios(QWidget* page, QRadioButton* first, QRadioButton* second) {
    for (QRadioButton* radio : {first, second})
        radio->setAutoExclusive(false);
    QObject::connect(first, &QRadioButton::clicked, page, [first, second] {
        first->setChecked(true);
        second->setChecked(false);
    });
    QObject::connect(second, &QRadioButton::clicked, page, [first, second] {
        second->setChecked(true);
        first->setChecked(false);
    });
    first->setChecked(true);
    second->setChecked(false);
}

} // namespace

RecordsPage::RecordsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kResource));
    auto* grid = new QGridLayout(this);
    grid->addWidget(buildLog(), 0, 0);
    grid->addWidget(buildFiscalMemory(), 1, 0);
    grid->addWidget(buildJournalOperations(), 0, 1, 2, 1);
    grid->addWidget(buildJournalInfo(), 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

QGroupBox* RecordsPage::buildLog() {
    auto* group = new QGroupBox(QString::fromUtf8(" Log "), this);
    auto* layout = new QVBoxLayout(group);
    auto* save = button(group, "Uložiť do PC", kLogSave);
    connect(save, &QPushButton::clicked, this, &RecordsPage::saveLog);
    layout->addWidget(save);
    return group;
}

QGroupBox* RecordsPage::buildFiscalMemory() {
    auto* group = new QGroupBox(QString::fromUtf8(" Obsah FM "), this);
    auto* layout = new QVBoxLayout(group);
    fmTable_ = withId(new QComboBox(group), kFmTable);
    fmTable_->addItem(QString::fromUtf8("--- Všetky tabuľky ---"));
    for (int i = 0; i < fmTableCount(); ++i)
        fmTable_->addItem(fromCp1250(fmTableTitle(i)));
    fmTable_->setCurrentIndex(0);
    fmTable_->view()->setMinimumWidth(kFmTableDropWidth);
    auto* view = button(group, "Zobraziť", kFmView);
    connect(view, &QPushButton::clicked, this, &RecordsPage::viewFiscalMemory);
    layout->addWidget(fmTable_);
    layout->addWidget(view);
    return group;
}

QGroupBox* RecordsPage::buildJournalOperations() {
    auto* group = new QGroupBox(QString::fromUtf8(" Žurnály - operácie "), this);
    auto* grid = new QGridLayout(group);
    auto* text = withId(new QRadioButton(QString::fromUtf8("Textový"), group), kTextJournal);
    auto* binary = withId(new QRadioButton(QString::fromUtf8("Binárny"), group), kBinaryJournal);
    auto* toFile = withId(new QRadioButton(QString::fromUtf8("do súboru v PC"), group), kToFile);
    auto* toCard = withId(new QRadioButton(QString::fromUtf8("na SD v Tervo-e"), group), kToCard);
    pairRadios(this, text, binary);
    pairRadios(this, toFile, toCard);
    grid->addWidget(new QLabel(QString::fromUtf8("Typ žurnálu:"), group), 0, 0);
    grid->addWidget(text, 1, 0);
    grid->addWidget(binary, 2, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("Uložiť dáta:"), group), 0, 1);
    grid->addWidget(toFile, 1, 1);
    grid->addWidget(toCard, 2, 1);
    grid->addWidget(button(group, "Uložiť", kJournalSave), 3, 0);
    grid->addWidget(button(group, "Vymazať", kJournalErase), 3, 1);
    group->setEnabled(false);
    return group;
}

QGroupBox* RecordsPage::buildJournalInfo() {
    auto* group = new QGroupBox(QString::fromUtf8(" Žurnály - informácie "), this);
    auto* grid = new QGridLayout(group);
    const std::pair<int, const char*> fields[] = {{kTextFree, "Txt - voľné miesto [B]"},
                                                  {kTextSize, "Txt - kapacita [B]"},
                                                  {kBinaryFree, "Bin - voľné miesto [B]"},
                                                  {kBinarySize, "Bin - kapacita [B]"}};
    int column = 0;
    for (const auto& [id, label] : fields) {
        auto* edit = withId(new QLineEdit(group), id);
        edit->setReadOnly(true);
        grid->addWidget(new QLabel(QString::fromUtf8(label), group), 0, column);
        grid->addWidget(edit, 1, column);
        ++column;
    }
    grid->addWidget(button(group, "Získať info z Tervo", kJournalInfo), 2, 0, 1, 4);
    group->setEnabled(false);
    return group;
}

void RecordsPage::saveLog() {
    FileDialogRequest request;
    request.title = QString::fromUtf8("Uložiť log");
    request.filters = {QStringLiteral("Orvek Tervo Log (*.log)"),
                       QStringLiteral("All Files (*.*)")};
    request.defaultSuffix = QStringLiteral("log");
    const auto file = fileDialogs().saveFile(this, request);
    if (!file)
        return;
    if (!setJobPath(QFile::encodeName(*file).constData())) {
        // A name cut to fit would be another file.
        ShowMessage(this, cpText("Chyba"), cpText("Chyba pri vytváraní súboru"),
                    fm_code::kFileCreate, kMbIconWarning);
        return;
    }
    JobState& state = GetJobState();
    state.jobCode = kLogSaveJob;
    RunJob(this);
}

void RecordsPage::viewFiscalMemory() {
    openFmViewer(this, fmTable_->currentIndex());
}

QWidget* createRecordsPage(QWidget* parent) {
    return new RecordsPage(parent);
}

} // namespace parvel
