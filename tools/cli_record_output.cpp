// JSON keys and CSV columns are the ones the README's Record section lists;
// texts from pages pass through the table cell and CSV guards.
#include "tools/cli_record_output.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "record/figure_text.hpp"
#include "record/race_table.hpp"
#include "record/report_statistics.hpp"
#include "record/report_tables.hpp"
#include "tips/table_cells.hpp"

namespace placewise {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFigureColumns =
    "races,1st placed,2nd placed,3rd placed,any placed,1st won,chance,chance any,lift 1st,lift any,"
    "races with dividends,turnover,returned,profit,return on turnover,"
    "1st placed low,1st placed high,1st placed p,2nd placed low,2nd placed high,2nd placed p,"
    "3rd placed low,3rd placed high,3rd placed p,any placed low,any placed high,any placed p,"
    "1st won low,1st won high,1st won p,win chance,"
    "1st placed longest losing run,1st placed expected losing run,any placed longest losing run,"
    "any placed expected losing run,win profit,place profit,largest drawdown,too few races to judge";

std::string line(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json rateJson(const Rate& rate) {
  const Interval interval = wilsonInterval(rate.hits, rate.chances);
  return {{"hits", rate.hits},
          {"chances", rate.chances},
          {"rate", rate.value()},
          {"interval", {interval.low, interval.high}},
          {"chance", rate.chance},
          {"pValue", rate.pValue},
          {"longestLosingRun", rate.longestLosingRun},
          {"expectedLosingRun", expectedLongestLosingRun(rate.chances, rate.value())}};
}

Json stakesJson(const Stakes& s) {
  return {{"races", s.races},   {"turnover", s.turnover}, {"returned", s.returned},
          {"profit", s.profit()}, {"returnOnTurnover", s.returnOnTurnover()}, {"largestDrawdown", s.largestDrawdown}};
}

Json stakesJson(const std::array<Stakes, 3>& byTip) {
  Json out = Json::array();
  for (const Stakes& s : byTip) out.push_back(stakesJson(s));
  return out;
}

Json figuresJson(const RecordFigures& f) {
  Json placed = Json::array(), won = Json::array(), lift = Json::array();
  for (int k = 0; k < 3; ++k) {
    placed.push_back(rateJson(f.tipPlaced[static_cast<std::size_t>(k)]));
    won.push_back(rateJson(f.tipWon[static_cast<std::size_t>(k)]));
    lift.push_back(f.lift(k));
  }
  return {{"races", f.races},
          {"tooFewRacesToJudge", f.tooFewToJudge()},
          {"tipPlaced", placed},
          {"tipWon", won},
          {"anyTipPlaced", rateJson(f.anyTipPlaced)},
          {"anyTipWon", rateJson(f.anyTipWon)},
          {"chance", f.chance},
          {"chanceAny", f.chanceAny},
          {"winChance", f.winChance},
          {"lift", lift},
          {"liftAny", f.liftAny()},
          {"stakes", stakesJson(f.stakes)},
          {"stakesByTip", stakesJson(f.stakesByTip)},
          {"winStakes", stakesJson(f.winStakes)},
          {"placeStakes", stakesJson(f.placeStakes)},
          {"winStakesByTip", stakesJson(f.winStakesByTip)},
          {"placeStakesByTip", stakesJson(f.placeStakesByTip)}};
}

Json groupsJson(const std::vector<ReportGroup>& groups) {
  Json out = Json::array();
  for (const ReportGroup& g : groups) {
    Json group = {{"label", g.label}};
    group.update(figuresJson(g.figures));
    out.push_back(group);
  }
  return out;
}

Json reportJson(const RecordReport& r, const std::optional<RatingWeights>& weights) {
  Json out = {{"from", optionalText(r.options.filter.from)}, {"to", optionalText(r.options.filter.to)},
              {"meeting", optionalText(r.options.filter.meeting)},
              {"tips", r.options.latestTips ? "latest" : "first shown"}, {"terms", r.termsText}};
  if (weights) out["weights"] = {weights->weight, weights->form, weights->barrier};
  out["racesTipped"] = r.racesTipped;
  out["racesWithResults"] = r.racesWithResults;
  out["racesToJudge"] = kRacesToJudge;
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
                     {"lift", t.lift}, {"stakes", stakesJson(t.stakes)}, {"winStakes", stakesJson(t.winStakes)},
                     {"placeStakes", stakesJson(t.placeStakes)}});
  out["byTipRank"] = ranks;
  Json profit = Json::array(), rolling = Json::array();
  for (const ProfitPoint& p : r.cumulativeProfit)
    profit.push_back({{"date", p.date}, {"profit", p.profit}, {"win", p.winProfit}, {"place", p.placeProfit}});
  for (const RatePoint& p : r.rollingPlaceRate)
    rolling.push_back({{"date", p.date}, {"placeRate", p.placeRate}, {"chance", p.chance}});
  out["cumulativeProfit"] = profit;
  out["rollingPlaceRate"] = rolling;
  return out;
}

std::string share(double value) { return fixedText(value, 6); }

void appendCsvFigures(std::string& out, std::initializer_list<double> values) {
  for (double value : values) out += "," + share(value);
}

void appendCsvJudgement(std::string& out, const Rate& rate) {
  const Interval interval = wilsonInterval(rate.hits, rate.chances);
  appendCsvFigures(out, {interval.low, interval.high, rate.pValue});
}

