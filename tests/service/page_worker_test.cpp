// The page workers: where the program finds their server, the limits a page
// cannot pass, a worker killed at once when its load is cancelled or
// dropped, a server started again after it ended, and several documents
// loading at once from one server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "service/addresses.hpp"
#include "service/html_document.hpp"
#include "service/page_worker.hpp"
#include "service/processor_allowance.hpp"

namespace placewise {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// DIVs nested 9,000 deep, closed and nested again 30 times: each nest is
// within what the pre-check lets through, and together they keep the tree
// builder busy for seconds of processor time.
const std::string kDeepPage = repeated(repeated("<div>", 9'000) + repeated("</div>", 9'000), 30);

// The /proc/PID/stat lines of the page worker server below `parent` and of
// its workers (their process name is cut to 15 characters), by process id.
void addWorkerStats(pid_t parent, std::map<pid_t, std::string>& stats) {
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task", error)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child; children >> child;) {
      std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
      std::string line;
      std::getline(stat, line);
      if (line.find("(placewise-page-)") == std::string::npos) continue;
      stats[child] = line;
      addWorkerStats(child, stats);
    }
  }
}

std::map<pid_t, std::string> workerStats() {
  std::map<pid_t, std::string> stats;
  addWorkerStats(::getpid(), stats);
  return stats;
}

// The worker servers this process started (its own children).
std::set<pid_t> serverIds() {
  std::set<pid_t> ids;
  for (const auto& [pid, stat] : workerStats())
    if (std::stol(stat.substr(stat.rfind(')') + 4)) == ::getpid()) ids.insert(pid);
  return ids;
}

// Waits until a child of this process has ended (left unreaped, it stays a
// zombie) or 10 s have passed.
void waitUntilEnded(pid_t child) {
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < giveUp) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z") return;
    std::this_thread::sleep_for(5ms);
  }
}

// Processor time, in clock ticks, used so far by this process's workers.
long workersProcessorTime() {
  long ticks = 0;
  for (const auto& [pid, line] : workerStats()) {
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 13; ++i) fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    ticks += user + system;
  }
  return ticks;
}

// The address sanitizer needs terabytes of address space, so its workers
// run without an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif
#else
constexpr bool kAddressSpaceLimited = true;
#endif

// Restores the pool's settings after a test changed them.
struct Settings {
  WorkerSettings saved = PageWorkers::shared().settings();
  ~Settings() { PageWorkers::shared().configure(saved); }
};

TEST(PageWorkers, FoundBesideTheInstalledProgramOrInTheBuildTree) {
  const fs::path root = fs::temp_directory_path() / ("placewise-worker-" + std::to_string(::getpid()));
  fs::create_directories(root / "bin");
  fs::create_directories(root / "placewise");
  fs::create_directories(root / "lib/placewise");
  const fs::path worker = root / "lib/placewise/placewise-page-worker";
  EXPECT_EQ(findWorkerProgram(root / "bin/placewise"), fs::path()) << "nothing installed, outside the build tree";
  std::ofstream(worker) << "#!/bin/sh\n";
  fs::permissions(worker, fs::perms::owner_all);
  EXPECT_EQ(findWorkerProgram(root / "bin/placewise"), worker);
  EXPECT_EQ(findWorkerProgram(root / "placewise/placewise"), worker) << "the install folder's own layout";
  EXPECT_EQ(findWorkerProgram(root / "lib/placewise/placewise"), worker) << "a program beside its worker";
  fs::remove_all(root);
  EXPECT_EQ(findWorkerProgram(fs::read_symlink("/proc/self/exe")).filename(), "placewise-page-worker");
}

