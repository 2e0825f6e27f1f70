// The worker pool: starts workers with posix_spawn on a socket pair, lends
// one to each page, keeps the warm ones between pages, and ends (SIGKILL,
// then reaps) every worker that failed, broke a limit or was cancelled.
#include "service/page_worker.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <stdexcept>

#include "service/page_worker_protocol.hpp"

extern char** environ;

namespace placewise {

namespace protocol = worker_protocol;
namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkerName = "placewise-page-worker";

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
  if (worker_ > 0) ::kill(worker_, SIGKILL);
}

bool WorkerJob::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool WorkerJob::attach(pid_t worker) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  worker_ = worker;
  return true;
}

bool WorkerJob::detach() {
  std::lock_guard lock(mutex_);
  worker_ = 0;
  return cancelled_;
}

// A running worker: its process and the program's end of its socket. Ended
// at once when dropped.
struct PageWorkers::Worker {
  pid_t pid = 0;
  int socket = -1;

  Worker(const WorkerSettings& settings, const fs::path& program) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
      throw std::runtime_error(std::string("cannot start the page reader: ") + std::strerror(errno));
    socket = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    std::string path = program.string(), cpuOption = "--processor-seconds",
                cpu = std::to_string(settings.processorTime.count()), spaceOption = "--address-space",
                space = std::to_string(settings.addressSpaceBytes);
    char* argv[] = {path.data(), cpuOption.data(), cpu.data(), spaceOption.data(), space.data(), nullptr};
    const int failed = program.empty() ? ENOENT : ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
      pid = 0;
      ::close(socket);
      throw std::runtime_error("cannot start the page reader " + (path.empty() ? std::string(kWorkerName) : path) +
                               ": " + std::strerror(failed));
    }
  }

  ~Worker() {
    ::close(socket);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // False once the process has ended, which it is then reaped for.
  bool alive() {
    if (pid <= 0) return false;
    if (::waitpid(pid, nullptr, WNOHANG) == 0) return true;
    pid = 0;
    return false;
  }

  // Ends the process and says why the page was lost with it.
  std::string end(const WorkerSettings& settings, bool cancelled) {
    ::close(socket);
    socket = -1;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = 0;
    if (cancelled) return "loading cancelled";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
      return "the page took more than " + std::to_string(settings.processorTime.count()) +
             " s of processor time to read";
    return "the page reader ended while reading the page (it may need more memory than a page may use)";
  }

  bool send(std::string_view bytes, std::string_view contentType) const {
    std::string message;
    message.reserve(16 + contentType.size() + bytes.size());
    protocol::appendPiece(message, contentType);
    protocol::appendPiece(message, bytes);
    return protocol::sendAll(socket, message.data(), message.size());
  }

  // The reply: a parsed page, or the worker's reason for refusing it.
  bool receive(ParsedPage& page, std::optional<std::string>& refusal) const {
    std::uint8_t status = 0;
    if (!protocol::receiveAll(socket, &status, 1)) return false;
    if (status == protocol::kRefused) return protocol::receivePiece(socket, refusal.emplace(), 4096);
    return status == protocol::kParsed && protocol::receivePiece(socket, page.title, protocol::kMaxReplyUnits) &&
           protocol::receivePiece(socket, page.outerHtml, protocol::kMaxReplyUnits);
  }
};

PageWorkers& PageWorkers::shared() {
  // Never destroyed: loads abandoned on other threads may still use it
  // while the program ends. Workers end with the program's end of the
  // socket.
  static PageWorkers* pool = new PageWorkers;
  return *pool;
}

void PageWorkers::configure(const WorkerSettings& settings) {
  std::vector<std::unique_ptr<Worker>> ended;
  std::lock_guard lock(mutex_);
  settings_ = settings;
  ended.swap(idle_);
}

WorkerSettings PageWorkers::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void PageWorkers::warmUp() {
  const WorkerSettings now = settings();
  while (true) {
    {
      std::lock_guard lock(mutex_);
      // Lent workers count: each comes back to the pool when its page ends.
      if (idle_.size() + lent_ >= settings_.warmWorkers) return;
    }
    keep(std::make_unique<Worker>(now, now.program.empty() ? defaultWorkerProgram() : now.program));
  }
}

std::unique_ptr<PageWorkers::Worker> PageWorkers::takeWorker() {
  WorkerSettings now;
  {
    std::lock_guard lock(mutex_);
    ++lent_;
    // A worker that ended while it waited (killed from outside, or by a
    // cancel racing with its last answer) is passed over.
    while (!idle_.empty()) {
      std::unique_ptr<Worker> worker = std::move(idle_.back());
      idle_.pop_back();
      if (worker->alive()) return worker;
    }
    now = settings_;
  }
  try {
    return std::make_unique<Worker>(now, now.program.empty() ? defaultWorkerProgram() : now.program);
  } catch (...) {
    giveBack(nullptr);
    throw;
  }
}

// A worker beyond the warm ones ends once the lock is let go.
void PageWorkers::keep(std::unique_ptr<Worker> worker) {
  std::lock_guard lock(mutex_);
  if (idle_.size() + lent_ < settings_.warmWorkers) idle_.push_back(std::move(worker));
}

// Null for a worker that had to end.
void PageWorkers::giveBack(std::unique_ptr<Worker> worker) {
  {
    std::lock_guard lock(mutex_);
    --lent_;
  }
  if (worker) keep(std::move(worker));
}

// A worker that had to end is replaced ahead of the next page; a failure
// to start one shows at that page.
void PageWorkers::replaceLostWorker() {
  try {
    warmUp();
  } catch (const std::exception&) {
  }
}

ParsedPage PageWorkers::parse(std::string_view bytes, std::string_view contentType, WorkerJob& job) {
  if (job.cancelled()) throw std::runtime_error("loading cancelled");
  if (bytes.size() > protocol::kMaxRequestBytes) throw std::runtime_error("the page is too large to be read");
  std::unique_ptr<Worker> worker = takeWorker();
  if (!job.attach(worker->pid)) {
    giveBack(std::move(worker));  // unused: it can serve the next page
    throw std::runtime_error("loading cancelled");
  }
  ParsedPage page;
  std::optional<std::string> refusal;
  const bool answered = worker->send(bytes, contentType) && worker->receive(page, refusal);
  // A worker the cancel may have killed is never given back for another page.
  const bool cancelled = job.detach();
  if (!answered || cancelled) {
    const std::string why = worker->end(settings(), job.cancelled());
    worker.reset();
    giveBack(nullptr);
    replaceLostWorker();
    throw std::runtime_error(why);
  }
  giveBack(std::move(worker));
  if (refusal) throw std::runtime_error(*refusal);
  return page;
}

}  // namespace placewise
