// placewise-cli: tips for a saved race form page, or the dates, meetings
// and races of a saved meeting selection page, without the window. An http
// or https address in place of FILE fetches the page the way the window
// does: a race page through the document object (parsed and serialised, as
// test.html holds it), a selection page as plain text stored line by line
// (as access.html holds it).
#include <cctype>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "readers/selection_scanner.hpp"
#include "service/html_document.hpp"
#include "service/transfer.hpp"
#include "tools/cli_output.hpp"
#include "tools/cli_reports.hpp"

namespace placewise {
namespace {

constexpr const char* kUsage =
    "usage: placewise-cli [--json] race FILE|URL\n"
    "       placewise-cli [--json] race --document FILE\n"
    "       placewise-cli [--json] meetings FILE|URL\n"
    "       placewise-cli --help\n"
    "\n"
    "  race FILE      list the runners of a saved race form page and its three tips\n"
    "  meetings FILE  list the dates, meetings and races of a saved meeting selection page\n"
    "  URL            an http or https address: the page is fetched as the program fetches it\n"
    "  --document     read FILE, a page saved from a browser, through the program's HTML\n"
    "                 document (parsed and written back) before scanning it\n"
    "  --json         print one JSON object instead of tab-separated tables\n"
    "\n"
    "Fetches give up after 10 s without a connection or 30 s in all, and refuse\n"
    "answers over 16 MiB.\n"
    "Exit status: 0 done, 1 the page cannot be read or fetched, 2 wrong usage.\n";

enum class Command { Race, Meetings, Help };

struct Options {
  Command command = Command::Help;
  std::string source;
  bool json = false;
  bool document = false;
};

// Longest wait for a race page's document, parse included.
constexpr auto kDocumentTimeLimit = std::chrono::seconds(45);

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::optional<Options> parseArguments(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (arg == "--json") options.json = true;
    else if (arg == "--document") options.document = true;
    else if (arg == "--help" || arg == "-h") return options;
    else if (arg.size() > 1 && arg[0] == '-') return std::nullopt;
    else words.push_back(arg);
  }
  if (words.size() != 2) return std::nullopt;
  if (words[0] == "race") options.command = Command::Race;
  else if (words[0] == "meetings") options.command = Command::Meetings;
  else return std::nullopt;
  if (options.document && options.command != Command::Race) return std::nullopt;
  options.source = words[1];
  return options;
}

bool isWebAddress(const std::string& source) {
  std::string scheme = source.substr(0, source.find(':'));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return source.find("://") == scheme.size() && (scheme == "http" || scheme == "https");
}

// The document's outer HTML as the window saves it and reads it back:
// followed by CR LF, through the code page.
Text savedDocumentText(const HtmlDocument& document, const std::string& source) {
  if (!document.waitUntilComplete(kDocumentTimeLimit))
    throw SourceError("the page did not load within " + std::to_string(kDocumentTimeLimit.count()) + " s: " + source);
  if (document.failed()) throw SourceError(document.failure());
  return fromAnsi(toAnsi(document.outerHTML() + u"\r\n"));
}

std::string fileBytes(const std::string& source) {
  std::error_code error;
  if (std::filesystem::is_directory(source, error)) throw SourceError("cannot read " + source + ": is a directory");
  std::ifstream in(source, std::ios::binary);
  if (!in) throw SourceError("cannot read " + source + ": " + std::strerror(errno));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Text fetchedPageText(const Options& options) {
  try {
    if (options.command == Command::Race)
      return savedDocumentText(*HtmlDocument().createDocumentFromUrl(options.source, TransferLimits{}), options.source);
    return joinNonEmptyLines(InternetTransfer().OpenURL(fromUtf8(options.source)));
  } catch (const TransferError& e) {
    throw SourceError(e.what());
  }
}

// The page text that the FILE argument names: a saved page, read whole
// through the code page as the window reads its working files.
Text savedPageText(const std::string& source) {
  std::error_code error;
  if (std::filesystem::is_directory(source, error)) throw SourceError("cannot read " + source + ": is a directory");
  if (!std::ifstream(source, std::ios::binary)) throw SourceError("cannot read " + source + ": " + std::strerror(errno));
  return readFileText(source);
}

Text pageTextFrom(const Options& options) {
  if (options.document) return savedDocumentText(*HtmlDocument::fromBytes(fileBytes(options.source)), options.source);
  if (isWebAddress(options.source)) return fetchedPageText(options);
  return savedPageText(options.source);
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
    std::cout << output(*options, pageTextFrom(*options)) << std::flush;
  } catch (const SourceError& e) {
    std::cerr << "placewise-cli: " << e.what() << '\n';
    return 1;
  }
  return std::cout ? 0 : 1;
}

}  // namespace
}  // namespace placewise

int main(int argc, char** argv) { return placewise::run(std::vector<std::string>(argv + 1, argv + argc)); }