// Each page that breaks a limit or cannot be read fails on its own; the
// next page reads as usual.
TEST(PageWorkers, APageThatBreaksALimitFailsAlone) {
  Settings restore;
  const struct {
    const char* what;
    WorkerSettings settings;
    std::string page;
    const char* says;
  } cases[] = {
      {"processor time", {{}, 1s, 1024u * 1024u * 1024u}, kDeepPage, "processor time"},
      {"address space", {{}, 10s, 160u * 1024u * 1024u}, repeated("<b>x</b>", 1'000'000), "memory"},
      {"no worker program", {"/nonexistent/placewise-page-worker", 10s, 1u << 30}, "<p>x", "cannot start"},
      {"nested too deeply", {}, repeated("<div>", 50'000), "too deeply"},
      {"200,000 self-closed DIVs", {}, repeated("<div/>", 200'000), "too deeply"},
      {"12 MiB of attributes", {}, "<p" + repeated(" a=b", 3 << 20) + ">", "too many attributes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!kAddressSpaceLimited && std::string_view(c.what) == "address space") continue;
    PageWorkers::shared().configure(c.settings);
    const auto started = steady_clock::now();
    auto document = HtmlDocument::fromBytes(c.page);
    EXPECT_LT(steady_clock::now() - started, 20s);
    ASSERT_TRUE(document->failed());
    EXPECT_NE(document->failure().detail.find(c.says), std::string::npos) << document->failure().detail;
    PageWorkers::shared().configure(restore.saved);
    EXPECT_EQ(toUtf8(HtmlDocument::fromBytes("<title>Next</title>")->title()), "Next");
  }
}

// A load that is cancelled, or dropped, while its page is being parsed
// ends at once, and its worker keeps no processor busy afterwards.
TEST(PageWorkers, CancelledOrDroppedLoadsKillTheirWorker) {
  demo::DemoServer server;
  server.start();
  server.setPage("/deep.html", kDeepPage);
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "cancelled");
    auto document = HtmlDocument().createDocumentFromUrl(server.baseUrl() + "/deep.html", {});
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(document->readyState(), u"loading");
    const auto cancelledAt = steady_clock::now();
    if (dropped) {
      document.reset();
    } else {
      document->cancel();
      ASSERT_TRUE(document->waitUntilComplete(2s));
      EXPECT_LT(steady_clock::now() - cancelledAt, 1s);
      EXPECT_TRUE(document->failed());
    }
    std::this_thread::sleep_for(200ms);
    const long before = workersProcessorTime();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(workersProcessorTime(), before);
  }
}

// A worker server that ended (killed from outside) is started again for
// the next page.
TEST(PageWorkers, AServerThatEndedIsStartedAgain) {
  demo::DemoServer server;
  server.start();
  server.setPage("/race.html", "<html><head><title>Race 1</title></head><body><table></table></body></html>");
  const std::string address = server.baseUrl() + "/race.html";
  auto first = HtmlDocument().createDocumentFromUrl(address, {});
  ASSERT_TRUE(first->waitUntilComplete(20s));
  ASSERT_FALSE(first->failed()) << first->failure().detail;
  const std::set<pid_t> ended = serverIds();
  ASSERT_EQ(ended.size(), 1u);
  ::kill(*ended.begin(), SIGKILL);
  waitUntilEnded(*ended.begin());
  auto second = HtmlDocument().createDocumentFromUrl(address, {});
  ASSERT_TRUE(second->waitUntilComplete(20s));
  ASSERT_FALSE(second->failed()) << second->failure().detail;
  EXPECT_EQ(second->title(), u"Race 1");
  EXPECT_EQ(serverIds().size(), 1u);
  EXPECT_NE(serverIds(), ended);
}

// Four pages at a time, round after round: one server forks the workers,
// and workers that read a page are kept for the next ones instead of a
// worker being forked for every page.
TEST(PageWorkers, SeveralDocumentsLoadAtOnceFromOneServer) {
  const demo::Date date{year{2026}, month{3}, day{14}};
  demo::DemoServer server;
  demo::ServerOptions options;
  options.today = date;
  server.start(options);
  const demo::RaceDay day = demo::generateDay(date);
  const demo::Meeting& meeting = day.meetings.front();
  std::set<pid_t> firstRound, workers;
  for (int round = 1; round <= 3; ++round) {
    std::vector<std::unique_ptr<HtmlDocument>> documents;
    for (int race = 1; race <= 4; ++race)
      documents.push_back(HtmlDocument().createDocumentFromUrl(
          raceFormAddress(server.baseUrl(), ascii("m" + meeting.code), ascii(std::to_string(race))), {}));
    for (int race = 1; race <= 4; ++race) {
      HtmlDocument& document = *documents[race - 1];
      ASSERT_TRUE(document.waitUntilComplete(20s));
      ASSERT_FALSE(document.failed()) << document.failure().detail;
      EXPECT_EQ(document.title(), meeting.name + u" Race " + ascii(std::to_string(race)) + u" - " +
                                      meeting.races[race - 1].raceName);
    }
    const std::set<pid_t> servers = serverIds();
    EXPECT_EQ(servers.size(), 1u) << "round " << round;
    if (round == 1) firstRound = servers;
    EXPECT_EQ(servers, firstRound) << "round " << round;
    for (const auto& [pid, stat] : workerStats())
      if (!servers.contains(pid)) workers.insert(pid);
  }
  EXPECT_LT(workers.size(), 12u) << "fewer workers than pages";
}

// Workers that have not ended, the servers left out.
std::size_t liveWorkers() {
  const std::set<pid_t> servers = serverIds();
  std::size_t live = 0;
  for (const auto& [pid, stat] : workerStats())
    live += !servers.contains(pid) && stat.substr(stat.rfind(')') + 2, 1) != "Z" ? 1 : 0;
  return live;
}

// A page read with no worker waiting leaves its own worker kept and, when
// asked to, one more started ahead for the next page; a program that reads
// a single page starts no second worker.
TEST(PageWorkers, AWorkerIsStartedAheadOnlyWhenAsked) {
  const Settings restore;
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "asked ahead" : "not asked ahead");
    PageWorkers::shared().configure(restore.saved);  // drops the workers waiting
    PageWorkers::shared().askAhead(ahead);
    EXPECT_EQ(toUtf8(HtmlDocument::fromBytes("<title>Only</title>")->title()), "Only");
    const std::size_t expected = ahead ? 2 : 1;
    const auto giveUp = steady_clock::now() + 5s;
    while (liveWorkers() != expected && steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(liveWorkers(), expected);
  }
}

// A kept worker's next page gets its whole allowance, and less than a second
// more, whatever fraction of a second its time so far holds.
TEST(PageWorkers, EachPageGetsItsWholeProcessorAllowance) {
  const timeval cases[] = {{0, 0}, {0, 1}, {1, 980'000}, {5, 999'998}, {9, 0}, {0, 500'000}};
  constexpr std::uint64_t kAllowance = 2;
  for (const timeval& used : cases) {
    const double seconds = used.tv_sec + used.tv_usec / 1e6;
    const auto limit = static_cast<double>(processorLimitAfter(used, kAllowance));
    EXPECT_GE(limit - seconds, kAllowance) << seconds;
    EXPECT_LT(limit - seconds, kAllowance + 1) << seconds;
  }
}

// A kept worker's limit moves up with every page it is given: the limit of
// one page never holds a later one back. Checked in a child process, whose
// limits are its own.
TEST(PageWorkers, EachPageIsAllowedMoreThanTheLast) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    startProcessorTally();
    allowProcessorTime(5);
    allowProcessorTime(10);
    rlimit limit{};
    ::getrlimit(RLIMIT_CPU, &limit);
    ::_exit(limit.rlim_cur >= 10 && limit.rlim_cur <= 11 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second page's limit was not set";
}

}  // namespace
}  // namespace placewise
