#pragma once
// The records and journals page (tab "Záznamy a žurnály"): the printer's log
// saved to a file, the fiscal-memory viewer, and the electronic journals.
// Four framed groups: " Log ", " Obsah FM ", " Žurnály - operácie " and
// " Žurnály - informácie "; the two journal groups wait, disabled, for the
// journal jobs.

#include <QWidget>

class QComboBox;
class QGroupBox;
class QRadioButton;

namespace parvel {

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

constexpr int kFmTableDropWidth = 250;
} // namespace records_page

class RecordsPage : public QWidget {
    Q_OBJECT
public:
    explicit RecordsPage(QWidget* parent = nullptr);

private:
    QGroupBox* buildLog();
    QGroupBox* buildFiscalMemory();
    QGroupBox* buildJournalOperations();
    QGroupBox* buildJournalInfo();
    void saveLog();
    void viewFiscalMemory();

    QComboBox* fmTable_ = nullptr;
};

QWidget* createRecordsPage(QWidget* parent);

} // namespace parvel
