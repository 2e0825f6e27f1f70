// Tables through the shared table cells (control characters made visible),
// JSON through nlohmann-json with the keys in the order scripts know them.
#include "tools/cli_output.hpp"

#include <nlohmann/json.hpp>

#include "chances/race_chances.hpp"

#include "service/addresses.hpp"
#include "tips/table_cells.hpp"

namespace placewise {
namespace {

using Json = nlohmann::ordered_json;

// Serialises compactly with no indentation, so each JSON result is one object on one line. The
// replace handler substitutes invalid UTF-8 in any string rather than letting dump throw. The
// newline is added so every output ends a line.
std::string line(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Each runner becomes an array of six UTF-8 strings, in the same column order as the runner
// table's header in appendRaceTables.
Json runnersJson(const std::vector<RunnerRow>& runners) {
  Json rows = Json::array();
  for (const RunnerRow& r : runners)
    rows.push_back({toUtf8(r.rowText), toUtf8(r.form), toUtf8(r.horseName), toUtf8(r.jockey), toUtf8(r.weight),
                    toUtf8(r.barrier)});
  return rows;
}

// Each tip becomes a three-string array, in the column order of the tips table: tip, horse name,
// win.
Json tipsJson(const std::vector<TipRow>& tips) {
  Json rows = Json::array();
  for (const TipRow& t : tips) rows.push_back({toUtf8(t.tip), toUtf8(t.horseName), toUtf8(t.win)});
  return rows;
}

// A figure as the number its shortest text reads as: 3.8, not 3.79999995.
double figure(float value) { return std::stod(figureText(value)); }

// "row" is the runner's 1-based position in the breakdown, so the first runner is row 1, as in the
// breakdown table. Every figure passes through figure(), so the JSON number matches the text the
// table prints.
Json breakdownJson(const RaceBreakdown& breakdown) {
  Json rows = Json::array();
  for (std::size_t r = 0; r < breakdown.runners.size(); ++r) {
    const RunnerRating& f = breakdown.runners[r];
    rows.push_back({{"row", r + 1},
                    {"scratched", f.scratched},
                    {"formFigure", figure(f.formFigure)},
                    {"weightKg", figure(f.weightKg)},
                    {"weightTerm", figure(f.weightTerm)},
                    {"barrierFigure", figure(f.barrierFigure)},
                    {"rating", figure(f.rating)},
                    {"place", f.place}});
  }
  return rows;
}

// An empty kind or an empty unavailable reason becomes null rather than "", so scripts test for
// null. Each runner's price is worked out from its win chance by ratedPrice.
Json chancesJson(const ShownChances& chances) {
  Json runners = Json::array();
  for (const RunnerChance& c : chances.runners)
    runners.push_back({{"number", c.number}, {"win", c.win}, {"place", c.place}, {"price", ratedPrice(c.win)}});
  return {{"kind", chances.kind.empty() ? Json(nullptr) : Json(chances.kind)},
          {"fittedOn", chances.fittedOn},
          {"placesPaid", chances.placesPaid},
          {"unavailable", chances.unavailable.empty() ? Json(nullptr) : Json(chances.unavailable)},
          {"runners", std::move(runners)}};
}

// Builds the base object with runners and then tips. raceJson adds breakdown and chances after
// these, and ordered_json keeps that insertion order.
Json raceObject(const RaceReport& report) { return {{"runners", runnersJson(report.runners)}, {"tips", tipsJson(report.tips)}}; }

// The leading newline leaves a blank line between the tips table and this one.
void appendBreakdownTable(std::string& out, const RaceBreakdown& breakdown) {
  out.push_back('\n');
  appendTableLine(out, {u"Row", u"Scratched", u"Form Figure", u"Weight (kg)", u"Weight Term", u"Barrier Figure",
                        u"Rating", u"Place", u"Win"});
  for (std::size_t r = 0; r < breakdown.runners.size(); ++r) {
    const RunnerRating& f = breakdown.runners[r];
    // A place of 0 or less, or a missing win figure, gives an empty cell. A present win figure is
    // printed by std::to_string with "%" after it.
    const Text cells[] = {ascii(std::to_string(r + 1)),    f.scratched ? u"yes" : u"no",
                          ascii(figureText(f.formFigure)), ascii(figureText(f.weightKg)),
                          ascii(figureText(f.weightTerm)), ascii(figureText(f.barrierFigure)),
                          ascii(figureText(f.rating)),     f.place > 0 ? ascii(std::to_string(f.place)) : Text(),
                          f.win ? ascii(std::to_string(*f.win) + "%") : Text()};
    // The nine cells go in the header's order, one row per runner. The row number is 1-based, as
    // in breakdownJson.
    appendTableLine(out, {cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], cells[7], cells[8]});
  }
}

Json meetingObject(const MeetingReport& meeting) {
  Json races = Json::array();
  for (const RaceListRow& race : meeting.races)
    races.push_back({toUtf8(race[0]), toUtf8(race[1]), toUtf8(race[2]), toUtf8(race[3]), toUtf8(race[4])});
  return {{"link", toUtf8(meeting.link)},
          {"name", toUtf8(meeting.name)},
          {"entry", meeting.entry ? Json(toUtf8(*meeting.entry)) : Json(nullptr)},
          {"races", std::move(races)}};
}

Json sheetRaceObject(const SheetRace& race) {
  const RaceListing& l = race.listing;
  return {{"raceNo", toUtf8(l.raceNo)},
          {"time", toUtf8(l.time)},
          {"trackName", toUtf8(l.trackName)},
          {"length", toUtf8(l.length)},
          {"address", race.address},
          {"error", race.error.empty() ? Json(nullptr) : Json(race.error)},
          {"runners", runnersJson(race.report.runners)},
          {"tips", tipsJson(race.report.tips)},
          {"breakdown", breakdownJson(race.report.breakdown)}};
}

}  // namespace

// Prints the runner table, a blank line, then the tips table. The breakdown table brings its own
// blank line before it.
void appendRaceTables(std::string& out, const RaceReport& report, bool breakdown) {
  appendTableLine(out, {u"#.", u"Form", u"Horse Name", u"Jockey", u"Weight", u"Barrier"});
  for (const RunnerRow& r : report.runners) appendTableLine(out, {r.rowText, r.form, r.horseName, r.jockey, r.weight, r.barrier});
  out.push_back('\n');
  appendTableLine(out, {u"Tip", u"Horse Name", u"Win"});
  for (const TipRow& t : report.tips) appendTableLine(out, {t.tip, t.horseName, t.win});
  if (breakdown) appendBreakdownTable(out, report.breakdown);
}

// chancesOf is asked only when a chance source is given. The chances key then follows breakdown,
// if present.
std::string raceJson(const RaceReport& report, bool breakdown, const ChanceSource* chances) {
  Json race = raceObject(report);
  if (breakdown) race["breakdown"] = breakdownJson(report.breakdown);
  if (chances) race["chances"] = chancesJson(chances->chancesOf(report));
  return line(race);
}

// Only the last date is marked "selected": with three dates only i = 2 passes i + 1 == 3.
std::string meetingsTables(const MeetingsReport& report, const std::string& serviceBaseUrl) {
  std::string out;
  appendTableLine(out, {u"Date", u"Selected"});
  for (std::size_t i = 0; i < report.dates.size(); ++i)
    appendTableLine(out, {report.dates[i], i + 1 == report.dates.size() ? u"selected" : u""});
  for (const MeetingReport& m : report.meetings) {
    out.push_back('\n');
    // A meeting with no entry text gets an empty fourth cell.
    appendTableLine(out, {u"Meeting", m.link, m.name, m.entry.value_or(Text())});
    appendTableLine(out, {u"link", u"Race #.", u"Time", u"Track Name", u"Length", u"Address"});
    for (const RaceListRow& race : m.races) {
      // The race's address is built from the service base URL and the race's first two columns,
      // its link and race number. It is appended as a sixth column after the five listing cells.
      const Text address = fromUtf8(raceFormAddress(serviceBaseUrl, race[0], race[1]));
      appendTableLine(out, {race[0], race[1], race[2], race[3], race[4], address});
    }
  }
  return out;
}

// Unlike the tables, this reports the stored selectedDateIndex as given.
std::string meetingsJson(const MeetingsReport& report) {
  Json dates = Json::array();
  for (const Text& date : report.dates) dates.push_back(toUtf8(date));
  Json meetings = Json::array();
  for (const MeetingReport& m : report.meetings) meetings.push_back(meetingObject(m));
  return line({{"dates", std::move(dates)}, {"selectedDateIndex", report.selectedDateIndex}, {"meetings", std::move(meetings)}});
}

// Each race's chances are added after sheetRaceObject's keys, so "chances" comes last. They are
// asked for every race, including one with an error.
std::string sheetJson(const MeetingSheet& sheet, const ChanceSource* chances) {
  Json meetings = Json::array();
  for (const SheetMeeting& meeting : sheet.meetings) {
    Json races = Json::array();
    for (const SheetRace& race : meeting.races) {
      races.push_back(sheetRaceObject(race));
      if (chances) races.back()["chances"] = chancesJson(chances->chancesOf(race.report));
    }
    meetings.push_back({{"link", toUtf8(meeting.link)}, {"name", toUtf8(meeting.name)}, {"races", std::move(races)}});
  }
  return line({{"date", toUtf8(sheet.date)}, {"meetings", std::move(meetings)}});
}

}  // namespace placewise
