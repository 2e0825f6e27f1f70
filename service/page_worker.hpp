// Pages are parsed in worker processes, never in the program itself: a page
// built to keep the tree builder busy for hours or to eat all memory costs
// one worker, which runs under processor-time and address-space limits and
// is killed the moment its load is cancelled or abandoned. The page bytes
// go in over a socket; the title and the serialised document come back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "service/html_serializer.hpp"

namespace placewise {

struct WorkerSettings {
  // Empty: found beside the installed program or in the build tree.
  std::filesystem::path program;
  std::chrono::seconds processorTime{2};                 // per page
  std::size_t addressSpaceBytes = 1024u * 1024u * 1024u;  // per worker
  // Workers kept started and waiting between pages; 0 starts one per page.
  std::size_t warmWorkers = 1;
};

// The worker program for a program running from `executable`: the one
// installed with it (../lib/placewise/ from its folder), else one in its
// own folder, else, for programs in the build tree, the one built there.
// Empty when there is none.
std::filesystem::path findWorkerProgram(const std::filesystem::path& executable);

// One page's parse as other threads see it: cancel() kills the worker that
// runs it at once, or stops it from starting. Safe from any thread.
class WorkerJob {
 public:
  void cancel();
  bool cancelled() const;

  // For the pool: the worker now running the job; false (and the worker is
  // to be dropped) when the job was cancelled first.
  bool attach(pid_t worker);
  // The job no longer runs on its worker; true when it was cancelled while
  // it did, which may have killed the worker after its answer came.
  bool detach();

 private:
  mutable std::mutex mutex_;
  pid_t worker_ = 0;
  bool cancelled_ = false;
};

class PageWorkers {
 public:
  // The program's one pool; it lives until the program ends.
  static PageWorkers& shared();

  // Applies to workers started from now on; idle ones are ended.
  void configure(const WorkerSettings& settings);
  WorkerSettings settings() const;

  // Starts the warm workers ahead, so a first page need not wait for one.
  void warmUp();

  // Decodes `bytes` (served with `contentType`) and parses them in a worker;
  // throws std::runtime_error with what went wrong when the page is
  // refused, breaks a limit, or the job is cancelled.
  ParsedPage parse(std::string_view bytes, std::string_view contentType, WorkerJob& job);

  struct Worker;

 private:
  PageWorkers() = default;
  std::unique_ptr<Worker> takeWorker();
  void giveBack(std::unique_ptr<Worker> worker);
  void keep(std::unique_ptr<Worker> worker);
  void replaceLostWorker();

  mutable std::mutex mutex_;
  WorkerSettings settings_;
  std::vector<std::unique_ptr<Worker>> idle_;
  std::size_t lent_ = 0;  // workers running a page now
};

}  // namespace placewise
