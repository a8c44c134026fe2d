#pragma once
// Dialog 403 "Prehliadač obsahu FM": one fiscal-memory table of the record
// buffer in a list, a combo box to switch tables when all were read, and
// "Uložiť do adresára" (job 46). Switching the table ends the dialog with the
// table's position, and openFmViewer opens it again on that table without a
// second read; "Koniec", Escape and the close box end it with kViewerClosed.

#include <QDialog>

class QComboBox;
class QTableView;

namespace parvel {

class FmTableModel;

namespace fm_viewer {
constexpr int kResource = 403;
constexpr int kTitle = 2001;
constexpr int kTableChoice = 1999;
constexpr int kSave = 1997;
constexpr int kClose = 1998;
constexpr int kList = 2000;

// The daily closings (catalogue position 4) have a chart beside their list.
constexpr int kClosingsPosition = 4;
constexpr const char* kChartButton = "turnoverChartButton";
constexpr int kChartButtonWidth = 88;

constexpr int kViewerClosed = 1234;
constexpr int kMsgSaved = 3046; // where the tables went
constexpr int kHeight = 395;
} // namespace fm_viewer

class FmViewerDialog : public QDialog {
    Q_OBJECT
public:
    // The table at catalogue `position` (0 for table 1). `singleTable`: only
    // that table was read (its title instead of the combo box).
    FmViewerDialog(QWidget* owner, int position, bool singleTable);

    void reject() override;

private:
    void save();

    FmTableModel* model_ = nullptr;
};

// Which table the viewer shows (0..9) and, when one table was read, the
// page's combo position (1..10; 0 when all were read). -1 before first use.
extern int viewerTable;
extern int viewerSingle;

// Reads the tables (job 34) with the page's combo position (0: all tables)
// and shows them until the user closes the viewer; then releases the buffer.
// A failed read is reported with its code, and no viewer opens after a
// cancel or a read that did not reach the printer.
void openFmViewer(QWidget* owner, int comboPosition);

} // namespace parvel
