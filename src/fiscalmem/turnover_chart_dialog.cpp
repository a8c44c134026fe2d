/*
 * Draws the daily turnover of the closings table as a chart: for each day a stack of bars, one per
 * used tax group, plus a line for the receipt count on its own right axis. The group series are
 * invisible line series that carry the axes, legend and values, and StackedBands paints the bars
 * from them across the plot area kept current by updateFills. zoom() sets the scale and period,
 * and with them the shown day range, the axes and the period combo box. The hover view maps the
 * mouse to a day for the label, tooltip and dashed marker. The shown chart can also be saved as
 * PNG or printed.
 */
#include "fiscalmem/turnover_chart_dialog.h"

#include "cp1250.h"
#include "jobs/messages.h"
#include "widgets/file_dialogs_ui.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLineItem>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace parvel {

using namespace turnover_chart;

namespace {

// Milliseconds in a day; chart x values are milliseconds since the epoch.
constexpr qint64 kMsPerDay = 24 * 3600 * 1000;

// A group's colour: the same group keeps its colour in every zoom.
const QColor kGroupColours[kTurnoverGroups] = {
    QColor(0x3a, 0x6e, 0xa5), QColor(0xe0, 0x8e, 0x2b), QColor(0x4f, 0x9d, 0x4a),
    QColor(0xb8, 0x45, 0x45), QColor(0x7b, 0x5c, 0xa6), QColor(0x8c, 0x6d, 0x46),
    QColor(0x5f, 0x9e, 0xa0)};

// Amounts stay integer cents until display: 12345 gives 123.45.
double money(std::int64_t cents) {
    return static_cast<double>(cents) / 100.0;
}

QString moneyText(std::int64_t cents) {
    // Uses the default locale, so the decimal separator follows the user's settings.
    return QLocale().toString(money(cents), 'f', 2);
}

// The chart view, telling the dialog where the mouse is.
class HoverView : public QChartView {
public:
    HoverView(QChart* chart, std::function<void(QPointF, QPoint)> moved, QWidget* parent)
        : QChartView(chart, parent), moved_(std::move(moved)) {
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        // The callback runs before the base handler, with the position in view coordinates and the
        // global point the tooltip needs.
        moved_(event->position(), event->globalPosition().toPoint());
        QChartView::mouseMoveEvent(event);
    }

private:
    std::function<void(QPointF, QPoint)> moved_;
};

QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// The used groups of every shown day as a stack of bars, drawn as plain
// rectangles: Qt fills a band of a few thousand points as one polygon about
// a hundred times slower.
class StackedBands : public QGraphicsItem {
public:
    StackedBands(const TurnoverChartDialog* dialog, QGraphicsItem* parent)
        : QGraphicsItem(parent), dialog_(dialog) {}

    void setArea(const QRectF& area) {
        // prepareGeometryChange must come before boundingRect changes, or the scene keeps indexing
        // and repainting the old area.
        prepareGeometryChange();
        area_ = area;
        update();
    }
    QRectF boundingRect() const override { return area_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        // All drawing is done by the dialog, which holds the series and the shown day range.
        dialog_->paintBands(painter, area_);
    }

private:
    const TurnoverChartDialog* dialog_;
    QRectF area_;
};

QString turnover_chart::groupSeriesName(int group) {
    return QString::fromUtf8("%1. daňová skupina").arg(group);
}

QString turnover_chart::receiptSeriesName() {
    return QString::fromUtf8("Počet účteniek");
}

// Each day is placed at local noon, so its bar is centred between the day's midnights and an
// hour's shift still leaves it inside the same date.
qint64 chartTimeOf(const TurnoverDay& day) {
    return QDateTime(QDate(day.year, day.month, day.day), QTime(12, 0)).toMSecsSinceEpoch();
}

// The inverse of chartTimeOf, as a fractional day number: noon of a day gives its whole day
// number, 18:00 gives +0.25 and 06:00 gives -0.25.
double dayNumberAt(double chartTime) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(chartTime));
    const QDate date = at.date();
    const double fromNoon =
        static_cast<double>(at.time().msecsSinceStartOfDay() - 12 * 3600 * 1000) / kMsPerDay;
    return static_cast<double>(daysSinceEpoch(date.year(), date.month(), date.day())) + fromNoon;
}

