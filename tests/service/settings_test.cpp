// placewise.conf: good, bad and missing values in the user's and the
// system's file, and what each reports.
#include "service/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace placewise {
namespace {

namespace fs = std::filesystem;

class SettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "placewise-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The file's path; its text when given, else no file at all.
  fs::path file(const char* name, const char* text) const {
    const fs::path path = folder_ / name;
    if (text) std::ofstream(path) << text;
    return path;
  }

  fs::path folder_;
};

TEST_F(SettingsFiles, UserFileThenSystemFileThenBuiltIn) {
  const Settings builtIn = builtInSettings();
  struct Case {
    const char* name;
    const char* user;    // nullptr: no file
    const char* system;  // nullptr: no file
    std::string service;
    std::string site;
    int errorLines;
  } cases[] = {
      {"no files", nullptr, nullptr, builtIn.serviceBaseUrl, builtIn.siteBaseUrl, 0},
      {"empty files", "", "", builtIn.serviceBaseUrl, builtIn.siteBaseUrl, 0},
      {"user file", "ServiceBaseUrl=https://forms.example.net\nSiteBaseUrl=https://www.example.net/\n", nullptr,
       "https://forms.example.net", "https://www.example.net/", 0},
      {"system file", nullptr, "[General]\nServiceBaseUrl=http://10.0.0.5:8080\n", "http://10.0.0.5:8080",
       builtIn.siteBaseUrl, 0},
      {"user before system", "ServiceBaseUrl=https://user.example\n",
       "ServiceBaseUrl=https://system.example\nSiteBaseUrl=https://site.example/tips/\n", "https://user.example",
       "https://site.example/tips/", 0},
      {"slashes made right", "ServiceBaseUrl=https://forms.example.net//\nSiteBaseUrl=https://www.example.net\n",
       nullptr, "https://forms.example.net", "https://www.example.net/", 0},
      {"QSettings forms: quotes, comments, spaces, CR LF, BOM, other sections",
       "\xEF\xBB\xBF; written by hand\r\n# another comment\r\n[General]\r\n  ServiceBaseUrl = \"https://q.example\"\r\n"
       "[Other]\r\nSiteBaseUrl=https://ignored.example/\r\n",
       nullptr, "https://q.example", builtIn.siteBaseUrl, 0},
      {"bad user value: built-in, not the system's", "ServiceBaseUrl=ftp://forms.example.net\n",
       "ServiceBaseUrl=https://system.example\n", builtIn.serviceBaseUrl, builtIn.siteBaseUrl, 1},
      {"each bad value once", "ServiceBaseUrl=forms.example.net\nSiteBaseUrl=file:///etc/passwd\n", nullptr,
       builtIn.serviceBaseUrl, builtIn.siteBaseUrl, 2},
      {"empty value", "ServiceBaseUrl=\n", nullptr, builtIn.serviceBaseUrl, builtIn.siteBaseUrl, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<fs::path> files = {file("user.conf", c.user), file("system.conf", c.system)};
    std::ostringstream errors;
    const Settings settings = readSettings(files, errors);
    EXPECT_EQ(settings.serviceBaseUrl, c.service);
    EXPECT_EQ(settings.siteBaseUrl, c.site);
    const std::string report = errors.str();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), c.errorLines) << report;
    if (c.errorLines) {
      EXPECT_NE(report.find(files[0].string()), std::string::npos) << report;
    }
    fs::remove(files[0]);
    fs::remove(files[1]);
  }
}

// Files that are not a small regular file are passed over with one warning,
// without waiting on them or reading them whole; the next file still counts.
TEST_F(SettingsFiles, HostileFilesArePassedOverWithOneWarning) {
  const fs::path fifo = folder_ / "fifo.conf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path sparse = folder_ / "sparse.conf";
  std::ofstream(sparse) << "ServiceBaseUrl=https://sparse.example\n";
  fs::resize_file(sparse, 300u << 20);
  const fs::path large = file("large.conf", ("ServiceBaseUrl=https://large.example\n" + std::string(64 * 1024, '#')).c_str());
  const fs::path zero = folder_ / "zero.conf";
  fs::create_symlink("/dev/zero", zero);
  const fs::path dangling = folder_ / "dangling.conf";
  fs::create_symlink(folder_ / "nowhere", dangling);
  struct Case {
    const char* name;
    fs::path path;
    int errorLines;
  } cases[] = {
      {"symlink to /dev/zero", zero, 1},
      {"FIFO without a writer", fifo, 1},
      {"folder", folder_, 1},
      {"sparse 300 MB file", sparse, 1},
      {"one byte over 64 KiB", large, 1},
      {"symlink to nothing: a missing file", dangling, 0},
  };
  const fs::path system = file("system.conf", "SiteBaseUrl=https://system.example/\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream errors;
    const Settings settings = readSettings({c.path, system}, errors);
    EXPECT_EQ(settings.serviceBaseUrl, builtInSettings().serviceBaseUrl);
    EXPECT_EQ(settings.siteBaseUrl, "https://system.example/");
    const std::string report = errors.str();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), c.errorLines) << report;
  }
}

TEST_F(SettingsFiles, AFileOfExactly64KiBIsRead) {
  std::string text = "ServiceBaseUrl=https://forms.example.net\n";
  text += std::string(64 * 1024 - text.size(), '#');
  std::ostringstream errors;
  EXPECT_EQ(readSettings({file("user.conf", text.c_str())}, errors).serviceBaseUrl, "https://forms.example.net");
  EXPECT_EQ(errors.str(), "");
}

