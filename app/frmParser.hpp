// The main window: every control of the program's work, the page fetcher,
// the meeting flows, the race view and the tip engine's window method.
// Set-up, layout and clean-up live in frmParser.cpp; the page fetcher, busy
// state, meeting flows and race view each in a file of their own.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/drop_down_list.hpp"
#include "app/paint_hold.hpp"
#include "readers/text.hpp"
#include "tips/meeting_sheet.hpp"
#include "tips/runner_rows.hpp"
#include "service/settings.hpp"
#include "service/transfer.hpp"

class QWebEngineView;

namespace placewise {

class BackgroundFetch;
class HtmlDocument;
class RecordWriter;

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

  // The notice line (notice_line.cpp): one plain sentence over the lower
  // strip of the heading, where the progress bar lies when shown; hidden
  // while there is nothing to say.
  QLabel* lblNotice = nullptr;
  void showNotice(const QString& text);
  void clearNotice();

  // The record (race_recording.cpp): every race whose tips the race view
  // shows is kept in `file`, written off the window thread. A race that
  // cannot be recorded is said in the notice line; the tips stay shown.
  // Without a call, nothing is recorded.
  void startRecording(const std::filesystem::path& file);
  // The writer the meeting tips window shares; null while not recording.
  std::shared_ptr<RecordWriter> recordWriter;
  // The record the record window reads (Ctrl+R, the tips list's context
  // menu, "Record" in the meeting tips window); empty: the window cannot open.
  std::filesystem::path recordFile;
  void showRecord();

  // Page fetcher (page_fetcher.cpp). Failures throw to the caller; the
  // window keeps handling its events while a page comes in. A write that
  // fails is a failure of Parse.
  void downloadTRACK(const QString& mUrl, const QString& filename);
  void Parse(const QString& sFile);
  // Writes the file whole or leaves the old one; false when it could not.
  bool saveFile(const QString& sFileName, const QString& sData);
  // Ends the transfer in progress, if any, as cancelled (the Escape key,
  // and the window closing).
  void cancelTransfer();

  // Tip engine's window method (race_view.cpp): reads lstRaces, appends to lstResults.
  void workoutPlaces();
  // The rows of lstRaces as the tip engine reads them (race_view.cpp).
  std::vector<RunnerRow> runnerListRows() const;

  // The window's control collection: every control of the design table,
  // frame children included, in design order; not the widgets' own parts.
  const QList<QWidget*>& controls() const { return controlCollection; }

  // Busy state (busy_state.cpp): not a stack; see the handlers. A handler
  // that ends with the focus on a control gives it there as it leaves, so
  // that a focus back where it was before the busy state redraws nothing.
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
  void removeWorkingFiles();      // frmParser.cpp: the clean-up shared by three handlers
  // meeting_tips_flows.cpp: the meeting tips window for the races listed,
  // and the rating breakdown of the race on view.
  void cmdMeetingTips_Click();
  void showRatingBreakdown();

  // Time limit of Parse's wait for a document to complete.
  int parseTimeLimitMs = 30'000;

  // Whether the last page load of an action failed, its notice shown.
  bool lastLoadFailed = false;

 protected:
  void resizeEvent(QResizeEvent* event) override;  // layout rules
  void closeEvent(QCloseEvent* event) override;    // unload clean-up
  bool eventFilter(QObject* watched, QEvent* event) override;  // cmdWeb's mouse-up, race labels

 private:
  void createControls();
  void fitRaceLabels();
  void placeControls();
  void setFonts();
  void connectSignals();
  void loadStep();
  void applyResizeRules();
  void keepMinimumSize();
  void restoreDesignColumn();
  void connectMeetingTips();        // meeting_tips_flows.cpp
  void connectEarlierDates();       // meeting_flows.cpp
  void followWebButton();           // meeting_tips_flows.cpp
  void updateMeetingTipsButton();   // meeting_tips_flows.cpp
  void createNoticeLine();
  void connectCancelKey();
  // Hands the race on view to the record writer (race_recording.cpp).
  void recordRaceOnView(const RaceListing& listing, const std::string& address, Text pageText);

  // Lets the window handle its events until `ended` answers true, with the
  // progress bar as a busy indicator; `wakeWhenEnded` hands the wait's
  // wake-up to the transfer, which calls it when it ends. The wait ends at
  // `deadline` at the latest, which `ended` is to count as an end. Throws
  // TransferError (cancelled) when the transfer is cancelled or the program
  // is ending.
  void awaitTransfer(const std::function<bool()>& ended,
                     const std::function<void(std::function<void()>)>& wakeWhenEnded,
                     std::optional<std::chrono::steady_clock::time_point> deadline = {});
  // Runs a step that loads `page` from `address`; on failure shows the
  // notice naming the page and the reason, and answers false.
  bool pageLoaded(const Text& page, const QString& address, const std::function<void()>& load);

  // downloadTRACK's fetch in progress, and whether it was cancelled.
  std::unique_ptr<BackgroundFetch> trackFetch;
  bool transferCancelled = false;
  bool windowClosed = false;
  // The window's putting itself back to its smallest size: whether it is
  // due, and when it last did.
  bool minimumRestorePending = false;
  std::chrono::steady_clock::time_point lastMinimumRestore;
  // Wakes the wait for the transfer in progress, if any.
  std::function<void()> wakeTransferWait;
  // How long the last wait for a transfer took.
  std::chrono::milliseconds lastTransferTime{0};

  // Parse's documents and what it saved last.
  std::unique_ptr<HtmlDocument> creatingDocument;
  std::unique_ptr<HtmlDocument> loadedDocument;
  QList<QWidget*> controlCollection;
  bool busy = false;
  PaintHold busyPaints{this};
  // Whether a transfer is awaited with the progress bar as its busy
  // indicator, still hidden while the busy state's paints are held.
  bool busyBarDue = false;
  // The wait cursor, and the busy indicator when one is due: the busy look
  // once the busy state's first moment has passed (busy_state.cpp).
  void showBusyLook();
  // The meeting tips window and the main window's rating breakdown, one of each at a time.
  QPointer<QWidget> meetingTipsWindow, ratingBreakdownWindow, recordWindow;
  QString savedPagePath;
  QString savedPageHtml;

  // The chosen date's fixed-width pieces (year 4, month 2, day 2).
  Text yearPiece, monthPiece, dayPiece;
};

}  // namespace placewise
