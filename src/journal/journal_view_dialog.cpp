#include "journal/journal_view_dialog.h"

#include "jobs/job_engine.h"
#include "widgets/page_helpers_ui.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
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
    const std::int64_t documentLines = range.last - range.first + 1;
    if (static_cast<std::int64_t>(lines.size()) < documentLines) {
        // Job 58 read the beginning of a document longer than the view holds.
        auto* cut = withId(new QLabel(QString::fromUtf8("Doklad má %1 riadkov; zobrazených je "
                                                        "prvých %2, ostatné sú odrezané.")
                                          .arg(documentLines)
                                          .arg(lines.size()),
                                      this),
                           kCutNote);
        cut->setWordWrap(true);
        layout->addWidget(cut);
    }
    layout->addWidget(list, 1);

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
