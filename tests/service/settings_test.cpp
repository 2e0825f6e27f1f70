// placewise.conf: good, bad and missing values in the user's and the
// system's file, and what each reports.
#include "service/settings.hpp"

#include <gtest/gtest.h>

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
