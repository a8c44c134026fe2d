/*
 * Builds the records page's five framed groups in one grid and turns most buttons into printer
 * jobs. A slot stores a job code, and any path or line range, in the shared job record from
 * GetJobState, then calls RunJob, which returns only after the progress dialog and the worker have
 * ended. It then reads the outcome through jobSucceeded and the job's own data layout. Because all
 * jobs share that one record, each slot reads its results right after RunJob. The document list
 * and the four journal-space fields are the page's printer-dependent state; erasing, reloading and
 * forgetPrinterData clear them.
 */
#include "journal/records_page.h"

#include "cp1250.h"
#include "device/device_job_data.h"
#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_jobs.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "journal/journal_answers.h"
#include "journal/journal_jobs.h"
#include "journal/journal_verify_dialog.h"
#include "journal/journal_verify_job.h"
#include "journal/journal_view_dialog.h"
#include "widgets/file_dialogs_ui.h"
#include "widgets/folder_choice_ui.h"
#include "widgets/page_helpers_ui.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace parvel {

using namespace records_page;

namespace {

// The label is UTF-8 and the id is attached by withId, which hands the button back so it can be
// returned in one expression.
QPushButton* button(QWidget* parent, const char* text, int id) {
    return withId(new QPushButton(QString::fromUtf8(text), parent), id);
}

// The page checks one of a pair and unchecks the other itself.
void pairRadios(QWidget* page, QRadioButton* first, QRadioButton* second) {
    // Both pairs are children of the same group box, so with auto-exclusivity on, all four radios
    // would form one exclusive set and choosing "do súboru v PC" would uncheck "Textový".
    for (QRadioButton* radio : {first, second})
        radio->setAutoExclusive(false);
    // The lambda sets the clicked radio to checked rather than toggling it, so clicking an already
    // checked radio leaves it checked instead of leaving the pair with none.
    QObject::connect(first, &QRadioButton::clicked, page, [first, second] {
        first->setChecked(true);
        second->setChecked(false);
    });
    QObject::connect(second, &QRadioButton::clicked, page, [first, second] {
        second->setChecked(true);
        first->setChecked(false);
    });
    // Each pair starts on its first radio: the text journal, saved to a file on the PC.
    first->setChecked(true);
    second->setChecked(false);
}

// The caption is always "Upozornenie"; the icon defaults to information, and eraseLog passes a
// warning instead.
void notice(QWidget* owner, const char* utf8, int code, unsigned icon = kMbIconInformation) {
    ShowMessage(owner, cpText("Upozornenie"), cpText(utf8), code, icon);
}

// What a download did, for the technician who wants to know where it went.
std::string downloadSummary(const JournalDownloadData& data) {
    // The folder comes from the job's local 8-bit path through QFile::decodeName. The whole UTF-8
    // text is converted to CP1250 at the end, as ShowMessage is given the CP1250 result rather
    // than a cpText literal.
    const std::string text =
        "Žurnál bol stiahnutý a Tervo potvrdilo jeho kontrolný súčet.\n\nAdresár: " +
        QFile::decodeName(data.path).toStdString() + "\nRiadky: " + std::to_string(data.lines) +
        ", bloky: " + std::to_string(data.blocks) +
        "\nNové verzie: " + std::to_string(data.newVersions) +
        ", doplnené verzie: " + std::to_string(data.grownVersions) +
        ", bez zmeny: " + std::to_string(data.unchangedBlocks);
    return utf8ToCp1250(text);
}

} // namespace

