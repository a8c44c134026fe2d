/*
 * Builds a read-only dialog from a finished journal::VerifyReport: the verdict icon, bold
 * headline, counts and notes at the top, then one list row per report row, with failing rows first
 * in the order journal::reportRows gives them. All texts come in CP1250 from the shared text
 * functions and are converted with fromCp. Each part gets an objectName or id from
 * journal_verify_view so it can be found by that name.
 */
#include "journal/journal_verify_dialog.h"

#include "journal/journal_verify.h"
#include "widgets/page_helpers_ui.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace parvel {

using namespace journal_verify_view;

namespace {

// Word-wrapped and selectable with the mouse, so the user can copy the report text; name becomes
// the label's objectName.
QLabel* label(QWidget* parent, const QString& text, const char* name) {
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(QString::fromLatin1(name));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return shown;
}

} // namespace

JournalVerifyDialog::JournalVerifyDialog(QWidget* owner, const journal::VerifyReport& report)
    : QDialog(owner) {
    setWindowTitle(QString::fromUtf8("Overenie žurnálov"));
    const bool agrees = report.allAgree();
    // Only a report for which allAgree() holds gets the information icon. A report with no
    // failures that still could not compare any block gets the critical one.
    const QIcon verdictIcon = style()->standardIcon(agrees ? QStyle::SP_MessageBoxInformation
                                                           : QStyle::SP_MessageBoxCritical);
    const QIcon failIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);

    auto* icon = new QLabel(this);
    icon->setObjectName(QString::fromLatin1(kIcon));
    // The same icon size a QMessageBox uses.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(verdictIcon.pixmap(size, size));
    auto* headline = label(this, fromCp(journal::headlineText(report)), kHeadline);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    auto* counts = label(this, fromCp(journal::countsText(report)), kCounts);
    QStringList noteLines;
    for (const std::string& note : journal::noteTexts(report))
        noteLines << fromCp(note);
    auto* notes = label(this, noteLines.join(QLatin1Char('\n')), kNotes);

    auto* list = withId(new QListWidget(this), kList);
    // What fails first, so that a long archive does not hide it.
    for (const journal::ReportRow& row : journal::reportRows(report)) {
        auto* item = new QListWidgetItem(fromCp(row.text), list);
        // The row's failing flag is also stored under kFailsRole, so it can be read back without
        // parsing the row text.
        item->setData(kFailsRole, row.fails);
        if (row.fails) {
            item->setIcon(failIcon);
            item->setForeground(QBrush(Qt::darkRed));
        }
    }

    auto* close = withId(new QPushButton(QString::fromUtf8("Zatvoriť"), this), kClose);
    // Default button, so Enter closes the dialog through accept.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->addWidget(headline);
    words->addWidget(counts);
    words->addWidget(notes);
    top->addLayout(words, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Stretch 1 gives any extra height to the list rather than to the verdict text.
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    resize(760, 460);
}

} // namespace parvel
