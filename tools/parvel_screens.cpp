// parvel-screens: pictures of Parvel's windows, for a look without a display.
//
//   parvel-screens --out DIR          builds the real main window in the current
//                                     folder (its Parvel.db, its NEWS.txt), shows
//                                     every tab page (read from the printer) and the
//                                     dialogs of the menu, and saves one PNG of
//                                     each into DIR
//   parvel-screens --ethernet ADDR    points Parvel.db in the current folder at a
//                                     printer on Ethernet (used by ./run)

#include "app/about_box.h"
#include "app/main_window.h"
#include "app/news_box.h"
#include "app/slovak_locale_ui.h"
#include "config/config_layouts.h"
#include "config/configuration_set.h"
#include "config/fiscal_summary_dialog.h"
#include "config/line_editor_dialog.h"
#include "config/settings_wizard_dialog.h"
#include "config/vat_editor_dialog.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_viewer_dialog.h"
#include "fiscalmem/turnover_chart_dialog.h"
#include "jobs/job_engine.h"
#include "journal/journal_answers.h"
#include "journal/journal_jobs.h"
#include "journal/journal_view_dialog.h"
#include "journal/records_page.h"
#include "service/console_page.h"
#include "service/logo_page.h"
#include "service/logo_preview_dialog.h"
#include "service/service_events_dialog.h"
#include "store/connection_settings_dialog.h"
#include "store/login_dialog.h"
#include "store/password_dialog.h"
#include "store/settings_store.h"
#include "widgets/file_dialogs_ui.h"
#include "widgets/messages_ui.h"
#include "widgets/page_helpers_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The button that reads a page's values from the printer, pressed before its
// picture is taken so that the picture shows what the printer answered.
struct ReadButton {
    int page;
    int button;
};
constexpr ReadButton kReadButtons[] = {{301, 1087}, {305, 1083}, {302, 1125},
                                       {300, 1114}, {300, 1116}, {304, 1145},
                                       {303, 1137}};

void readFromPrinter(QWidget* page) {
    for (const ReadButton& read : kReadButtons) {
        if (page->objectName() != QString::number(read.page)) {
            continue;
        }
        auto* button = page->findChild<QAbstractButton*>(QString::number(read.button));
        if (button != nullptr && button->isEnabled()) {
            button->click();
        }
    }
}

// Clicks the button with control id `id` on `parent`, if it is there.
void clickId(QWidget* parent, int id) {
    if (auto* button = parent->findChild<QAbstractButton*>(QString::number(id))) {
        button->click();
    }
}

