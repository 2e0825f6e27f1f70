// placewise-cli: tips for a saved race form page, or the dates, meetings
// and races of a saved meeting selection page, without the window.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "readers/selection_scanner.hpp"
#include "tools/cli_output.hpp"
#include "tools/cli_reports.hpp"

namespace placewise {
namespace {

constexpr const char* kUsage =
    "usage: placewise-cli [--json] race FILE\n"
    "       placewise-cli [--json] meetings FILE\n"
    "       placewise-cli --help\n"
    "\n"
    "  race FILE      list the runners of a saved race form page and its three tips\n"
    "  meetings FILE  list the dates, meetings and races of a saved meeting selection page\n"
    "  --json         print one JSON object instead of tab-separated tables\n"
    "\n"
    "Exit status: 0 done, 1 the page cannot be read, 2 wrong usage.\n";

enum class Command { Race, Meetings, Help };

struct Options {
  Command command = Command::Help;
  std::string source;
  bool json = false;
};

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::optional<Options> parseArguments(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (arg == "--json") options.json = true;
    else if (arg == "--help" || arg == "-h") return options;
    else if (arg.size() > 1 && arg[0] == '-') return std::nullopt;
    else words.push_back(arg);
  }
  if (words.size() != 2) return std::nullopt;
  if (words[0] == "race") options.command = Command::Race;
  else if (words[0] == "meetings") options.command = Command::Meetings;
  else return std::nullopt;
  options.source = words[1];
  return options;
}

// The page text that the FILE argument names: a saved page, read whole
// through the code page as the window reads its working files.
Text pageTextFrom(const std::string& source) {
  std::error_code error;
  if (std::filesystem::is_directory(source, error)) throw SourceError("cannot read " + source + ": is a directory");
  if (!std::ifstream(source, std::ios::binary)) throw SourceError("cannot read " + source + ": " + std::strerror(errno));
  return readFileText(source);
}

std::string output(const Options& options, Text pageText) {
  if (options.command == Command::Race) {
    const RaceReport report = raceReport(std::move(pageText));
    return options.json ? raceJson(report) : raceTables(report);
  }
  const MeetingsReport report = meetingsReport(std::move(pageText));
  return options.json ? meetingsJson(report) : meetingsTables(report);
}

int run(const std::vector<std::string>& args) {
  const std::optional<Options> options = parseArguments(args);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  if (options->command == Command::Help) {
    std::cout << kUsage;
    return 0;
  }
  try {
    std::cout << output(*options, pageTextFrom(options->source)) << std::flush;
  } catch (const SourceError& e) {
    std::cerr << "placewise-cli: " << e.what() << '\n';
    return 1;
  }
  return std::cout ? 0 : 1;
}

}  // namespace
}  // namespace placewise

int main(int argc, char** argv) { return placewise::run(std::vector<std::string>(argv + 1, argv + argc)); }
