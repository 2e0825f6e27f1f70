// The chances' tables in the program's words. Runner inputs are kept as
// plain text, one runner a record (RS) of nine fields (US): number,
// scratched, form, weight, barrier, API, Win, Pl., Stakes; fits as JSON.
#include "record/chance_record.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <ctime>

#include <nlohmann/json.hpp>

#include "record/database.hpp"
#include "record/figure_text.hpp"
#include "record/packing.hpp"
#include "record/record_numbers.hpp"
#include "record/record_rows.hpp"

namespace placewise {
namespace {

// RS (0x1E) ends each runner and US (0x1F) ends each field. fieldText turns either byte inside a
// field's text into a space, so a form or weight text can never add a runner or a field when the
// record is split again.
constexpr char kRunnerEnd = '\x1e', kFieldEnd = '\x1f';
// A refit needs at least this many new races with results, or a tenth of the races the last fit
// used if that is more. After a fit on 300 races, the next one needs max(20, 30) = 30 more.
constexpr int kRefitAtLeast = 20;

std::string fieldText(TextView text) {
  std::string out = toUtf8(text);
  std::replace_if(out.begin(), out.end(), [](char c) { return c == kRunnerEnd || c == kFieldEnd; }, ' ');
  return out;
}

// Each runner becomes number US scratched-flag, then seven US-led text fields, then RS. Runner 3,
// not scratched, with empty texts gives "3", US, "0", seven US, RS. The record ends with RS, which
// split does not turn into an empty runner.
std::string packedInputs(const RaceInputs& inputs) {
  std::string out;
  for (const RunnerInputs& in : inputs) {
    out += std::to_string(in.number) + kFieldEnd + (in.scratched ? "1" : "0");
    for (const Text* t : {&in.form, &in.weight, &in.barrier, &in.api, &in.win, &in.place, &in.stakes})
      out += kFieldEnd + fieldText(*t);
    out += kRunnerEnd;
  }
  return out;
}

// Each `end` closes a part, and a closing `end` at the very end adds no empty part. "a;b;" gives
// {"a","b"}, "a;;b" gives {"a","","b"}, and an empty text gives none.
std::vector<std::string_view> split(std::string_view text, char end) {
  std::vector<std::string_view> parts;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t q = std::min(text.find(end, p), text.size());
    parts.push_back(text.substr(p, q - p));
    p = q + 1;
  }
  return parts;
}

RaceInputs unpackedInputs(std::string_view packed) {
  RaceInputs inputs;
  for (std::string_view runner : split(packed, kRunnerEnd)) {
    std::vector<std::string_view> f = split(runner, kFieldEnd);
    // Padding to nine fields reads a short runner record with empty texts for the fields it lacks.
    // Fields past the ninth are ignored.
    f.resize(9);
    RunnerInputs in;
    // When numbersIn gives nothing for the first field, the runner's number falls back to 0.
    in.number = numbersIn<int>(f[0]).value_or(std::vector<int>{0}).front();
    // Only the exact text "1" counts as scratched; anything else, including an empty field, means
    // the runner starts.
    in.scratched = f[1] == "1";
    Text* texts[] = {&in.form, &in.weight, &in.barrier, &in.api, &in.win, &in.place, &in.stakes};
    for (std::size_t k = 0; k < 7; ++k) *texts[k] = fromUtf8(f[k + 2]);
    inputs.push_back(std::move(in));
  }
  return inputs;
}

void storeInputs(Database& db, long long raceId, const RaceInputs& inputs) {
  // OR REPLACE lets keeping a race's inputs again take the place of any row the insert conflicts
  // with, rather than failing.
  Statement s = db.prepare("INSERT OR REPLACE INTO chance_inputs (race_id, runners) VALUES (?1, ?2)");
  s.bind(1, std::int64_t{raceId}).bind(2, packedInputs(inputs));
  s.step();
}

// Races with results recorded before their inputs were kept: their inputs
// come from the kept page, read again, and are kept when the record is open
// for writing.
std::map<long long, RaceInputs> missingInputs(Database& db) {
  // The races that have a kept page and a result but no chance_inputs row. Only these need their
  // inputs rebuilt from the page.
  Statement missing = db.prepare(
      "SELECT p.race_id, p.page FROM race_pages p JOIN results s ON s.race_id = p.race_id "
      "WHERE NOT EXISTS (SELECT 1 FROM chance_inputs c WHERE c.race_id = p.race_id)");
  std::map<long long, RaceInputs> found;
  while (missing.step()) {
    // A page that does not decompress against the race-page dictionary is skipped. Its race stays
    // without inputs, so chanceData leaves it out.
    const std::optional<std::string> page = decompressed(missing.blob(1), racePageDictionary());
    if (page) found.emplace(missing.integer(0), raceInputs(raceReport(fromUtf8(*page))));
  }
  // The read statement is reset before any write, so it is finished before the transaction starts.
  missing.reset();
  // In a read-only record the rebuilt inputs serve this call only, and they are rebuilt again on
  // the next call.
  if (found.empty() || db.access() == RecordAccess::Read) return found;
  Transaction transaction(db);
  // All rebuilt races are stored in one transaction, committed together.
  for (const auto& [id, inputs] : found) storeInputs(db, id, inputs);
  transaction.commit();
  return found;
}

nlohmann::json scoreJson(const ModelScore& s) { return {{"logLoss", s.logLoss}, {"pseudoR2", s.pseudoR2}}; }
// A missing score field reads as 0.
ModelScore scoreFrom(const nlohmann::json& j) {
  return {j.value("logLoss", 0.0), j.value("pseudoR2", 0.0)};
}

std::string modelJson(const StoredFit& fit) {
  nlohmann::json features = nlohmann::json::array();
  // Features are written by name. fitFrom maps them back with featureByName and refuses a fit
  // holding a name it does not know.
  for (int f : fit.model.features) features.push_back(featureName(f));
  return nlohmann::json{{"kind", fit.kind},
                        {"features", features},
                        {"coefficients", std::vector<double>(fit.model.coefficients.begin(), fit.model.coefficients.end())},
                        {"standardErrors",
                         std::vector<double>(fit.model.standardErrors.begin(), fit.model.standardErrors.end())}}
      .dump();
}

std::string judgementJson(const FitJudgement& j) {
  return nlohmann::json{{"racesJudged", j.racesJudged},
                        {"chance", scoreJson(j.chance)},
                        {"design", scoreJson(j.design)},
                        {"full", scoreJson(j.full)},
                        {"fullVsDesign", {j.fullVsDesign.mean, j.fullVsDesign.low, j.fullVsDesign.high}}}
      .dump();
}

// A stored fit read back; nothing for one this program cannot read (a
// feature it does not know, coefficients that do not match).
std::optional<StoredFit> fitFrom(const Statement& s) {
  // Parsing without exceptions gives a discarded value for bad JSON. That value is not an object,
  // so the check below returns nothing.
  const nlohmann::json model = nlohmann::json::parse(s.text(4), nullptr, false);
  const nlohmann::json judged = nlohmann::json::parse(s.text(5), nullptr, false);
  if (!model.is_object() || !judged.is_object()) return std::nullopt;
  StoredFit fit;
  fit.id = s.integer(0);
  fit.fittedAt = s.integer(1);
  fit.model.races = static_cast<int>(s.integer(2));
  fit.model.throughDate = s.text(3);
  // A missing key or a value of the wrong type makes at() or get() throw a JSON exception, and the
  // catch below turns that into nothing.
  try {
    fit.kind = model.at("kind").get<std::string>();
    for (const auto& name : model.at("features")) {
      const std::optional<int> feature = featureByName(name.get<std::string>());
      if (!feature) return std::nullopt;
      fit.model.features.push_back(*feature);
    }
    const auto coefficients = model.at("coefficients").get<std::vector<double>>();
    const auto errors = model.at("standardErrors").get<std::vector<double>>();
    // Coefficients and standard errors must each have one entry per feature. A non-finite
    // coefficient also rejects the fit.
    if (coefficients.size() != fit.model.features.size() || errors.size() != coefficients.size()) return std::nullopt;
    if (!std::all_of(coefficients.begin(), coefficients.end(), [](double c) { return std::isfinite(c); }))
      return std::nullopt;
    fit.model.coefficients = Eigen::Map<const Eigen::VectorXd>(coefficients.data(), static_cast<Eigen::Index>(coefficients.size()));
    fit.model.standardErrors = Eigen::Map<const Eigen::VectorXd>(errors.data(), static_cast<Eigen::Index>(errors.size()));
    fit.judgement.racesJudged = judged.value("racesJudged", 0);
    fit.judgement.chance = scoreFrom(judged.value("chance", nlohmann::json::object()));
    fit.judgement.design = scoreFrom(judged.value("design", nlohmann::json::object()));
    fit.judgement.full = scoreFrom(judged.value("full", nlohmann::json::object()));
    // fullVsDesign keeps its default unless exactly three numbers were stored.
    const auto d = judged.value("fullVsDesign", std::vector<double>{0, 0, 0});
    if (d.size() == 3) fit.judgement.fullVsDesign = {d[0], d[1], d[2]};
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return fit;
}

std::optional<StoredFit> latestFitIn(Database& db) {
  // The newest fit is the row with the highest id.
  Statement s = db.prepare(
      "SELECT id, fitted_at, races, through_date, model, out_of_sample FROM chance_fits ORDER BY id DESC LIMIT 1");
  if (!s.step()) return std::nullopt;
  return fitFrom(s);
}

int startersOf(const RaceReport& report) {
  // Starters are the runners whose row text isScratched does not mark as scratched.
  return static_cast<int>(std::count_if(report.runners.begin(), report.runners.end(),
                                        [](const RunnerRow& row) { return !isScratched(row.rowText); }));
}

std::string packedChances(const std::vector<RunnerChance>& chances) {
  std::string out;
  for (const RunnerChance& c : chances)
    out += std::to_string(c.number) + ' ' + numberText(c.win) + ' ' + numberText(c.place) + ';';
  return out;
}

std::vector<RunnerChance> unpackedChances(std::string_view packed) {
  std::vector<RunnerChance> chances;
  for (std::string_view runner : split(packed, ';')) {
    const std::optional<std::vector<double>> n = numbersIn<double>(runner);
    // A runner entry that does not hold exactly three numbers is dropped.
    if (n && n->size() == 3) chances.push_back({static_cast<int>((*n)[0]), (*n)[1], (*n)[2]});
  }
  return chances;
}

}  // namespace

std::string fitSummaryLine(const StoredFit& fit) {
  const FitJudgement& j = fit.judgement;
  std::string text = "fitted the " + fit.kind + " on " + std::to_string(fit.model.races) +
                     " races with results through " + fit.model.throughDate;
  if (j.racesJudged == 0) return text + "; no race judged out of sample yet";
  // The scores shown are those of the kind the fit chose: the full model's when kind is "full
  // model", else the design rating's.
  const ModelScore& used = fit.kind == "full model" ? j.full : j.design;
  return text + "; out of sample (" + std::to_string(j.racesJudged) + " races) " + fixedText(used.logLoss, 4) +
         " per race against " + fixedText(j.chance.logLoss, 4) + " for chance (pseudo-R2 " +
         fixedText(used.pseudoR2, 3) + ")";
}

const RunnerChance* ShownChances::of(int number) const {
  const auto found = std::find_if(runners.begin(), runners.end(), [&](const RunnerChance& c) { return c.number == number; });
  // Gives the first runner with this number, or null when none is listed.
  return found == runners.end() ? nullptr : &*found;
}

void keepChances(Database& db, long long raceId, const ShownRace& race) {
  // The inputs are kept even when no fit exists, so a later fit can use this race once its result
  // is in.
  const RaceInputs inputs = raceInputs(race.report);
  storeInputs(db, raceId, inputs);
  const std::optional<StoredFit> fit = latestFitIn(db);
  if (!fit) return;
  // Places paid come from this report's starters under default place terms.
  const int paid = placesPaid(startersOf(race.report), PlaceTerms{});
  const std::vector<RunnerChance> chances = raceChances(fit->model, raceFeatures(inputs), paid);
  // When the fit gives no chance for any runner, nothing is stored for live scoring.
  if (chances.empty()) return;
  Statement s = db.prepare(
      "INSERT OR REPLACE INTO live_chances (race_id, shown_at, fit_id, places_paid, chances) VALUES (?1, ?2, ?3, ?4, ?5)");
  s.bind(1, std::int64_t{raceId}).bind(2, race.readAt).bind(3, std::int64_t{fit->id});
  s.bind(4, std::int64_t{paid}).bind(5, packedChances(chances));
  s.step();
}

int racesWithResults(RecordStore& store) {
  Statement s = store.database().prepare("SELECT COUNT(*) FROM results");
  return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

ChanceData chanceData(RecordStore& store, const PlaceTerms& terms) {
  Database& db = store.database();
  // Runs first so races whose inputs exist only in their kept page can still be used. In a
  // writable record it also stores those inputs.
  const std::map<long long, RaceInputs> fromPages = missingInputs(db);
  Statement s = db.prepare(
      "SELECT r.date, s.placings, s.starters, c.runners, r.id FROM races r JOIN results s ON s.race_id = r.id "
      "LEFT JOIN chance_inputs c ON c.race_id = r.id");
  ChanceDataBuilder builder;
  std::string error;
  while (s.step()) {
    const auto placings = parsePlacings(s.text(1), error);
    const auto fromPage = fromPages.find(s.integer(4));
    // A race is skipped when its placings do not parse, or when it has neither stored nor rebuilt
    // inputs.
    if (!placings || (s.isNull(3) && fromPage == fromPages.end())) continue;
    const RaceInputs inputs = s.isNull(3) ? fromPage->second : unpackedInputs(s.text(3));
    // Places paid use the starters recorded with the result, under the given terms.
    const int paid = placesPaid(static_cast<int>(s.integer(2)), terms);
    builder.add(raceFeatures(inputs), *placings, paid, std::string(s.text(0)));
  }
  return builder.finish();
}

std::optional<StoredFit> latestFit(RecordStore& store) { return latestFitIn(store.database()); }

StoredFit fitChances(RecordStore& store, std::int64_t now) {
  const ChanceData data = chanceData(store);
  // Fewer races than kMinimumRaces throws before any judging or storing.
  if (data.races() < kMinimumRaces) throw RecordError(RecordError::Kind::Failed, chancesNeedText(data.races()) + ".");
  const WalkForwardReport judged = walkForward(data);
  // The walk-forward judgement decides the kind. The full model is used only when
  // fullModelBeatsDesign says it beats the design rating; the model is then fitted on all races.
  const bool full = fullModelBeatsDesign(judged);
  StoredFit fit;
  fit.fittedAt = now;
  fit.kind = full ? "full model" : "design rating";
  fit.model = fitModel(data, full ? fullModelFeatures() : designRatingFeatures(), data.races());
  fit.judgement = {judged.racesJudged, judged.chance, judged.design, judged.full, judged.fullVsDesign};
  Database& db = store.database();
  Transaction transaction(db);
  Statement s = db.prepare(
      "INSERT INTO chance_fits (fitted_at, races, through_date, model, out_of_sample) VALUES (?1, ?2, ?3, ?4, ?5) "
      "RETURNING id");
  s.bind(1, now).bind(2, std::int64_t{fit.model.races}).bind(3, fit.model.throughDate);
  s.bind(4, modelJson(fit)).bind(5, judgementJson(fit.judgement));
  s.step();
  // The new row's id comes back through RETURNING and is read before commit.
  fit.id = s.integer(0);
  s.reset();
  transaction.commit();
  return fit;
}

RefitOutcome refitIfDue(RecordStore& store) noexcept {
  RefitOutcome outcome;
  try {
    const int races = racesWithResults(store);
    const std::optional<StoredFit> last = latestFit(store);
    const int fitted = last ? last->model.races : 0;
    // No refit below kMinimumRaces, or when too few results came in since the last fit. With the
    // last fit on 460 races, 500 results give 40 < max(20, 46) = 46, so no refit; 506 results give
    // 46, so it refits.
    if (races < kMinimumRaces || races - fitted < std::max(kRefitAtLeast, fitted / 10)) return outcome;
    fitChances(store, static_cast<std::int64_t>(std::time(nullptr)));
    outcome.refitted = true;
  } catch (const RecordError& error) {
    outcome.failure = error.kind();
    outcome.notice = error.what();
  } catch (const std::exception& error) {
    outcome.failure = RecordError::Kind::Failed;
    outcome.notice = error.what();
  }
  return outcome;
}

ShownChances shownChances(const std::optional<StoredFit>& fit, int racesWithResults, const RaceReport& report,
                          const PlaceTerms& terms) {
  ShownChances shown;
  // Without a usable fit, the text about how many races are needed takes the place of the chances.
  if (!fit || !fit->model.fitted()) {
    shown.unavailable = chancesNeedText(racesWithResults);
    return shown;
  }
  shown.placesPaid = placesPaid(startersOf(report), terms);
  shown.fittedOn = fit->model.races;
  shown.kind = fit->kind;
  shown.runners = raceChances(fit->model, raceFeatures(raceInputs(report)), shown.placesPaid);
  if (shown.runners.empty()) shown.unavailable = "No runner able to start";
  return shown;
}

// Each race is scored on the chances shown first for it. A null date bound leaves that side open.
LiveScore liveScore(RecordStore& store, const RecordFilter& filter) {
  Statement s = store.database().prepare(
      "SELECT r.meeting_link, r.meeting_name, l.chances, s.placings FROM live_chances l "
      "JOIN races r ON r.id = l.race_id JOIN results s ON s.race_id = l.race_id "
      "WHERE (?1 IS NULL OR r.date >= ?1) AND (?2 IS NULL OR r.date <= ?2) "
      "AND l.shown_at = (SELECT MIN(shown_at) FROM live_chances m WHERE m.race_id = l.race_id)");
  s.bind(1, filter.from).bind(2, filter.to);
  LiveScore score;
  double chanceLoss = 0.0, liveLoss = 0.0;
  std::vector<Prediction> predictions;
  std::string error;
  while (s.step()) {
    // The meeting part of the filter is checked here, not in the query.
    if (!matchesMeeting(filter, s.text(0), s.text(1))) continue;
    const std::vector<RunnerChance> chances = unpackedChances(s.text(2));
    const auto placings = parsePlacings(s.text(3), error);
    // A race needs at least two runners with chances and a first placing to be scored.
    if (chances.size() < 2 || !placings || placings->empty()) continue;
    const std::vector<int>& winners = placings->front();
    const auto wins = [&](const RunnerChance& c) { return std::find(winners.begin(), winners.end(), c.number) != winners.end(); };
    // A dead heat shares the win: with two winners among the shown runners, each counts 0.5. A
    // race whose winner was not shown is skipped.
    const double share = static_cast<double>(std::count_if(chances.begin(), chances.end(), wins));
    if (share == 0.0) continue;
    for (const RunnerChance& c : chances) {
      const double won = wins(c) ? 1.0 / share : 0.0;
      // The floor of 1e-300 keeps a zero win chance from giving an infinite loss.
      if (won > 0.0) liveLoss -= won * std::log(std::max(c.win, 1e-300));
      predictions.push_back({c.win, won});
    }
    // Chance gives each runner 1/n, a loss of log n per race: 8 runners give log 8 ≈ 2.079.
    chanceLoss += std::log(static_cast<double>(chances.size()));
    ++score.races;
  }
  if (score.races > 0) {
    score.chance = {chanceLoss / score.races, 0.0};
    // Pseudo-R2 compares the live loss with chance's. chanceLoss is above zero here, since every
    // scored race has at least two runners.
    score.live = {liveLoss / score.races, 1.0 - liveLoss / chanceLoss};
  }
  score.winCalibration = calibrationBins(std::move(predictions));
  return score;
}

}  // namespace placewise

namespace placewise {

ChancesReport chancesReport(RecordStore& store, const ReportOptions& options) {
  ChancesReport report;
  report.options = options;
  WalkForwardOptions walk;
  walk.from = options.filter.from;
  walk.to = options.filter.to;
  // The walk-forward judgement covers only the filter's date range and uses the report's place
  // terms.
  report.walkForward = walkForward(chanceData(store, options.terms), walk);
  report.live = liveScore(store, options.filter);
  report.fit = latestFit(store);
  return report;
}

}  // namespace placewise
