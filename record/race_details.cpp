/*
 * Turns a recorded race into the four lines of RecordedRaceText: a title of the race's non-empty
 * parts two spaces apart, the tips as first shown, the latest tips only when they differ, and the
 * finish with its dividends. tipsLine and resultLine give a fixed phrase when there is nothing to
 * show.
 */
#include "record/race_details.hpp"

#include <algorithm>

#include "record/record_numbers.hpp"

namespace placewise {
namespace {

// The words of a text, one space apart: the tip rows carry the padding of
// their list's columns.
std::string words(TextView text) {
  std::string out;
  const std::string utf8 = toUtf8(text);
  // Each pass skips spaces and takes one word: "  3.  Horse  Three " becomes "3. Horse Three"; min
  // covers the last word, where find gives npos.
  for (std::size_t p = 0; (p = utf8.find_first_not_of(' ', p)) != std::string::npos;) {
    const std::size_t end = std::min(utf8.find(' ', p), utf8.size());
    out += (out.empty() ? "" : " ") + utf8.substr(p, end - p);
    p = end;
  }
  return out;
}

std::string joined(const std::vector<double>& numbers) {
  std::string out;
  for (double n : numbers) out += (out.empty() ? "" : " ") + numberText(n);
  return out;
}

}  // namespace

std::string tipsLine(const std::vector<TipRow>& tips) {
  if (tips.empty()) return "no tips";
  std::string out;
  for (const TipRow& tip : tips)
    out += (out.empty() ? "" : "   ") + words(tip.tip) + " " + words(tip.horseName) + " " + words(tip.win);
  return out;
}

std::string resultLine(const std::optional<RaceResult>& result) {
  if (!result) return "no result yet";
  std::string out = placingsText(*result) + " of " + std::to_string(result->starters) + " starters";
  if (!result->winDividends.empty()) out += "; win " + joined(result->winDividends);
  if (!result->placeDividends.empty()) out += "; place " + joined(result->placeDividends);
  return out;
}

RecordedRaceText recordedRaceText(const RecordedRace& recorded) {
  const ShownRace& race = recorded.race;
  RecordedRaceText text;
  for (const std::string& part : {race.date, toUtf8(race.meetingName), "Race " + std::to_string(race.raceNo),
                                  toUtf8(race.time), toUtf8(race.trackName), toUtf8(race.length)})
    if (!part.empty()) text.title += (text.title.empty() ? "" : "  ") + part;
  text.firstTips = tipsLine(recorded.firstTips);
  // Whole rows are compared, so a changed Win figure alone also fills latestTips.
  if (race.report.tips != recorded.firstTips) text.latestTips = tipsLine(race.report.tips);
  text.result = resultLine(recorded.result);
  return text;
}

}  // namespace placewise
