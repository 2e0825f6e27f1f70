// The immediate end of the program, replaceable so tests keep running.
#include "app/program_end.hpp"

#include <cstdio>
#include <cstdlib>

namespace placewise {

namespace {

std::function<void()>& endSteps() {
  static std::function<void()> steps;
  return steps;
}

void exitProcess() {
  if (endSteps()) endSteps()();
  std::fflush(nullptr);
  std::_Exit(0);
}

std::function<void()>& programEnder() {
  static std::function<void()> ender = exitProcess;
  return ender;
}

}  // namespace

void endProgramAtOnce() { programEnder()(); }

void setEndSteps(std::function<void()> steps) { endSteps() = std::move(steps); }

void setProgramEnder(std::function<void()> ender) {
  programEnder() = ender ? std::move(ender) : exitProcess;
}

}  // namespace placewise
