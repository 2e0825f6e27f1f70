// Loads the network module from where the program's private files lie.
#include "tools/cli_network.hpp"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

namespace placewise {
namespace {

using Entry = const CliNetwork* (*)();

// Among the installed program's private files (../lib/placewise/modules/), else
// beside the program itself, as in the build tree.
std::filesystem::path modulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find the program's folder: " + error.message());
  const std::filesystem::path installed =
      program.parent_path() / ".." / PLACEWISE_CLI_MODULE_INSTALL_DIR / PLACEWISE_CLI_MODULE;
  if (std::filesystem::is_regular_file(installed, error)) return installed.lexically_normal();
  return program.parent_path() / PLACEWISE_CLI_MODULE;
}

const CliNetwork* loadModule() {
  const std::filesystem::path module = modulePath();
  // Functions are bound when first called: the module and the thirty-odd
  // libraries behind the transfer library export far more than a fetch calls.
  void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(std::string("cannot load the network module: ") + ::dlerror());
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "placewise_cli_network"));
  if (!entry) throw std::runtime_error("the network module " + module.string() + " has no entry point");
  return entry();
}

std::atomic<bool> loaded{false};

}  // namespace

const CliNetwork& cliNetwork() {
  static const CliNetwork* const network = loadModule();
  loaded = true;
  return *network;
}

bool cliNetworkLoaded() { return loaded; }

}  // namespace placewise
