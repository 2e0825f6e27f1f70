// The chances in the record: each race's runner inputs kept when the race
// is recorded, fits stored with what they were judged on, the chances as
// shown kept beside the tips, and the refit after new results.
//
// Failures are RecordErrors, as everywhere in the record; refitIfDue alone
// never throws, since a refit must never cost the results it follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chances/chance_data.hpp"
#include "chances/chance_model.hpp"
#include "chances/walk_forward.hpp"
#include "record/record_store.hpp"

namespace placewise {

// The walk-forward figures a fit was chosen by, kept with it.
struct FitJudgement {
  int racesJudged = 0;
  ModelScore chance, design, full;
  LossDifference fullVsDesign;
};

struct StoredFit {
  long long id = 0;
  std::int64_t fittedAt = 0;  // seconds since 1970 UTC
  ChanceModel model;
  std::string kind;           // "full model" or "design rating"
  FitJudgement judgement;
};

// Inside recordRace's transaction: keeps the race's runner inputs and, when
// a fit is stored, the chances it gives the race, stamped with the time the
// race was read.
void keepChances(Database& db, long long raceId, const ShownRace& race);

int racesWithResults(RecordStore& store);

// Every race with a result and inputs, stacked in date order; races
// recorded before the chances were kept get their inputs from their kept
// page (kept from then on when the record is open for writing).
ChanceData chanceData(RecordStore& store, const PlaceTerms& terms = {});

std::optional<StoredFit> latestFit(RecordStore& store);

// Judges both models walk-forward, fits the one that earned it (the full
// model only when it beats the design rating on races it never saw) on
// every race with a result, and stores it. Refused (kind Failed, text
// "Chances need 300 races ...") below kMinimumRaces.
StoredFit fitChances(RecordStore& store, std::int64_t now);

// "fitted the design rating on 2000 races with results through 2026-02-03;
// out of sample (1694 races) 2.3727 per race against 2.4460 for chance
// (pseudo-R2 0.030)"
std::string fitSummaryLine(const StoredFit& fit);

// A refit is due once the record holds enough races with results and a
// tenth more (at least 20 more) than the last fit was made on.
struct RefitOutcome {
  bool refitted = false;
  std::optional<RecordError::Kind> failure;
  std::string notice;  // for people
};
RefitOutcome refitIfDue(RecordStore& store) noexcept;

// The chances shown for a race now: from the latest fit, or why there are none.
struct ShownChances {
  std::vector<RunnerChance> runners;  // runners able to start, in list order
  int placesPaid = 0;
  int fittedOn = 0;                   // races with results behind the fit
  std::string kind;                   // the fit's kind
  std::string unavailable;            // "Chances need 300 races with results (now K)" when none
  const RunnerChance* of(int number) const;
};
ShownChances shownChances(const std::optional<StoredFit>& fit, int racesWithResults, const RaceReport& report,
                          const PlaceTerms& terms = {});

// The chances as shown judged on the races that have results since: the
// first chances shown for each race.
struct LiveScore {
  int races = 0;
  ModelScore chance, live;
  std::vector<CalibrationBin> winCalibration;
};
LiveScore liveScore(RecordStore& store, const RecordFilter& filter);

// The chances' report: the walk-forward judgement of the days in the
// filter's period (fits use every earlier day), the live chances judged,
// and the fit in use.
struct ChancesReport {
  ReportOptions options;
  WalkForwardReport walkForward;
  LiveScore live;
  std::optional<StoredFit> fit;
};
ChancesReport chancesReport(RecordStore& store, const ReportOptions& options);

}  // namespace placewise
