// JSON keys and CSV columns are the ones the README's Record section lists;
// texts from pages pass through the table cell and CSV guards.
#include "tools/cli_record_output.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "record/race_table.hpp"
#include "tips/table_cells.hpp"

namespace placewise {
namespace {

using Json = nlohmann::ordered_json;

// The header must stay in the order appendFigureCsv writes its 15 values: races, five rates, four
// chance and lift values, the dividend race count and four stake figures.
constexpr const char* kFigureColumns =
    "races,1st placed,2nd placed,3rd placed,any placed,1st won,chance,chance any,lift 1st,lift any,"
    "races with dividends,turnover,returned,profit,return on turnover";

// One compact JSON line. Invalid UTF-8 from page text is replaced rather than making dump throw.
std::string line(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

// An unset value becomes null rather than an empty string.
Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json rateJson(const Rate& rate) { return {{"hits", rate.hits}, {"chances", rate.chances}, {"rate", rate.value()}}; }

Json stakesJson(const Stakes& s) {
  return {{"races", s.races},   {"turnover", s.turnover}, {"returned", s.returned},
          {"profit", s.profit()}, {"returnOnTurnover", s.returnOnTurnover()}};
}

// The per-tip arrays have three entries, the entry at index k being the tip of rank k + 1. lift is
// worked out per tip through f.lift(k).
Json figuresJson(const RecordFigures& f) {
  Json placed = Json::array(), won = Json::array(), lift = Json::array(), stakes = Json::array();
  for (int k = 0; k < 3; ++k) {
    placed.push_back(rateJson(f.tipPlaced[static_cast<std::size_t>(k)]));
    won.push_back(rateJson(f.tipWon[static_cast<std::size_t>(k)]));
    lift.push_back(f.lift(k));
    stakes.push_back(stakesJson(f.stakesByTip[static_cast<std::size_t>(k)]));
  }
  return {{"races", f.races},         {"tipPlaced", placed}, {"tipWon", won},
          {"anyTipPlaced", rateJson(f.anyTipPlaced)}, {"chance", f.chance}, {"chanceAny", f.chanceAny},
          {"lift", lift},             {"liftAny", f.liftAny()}, {"stakes", stakesJson(f.stakes)},
          {"stakesByTip", stakes}};
}

// "label" is set first, then the figures' keys are merged into the same object. Each group is
// therefore flat, with label leading.
Json groupsJson(const std::vector<ReportGroup>& groups) {
  Json out = Json::array();
  for (const ReportGroup& g : groups) {
    Json group = {{"label", g.label}};
    group.update(figuresJson(g.figures));
    out.push_back(group);
  }
  return out;
}

// Unset filter bounds and meeting are null. "tips" says which of a race's tips the report used.
Json reportJson(const RecordReport& r, const std::optional<RatingWeights>& weights) {
  Json out = {{"from", optionalText(r.options.filter.from)}, {"to", optionalText(r.options.filter.to)},
              {"meeting", optionalText(r.options.filter.meeting)},
              {"tips", r.options.latestTips ? "latest" : "first shown"}, {"terms", r.termsText}};
  // Present only when weights are given, as by backtest, in weight, form, barrier order.
  if (weights) out["weights"] = {weights->weight, weights->form, weights->barrier};
  out["racesTipped"] = r.racesTipped;
  out["racesWithResults"] = r.racesWithResults;
  out["racesWithoutTips"] = r.racesWithoutTips;
  Json unreadable = Json::array();
  for (const UnreadableRace& race : r.unreadable)
    unreadable.push_back({{"date", race.date}, {"meetingName", race.meetingName}, {"race", race.raceNo},
                          {"reason", race.reason}});
  out["unreadable"] = unreadable;
  out["figures"] = figuresJson(r.figures);
  out["byTrack"] = groupsJson(r.byTrack);
  out["byDistance"] = groupsJson(r.byDistance);
  out["byFieldSize"] = groupsJson(r.byFieldSize);
  Json ranks = Json::array();
  for (const TipRankFigures& t : r.byTipRank)
    ranks.push_back({{"label", t.label}, {"placed", rateJson(t.placed)}, {"won", rateJson(t.won)},
                     {"lift", t.lift}, {"stakes", stakesJson(t.stakes)}});
  out["byTipRank"] = ranks;
  Json profit = Json::array(), rolling = Json::array();
  for (const ProfitPoint& p : r.cumulativeProfit) profit.push_back({{"date", p.date}, {"profit", p.profit}});
  for (const RatePoint& p : r.rollingPlaceRate)
    rolling.push_back({{"date", p.date}, {"placeRate", p.placeRate}, {"chance", p.chance}});
  out["cumulativeProfit"] = profit;
  out["rollingPlaceRate"] = rolling;
  return out;
}

// Fixed-point text with the given decimals: fixed(2.5, 2) gives "2.50".
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Takes a share, not a percentage: 0.456 gives "45.6%".
std::string percent(double share) { return fixed(share * 100.0, 1) + "%"; }

// Written as hits/chances followed by the rate as a percent, e.g. "7/20" and then
// percent(rate.value()).
std::string rateText(const Rate& rate) {
  return std::to_string(rate.hits) + "/" + std::to_string(rate.chances) + " " + percent(rate.value());
}

// Only the label comes from pages, so only it goes through guardedCsvField. The group is a fixed
// word. Rows end in CRLF, as the header does.
void appendFigureCsv(std::string& out, const std::string& group, const std::string& label, const RecordFigures& f) {
  out += group + "," + guardedCsvField(label) + "," + std::to_string(f.races);
  for (const Rate& rate : {f.tipPlaced[0], f.tipPlaced[1], f.tipPlaced[2], f.anyTipPlaced, f.tipWon[0]})
    out += "," + fixed(rate.value(), 6);
  for (double value : {f.chance, f.chanceAny, f.lift(0), f.liftAny()}) out += "," + fixed(value, 6);
  out += "," + std::to_string(f.stakes.races);
  for (double value : {f.stakes.turnover, f.stakes.returned, f.stakes.profit(), f.stakes.returnOnTurnover()})
    out += "," + fixed(value, 6);
  out += "\r\n";
}

// The overall row comes first with group and label both "all". Then come the track, distance and
// field-size groups, in that order.
std::string reportCsv(const RecordReport& r) {
  std::string out = std::string("group,label,") + kFigureColumns + "\r\n";
  appendFigureCsv(out, "all", "all", r.figures);
  for (const auto& [group, rows] : {std::pair{"track", &r.byTrack}, std::pair{"distance", &r.byDistance},
                                    std::pair{"field size", &r.byFieldSize}})
    for (const ReportGroup& g : *rows) appendFigureCsv(out, group, g.label, g.figures);
  return out;
}

}  // namespace

// For example "2 without three tips, 1 that cannot be read".
std::string leftOutText(const RecordReport& r) {
  return std::to_string(r.racesWithoutTips) + " without three tips, " + std::to_string(r.unreadable.size()) +
         " that cannot be read";
}

// The meeting name comes from a page, so it passes through tableCell before being printed.
std::string unreadableRaceText(const UnreadableRace& race) {
  return "left out race " + std::to_string(race.raceNo) + " of " + tableCell(fromUtf8(race.meetingName)) + " on " +
         race.date + ": " + race.reason;
}

namespace {

// Each group table starts after a blank line. Labels go through tableCell, and profit is shown to
// two decimals.
void appendGroupTable(std::string& out, const char* title, const std::vector<ReportGroup>& groups) {
  out += std::string("\n") + title + "\tRaces\tAny tip placed\tChance (any)\t1st tip placed\tEach-way profit\n";
  for (const ReportGroup& g : groups)
    out += tableCell(fromUtf8(g.label)) + "\t" + std::to_string(g.figures.races) + "\t" +
           rateText(g.figures.anyTipPlaced) + "\t" + percent(g.figures.chanceAny) + "\t" +
           rateText(g.figures.tipPlaced[0]) + "\t" + fixed(g.figures.stakes.profit(), 2) + "\n";
}

std::string reportTables(const RecordReport& r, const std::optional<RatingWeights>& weights) {
  const RecordFigures& f = r.figures;
  // An unset bound reads "start" or "end", e.g. "Period\tstart to end".
  std::string out = "Period\t" + r.options.filter.from.value_or("start") + " to " + r.options.filter.to.value_or("end") +
                    "\nTips\t" + (r.options.latestTips ? "as last shown" : "as first shown") + "\n";
  if (weights)
    out += "Weights\t" + std::to_string(weights->weight) + "," + std::to_string(weights->form) + "," +
           std::to_string(weights->barrier) + "\n";
  out += "Place terms\t" + r.termsText + "\nRaces tipped\t" + std::to_string(r.racesTipped) +
         "\nRaces with results\t" + std::to_string(r.racesWithResults) + "\nLeft out\t" + leftOutText(r) +
         "\n\nTip\tPlaced\tWon\tLift over chance\n";
  for (const TipRankFigures& t : r.byTipRank)
    out += t.label + "\t" + rateText(t.placed) + "\t" + rateText(t.won) + "\t" + fixed(t.lift, 2) + "\n";
  // The any-tip row has no won figure, so its Won column is left empty by two adjacent tabs.
  out += "Any tip\t" + rateText(f.anyTipPlaced) + "\t\t" + fixed(f.liftAny(), 2) + "\n\nChance, one runner\t" +
         percent(f.chance) + "\nChance, any of three\t" + percent(f.chanceAny) + "\n\nEach way, level stakes\t" +
         std::to_string(f.stakes.races) + " races with dividends\nTurnover\t" + fixed(f.stakes.turnover, 2) +
         "\nProfit\t" + fixed(f.stakes.profit(), 2) + "\nReturn on turnover\t" + percent(f.stakes.returnOnTurnover()) +
         "\n";
  appendGroupTable(out, "Track", r.byTrack);
  appendGroupTable(out, "Distance", r.byDistance);
  appendGroupTable(out, "Field size", r.byFieldSize);
  return out;
}

// Null when the placing cannot be known, as for a race without a result.
Json placedJson(const std::optional<bool>& placed) { return placed ? Json(*placed) : Json(nullptr); }

Json raceJson(const RaceLine& race, const PlaceTerms& terms) {
  Json tips = Json::array();
  // A tip with no matching name gets "" when tipNames is shorter than tips.
  for (std::size_t k = 0; k < race.tips.size(); ++k)
    tips.push_back({{"number", race.tips[k]}, {"name", k < race.tipNames.size() ? race.tipNames[k] : ""},
                    {"placed", placedJson(tipPlaced(race, static_cast<int>(k), terms))}});
  Json out = {{"date", race.date}, {"meeting", race.meetingLink}, {"meetingName", race.meetingName},
              {"race", race.raceNo}, {"track", race.trackName}, {"metres", race.metres}, {"tips", tips}};
  // Without a result, finish and starters are null but the dividend lists are empty arrays, so
  // scripts can iterate them either way.
  out["finish"] = race.result ? Json(placingsText(*race.result)) : Json(nullptr);
  out["starters"] = race.result ? Json(race.result->starters) : Json(nullptr);
  out["winDividends"] = race.result ? Json(race.result->winDividends) : Json::array();
  out["placeDividends"] = race.result ? Json(race.result->placeDividends) : Json::array();
  return out;
}

}  // namespace

// JSON and CSV are built here. Any other form gets the tab-separated text, passed through tablesIn
// with that form.
std::string reportOutput(const RecordReport& report, OutputForm form, const std::optional<RatingWeights>& weights) {
  if (form == OutputForm::Json) return line(reportJson(report, weights));
  if (form == OutputForm::Csv) return reportCsv(report);
  return tablesIn(form, reportTables(report, weights));
}

// CSV and table forms go to racesCsv and racesTsv. Only JSON is built here, wrapped as {"races":
// [...]} on one line.
std::string racesOutput(const std::vector<RaceLine>& races, const ReportOptions& options, OutputForm form) {
  if (form == OutputForm::Csv) return racesCsv(races, options.terms);
  if (form != OutputForm::Json) return tablesIn(form, racesTsv(races, options.terms));
  Json out = Json::array();
  for (const RaceLine& race : races) out.push_back(raceJson(race, options.terms));
  return line({{"races", out}});
}

}  // namespace placewise
