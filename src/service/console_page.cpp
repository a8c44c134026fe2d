/*
 * Builds the console page: a list view over the session's transcript, a command line with a Send
 * button, and a template picker whose example lines feed the command line. Enter, Send, Pomoc and
 * a double-click on an example all end in send(), which converts the text to CP1250, hands it to
 * the ConsoleSession and then refreshes the view. The TranscriptModel reads the session's
 * transcript through a reference, so it must be reset after every change; showTranscript does that
 * and scrolls to the newest line. An event filter on the command line handles Enter and Escape,
 * and uses Up and Down to browse the session's history.
 */
#include "service/console_page.h"

#include "cp1250.h"
#include "service/console_syntax.h"
#include "service/console_templates.h"
#include "widgets/fixed_pitch_font_ui.h"
#include "widgets/page_helpers_ui.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace parvel {

using namespace console_page;

// The transcript as a list view sees it. Every row claims the width of the
// longest line, which the transcript keeps as lines come and go, so the view
// neither measures each row nor scans the lines for it.
class TranscriptModel : public QAbstractListModel {
public:
    // Keeps a reference, not a copy: rows and the widest line are read live from the transcript,
    // so refresh() must follow any change before the view asks again.
    TranscriptModel(const ConsoleTranscript& transcript, QObject* parent)
        : QAbstractListModel(parent), transcript_(transcript) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // Only the invisible root has rows; a flat list has no children.
        return parent.isValid() ? 0 : static_cast<int>(transcript_.lines().size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::DisplayRole)
            return fromCp(transcript_.lines()[static_cast<std::size_t>(index.row())]);
        if (role == Qt::SizeHintRole)
            return QSize(charWidth_ * static_cast<int>(transcript_.longestLine()) + 8, rowHeight_);
        return {};
    }

    // The page passes the same fixed-pitch font the view draws with, so the width of one character
    // holds for every character.
    void setFont(const QFont& font) {
        const QFontMetrics metrics(font);
        charWidth_ = metrics.horizontalAdvance(QLatin1Char('M'));
        rowHeight_ = metrics.height();
    }

    // A full reset rather than row inserts: one send can drop lines at the front, replace the last
    // prompt line and append lines.
    void refresh() {
        beginResetModel();
        endResetModel();
    }

private:
    const ConsoleTranscript& transcript_;
    int charWidth_ = 8;
    int rowHeight_ = 16;
};

namespace {

QFont consoleFont() {
    return fixedPitchFont(14);
}

} // namespace

ConsolePage::ConsolePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kResource));
    const QFont font = consoleFont();

    transcript_ = withId(new QListView(this), kTranscript);
    model_ = new TranscriptModel(session_.transcript(), this);
    model_->setFont(font);
    transcript_->setFont(font);
    transcript_->setModel(model_);
    // Valid because every row of the model reports the same size hint.
    transcript_->setUniformItemSizes(true);
    transcript_->setSelectionMode(QAbstractItemView::NoSelection);
    transcript_->setFocusPolicy(Qt::NoFocus);
    transcript_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    line_ = withId(new QLineEdit(this), kCommandLine);
    line_->setFont(font);
    // The same limit the session cuts typed lines to, so the field never holds more than can be
    // sent.
    line_->setMaxLength(static_cast<int>(kConsoleTypedLength));
    // Key presses on the line reach eventFilter first.
    line_->installEventFilter(this);
    auto* sendButton = withId(new QPushButton(QStringLiteral("Send"), this), kSendButton);
    sendButton->setAutoDefault(false);
    connect(sendButton, &QPushButton::clicked, this, &ConsolePage::send);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(transcript_, 1);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(line_, 1);
    commandRow->addWidget(sendButton);
    layout->addLayout(commandRow);
    layout->addWidget(buildTemplates());

    // Shows the prompt the transcript starts with.
    showTranscript();
}

ConsolePage::~ConsolePage() {
    // The command line gets its own key handling back.
    line_->removeEventFilter(this);
}

