// The HTML document object behind Parse: a document made for an address
// fetches it on a load thread of its own (service/load_threads.hpp) and
// parses it in a worker process (service/page_worker.hpp) while the caller
// keeps its own thread free, tells the caller when it is complete, and
// reports its ready state, title and outer HTML (or the page as the program
// saves it). Several documents may load
// at once; each gets a thread and a worker of its own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "readers/text.hpp"
#include "service/load_failure.hpp"
#include "service/page_worker.hpp"
#include "service/transfer.hpp"

namespace placewise {

// What a failed document reports, of its load's kind; a document asked for
// what it does not hold (still loading, read in the other form) reports
// the kind Other.
class DocumentError : public LoadError {
 public:
  using LoadError::LoadError;
  explicit DocumentError(const std::string& what) : LoadError(FailureKind::Other, what) {}
};

class HtmlDocument {
 public:
  // An empty document, complete at once.
  HtmlDocument();
  // Abandons a load still running; never waits for it.
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  // A second document that fetches `url` (http or https, within `limits`)
  // on a load thread of its own and parses it in a worker process; throws
  // std::system_error when no thread can be started for it. A document
  // read in the saved form gives savedText() instead of outerHTML().
  std::unique_ptr<HtmlDocument> createDocumentFromUrl(const std::string& url, const TransferLimits& limits,
                                                      PageForm form = PageForm::Tree) const;

  // A document of a page already in hand (a saved file), parsed at once in
  // a worker process.
  static std::unique_ptr<HtmlDocument> fromBytes(std::string_view bytes, PageForm form = PageForm::Tree);

  // "loading" until the fetch and parse have ended, then "complete",
  // whether they succeeded or failed.
  Text readyState() const;
  // Waits up to `timeout` for "complete"; true once it is.
  bool waitUntilComplete(std::chrono::milliseconds timeout) const;
  // Calls `callback` once the document is complete: from its loading
  // thread, or at once on this one when it already is. It must not block.
  void whenComplete(std::function<void()> callback);

  // After "complete": whether the fetch or the parse failed, and how.
  bool failed() const;
  LoadFailure failure() const;

  // The page title and the root element's outer HTML of a complete,
  // successful document; both throw DocumentError otherwise.
  Text title() const;
  Text outerHTML() const;
  // The page as the program saves it to a working file and reads it back
  // (see PageForm::Saved), of a complete, successful document read in the
  // saved form; throws DocumentError otherwise.
  Text savedText() const;

  // Stops the fetch of a load still running and kills its worker; the
  // document then fails.
  void cancel();

 private:
  struct State;
  explicit HtmlDocument(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace placewise