TurnoverChartDialog::TurnoverChartDialog(QWidget* owner, const FmRecordBuffer& buffer)
    : QDialog(owner), days_(turnoverDays(buffer)) {
    setObjectName(QString::fromLatin1(kResource));
    setWindowTitle(QString::fromUtf8("Graf obratu"));
    build();
    // This first zoom fills the period combo box and sets every axis range.
    zoom(TurnoverScale::All);
    resize(900, 560);
}

void TurnoverChartDialog::build() {
    chart_ = new QChart;
    chart_->setTitle(QString::fromUtf8("Obrat podľa daňových skupín a počet účteniek po dňoch"));
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(QLocale());
    chart_->legend()->setAlignment(Qt::AlignBottom);

    axisX_ = new QDateTimeAxis;
    axisX_->setTitleText(QString::fromUtf8("Obchodný deň"));
    axisTurnover_ = new QValueAxis;
    axisTurnover_->setTitleText(QString::fromUtf8("Obrat"));
    axisTurnover_->setLabelFormat(QStringLiteral("%.0f"));
    axisReceipts_ = new QValueAxis;
    axisReceipts_->setTitleText(receiptSeriesName());
    axisReceipts_->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisTurnover_, Qt::AlignLeft);
    chart_->addAxis(axisReceipts_, Qt::AlignRight);

    // Each used group is a line at the groups below it with itself added;
    // the band under it is filled by updateFills() (Qt's own area series
    // takes about a second to draw for a few years of days).
    const std::size_t count = days_.days.size();
    // Each day's x value is computed once and shared by every group line and the receipts line.
    std::vector<qreal> times(count);
    for (std::size_t i = 0; i < count; ++i)
        times[i] = static_cast<qreal>(chartTimeOf(days_.days[i]));
    // A running sum per day: each group's point is its own amount on top of the groups before it,
    // so the last used group's line is the day's stacked total.
    std::vector<qreal> below(count, 0.0);
    // The bands item is a child of the chart, so it draws in the chart's coordinates.
    bands_ = new StackedBands(this, chart_);
    // Above the grid, under the axes and the series' lines.
    bands_->setZValue(2.5);
    for (int g = 0; g < kTurnoverGroups; ++g) {
        // A group that no day used gets no series; groupLines_ and groupColours_ stay
        // index-aligned for paintBands.
        if (!days_.groupUsed[static_cast<std::size_t>(g)])
            continue;
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = 0; i < count; ++i) {
            below[i] += money(days_.days[i].groupCents[static_cast<std::size_t>(g)]);
            points.append(QPointF(times[i], below[i]));
        }
        // The line carries the values and the legend; the bands show them.
        auto* line = new QLineSeries;
        line->setName(groupSeriesName(g + 1));
        line->replace(points);
        // With no pen the line itself is not drawn; only its legend marker shows, in the group's
        // colour set below.
        line->setPen(Qt::NoPen);
        chart_->addSeries(line);
        line->attachAxis(axisX_);
        line->attachAxis(axisTurnover_);
        for (QLegendMarker* marker : chart_->legend()->markers(line)) {
            marker->setBrush(kGroupColours[g]);
            marker->setPen(QPen(kGroupColours[g].darker(130)));
        }
        groupLines_.push_back(line);
        groupColours_.push_back(kGroupColours[g]);
    }
    QList<QPointF> receiptPoints;
    receiptPoints.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i)
        receiptPoints.append(QPointF(times[i], static_cast<qreal>(days_.days[i].receipts)));
    auto* receipts = new QLineSeries;
    receipts->setName(receiptSeriesName());
    receipts->replace(receiptPoints);
    QPen pen(Qt::black);
    pen.setWidthF(1.5);
    receipts->setPen(pen);
    chart_->addSeries(receipts);
    receipts->attachAxis(axisX_);
    receipts->attachAxis(axisReceipts_);
    // The bands follow the plot area whenever the chart is resized or its axes change size.
    connect(chart_, &QChart::plotAreaChanged, this, &TurnoverChartDialog::updateFills);

    view_ = new HoverView(
        chart_,
        [this](QPointF at, QPoint global) {
            // hoverAt updates the label and the marker itself; the tooltip repeats the label's
            // text.
            if (hoverAt(at))
                QToolTip::showText(global, hoverText(), view_);
            else
                QToolTip::hideText();
        },
        this);
    view_->setObjectName(QString::fromLatin1(kChart));
    // A vertical dashed line at the hovered day, drawn above every series by its z value.
    marker_ = new QGraphicsLineItem(chart_);
    QPen dashed(QColor(0x40, 0x40, 0x40));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidthF(1.0);
    marker_->setPen(dashed);
    marker_->setZValue(100);
    marker_->hide();
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(640, 380);

    scaleChoice_ = new QComboBox(this);
    scaleChoice_->setObjectName(QString::fromLatin1(kScale));
    scaleChoice_->addItems({QString::fromUtf8("Celé obdobie"), QString::fromUtf8("Rok"),
                            QString::fromUtf8("Mesiac")});
    periodChoice_ = new QComboBox(this);
    periodChoice_->setObjectName(QString::fromLatin1(kPeriod));
    periodChoice_->setMinimumContentsLength(14);
    // activated fires only on a user's choice, not on setCurrentIndex, so zoom() setting these
    // combos does not call back into zoom().
    connect(scaleChoice_, &QComboBox::activated, this, &TurnoverChartDialog::scaleChosen);
    connect(periodChoice_, &QComboBox::activated, this, &TurnoverChartDialog::periodChosen);

    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    auto* save = button("Uložiť ako PNG", kSavePng);
    auto* printButton = button("Tlač", kPrint);
    auto* close = button("Zatvoriť", kClose);
    connect(save, &QPushButton::clicked, this, &TurnoverChartDialog::askAndSavePng);
    connect(printButton, &QPushButton::clicked, this, &TurnoverChartDialog::print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    hover_ = new QLabel(this);
    hover_->setObjectName(QString::fromLatin1(kHover));
    hover_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* note = new QLabel(this);
    note->setObjectName(QString::fromLatin1(kNote));
    if (days_.days.empty())
        note->setText(QString::fromUtf8("V tabuľke nie je žiadna denná uzávierka s čitateľným dátumom."));
    else if (days_.unreadable > 0)
        note->setText(QString::fromUtf8("Uzávierky, ktoré sa nedali prečítať (nie sú v grafe): %1")
                          .arg(days_.unreadable));
    // The note is shown only when no day is readable or some closings could not be read.
    note->setVisible(!note->text().isEmpty());

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QString::fromUtf8("Zobraziť:"), this));
    controls->addWidget(scaleChoice_);
    controls->addWidget(periodChoice_);
    controls->addStretch(1);
    controls->addWidget(save);
    controls->addWidget(printButton);
    controls->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(view_, 1);
    layout->addWidget(hover_);
    layout->addWidget(note);
}

