// Every strike rate is written with its interval, its chance and how it
// stands against that chance; every money figure in units of stake.
#include "record/report_tables.hpp"

#include "record/figure_text.hpp"
#include "record/report_statistics.hpp"

namespace placewise {
namespace {

constexpr const char* kTipNames[] = {"1st tip", "2nd tip", "3rd tip"};

// A heading has a label and no figures; too few races greys it and adds the phrase, so "Won, 95%
// interval, chance, p" becomes "Won, 95% interval, chance, p, too few races to judge".
SummaryLine heading(std::string text, bool tooFew) {
  if (tooFew) text += std::string(", ") + kTooFewRaces;
  return {std::move(text), {}, tooFew};
}

// The two spaces set an item under its heading; the summary's other lines have no indent.
SummaryLine item(std::string label, std::string figures, bool tooFew) {
  return {"  " + std::move(label), std::move(figures), tooFew};
}

// "40.0% (2/5), 11.8-76.9%, chance 30.9%, p 0.490"
std::string rateFigures(const Rate& rate) {
  // The texts come in the same order as the breakdown's Placed, Placed 95%, Place chance and p
  // placed cells, so a rate reads alike in both.
  return rateText(rate) + ", " + intervalText(rate) + ", chance " + percentText(rate.chance) + ", p " +
         pValueText(rate.pValue);
}

// "-1.30 on 19.00 (-6.8%), largest drawdown 3.00"
std::string stakesFigures(const Stakes& stakes) {
  // Profit and turnover are in units of stake, and the return on turnover is written as a percent:
  // -1.30 on 19.00 reads -6.8%.
  return unitsText(stakes.profit()) + " on " + unitsText(stakes.turnover) + " (" +
         percentText(stakes.returnOnTurnover()) + "), largest drawdown " + unitsText(stakes.largestDrawdown);
}

// Writes one line for each of byTip[0] up to byTip[tips - 1], named from kTipNames, so `tips` must
// not be more than three. The "Any tip" line always follows. Passing 1 gives only "1st tip" and
// "Any tip".
void appendRates(std::vector<SummaryLine>& lines, const Rate* byTip, std::size_t tips, const Rate& any, bool tooFew) {
  for (std::size_t k = 0; k < tips; ++k) lines.push_back(item(kTipNames[k], rateFigures(byTip[k]), tooFew));
  lines.push_back(item("Any tip", rateFigures(any), tooFew));
}

// 42 gives "42, too few races to judge (100 are needed)"; 100 gives just "100". The threshold is
// the same one every other figure is greyed by.
std::string racesWithResultsText(int races) {
  std::string text = std::to_string(races);
  if (tooFewRacesToJudge(races))
    text += std::string(", ") + kTooFewRaces + " (" + std::to_string(kRacesToJudge) + " are needed)";
  return text;
}

// One tip's figures in a group, or the three tips' together.
struct TipFigures {
  const char* tip;
  // These are references into the RecordFigures passed to appendGroupRows, so a TipFigures must
  // not outlive those figures; here it lives only for one call.
  const Rate &placed, &won;
  const Stakes &eachWay, &win, &place;
};

// Adds four rows in the order 1st, 2nd, 3rd and Any tip. Each row has 17 cells, placed in the same
// order as breakdownColumns. A new column needs its cell at the same position here, or every later
// cell shifts under the wrong header.
void appendGroupRows(std::vector<BreakdownRow>& rows, const std::string& breakdown, const std::string& group,
                     const RecordFigures& f) {
  const TipFigures tips[] = {
      {"1st", f.tipPlaced[0], f.tipWon[0], f.stakesByTip[0], f.winStakesByTip[0], f.placeStakesByTip[0]},
      {"2nd", f.tipPlaced[1], f.tipWon[1], f.stakesByTip[1], f.winStakesByTip[1], f.placeStakesByTip[1]},
      {"3rd", f.tipPlaced[2], f.tipWon[2], f.stakesByTip[2], f.winStakesByTip[2], f.placeStakesByTip[2]},
      {"Any", f.anyTipPlaced, f.anyTipWon, f.stakes, f.winStakes, f.placeStakes},
  };
  // All four rows of a group share this text, and a greyed group gets the phrase but not the "(100
  // are needed)" that the summary adds.
  const std::string races =
      std::to_string(f.races) + (f.tooFewToJudge() ? std::string(", ") + kTooFewRaces : std::string());
  for (const TipFigures& t : tips)
    rows.push_back({{breakdown, group, t.tip, races, rateText(t.placed), intervalText(t.placed),
                     percentText(t.placed.chance), ratioText(t.placed.lift()), pValueText(t.placed.pValue),
                     losingRunText(t.placed), rateText(t.won), intervalText(t.won), percentText(t.won.chance),
                     pValueText(t.won.pValue), unitsText(t.eachWay.profit()), unitsText(t.win.profit()),
                     unitsText(t.place.profit())},
                    f.tooFewToJudge()});
}

}  // namespace

// Only the lines from "Races with results" on are greyed by a small record. Period, Tips, Place
// terms, Races tipped and Left out always read normally. Each `{}` is an empty line between
// sections.
std::vector<SummaryLine> summaryLines(const RecordReport& r) {
  const RecordFigures& f = r.figures;
  const bool tooFew = f.tooFewToJudge();
  std::vector<SummaryLine> lines = {
      {"Period", r.options.filter.from.value_or("the first race") + " to " + r.options.filter.to.value_or("the last")},
      {"Tips", r.options.latestTips ? "as last shown" : "as first shown"},
      {"Place terms", r.termsText},
      {"Races tipped", std::to_string(r.racesTipped)},
      {"Races with results", racesWithResultsText(r.racesWithResults), tooFew},
      {"Left out", leftOutText(r)},
      {},
      heading("Placed, 95% interval, chance, p", tooFew),
  };
  appendRates(lines, f.tipPlaced.data(), f.tipPlaced.size(), f.anyTipPlaced, tooFew);
  // Lift is shown for the 1st tip (index 0) and for any tip only, not for the 2nd or 3rd.
  lines.push_back(item("Lift", "1st tip " + ratioText(f.lift(0)) + ", any tip " + ratioText(f.liftAny()), tooFew));
  lines.push_back({});
  lines.push_back(heading("Won, 95% interval, chance, p", tooFew));
  // A count of 1 lists only the 1st tip's win rate before any tip's.
  appendRates(lines, f.tipWon.data(), 1, f.anyTipWon, tooFew);
  lines.push_back({});
  lines.push_back(heading("Longest losing run, placed", tooFew));
  lines.push_back(item("1st tip", losingRunText(f.tipPlaced[0]), tooFew));
  lines.push_back(item("Any tip", losingRunText(f.anyTipPlaced), tooFew));
  lines.push_back({});
  lines.push_back(heading("Profit on turnover, level stakes", tooFew));
  // Money figures count only the races whose dividends are known, which can be fewer than the
  // races with results.
  lines.push_back(item("Races with dividends", std::to_string(f.stakes.races), tooFew));
  lines.push_back(item("Each way", stakesFigures(f.stakes), tooFew));
  lines.push_back(item("Win bets", stakesFigures(f.winStakes), tooFew));
  lines.push_back(item("Place bets", stakesFigures(f.placeStakes), tooFew));
  return lines;
}

// The counts are the report's races without three tips and the number of entries in its unreadable
// list.
std::string leftOutText(const RecordReport& r) {
  return std::to_string(r.racesWithoutTips) + " without three tips, " + std::to_string(r.unreadable.size()) +
         " that cannot be read";
}

// Each line of the text is one paragraph of help. The threshold is spliced in from kRacesToJudge,
// so the help follows it if it changes.
std::string summaryHelp() {
  return "A strike rate is how often the tip placed or won, of the races it started in (a scratched tip has no "
         "chance); any tip counts a race when one of the three did.\n"
         "The 95% interval (Wilson) holds the strike rates the record is consistent with.\n"
         "Chance is what chance alone gives: one runner drawn at random placing (places paid / starters) or "
         "winning (1 / starters); for any tip, any of three runners drawn at random.\n"
         "Lift is the strike rate over its chance: above 1, better than chance.\n"
         "p is how likely chance alone is to do at least as well: exact binomial for one tip, race by race "
         "(Poisson-binomial) for any tip; below 0.05 it is unlikely to be luck.\n"
         "The longest losing run is the most races in a row without a place, beside the run expected at the "
         "strike rate and count, ln(n) / -ln(1 - p).\n"
         "Level stakes are one unit win and one unit place on each tip that started, in units of stake: profit on "
         "turnover (return on turnover); the largest drawdown is the largest fall of the cumulative profit from "
         "a high.\n"
         "Below " + std::to_string(kRacesToJudge) + " races with results every figure is greyed: " + kTooFewRaces +
         ".";
}

const std::vector<BreakdownColumn>& breakdownColumns() {
  // The list is built once on the first call, and the returned reference stays valid for the rest
  // of the program.
  static const std::vector<BreakdownColumn> columns = {
      {"Breakdown", "What the races are grouped by"},
      {"Group", "The races' track, distance band or field size"},
      {"Tip", "The tip the row counts: the 1st, 2nd or 3rd tip, or any of the three"},
      {"Races", "Races with results in the group; below " + std::to_string(kRacesToJudge) + ", " + kTooFewRaces},
      {"Placed", "How often the row's tip placed, of the races it started in; for any tip, the races in which one "
                 "of the three placed"},
      {"Placed 95%", "The Wilson 95% interval of Placed: the strike rates the record is consistent with"},
      {"Place chance", "What chance alone gives Placed: a runner drawn at random placing (places paid / starters); "
                       "for any tip, any of three runners drawn at random, averaged over the same races"},
      {"Lift", "Placed over Place chance: above 1, the tip places more often than chance"},
      {"p placed", "How likely chance alone is to place as often or more: exact binomial for one tip, race by race "
                   "(Poisson-binomial) for any tip"},
      {"Longest losing run", "The most races in a row the row's tip did not place, and the run expected at its "
                             "strike rate and count, ln(n) / -ln(1 - p)"},
      {"Won", "How often the row's tip won, of the races it started in; for any tip, the races one of the three won"},
      {"Won 95%", "The Wilson 95% interval of Won"},
      {"Win chance", "What chance alone gives Won: 1 / starters; for any tip, any of three runners winning"},
      {"p won", "How likely chance alone is to win as often or more"},
      {"Each-way profit", "Units won or lost at one unit win and one unit place on the row's tip (all three for any "
                          "tip), in races whose dividends are known"},
      {"Win profit", "The win bets of Each-way profit alone"},
      {"Place profit", "The place bets of Each-way profit alone"},
  };
  return columns;
}

std::vector<BreakdownRow> breakdownRows(const RecordReport& report) {
  std::vector<BreakdownRow> rows;
  // The "All" rows come first, then each track, each distance band and each field size, each group
  // giving its four rows.
  appendGroupRows(rows, "All", "All races", report.figures);
  // Each pair holds a breakdown's name and a pointer to its groups, so the three lists go through
  // one loop without being copied.
  for (const auto& [breakdown, groups] : {std::pair{"Track", &report.byTrack},
                                          std::pair{"Distance", &report.byDistance},
                                          std::pair{"Field size", &report.byFieldSize}})
    for (const ReportGroup& g : *groups) appendGroupRows(rows, breakdown, g.label, g.figures);
  return rows;
}

}  // namespace placewise
