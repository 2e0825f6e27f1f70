// placewise-cli with web addresses against the stand-in service: a fetched
// race page and a fetched selection page report what the same pages saved
// to files report, and a failed fetch says what failed with exit status 1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
      {demo::Fault::ServerError, "HTTP status 500"},
      {demo::Fault::Oversized, "size limit"},
      {demo::Fault::RedirectFile, "only http and https"},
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
  EXPECT_NE(outcome.err.find("the server's answer is not HTTP"), std::string::npos) << outcome.err;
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

}  // namespace
}  // namespace placewise
