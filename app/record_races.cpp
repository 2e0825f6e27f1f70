// The record window's table of races, its columns and the filter over it.
#include "app/record_races.hpp"

#include <QRegularExpression>
#include <algorithm>

#include "record/results.hpp"

namespace placewise {
namespace {

// Titles in the order of the Column enum, one for each of its ColumnCount (11) columns: four race
// columns, three tips, Finish, then three placed columns; reordering the enum without this array
// mislabels the headers.
constexpr const char* kHeaders[RecordRacesModel::ColumnCount] = {
    "Date", "Meeting", "Race", "Track", "1st tip", "2nd tip", "3rd tip", "Finish", "1st placed", "2nd placed",
    "3rd placed"};

// What each column counts, said in its header's tooltip.
constexpr const char* kCounts[RecordRacesModel::ColumnCount] = {
    "The race day",
    "The meeting's name",
    "The race number",
    "The track the race was run at",
    "The runner number and name of the best-rated runner, as first shown",
    "The second best-rated runner, as first shown",
    "The third best-rated runner, as first shown",
    "The first four home, by runner number; = joins a dead heat",
    "Whether the 1st tip finished within the places paid; empty without a result or when it was scratched",
    "Whether the 2nd tip finished within the places paid",
    "Whether the 3rd tip finished within the places paid"};

// No result or a scratched tip gives an empty cell rather than "no".
QString placedText(const std::optional<bool>& placed) {
  if (!placed) return {};
  return *placed ? QStringLiteral("yes") : QStringLiteral("no");
}

// A tip with no recorded name shows its number alone instead of reading past tipNames.
QString tipName(const RaceLine& race, std::size_t k) {
  return k < race.tipNames.size() ? QString::fromStdString(race.tipNames[k]) : QString();
}

// FirstTip is 4, so the tip columns are 4, 5 and 6.
bool isTipColumn(int column) {
  return column >= RecordRacesModel::FirstTip && column < RecordRacesModel::FirstTip + 3;
}

// FirstPlaced follows Finish (7), so the placed columns are 8, 9 and 10.
bool isPlacedColumn(int column) {
  return column >= RecordRacesModel::FirstPlaced && column < RecordRacesModel::FirstPlaced + 3;
}

// The number a cell's text starts with, if it does.
std::optional<double> leadingFigure(const QString& text) {
  // Static so the pattern is compiled once. A sign, digits, then an optional fraction: "31.3%
  // (5/16)" gives 31.3 and "-2.40" gives -2.4, while ".5" or "n/a" give nothing.
  static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]+(\\.[0-9]+)?"));
  const QRegularExpressionMatch match = number.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured().toDouble();
}

}  // namespace

// The reset makes attached views and proxies drop every row at once; the terms are kept for
// placed(), which judges each tip against them.
void RecordRacesModel::setRaces(std::vector<RaceLine> races, const PlaceTerms& terms) {
  beginResetModel();
  races_ = std::move(races);
  terms_ = terms;
  endResetModel();
}

// `row` is a row of this model, not of the sorted and filtered table; callers map table rows
// through the proxy first.
std::optional<bool> RecordRacesModel::placed(int row, int rank) const {
  return tipPlaced(races_[static_cast<std::size_t>(row)], rank, terms_);
}

int RecordRacesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(races_.size());
}

int RecordRacesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// A tip cell reads "number name", e.g. "4 Southern Outlook". A race with only two tips gives k = 2
// >= 2 and an empty third cell. The switch's default is reached only by Finish, since every other
// column returns earlier.
QVariant RecordRacesModel::display(const RaceLine& race, int column, int row) const {
  if (isTipColumn(column)) {
    const std::size_t k = static_cast<std::size_t>(column - FirstTip);
    if (k >= race.tips.size()) return {};
    return QString::number(race.tips[k]) + QLatin1Char(' ') + tipName(race, k);
  }
  if (isPlacedColumn(column)) return placedText(placed(row, column - FirstPlaced));
  switch (column) {
    case Date: return QString::fromStdString(race.date);
    case Meeting: return QString::fromStdString(race.meetingName);
    case Race: return race.raceNo;
    case Track: return QString::fromStdString(race.trackName);
    default: return race.result ? QString::fromStdString(placingsText(*race.result)) : QString();
  }
}

