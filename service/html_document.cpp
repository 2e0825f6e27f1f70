// The document's shared state outlives the document object: the load,
// running on one of the kept load threads, owns a share, so dropping a
// document that is still loading never blocks the caller. The page itself
// is parsed in a worker process, which a cancel or a drop kills at once;
// the load then ends on its own.
#include "service/html_document.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>

#include "service/addresses.hpp"
#include "service/end_signal.hpp"
#include "service/html_serializer.hpp"
#include "service/load_threads.hpp"

namespace placewise {

struct HtmlDocument::State {
  State(const TransferLimits& limits, PageForm form) : transfer(limits), form(form) {}

  void finish(ParsedPage parsed, std::optional<LoadFailure> failure = {}) {
    {
      std::lock_guard lock(mutex);
      page = std::move(parsed);
      error = std::move(failure);
      complete = true;
    }
    completed.notify_all();
    completeSignal.end();
  }

  // The page's document as the worker gave it back, available once complete.
  const ParsedPage& readPage(PageForm wanted) const {
    if (!complete) throw DocumentError("the document is still loading");
    if (error) throw DocumentError(*error);
    if (form != wanted)
      throw DocumentError(form == PageForm::Saved ? "the document was read as a saved page"
                                                  : "the document was not read as a saved page");
    return page;
  }

  InternetTransfer transfer;
  const PageForm form;
  WorkerJob parse;
  std::atomic<bool> abandoned{false};
  mutable std::mutex mutex;
  mutable std::condition_variable completed;
  EndSignal completeSignal;
  bool complete = false;
  std::optional<LoadFailure> error;  // none when the load succeeded
  ParsedPage page;
};

namespace {

// The empty document's page: what the parser makes of no bytes at all.
ParsedPage emptyPage() { return {{}, u"<HTML><HEAD></HEAD><BODY></BODY></HTML>"}; }

// The failure being handled: a load's own, else what went wrong said as
// the kind Other ("out of memory", no thread to wait on).
LoadFailure caughtFailure() {
  try {
    throw;
  } catch (const LoadError& e) {
    return e.failure();
  } catch (const std::bad_alloc&) {
    return {FailureKind::Other, 0, 0, "out of memory"};
  } catch (const std::exception& e) {
    return {FailureKind::Other, 0, 0, e.what()};
  } catch (...) {
    return {FailureKind::Other, 0, 0, "the page could not be loaded"};
  }
}

// Starts a warm worker, when none waits, before the fetch, so the parse
// that follows need not wait for one; a worker that cannot start fails the
// parse with its reason.
void prepareWorker() {
  try {
    PageWorkers::shared().warmUp();
  } catch (const std::exception&) {
  }
}

}  // namespace

HtmlDocument::HtmlDocument() : HtmlDocument(std::make_shared<State>(TransferLimits{}, PageForm::Tree)) {
  state_->finish(emptyPage());
}

HtmlDocument::HtmlDocument(std::shared_ptr<State> state) : state_(std::move(state)) {}

HtmlDocument::~HtmlDocument() { cancel(); }

void HtmlDocument::cancel() {
  state_->abandoned = true;
  state_->transfer.Cancel();
  state_->parse.cancel();
}

std::unique_ptr<HtmlDocument> HtmlDocument::createDocumentFromUrl(const std::string& url, const TransferLimits& limits,
                                                                  PageForm form) const {
  auto state = std::make_shared<State>(limits, form);
  LoadThreads::shared().run([state, url] {
    try {
      prepareWorker();
      const FetchedPage fetched = state->transfer.fetchPage(url, &state->abandoned);
      if (state->abandoned) throw DocumentError(FailureKind::Cancelled, "loading abandoned", addressForDisplay(url));
      state->finish(PageWorkers::shared().parse(fetched.body, fetched.contentType, state->parse, state->form));
    } catch (...) {
      state->finish({}, caughtFailure());
    }
  });
  return std::unique_ptr<HtmlDocument>(new HtmlDocument(std::move(state)));
}

std::unique_ptr<HtmlDocument> HtmlDocument::fromBytes(std::string_view bytes, PageForm form) {
  auto state = std::make_shared<State>(TransferLimits{}, form);
  try {
    state->finish(PageWorkers::shared().parse(bytes, {}, state->parse, form));
  } catch (...) {
    state->finish({}, caughtFailure());
  }
  return std::unique_ptr<HtmlDocument>(new HtmlDocument(std::move(state)));
}

Text HtmlDocument::readyState() const {
  std::lock_guard lock(state_->mutex);
  return state_->complete ? u"complete" : u"loading";
}

bool HtmlDocument::waitUntilComplete(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->completed.wait_for(lock, timeout, [&] { return state_->complete; });
}

void HtmlDocument::whenComplete(std::function<void()> callback) {
  state_->completeSignal.whenEnded(std::move(callback));
}

bool HtmlDocument::failed() const {
  std::lock_guard lock(state_->mutex);
  return state_->complete && state_->error.has_value();
}

LoadFailure HtmlDocument::failure() const {
  std::lock_guard lock(state_->mutex);
  return state_->error.value_or(LoadFailure{});
}

Text HtmlDocument::title() const {
  std::lock_guard lock(state_->mutex);
  return state_->readPage(state_->form).title;
}

Text HtmlDocument::outerHTML() const {
  std::lock_guard lock(state_->mutex);
  return state_->readPage(PageForm::Tree).outerHtml;
}

Text HtmlDocument::savedText() const {
  std::lock_guard lock(state_->mutex);
  return state_->readPage(PageForm::Saved).outerHtml;
}

}  // namespace placewise
