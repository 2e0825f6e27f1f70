// Runs the built command-line tipper as a process of its own and gives back
// its exit status and what it printed, for tests that check it from outside.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace placewise::testing {

struct CliOutcome {
  int status = -1;  // -1 when the process could not start or did not exit
  std::string out, err;
};

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// This process's environment with `changes` ("NAME=value") put in.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> all = changes;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('=') + 1);
    bool changed = false;
    for (const std::string& change : changes) changed = changed || change.starts_with(name);
    if (!changed) all.push_back(text);
  }
  return all;
}

inline std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Standard output and error go to files in `scratch`, so a large output
// cannot fill a pipe and stall the process. `environment` changes
// ("NAME=value") apply to the program alone.
inline CliOutcome runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& scratch, const std::vector<std::string>& environment = {}) {
  const std::filesystem::path out = scratch / "out.txt", err = scratch / "err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all = {program}, variables = environmentWith(environment);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = pointersTo(all), envp = pointersTo(variables);
  CliOutcome outcome;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = fileText(out);
  outcome.err = fileText(err);
  return outcome;
}

}  // namespace placewise::testing
