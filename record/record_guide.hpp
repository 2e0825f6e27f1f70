// Words for a punter looking at the record: a count with its noun in the
// right number, and what to do next when the record holds too little to
// judge the tips by.
#pragma once

#include <string>
#include <string_view>

namespace placewise {

// "1 race", "0 races", "12 races".
std::string countOf(long long count, std::string_view one, std::string_view many);

// Below this many races with results the figures say little.
inline constexpr int kFewRacesWithResults = 20;

struct RecordExtent {
  int racesInRecord = 0;     // every race kept, whatever the period
  int racesTipped = 0;       // those in the period and meeting chosen
  int racesWithResults = 0;  // of those, the ones with a result
};

// The next step for a record that is empty, whose period holds no race, or
// whose races have no or few results; empty when the figures can be read
// as they are.
std::string nextStep(const RecordExtent& extent);

}  // namespace placewise
