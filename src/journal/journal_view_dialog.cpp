/*
 * Shows a document's journal lines, given in CP1250, as a fixed-pitch list with a find bar and a
 * button that hands the document's range to the job engine for printing. The current match lives
 * in match_. find asks journal::findInLines for the next or previous match starting from it, then
 * selects and scrolls to that row. MatchDelegate refers to match_ and paints the found characters
 * at the next repaint, so every change to match_ is followed by a viewport update. Editing the
 * search text drops the match, so the next search starts at the top.
 */
#include "journal/journal_view_dialog.h"

#include "cp1250.h"
#include "jobs/job_engine.h"
#include "widgets/fixed_pitch_font_ui.h"
#include "widgets/page_helpers_ui.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace parvel {

using namespace journal_view;

QString journalViewLine(const std::string& cp1250) {
    // Each shown line gets a two-space prefix. MatchDelegate adds kLineIndent to a match's column
    // to step over it, so the two must agree.
    return QStringLiteral("  ") + fromCp(cp1250);
}

namespace {

// Marks the characters of the current match in its line: a yellow ground
// behind them, as a text editor marks what it found.
class MatchDelegate : public QStyledItemDelegate {
public:
    MatchDelegate(const std::optional<journal::FindMatch>& match, QObject* parent)
        : QStyledItemDelegate(parent), match_(match) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The item is drawn normally first, and the mark is painted over it only on the row of the
        // current match.
        QStyledItemDelegate::paint(painter, option, index);
        if (!match_ || static_cast<std::size_t>(index.row()) != match_->line)
            return;
        QStyleOptionViewItem item(option);
        // Fills item with the row's text and font, which option alone does not carry.
        initStyleOption(&item, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget != nullptr ? widget->style() : nullptr;
        // Without a style the text rectangle cannot be found, so no mark is drawn.
        if (style == nullptr)
            return;
        QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        // The view's own text margin, as it draws an item's text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        text.adjust(margin, 0, -margin, 0);
        const QFontMetrics metrics(item.font);
        // Match columns count from the line without its prefix. With a fixed-pitch font of 8 px
        // per character, a sum of 7 puts the mark 56 px right of the text rectangle's left edge,
        // and a 4-character match makes it 32 px wide.
        const int column = static_cast<int>(match_->column) + kLineIndent;
        const QString before = item.text.left(column);
        const QString found = item.text.mid(column, static_cast<int>(match_->length));
        const QRect mark(text.left() + metrics.horizontalAdvance(before), text.top(),
                         metrics.horizontalAdvance(found), text.height());
        // save and restore keep the fill, font and pen from leaking into the painting of the next
        // item.
        painter->save();
        painter->fillRect(mark, QColor(255, 214, 0));
        painter->setFont(item.font);
        painter->setPen(Qt::black);
        // The found characters are drawn again in black over the yellow fill, so they stay
        // readable on a selected row.
        painter->drawText(mark, Qt::AlignLeft | Qt::AlignVCenter, found);
        painter->restore();
    }

private:
    // A reference to the dialog's match_, so the delegate always sees the current match without
    // being told of changes.
    const std::optional<journal::FindMatch>& match_;
};

} // namespace

