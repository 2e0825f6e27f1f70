// JSON keys and CSV columns are the ones the README's Chances section
// lists. Every figure is a finite number: the report has no other kind.
#include "tools/cli_chances_output.hpp"

#include <nlohmann/json.hpp>

#include "record/figure_text.hpp"
#include "record/record_numbers.hpp"

namespace placewise {
namespace {

using Json = nlohmann::ordered_json;

// Nine columns, matching the nine fields of csvRow. Each row fills only the columns its table uses
// and leaves the rest empty. "races or runners" holds a race count on model and difference rows
// and a bin's count on calibration rows. Lines end in CRLF, as every row does.
constexpr const char* kCsvHeader = "table,label,races or runners,log loss,pseudo r2,predicted,observed,low,high\r\n";

// A log loss, a pseudo-R2 or a chance in the tables, to four places as
// the record's figures are written.
std::string figure(double x) { return fixedText(x, 4); }

// An indent of -1 dumps the whole value on one line. The replace handler writes invalid UTF-8 as
// U+FFFD rather than throwing. The trailing newline makes the output one object per line.
std::string line(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

// An absent from or to date becomes null, so the key is still written.
Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Bins keep the vector's order. The tables and the CSV number them from 1 in that same order,
// while the JSON carries no index.
Json binsJson(const std::vector<CalibrationBin>& bins) {
  Json out = Json::array();
  for (const CalibrationBin& b : bins)
    out.push_back({{"predicted", b.predicted}, {"observed", b.observed}, {"count", b.count}, {"low", b.low},
                   {"high", b.high}});
  return out;
}

Json differenceJson(const LossDifference& d) { return {{"mean", d.mean}, {"low", d.low}, {"high", d.high}}; }

Json modelJson(const char* name, const ModelScore& s) {
  return {{"model", name}, {"logLoss", s.logLoss}, {"pseudoR2", s.pseudoR2}};
}

// Returns null when no fit is stored. Each feature is paired with the coefficient and standard
// error at the same position, so both vectors must hold at least as many entries as there are
// features.
Json fitJson(const std::optional<StoredFit>& fit) {
  if (!fit) return nullptr;
  Json features = Json::array();
  for (std::size_t k = 0; k < fit->model.features.size(); ++k) {
    // Eigen vectors are indexed by the signed Eigen::Index, so the size_t position is converted
    // first.
    const auto c = static_cast<Eigen::Index>(k);
    features.push_back({{"name", featureName(fit->model.features[k])},
                        {"coefficient", fit->model.coefficients(c)},
                        {"standardError", fit->model.standardErrors(c)}});
  }
  return {{"fittedAt", fit->fittedAt}, {"kind", fit->kind}, {"races", fit->model.races},
          {"throughDate", fit->model.throughDate}, {"features", features}};
}

// ordered_json keeps insertion order, so the keys are written in the order listed here.
Json reportJson(const ChancesReport& r) {
  const WalkForwardReport& w = r.walkForward;
  // An empty first or last day, as when no day was judged, becomes null rather than an empty
  // string.
  const auto day = [](const std::string& d) { return d.empty() ? Json(nullptr) : Json(d); };
  return {{"from", optionalText(r.options.filter.from)},
          {"to", optionalText(r.options.filter.to)},
          {"terms", placeTermsText(r.options.terms)},
          {"racesWithResults", w.racesWithResults},
          {"racesJudged", w.racesJudged},
          {"daysJudged", w.daysJudged},
          {"firstDay", day(w.firstDay)},
          {"lastDay", day(w.lastDay)},
          {"models", Json::array({modelJson("chance", w.chance), modelJson("design rating", w.design),
                                  modelJson("full model", w.full)})},
          {"fullVsDesign", differenceJson(w.fullVsDesign)},
          {"fullVsChance", differenceJson(w.fullVsChance)},
          {"designVsChance", differenceJson(w.designVsChance)},
          {"verdict", verdict(w)},
          {"winCalibration", binsJson(w.winCalibration)},
          {"placeCalibration", binsJson(w.placeCalibration)},
          {"live", {{"races", r.live.races}, {"logLoss", r.live.live.logLoss}, {"chanceLogLoss", r.live.chance.logLoss},
                    {"pseudoR2", r.live.live.pseudoR2}, {"winCalibration", binsJson(r.live.winCalibration)}}},
          {"fit", fitJson(r.fit)}};
}

// The title sits in the header's first column, and the bins are numbered from 1. For example, the
// third bin's row starts with "3", and its count goes last, under "runners".
std::string binsTable(const char* title, const std::vector<CalibrationBin>& bins) {
  std::string out = std::string(title) + "\tpredicted\tobserved\tlow\thigh\trunners\n";
  for (std::size_t k = 0; k < bins.size(); ++k) {
    const CalibrationBin& b = bins[k];
    out += std::to_string(k + 1) + '\t' + figure(b.predicted) + '\t' + figure(b.observed) + '\t' + figure(b.low) +
           '\t' + figure(b.high) + '\t' + std::to_string(b.count) + '\n';
  }
  return out;
}

// The three walk-forward models are shown over racesJudged, while the live row uses its own
// live.races.
std::string reportTables(const ChancesReport& r) {
  const WalkForwardReport& w = r.walkForward;
  std::string out = "model\tlog loss per race\tpseudo-R2\traces\n";
  const auto model = [&](const char* name, const ModelScore& s, int races) {
    out += std::string(name) + '\t' + figure(s.logLoss) + '\t' + figure(s.pseudoR2) + '\t' + std::to_string(races) + '\n';
  };
  model("chance (1/N)", w.chance, w.racesJudged);
  model("design rating", w.design, w.racesJudged);
  model("full model", w.full, w.racesJudged);
  model("live chances", r.live.live, r.live.races);
  // The "race by race" section lists the mean of each difference with its low and high bounds, two
  // rows here.
  out += "\nrace by race\tmean\tlow\thigh\n";
  const auto difference = [&](const char* name, const LossDifference& d) {
    out += std::string(name) + '\t' + figure(d.mean) + '\t' + figure(d.low) + '\t' + figure(d.high) + '\n';
  };
  difference("full minus design", w.fullVsDesign);
  difference("full minus chance", w.fullVsChance);
  out += "\n" + binsTable("win chance", w.winCalibration) + "\n" + binsTable("place chance", w.placeCalibration);
  // The live table, and the blank line before it, appear only when there are live bins.
  if (!r.live.winCalibration.empty()) out += "\n" + binsTable("live win chance", r.live.winCalibration);
  return out;
}

// Fields are joined with no quoting. Every caller here passes fixed labels, bin numbers or number
// text, none of which holds a comma.
std::string csvRow(const std::string& table, const std::string& label, int count, const std::string& logLoss,
                   const std::string& pseudoR2, const std::string& predicted, const std::string& observed,
                   const std::string& low, const std::string& high) {
  return table + ',' + label + ',' + std::to_string(count) + ',' + logLoss + ',' + pseudoR2 + ',' + predicted + ',' +
         observed + ',' + low + ',' + high + "\r\n";
}

// Figures go through numberText rather than the four-place figure used by the tables. The rows
// come in three groups: models, differences and calibration bins.
std::string reportCsv(const ChancesReport& r) {
  const WalkForwardReport& w = r.walkForward;
  std::string out = kCsvHeader;
  const auto model = [&](const char* name, const ModelScore& s, int races) {
    out += csvRow("model", name, races, numberText(s.logLoss), numberText(s.pseudoR2), "", "", "", "");
  };
  model("chance", w.chance, w.racesJudged);
  model("design rating", w.design, w.racesJudged);
  model("full model", w.full, w.racesJudged);
  model("live", r.live.live, r.live.races);
  const auto difference = [&](const char* name, const LossDifference& d) {
    // The mean goes in the log loss column and its bounds in low and high. The count is the
    // walk-forward races judged.
    out += csvRow("difference", name, w.racesJudged, numberText(d.mean), "", "", "", numberText(d.low), numberText(d.high));
  };
  difference("full minus design", w.fullVsDesign);
  difference("full minus chance", w.fullVsChance);
  difference("design minus chance", w.designVsChance);
  const auto bins = [&](const char* table, const std::vector<CalibrationBin>& all) {
    for (std::size_t k = 0; k < all.size(); ++k) {
      const CalibrationBin& b = all[k];
      // Each bin's label is its position from 1, and its count goes in the races-or-runners
      // column.
      out += csvRow(table, std::to_string(k + 1), b.count, "", "", numberText(b.predicted), numberText(b.observed),
                    numberText(b.low), numberText(b.high));
    }
  };
  bins("win calibration", w.winCalibration);
  bins("place calibration", w.placeCalibration);
  // Empty live calibration adds no rows, as the loop runs zero times.
  bins("live win calibration", r.live.winCalibration);
  return out;
}

}  // namespace

// JSON and CSV return the report alone. The table forms put text lines first, then an empty line,
// then the tables. Only the tables pass through tablesIn, so the text lines are never aligned.
std::string chancesReportOutput(const ChancesReport& report, OutputForm form) {
  if (form == OutputForm::Json) return line(reportJson(report));
  if (form == OutputForm::Csv) return reportCsv(report);
  std::string out = "chances judged on races they never saw: " + std::to_string(report.walkForward.racesJudged) +
                    " of " + std::to_string(report.walkForward.racesWithResults) + " races with results\n" +
                    verdict(report.walkForward) + "\n" + "terms: " + placeTermsText(report.options.terms) + "\n";
  // With no stored fit, the line comes from chancesNeedText, given the count of races with
  // results.
  if (report.fit) out += "in use: " + fitSummaryLine(*report.fit) + "\n";
  else out += chancesNeedText(report.walkForward.racesWithResults) + "\n";
  return out + "\n" + tablesIn(form, reportTables(report));
}

// The place chance falls back to the win chance when the command gives none.
std::string valueOutput(const ValueCommand& command, const EachWayValue& value, OutputForm form) {
  const auto bet = [](const BetValue& b) { return Json{{"edge", b.edge}, {"stake", b.stake}}; };
  if (form == OutputForm::Json)
    return line({{"winChance", command.chance}, {"placeChance", command.placeChance.value_or(command.chance)},
                 {"winPrice", command.price}, {"placePrice", value.placePrice}, {"win", bet(value.win)},
                 {"place", bet(value.place)}, {"eachWay", bet(value.eachWay)}});
  const auto row = [](const char* name, const BetValue& b) {
    // Edge and stake are fractions shown as percentages. For example, edge 0.034 gives "3.4 %" and
    // stake 0.0125 gives "1.25 %".
    return std::string(name) + '\t' + fixedText(b.edge * 100.0, 1) + " %\t" + fixedText(b.stake * 100.0, 2) + " %\n";
  };
  std::string tsv = "bet\tedge\tquarter-Kelly stake of the bank\n" + row("win", value.win) +
                    row("place", value.place) +
                    row("each way", value.eachWay);
  // The CSV keeps edge and stake as raw fractions and leaves out the place price line.
  if (form == OutputForm::Csv) {
    std::string csv = "bet,edge,stake\r\n";
    for (const auto& [name, b] : {std::pair{"win", value.win}, std::pair{"place", value.place}, std::pair{"each way", value.eachWay}})
      csv += std::string(name) + ',' + numberText(b.edge) + ',' + numberText(b.stake) + "\r\n";
    return csv;
  }
  // The place price is shown to two places above the table.
  return "place price " + fixedText(value.placePrice, 2) + "\n" + tablesIn(form, tsv);
}

}  // namespace placewise
