// placewise-cli's record: races recorded as their tips are printed, results
// imported from CSV, and the report and backtest printed. The record file
// is RecordFile of placewise.conf, else the default one; Record=false
// turns recording off (the report still reads the file).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "record/record_store.hpp"
#include "tips/meeting_sheet.hpp"
#include "tools/cli_commands.hpp"

namespace placewise {

// Records the races a command prints. A failure is said once on standard
// error ("placewise-cli: not recorded: ..."), after which nothing more is
// tried; the tips are printed either way.
class CliRecorder {
 public:
  explicit CliRecorder(bool wanted);
  ~CliRecorder();
  // Whether a race page with this report would be recorded, so that its
  // text is only made when it is.
  bool wants(const RaceReport& report) const;
  // A race page read from `source` (a file or an address): its header
  // gives the meeting, date and race where it can.
  void recordRacePage(const std::string& source, const Text& pageText, const RaceReport& report,
                      const RaceHeader& header);
  // Every race of a sheet that was read.
  void recordSheet(const MeetingSheet& sheet);

 private:
  RecordStore* store();
  void record(const ShownRace& race);

  bool wanted_;
  bool failed_ = false;
  std::optional<RecordStore> store_;
};

struct RecordCommand {
  RecordFilter filter;
  bool races = false;
  bool latestTips = false;
  bool fourPlaces = false;
  std::optional<std::string> weights;  // W,F,B for backtest
};

int runResultsImport(const std::string& file);
// Fetches from the service at `serviceBaseUrl` the results of the recorded
// races in `filter` that have none yet.
int runResultsFetch(const RecordFilter& filter, const std::string& serviceBaseUrl);
int runRecordReport(const RecordCommand& command, OutputForm form);
int runBacktest(const RecordCommand& command, OutputForm form);

// The record file: RecordFile of placewise.conf, else the default one.
std::filesystem::path cliRecordFile();

// "100,100,100" as rating weights: three whole numbers from 0 to 1000.
std::optional<RatingWeights> ratingWeightsFrom(const std::string& text);

}  // namespace placewise
