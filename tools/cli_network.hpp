// What placewise-cli does over the network or through the HTML document,
// and the service address it takes from --service or placewise.conf, which
// is checked with libcurl's address parser. It is built as a module of its
// own and loaded the first time a command needs it: libcurl, the HTML
// parser and the libraries they bring take most of a short run's time to
// load, and reading a saved page needs none of them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "readers/page_loads.hpp"
#include "readers/text.hpp"
#include "service/load_failure.hpp"
#include "tips/meeting_sheet.hpp"

namespace placewise {

// A page's text, or what kept it from being read.
struct PageText {
  Text text;
  std::string error;  // empty when the page was read; else the message, for people
  // The kind of a load that failed; none for a page read, or a file that
  // could not be read.
  std::optional<LoadFailure> failure;
};

class CliNetwork {
 public:
  virtual ~CliNetwork() = default;
  // A race form page fetched through the document object, as the window
  // saves it to test.html and reads it back.
  virtual PageText racePage(const std::string& url) const = 0;
  // A page saved from a browser, read the same way through the document.
  virtual PageText documentPage(const std::string& bytes) const = 0;
  // A meeting selection page fetched as plain text and stored line by line,
  // as the window stores access.html.
  virtual PageText selectionPage(const std::string& url) const = 0;
  // Plain pages (a race's results page) fetched as text, `jobs` at a time.
  virtual std::unique_ptr<PageLoads> plainPages(std::size_t jobs) const = 0;
  // The race pages of a sheet, `jobs` at a time, in the order given.
  virtual std::vector<SheetRace> sheetRaces(std::vector<RaceListing> races, const std::string& serviceBaseUrl,
                                            std::size_t jobs) const = 0;
  // The address with any password in it hidden.
  virtual std::string addressForDisplay(const std::string& url) const = 0;
  // `value` as a service base URL, checked as placewise.conf's are (http or
  // https with a host, slashes at the end dropped); nothing when it is not one.
  virtual std::optional<std::string> serviceBaseUrlFrom(const std::string& value) const = 0;
  // The service base URL of placewise.conf (the user's, then the system's),
  // else the compiled-in one; a bad value is said on standard error.
  virtual std::string configuredServiceBaseUrl() const = 0;
  // ResultsPath of placewise.conf, else the built-in one; empty when the
  // service publishes no results pages.
  virtual std::string configuredResultsPath() const = 0;
};

// The module's one instance, loaded on first use from the installed
// program's ../lib/placewise/modules/ or from beside the program; throws
// std::runtime_error when it cannot be loaded.
const CliNetwork& cliNetwork();

// For a command that reads pages through the document (race pages by
// address or saved from a browser, a sheet's races): loads the module on a
// thread of its own and starts the page worker server meanwhile, so that
// neither waits for the other. Unless `severalPages`, no worker is asked
// for ahead of a next page. Failures are said when the module or a worker
// is needed.
void startCliNetworkAhead(bool severalPages);

// Whether the module was loaded or is loading. A page load's own thread, or
// the module's loading, may then still be running inside the transfer
// library when the program is done, so the program ends without the
// libraries' clean-up at exit, which would race with it.
bool cliNetworkLoaded();

}  // namespace placewise
