// The placewise-demo-service program as a user starts it: its options, its
// base URL line, its request log, its clean end on SIGTERM, and the default
// bind that listens on loopback only.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "demo/server.hpp"
#include "demo_test_support.hpp"

// Passed to posix_spawn so the child gets this test process's environment.
extern char** environ;

namespace placewise::demo {
namespace {

using namespace std::chrono;

// The service program in a child process with its output on two pipes.
class ServiceProcess {
 public:
  // Puts the program path in front of the arguments as argv[0], points the child's standard output
  // and error at the write ends of two pipes, and keeps the read ends. If a pipe cannot be made,
  // the object keeps pid_, out_ and err_ at -1.
  explicit ServiceProcess(std::vector<std::string> args) {
    args.insert(args.begin(), PLACEWISE_DEMO_SERVICE);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child closes its copies of the read ends, so only this process reads them.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    // The argv pointers point into the strings of args, which is this constructor's own parameter,
    // so they stay valid through the spawn call.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // A failed spawn resets pid_ to -1, so the destructor then sends no signal.
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The write ends are closed above, so a read here sees end of file once the child has exited.
    out_ = out[0];
    err_ = err[0];
  }
  // A child whose end exitStatus never saw is killed and reaped, so no service outlives its test.
  ~ServiceProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // Standard output up to its first line end (or what came within `bound`).
  std::string firstLine(milliseconds bound = 5s) {
    std::string line;
    // One deadline covers the whole line, and each poll waits only for the time left. Reading one
    // byte at a time leaves later output in the pipe. End of file, an error or a newline (which is
    // not kept) ends the line early.
    auto until = steady_clock::now() + bound;
    char c;
    while (steady_clock::now() < until && readable(out_, until) && ::read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  // The exit status once the process ends within `bound`.
  std::optional<int> exitStatus(milliseconds bound = 5s) {
    auto until = steady_clock::now() + bound;
    int status = 0;
    while (steady_clock::now() < until) {
      // A normal exit gives its exit code, and any other end gives 128. A child that dies of an
      // unhandled SIGTERM therefore reads as 128, not the 0 the tests expect. Storing the result
      // in status_ tells the destructor that the child is already reaped.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  // All of standard error so far (after the process ended).
  std::string errors() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (readable(err_, steady_clock::now() + 100ms) && (n = ::read(err_, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }

  pid_t pid() const { return pid_; }

 private:
  static bool readable(int fd, steady_clock::time_point until) {
    pollfd wait{fd, POLLIN, 0};
    // The time left is clamped at 0, so after the deadline poll checks without waiting. Hangup
    // also makes poll return above 0, and the read that follows then returns 0.
    auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
    return ::poll(&wait, 1, static_cast<int>(std::max<long long>(left, 0))) > 0;
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::optional<int> status_;
};

TEST(ServiceProgram, ServesUntilSigtermAndLogsEachRequest) {
  // The real port is read back from the base URL line that the service prints first.
  ServiceProcess service({"--port", "0", "--today", "2026-12-12"});
  std::string base = service.firstLine();
  ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
  std::string page = testing::fetch(base + "/cgi-bin/qmr/access.pl");
  Date today{2026y / 12 / 12};
  EXPECT_EQ(page, renderSelectionPage(generateDay(today), today));
  EXPECT_THROW(testing::fetch(base + "/nowhere"), TransferError);

  int port = std::stoi(base.substr(base.rfind(':') + 1));
  if (std::optional<std::string> outside = testing::nonLoopbackAddress()) {
    EXPECT_FALSE(testing::accepts(*outside, port));
  }

  ::kill(service.pid(), SIGTERM);
  EXPECT_EQ(service.exitStatus(), 0);
  std::string log = service.errors();
  // Each request is expected as a line of method, path and status on standard error.
  EXPECT_NE(log.find("GET /cgi-bin/qmr/access.pl 200\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /nowhere 404\n"), std::string::npos) << log;
}

TEST(ServiceProgram, OptionsAreCheckedBeforeServing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"--port", "70000"}, 2, "bad value for --port"},
      {{"--today", "2026-02-30"}, 2, "bad date"},
      {{"--data", "/nonexistent/placewise"}, 2, "not a folder"},
      {{"--fault", "sometimes"}, 2, "unknown fault"},
      {{"--layout", "crooked"}, 2, "unknown layout"},
      {{"--verbose"}, 2, "unknown option"},
  };
  for (const Case& c : cases) {
    ServiceProcess service(c.args);
    std::string firstLine = service.firstLine();
    // The exit is awaited before errors() reads, so standard error has reached end of file.
    EXPECT_EQ(service.exitStatus(), c.status) << c.args[0];
    if (c.status == 0) {
      EXPECT_TRUE(firstLine.starts_with("Usage: placewise-demo-service")) << firstLine;
    }
    EXPECT_NE(service.errors().find(c.says), std::string::npos) << c.args[0];
  }
}

TEST(ServiceProgram, FaultFlagsApplyFromTheStart) {
  // With a fault count of 1, only the first request fails; the same fetch then succeeds.
  ServiceProcess service({"--port", "0", "--fault", "500", "--fault-count", "1"});
  std::string base = service.firstLine();
  ASSERT_FALSE(base.empty());
  EXPECT_THROW(testing::fetch(base + "/site/blank.html"), TransferError);
  EXPECT_EQ(testing::fetch(base + "/site/blank.html"), blankPage());
  ::kill(service.pid(), SIGINT);
  EXPECT_EQ(service.exitStatus(), 0);
}

TEST(ServiceProgram, LayoutFlagAppliesToRacePagesOnly) {
  ServiceProcess service({"--port", "0", "--today", "2026-12-12", "--layout", "tabs"});
  std::string base = service.firstLine();
  ASSERT_FALSE(base.empty());
  const Date today{2026y / 12 / 12};
  const RaceDay day = generateDay(today);
  const Meeting& meeting = day.meetings.front();
  EXPECT_EQ(testing::fetch(base + "/cgi-bin/qmr/memdeliver.pl/" + meeting.code + "1.htm?qmr3"),
            relayPage(renderRacePage(day, meeting, meeting.races.front()), PageLayout::Tabs));
  EXPECT_EQ(testing::fetch(base + "/cgi-bin/qmr/access.pl"), renderSelectionPage(day, today));
  ::kill(service.pid(), SIGTERM);
  EXPECT_EQ(service.exitStatus(), 0);
}

TEST(DefaultBind, ListensOnLoopbackOnly) {
  DemoServer server;
  server.start();
  EXPECT_TRUE(server.baseUrl().starts_with("http://127.0.0.1:"));
  EXPECT_TRUE(testing::accepts("127.0.0.1", server.port()));
  std::optional<std::string> outside = testing::nonLoopbackAddress();
  // The loopback check above still counts on a machine with no other address.
  if (!outside) GTEST_SKIP() << "this machine has no non-loopback address";
  EXPECT_FALSE(testing::accepts(*outside, server.port()));
}

}  // namespace
}  // namespace placewise::demo