JournalViewDialog::JournalViewDialog(QWidget* owner, const std::vector<std::string>& lines,
                                     DocumentLinesJobData range)
    : QDialog(owner), range_(range), lines_(lines) {
    setWindowTitle(QString::fromUtf8("Zobrazenie žurnálu"));
    auto* layout = new QVBoxLayout(this);

    auto* list = withId(new QListWidget(this), kList);
    list_ = list;
    list->setItemDelegate(new MatchDelegate(match_, list));
    const QFont font = fixedPitchFont(kFontPixels);
    list->setFont(font);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const std::string& line : lines)
        list->addItem(journalViewLine(line));
    // Wide enough for a receipt's line and a few blanks.
    const int width = QFontMetrics(font).horizontalAdvance(QString(48, QLatin1Char('M')));
    // Tall enough for 24 lines of text.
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

    auto* findBar = new QHBoxLayout;
    auto* findLabel = new QLabel(QString::fromUtf8("&Hľadať:"), this);
    findText_ = new QLineEdit(this);
    findText_->setObjectName(QString::fromLatin1(kFind));
    findText_->setClearButtonEnabled(true);
    findText_->installEventFilter(this);
    findLabel->setBuddy(findText_);
    auto* next = new QPushButton(QString::fromUtf8("Ďalší"), this);
    next->setObjectName(QString::fromLatin1(kFindNext));
    auto* previous = new QPushButton(QString::fromUtf8("Predchádzajúci"), this);
    previous->setObjectName(QString::fromLatin1(kFindPrevious));
    for (QPushButton* b : {next, previous})
        b->setAutoDefault(false);
    findStatus_ = new QLabel(this);
    findStatus_->setObjectName(QString::fromLatin1(kFindStatus));
    findBar->addWidget(findLabel);
    findBar->addWidget(findText_, 1);
    findBar->addWidget(next);
    findBar->addWidget(previous);
    findBar->addWidget(findStatus_);
    layout->addLayout(findBar);
    connect(next, &QPushButton::clicked, this, &JournalViewDialog::findNext);
    connect(previous, &QPushButton::clicked, this, &JournalViewDialog::findPrevious);
    // A new text is sought from the top again.
    connect(findText_, &QLineEdit::textEdited, this, [this] {
        match_.reset();
        findStatus_->clear();
        list_->viewport()->update();
    });
    // The platform's standard Find key moves focus to the field and selects its text, so typing
    // replaces it.
    auto* focusFind = new QShortcut(QKeySequence::Find, this);
    connect(focusFind, &QShortcut::activated, this, [this] {
        findText_->setFocus(Qt::ShortcutFocusReason);
        findText_->selectAll();
    });
    auto* nextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(nextKey, &QShortcut::activated, this, &JournalViewDialog::findNext);
    auto* previousKey = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previousKey, &QShortcut::activated, this, &JournalViewDialog::findPrevious);

    auto* buttons = new QHBoxLayout;
    auto* print = withId(new QPushButton(QString::fromUtf8("Vytlačiť"), this), kPrint);
    auto* close = withId(new QPushButton(QString::fromUtf8("Zatvoriť"), this), kClose);
    close->setDefault(true);
    buttons->addWidget(print);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(print, &QPushButton::clicked, this, &JournalViewDialog::printCopy);
    // Close rejects, because the dialog has no result to accept.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void JournalViewDialog::findNext() {
    find(journal::FindDirection::Next);
}

void JournalViewDialog::findPrevious() {
    find(journal::FindDirection::Previous);
}

void JournalViewDialog::find(journal::FindDirection direction) {
    // The lines are CP1250, so the sought text is converted before comparing.
    const std::string text = utf8ToCp1250(findText_->text().toStdString());
    // Passing the current match lets the search continue after or before it.
    match_ = journal::findInLines(lines_, text, match_, direction);
    if (!match_) {
        // An empty search shows no status instead of "Nenájdené", and the selection and the mark
        // are cleared.
        findStatus_->setText(text.empty() ? QString() : QString::fromUtf8("Nenájdené"));
        list_->clearSelection();
        list_->viewport()->update();
        return;
    }
    // The status gives the match's place among all matches, so the third of seven shows "3 z 7".
    const std::vector<journal::FindMatch> all = journal::allMatches(lines_, text);
    const auto at = std::find(all.begin(), all.end(), *match_);
    findStatus_->setText(QString::fromUtf8("%1 z %2")
                             .arg(static_cast<int>(at - all.begin()) + 1)
                             .arg(static_cast<int>(all.size())));
    QListWidgetItem* item = list_->item(static_cast<int>(match_->line));
    list_->setCurrentItem(item);
    list_->scrollToItem(item, QAbstractItemView::EnsureVisible);
    list_->viewport()->update();
}

bool JournalViewDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the find field searches forward and Shift+Enter searches backward. The event is
    // consumed so that the dialog's default Close button is not pressed.
    if (watched == findText_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers() & Qt::ShiftModifier ? journal::FindDirection::Previous
                                                      : journal::FindDirection::Next);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void JournalViewDialog::printCopy() {
    // The job gets range_, the document's line range, rather than the lines shown here.
    JobState& state = GetJobState();
    state.jobCode = kDocumentPrintJob;
    jobDataAs<DocumentLinesJobData>(state) = range_;
    RunJob(this);
}

} // namespace parvel
