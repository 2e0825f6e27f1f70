// Loads the network module from where the program's private files lie: on
// the thread that first needs it, or ahead on a thread of its own, started
// before the program's own set-up when its arguments suggest a fetch, while
// the page worker server starts on the other processor.
#include "tools/cli_network.hpp"

#include <dlfcn.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "service/addresses.hpp"
#include "service/page_worker.hpp"

namespace placewise {
namespace {

using Entry = const CliNetwork* (*)(PageWorkers*);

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

// GnuTLS comes in behind the transfer library only for protocols the
// program refuses (RTMP, LDAP), yet sets itself up the moment it is loaded
// unless told not to. The transfer library sets up its TLS library itself
// before any transfer that uses one. A value the user set is left as it is.
void skipSetUpOfUnusedLibraries() { ::setenv("GNUTLS_NO_IMPLICIT_INIT", "1", 0); }

// The module's pages are parsed by the program's page workers, so a server
// started ahead serves them.
const CliNetwork* loadModule() {
  const std::filesystem::path module = modulePath();
  // Functions are bound when first called: the module and the thirty-odd
  // libraries behind the transfer library export far more than a fetch calls.
  void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(std::string("cannot load the network module: ") + ::dlerror());
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "placewise_cli_network"));
  if (!entry) throw std::runtime_error("the network module " + module.string() + " has no entry point");
  return entry(&PageWorkers::shared());
}

// The module's load, made on first use and never destroyed: it may be
// started before the program's own static objects are set up, and may still
// run when they are torn down.
struct ModuleLoad {
  std::once_flag started;
  std::shared_future<const CliNetwork*> module;
  std::atomic<bool> loading{false};
};

ModuleLoad& moduleLoad() {
  static ModuleLoad* load = new ModuleLoad;
  return *load;
}

// Environment changes are made here, before any thread of the module's runs.
void startLoading(std::launch how) {
  ModuleLoad& load = moduleLoad();
  std::call_once(load.started, [&load, how] {
    skipSetUpOfUnusedLibraries();
    load.module = std::async(how, loadModule).share();
    load.loading = true;
  });
}

void startLoadingAhead() {
  try {
    startLoading(std::launch::async);
  } catch (const std::system_error&) {
    // No thread for it: the module is loaded when first needed.
  }
}

// Whether the command line may need the module, judged from its words
// before it is parsed: an address, a sheet, or a page read through the
// document. A wrong guess costs a module loaded for nothing.
bool mayNeedModule(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (isWebAddress(word) || word == "sheet" || word == "--document") return true;
  }
  return false;
}

// Starts the module's load before the program's own static objects are set
// up and its command line parsed, so that the load overlaps them. The C
// library passes the program's arguments to start-up functions.
__attribute__((constructor(101))) void loadAheadOfMain(int argc, char** argv, char**) {
  if (mayNeedModule(argc, argv)) startLoadingAhead();
}

}  // namespace

void startCliNetworkAhead(bool severalPages) {
  startLoadingAhead();
  PageWorkers::shared().askAhead(severalPages);
  try {
    PageWorkers::shared().warmUp();
  } catch (const std::exception&) {
    // A server that cannot start is said at the page that needs it.
  }
}

const CliNetwork& cliNetwork() {
  startLoading(std::launch::deferred);
  return *moduleLoad().module.get();
}

bool cliNetworkLoaded() { return moduleLoad().loading; }

}  // namespace placewise
