/*
 * Runs the fiscal-memory read job, then shows the read tables in a modal dialog, one table at a
 * time. Choosing another table in the combo box ends the dialog with that table's catalogue
 * position, and openFmViewer loops and builds a fresh dialog for it. "Koniec" ends the dialog with
 * kViewerClosed instead, and the buffer is released after the loop. The save button hands a chosen
 * folder to the save job and reports where the tables went. viewerTable and viewerSingle are
 * global state, set before the read job runs.
 */
#include "fiscalmem/fm_viewer_dialog.h"

#include "cp1250.h"
#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_table_model_ui.h"
#include "fiscalmem/fm_viewer_layout.h"
#include "fiscalmem/turnover_chart_dialog.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "widgets/folder_choice_ui.h"
#include "widgets/page_helpers_ui.h"

#include <QFile>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace parvel {

using namespace fm_viewer;

int viewerTable = -1;
int viewerSingle = -1;

FmViewerDialog::FmViewerDialog(QWidget* owner, int position, bool singleTable) : QDialog(owner) {
    setObjectName(QString::number(kResource));
    setWindowTitle(QString::fromUtf8("Prehliadač obsahu FM"));
    // The column widths were made for a narrow sans serif of 14 pixels'
    // height; a narrower cut of the stand-in keeps a date within its 65.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setStretch(QFont::SemiCondensed);
    setFont(font);

    const FmViewerLayout layout = fmViewerLayout(position);
    const int w = layout.listWidth;
    setFixedSize(w + 16, kHeight);
    // The daily closings also come as a chart: its button takes the right
    // end of the title's place.
    const bool closings = position == kClosingsPosition;
    // Example: for a list 600 wide the title gets 384 pixels, or 384 - 88 - 8 = 288 on the
    // closings table. The chart button then fits between the title and the save button at w - 200.
    const int titleWidth = closings ? w - 216 - kChartButtonWidth - 8 : w - 216;

    if (singleTable) {
        auto* title = withId(new QLineEdit(fromCp1250(fmTableTitle(position)), this), kTitle);
        title->setReadOnly(true);
        title->setAlignment(Qt::AlignCenter);
        title->setEnabled(false);
        title->setGeometry(8, 8, titleWidth, 21);
    } else {
        auto* choice = withId(new QComboBox(this), kTableChoice);
        for (int i = 0; i < fmTableCount(); ++i)
            choice->addItem(fromCp1250(fmTableTitle(i)));
        // The index is set before the connect below, so setting it does not end the dialog at
        // once.
        choice->setCurrentIndex(position);
        choice->setGeometry(8, 8, titleWidth, 21);
        // Picking another table ends the dialog with its position as the result, and openFmViewer
        // then builds a new dialog for it. A negative index (an emptied combo) is ignored.
        connect(choice, &QComboBox::currentIndexChanged, this, [this](int chosen) {
            if (chosen >= 0)
                done(chosen);
        });
    }

    if (closings) {
        auto* chart = new QPushButton(QString::fromUtf8("Graf obratu"), this);
        chart->setObjectName(QString::fromLatin1(kChartButton));
        chart->setGeometry(w - 208 - kChartButtonWidth, 8, kChartButtonWidth, 21);
        chart->setAutoDefault(false);
        connect(chart, &QPushButton::clicked, this, [this] {
            // The chart reads the same record buffer, which stays loaded while the viewer is open.
            TurnoverChartDialog dialog(this, fmBuffer());
            dialog.exec();
        });
    }

    auto* saveButton =
        withId(new QPushButton(QString::fromUtf8("Uložiť do adresára"), this), kSave);
    saveButton->setGeometry(w - 200, 8, 120, 21);
    saveButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &FmViewerDialog::save);
    auto* closeButton = withId(new QPushButton(QString::fromUtf8("Koniec"), this), kClose);
    closeButton->setGeometry(w - 72, 8, 80, 21);
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &FmViewerDialog::reject);

    // The model is a Qt child of the dialog, so it lives as long as the list that shows it.
    model_ = new FmTableModel(fmBuffer(), position, this);
    auto* list = withId(new QTableView(this), kList);
    list->setModel(model_);
    list->setGeometry(8, 37, w, 350);
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    list->setFrameShape(QFrame::StyledPanel);
    list->setFrameShadow(QFrame::Sunken);
    // The widths come from fmViewerLayout, which pads a narrow table's columns out to the list
    // width.
    for (std::size_t i = 0; i < layout.columnWidths.size(); ++i)
        list->setColumnWidth(static_cast<int>(i), layout.columnWidths[i]);
}

void FmViewerDialog::reject() {
    // Not 0: that would read as "show the first table".
    done(kViewerClosed);
}

void FmViewerDialog::save() {
    const auto folder = chooseFolder(this);
    if (!folder)
        return;
    // When setJobPath returns false, the folder error is shown and the save job is not started.
    if (!setJobPath(folder->c_str())) {
        ShowMessage(this, cpText("Chyba"), cpText("Nemôžem vytvoriť adresár na zadanej ceste."), 0,
                    kMbIconWarning);
        return;
    }
    JobState& state = GetJobState();
    state.jobCode = kFmSaveJob;
    RunJob(this);
    // The job made a new folder with the date and time in its name: say which.
    if (jobSucceeded()) {
        const std::string text = cpText("Tabuľky fiskálnej pamäte boli uložené do adresára:\n") +
                                 toCp(QFile::decodeName(jobPath()));
        ShowMessage(this, cpText("Upozornenie"), text.c_str(), kMsgSaved, kMbIconInformation);
    }
}

void openFmViewer(QWidget* owner, int comboPosition) {
    // Example: combo position 3 means only table 3 was read, so viewerSingle = 3 and viewerTable =
    // 2, its catalogue index. Position 0 means all tables were read, so both are 0 and the first
    // table is shown.
    viewerSingle = comboPosition > 0 ? comboPosition : 0;
    viewerTable = comboPosition > 0 ? comboPosition - 1 : 0;

    JobState& state = GetJobState();
    state.jobCode = kFmReadJob;
    // Quiet: the read job leaves its error for this function to show below.
    state.quiet = 1;
    RunJob(owner);
    if (jobSucceeded()) {
        for (;;) {
            FmViewerDialog viewer(owner, viewerTable, viewerSingle > 0);
            const int result = viewer.exec();
            // Like kViewerClosed, any result that is not a catalogue position ends the loop.
            if (result == kViewerClosed || result < 0 || result >= fmTableCount())
                break;
            viewerTable = result;
        }
    } else if (state.resultCode != 0) {
        // Quiet job: the error is this launcher's to show. A cancel or
        // unusable settings were already reported by the progress dialog.
        ShowMessage(owner, cpText("Chyba"), state.errorText, state.resultCode, kMbIconWarning);
    }
    // Runs whether the read succeeded, failed or was cancelled.
    fmRelease();
}

} // namespace parvel
