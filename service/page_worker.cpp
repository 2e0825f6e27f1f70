// The program's side of the page workers: starts the worker server with
// posix_spawn on a socket pair (again when it has ended), asks it for
// workers ahead of the pages, keeps those that read their page for later
// ones, and kills by its process descriptor every worker whose page failed,
// broke a limit or was cancelled.
#include "service/page_worker.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

#include "service/load_failure.hpp"
#include "service/page_worker_protocol.hpp"

extern char** environ;

namespace placewise {

namespace protocol = worker_protocol;
namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkerName = "placewise-page-worker";

// A worker that ended without a whole answer.
constexpr std::uint8_t kNoAnswer = 255;

// Most workers kept waiting: one more than the most pages a sheet loads at
// once.
constexpr std::size_t kMostReady = 9;

// Longest wait for a worker to say it has started.
constexpr timeval kStartTimeLimit{5, 0};

bool isExecutable(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// Whether `path` lies inside `folder` (both made absolute, links resolved).
bool liesInside(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path inside = fs::weakly_canonical(path, error).lexically_relative(fs::weakly_canonical(folder, error));
  return !error && !inside.empty() && *inside.begin() != "..";
}

fs::path runningProgram() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error);
}

const fs::path& defaultWorkerProgram() {
  static const fs::path program = findWorkerProgram(runningProgram());
  return program;
}

// Kills the process a descriptor names (the C library declares no wrapper
// usable from C++ here).
void kill(int process) { ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0); }

}  // namespace

fs::path findWorkerProgram(const fs::path& executable) {
  const fs::path installed = executable.parent_path() / ".." / PLACEWISE_WORKER_INSTALL_DIR / kWorkerName;
  if (isExecutable(installed)) return installed.lexically_normal();
  const fs::path beside = executable.parent_path() / kWorkerName;
  if (isExecutable(beside)) return beside;
  // A build-tree path is only trusted by programs of that build tree.
  if (liesInside(executable, PLACEWISE_BUILD_DIR) && isExecutable(PLACEWISE_WORKER_BUILD_PATH))
    return PLACEWISE_WORKER_BUILD_PATH;
  return {};
}

void WorkerJob::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (worker_ >= 0) kill(worker_);
}

bool WorkerJob::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool WorkerJob::attach(int worker) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  worker_ = worker;
  return true;
}

bool WorkerJob::detach() {
  std::lock_guard lock(mutex_);
  worker_ = -1;
  return cancelled_;
}

// The running worker server: its process and the program's end of its
// socket (a sequence of whole messages). Ended at once when dropped.
struct PageWorkers::Server {
  pid_t pid = 0;
  int socket = -1;

  explicit Server(const fs::path& program) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
      throw LoadError(FailureKind::WorkerLost, std::string("cannot start the page reader: ") + std::strerror(errno));
    socket = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    const int failed = program.empty() ? ENOENT : ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
      pid = 0;
      ::close(socket);
      throw LoadError(FailureKind::WorkerLost, "cannot start the page reader " +
                                                   (path.empty() ? std::string(kWorkerName) : path) + ": " +
                                                   std::strerror(failed));
    }
  }

  ~Server() {
    ::close(socket);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // False once the process has ended, which it is then reaped for.
  bool alive() {
    if (pid <= 0) return false;
    if (::waitpid(pid, nullptr, WNOHANG) == 0) return true;
    pid = 0;
    return false;
  }
};

// One page's worker: the program's end of its socket and its process
// descriptor. Killed when dropped, should it still run.
struct PageWorkers::Worker {
  int socket = -1;
  int process = -1;

  Worker() = default;
  Worker(Worker&& other) noexcept
      : socket(std::exchange(other.socket, -1)), process(std::exchange(other.process, -1)) {}
  Worker& operator=(Worker&&) = delete;
  ~Worker() {
    if (process >= 0) {
      kill(process);
      ::close(process);
    }
    if (socket >= 0) ::close(socket);
  }