RecordsPage::RecordsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kResource));
    // Log is at row 0 and fiscal memory at row 1 of column 0, the journal operations span rows 0
    // and 1 of column 1, and the info and document groups each span both columns in rows 2 and 3.
    auto* grid = new QGridLayout(this);
    grid->addWidget(buildLog(), 0, 0);
    grid->addWidget(buildFiscalMemory(), 1, 0);
    grid->addWidget(buildJournalOperations(), 0, 1, 2, 1);
    grid->addWidget(buildJournalInfo(), 2, 0, 1, 2);
    grid->addWidget(buildDocuments(), 3, 0, 1, 2);
    // The groups share the page's height: a maximised window has no empty half.
    for (int row = 0; row < 4; ++row)
        grid->setRowStretch(row, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

QGroupBox* RecordsPage::buildLog() {
    auto* group = new QGroupBox(QString::fromUtf8(" Log "), this);
    auto* layout = new QHBoxLayout(group);
    auto* save = button(group, "Uložiť do PC", kLogSave);
    auto* erase = button(group, "Vymazať", kLogErase);
    connect(save, &QPushButton::clicked, this, &RecordsPage::saveLog);
    connect(erase, &QPushButton::clicked, this, &RecordsPage::eraseLog);
    layout->addWidget(save);
    layout->addWidget(erase);
    return group;
}

QGroupBox* RecordsPage::buildFiscalMemory() {
    auto* group = new QGroupBox(QString::fromUtf8(" Obsah FM "), this);
    auto* layout = new QVBoxLayout(group);
    fmTable_ = withId(new QComboBox(group), kFmTable);
    // Item 0 means all tables, so combo index i + 1 is fmTableTitle(i); viewFiscalMemory emits the
    // index unchanged.
    fmTable_->addItem(QString::fromUtf8("--- Všetky tabuľky ---"));
    for (int i = 0; i < fmTableCount(); ++i)
        fmTable_->addItem(fromCp(fmTableTitle(i)));
    fmTable_->setCurrentIndex(0);
    // Only the popup list is widened, so long table titles can be read without the combo box
    // widening its group.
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
    // Only the first radio of each pair is kept; the second one's state is read as the first being
    // unchecked.
    textJournal_ = text;
    toFile_ = toFile;
    grid->addWidget(new QLabel(QString::fromUtf8("Typ žurnálu:"), group), 0, 0);
    grid->addWidget(text, 1, 0);
    grid->addWidget(binary, 2, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("Uložiť dáta:"), group), 0, 1);
    grid->addWidget(toFile, 1, 1);
    grid->addWidget(toCard, 2, 1);
    auto* save = button(group, "Uložiť", kJournalSave);
    auto* erase = button(group, "Vymazať", kJournalErase);
    auto* verify = button(group, "Overiť", kJournalVerify);
    verify->setToolTip(QString::fromUtf8("Overí archív stiahnutých žurnálov podľa kontrolných kódov "
                                         "vo fiškálnej pamäti"));
    connect(save, &QPushButton::clicked, this, &RecordsPage::saveJournal);
    connect(erase, &QPushButton::clicked, this, &RecordsPage::eraseJournal);
    connect(verify, &QPushButton::clicked, this, &RecordsPage::verifyArchive);
    grid->addWidget(save, 3, 0);
    grid->addWidget(erase, 3, 1);
    grid->addWidget(verify, 4, 0, 1, 2);
    return group;
}

QGroupBox* RecordsPage::buildJournalInfo() {
    auto* group = new QGroupBox(QString::fromUtf8(" Žurnály - informácie "), this);
    auto* grid = new QGridLayout(group);
    // The order fixes the indexes of space_ (0 text free, 1 text size, 2 binary free, 3 binary
    // size) that readJournalSpace fills. There are exactly four entries, matching the size of
    // space_.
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
        space_[column] = edit;
        ++column;
    }
    auto* read = button(group, "Získať info z Tervo", kJournalInfo);
    connect(read, &QPushButton::clicked, this, &RecordsPage::readJournalSpace);
    grid->addWidget(read, 2, 0, 1, 4);
    return group;
}

QGroupBox* RecordsPage::buildDocuments() {
    auto* group = new QGroupBox(QString::fromUtf8(" Doklady v textovom žurnáli "), this);
    auto* grid = new QGridLayout(group);
    documents_ = withId(new QComboBox(group), kDocumentList);
    documents_->addItem(QString::fromUtf8("--- Vyberte zo zoznamu dokladov ---"));
    // The size hint comes from the 40-character minimum, not from the entries, so long document
    // texts do not widen the page.
    documents_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    documents_->setMinimumContentsLength(40);
    auto* load = button(group, "Načítať zoznam", kDocumentLoad);
    auto* show = button(group, "Zobraziť", kDocumentShow);
    auto* print = button(group, "Vytlačiť kópiu", kDocumentPrint);
    connect(load, &QPushButton::clicked, this, &RecordsPage::loadDocuments);
    connect(show, &QPushButton::clicked, this, &RecordsPage::showDocument);
    connect(print, &QPushButton::clicked, this, &RecordsPage::printDocument);
    grid->addWidget(documents_, 0, 0, 1, 3);
    grid->addWidget(load, 1, 0);
    grid->addWidget(show, 1, 1);
    grid->addWidget(print, 1, 2);
    return group;
}

