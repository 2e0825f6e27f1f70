// How far the record's figures can be trusted: a strike rate's Wilson 95 %
// interval, how likely chance alone is to do as well (the exact binomial
// tail, and the exact tail when every race has a chance of its own), the
// longest losing run to expect at a strike rate, and the rule below which a
// record is too small to judge at all.
#pragma once

#include <utility>
#include <vector>

namespace placewise {

// Fewer races with results than this, and every figure is said to be too
// few races to judge: at 100 races a place strike rate near 30 % is still
// only known to within about nine points either way.
constexpr int kRacesToJudge = 100;

inline bool tooFewRacesToJudge(int races) { return races < kRacesToJudge; }

// A range of shares, both ends included.
struct Interval {
  double low = 0.0, high = 1.0;
};

// The Wilson score interval at 95 % for `hits` of `trials`; 0 to 1, which
// says nothing, without trials. Unlike the normal approximation it stays
// inside 0 to 1 and is not too narrow for few trials or a share near 0 or 1.
Interval wilsonInterval(int hits, int trials);

// The chance of at least `hits` successes in `trials` trials of `chance`
// each (the one-sided exact binomial test); 1 for no hits at all.
double binomialUpperTail(int hits, int trials, double chance);

// Trials each with its own chance of success, kept grouped by chance (every
// race paying the same places among the same starters gives a runner the
// same chance, so there are few groups however many races).
class ChanceCounts {
 public:
  void add(double chance);
  int trials() const { return trials_; }
  double mean() const;
  // The chance of at least `hits` successes when each trial succeeds on its
  // own chance (the Poisson-binomial tail), exact to within 1e-12; a
  // smaller tail reads 0.
  double upperTail(int hits) const;

 private:
  std::vector<std::pair<double, int>> counts_;  // each chance and its trials
  int trials_ = 0;
  double sum_ = 0.0;
};

// The longest run of losses to expect in `trials` bets that win at
// `strikeRate`: ln(n) / -ln(1 - p). 1,000 bets at 70 % give 5.74. Never
// more than the bets themselves; all of them at a strike rate of 0, none at 1.
double expectedLongestLosingRun(int trials, double strikeRate);

}  // namespace placewise
