// Replaying saved pages from a folder: the address-to-file mapping, its
// refusal of every way out of the folder, and the pages served as saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "demo/server.hpp"
#include "demo_test_support.hpp"

namespace placewise::demo {
namespace {

namespace fs = std::filesystem;

// The fixture builds a folder named with the process id, with a file outside the saved folder and
// a symlink inside it that points at that file.
class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("placewise-replay-" + std::to_string(::getpid()));
    // Leftovers from an earlier run with the same process id are removed first.
    fs::remove_all(root);
    dir = root / "saved";
    fs::create_directories(dir / "cgi-bin/qmr/memdeliver.pl");
    write(root / "outside.html", "outside");
    fs::create_symlink(root / "outside.html", dir / "escape.html");
  }
  void TearDown() override { fs::remove_all(root); }

  static void write(const fs::path& file, const std::string& bytes) {
    // Binary mode writes the bytes unchanged, with no line-ending translation.
    std::ofstream(file, std::ios::binary) << bytes;
  }

  fs::path root, dir;
};

// A query becomes an underscore suffix on access.pl but is dropped for the memdeliver.pl page.
// Parent and dot segments, empty segments, backslashes, an embedded NUL, a query holding a path,
// the escaping symlink, the root path, an empty path and a relative path all map to nothing.
TEST_F(Replay, AddressesMapToFilesInsideTheFolderOnly) {
  struct Case {
    std::string path, query;
    std::optional<std::string> file;  // relative to the folder
  };
  const Case cases[] = {
      {"/cgi-bin/qmr/access.pl", "", "cgi-bin/qmr/access.pl"},
      {"/cgi-bin/qmr/access.pl", "20261212", "cgi-bin/qmr/access.pl_20261212"},
      {"/cgi-bin/qmr/memdeliver.pl/2043271.htm", "qmr3", "cgi-bin/qmr/memdeliver.pl/2043271.htm"},
      {"/site/adsbase.html", "", "site/adsbase.html"},
      {"/../outside.html", "", std::nullopt},
      {"/cgi-bin/../../outside.html", "", std::nullopt},
      {"/cgi-bin/./qmr/access.pl", "", std::nullopt},
      {"/cgi-bin//access.pl", "", std::nullopt},
      {"/cgi-bin\\..\\..\\outside.html", "", std::nullopt},
      {std::string("/access.pl\0x", 12), "", std::nullopt},
      {"/cgi-bin/qmr/access.pl", "x/../../../outside.html", std::nullopt},
      {"/escape.html", "", std::nullopt},
      {"/", "", std::nullopt},
      {"", "", std::nullopt},
      {"relative.html", "", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<fs::path> file = replayFilePath(dir, c.path, c.query);
    std::optional<fs::path> expected;
    // The expected files sit under the canonical folder, so accepted paths must come back in
    // canonical form.
    if (c.file) expected = fs::canonical(dir) / *c.file;
    EXPECT_EQ(file, expected) << c.path << "?" << c.query;
  }
  // A folder that does not exist maps every address to nothing.
  EXPECT_FALSE(replayFilePath(root / "missing", "/a.html", ""));
}

TEST_F(Replay, ServesSavedPagesAsTheyAreAndNothingElse) {
  // The non-ASCII byte and CRLF endings check that saved pages are served without any re-encoding.
  const std::string undated = "<HTML>saved \xF1 page\r\n</HTML>\r\n", dated = "dated\r\n", race = "race\r\n";
  write(dir / "cgi-bin/qmr/access.pl", undated);
  write(dir / "cgi-bin/qmr/access.pl_20261212", dated);
  write(dir / "cgi-bin/qmr/memdeliver.pl/2043271.htm", race);
  DemoServer server;
  ServerOptions options;
  options.dataDir = dir;
  server.start(options);
  std::string base = server.baseUrl();
  EXPECT_EQ(testing::fetch(base + "/cgi-bin/qmr/access.pl"), undated);
  EXPECT_EQ(testing::fetch(base + "/cgi-bin/qmr/access.pl?20261212"), dated);
  EXPECT_EQ(testing::fetch(base + "/cgi-bin/qmr/memdeliver.pl/2043271.htm?qmr3"), race);
  // blank.html is not saved in the folder, yet it is still served as the built-in blank page.
  EXPECT_EQ(testing::fetch(base + "/site/blank.html"), blankPage());

  // Unsaved dates and races, plain and percent-encoded parent segments, the symlink and a
  // directory must all answer 404. None of these replies may contain the outside file's content.
  for (const char* target : {"/cgi-bin/qmr/access.pl?20261213", "/cgi-bin/qmr/memdeliver.pl/2043272.htm?qmr3",
                             "/../outside.html", "/%2e%2e/outside.html", "/cgi-bin/%2e%2e/%2e%2e/outside.html",
                             "/escape.html", "/cgi-bin/qmr"}) {
    std::string reply =
        testing::rawExchange(server.port(), std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 404") << target;
    EXPECT_EQ(reply.find("outside"), std::string::npos) << target;
  }
}

}  // namespace
}  // namespace placewise::demo