  bool send(std::string_view bytes, std::string_view contentType, PageForm form) const {
    std::string message(1, static_cast<char>(form == PageForm::Saved ? protocol::kSavedForm : protocol::kTreeForm));
    message.reserve(17 + contentType.size() + bytes.size());
    protocol::appendPiece(message, contentType);
    protocol::appendPiece(message, bytes);
    return protocol::sendAll(socket, message.data(), message.size());
  }

  // The reply: a parsed page, or why there is none.
  std::uint8_t receive(ParsedPage& page, std::string& refusal, PageForm form) const {
    std::uint8_t status = 0;
    if (!protocol::receiveAll(socket, &status, 1)) return kNoAnswer;
    if (status == protocol::kRefused && protocol::receivePiece(socket, refusal, 4096)) return status;
    if (status == protocol::kOutOfTime) return status;
    if (status == protocol::kParsed && protocol::receivePiece(socket, page.title, protocol::kMaxReplyUnits) &&
        receiveDocument(page.outerHtml, form))
      return status;
    return kNoAnswer;
  }

  bool receiveDocument(Text& document, PageForm form) const {
    if (form == PageForm::Tree) return protocol::receivePiece(socket, document, protocol::kMaxReplyUnits);
    std::string saved;
    if (!protocol::receivePiece(socket, saved, protocol::kMaxReplyUnits)) return false;
    document = fromAnsi(saved);
    return true;
  }
};

namespace {

std::atomic<PageWorkers*> programPool{nullptr};

}  // namespace

PageWorkers& PageWorkers::shared() {
  // Never destroyed: loads abandoned on other threads may still use it
  // while the program ends. The server ends with the program's end of its
  // socket, and its workers with it.
  static PageWorkers* pool = programPool ? programPool.load() : new PageWorkers;
  return *pool;
}

void PageWorkers::shareProgramPool(PageWorkers& pool) { programPool = &pool; }

PageWorkers::PageWorkers() = default;
PageWorkers::~PageWorkers() = default;

void PageWorkers::configure(const WorkerSettings& settings) {
  std::unique_ptr<Server> ended;
  std::vector<Worker> unready;  // forked under the old limits
  std::lock_guard lock(mutex_);
  if (settings.program != settings_.program) ended.swap(server_);
  unready.swap(ready_);
  settings_ = settings;
}

WorkerSettings PageWorkers::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void PageWorkers::warmUp() {
  {
    std::lock_guard lock(mutex_);
    if (!server_ || !server_->alive()) startServer();
  }
  prepareWorkers();
}

void PageWorkers::askAhead(bool ahead) {
  std::lock_guard lock(mutex_);
  askAhead_ = ahead;
}

// Under the lock.
void PageWorkers::startServer() {
  server_.reset();
  // Workers the ended server forked end with it, though they may not have
  // been told yet: none of them is handed out.
  ready_.clear();
  server_ = std::make_unique<Server>(settings_.program.empty() ? defaultWorkerProgram() : settings_.program);
}

// Hands the worker's end of its socket to the server, started or started
// again as needed; false when even a fresh server would not take it.
bool PageWorkers::askServer(int workerEnd) {
  std::lock_guard lock(mutex_);
  const protocol::PageLimits limits{static_cast<std::uint64_t>(settings_.processorTime.count()),
                                    settings_.addressSpaceBytes};
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!server_ || !server_->alive()) startServer();
    if (protocol::sendWithDescriptor(server_->socket, &limits, sizeof limits, workerEnd)) return true;
    server_.reset();
  }
  return false;
}

// Asks the server for a worker; it starts while the caller goes on.
PageWorkers::Worker PageWorkers::requestWorker() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    throw LoadError(FailureKind::WorkerLost, std::string("cannot start the page reader: ") + std::strerror(errno));
  Worker worker;
  worker.socket = ends[0];
  bool asked = false;
  try {
    asked = askServer(ends[1]);
  } catch (...) {
    ::close(ends[1]);
    throw;
  }
  ::close(ends[1]);
  if (!asked) throw LoadError(FailureKind::WorkerLost, "the page reader did not start");
  return worker;
}

