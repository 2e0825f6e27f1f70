// A test that runs the built placewise-cli against the stand-in service,
// started on a free port, with a scratch folder of its own for the outputs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/server.hpp"
#include "tests/support/cli_process.hpp"

namespace placewise::testing {

class CliServiceTest : public ::testing::Test {
 protected:
  explicit CliServiceTest(const std::string& scratchName)
      : dir_(std::filesystem::temp_directory_path() / (scratchName + "_" + std::to_string(::getpid()))) {}

  void SetUp() override {
    std::filesystem::create_directories(dir_);
    server_.start();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  CliOutcome run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) {
    return runProgram(PLACEWISE_CLI, args, dir_, environment);
  }

  const std::filesystem::path dir_;
  demo::DemoServer server_;
};

}  // namespace placewise::testing
