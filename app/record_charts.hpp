// A line chart of the record window: races with results along the bottom
// and a figure up the side. Its ticks are round and as many as its size
// has room for, so their labels never crowd or repeat; an empty chart says
// so in a sentence in place of bare axes. It keeps its title, axes and
// legend readable down to its minimum size.
#pragma once

#include <QString>
#include <QtCharts/QChartView>
#include <vector>

QT_FORWARD_DECLARE_CLASS(QGraphicsSimpleTextItem)
QT_FORWARD_DECLARE_CLASS(QValueAxis)

namespace placewise {

class RecordChart : public QChartView {
  Q_OBJECT
 public:
  // One line: a value per race with a result, from the first on.
  struct Line {
    QString name;
    std::vector<double> values;
  };
  struct Figures {
    QString title, unit;
    double finestStep = 1.0;  // the finest tick step the unit reads in
    std::vector<Line> lines;
    QString emptyText;        // said when no line has a value
    // Said under the title of a chart of too few races to judge, whose
    // lines are then drawn in greys, each in its own pattern; empty when
    // the races are enough.
    QString tooFewText;
  };

  explicit RecordChart(QWidget* parent = nullptr);
  void showFigures(Figures figures);
  // The ticks each axis shows now, for tests: the round step and count.
  double xStep() const;
  double yStep() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitAxes();
  void placeEmptyText();

  Figures figures_;
  QValueAxis* xAxis_ = nullptr;
  QValueAxis* yAxis_ = nullptr;
  QGraphicsSimpleTextItem* emptyText_ = nullptr;
};

}  // namespace placewise