void RecordsPage::saveLog() {
    FileDialogRequest request;
    request.title = QString::fromUtf8("Uložiť log");
    request.filters = {QStringLiteral("Orvek Tervo Log (*.log)"),
                       QStringLiteral("All Files (*.*)")};
    request.defaultSuffix = QStringLiteral("log");
    const auto file = fileDialogs().saveFile(this, request);
    // A cancelled dialog gives no file, and no job runs.
    if (!file)
        return;
    if (!setJobPath(QFile::encodeName(*file).constData())) {
        // A name cut to fit would be another file.
        ShowMessage(this, cpText("Chyba"), cpText("Chyba pri vytváraní súboru"),
                    fm_code::kFileCreate, kMbIconWarning);
        return;
    }
    // GetJobState sets quiet to 0 and closeOnFailure to 1 before the job code is stored.
    JobState& state = GetJobState();
    state.jobCode = kLogSaveJob;
    RunJob(this);
}

void RecordsPage::eraseLog() {
    // Next to "Uložiť do PC", and nothing brings an erased log back.
    if (ShowMessage(this, cpText("Otazka"),
                    cpText("Log sa z Tervo vymaže a nedá sa obnoviť. Ak ste ho neuložili, "
                           "uložte ho najprv tlačidlom \"Uložiť do PC\".\n\n"
                           "Naozaj chcete log vymazať?"),
                    kMsgLogEraseQuestion, kMbYesNo | kMbIconQuestion | kMbDefaultButton2) !=
        kIdYes)
        return;
    JobState& state = GetJobState();
    state.jobCode = kLogEraseJob;
    RunJob(this);
    // The notice tells how to finish an erase; after a failure there is none to finish.
    if (jobSucceeded())
        notice(this, "Pre vymazanie logu je potrebné vypnúť a zapnúť Tervo.", kMsgLogErase,
               kMbIconWarning);
}

void RecordsPage::viewFiscalMemory() {
    emit fiscalMemoryViewRequested(fmTable_->currentIndex());
}

bool RecordsPage::textJournal() const {
    return textJournal_->isChecked();
}

void RecordsPage::saveJournal() {
    JobState* state = nullptr;
    // The file branch needs a folder, set as the job path before the download; the card branch
    // below needs none.
    if (toFile_->isChecked()) {
        const auto folder = chooseFolder(this);
        if (!folder)
            return;
        if (!setJobPath(folder->c_str())) {
            ShowMessage(this, cpText("Chyba"), cpText("Nemôžem vytvoriť adresár na zadanej ceste."),
                        journal_code::kCreate, kMbIconWarning);
            return;
        }
        state = &GetJobState();
        state->jobCode = textJournal() ? kTextDownloadJob : kBinaryDownloadJob;
        RunJob(this);
        if (jobSucceeded()) {
            // The counts are read from the JournalDownloadData the job left in the shared record,
            // and only on success.
            const std::string summary = downloadSummary(jobDataAs<JournalDownloadData>(*state));
            ShowMessage(this, cpText("Upozornenie"), summary.c_str(), kMsgDownloaded,
                        kMbIconInformation);
        }
        return;
    }
    state = &GetJobState();
    state->jobCode = textJournal() ? kTextToCardJob : kBinaryToCardJob;
    RunJob(this);
    if (jobSucceeded())
        notice(this, "Žurnál bol uložený na SD kartu v Tervo.", kMsgSavedToCard);
}

void RecordsPage::eraseJournal() {
    JobState& state = GetJobState();
    // The journal type is taken before the job, and it decides afterwards whether the document
    // list goes; the listed documents belong to the text journal only.
    const bool text = textJournal();
    state.jobCode = text ? kTextEraseJob : kBinaryEraseJob;
    RunJob(this);
    // The listed documents and the space may be gone (also after a failure
    // whose command the printer may have carried out): read them again.
    if (text)
        forgetDocuments();
    // All four fields are cleared for either journal, as they show the space of both.
    for (QLineEdit* field : space_)
        field->clear();
    if (jobSucceeded())
        notice(this, "Žurnál bol v Tervo vymazaný.", kMsgErased);
}

void RecordsPage::forgetDocuments() {
    // Index 0 is the prompt, so removing index 1 until one item remains leaves only it.
    while (documents_->count() > 1)
        documents_->removeItem(1);
    documents_->setCurrentIndex(0);
}

void RecordsPage::forgetPrinterData() {
    forgetDocuments();
    for (QLineEdit* field : space_)
        field->clear();
}

