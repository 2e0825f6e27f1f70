// The main window: the controls of the program's work and its flows. The
// meeting flows (meeting_flows.cpp) fill the date and meeting boxes and the
// race list from the service's meeting selection pages; the race view
// (race_view.cpp) loads a race, lists its runners and tips and hands the
// race on to the record; the page fetcher (page_fetcher.cpp) is the
// design's downloadTRACK, Parse and saveFile. Set-up, layout and clean-up
// live in frmParser.cpp. The roles the design does not name are small
// classes the window owns: the busy state, the wait for a transfer, the
// notice line and the record hand-off.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/drop_down_list.hpp"
#include "app/notice_line.hpp"
#include "app/race_recording.hpp"
#include "readers/text.hpp"
#include "service/settings.hpp"
#include "service/transfer.hpp"
#include "tips/meeting_sheet.hpp"
#include "tips/race_report.hpp"

class QWebEngineView;

namespace placewise {

class BackgroundFetch;
class BusyState;
class HtmlDocument;
class LoadWait;

class frmParser : public QWidget {
  Q_OBJECT
 public:
  // The base URLs come from `settings`; the working folder is this run's.
  explicit frmParser(const Settings& settings = builtInSettings(), QWidget* parent = nullptr);
  ~frmParser() override;

  // Where the working files live: the folder the program runs from, or the
  // user's own folder when that one cannot be written (program_folders.hpp),
  // or a folder a test chooses. Paths are the folder, a separator, the name.
  QString appFolder;
  QString appFilePath(const QString& name) const;

  // The two base URLs, from the settings; tests point them at their own service.
  QString serviceBaseUrl;  // scheme and host, no trailing slash
  QString siteBaseUrl;     // ends with a slash
  // Where the service publishes results pages, from "/" to "/"; empty: nowhere.
  QString resultsPath;

  // Controls, each under its own name as objectName.
  QLabel* picHeading = nullptr;
  QProgressBar* pgBar = nullptr;
  QTreeWidget* lstRaceName = nullptr;
  QWebEngineView* WebBrowser1 = nullptr;
  QTreeWidget* lstRaces = nullptr;
  QPushButton* cmdDownload = nullptr;
  QGroupBox* Frame3 = nullptr;
  QLabel* lblDate = nullptr;
  QLabel* lblSelectMeeting = nullptr;
  DropDownList* cmbDateRaces = nullptr;
  DropDownList* cmbTrackName = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* lblMeeting = nullptr;
  QLabel* lblTrackName = nullptr;
  QLabel* lblRaceTime = nullptr;
  QLabel* lblRace = nullptr;
  QLabel* lblRaceNumber = nullptr;
  QLabel* lblRaceLength = nullptr;
  QPushButton* cmdPrevious = nullptr;
  QTreeWidget* lstResults = nullptr;
  QPushButton* cmdWeb = nullptr;
  QPushButton* cmdMeetingTips = nullptr;
  QPushButton* cmdExit = nullptr;
  QGroupBox* fraStatus = nullptr;
  QLabel* lblStatus = nullptr;
  QGroupBox* fraSetup = nullptr;
  QLabel* lblURL = nullptr;
  QLineEdit* txtURL = nullptr;
  QLabel* lblTitle = nullptr;
  InternetTransfer inetTrack;
  // A page that could not be loaded, said in one sentence over the heading.
  NoticeLine* lblNotice = nullptr;

  // The window's control collection: every control of the design table,
  // frame children included, in design order; not the widgets' own parts.
  const QList<QWidget*>& controls() const { return controlCollection; }

  // The record: races the race view shows are kept once recording starts.
  RaceRecording recording;
  void startRecording(const std::filesystem::path& file);

  // Page fetcher (page_fetcher.cpp). Failures throw LoadError to the
  // caller; the window keeps handling its events while a page comes in.
  // A write that fails is a failure of Parse.
  void downloadTRACK(const QString& mUrl, const QString& filename);
  void Parse(const QString& sFile);
  // Writes the text and a line break through the code page, the file whole
  // or the old one left; throws LoadError (not saved) saying why it could not.
  void saveFile(const QString& sFileName, const QString& sData);
  // Time limit of Parse's wait for a document to complete.
  int parseTimeLimitMs = 30'000;

