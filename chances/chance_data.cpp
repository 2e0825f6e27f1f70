// Builds the stacked races: each race's rows go to one growing buffer and
// are copied once, in date order, into the matrix.
#include "chances/chance_data.hpp"

#include <algorithm>
#include <numeric>

namespace placewise {
namespace {

// The finishing place of each group: 1 + the runners ahead of it.
int placeOf(const std::vector<std::vector<int>>& placings, int number) {
  // Dead-heaters share a group and so share a place. With placings {{3},{5,7},{1}}, runners 5 and
  // 7 are both second and runner 1 is fourth (1 + 1 + 2). A number found in no group gives 0,
  // which add() counts as not placed.
  int ahead = 0;
  for (const std::vector<int>& group : placings) {
    if (std::find(group.begin(), group.end(), number) != group.end()) return ahead + 1;
    ahead += static_cast<int>(group.size());
  }
  return 0;
}

}  // namespace

// The win is shared only among the winners that started. If two dead-heaters both start, each gets
// 0.5; if only one of them is among the starters, it gets 1. Each starter appends kFeatureColumns
// cells, one won_ entry and one placed_ entry, so the three buffers stay in step row for row.
bool ChanceDataBuilder::add(const RaceFeatures& features, const std::vector<std::vector<int>>& placings,
                            int placesPaid, std::string date) {
  const std::size_t n = features.numbers.size();
  if (n < 2 || placings.empty()) return false;
  const std::vector<int>& winners = placings.front();
  const auto wins = [&](int number) { return std::find(winners.begin(), winners.end(), number) != winners.end(); };
  const auto winnersStarting = std::count_if(features.numbers.begin(), features.numbers.end(), wins);
  if (winnersStarting == 0) return false;
  // firstRow is won_.size() taken before this race's rows go in. finish() uses it to find the
  // race's rows, reading its cells from firstRow * kFeatureColumns.
  races_.push_back({std::move(date), placesPaid, static_cast<Eigen::Index>(won_.size()), static_cast<Eigen::Index>(n)});
  for (std::size_t i = 0; i < n; ++i) {
    const int number = features.numbers[i];
    for (Eigen::Index c = 0; c < kFeatureColumns; ++c) cells_.push_back(features.x(static_cast<Eigen::Index>(i), c));
    won_.push_back(wins(number) ? 1.0 / static_cast<double>(winnersStarting) : 0.0);
    const int place = placeOf(placings, number);
    // A place of 0 (a starter in no finishing group) fails the first test, so it never counts as
    // placed.
    placed_.push_back(place > 0 && place <= placesPaid ? 1.0 : 0.0);
  }
  return true;
}

// The dates are compared as strings, which gives date order for YYYY-MM-DD. The sort is stable, so
// races on the same day keep the order they were added in.
ChanceData ChanceDataBuilder::finish() {
  std::vector<std::size_t> order(races_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return races_[a].date < races_[b].date; });
  ChanceData data;
  const auto rows = static_cast<Eigen::Index>(won_.size());
  data.x.resize(rows, kFeatureColumns);
  data.won.resize(rows);
  data.placed.resize(rows);
  data.starts.reserve(races_.size() + 1);
  Eigen::Index row = 0;
  for (std::size_t k : order) {
    const Race& race = races_[k];
    // Each start is the race's first row in the sorted matrix, not its firstRow in the buffers.
    data.starts.push_back(row);
    data.placesPaid.push_back(race.placesPaid);
    data.dates.push_back(race.date);
    for (Eigen::Index i = 0; i < race.rows; ++i, ++row) {
      const Eigen::Index from = race.firstRow + i;
      for (Eigen::Index c = 0; c < kFeatureColumns; ++c)
        data.x(row, c) = cells_[static_cast<std::size_t>(from * kFeatureColumns + c)];
      data.won(row) = won_[static_cast<std::size_t>(from)];
      data.placed(row) = placed_[static_cast<std::size_t>(from)];
    }
  }
  // This closing offset makes starts hold races + 1 entries, so race k's rows run from starts[k]
  // up to, but not including, starts[k + 1].
  data.starts.push_back(row);
  return data;
}

// The columns are copied in the order given, so column c of the result is feature features[c].
// Every index must lie in [0, kFeatureColumns).
Eigen::MatrixXd columns(const ChanceData& data, std::span<const int> features) {
  Eigen::MatrixXd x(data.x.rows(), static_cast<Eigen::Index>(features.size()));
  for (std::size_t c = 0; c < features.size(); ++c) x.col(static_cast<Eigen::Index>(c)) = data.x.col(features[c]);
  return x;
}

// The rows of x must match data's rows, as columns() guarantees, because the race offsets and win
// shares come from data.
StackedRaces stacked(const ChanceData& data, const Eigen::MatrixXd& x) { return {x, data.starts, data.won}; }

}  // namespace placewise
