// The plain words of each failure kind, shared by the window's notices, the
// meeting sheet's reasons and the command line's messages.
#include "service/load_failure.hpp"

namespace placewise {
namespace {

// Whole seconds when the count divides by 1000, else milliseconds: 30000 gives "30 s", 1500 gives
// "1500 ms", and 0 gives "0 s".
std::string duration(std::uint64_t ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Whole MiB when the count is a multiple of 1048576, else plain bytes: 16777216 gives "16 MiB",
// 1000 gives "1000 bytes", and 0 gives "0 MiB".
std::string sizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

std::string loadFailureReason(const LoadFailure& failure) {
  switch (failure.kind) {
    case FailureKind::Cancelled: return "cancelled";
    // The limit here is the time in ms that ran out, so 30000 reads "no answer within 30 s".
    case FailureKind::TimedOut: return "no answer within " + duration(failure.limit);
    case FailureKind::ConnectTimedOut: return "no connection within " + duration(failure.limit);
    case FailureKind::CannotConnect: return "no connection to the service";
    case FailureKind::AddressNotFound: return "the service's address could not be found";
    case FailureKind::BadAddress: return "the address is malformed";
    case FailureKind::Refused: return "refused: the service redirected to an address that is not http or https";
    case FailureKind::TooManyRedirects: return "the service redirected too many times";
    case FailureKind::TooLarge: return "page larger than " + sizeText(failure.limit);
    case FailureKind::ServiceStatus: return "service answered " + std::to_string(failure.httpStatus);
    case FailureKind::CutShort: return "answer cut short";
    case FailureKind::NothingSent: return "the service sent nothing back";
    case FailureKind::ConnectionBroke: return "the connection to the service broke off";
    case FailureKind::NotHttp: return "the service's answer was not a web page";
    // These kinds have no fixed words; they break out of the switch and give the failure's detail
    // as it stands, which may be empty.
    case FailureKind::WorkerLost:
    case FailureKind::Unreadable:
    case FailureKind::NotSaved:
    case FailureKind::Other: break;
  }
  return failure.detail;
}

std::string loadFailureMessage(const LoadFailure& failure, const std::string& shownAddress) {
  // A status keeps the "HTTP status 500" form rather than the window's "service answered 500";
  // every other kind uses the window's words.
  const std::string words = failure.kind == FailureKind::ServiceStatus
                                ? "HTTP status " + std::to_string(failure.httpStatus)
                                : loadFailureReason(failure);
  return shownAddress.empty() ? words : words + ": " + shownAddress;
}

}  // namespace placewise
