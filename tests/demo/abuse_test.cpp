// Clients that try to hold the service up: connections that trickle their
// request, heads with too many or too long headers, form posts to the
// control address from web pages of other sites, and connections left open
// after an answer. Each is cut short or refused, and other clients are
// served meanwhile.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "demo/server.hpp"
#include "demo_test_support.hpp"

namespace placewise::demo {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// 20 connections each sending one byte of a request every 300 ms, more
// than the old server had threads: none of them holds the service up,
// and each is closed once the request time has run out.
TEST(Abuse, TricklingClientsAreCutOffAndOthersServedMeanwhile) {
  DemoServer server;
  ServerOptions options;
  options.limits.requestTime = 1500ms;
  server.start(options);
  const std::string request = "GET /site/blank.html HTTP/1.1\r\nHost: x\r\n" + std::string(200, 'X');
  std::vector<int> slow;
  for (int i = 0; i < 20; ++i) slow.push_back(testing::connectTo("127.0.0.1", server.port()));
  std::vector<std::optional<steady_clock::duration>> closedAfter(slow.size());
  const auto start = steady_clock::now();
  const auto allClosed = [&] {
    return std::all_of(closedAfter.begin(), closedAfter.end(), [](const auto& after) { return after.has_value(); });
  };
  std::thread trickle([&] {
    for (std::size_t sent = 0; sent < request.size() && steady_clock::now() - start < 6s && !allClosed(); ++sent) {
      for (std::size_t i = 0; i < slow.size(); ++i) {
        if (closedAfter[i]) continue;
        ::send(slow[i], &request[sent], 1, MSG_NOSIGNAL);
        pollfd wait{slow[i], POLLIN, 0};
        if (::poll(&wait, 1, 0) > 0) closedAfter[i] = steady_clock::now() - start;
      }
      std::this_thread::sleep_for(300ms);
    }
  });
  std::this_thread::sleep_for(300ms);
  const auto asked = steady_clock::now();
  EXPECT_EQ(testing::fetch(server.baseUrl() + "/site/blank.html"), blankPage());
  EXPECT_LT(steady_clock::now() - asked, 1s);
  trickle.join();
  for (std::size_t i = 0; i < slow.size(); ++i) {
    ASSERT_TRUE(closedAfter[i]) << "connection " << i << " still open";
    EXPECT_LT(*closedAfter[i], 3500ms);
    ::close(slow[i]);
  }
}

TEST(Abuse, OversizedRequestHeadsAreRefused) {
  DemoServer server;
  server.start();
  auto headers = [](int count, std::size_t length) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "X-" + std::to_string(i) + ": " + std::string(length, 'v') + "\r\n";
    return text;
  };
  const struct {
    const char* what;
    std::string head;
    const char* reply;
  } cases[] = {
      {"100 headers", headers(99, 10), "HTTP/1.1 200"},
      {"2,000 headers", headers(2000, 10), "HTTP/1.1 400"},
      {"one header of 20 kB", headers(1, 20'000), "HTTP/1.1 400"},
      {"headers of 1 MB in all", headers(100, 10'000), "HTTP/1.1 400"},
  };
  for (const auto& c : cases) {
    const auto start = steady_clock::now();
    const std::string reply = testing::rawExchange(
        server.port(), "GET /site/blank.html HTTP/1.1\r\nHost: x\r\n" + c.head + "\r\n");
    EXPECT_EQ(reply.substr(0, 12), c.reply) << c.what;
    EXPECT_LT(steady_clock::now() - start, 3s) << c.what;
  }
  EXPECT_EQ(testing::fetch(server.baseUrl() + "/site/blank.html"), blankPage());
}

// A browser names the page that sent a form in Origin and Referer, and the
// name it reached the service by in Host; a page on a name rebound to this
// machine sends that name.
TEST(Abuse, ControlTakesRequestsToItsOwnAddressFromItsOwnPagesOnly) {
  DemoServer server;
  server.start();
  const std::string port = std::to_string(server.port());
  const std::string own = "http://127.0.0.1:" + port, host = "Host: 127.0.0.1:" + port + "\r\n";
  const struct {
    std::string headers;
    const char* reply;
  } cases[] = {
      {host, "HTTP/1.1 200"},
      {"Host: localhost:" + port + "\r\n", "HTTP/1.1 200"},
      {host + "Origin: " + own + "\r\n", "HTTP/1.1 200"},
      {host + "Origin: http://localhost:" + port + "\r\n", "HTTP/1.1 200"},
      {host + "Referer: " + own + "/site/blank.html\r\n", "HTTP/1.1 200"},
      {"", "HTTP/1.1 403"},
      {"Host: x\r\n", "HTTP/1.1 403"},
      {"Host: rebound.example.net:" + port + "\r\n", "HTTP/1.1 403"},
      {"Host: 127.0.0.1\r\n", "HTTP/1.1 403"},
      {"Host: 127.0.0.1:1\r\n", "HTTP/1.1 403"},
      {host + host, "HTTP/1.1 403"},
      {host + "Origin: http://localhost:8642\r\n", "HTTP/1.1 403"},
      {host + "Origin: https://127.0.0.1:" + port + "\r\n", "HTTP/1.1 403"},
      {host + "Origin: https://tips.example.net\r\n", "HTTP/1.1 403"},
      {host + "Origin: http://127.0.0.1.example.net:" + port + "\r\n", "HTTP/1.1 403"},
      {host + "Origin: null\r\n", "HTTP/1.1 403"},
      {host + "Origin: " + own + "\r\nOrigin: " + own + "\r\n", "HTTP/1.1 403"},
      {host + "Referer: http://tips.example.net/free\r\n", "HTTP/1.1 403"},
      {host + "Origin: " + own + "\r\nReferer: http://tips.example.net/\r\n", "HTTP/1.1 403"},
  };
  for (const auto& c : cases) {
    const std::string form = c.reply[9] == '2' ? "fault=none" : "fault=500";
    const std::string reply = testing::rawExchange(
        server.port(), "POST /control/fault HTTP/1.1\r\nConnection: close\r\n" + c.headers +
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(form.size()) + "\r\n\r\n" + form);
    EXPECT_EQ(reply.substr(0, 12), c.reply) << c.headers;
    EXPECT_EQ(server.fault().fault, Fault::None) << c.headers;
  }
}

// Requests whose body length is unclear or too large are refused from
// their head alone, before any body comes.
TEST(Abuse, UnclearOrLargeBodyLengthsAreRefusedAtOnce) {
  DemoServer server;
  server.start();
  const std::string start = "POST /control/fault HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                            "\r\nConnection: close\r\nContent-Type: application/x-www-form-urlencoded\r\n";
  const struct {
    const char* what;
    std::string headers;
    const char* reply;
  } cases[] = {
      {"one length", "Content-Length: 10\r\n", "HTTP/1.1 200"},
      {"two equal lengths", "Content-Length: 10\r\nContent-Length: 10\r\n", "HTTP/1.1 400"},
      {"two different lengths", "Content-Length: 10\r\nContent-Length: 3\r\n", "HTTP/1.1 400"},
      {"length and chunked", "Content-Length: 10\r\nTransfer-Encoding: chunked\r\n", "HTTP/1.1 400"},
      {"chunked and length", "Transfer-Encoding: chunked\r\ncontent-length: 10\r\n", "HTTP/1.1 400"},
      {"chunked alone", "Transfer-Encoding: chunked\r\n", "HTTP/1.1 411"},
      {"length not a number", "Content-Length: ten\r\n", "HTTP/1.1 400"},
      {"negative length", "Content-Length: -1\r\n", "HTTP/1.1 413"},
      {"huge length", "Content-Length: 99999999999999999999999\r\n", "HTTP/1.1 413"},
      {"a length over 64 KiB", "Content-Length: 65537\r\n", "HTTP/1.1 413"},
  };
  for (const auto& c : cases) {
    const auto sent = steady_clock::now();
    // Only the head and a body of 10 bytes are sent: an answer that waited
    // for more would come after rawExchange's second of silence.
    const std::string reply = testing::rawExchange(server.port(), start + c.headers + "\r\nfault=none");
    EXPECT_EQ(reply.substr(0, 12), c.reply) << c.what;
    EXPECT_LT(steady_clock::now() - sent, 900ms) << c.what;
  }
}

// 300 connections that send their request a byte at a time, far more than
// the service has workers: a good client is still answered within a
// second each time it asks, and every slow connection is closed once the
// request time has run out, however long it waited.
TEST(Abuse, ManySlowClientsHoldNoWorker) {
  DemoServer server;
  ServerOptions options;
  options.limits.requestTime = 3s;
  server.start(options);
  std::vector<int> slow;
  for (int i = 0; i < 300; ++i) slow.push_back(testing::connectTo("127.0.0.1", server.port()));
  const auto start = steady_clock::now();
  std::vector<steady_clock::duration> answerTimes;
  for (int ask = 0; ask < 5; ++ask) {
    for (const int socket : slow) ::send(socket, "G", 1, MSG_NOSIGNAL);
    const auto asked = steady_clock::now();
    EXPECT_EQ(testing::fetch(server.baseUrl() + "/site/blank.html"), blankPage());
    answerTimes.push_back(steady_clock::now() - asked);
    std::this_thread::sleep_for(300ms);
  }
  for (const auto& time : answerTimes) EXPECT_LT(time, 1s);
  std::size_t open = 0;
  for (const int socket : slow) {
    pollfd wait{socket, POLLIN, 0};
    const auto left = duration_cast<milliseconds>(start + 5s - steady_clock::now()).count();
    if (::poll(&wait, 1, static_cast<int>(std::max<long long>(left, 0))) == 0) ++open;
    ::close(socket);
  }
  EXPECT_EQ(open, 0u) << "slow connections still open 5 s after they began";
}

// What comes on `fd` within `wait`: everything up to the end of one answer
// (its head and the body its length announces), or to the connection's end.
std::string nextAnswer(int fd, milliseconds wait) {
  std::string got;
  const auto until = steady_clock::now() + wait;
  for (;;) {
    const std::size_t headEnd = got.find("\r\n\r\n");
    const std::size_t lengthAt = got.find("Content-Length: ");
    if (headEnd != std::string::npos && lengthAt < headEnd &&
        got.size() >= headEnd + 4 + std::stoul(got.substr(lengthAt + 16)))
      return got;
    pollfd ready{fd, POLLIN, 0};
    const auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
    char buffer[4096];
    const ssize_t n = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0))) > 0
                          ? ::recv(fd, buffer, sizeof buffer, 0)
                          : -1;
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

// Whether the service closed `fd` within `wait` without sending anything.
bool closedSilently(int fd, milliseconds wait) {
  pollfd ready{fd, POLLIN, 0};
  char byte;
  return ::poll(&ready, 1, static_cast<int>(wait.count())) > 0 && ::recv(fd, &byte, 1, 0) == 0;
}

// An answered connection stays open for the next request unless the client
// asked to close it or sent on without waiting for the answer (what it sent
// on is not kept): those are closed at once, not left for the client to
// wait on. One left idle is closed once the request time has run out,
// without an answer.
TEST(Abuse, ConnectionsStayOpenForTheNextRequestUntilClosedOrIdle) {
  DemoServer server;
  ServerOptions options;
  options.limits.requestTime = 2s;
  server.start(options);
  const std::string ask = "GET /site/blank.html HTTP/1.1\r\nHost: x\r\n\r\n";
  const struct {
    const char* what;
    std::string first;
    bool kept;
  } cases[] = {
      {"plain request", ask, true},
      {"asked to close", "GET /site/blank.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", false},
      {"two requests sent at once", ask + ask, false},
  };
  for (const auto& c : cases) {
    const int fd = testing::connectTo("127.0.0.1", server.port());
    ASSERT_GE(fd, 0);
    ::send(fd, c.first.data(), c.first.size(), MSG_NOSIGNAL);
    EXPECT_EQ(nextAnswer(fd, 2000ms).substr(0, 12), "HTTP/1.1 200") << c.what;
    if (c.kept) {
      ::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
      EXPECT_EQ(nextAnswer(fd, 2000ms).substr(0, 12), "HTTP/1.1 200") << c.what;
    }
    EXPECT_TRUE(closedSilently(fd, c.kept ? 4000ms : 1000ms)) << c.what;
    ::close(fd);
  }
}

}  // namespace
}  // namespace placewise::demo
