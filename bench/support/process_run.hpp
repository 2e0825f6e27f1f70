// One whole process of a benchmark: started with the benchmark's own
// environment, its standard output drained from a pipe, timed from start
// to end, with its processor time, peak memory and exit status.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace placewise::bench {

struct ProcessRun {
  double ms = 0;
  double processorMs = 0;  // user and system time: what a busy machine's waits leave out
  long peakKb = 0;
  int status = -1;  // the exit status; -1 when it did not start or did not exit
  bool ok() const { return status == 0; }
};

inline double milliseconds(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

inline ProcessRun runProcess(std::vector<std::string> args) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ProcessRun run;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  static char drain[1 << 16];
  while (::read(pipe[0], drain, sizeof drain) > 0) {
  }
  ::close(pipe[0]);
  int status = 0;
  rusage usage{};
  if (spawned && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.processorMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  return run;
}

}  // namespace placewise::bench
