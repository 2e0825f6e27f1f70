// Fuzz target: any bytes loaded as a page give a parsed page or a clear
// refusal, and the saved outer HTML then scans as a race page like any text.
#include <stdexcept>

#include "readers/race_page_scanner.hpp"
#include "service/html_serializer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace placewise;
  static RaceRecordStore store;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    ParsedPage page = parseHtmlPage(toUtf8(decodePageBytes(bytes)));
    Text saved = page.outerHtml;
    scanRacePage(saved, store, [] {});
  } catch (const std::runtime_error&) {
  }
  return 0;
}
