// placewise-cli's three commands, once the command line is read. Each
// writes its output to standard output and what failed to standard error,
// and returns the exit status: 0 done, 1 nothing could be read, 3 some
// pages or races could not be read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace placewise {

// Tables are tab-separated for scripts, or in aligned columns for a person
// at a terminal.
enum class OutputForm { Tables, AlignedTables, Json, Csv };

bool isTables(OutputForm form);
// Tab-separated tables as `form` shows them.
std::string tablesIn(OutputForm form, std::string tsv);

// The service race addresses are made from: the --service option, else
// `source`'s own when it is an address, else placewise.conf's, else the
// compiled-in one. The settings files are read only when a command gets
// that far, and then once.
struct ServiceChoice {
  std::optional<std::string> option;  // checked, slashes at its end dropped
  std::string baseFor(const std::string& source) const;
};

struct RaceCommand {
  std::vector<std::string> sources;
  bool document = false;
  bool breakdown = false;
  bool record = false;
};

struct SheetCommand {
  std::optional<std::string> source;
  std::optional<std::string> date;  // YYYY-MM-DD, for the page fetched when there is no source
  std::optional<std::string> meeting;
  std::size_t jobs = 4;
  bool record = false;
};

int runRace(const RaceCommand& command, OutputForm form);
int runMeetings(const std::string& source, const ServiceChoice& service, OutputForm form);
int runSheet(const SheetCommand& command, const ServiceChoice& service, OutputForm form);

}  // namespace placewise
