// The record window's table of races: the model over the report's races
// (date, meeting, race, track, the three tips, the finish, whether each tip
// placed) and the filter between it and the table, which sorts by any
// column and keeps the races of one track, one tip rank's columns, and the
// races whose tips placed or not; and the sorting of the breakdowns.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <vector>

#include "record/report.hpp"

namespace placewise {

class RecordRacesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { Date, Meeting, Race, Track, FirstTip, Finish = FirstTip + 3, FirstPlaced, ColumnCount = FirstPlaced + 3 };
  // What a column sorts by: the date as written, numbers as numbers, a
  // tip by its name, placed before not placed before no result.
  static constexpr int SortRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;
  void setRaces(std::vector<RaceLine> races, const PlaceTerms& terms);
  const std::vector<RaceLine>& races() const { return races_; }
  const PlaceTerms& terms() const { return terms_; }
  // Whether tip `rank` (0 to 2) of the race at `row` placed; nothing
  // without a result.
  std::optional<bool> placed(int row, int rank) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QVariant display(const RaceLine& race, int column, int row) const;
  QVariant sortKey(const RaceLine& race, int column, int row) const;

  std::vector<RaceLine> races_;
  PlaceTerms terms_;
};

// Which races the table keeps by how the chosen tips did.
enum class PlacedChoice { Any, Placed, NotPlaced, NoResult };

class RecordRacesFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit RecordRacesFilter(RecordRacesModel* races, QObject* parent = nullptr);

  // An empty track keeps every track.
  void setTrack(const QString& track);
  // 0 for the three tips together, else 1 to 3 for one tip rank.
  void setTipRank(int rank);
  int tipRank() const { return tipRank_; }
  // With one tip rank, that tip placed or not; with the three, any of them
  // placed, or none did.
  void setOutcome(PlacedChoice outcome);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  bool outcomeFits(int row) const;

  const RecordRacesModel* races_;
  QString track_;
  int tipRank_ = 0;
  PlacedChoice outcome_ = PlacedChoice::Any;
};

// Sorts a table of figures by any column: cells that start with a number
// ("31.3% (5/16)", "-2.40") by that number, other cells as text, a number
// before a text.
class FiguresSorter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace placewise
