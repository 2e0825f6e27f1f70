// The network module of placewise-cli: transfers, documents, the meeting
// sheet loader, batches of plain pages and the service address settings
// behind the CliNetwork interface. Every failure comes back as a PageText
// error, with its kind for a failed load, a race's reason or a page's end;
// no exception leaves the module but a batch's, when no thread can be
// started for its loads.
#include <chrono>
#include <exception>
#include <iostream>
#include <new>

#include "service/addresses.hpp"
#include "service/html_document.hpp"
#include "service/load_failure.hpp"
#include "service/meeting_sheet_loader.hpp"
#include "service/page_batch.hpp"
#include "service/page_worker.hpp"
#include "service/settings.hpp"
#include "service/transfer.hpp"
#include "tools/cli_network.hpp"

namespace placewise {
namespace {

// Longest wait for a race page's document, parse included.
constexpr auto kDocumentTimeLimit = std::chrono::milliseconds(45'000);

// A page read by `read`, or the failure of its load from `source` (an
// address, shown without its password, or empty for a page in hand) in the
// window's plain words.
template <typename Read>
PageText attempt(const std::string& source, Read&& read) {
  const auto failed = [&](LoadFailure failure) {
    std::string message = loadFailureMessage(failure, source.empty() ? source : placewise::addressForDisplay(source));
    return PageText{{}, std::move(message), std::move(failure)};
  };
  try {
    return {read(), {}, {}};
  } catch (const LoadError& e) {
    return failed(e.failure());
  } catch (const std::bad_alloc&) {
    return failed({FailureKind::Other, 0, 0, "out of memory"});
  } catch (const std::exception& e) {
    return failed({FailureKind::Other, 0, 0, e.what()});
  }
}

Text loadedText(HtmlDocument& document) {
  if (!document.waitUntilComplete(kDocumentTimeLimit)) {
    document.cancel();
    throw DocumentError({FailureKind::TimedOut, static_cast<std::uint64_t>(kDocumentTimeLimit.count()), 0,
                         "the page did not load in time"});
  }
  if (document.failed()) throw DocumentError(document.failure());
  return document.savedText();
}

class Network final : public CliNetwork {
 public:
  PageText racePage(const std::string& url) const override {
    return attempt(url, [&] {
      return loadedText(*HtmlDocument().createDocumentFromUrl(url, TransferLimits{}, PageForm::Saved));
    });
  }

  PageText documentPage(const std::string& bytes) const override {
    return attempt({}, [&] { return loadedText(*HtmlDocument::fromBytes(bytes, PageForm::Saved)); });
  }

  PageText selectionPage(const std::string& url) const override {
    return attempt(url, [&] { return joinNonEmptyLines(InternetTransfer().OpenURL(fromUtf8(url))); });
  }

  std::unique_ptr<PageLoads> plainPages(std::size_t jobs) const override {
    return std::make_unique<PageBatch>(PageBatchOptions{TransferLimits{}, jobs});
  }

  std::vector<SheetRace> sheetRaces(std::vector<RaceListing> races, const std::string& serviceBaseUrl,
                                    std::size_t jobs) const override {
    try {
      return loadSheetRaces(races, {serviceBaseUrl, TransferLimits{}, jobs});
    } catch (const std::exception& e) {
      // No worker could be started: every race says so.
      std::vector<SheetRace> failed(races.size());
      for (std::size_t i = 0; i < races.size(); ++i) {
        failed[i].listing = races[i];
        failed[i].state = SheetRaceState::Done;
        failed[i].error = std::string("could not be loaded: ") + e.what();
      }
      return failed;
    }
  }

  std::string addressForDisplay(const std::string& url) const override { return placewise::addressForDisplay(url); }

  std::optional<std::string> serviceBaseUrlFrom(const std::string& value) const override {
    return placewise::serviceBaseUrlFrom(value);
  }

  std::string configuredServiceBaseUrl() const override { return readServiceBaseUrl(settingsFiles(), std::cerr); }

  std::string configuredResultsPath() const override { return readSettings(settingsFiles(), std::cerr).resultsPath; }
};

}  // namespace
}  // namespace placewise

// `programPool` is the loading program's page worker pool, which the
// module's documents use instead of a pool of their own.
extern "C" __attribute__((visibility("default"))) const placewise::CliNetwork* placewise_cli_network(
    placewise::PageWorkers* programPool) {
  placewise::PageWorkers::shareProgramPool(*programPool);
  static const placewise::Network network;
  return &network;
}