// Waits for a requested worker to say it has started; false when it has not
// or has ended since.
bool PageWorkers::awaitStart(Worker& worker) {
  if (worker.process < 0) {
    ::setsockopt(worker.socket, SOL_SOCKET, SO_RCVTIMEO, &kStartTimeLimit, sizeof kStartTimeLimit);
    std::uint8_t status = 0;
    worker.process = protocol::receiveWithDescriptor(worker.socket, &status, 1);
    const timeval noLimit{0, 0};
    ::setsockopt(worker.socket, SOL_SOCKET, SO_RCVTIMEO, &noLimit, sizeof noLimit);
    if (worker.process >= 0 && status != protocol::kStarted) return false;
  }
  pollfd ended{worker.process, POLLIN, 0};
  return worker.process >= 0 && ::poll(&ended, 1, 0) == 0;
}

// One worker is asked for ahead when none waits, so that the next page
// finds one started.
void PageWorkers::prepareWorkers() {
  {
    std::lock_guard lock(mutex_);
    if (!ready_.empty()) return;
  }
  try {
    Worker worker = requestWorker();
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(worker));
  } catch (const std::exception&) {
    // A worker that cannot start is said at the page that needs it.
  }
}

// A started worker for one page: one asked for ahead when there is one that
// still runs, else a fresh one.
PageWorkers::Worker PageWorkers::takeWorker() {
  std::vector<Worker> taken;
  bool ahead = false;
  {
    std::lock_guard lock(mutex_);
    ahead = askAhead_;
    if (server_ && !server_->alive()) startServer();
    if (!ready_.empty()) {
      taken.push_back(std::move(ready_.back()));
      ready_.pop_back();
    }
  }
  if (taken.empty() || !awaitStart(taken.back())) taken.push_back(requestWorker());
  if (!awaitStart(taken.back())) throw LoadError(FailureKind::WorkerLost, "the page reader did not start");
  if (ahead) prepareWorkers();
  return std::move(taken.back());
}

// A worker that read its page is kept for a later one, within the number
// kept waiting; it ends when dropped.
void PageWorkers::keep(Worker worker) {
  std::lock_guard lock(mutex_);
  if (ready_.size() < kMostReady) ready_.push_back(std::move(worker));
}

namespace {

// Why a worker gave no parsed page: its load was cancelled, it passed its
// processor-time limit, or it ended without a whole answer.
LoadError lossOf(std::uint8_t status, const WorkerSettings& settings, bool cancelled) {
  if (cancelled) return {FailureKind::Cancelled, "loading cancelled"};
  if (status == protocol::kOutOfTime)
    return {FailureKind::WorkerLost, "the page took more than " + std::to_string(settings.processorTime.count()) +
                                         " s of processor time to read"};
  return {FailureKind::WorkerLost,
          "the page reader ended while reading the page (it may need more memory than a page may use)"};
}

}  // namespace

ParsedPage PageWorkers::parse(std::string_view bytes, std::string_view contentType, WorkerJob& job, PageForm form) {
  if (job.cancelled()) throw LoadError(FailureKind::Cancelled, "loading cancelled");
  if (bytes.size() > protocol::kMaxRequestBytes)
    throw LoadError({FailureKind::TooLarge, protocol::kMaxRequestBytes, 0, "the page is too large to be read"});
  const WorkerSettings now = settings();
  Worker worker = takeWorker();
  if (!job.attach(worker.process)) throw LoadError(FailureKind::Cancelled, "loading cancelled");
  ParsedPage page;
  std::string refusal;
  const std::uint8_t status =
      worker.send(bytes, contentType, form) ? worker.receive(page, refusal, form) : kNoAnswer;
  const bool cancelled = job.detach();
  if ((status == protocol::kParsed || status == protocol::kRefused) && !cancelled) keep(std::move(worker));
  if (status == protocol::kParsed && !cancelled) return page;
  if (status == protocol::kRefused && !cancelled) throw LoadError(FailureKind::Unreadable, refusal);
  throw lossOf(status, now, cancelled);
}

}  // namespace placewise
