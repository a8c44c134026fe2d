#pragma once
// The records and journals page (tab "Záznamy a žurnály"): the printer's log
// saved to a file or erased, the fiscal-memory viewer, and the electronic
// journals. Framed groups: " Log ", " Obsah FM ", " Žurnály - operácie ",
// " Žurnály - informácie " and " Doklady v žurnáli ", the browser of the text
// journal's documents. The viewer belongs to the fiscal-memory part: the page
// asks for it through the signal fiscalMemoryViewRequested, which the
// composition root connects.

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace parvel {

struct DocumentLinesJobData;

namespace records_page {
constexpr int kResource = 303;
constexpr int kLogSave = 1122;
constexpr int kFmTable = 1167;
constexpr int kFmView = 1027;
constexpr int kTextJournal = 1041;
constexpr int kBinaryJournal = 1044;
constexpr int kToFile = 1047;
constexpr int kToCard = 1048;
constexpr int kJournalSave = 1033;
constexpr int kJournalErase = 1038;
constexpr int kTextFree = 1138;
constexpr int kTextSize = 1139;
constexpr int kBinaryFree = 1140;
constexpr int kBinarySize = 1141;
constexpr int kJournalInfo = 1137;
constexpr int kLogErase = 1035;
constexpr int kDocumentList = 1086;
constexpr int kDocumentLoad = 1088;
constexpr int kDocumentPrint = 1090;
constexpr int kDocumentShow = 1166;
// "Overiť": the journal archive against the fiscal memory.
constexpr int kJournalVerify = 1175;

constexpr int kFmTableDropWidth = 250;

// Message codes of the page.
constexpr int kMsgDownloaded = 3801;
constexpr int kMsgSavedToCard = 3802;
constexpr int kMsgErased = 3803;
constexpr int kMsgLogErase = 3804;
constexpr int kMsgNoDocumentChosen = 3805;
constexpr int kMsgNoDocuments = 3806;
constexpr int kMsgLogEraseQuestion = 3807;
} // namespace records_page

class RecordsPage : public QWidget {
    Q_OBJECT
public:
    explicit RecordsPage(QWidget* parent = nullptr);

public slots:
    // The connection now leads to another printer, maybe: its documents and
    // its journal space are not this one's.
    void forgetPrinterData();

signals:
    // "Zobraziť" of the fiscal memory was pressed with `table` chosen (0 for
    // all tables): the fiscal-memory viewer opens with this page as its owner.
    void fiscalMemoryViewRequested(int table);

private:
    void forgetDocuments();
    QGroupBox* buildLog();
    QGroupBox* buildFiscalMemory();
    QGroupBox* buildJournalOperations();
    QGroupBox* buildJournalInfo();
    QGroupBox* buildDocuments();
    void saveLog();
    void eraseLog();
    void viewFiscalMemory();
    void saveJournal();
    void eraseJournal();
    void verifyArchive();
    void readJournalSpace();
    void loadDocuments();
    void showDocument();
    void printDocument();
    bool textJournal() const;
    bool chosenDocument(DocumentLinesJobData& range);

    QComboBox* fmTable_ = nullptr;
    QRadioButton* textJournal_ = nullptr;
    QRadioButton* toFile_ = nullptr;
    QLineEdit* space_[4] = {};
    QComboBox* documents_ = nullptr;
};

} // namespace parvel