void TurnoverChartDialog::zoom(TurnoverScale scale, int index) {
    scale_ = scale;
    // periods_ and the combo box entries stay index-aligned, so a combo index selects
    // periods_[index].
    periods_ = turnoverPeriods(days_, scale);
    scaleChoice_->setCurrentIndex(static_cast<int>(scale));
    {
        // No signal of the period box is emitted while it is refilled.
        const QSignalBlocker quiet(periodChoice_);
        periodChoice_->clear();
        const QLocale locale;
        for (const TurnoverPeriod& period : periods_) {
            if (scale == TurnoverScale::All)
                periodChoice_->addItem(QString::fromUtf8("Všetky dni"));
            else if (period.month == 0)
                periodChoice_->addItem(QString::number(period.year));
            else
                periodChoice_->addItem(
                    capitalised(locale.standaloneMonthName(period.month, QLocale::LongFormat)) +
                    QLatin1Char(' ') + QString::number(period.year));
        }
        // Example: with 3 periods an index of 5 becomes 2 and -1 becomes 0; with no period it
        // becomes 0 and the combo shows nothing.
        index = std::clamp(index, 0, std::max(0, static_cast<int>(periods_.size()) - 1));
        periodChoice_->setCurrentIndex(periods_.empty() ? -1 : index);
    }
    periodChoice_->setEnabled(scale != TurnoverScale::All && periods_.size() > 1);

    // Without any readable day the chart shows an empty span of two days around today with axes
    // from 0 to 1, and paintBands draws nothing because shown_ is empty.
    if (periods_.empty()) {
        shown_ = {};
        updateFills();
        const QDate today = QDate::currentDate();
        axisX_->setRange(QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0)));
        axisTurnover_->setRange(0, 1);
        axisReceipts_->setRange(0, 1);
        return;
    }
    const TurnoverPeriod& period = periods_[static_cast<std::size_t>(index)];
    // shown_ is the range of days_ indexes within the period; paintBands and hoverAt use only
    // these.
    shown_ = daysWithin(days_, period.firstDay, period.lastDay);
    // Half a day on either side, so that the first and last days are whole.
    auto edge = [](std::int64_t dayNumber, int hour) {
        return QDateTime(QDate(1970, 1, 1).addDays(dayNumber), QTime(hour, 0));
    };
    // Example: a period from day n to day n + 30 spans 00:00 of the first day to 23:59:59 of the
    // last, half a day beyond the noon points at both ends.
    axisX_->setRange(edge(period.firstDay, 0), edge(period.lastDay, 23).addSecs(3599));
    switch (scale) {
    case TurnoverScale::Month:
        axisX_->setFormat(QStringLiteral("d.M."));
        // Example: a 3-day period (lastDay - firstDay = 2) gets 4 ticks, and any period of 7 days
        // or more gets 8.
        axisX_->setTickCount(std::min<int>(8, static_cast<int>(period.lastDay - period.firstDay) + 2));
        break;
    case TurnoverScale::Year:
        axisX_->setFormat(QStringLiteral("d.M."));
        axisX_->setTickCount(13);
        break;
    case TurnoverScale::All:
        axisX_->setFormat(QStringLiteral("d.M.yyyy"));
        axisX_->setTickCount(7);
        break;
    }
    marker_->hide();
    const TurnoverPeak peak = turnoverPeak(days_, shown_);
    // 5% headroom over the tallest shown stack, and at least 1 so that an all-zero period still
    // has a valid range; applyNiceNumbers then rounds the top out to tidy ticks.
    axisTurnover_->setRange(0, std::max(1.0, money(peak.cents) * 1.05));
    axisTurnover_->applyNiceNumbers();
    axisReceipts_->setRange(0, std::max<double>(1.0, static_cast<double>(peak.receipts) * 1.05));
    axisReceipts_->applyNiceNumbers();
    hover_->setText(QString::fromUtf8("Hodnoty dňa ukáže myš nad grafom."));
    updateFills();
}

