// Shared helpers of the stand-in service tests: the dates they walk through
// and a few ways of talking to a running service.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "demo/generator.hpp"
#include "service/transfer.hpp"

namespace placewise::demo::testing {

// Dates spread over years, month and year ends and a leap day.
std::vector<Date> manyDates();

// The bytes of `url`, fetched the way the program fetches pages.
std::string fetch(const std::string& url, TransferLimits limits = {});

// A first non-loopback IPv4 address of this machine, if it has one.
std::optional<std::string> nonLoopbackAddress();

// Whether a TCP connection to address:port is accepted.
bool accepts(const std::string& address, int port);

// A new TCP connection to address:port as a file descriptor; -1 when
// refused.
int connectTo(const std::string& address, int port);

// Sends `request` as it stands over a new connection to address:port and
// returns all that comes back before the server closes it (or a second of
// silence passes).
std::string rawExchange(int port, const std::string& request, const std::string& address = "127.0.0.1");

}  // namespace placewise::demo::testing
