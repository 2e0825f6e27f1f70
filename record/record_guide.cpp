/*
 * Wording for the record's guidance: countOf gives the singular noun only for exactly 1, and
 * nextStep tests from the emptiest record upward and returns the first hint that applies, so at
 * most one shows.
 */
#include "record/record_guide.hpp"

namespace placewise {

std::string countOf(long long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string nextStep(const RecordExtent& e) {
  if (e.racesInRecord == 0)
    return "The record is empty: every race whose tips Placewise shows is kept here. "
           "View some races, then Fetch results.";
  if (e.racesTipped == 0)
    return "No recorded race in this period and meeting. Clear From and to, or choose All meetings.";
  if (e.racesWithResults == 0)
    return "No results yet for " + countOf(e.racesTipped, "race", "races") +
           ": Fetch results once they have been run, import them from a CSV file, or enter them by hand.";
  // For example 7 results give "Only 7 races have a result so far".
  if (e.racesWithResults < kFewRacesWithResults)
    return "Only " + countOf(e.racesWithResults, "race has", "races have") +
           " a result so far: the figures mean little before a few dozen. View more races, then Fetch results.";
  return {};
}

}  // namespace placewise