  // Tip engine's window method (race_view.cpp): rates the runners listed
  // and adds the three tips to lstResults.
  void workoutPlaces();

  // Busy state (busy_state.hpp): not a stack; see the handlers. A handler
  // that ends with the focus on a control gives it there as it leaves.
  void enterBusyState();
  void leaveBusyState(QWidget* focusTo = nullptr);

  // Handlers, named after control and event.
  void cmdDownload_Click();       // meeting_flows.cpp
  void cmdPrevious_Click();       // meeting_flows.cpp
  void cmbDateRaces_Click();      // meeting_flows.cpp
  void cmbTrackName_Click();      // meeting_flows.cpp
  void lstRaceName_DblClick();    // race_view.cpp
  void cmdExit_Click();           // frmParser.cpp
  void cmdWeb_MouseUp(Qt::MouseButton button);  // frmParser.cpp
  void cmdMeetingTips_Click();    // meeting_tips_flows.cpp
  // The rating breakdown of the race on view, opened from the tips list
  // (meeting_tips_flows.cpp).
  void showRatingBreakdown();

 protected:
  void resizeEvent(QResizeEvent* event) override;  // layout rules
  void closeEvent(QCloseEvent* event) override;    // unload clean-up
  bool eventFilter(QObject* watched, QEvent* event) override;  // cmdWeb's mouse-up, race labels

 private:
  // Set-up and layout (frmParser.cpp).
  void createControls();
  void fitRaceLabels();
  void placeControls();
  void setFonts();
  void connectSignals();
  void loadStep();
  void applyResizeRules();
  void keepMinimumSize();
  void restoreDesignColumn();
  void removeWorkingFiles();  // the clean-up shared by three handlers

  // The meeting tips window, the rating breakdown and the record window
  // (meeting_tips_flows.cpp).
  void connectMeetingTips();
  void followWebButton();
  void updateMeetingTipsButton();
  void showRecord();
  void connectEarlierDates();  // meeting_flows.cpp

  // The page fetcher's waits and their cancel: the Escape key, and the
  // window closing (page_fetcher.cpp).
  void connectCancelKey();
  void cancelTransfer();
  void awaitTransfer(const std::function<bool()>& ended,
                     const std::function<void(std::function<void()>)>& wakeWhenEnded,
                     std::optional<std::chrono::steady_clock::time_point> deadline = {});
  // Runs a step that loads `page`; on failure shows the notice naming the
  // page and the reason, and answers false.
  bool pageLoaded(const Text& page, const std::function<void()>& load);

  QList<QWidget*> controlCollection;
  std::unique_ptr<BusyState> busyState;
  std::unique_ptr<LoadWait> loadWait;
  // Whether the last page load of an action failed, its notice shown.
  bool lastLoadFailed = false;
  // The window's putting itself back to its smallest size: whether it is
  // due, and when it last did.
  bool minimumRestorePending = false;
  std::chrono::steady_clock::time_point lastMinimumRestore;

  // downloadTRACK's fetch in progress; Parse's documents and what it saved last.
  std::unique_ptr<BackgroundFetch> trackFetch;
  std::unique_ptr<HtmlDocument> creatingDocument;
  std::unique_ptr<HtmlDocument> loadedDocument;
  QString savedPagePath;
  QString savedPageHtml;

  // The chosen date's fixed-width pieces (year 4, month 2, day 2).
  Text yearPiece, monthPiece, dayPiece;
  // The date of the meetings the meeting box offers, and the meeting whose
  // races the race list shows, as the selection pages gave them.
  Text meetingsDate;
  ListedMeeting listedMeeting;
  // The race on view as the race view built it; emptied with the runner list.
  RaceReport raceOnView;

  // The meeting tips window, the main window's rating breakdown and the
  // record window, one of each at a time.
  QPointer<QWidget> meetingTipsWindow, ratingBreakdownWindow, recordWindow;
};

}  // namespace placewise