// The states of the pages worth a picture of their own, after the plain
// pages: a resource, the clicks that lead there, and the picture's name.
struct PageState {
    int page;
    std::vector<int> clicks;
    const char* name;
};
const PageState kPageStates[] = {
    {305, {1101}, "status-help"},
    {305, {1083}, "status-values"},
    {302, {1127}, "closings-daily"},
    {302, {1128, 1133}, "closings-interval-dates"},
    {301, {1089}, "general-serial-unlocked"},
    {303, {1044, 1048, 1088}, "records-journals-browser"},
};
// A few lines typed into the console, so that its picture shows answers.
void typeIntoConsole(QWidget* page) {
    if (page->objectName() != QString::number(parvel::console_page::kResource)) {
        return;
    }
    auto* line =
        page->findChild<QLineEdit*>(QString::number(parvel::console_page::kCommandLine));
    if (line == nullptr) {
        return;
    }
    for (const char* typed : {"CONNECT<HT>REQ", "gP<HT>REQ<HT>7", "gIR<HT>REQ<HT>1", "gP REQ 7",
                              "help", "DISCONNECT<HT>REQ"}) {
        line->setText(QString::fromUtf8(typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(line, &enter);
    }
}

// Picks row `index` of the service events dialog's list, as a click does.
void chooseServiceEvent(parvel::ServiceEventsDialog& dialog, int index) {
    auto* list = dialog.findChild<QComboBox*>(
        QString::number(parvel::service_events_dialog::kEventList));
    if (list != nullptr) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
}

int pointAtPrinter(const char* address) {
    const bool ok = parvel::settings::setConnectionType(2) &&
                    parvel::settings::setNetworkAddress(address) &&
                    parvel::settings::startupCheck() == 1;
    if (!ok) {
        std::fprintf(stderr, "parvel-screens: cannot write Parvel.db in %s\n",
                     QDir::currentPath().toLocal8Bit().constData());
    }
    return ok ? 0 : 1;
}

bool save(QWidget* window, const QDir& out, const QString& name) {
    window->show();
    QApplication::processEvents();
    const QString file = out.filePath(name + QStringLiteral(".png"));
    if (!window->grab().save(file)) {
        std::fprintf(stderr, "parvel-screens: cannot write %s\n", file.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", file.toLocal8Bit().constData());
    return true;
}

// Runs `code` on the set in the job data; false when it did not reach the printer.
bool runJob(QWidget* window, int code) {
    parvel::JobState& job = parvel::GetJobState();
    job.jobCode = code;
    job.quiet = 1;
    parvel::RunJob(window);
    if (!parvel::jobSucceeded()) {
        std::fprintf(stderr, "parvel-screens: job %d did not reach the printer\n", code);
        return false;
    }
    return true;
}

// The settings wizard with what the printer holds, and the line and VAT
// editors, offline (as the wizard opens them) and online.
bool saveEditors(QWidget* window, const QDir& out) {
    using namespace parvel;
    bool ok = true;
    WizardStartDialog start(window);
    ok = save(&start, out, QStringLiteral("wizard-start")) && ok;
    start.hide();
    auto& set = jobDataAs<ConfigurationSet>(jobState());
    resetToNewSet(set);
    if (!runJob(window, 36))
        return false;
    WizardEditorDialog editor(window);
    ok = save(&editor, out, QStringLiteral("wizard-editor")) && ok;
    editor.hide();

    std::vector<std::string> lines;
    for (int i = 0; i < 9; ++i)
        lines.emplace_back(fieldView(set.headerLine[i]));
    std::vector<VatItem> rates;
    for (int i = 0; i < 7; ++i)
        rates.push_back({set.vatRate[i], set.vatFlag[i]});
    LineEditorDialog offlineLines(window, TextLogo::Header, true, lines);
    ok = save(&offlineLines, out, QStringLiteral("line-editor-offline")) && ok;
    offlineLines.hide();
    VatEditorDialog offlineRates(window, true, rates);
    ok = save(&offlineRates, out, QStringLiteral("vat-editor-offline")) && ok;
    offlineRates.hide();

    if (!runJob(window, 21))
        return false;
    const auto& list = jobDataAs<LineList>(jobState());
    lines.clear();
    for (int i = 0; i < list.lineCount && i < kMaxTextLines; ++i)
        lines.emplace_back(fieldView(list.line[i]));
    LineEditorDialog onlineLines(window, TextLogo::Trailer, false, lines);
    ok = save(&onlineLines, out, QStringLiteral("line-editor-online")) && ok;
    onlineLines.hide();
    if (!runJob(window, 27))
        return false;
    rates.clear();
    for (int i = 0; i < set.vatCount && i < kMaxVatRates; ++i)
        rates.push_back({set.vatRate[i], set.vatFlag[i]});
    VatEditorDialog onlineRates(window, false, rates);
    ok = save(&onlineRates, out, QStringLiteral("vat-editor-online")) && ok;
    onlineRates.hide();
    return ok;
}

// The turnover chart of the closings just read: every day, then one month with
// the mouse over a day.
bool saveTurnoverChart(QWidget* page, const QDir& out) {
    parvel::TurnoverChartDialog chart(page, parvel::fmBuffer());
    bool ok = save(&chart, out, QStringLiteral("turnover-chart"));
    const auto& days = chart.days().days;
    if (days.empty()) {
        std::fprintf(stderr, "parvel-screens: the printer has no daily closings\n");
        return false;
    }
    const auto months = parvel::turnoverPeriods(chart.days(), parvel::TurnoverScale::Month);
    chart.zoom(parvel::TurnoverScale::Month, static_cast<int>(months.size()) - 1);
    QApplication::processEvents();
    const parvel::DaySpan shown = chart.shownDays();
    const std::size_t day = shown.begin + (shown.end - shown.begin) / 2;
    QAbstractSeries* series = chart.chart()->series().value(0);
    const QPointF at = chart.chart()->mapToPosition(
        QPointF(static_cast<qreal>(parvel::chartTimeOf(days[day])), 0.0), series);
    chart.hoverAt(chart.chartView()->mapFromScene(chart.chart()->mapToScene(at - QPointF(0, 40))));
    ok = save(&chart, out, QStringLiteral("turnover-chart-month")) && ok;
    chart.hide();
    return ok;
}

// The fiscal-memory viewer as page 303 opens it: read from the printer, on the
// daily closings alone and on all tables.
bool saveViewers(QWidget* page, const QDir& out) {
    auto* choice = page->findChild<QComboBox*>(QString::number(parvel::records_page::kFmTable));
    if (choice == nullptr) {
        return true;
    }
    bool ok = true;
    const struct {
        int comboPosition;
        const char* name;
    } views[] = {{5, "fm-viewer-5"}, {0, "fm-viewer-all"}};
    for (const auto& view : views) {
        choice->setCurrentIndex(view.comboPosition);
        parvel::JobState& job = parvel::GetJobState();
        job.jobCode = parvel::kFmReadJob;
        job.quiet = 1;
        parvel::RunJob(page);
        if (parvel::jobSucceeded()) {
            parvel::FmViewerDialog viewer(page, view.comboPosition > 0 ? view.comboPosition - 1 : 0,
                                          view.comboPosition > 0);
            ok = save(&viewer, out, QString::fromLatin1(view.name)) && ok;
            viewer.hide();
            if (view.comboPosition == 5) {
                ok = saveTurnoverChart(page, out) && ok;
            }
        }
        parvel::fmRelease();
    }
    choice->setCurrentIndex(0);
    return ok;
}

// The journal view of the first document that the browser of page 303 lists
// (after "records-journals-browser" loaded the list).
bool saveJournalView(QWidget* page, const QDir& out) {
    auto* list =
        page->findChild<QComboBox*>(QString::number(parvel::records_page::kDocumentList));
    if (list == nullptr || list->count() < 2) {
        std::fprintf(stderr, "parvel-screens: the journal's document list is empty\n");
        return false;
    }
    list->setCurrentIndex(1);
    const auto range = parvel::journal::documentRange(list->currentText().toStdString());
    if (!range) {
        return false;
    }
    const parvel::DocumentLinesJobData lines{range->first, range->last};
    parvel::JobState& job = parvel::GetJobState();
    parvel::jobDataAs<parvel::DocumentLinesJobData>(job) = lines;
    job.jobCode = parvel::kDocumentLinesJob;
    job.quiet = 1;
    parvel::RunJob(page);
    if (!parvel::jobSucceeded()) {
        std::fprintf(stderr, "parvel-screens: the document's lines could not be read\n");
        return false;
    }
    const std::vector<std::string>& text = parvel::documentLines();
    parvel::JournalViewDialog view(page, text, lines);
    bool ok = save(&view, out, QStringLiteral("journal-view"));
    // Ctrl+F and a word of a line below the top, typed in small letters;
    // a word with a diacritic sign where there is one.
    auto* find = view.findChild<QLineEdit*>(QString::fromLatin1(parvel::journal_view::kFind));
    QString word;
    QString plainWord;
    for (std::size_t i = text.size() * 2 / 3; i < text.size() && word.isEmpty(); ++i) {
        for (const QString& token : parvel::fromCp(text[i]).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.size() < 4 || !token.at(0).isLetter()) {
                continue;
            }
            const bool diacritic = std::any_of(token.begin(), token.end(),
                                               [](QChar c) { return c.unicode() > 0x7F; });
            if (diacritic) {
                word = token.toLower();
                break;
            }
            if (plainWord.isEmpty()) {
                plainWord = token.toLower();
            }
        }
    }
    if (word.isEmpty()) {
        word = plainWord;
    }
    if (find == nullptr || word.isEmpty()) {
        std::fprintf(stderr, "parvel-screens: no word to find in the journal view\n");
        return false;
    }
    QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(&view, &ctrlF);
    find->setText(word);
    view.findNext();
    ok = save(&view, out, QStringLiteral("journal-view-find")) && ok;
    view.hide();
    return ok;
}

// The file dialog of "Zapísať logo" answered with a picture made here.
class LogoFileAnswer : public parvel::FileDialogs {
public:
    explicit LogoFileAnswer(QString path) : path_(std::move(path)) {}
    std::optional<QString> openFile(QWidget*, const parvel::FileDialogRequest&) override {
        return path_;
    }
    std::optional<QString> saveFile(QWidget*, const parvel::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> pickFolder(QWidget*, const parvel::FileDialogRequest&) override {
        return std::nullopt;
    }
    parvel::PrintSetup setUpPrinter(QWidget*, QPrinter&) override {
        return parvel::PrintSetup::Cancelled;
    }

private:
    QString path_;
};

// A logo with a name, a frame and a grey ramp: the ramp shows where the
// printer's black ends.
QImage sampleLogo() {
    QImage image(320, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRoundedRect(QRectF(2, 2, 316, 92), 12, 12);
    QLinearGradient ramp(QPointF(16, 0), QPointF(304, 0));
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(QRectF(16, 68, 288, 16), ramp);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(QRectF(0, 8, 320, 56), Qt::AlignCenter, QStringLiteral("PARVEL"));
    return image;
}

// "Zapísať logo" with its preview, then "Naprogramovať logá" on the logo page.
bool saveLogoPreview(QWidget* window, QWidget* page, const QDir& out) {
    QTemporaryDir dir;
    const QString bitmap = dir.filePath(QStringLiteral("logo.bmp"));
    if (!dir.isValid() || !sampleLogo().save(bitmap, "BMP")) {
        std::fprintf(stderr, "parvel-screens: cannot write the sample logo\n");
        return false;
    }
    LogoFileAnswer answer(bitmap);
    parvel::FileDialogs* previous = parvel::setFileDialogs(&answer);
    bool previewSaved = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr ||
            modal->objectName() != QLatin1String(parvel::logo_preview::kResource)) {
            return;
        }
        watcher.stop();
        previewSaved = save(modal, out, QStringLiteral("logo-preview"));
        if (auto* write = modal->findChild<QPushButton*>(
                QString::fromLatin1(parvel::logo_preview::kWrite))) {
            write->click();
        }
    });
    watcher.start(50);
    clickId(page, parvel::logo_page::kWriteLogo);
    parvel::setFileDialogs(previous);
    clickId(page, parvel::logo_page::kProgramLogos);
    const bool programmed = save(window, out, QStringLiteral("logo-programmed"));
    return previewSaved && programmed;
}

int takeScreens(const QString& folder) {
    QDir out(folder);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "parvel-screens: cannot create %s\n",
                     folder.toLocal8Bit().constData());
        return 1;
    }
    parvel::useSlovakLocale();
    parvel::installUiHooks();
    parvel::installConnectionSettingsLauncher();
    // Nobody is there to answer: any modal dialog (a login, a message) is
    // closed, but the progress dialog of a running job ends by itself.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() != QLatin1String("401") &&
            modal->objectName() != QLatin1String(parvel::logo_preview::kResource)) {
            modal->close();
        }
    });
    closer.start(200);

    parvel::settings::load();
    if (!parvel::settings::unreadableReason().empty()) {
        std::fprintf(stderr, "parvel-screens: Parvel.db in %s cannot be read\n",
                     QDir::currentPath().toLocal8Bit().constData());
        return 1;
    }
    parvel::settings::startupCheck();
    parvel::MainWindow window(false);
    if (const auto exitCode = window.initialise()) {
        std::fprintf(stderr, "parvel-screens: the main window ended at start with %d\n", *exitCode);
        return 1;
    }
    window.resize(window.sizeHint().expandedTo(window.size()));
    bool ok = true;
    QTabWidget* tabs = window.tabControl();
    if (tabs->count() == 0) {
        ok = save(&window, out, QStringLiteral("main")) && ok;
    }
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        readFromPrinter(tabs->widget(i));
        typeIntoConsole(tabs->widget(i));
        ok = save(&window, out,
                  QStringLiteral("main-%1-%2").arg(i).arg(tabs->widget(i)->objectName())) &&
             ok;
    }
    // The same pages in a window as large as the screen: a page must use the
    // room, not leave half of it empty.
    const QSize usual = window.size();
    window.resize(window.screen()->availableSize());
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        ok = save(&window, out,
                  QStringLiteral("large-%1-%2").arg(i).arg(tabs->widget(i)->objectName())) &&
             ok;
    }
    window.resize(usual);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->objectName() == QString::number(parvel::records_page::kResource)) {
            tabs->setCurrentIndex(i);
            ok = saveViewers(tabs->widget(i), out) && ok;
        }
    }
    for (const PageState& state : kPageStates) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->objectName() != QString::number(state.page)) {
                continue;
            }
            tabs->setCurrentIndex(i);
            for (int id : state.clicks) {
                clickId(tabs->widget(i), id);
            }
            ok = save(&window, out, QString::fromLatin1(state.name)) && ok;
            if (state.page == parvel::records_page::kResource) {
                ok = saveJournalView(tabs->widget(i), out) && ok;
            }
        }
    }
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->objectName() == QString::number(parvel::logo_page::kResource)) {
            tabs->setCurrentIndex(i);
            ok = saveLogoPreview(&window, tabs->widget(i), out) && ok;
        }
    }
    // The calendar of the first date picker: Slovak whatever the desktop says.
    if (auto* picker = window.findChild<QDateEdit*>(QStringLiteral("1135"))) {
        QCalendarWidget* calendar = picker->calendarWidget();
        calendar->resize(calendar->sizeHint());
        const QString file = out.filePath(QStringLiteral("calendar.png"));
        ok = calendar->grab().save(file) && ok;
        std::printf("%s\n", file.toLocal8Bit().constData());
    }
    parvel::LoginDialog login(&window);
    ok = save(&login, out, QStringLiteral("login")) && ok;
    login.hide();
    parvel::PasswordDialog password(&window);
    ok = save(&password, out, QStringLiteral("password-change")) && ok;
    password.hide();
    parvel::ConnectionSettingsDialog connection(&window);
    ok = save(&connection, out, QStringLiteral("connection-settings")) && ok;
    connection.hide();
    parvel::AboutBox about(&window);
    ok = save(&about, out, QStringLiteral("about")) && ok;
    about.hide();
    parvel::NewsBox news(&window);
    ok = save(&news, out, QStringLiteral("news")) && ok;
    news.hide();
    // The fiscal summary of what the printer holds, in both of its modes.
    parvel::JobState& job = parvel::GetJobState();
    job.jobCode = 29;
    parvel::RunJob(&window);
    if (parvel::jobSucceeded()) {
        const auto& set = parvel::jobDataAs<parvel::ConfigurationSet>(job);
        parvel::FiscalSummaryDialog view(&window, parvel::SummaryMode::View, set);
        ok = save(&view, out, QStringLiteral("fiscal-summary-view")) && ok;
        view.hide();
        parvel::FiscalSummaryDialog confirm(&window, parvel::SummaryMode::Confirm, set);
        ok = save(&confirm, out, QStringLiteral("fiscal-summary-confirm")) && ok;
        confirm.hide();
    } else {
        std::fprintf(stderr, "parvel-screens: the printer's configuration could not be read\n");
        ok = false;
    }
    ok = saveEditors(&window, out) && ok;
    parvel::ServiceEventsDialog events(&window);
    ok = save(&events, out, QStringLiteral("service-events-empty")) && ok;
    chooseServiceEvent(events, 1);
    ok = save(&events, out, QStringLiteral("service-events")) && ok;
    events.hide();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--ethernet") == 0) {
        return pointAtPrinter(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--out") == 0) {
        QApplication app(argc, argv);
        return takeScreens(QString::fromLocal8Bit(argv[2]));
    }
    std::fprintf(stderr, "usage: parvel-screens --out DIR | --ethernet HOST[:PORT]\n");
    return 2;
}
