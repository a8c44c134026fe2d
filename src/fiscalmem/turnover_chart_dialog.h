#pragma once
// "Graf obratu": the daily closings of the record buffer as a chart, the
// turnover of each day with its VAT groups stacked and the day's receipt
// count as a line on its own axis; the whole stretch, a year or a month;
// the day under the mouse with its values. Saved as a PNG picture, or printed
// through the same print dialog as the fiscal summary.
//
// It reads the buffer the viewer shows (nothing from the printer); the
// buffer must not change while the dialog is open (the viewer is modal).

#include "fiscalmem/turnover_days.h"
#include "widgets/file_dialogs_ui.h"

#include <QColor>
#include <QDialog>
#include <QPointF>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QGraphicsLineItem;
class QLineSeries;
class QPainter;
class QLabel;
class QValueAxis;

namespace parvel {

class FmRecordBuffer;
class StackedBands;

namespace turnover_chart {
constexpr const char* kResource = "turnoverChartDialog";
constexpr const char* kScale = "turnoverScale";
constexpr const char* kPeriod = "turnoverPeriod";
constexpr const char* kChart = "turnoverChart";
constexpr const char* kHover = "turnoverHover";
constexpr const char* kNote = "turnoverNote";
constexpr const char* kSavePng = "turnoverSavePng";
constexpr const char* kPrint = "turnoverPrint";
constexpr const char* kClose = "turnoverClose";

// The series' names: the groups' tops (each the sum of the groups up to it),
// then the receipts' line.
QString groupSeriesName(int group); // group from 1
QString receiptSeriesName();

// The print dialog could not be shown: the code of every PC printout's.
constexpr int kPrintDialogFailed = parvel::kPrintDialogFailed;
constexpr int kSaveFailed = 3340;  // the picture could not be written
constexpr int kPrintFailed = 3341; // the PC printer did not take the chart
} // namespace turnover_chart

class TurnoverChartDialog : public QDialog {
    Q_OBJECT
public:
    TurnoverChartDialog(QWidget* owner, const FmRecordBuffer& buffer);

    const TurnoverDays& days() const { return days_; }
    QChart* chart() const { return chart_; }
    QChartView* chartView() const { return view_; }

    // Zooms to the whole stretch, or to period `index` of a year's or a
    // month's list (as the two combo boxes do).
    void zoom(TurnoverScale scale, int index = 0);
    // The days the chart shows now.
    DaySpan shownDays() const { return shown_; }

    // Shows the values of the day under `viewPosition` (a point of the chart
    // view); false, and no values, when no day is there.
    bool hoverAt(QPointF viewPosition);
    QString hoverText() const;
    // The text shown for day `index` of days().
    QString dayText(std::size_t index) const;

    // The chart as a PNG picture of the view's size; false when it could not
    // be written (the previous file, if any, stays).
    bool savePng(const QString& path);

    // Draws the shown days' stacked groups into `plot` (chart coordinates).
    void paintBands(QPainter* painter, const QRectF& plot) const;

private:
    void build();
    void scaleChosen(int scale);
    void periodChosen(int index);
    void askAndSavePng();
    void updateFills();
    void print();

    TurnoverDays days_;
    std::vector<TurnoverPeriod> periods_;
    TurnoverScale scale_ = TurnoverScale::All;
    DaySpan shown_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QDateTimeAxis* axisX_ = nullptr;
    QValueAxis* axisTurnover_ = nullptr;
    QValueAxis* axisReceipts_ = nullptr;
    QComboBox* scaleChoice_ = nullptr;
    QComboBox* periodChoice_ = nullptr;
    QLabel* hover_ = nullptr;
    QGraphicsLineItem* marker_ = nullptr; // the hovered day across the plot
    std::vector<QLineSeries*> groupLines_; // the used groups' tops, lowest first
    std::vector<QColor> groupColours_;
    StackedBands* bands_ = nullptr;
};

// The day's noon in local time as the chart's x value (milliseconds).
qint64 chartTimeOf(const TurnoverDay& day);
// The other way round: a chart x value as a day number with its fraction.
double dayNumberAt(double chartTime);

} // namespace parvel
