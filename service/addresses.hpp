// The form-guide service's page addresses, composed from its base URL
// (scheme and host, no trailing slash). Texts taken from downloaded pages
// are percent-encoded, so a link, race number or date can only ever add
// plain characters to the path or query.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "readers/text.hpp"

namespace placewise {

// The chosen date's fixed-width pieces: year 4, month 2, day 2 characters.
struct DatePieces {
  Text year, month, day;
};

// Characters 7-10, 4-5 and 1-2 of a date text such as "03/10/2006", each
// cut or padded on the right with spaces to its width.
DatePieces datePieces(TextView dateText);

// Every character outside letters, digits, "-", ".", "_" and "~" becomes
// %XX for each byte of its UTF-8 form.
std::string percentEncoded(TextView text);

// base + "/cgi-bin/qmr/access.pl"
std::string meetingSelectionAddress(std::string_view baseUrl);

// The meeting selection address, "?", then year, month and day pieces.
std::string datedSelectionAddress(std::string_view baseUrl, const DatePieces& date);
std::string datedSelectionAddress(std::string_view baseUrl, TextView dateText);

// Whether `text` is written as an http or https address: the scheme, in
// any letter case, then "://". Anything else a command is given is a file.
bool isWebAddress(std::string_view text);

// The address as it may be shown in a message: a password in it replaced
// by "***" ("http://user:***@host/"). An address that cannot be read as one
// loses everything between "://" and its last "@" instead.
std::string addressForDisplay(const std::string& url);

// Where the user information of "scheme://user:password@host..." lies:
// after "://" up to the last "@" before the path; nothing when there is none.
struct UserInfoSpan {
  std::size_t start, end;  // end: the "@"
};
std::optional<UserInfoSpan> userInfoSpan(std::string_view address);

// A settings value as it may be shown in a warning: in anything written
// "scheme://user:password@host...", the password replaced by "***". Read
// without libcurl, so that reading the settings does not load it.
std::string passwordHidden(const std::string& value);

// base + "/cgi-bin/qmr/memdeliver.pl/", the link without its first
// character, the race number, ".htm?qmr3": "m12" and "3" give .../123.htm?qmr3
std::string raceFormAddress(std::string_view baseUrl, TextView linkText, TextView raceNo);

// Where the service publishes a race's results, unless the settings say
// otherwise: base + this + "<code><race>.htm".
inline constexpr std::string_view kDefaultResultsPath = "/cgi-bin/qmr/results.pl/";

// base + `resultsPath`, the link without its first character, the race
// number, ".htm": "m12" and "3" give .../results.pl/123.htm. Empty when
// `resultsPath` is (the service publishes no results).
std::string raceResultsAddress(std::string_view baseUrl, std::string_view resultsPath, TextView linkText,
                               TextView raceNo);

// True when the address's host is a loopback one: "localhost", an IPv4
// address 127.x.x.x or the IPv6 address ::1. False for anything else,
// an address that cannot be read included.
bool namesLoopbackHost(std::string_view url);

}  // namespace placewise
