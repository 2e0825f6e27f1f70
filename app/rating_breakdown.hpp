// The rating breakdown of one race: every runner with the figures its rating
// was made from, as the tip engine worked them out, a bar per runner that
// shows the rating's three terms, and the explanation of the ratings and
// the Win figure. Shown by the meeting tips window and the main window.
#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <vector>

#include "app/value_calculator.hpp"
#include "record/chance_record.hpp"
#include "tips/race_report.hpp"

namespace placewise {

// What the bar of one runner shows: the three terms of its rating (each
// drawn from 0; a term below 0 adds nothing), against the longest bar of
// the field. A scratched runner is drawn greyed at full length.
struct RatingBar {
  float form = 0.0f, weight = 0.0f, barrier = 0.0f;
  float longest = 0.0f;  // the largest sum of drawn terms among the runners not scratched
  bool scratched = false;
  bool tipped = false;
};

class RatingBreakdownModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column {
    Number, Name, Scratched, Form, FormFigure, Weight, WeightKg, WeightTerm,
    Barrier, BarrierFigure, Rating, Bar, RatingRank, Win, Chance, PlaceChance, Price, ColumnCount
  };
  // The column's RatingBar, for the delegate that draws it.
  static constexpr int BarRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  // The runners of a race and the breakdown the tip engine gave for them.
  void setRace(const RaceReport& report);
  void clear();
  // The runner's chances (none when it has none) and why the race has none.
  std::optional<RunnerChance> chanceAt(int row) const;
  const ShownChances& chances() const { return chances_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QVariant display(int row, int column) const;
  const RunnerRating* rating(int row) const;

  const RunnerChance* chance(int row) const;

  std::vector<RunnerRow> runners_;
  RaceBreakdown breakdown_;
  ShownChances chances_;
  float longestBar_ = 0.0f;
};

// Draws the Bar column: the form term, the weight term and the barrier term
// end to end, the shorter the better.
class RatingBarDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The colours of the bar's three terms, also used by its legend.
QColor formTermColour();
QColor weightTermColour();
QColor barrierTermColour();

// A race's title line, the breakdown table and the explanation paragraph.
class RatingBreakdownView : public QWidget {
  Q_OBJECT
 public:
  explicit RatingBreakdownView(QWidget* parent = nullptr);

  // A race's runners and figures, under `title`; `reason`, when not empty,
  // says why it has no tips.
  void showRace(const QString& title, const RaceReport& report, const QString& reason = {});
  // No race: only `message` (nothing selected, still loading, why it failed).
  void showMessage(const QString& title, const QString& message);

  QLabel* lblRace = nullptr;
  QLabel* lblReason = nullptr;
  QTableView* tblBreakdown = nullptr;
  QLabel* lblExplanation = nullptr;
  ValueCalculator* valueCalculator = nullptr;
  RatingBreakdownModel* model() const { return model_; }

 private:
  void priceSelectedRunner();

  RatingBreakdownModel* model_ = nullptr;
};

// How the ratings and the Win figure are made, for a "Win" header's tooltip.
QString ratingExplanationText();

// A read-only table of whole rows, one selected at a time, one text line a
// row; Tab leaves it and Ctrl+C copies the selected row with the headers.
void setUpRowTable(QTableView* table);

}  // namespace placewise

Q_DECLARE_METATYPE(placewise::RatingBar)
