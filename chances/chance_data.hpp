// Races with results, stacked for fitting and judging: every starter's
// feature row, its share of the win and whether it placed, race after race
// in date order.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "chances/features.hpp"
#include "chances/softmax_fit.hpp"

namespace placewise {

struct ChanceData {
  Eigen::MatrixXd x;                 // kFeatureColumns wide
  std::vector<Eigen::Index> starts;  // races + 1 row offsets
  Eigen::VectorXd won;               // share of the win: 1, or 1/k for k dead-heaters
  Eigen::VectorXd placed;            // 1 when it finished within the places paid
  std::vector<int> placesPaid;       // per race
  std::vector<std::string> dates;    // per race, YYYY-MM-DD, in order
  int races() const { return static_cast<int>(dates.size()); }
};

// Collects races in any order; finish() puts them in date order.
class ChanceDataBuilder {
 public:
  // Adds a race from its features and finishing groups (runner numbers,
  // dead heats sharing a group). A race that cannot teach anything is left
  // out and false returned: fewer than two starters, or no starter among
  // the winners.
  bool add(const RaceFeatures& features, const std::vector<std::vector<int>>& placings, int placesPaid,
           std::string date);
  ChanceData finish();

 private:
  struct Race {
    std::string date;
    int placesPaid = 0;
    Eigen::Index firstRow = 0, rows = 0;
  };
  std::vector<Race> races_;
  std::vector<double> cells_;  // row after row
  std::vector<double> won_, placed_;
};

// The chosen columns of the data, stacked for a fit.
Eigen::MatrixXd columns(const ChanceData& data, std::span<const int> features);
StackedRaces stacked(const ChanceData& data, const Eigen::MatrixXd& x);

}  // namespace placewise
