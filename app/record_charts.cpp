// The record window's line charts: thinned series, round ticks fitted to
// the room, a sentence in place of an empty chart.
#include "app/record_charts.hpp"

#include <QGraphicsSimpleTextItem>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <limits>

#include "record/chart_axis.hpp"

namespace placewise {
namespace {

constexpr int kMostChartPoints = 1000;  // more points than pixels only cost drawing time

// The line with at most kMostChartPoints points, the last always kept.
QLineSeries* seriesOf(const RecordChart::Line& line) {
  auto* series = new QLineSeries;
  series->setName(line.name);
  const std::vector<double>& values = line.values;
  const std::size_t step = std::max<std::size_t>(1, values.size() / kMostChartPoints);
  for (std::size_t i = 0; i < values.size(); i += step) series->append(static_cast<double>(i + 1), values[i]);
  if (!values.empty() && (values.size() - 1) % step != 0)
    series->append(static_cast<double>(values.size()), values.back());
  return series;
}

// Grey lines, told apart by their pattern and shade.
void greyOut(const QList<QAbstractSeries*>& series) {
  const Qt::PenStyle patterns[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
  for (qsizetype k = 0; k < series.size(); ++k) {
    auto* line = qobject_cast<QLineSeries*>(series[k]);
    if (!line) continue;
    QPen pen(QColor(0x80, 0x80, 0x80).lighter(100 + 25 * static_cast<int>(k)));
    pen.setWidth(2);
    pen.setStyle(patterns[k % 3]);
    line->setPen(pen);
  }
}

void applyScale(QValueAxis* axis, const AxisScale& scale) {
  axis->setRange(scale.low, scale.high);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(scale.low);
  axis->setTickInterval(scale.step);
  axis->setMinorTickCount(0);
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(scale.decimals));
}

}  // namespace

// A chart is a picture: the keyboard passes it by, a screen reader reads
// its name and description.
RecordChart::RecordChart(QWidget* parent) : QChartView(parent) {
  setRenderHint(QPainter::Antialiasing);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setFocusPolicy(Qt::NoFocus);
  const QFontMetrics metrics(font());
  setMinimumSize(metrics.averageCharWidth() * 32, metrics.height() * 9);
}

void RecordChart::showFigures(Figures figures) {
  figures_ = std::move(figures);
  auto* chart = new QChart;
  chart->setTitle(figures_.title);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->legend()->setAlignment(Qt::AlignBottom);
  xAxis_ = new QValueAxis;
  yAxis_ = new QValueAxis;
  xAxis_->setTitleText(QStringLiteral("Races with results"));
  yAxis_->setTitleText(figures_.unit);
  chart->addAxis(xAxis_, Qt::AlignBottom);
  chart->addAxis(yAxis_, Qt::AlignLeft);
  bool any = false;
  for (const Line& line : figures_.lines) {
    QLineSeries* series = seriesOf(line);
    chart->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
    any = any || !line.values.empty();
  }
  if (!figures_.tooFewText.isEmpty()) {
    chart->setTitle(figures_.title + QStringLiteral("<br>") + figures_.tooFewText);
    greyOut(chart->series());
  }
  emptyText_ = nullptr;
  if (!any) {
    xAxis_->hide();
    yAxis_->hide();
    chart->legend()->hide();
    emptyText_ = new QGraphicsSimpleTextItem(figures_.emptyText, chart);
  }
  QChart* old = this->chart();
  setChart(chart);
  delete old;
  fitAxes();
  placeEmptyText();
}

double RecordChart::xStep() const { return xAxis_ ? xAxis_->tickInterval() : 0.0; }
double RecordChart::yStep() const { return yAxis_ ? yAxis_->tickInterval() : 0.0; }

void RecordChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  fitAxes();
  placeEmptyText();
}

// As many ticks as the labels have room for: along the bottom a label's
// width and three characters between labels, up the side two lines each.
void RecordChart::fitAxes() {
  if (!xAxis_ || !yAxis_) return;
  std::size_t races = 0;
  double least = std::numeric_limits<double>::infinity(), most = -least;
  for (const Line& line : figures_.lines) {
    races = std::max(races, line.values.size());
    for (double v : line.values) least = std::min(least, v), most = std::max(most, v);
  }
  if (races == 0) least = most = 0.0;
  const QFontMetrics metrics(xAxis_->labelsFont());
  const int chars = metrics.averageCharWidth();
  const int plotWidth = width() - chars * 12;
  const int plotHeight = height() - metrics.height() * 7;
  const int xLabel = metrics.horizontalAdvance(QString::number(races)) + chars * 3;
  applyScale(xAxis_, axisScale(0.0, static_cast<double>(std::max<std::size_t>(races, 1)),
                               std::max(2, plotWidth / std::max(1, xLabel)), 1.0));
  applyScale(yAxis_, axisScale(least, most, std::max(2, plotHeight / (metrics.height() * 2)), figures_.finestStep));
}

void RecordChart::placeEmptyText() {
  if (!emptyText_) return;
  const QRectF text = emptyText_->boundingRect();
  const QRectF area = chart()->rect();
  emptyText_->setPos(area.center() - QPointF(text.width() / 2, text.height() / 2));
}

}  // namespace placewise
