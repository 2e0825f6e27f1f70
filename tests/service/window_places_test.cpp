// The windows' remembered places: written and read back, and a file that
// is no file of ours, or holds values out of bounds, gives nothing of them.
#include "service/window_places.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace placewise {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test a fresh folder of its own under the system temp folder, removed
// with everything in it once the test ends.
class WindowPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable string
    // buffer; a null return fails SetUp through ASSERT, and the test body does not run without its
    // folder.
    std::string pattern = (fs::temp_directory_path() / "placewise-window-places-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the text unchanged (binary, so no newline translation) to a file of that name in the
  // folder; the temporary stream is flushed and closed at the end of the statement, before the
  // path is returned.
  fs::path write(const char* name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }

  fs::path folder_;
};

TEST_F(WindowPlacesTest, WrittenPlacesReadBackInAPrivateFolder) {
  const WindowPlaces places = {
      {"frmRecord", {-20, 40, 1100, 780, {{"splRecord", {300, 420}}, {"splReport", {200, 400, 400}}}}},
      {"frmMeetingTips", {0, 0, 960, 680, {}}},
  };
  // Neither "state" nor "state/placewise" exists yet, so writeWindowPlaces must create both
  // folders before it can write the file.
  const fs::path file = folder_ / "state/placewise/windows.json";
  ASSERT_TRUE(writeWindowPlaces(file, places));
  // Masking with perms::all keeps only the permission bits, so the created folder must have
  // exactly owner read, write and execute, with nothing for group or others.
  EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  const WindowPlaces read = readWindowPlaces(file);
  ASSERT_EQ(read.size(), 2u);
  const WindowPlace& record = read.at("frmRecord");
  EXPECT_EQ(record.x, -20);
  EXPECT_EQ(record.height, 780);
  // Splitters compare as whole maps, so every name and every size, in order, must survive the
  // round trip; the x of -20 shows that a window placed left of the screen edge is kept.
  EXPECT_EQ(record.splitters, places.at("frmRecord").splitters);
}

// The too-large case is valid JSON padded with kLargestWindowPlacesFile spaces, so only its size
// refuses it; in the bounds and splitter cases only frmGood and splGood may come back.
TEST_F(WindowPlacesTest, AnythingOutOfBoundsIsPassedOver) {
  // Opening a FIFO for reading blocks until a writer appears, so this case finishes only if the
  // reader refuses it without opening it to wait.
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  const std::string good = R"("frmGood": {"x": 1, "y": 2, "width": 300, "height": 200})";
  struct Case {
    const char* name;
    fs::path file;
    std::size_t windows;  // read back
    std::size_t splitters = 0;
  } cases[] = {
      {"no file", folder_ / "missing.json", 0},
      {"a FIFO is not waited on", folder_ / "fifo", 0},
      {"not JSON", write("text", "width=300"), 0},
      {"too large", write("large", "{" + good + "," + std::string(kLargestWindowPlacesFile, ' ') + "}"), 0},
      {"a size of 0, a place far off and a name of the wrong letters are dropped",
       write("bounds", "{" + good + R"(, "frmZero": {"x": 0, "y": 0, "width": 0, "height": 200},
          "frmFar": {"x": 900000, "y": 0, "width": 300, "height": 200},
          "../frm": {"x": 0, "y": 0, "width": 300, "height": 200},
          "frmText": {"x": "0", "y": 0, "width": 300, "height": 200}})"),
       1},
      {"splitter sizes that are not a short list of counts are dropped",
       write("splitters", R"({"frmGood": {"x": 1, "y": 2, "width": 300, "height": 200, "splitters": {
          "splGood": [1, 2], "splNegative": [-1, 2], "splEmpty": [], "splLong": [1,1,1,1,1,1,1,1,1],
          "splText": "1,2"}}})"),
       1, 1},
  };
  // Each case's name is streamed into its failure messages, so a failure names its case within the
  // single loop.
  for (const Case& c : cases) {
    const WindowPlaces read = readWindowPlaces(c.file);
    EXPECT_EQ(read.size(), c.windows) << c.name;
    // at() throws if frmGood is absent, so the checks on it run only for cases that expect a
    // window.
    if (c.windows > 0) {
      EXPECT_EQ(read.at("frmGood").width, 300) << c.name;
      EXPECT_EQ(read.at("frmGood").splitters.size(), c.splitters) << c.name;
    }
  }
}

}  // namespace
}  // namespace placewise
