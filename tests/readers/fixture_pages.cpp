// Fixture pages are kept with plain line feeds and get their CR LF line ends
// on loading, as the saved pages have them.
#include "fixture_pages.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace placewise::testing {

std::string fixturePath(const std::string& name) { return std::string(PLACEWISE_READERS_FIXTURES) + "/" + name; }

Text fixturePage(const std::string& name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return joinNonEmptyLines(fromAnsi(bytes.str()));
}

}  // namespace placewise::testing
