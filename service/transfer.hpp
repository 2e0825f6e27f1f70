// One transfer object over libcurl for every plain page download: a
// synchronous fetch of a whole body with its limits set in one place.
#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "readers/text.hpp"

namespace placewise {

struct TransferLimits {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;
  std::size_t maxBodyBytes = 16u * 1024u * 1024u;
  long maxRedirects = 10;
};

// A fetched body with the Content-Type header it came with (empty when the
// server sent none).
struct FetchedPage {
  std::string body;
  std::string contentType;
};

class TransferError : public std::runtime_error {
 public:
  // CannotConnect: nothing answered at the address, or its host name is unknown.
  enum class Kind { BadAddress, CannotConnect, Network, Timeout, HttpStatus, TooLarge, Cancelled };
  TransferError(Kind kind, const std::string& what, long httpStatus = 0)
      : std::runtime_error(what), kind_(kind), httpStatus_(httpStatus) {}
  Kind kind() const { return kind_; }
  long httpStatus() const { return httpStatus_; }

 private:
  Kind kind_;
  long httpStatus_;
};

// Only http and https, redirects included; a connect and a total time
// limit; a body over the size limit and an HTTP error status are failures.
class InternetTransfer {
 public:
  explicit InternetTransfer(TransferLimits limits = {}) : limits_(limits) {}

  // Abandons a transfer running on this object (safe from another thread).
  void Cancel();

  // Fetches the whole body as bytes; throws TransferError. `abandoned`, when
  // given, is a flag of the caller's that ends the fetch once it is set,
  // even when it was set before the fetch began.
  std::string fetchBytes(const std::string& url, const std::atomic<bool>* abandoned = nullptr);
  // The same, with the body's Content-Type header.
  FetchedPage fetchPage(const std::string& url, const std::atomic<bool>* abandoned = nullptr);

  // Fetches the whole body as text, each byte read through the code page.
  Text OpenURL(const Text& url) { return fromAnsi(fetchBytes(toUtf8(url))); }

  const TransferLimits& limits() const { return limits_; }
  // For the next fetch; a fetch already running keeps its limits.
  void setLimits(const TransferLimits& limits) { limits_ = limits; }

 private:
  TransferLimits limits_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace placewise