// The chosen archive against table 6 of the printer, hashed by a job under
// the progress dialog (which also reports why the check could not run); the
// report comes in a window of its own.
void RecordsPage::verifyArchive() {
    const auto folder = chooseFolder(this);
    if (!folder)
        return;
    // A folder that cannot be opened stops here with kNoArchive, before any job starts.
    if (!setVerifyFolders(*folder, {})) {
        ShowMessage(this, cpText("Chyba"), cpText("Adresár archívu sa nedá otvoriť."),
                    journal::verify_code::kNoArchive, kMbIconWarning);
        return;
    }
    JobState& state = GetJobState();
    state.jobCode = kJournalVerifyJob;
    RunJob(this);
    const JournalVerifyResult& check = journalVerifyResult();
    if (!jobSucceeded() || !check.checked)
        return;
    auto* dialog = new JournalVerifyDialog(this, check.report);
    // The report is modeless and deletes itself when closed, so this slot returns while the window
    // stays open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void RecordsPage::readJournalSpace() {
    // The fields are cleared first, so a failed read leaves them empty rather than showing the
    // previous values.
    for (QLineEdit* field : space_)
        field->clear();
    JobState& state = GetJobState();
    state.jobCode = kJournalSpaceJob;
    RunJob(this);
    if (!jobSucceeded())
        return;
    const auto& values = jobDataAs<JournalSpaceData>(state);
    space_[0]->setText(fromCp(values.textFreeSpace));
    space_[1]->setText(fromCp(values.textSize));
    space_[2]->setText(fromCp(values.binaryFreeSpace));
    space_[3]->setText(fromCp(values.binarySize));
}

void RecordsPage::loadDocuments() {
    // The old list goes first, so a failed load leaves only the prompt.
    forgetDocuments();
    JobState& state = GetJobState();
    state.jobCode = kDocumentListJob;
    RunJob(this);
    auto& list = jobDataAs<DocumentListJobData>(state);
    if (jobSucceeded() && list.texts != nullptr) {
        // `texts` is `size` bytes of NUL-terminated CP1250 entries, one after another. strnlen
        // stops at the block's end when the last entry has no NUL. For example, "A\0BC\0" with
        // size 5 gives "A" (at becomes 2), then "BC" (at becomes 5), and the loop ends.
        for (std::size_t at = 0; at < list.size;) {
            const std::string_view text(list.texts + at, strnlen(list.texts + at, list.size - at));
            documents_->addItem(fromCp(text));
            at += text.size() + 1;
        }
    }
    // The buffer is freed whether or not the job succeeded, and its fields are zeroed, so the
    // shared record keeps no stale pointer for the next job.
    std::free(list.texts);
    list.texts = nullptr;
    list.size = 0;
    // A successful load with only the prompt left means the journal has no documents.
    if (jobSucceeded() && documents_->count() == 1)
        notice(this, "V textovom žurnáli nie sú žiadne doklady.", kMsgNoDocuments);
}

bool RecordsPage::chosenDocument(DocumentLinesJobData& range) {
    // The prompt at index 0 is never parsed. Text from which documentRange gives nothing gets the
    // same notice as no choice at all.
    const auto lines = documents_->currentIndex() > 0
                           ? journal::documentRange(toCp(documents_->currentText()))
                           : std::nullopt;
    if (!lines) {
        notice(this, "Najprv načítajte zoznam dokladov a vyberte z neho doklad.",
               kMsgNoDocumentChosen);
        return false;
    }
    range.first = lines->first;
    range.last = lines->last;
    return true;
}

void RecordsPage::showDocument() {
    DocumentLinesJobData range{};
    if (!chosenDocument(range))
        return;
    JobState& state = GetJobState();
    state.jobCode = kDocumentLinesJob;
    // The range goes into the shared job data before RunJob, where the lines job reads it.
    jobDataAs<DocumentLinesJobData>(state) = range;
    RunJob(this);
    if (!jobSucceeded())
        return;
    // The dialog is built from documentLines() before they are cleared. It also keeps `range`, so
    // its own "Vytlačiť" prints the same lines.
    JournalViewDialog view(this, documentLines(), range);
    documentLines().clear();
    view.exec();
}

void RecordsPage::printDocument() {
    DocumentLinesJobData range{};
    if (!chosenDocument(range))
        return;
    JobState& state = GetJobState();
    state.jobCode = kDocumentPrintJob;
    jobDataAs<DocumentLinesJobData>(state) = range;
    // Nothing is shown here after the job. A failure reaches the user through the job's error
    // text, which documentPrintJob extends for documents over kMaxCopyLines lines.
    RunJob(this);
}

} // namespace parvel