// A bad value is shown without its password, with control characters
// written out and cut after 200 characters.
TEST_F(SettingsFiles, BadValuesAreShownSafely) {
  const std::string longValue = "ftp://" + std::string(60'000, 'a');
  struct Case {
    const char* name;
    std::string value;
    std::string shown;  // between the quotes of the warning
  } cases[] = {
      {"password", "ftp://u:secret@host/", "ftp://u:***@host/"},
      {"password holding @ and :", "ftp://u:p@s:s@host:8080/a@b", "ftp://u:***@host:8080/a@b"},
      {"user without password", "ftp://u@host/", "ftp://u@host/"},
      {"port and @ in the path only", "ftp://host:8080/a@b", "ftp://host:8080/a@b"},
      {"ESC, BEL and a CSI sequence", "ftp://host/\x1b]0;title\x07\x1b[2J", "ftp://host/\\x1B]0;title\\x07\\x1B[2J"},
      {"C1 control in UTF-8", "ftp://host/\xC2\x9B" "2J \xC3\xA9", "ftp://host/\\u009B2J \xC3\xA9"},
      {"60,000 characters", longValue, longValue.substr(0, 200) + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder_ / "user.conf";
    std::ofstream(path) << "ServiceBaseUrl=" << c.value << '\n';
    std::ostringstream errors;
    readSettings({path}, errors);
    const std::string report = errors.str();
    EXPECT_NE(report.find('"' + c.shown + '"'), std::string::npos) << report;
    EXPECT_EQ(report.find("secret"), std::string::npos) << report;
  }
}

TEST(SettingsValues, OnlyHttpAndHttpsAddressesWithAHost) {
  struct Case {
    const char* value;
    bool accepted;
  } cases[] = {
      {"http://127.0.0.1:8642", true},
      {"HTTPS://Forms.Example.NET", true},
      {"https://forms.example.net/racing", true},
      {"https://user@forms.example.net", true},
      {"ftp://forms.example.net", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"forms.example.net", false},
      {"http://", false},
      {"https://forms.example.net/?page=1", false},
      {"https://forms.example.net/#top", false},
      {"https://forms example.net", false},
      {"https://forms.example.net/\x01", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serviceBaseUrlFrom(c.value).has_value(), c.accepted) << c.value;
    EXPECT_EQ(siteBaseUrlFrom(c.value).has_value(), c.accepted) << c.value;
  }
  EXPECT_EQ(serviceBaseUrlFrom("HTTPS://forms.example.net/racing/"), "https://forms.example.net/racing");
  EXPECT_EQ(siteBaseUrlFrom("https://www.example.net/tips"), "https://www.example.net/tips/");
}

TEST(SettingsValues, ResultsPathFromSlashToSlashOrNone) {
  struct Case {
    const char* value;
    std::optional<std::string> kept;
  } cases[] = {
      {"/cgi-bin/qmr/results.pl/", "/cgi-bin/qmr/results.pl/"},
      {"/", "/"},
      {"", ""},
      {"/results", std::nullopt},
      {"results/", std::nullopt},
      {"/a/../b/", std::nullopt},
      {"/a//b/", std::nullopt},
      {"/a?b=/", std::nullopt},
      {"/a b/", std::nullopt},
      {"http://elsewhere.example/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resultsPathFrom(c.value), c.kept) << c.value;
}

TEST_F(SettingsFiles, ResultsPathReadOrBuiltInWithOneReport) {
  struct Case {
    const char* text;
    std::string resultsPath;
    int errorLines;
  } cases[] = {
      {"", builtInSettings().resultsPath, 0},
      {"ResultsPath=/results/\n", "/results/", 0},
      {"ResultsPath=\n", "", 0},
      {"ResultsPath=../../etc/\n", builtInSettings().resultsPath, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ostringstream errors;
    EXPECT_EQ(readSettings({file("user.conf", c.text)}, errors).resultsPath, c.resultsPath);
    const std::string report = errors.str();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), c.errorLines) << report;
  }
}

// Sets an environment variable for its lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsFilesLookedAt, UserConfigFolderThenEtcXdg) {
  const ScopedVariable home("HOME", "/home/punter");
  {
    const ScopedVariable config("XDG_CONFIG_HOME", "/home/punter/elsewhere");
    EXPECT_EQ(settingsFiles(), (std::vector<fs::path>{"/home/punter/elsewhere/placewise/placewise.conf",
                                                      "/etc/xdg/placewise/placewise.conf"}));
  }
  const ScopedVariable relative("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(settingsFiles().front(), fs::path("/home/punter/.config/placewise/placewise.conf"));
}

TEST_F(SettingsFiles, RecordFileAndRecording) {
  struct Case {
    const char* user;
    const char* system;
    std::optional<fs::path> recordFile;
    bool enabled;
    int errorLines;
  } cases[] = {
      {nullptr, nullptr, std::nullopt, true, 0},
      {"RecordFile=/data/punter/record.sqlite\n", "RecordFile=/elsewhere.sqlite\nRecord=false\n",
       fs::path("/data/punter/record.sqlite"), false, 0},
      {"Record=Off\n", nullptr, std::nullopt, false, 0},
      {"Record=TRUE\n", "Record=false\n", std::nullopt, true, 0},
      {"RecordFile=record.sqlite\nRecord=maybe\n", nullptr, std::nullopt, true, 2},
  };
  for (const Case& c : cases) {
    std::ostringstream errors;
    const RecordSettings settings = readRecordSettings({file("user.conf", c.user), file("system.conf", c.system)}, errors);
    EXPECT_EQ(settings.file, c.recordFile) << c.user;
    EXPECT_EQ(settings.enabled, c.enabled) << c.user;
    const std::string text = errors.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.errorLines) << text;
    fs::remove(folder_ / "user.conf");
    fs::remove(folder_ / "system.conf");
  }
}

}  // namespace
}  // namespace placewise
