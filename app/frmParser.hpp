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
#include <memory>
#include <vector>

#include "app/drop_down_list.hpp"
#include "readers/text.hpp"
#include "tips/runner_rows.hpp"
#include "service/settings.hpp"
#include "service/transfer.hpp"

class QWebEngineView;

namespace placewise {

class HtmlDocument;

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

  // Page fetcher (page_fetcher.cpp). Failures throw to the caller.
  void downloadTRACK(const QString& mUrl, const QString& filename);
  void Parse(const QString& sFile);
  void saveFile(const QString& sFileName, const QString& sData);

  // Tip engine's window method (race_view.cpp): reads lstRaces, appends to lstResults.
  void workoutPlaces();
  // The rows of lstRaces as the tip engine reads them (race_view.cpp).
  std::vector<RunnerRow> runnerListRows() const;

  // The window's control collection: every control of the design table,
  // frame children included, in design order; not the widgets' own parts.
  const QList<QWidget*>& controls() const { return controlCollection; }

  // Busy state (busy_state.cpp): not a stack; see the handlers.
  void enterBusyState();
  void leaveBusyState();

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
  void restoreDesignColumn();
  void connectMeetingTips();        // meeting_tips_flows.cpp
  void followWebButton();           // meeting_tips_flows.cpp
  void updateMeetingTipsButton();   // meeting_tips_flows.cpp

  // Parse's documents and what it saved last.
  std::unique_ptr<HtmlDocument> creatingDocument;
  std::unique_ptr<HtmlDocument> loadedDocument;
  QList<QWidget*> controlCollection;
  bool busy = false;
  // The meeting tips window and the main window's rating breakdown, one of each at a time.
  QPointer<QWidget> meetingTipsWindow, ratingBreakdownWindow;
  QString savedPagePath;
  QString savedPageHtml;

  // The chosen date's fixed-width pieces (year 4, month 2, day 2).
  Text yearPiece, monthPiece, dayPiece;
};

}  // namespace placewise