// The placed columns rank placed 2, not placed 1, no result 0. Tips sort by name rather than
// number, and names sort case-folded so case does not split them.
QVariant RecordRacesModel::sortKey(const RaceLine& race, int column, int row) const {
  if (isTipColumn(column)) return tipName(race, static_cast<std::size_t>(column - FirstTip)).toCaseFolded();
  if (isPlacedColumn(column)) {
    const std::optional<bool> p = placed(row, column - FirstPlaced);
    return p ? (*p ? 2 : 1) : 0;
  }
  if (column == Meeting || column == Track) return display(race, column, row).toString().toCaseFolded();
  return display(race, column, row);
}

// The Race number is right-aligned so its digits line up.
QVariant RecordRacesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const RaceLine& race = races_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return display(race, index.column(), index.row());
    case SortRole: return sortKey(race, index.column(), index.row());
    case Qt::TextAlignmentRole:
      if (index.column() == Race) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant RecordRacesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kHeaders[section]);
  if (role == Qt::ToolTipRole) return QString::fromLatin1(kCounts[section]);
  return {};
}

// With SortRole set, header clicks sort by sortKey() rather than by the displayed text.
RecordRacesFilter::RecordRacesFilter(RecordRacesModel* races, QObject* parent)
    : QSortFilterProxyModel(parent), races_(races) {
  setSourceModel(races);
  setSortRole(RecordRacesModel::SortRole);
}

void RecordRacesFilter::setTrack(const QString& track) {
  track_ = track;
  invalidateFilter();
}

void RecordRacesFilter::setTipRank(int rank) {
  // Out-of-range ranks are clamped: 5 becomes 3 and -1 becomes 0.
  tipRank_ = std::clamp(rank, 0, 3);
  invalidateFilter();
}

void RecordRacesFilter::setOutcome(PlacedChoice outcome) {
  outcome_ = outcome;
  invalidateFilter();
}

// The track must match the stored name exactly, case included.
bool RecordRacesFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  const RaceLine& race = races_->races()[static_cast<std::size_t>(sourceRow)];
  if (!track_.isEmpty() && QString::fromStdString(race.trackName) != track_) return false;
  return outcomeFits(sourceRow);
}

// With tipRank_ 0 and the three tips placed no, yes and unknown, anyPlaced is true: Placed keeps
// the race and NotPlaced drops it. An unknown placing counts as not placed. Races without a result
// pass only Any and NoResult.
bool RecordRacesFilter::outcomeFits(int row) const {
  if (outcome_ == PlacedChoice::Any) return true;
  const bool hasResult = races_->races()[static_cast<std::size_t>(row)].result.has_value();
  if (outcome_ == PlacedChoice::NoResult) return !hasResult;
  if (!hasResult) return false;
  bool anyPlaced = false;
  for (int rank = 0; rank < 3; ++rank)
    if (tipRank_ == 0 || tipRank_ == rank + 1) anyPlaced = anyPlaced || races_->placed(row, rank).value_or(false);
  return anyPlaced == (outcome_ == PlacedChoice::Placed);
}

// Rows that sort alike keep the order of the record (by date and race).
bool RecordRacesFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  // Keys that compare Equivalent or Unordered both fall through to the source-row order below.
  const QVariant a = left.data(sortRole()), b = right.data(sortRole());
  const QPartialOrdering order = QVariant::compare(a, b);
  if (order == QPartialOrdering::Less) return true;
  if (order == QPartialOrdering::Greater) return false;
  return left.row() < right.row();
}

// "-2.40" sorts before "31.3% (5/16)" because -2.4 < 31.3, and either sorts before "n/a". Equal
// numbers, or two texts, fall to a locale-aware text comparison, then to the source row.
bool FiguresSorter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const QString a = left.data().toString(), b = right.data().toString();
  const std::optional<double> x = leadingFigure(a), y = leadingFigure(b);
  if (x && y && *x != *y) return *x < *y;
  if (x.has_value() != y.has_value()) return x.has_value();
  const int order = a.localeAwareCompare(b);
  return order != 0 ? order < 0 : left.row() < right.row();
}

}  // namespace placewise