void TurnoverChartDialog::updateFills() {
    // The bands cover exactly the plot area; setArea also schedules a repaint.
    bands_->setArea(chart_->plotArea());
}

void TurnoverChartDialog::paintBands(QPainter* painter, const QRectF& plot) const {
    if (groupLines_.empty() || shown_.begin >= shown_.end)
        return;
    // All group lines share the same axes, so the first one serves every position mapping.
    QAbstractSeries* axes = groupLines_.front();
    const qreal firstX = chart_->mapToPosition(groupLines_.front()->at(static_cast<int>(shown_.begin)), axes).x();
    // The day width in pixels: the distance between a day's x and the same x plus one day.
    const qreal dayWidth =
        chart_->mapToPosition(QPointF(groupLines_.front()->at(static_cast<int>(shown_.begin)).x() + kMsPerDay, 0.0), axes).x() -
        firstX;
    // A gap between days where there is room for one.
    const qreal width = dayWidth >= 4 ? dayWidth * 0.8 : std::max<qreal>(1.0, dayWidth);
    // The pixel y of value 0 is the floor of each stack.
    const qreal base = chart_->mapToPosition(QPointF(0.0, 0.0), axes).y();
    painter->save();
    painter->setClipRect(plot);
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = shown_.begin; i < shown_.end; ++i) {
        qreal below = base;
        // Each bar runs from the previous group's top to this group's top; min and max keep the
        // rectangle normalised whichever way the y axis points.
        for (std::size_t g = 0; g < groupLines_.size(); ++g) {
            const QPointF top = chart_->mapToPosition(groupLines_[g]->at(static_cast<int>(i)), axes);
            const QRectF bar(QPointF(top.x() - width / 2, std::min(top.y(), below)),
                             QPointF(top.x() + width / 2, std::max(top.y(), below)));
            painter->fillRect(bar, groupColours_[g]);
            below = top.y();
        }
    }
    painter->restore();
}

void TurnoverChartDialog::scaleChosen(int scale) {
    // The combo index doubles as the TurnoverScale value, clamped to the three items; a new scale
    // always starts at its first period.
    zoom(static_cast<TurnoverScale>(std::clamp(scale, 0, 2)), 0);
}

