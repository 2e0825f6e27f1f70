// placewise-cli with web addresses against the stand-in service: a fetched
// race page and a fetched selection page report what the same pages saved
// to files report, a failed fetch says what failed with exit status 1, and
// a page reader ends with the program that asked for it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "service/addresses.hpp"
#include "service/transfer.hpp"
#include "tests/service/cli_service_test.hpp"

namespace placewise {
namespace {

namespace fs = std::filesystem;
using testing::CliOutcome;

// A loopback listener that answers its first connection with a line that
// is not HTTP, then closes; it gives up after five seconds without one.
class NotHttpServer {
 public:
  NotHttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(fd_, 1);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { answerOnce(); });
  }
  ~NotHttpServer() {
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }

 private:
  void answerOnce() {
    pollfd wait{fd_, POLLIN, 0};
    if (::poll(&wait, 1, 5000) <= 0) return;
    const int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0) return;
    char request[4096];
    (void)::recv(client, request, sizeof request, 0);
    const std::string reply = "SSH-2.0-OpenSSH_9.2\r\n";
    (void)::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(client);
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// The page reader processes below `parent` (the worker server and its
// workers; their name is cut to 15 characters), found through /proc.
void addPageReaders(pid_t parent, std::set<pid_t>& found) {
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task", error)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child; children >> child;) {
      std::ifstream name("/proc/" + std::to_string(child) + "/comm");
      std::string line;
      std::getline(name, line);
      if (line != "placewise-page-") continue;
      found.insert(child);
      addPageReaders(child, found);
    }
  }
}

// The fields of /proc/PID/stat after the process name, from the state on;
// empty once the process is gone.
std::vector<std::string> statFields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return {};
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool ended(pid_t pid) {
  const std::vector<std::string> fields = statFields(pid);
  return fields.empty() || fields[0] == "Z";
}

// Processor time used by the busiest process of `pids`, in clock ticks.
long busiest(const std::set<pid_t>& pids) {
  long most = 0;
  for (const pid_t pid : pids) {
    const std::vector<std::string> fields = statFields(pid);
    if (fields.size() > 12) most = std::max(most, std::stol(fields[11]) + std::stol(fields[12]));
  }
  return most;
}

class CliFetch : public testing::CliServiceTest {
 protected:
  CliFetch() : CliServiceTest("placewise_cli_fetch") {}

  fs::path saved(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string raceUrl() const {
    const demo::RaceDay day = demo::generateDay(server_.today());
    return raceFormAddress(server_.baseUrl(), ascii("m" + day.meetings.front().code), u"1");
  }
};

TEST_F(CliFetch, AddressesReportWhatTheSavedPagesReport) {
  const std::string race = raceUrl();
  const std::string selection = meetingSelectionAddress(server_.baseUrl());
  const fs::path racePage = saved("race.html", InternetTransfer().fetchBytes(race));
  const fs::path selectionPage = saved("access.html", InternetTransfer().fetchBytes(selection));
  const struct {
    std::vector<std::string> fetched, saved;
  } cases[] = {
      {{"--json", "race", race}, {"--json", "race", racePage.string()}},
      {{"race", "--document", racePage.string()}, {"race", racePage.string()}},
      {{"--json", "meetings", selection}, {"--json", "meetings", selectionPage.string()}},
  };
  for (const auto& c : cases) {
    const CliOutcome fetched = run(c.fetched), expected = run(c.saved);
    EXPECT_EQ(fetched.status, 0) << fetched.err;
    EXPECT_EQ(fetched.out, expected.out) << c.fetched.back();
    EXPECT_GT(fetched.out.size(), 100u);
  }
}

TEST_F(CliFetch, FailedFetchesSayWhatFailed) {
  const struct {
    demo::Fault fault;
    const char* says;
  } cases[] = {
      {demo::Fault::ServerError, "HTTP status 500: "},
      {demo::Fault::Oversized, "page larger than 16 MiB: "},
      {demo::Fault::RedirectFile, "refused: the service redirected to an address that is not http or https: "},
  };
  for (const auto& c : cases) {
    demo::FaultSettings fault;
    fault.fault = c.fault;
    fault.oversizedBytes = 20u * 1024u * 1024u;
    server_.setFault(fault);
    for (const char* command : {"race", "meetings"}) {
      const CliOutcome outcome = run({command, raceUrl()});
      EXPECT_EQ(outcome.status, 1) << command << " " << c.says;
      EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    }
  }
  EXPECT_EQ(run({"meetings", "--document", "x.html"}).status, 2);
}

TEST_F(CliFetch, AnAnswerThatIsNotHttpIsSaidSo) {
  NotHttpServer server;
  const CliOutcome outcome = run({"meetings", "http://127.0.0.1:" + std::to_string(server.port()) + "/x"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("the service's answer was not a web page"), std::string::npos) << outcome.err;
}

TEST_F(CliFetch, PasswordsInAddressesAreHiddenInMessages) {
  demo::FaultSettings fault;
  fault.fault = demo::Fault::ServerError;
  server_.setFault(fault);
  std::string url = raceUrl();
  url.insert(url.find("://") + 3, "punter:secret@");
  for (const char* command : {"race", "meetings"}) {
    const CliOutcome outcome = run({command, url});
    EXPECT_EQ(outcome.status, 1) << command;
    EXPECT_NE(outcome.err.find("punter:***@"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("secret"), std::string::npos) << outcome.err;
  }
}

// placewise-cli killed while a hostile page (nested 200,000 deep) is being
// read: the worker reading it and its server end too, instead of burning a
// processor until the processor-time limit.
TEST_F(CliFetch, KillingTheProgramEndsItsPageReaders) {
  std::string deep;
  for (int i = 0; i < 200'000; ++i) deep += "<div/>";
  server_.setPage("/deep.html", deep);
  std::string url = server_.baseUrl() + "/deep.html";
  char* argv[] = {const_cast<char*>(PLACEWISE_CLI), const_cast<char*>("race"), url.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t cli = 0;
  ASSERT_EQ(posix_spawn(&cli, PLACEWISE_CLI, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::set<pid_t> readers;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Killed once a worker has spent 0.2 s on the page.
  while ((readers.size() < 2 || busiest(readers) < ::sysconf(_SC_CLK_TCK) / 5) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    addPageReaders(cli, readers);
  }
  ::kill(cli, SIGKILL);
  ::waitpid(cli, nullptr, 0);
  ASSERT_GE(readers.size(), 2u) << "a server and the worker reading the page";
  const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (const pid_t reader : readers) {
    while (!ended(reader) && std::chrono::steady_clock::now() < grace)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ended(reader)) << "page reader " << reader;
  }
}

}  // namespace
}  // namespace placewise
