#include "journal/journal_view_dialog.h"

#include "jobs/job_engine.h"
#include "widgets/page_helpers_ui.h"

#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvel {

using namespace journal_view;

QString journalViewLine(const std::string& cp1250) {
    return QStringLiteral("  ") + fromCp(cp1250);
}

JournalViewDialog::JournalViewDialog(QWidget* owner, const std::vector<std::string>& lines,
                                     DocumentLinesJobData range)
    : QDialog(owner), range_(range) {
    setWindowTitle(QString::fromUtf8("Zobrazenie žurnálu"));
    auto* layout = new QVBoxLayout(this);

    auto* list = withId(new QListWidget(this), kList);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kFontPixels);
    list->setFont(font);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const std::string& line : lines)
        list->addItem(journalViewLine(line));
    // Wide enough for a receipt's line and a few blanks.
    const int width = QFontMetrics(font).horizontalAdvance(QString(48, QLatin1Char('M')));
    list->setMinimumSize(width, 24 * QFontMetrics(font).height());
    layout->addWidget(list);

    auto* buttons = new QHBoxLayout;
    auto* print = withId(new QPushButton(QString::fromUtf8("Vytlačiť"), this), kPrint);
    auto* close = withId(new QPushButton(QString::fromUtf8("Zatvoriť"), this), kClose);
    close->setDefault(true);
    buttons->addWidget(print);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(print, &QPushButton::clicked, this, &JournalViewDialog::printCopy);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void JournalViewDialog::printCopy() {
    JobState& state = GetJobState();
    state.jobCode = kDocumentPrintJob;
    jobDataAs<DocumentLinesJobData>(state) = range_;
    RunJob(this);
}

} // namespace parvel