void TurnoverChartDialog::periodChosen(int index) {
    zoom(scale_, index);
}

// The label and tooltip text: the date, gross turnover, each used group's amount and the receipts.
// It ends with the number of closings when there were several that day, or the closing's number
// when there was one with a number above 0.
QString TurnoverChartDialog::dayText(std::size_t index) const {
    if (index >= days_.days.size())
        return {};
    const TurnoverDay& day = days_.days[index];
    QStringList parts;
    parts << QDate(day.year, day.month, day.day).toString(QStringLiteral("d.M.yyyy"));
    parts << QString::fromUtf8("obrat %1").arg(moneyText(day.grossCents));
    for (int g = 0; g < kTurnoverGroups; ++g)
        if (days_.groupUsed[static_cast<std::size_t>(g)])
            parts << QString::fromUtf8("%1. sk. %2").arg(g + 1).arg(moneyText(day.groupCents[static_cast<std::size_t>(g)]));
    parts << QString::fromUtf8("účtenky %1").arg(day.receipts);
    if (day.closings > 1)
        parts << QString::fromUtf8("uzávierky %1").arg(day.closings);
    else if (day.firstClosing > 0)
        parts << QString::fromUtf8("uzávierka č. %1").arg(day.firstClosing);
    return parts.join(QStringLiteral(" | "));
}

bool TurnoverChartDialog::hoverAt(QPointF viewPosition) {
    // The view position goes through the scene to chart coordinates before it is compared with the
    // plot area.
    const QPointF scenePoint = view_->mapToScene(viewPosition.toPoint());
    const QPointF chartPoint = chart_->mapFromScene(scenePoint);
    marker_->hide();
    if (!chart_->plotArea().contains(chartPoint)) {
        hover_->setText(QString::fromUtf8("Hodnoty dňa ukáže myš nad grafom."));
        return false;
    }
    // Any series serves the x mapping because all of them share the x axis; value(0) gives null on
    // an empty list.
    QAbstractSeries* series = chart_->series().value(0);
    const QPointF value = chart_->mapToValue(chartPoint, series);
    const auto index = dayNear(days_, dayNumberAt(value.x()), shown_);
    // No closing near that point: the label says so and the marker stays hidden.
    if (!index) {
        hover_->setText(QString::fromUtf8("V tento deň nebola uzávierka."));
        return false;
    }
    hover_->setText(dayText(*index));
    const QRectF plot = chart_->plotArea();
    const qreal x =
        chart_->mapToPosition(QPointF(static_cast<qreal>(chartTimeOf(days_.days[*index])), 0.0), series).x();
    marker_->setLine(x, plot.top(), x, plot.bottom());
    marker_->show();
    return true;
}

QString TurnoverChartDialog::hoverText() const {
    return hover_->text();
}

bool TurnoverChartDialog::savePng(const QString& path) {
    // The picture is the view as it is on screen, at its current size.
    const QPixmap picture = view_->grab();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    if (picture.isNull() || !file.open(QIODevice::WriteOnly))
        return false;
    if (!picture.save(&file, "PNG"))
        return false;
    return file.commit();
}

void TurnoverChartDialog::askAndSavePng() {
    const auto path = fileDialogs().saveFile(
        this, {QString::fromUtf8("Uložiť graf"), {QString::fromUtf8("Obrázok PNG (*.png)")},
               QStringLiteral("png"), {}});
    if (!path)
        return;
    if (!savePng(*path))
        ShowMessage(this, cpText("Chyba"), cpText("Graf sa nepodarilo uložiť."), kSaveFailed,
                    kMbIconWarning);
}

void TurnoverChartDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    // The page is set up before the printer choice is shown.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!choosePcPrinter(this, printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessage(this, cpText("Chyba"), cpText("Graf sa nepodarilo vytlačiť."), kPrintFailed,
                    kMbIconWarning);
        return;
    }
    // The chart as it is shown, spread over the page with its proportions.
    const QRect page = painter.viewport();
    // Example: a 900 by 500 view on a 9000 by 6000 page becomes 9000 by 5000, keeping its
    // proportions, placed at the page's top left.
    QSizeF size = QSizeF(view_->size()).scaled(QSizeF(page.size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF(page.left(), page.top()), size);
    // render draws the view's whole viewport scaled into the target rectangle.
    view_->render(&painter, target, view_->viewport()->rect());
    painter.end();
}

} // namespace parvel
