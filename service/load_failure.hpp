// Why a page could not be loaded, as a kind that code switches on, from the
// transfer through the page worker and the HTML document to the window's
// notice and the command line's message. The text beside the kind is for
// people only: nothing reads a failure's kind back out of its words.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace placewise {

enum class FailureKind : std::uint8_t {
  Cancelled,        // the user, a closing window or the program stopped the load
  TimedOut,         // no answer within the load's time limit (`limit`, in ms)
  ConnectTimedOut,  // no connection within the connect time limit (`limit`, in ms)
  CannotConnect,    // nothing answered at the service's address
  AddressNotFound,  // the service's host name could not be resolved
  BadAddress,       // the address is not one a transfer can be made to
  Refused,          // refused by policy: only http and https, redirects included
  TooManyRedirects, // more redirects than the limit allows
  TooLarge,         // the answer is larger than the size limit (`limit`, in bytes)
  ServiceStatus,    // the service answered with an HTTP error status (`httpStatus`)
  CutShort,         // the answer ended before the length it announced
  NothingSent,      // the connection closed without an answer
  ConnectionBroke,  // sending or receiving broke off part-way
  NotHttp,          // the answer is not HTTP
  WorkerLost,       // the page reader ended, ran out of processor time or did not start
  Unreadable,       // the page reader refused the page (too deep, too many attributes, ...)
  NotSaved,         // the loaded page could not be written to its working file
  Other,            // anything else: the detail says what
};

struct LoadFailure {
  FailureKind kind = FailureKind::Other;
  // What the failure is measured against: the time limit in ms that ran
  // out, or the size limit in bytes that was passed; 0 when none applies.
  std::uint64_t limit = 0;
  long httpStatus = 0;
  // For people: what the transfer library or the page reader said, without
  // the address.
  std::string detail;
};

// A load's failure, thrown by the transfer, the page worker and the
// document; what() is the failure's detail and the address it concerns.
class LoadError : public std::runtime_error {
 public:
  explicit LoadError(LoadFailure failure, const std::string& shownAddress = {})
      : std::runtime_error(shownAddress.empty() ? failure.detail : failure.detail + ": " + shownAddress),
        failure_(std::move(failure)) {}
  LoadError(FailureKind kind, const std::string& detail, const std::string& shownAddress = {})
      : LoadError(LoadFailure{kind, 0, 0, detail}, shownAddress) {}

  const LoadFailure& failure() const { return failure_; }
  FailureKind kind() const { return failure_.kind; }
  long httpStatus() const { return failure_.httpStatus; }

 private:
  LoadFailure failure_;
};

// A failure in the window's plain words: "service answered 500", "answer
// cut short", "no answer within 30 s", "page larger than 16 MiB". A kind
// without words of its own gives its detail.
std::string loadFailureReason(const LoadFailure& failure);

// The command line's message for a failed load of `shownAddress`: the same
// plain words followed by the address, except that a status keeps the form
// scripts read ("HTTP status 500: ADDRESS"). Without an address, the words
// alone.
std::string loadFailureMessage(const LoadFailure& failure, const std::string& shownAddress);

}  // namespace placewise
