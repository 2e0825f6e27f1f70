// Page fetcher figures, printed and not asserted: Parse of race pages from
// the stand-in service on loopback (fetch, parse, serialise, save to
// test.html) in the real window, the document alone without the window, and
// downloadTRACK of the meeting selection page; then what the page worker
// process costs per race page (bytes in hand, no fetch): parsed by a worker
// the worker server forks for the page (fork, parse, end included), and,
// for comparison, in the program's own process. Medians over many runs.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/frmParser.hpp"
#include "bench/support/timing.hpp"
#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "service/addresses.hpp"
#include "service/html_document.hpp"
#include "service/html_serializer.hpp"
#include "service/page_worker.hpp"

using namespace placewise;

namespace {

constexpr int kRuns = 400;

using placewise::bench::Figures;
using placewise::bench::elapsedMs;
using placewise::bench::figures;

void print(const char* what, const std::vector<double>& ms) {
  const Figures f = figures(ms);
  std::printf("%-58s median %7.2f ms   p95 %7.2f ms   (%zu runs)\n", what, f.median, f.p95, ms.size());
}

std::vector<std::string> raceAddresses(const demo::DemoServer& server) {
  std::vector<std::string> urls;
  for (const demo::Meeting& meeting : demo::generateDay(server.today()).meetings)
    for (const demo::Race& race : meeting.races)
      urls.push_back(raceFormAddress(server.baseUrl(), ascii("m" + meeting.code), ascii(std::to_string(race.number))));
  return urls;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir appDir;
  demo::DemoServer server;
  server.start();
  frmParser window;
  window.appFolder = appDir.path();
  window.serviceBaseUrl = QString::fromStdString(server.baseUrl());
  const std::vector<std::string> urls = raceAddresses(server);

  std::size_t bytes = 0;
  for (const std::string& url : urls) bytes += InternetTransfer().fetchBytes(url).size();
  std::printf("race pages: %zu of one day, %zu bytes on average\n", urls.size(), bytes / urls.size());

  std::vector<double> parse, document, download;
  for (int run = 0; run < kRuns; ++run) {
    const QString url = QString::fromStdString(urls[run % urls.size()]);
    parse.push_back(elapsedMs([&] { window.Parse(url); }));
  }
  for (int run = 0; run < kRuns; ++run) {
    const std::string& url = urls[run % urls.size()];
    document.push_back(elapsedMs([&] {
      auto loaded = HtmlDocument().createDocumentFromUrl(url, {});
      loaded->waitUntilComplete(std::chrono::seconds(30));
      (void)loaded->outerHTML();
    }));
  }
  const QString selection = QString::fromStdString(meetingSelectionAddress(server.baseUrl()));
  for (int run = 0; run < kRuns; ++run)
    download.push_back(elapsedMs([&] { window.downloadTRACK(selection, QStringLiteral("access.html")); }));

  print("Parse of a race page (fetch, parse, serialise, save)", parse);
  print("document alone (fetch on its thread, parse, serialise)", document);
  print("downloadTRACK of the meeting selection page", download);

  std::vector<std::string> pages;
  for (const std::string& url : urls) pages.push_back(InternetTransfer().fetchBytes(url));
  const auto timeParses = [&](const std::function<void(const std::string&)>& parseOne) {
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) ms.push_back(elapsedMs([&] { parseOne(pages[run % pages.size()]); }));
    return ms;
  };
  const auto inWorker = [](const std::string& page) { (void)HtmlDocument::fromBytes(page)->outerHTML(); };
  print("race page parsed by a worker forked for it", timeParses(inWorker));
  print("race page parsed in the program's own process (no worker)",
        timeParses([](const std::string& page) { (void)parseHtmlPage(toUtf8(decodePageBytes(page))); }));
  return 0;
}
