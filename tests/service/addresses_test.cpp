// The service's page addresses, with downloaded texts percent-encoded.
#include "service/addresses.hpp"

#include <gtest/gtest.h>

namespace placewise {
namespace {

constexpr const char* kBase = "http://127.0.0.1:9000";

TEST(Addresses, MeetingSelectionPage) {
  EXPECT_EQ(meetingSelectionAddress(kBase), "http://127.0.0.1:9000/cgi-bin/qmr/access.pl");
}

TEST(Addresses, DatedSelectionPage) {
  struct Case {
    const char16_t* dateText;
    const char* query;
  } cases[] = {
      {u"03/10/2006", "?20061003"},
      {u"03/10/2006 Tue", "?20061003"},
      {u"3/1/2006", "?06%20%20%2F23%2F"},
      {u"", "?%20%20%20%20%20%20%20%20"},
      {u"03/10/20&6", "?20%266" "1003"},
      {u"03/10/2ü06", "?2%C3%BC06" "1003"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(datedSelectionAddress(kBase, c.dateText), std::string(kBase) + "/cgi-bin/qmr/access.pl" + c.query)
        << toUtf8(c.dateText);
}

TEST(Addresses, DatePiecesAreCutOrPaddedToTheirWidths) {
  const DatePieces pieces = datePieces(u"3/1/2006");
  EXPECT_EQ(pieces.year, u"06  ");
  EXPECT_EQ(pieces.month, u"/2");
  EXPECT_EQ(pieces.day, u"3/");
  EXPECT_EQ(datedSelectionAddress(kBase, DatePieces{u"2006", u"10", u"03"}), datedSelectionAddress(kBase, u"03/10/2006"));
}

TEST(Addresses, RaceFormPage) {
  struct Case {
    const char16_t* link;
    const char16_t* raceNo;
    const char* path;
  } cases[] = {
      {u"m12", u"3", "123.htm?qmr3"},
      {u"m12", u"10", "1210.htm?qmr3"},
      {u"", u"", ".htm?qmr3"},
      {u"m", u"3", "3.htm?qmr3"},
      {u"m1/../x?y#z", u"3 ", "1%2F..%2Fx%3Fy%23z3%20.htm?qmr3"},
      {u"m-._~", u"é", "-._~%C3%A9.htm?qmr3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(raceFormAddress(kBase, c.link, c.raceNo), std::string(kBase) + "/cgi-bin/qmr/memdeliver.pl/" + c.path)
        << toUtf8(c.link);
}

TEST(Addresses, RaceResultsPage) {
  struct Case {
    const char* resultsPath;
    const char16_t* link;
    const char16_t* raceNo;
    std::string address;
  } cases[] = {
      {"/cgi-bin/qmr/results.pl/", u"m12", u"3", std::string(kBase) + "/cgi-bin/qmr/results.pl/123.htm"},
      {"/r/", u"m1/../x?y", u"3 ", std::string(kBase) + "/r/1%2F..%2Fx%3Fy3%20.htm"},
      {"", u"m12", u"3", ""},  // the service publishes no results
  };
  for (const Case& c : cases) EXPECT_EQ(raceResultsAddress(kBase, c.resultsPath, c.link, c.raceNo), c.address);
}

TEST(Addresses, LoopbackHosts) {
  const struct {
    const char* url;
    bool loopback;
  } cases[] = {
      {"http://127.0.0.1:8642", true},  {"http://127.5.6.7/", true},          {"https://LocalHost:1/site/", true},
      {"http://[::1]:8080/", true},     {"http://128.0.0.1/", false},         {"http://10.0.0.1/", false},
      {"https://forms.example.net", false}, {"http://localhost.example.net/", false},
      {"http://127.0.0.1.example.net/", false}, {"not an address", false},    {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(namesLoopbackHost(c.url), c.loopback) << c.url;
}

TEST(Addresses, PasswordsAreHiddenWhereAddressesAreShown) {
  struct Case {
    const char* url;
    const char* shown;
  } cases[] = {
      {"http://user:secret@127.0.0.1:9000/cgi-bin/qmr/access.pl?20061003",
       "http://user:***@127.0.0.1:9000/cgi-bin/qmr/access.pl?20061003"},
      {"https://u:p%40ss@example.net/a", "https://u:***@example.net/a"},
      {"http://user@example.net/a", "http://user@example.net/a"},
      {"http://127.0.0.1:9000/x", "http://127.0.0.1:9000/x"},
      {"http://user:secret@exa mple.net/a", "http://***@exa mple.net/a"},
      {"not an address", "not an address"},
  };
  for (const Case& c : cases) EXPECT_EQ(addressForDisplay(c.url), c.shown) << c.url;
}

}  // namespace
}  // namespace placewise