QWidget* ConsolePage::buildTemplates() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout;
    left->addWidget(withId(new QLabel(QString::fromUtf8("Vyberte príkaz"), box), kTemplateLabel));
    templates_ = withId(new QComboBox(box), kTemplateList);
    for (const ConsoleTemplate& entry : consoleTemplates())
        templates_->addItem(QString::fromUtf8(entry.title));
    // Starts with no selection, so the example list stays empty until the user picks a template.
    templates_->setCurrentIndex(-1);
    templates_->setMinimumContentsLength(24);
    templates_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    templates_->view()->setMinimumWidth(kTemplateDropDownWidth);
    connect(templates_, &QComboBox::activated, this, &ConsolePage::chooseTemplate);
    left->addWidget(templates_);
    auto* help = withId(new QPushButton(QStringLiteral("Pomoc"), box), kHelpButton);
    help->setAutoDefault(false);
    // Pomoc sends the literal "help", which the session answers with its own help lines instead of
    // a printer job.
    connect(help, &QPushButton::clicked, this, [this] {
        line_->setText(QStringLiteral("help"));
        send();
    });
    left->addWidget(help);
    left->addStretch(1);
    row->addLayout(left);

    auto* group =
        withId(new QGroupBox(QString::fromUtf8("Zobrazenie príkladu príkazu"), box), kExampleGroup);
    auto* groupLayout = new QVBoxLayout(group);
    examples_ = withId(new QListWidget(group), kExampleList);
    examples_->setFont(consoleFont());
    examples_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tall enough for the longest example list whole: no scroll bar for six
    // lines while the page has room.
    std::size_t mostLines = 1;
    for (const ConsoleTemplate& entry : consoleTemplates())
        mostLines = std::max(mostLines, entry.lines.size());
    // The height is the font height times (most lines + 1), plus both frames, plus 8. For example,
    // with 6 lines, 20-pixel rows and a 1-pixel frame: 20*7+2+8 = 150.
    examples_->setMinimumHeight(examples_->fontMetrics().height() *
                                    static_cast<int>(mostLines + 1) +
                                2 * examples_->frameWidth() + 8);
    examples_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(examples_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { takeExample(item, false); });
    // Clicking the item that is already current emits no currentItemChanged, so itemClicked also
    // fills the line.
    connect(examples_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { takeExample(item, false); });
    // A double-click fills the line and sends it at once.
    connect(examples_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { takeExample(item, true); });
    groupLayout->addWidget(examples_);
    row->addWidget(group, 1);
    return box;
}

bool ConsolePage::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the command line are handled here; everything else goes the usual way.
    if (watched != line_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        send();
        return true;
    // Escape is consumed and goes no further.
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Up:
        // The history holds CP1250 text, which fromCp converts for the field.
        line_->setText(fromCp(session_.history().older()));
        return true;
    case Qt::Key_Down:
        line_->setText(fromCp(session_.history().newer()));
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ConsolePage::send() {
    const QString typed = line_->text();
    // The field is emptied before sending, so the text is gone also when it is refused.
    line_->clear();
    // toCp can lose characters; the round trip on the next line detects that by comparing with the
    // typed text.
    const std::string text = toCp(typed);
    // A character code page 1250 lacks would reach the printer as another one.
    if (fromCp(text) != typed)
        session_.refuse(text, kConsoleSyntaxError,
                        cpText("Riadok obsahuje znaky, ktoré tlačiareň nepozná (kódová stránka "
                               "1250); nič nebolo odoslané."));
    else
        session_.send(text, this);
    // Runs after both the refusal and the send, since both add lines to the transcript.
    showTranscript();
    line_->setFocus();
}

void ConsolePage::chooseTemplate(int index) {
    const auto all = consoleTemplates();
    examples_->clear();
    // An index outside the list leaves the examples empty and the command line unchanged.
    if (index < 0 || index >= static_cast<int>(all.size()))
        return;
    const ConsoleTemplate& chosen = all[static_cast<std::size_t>(index)];
    // A TAB cannot be seen in a list or an edit: the lines show "<HT>".
    for (const char* example : chosen.lines)
        examples_->addItem(QString::fromStdString(writeConsoleEscapes(example)));
    // A one-line template fills the command line with its escaped form; item(0) exists because
    // that line was just added. With several lines, the command line is emptied and the lines are
    // only listed.
    line_->setText(chosen.lines.size() == 1 ? examples_->item(0)->text() : QString());
}

void ConsolePage::takeExample(QListWidgetItem* item, bool sendNow) {
    // currentItemChanged passes null when chooseTemplate clears the list.
    if (item == nullptr)
        return;
    // The text holds escapes such as "<HT>"; the session expands them when sending.
    line_->setText(item->text());
    if (sendNow)
        send();
}

void ConsolePage::showTranscript() {
    model_->refresh();
    transcript_->scrollToBottom();
}

QWidget* createConsolePage(QWidget* parent) {
    return new ConsolePage(parent);
}

} // namespace parvel
