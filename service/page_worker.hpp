// Pages are parsed in worker processes, never in the program itself: a page
// built to keep the tree builder busy for hours or to eat all memory costs
// one worker, which runs under processor-time and address-space limits and
// is killed the moment its load is cancelled or abandoned. One worker server
// is started with the first page and forks the workers, so no worker waits
// for a program to start and load its libraries; a worker is asked for
// ahead of the page that needs it and kept for later pages once it has read
// one, and a server that has ended is started again. The page bytes go in over a socket; the title
// and the serialised document come back. Workers and their server end when
// the program does, however it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "service/html_serializer.hpp"

namespace placewise {

// What a page's parse gives back besides its title.
enum class PageForm : std::uint8_t {
  // The root element's outer HTML (ParsedPage::outerHtml).
  Tree,
  // The page as the program saves it and reads it back: the outer HTML and
  // a line break through the code page, a character it does not hold as its
  // best fit (in ParsedPage::outerHtml). The best fit is found in the
  // worker, so the program need not load the Unicode tables it takes.
  Saved,
};

struct WorkerSettings {
  // Empty: found beside the installed program or in the build tree.
  std::filesystem::path program;
  std::chrono::seconds processorTime{2};                  // per page
  std::size_t addressSpaceBytes = 1024u * 1024u * 1024u;  // per page's worker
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

  // For the pool: the worker now running the job, by its process
  // descriptor; false when the job was cancelled first.
  bool attach(int worker);
  // The job no longer runs on its worker; true when it was cancelled.
  bool detach();

 private:
  mutable std::mutex mutex_;
  int worker_ = -1;
  bool cancelled_ = false;
};

class PageWorkers {
 public:
  // The program's one pool; it lives until the program ends.
  static PageWorkers& shared();
  // For a module built with a copy of this library of its own: makes the
  // loading program's pool the module's shared one, so that a server the
  // program started ahead serves the module's pages. Called before the
  // module's first shared().
  static void shareProgramPool(PageWorkers& pool);

  // Applies to pages read from now on; a server of another program ends.
  void configure(const WorkerSettings& settings);
  WorkerSettings settings() const;

  // Starts the worker server ahead, so a first page need not wait for it;
  // throws LoadError (the worker lost) when it cannot be started.
  void warmUp();

  // Whether a worker is asked for ahead of the next page each time one is
  // taken (the default). A program that reads a single page turns it off:
  // that worker would never be used, and its start would take the other
  // processor while the page is read.
  void askAhead(bool ahead);

  // Decodes `bytes` (served with `contentType`) and parses them in a worker,
  // giving back the document in `form`; throws LoadError when the job is
  // cancelled, the page is too large or refused by the reader, or its worker
  // is lost (it broke a limit, ended, or could not start).
  ParsedPage parse(std::string_view bytes, std::string_view contentType, WorkerJob& job,
                   PageForm form = PageForm::Tree);

  struct Server;
  struct Worker;

 private:
  PageWorkers();
  ~PageWorkers();
  Worker takeWorker();
  void keep(Worker worker);
  void prepareWorkers();
  Worker requestWorker();
  static bool awaitStart(Worker& worker);
  bool askServer(int workerEnd);
  void startServer();

  mutable std::mutex mutex_;
  WorkerSettings settings_;
  std::unique_ptr<Server> server_;
  std::vector<Worker> ready_;  // asked for ahead, or kept after a page
  bool askAhead_ = true;
};

}  // namespace placewise