void appendCsvLosingRun(std::string& out, const Rate& rate) {
  out += "," + std::to_string(rate.longestLosingRun);
  appendCsvFigures(out, {expectedLongestLosingRun(rate.chances, rate.value())});
}

void appendFigureCsv(std::string& out, const std::string& group, const std::string& label, const RecordFigures& f) {
  out += group + "," + guardedCsvField(label) + "," + std::to_string(f.races);
  for (const Rate& rate : {f.tipPlaced[0], f.tipPlaced[1], f.tipPlaced[2], f.anyTipPlaced, f.tipWon[0]})
    appendCsvFigures(out, {rate.value()});
  appendCsvFigures(out, {f.chance, f.chanceAny, f.lift(0), f.liftAny()});
  out += "," + std::to_string(f.stakes.races);
  appendCsvFigures(out, {f.stakes.turnover, f.stakes.returned, f.stakes.profit(), f.stakes.returnOnTurnover()});
  for (const Rate& rate : {f.tipPlaced[0], f.tipPlaced[1], f.tipPlaced[2], f.anyTipPlaced, f.tipWon[0]})
    appendCsvJudgement(out, rate);
  appendCsvFigures(out, {f.winChance});
  appendCsvLosingRun(out, f.tipPlaced[0]);
  appendCsvLosingRun(out, f.anyTipPlaced);
  appendCsvFigures(out, {f.winStakes.profit(), f.placeStakes.profit(), f.stakes.largestDrawdown});
  out += f.tooFewToJudge() ? ",yes\r\n" : ",no\r\n";
}

std::string reportCsv(const RecordReport& r) {
  std::string out = std::string("group,label,") + kFigureColumns + "\r\n";
  appendFigureCsv(out, "all", "all", r.figures);
  for (const auto& [group, rows] : {std::pair{"track", &r.byTrack}, std::pair{"distance", &r.byDistance},
                                    std::pair{"field size", &r.byFieldSize}})
    for (const ReportGroup& g : *rows) appendFigureCsv(out, group, g.label, g.figures);
  return out;
}

std::string tableLine(const std::vector<std::string>& cells) {
  std::string out;
  for (const std::string& cell : cells) out += (out.empty() ? "" : "\t") + tableCell(fromUtf8(cell));
  return out + "\n";
}

// The summary's lines, a label and its figures in two cells, then the
// breakdown under its column titles.
std::string reportTables(const RecordReport& r, const std::optional<RatingWeights>& weights) {
  std::string out;
  if (weights)
    out += "Weights\t" + std::to_string(weights->weight) + "," + std::to_string(weights->form) + "," +
           std::to_string(weights->barrier) + "\n";
  for (const SummaryLine& line : summaryLines(r))
    out += line.figures.empty() ? tableLine({line.label}) : tableLine({line.label, line.figures});
  std::vector<std::string> titles;
  for (const BreakdownColumn& column : breakdownColumns()) titles.push_back(column.title);
  out += "\n" + tableLine(titles);
  for (const BreakdownRow& row : breakdownRows(r)) out += tableLine(row.cells);
  return out;
}

Json placedJson(const std::optional<bool>& placed) { return placed ? Json(*placed) : Json(nullptr); }

Json raceJson(const RaceLine& race, const PlaceTerms& terms) {
  Json tips = Json::array();
  for (std::size_t k = 0; k < race.tips.size(); ++k)
    tips.push_back({{"number", race.tips[k]}, {"name", k < race.tipNames.size() ? race.tipNames[k] : ""},
                    {"placed", placedJson(tipPlaced(race, static_cast<int>(k), terms))}});
  Json out = {{"date", race.date}, {"meeting", race.meetingLink}, {"meetingName", race.meetingName},
              {"race", race.raceNo}, {"track", race.trackName}, {"metres", race.metres}, {"tips", tips}};
  out["finish"] = race.result ? Json(placingsText(*race.result)) : Json(nullptr);
  out["starters"] = race.result ? Json(race.result->starters) : Json(nullptr);
  out["winDividends"] = race.result ? Json(race.result->winDividends) : Json::array();
  out["placeDividends"] = race.result ? Json(race.result->placeDividends) : Json::array();
  return out;
}

}  // namespace

std::string unreadableRaceText(const UnreadableRace& race) {
  return "left out race " + std::to_string(race.raceNo) + " of " + tableCell(fromUtf8(race.meetingName)) + " on " +
         race.date + ": " + race.reason;
}

std::string reportOutput(const RecordReport& report, OutputForm form, const std::optional<RatingWeights>& weights) {
  if (form == OutputForm::Json) return line(reportJson(report, weights));
  if (form == OutputForm::Csv) return reportCsv(report);
  return tablesIn(form, reportTables(report, weights));
}

std::string racesOutput(const std::vector<RaceLine>& races, const ReportOptions& options, OutputForm form) {
  if (form == OutputForm::Csv) return racesCsv(races, options.terms);
  if (form != OutputForm::Json) return tablesIn(form, racesTsv(races, options.terms));
  Json out = Json::array();
  for (const RaceLine& race : races) out.push_back(raceJson(race, options.terms));
  return line({{"races", out}});
}

}  // namespace placewise
