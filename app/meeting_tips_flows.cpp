// "Meeting Tips", the rating breakdown of the race on view and the record
// window. The main window hands each a copy of what it holds; none changes
// anything of the main window, its working files or the race record store.
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include "app/busy_state.hpp"
#include "app/frmParser.hpp"
#include "app/layout.hpp"
#include "app/meeting_tips_window.hpp"
#include "app/rating_breakdown.hpp"
#include "app/record_window.hpp"
#include "app/window_fit.hpp"
#include "tips/race_report.hpp"

namespace placewise {
namespace {

// Pages loaded at once by the meeting tips window.
constexpr std::size_t kMeetingTipsJobs = 4;

Text itemText(const QTreeWidgetItem* item, int column) { return item->text(column).toStdU16String(); }

// The race list's rows: link, race number, time, track name and length.
std::vector<RaceListing> listedRaces(const QTreeWidget* list) {
  std::vector<RaceListing> races;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    races.push_back({itemText(row, 0), itemText(row, 1), itemText(row, 2), itemText(row, 3), itemText(row, 4)});
  }
  return races;
}

// The race list's row of the race on view: the one whose number and time the
// race labels show; the first row when no race is on view.
int raceOnViewRow(const frmParser& window) {
  const QString number = window.lblRaceNumber->text();
  if (number.trimmed().isEmpty()) return 0;
  for (int i = 0; i < window.lstRaceName->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = window.lstRaceName->topLevelItem(i);
    if (row->text(1) == number && QStringLiteral("Time: ") + row->text(2) == window.lblRaceTime->text()) return i;
  }
  return 0;
}

layout::TwipRect twipsOf(const QRect& r) {
  return {layout::toTwips(r.x()), layout::toTwips(r.y()), layout::toTwips(r.width()), layout::toTwips(r.height())};
}

// The breakdown the race view worked out for the race on view.
void showBreakdownOfRaceOnView(RatingBreakdownView& view, const frmParser& window, const RaceReport& report) {
  if (report.runners.empty()) {
    view.showMessage(QStringLiteral("Rating breakdown"), QStringLiteral("No race on view."));
    return;
  }
  const QString title = QStringLiteral("Race %1   %2   %3   %4")
                            .arg(window.lblRaceNumber->text().trimmed(), window.lblRaceTime->text(),
                                 window.lblTrackName->text(), window.lblRaceLength->text());
  view.showRace(title, report, QString::fromStdString(noTipsReason(report)));
}

}  // namespace

void frmParser::connectMeetingTips() {
  cmdMeetingTips->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  cmdMeetingTips->setToolTip(QStringLiteral("The tips of every race of this meeting (Ctrl+M)"));
  connect(cmdMeetingTips, &QPushButton::clicked, this, [this] { cmdMeetingTips_Click(); });
  const QAbstractItemModel* races = lstRaceName->model();
  for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(races, signal, this, [this] { updateMeetingTipsButton(); });
  connect(races, &QAbstractItemModel::modelReset, this, [this] { updateMeetingTipsButton(); });
  updateMeetingTipsButton();

  auto* record = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
  connect(record, &QShortcut::activated, this, [this] { showRecord(); });

  lstResults->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstResults, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    QAction* breakdown = menu.addAction(QStringLiteral("Rating Breakdown\u2026"), this, [this] { showRatingBreakdown(); });
    breakdown->setEnabled(lstRaces->topLevelItemCount() > 0);
    menu.addAction(QStringLiteral("Record\u2026"), QKeySequence(Qt::CTRL | Qt::Key_R), this, [this] { showRecord(); });
    menu.exec(lstResults->viewport()->mapToGlobal(at));
  });
  connect(lstResults, &QTreeWidget::itemDoubleClicked, this, [this] { showRatingBreakdown(); });

  // An open breakdown follows the race on view, once its runners have settled.
  auto* refresh = new QTimer(this);
  refresh->setSingleShot(true);
  refresh->setInterval(0);
  connect(refresh, &QTimer::timeout, this, [this] {
    if (auto* view = qobject_cast<RatingBreakdownView*>(ratingBreakdownWindow.data()))
      showBreakdownOfRaceOnView(*view, *this, raceOnView);
  });
  const QAbstractItemModel* runners = lstRaces->model();
  for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(runners, signal, refresh, qOverload<>(&QTimer::start));
  connect(runners, &QAbstractItemModel::modelReset, refresh, qOverload<>(&QTimer::start));
}

// Enabled when the race list has races, except in the busy state.
void frmParser::updateMeetingTipsButton() {
  cmdMeetingTips->setEnabled(!busyState->active() && lstRaceName->topLevelItemCount() > 0);
}

void frmParser::followWebButton() {
  cmdMeetingTips->setGeometry(layout::toPixels(layout::meetingTipsPlace(twipsOf(cmdWeb->geometry()))));
}

// One window at a time: the one showing these very races comes to the
// front, unless its loading was cancelled; any other makes way for a new one.
// Either way it shows the race on view, so the punter need not look for it.
void frmParser::cmdMeetingTips_Click() {
  std::vector<RaceListing> races = listedRaces(lstRaceName);
  if (races.empty()) return;
  const int onView = raceOnViewRow(*this);
  auto* open = qobject_cast<MeetingTipsWindow*>(meetingTipsWindow.data());
  if (open && open->shows(races) && !open->wasCancelled()) {
    open->chooseRace(onView);
    open->raise();
    open->activateWindow();
    return;
  }
  MeetingSheet sheet;
  sheet.date = listedMeeting.date;
  SheetMeeting& meeting = sheet.meetings.emplace_back();
  meeting.link = listedMeeting.link;
  meeting.name = listedMeeting.name;
  for (RaceListing& listing : races) meeting.races.emplace_back().listing = std::move(listing);
  auto* window = new MeetingTipsWindow(std::move(sheet),
                                       {serviceBaseUrl.toStdString(), inetTrack.limits(), kMeetingTipsJobs}, this);
  if (open) {
    window->setGeometry(open->geometry());
    open->close();
  }
  window->setRecordWriter(recording.writer());
  connect(window, &MeetingTipsWindow::recordRequested, this, [this] { showRecord(); });
  meetingTipsWindow = window;
  window->show();
  window->chooseRace(onView);
  window->start();
}

void frmParser::showRatingBreakdown() {
  auto* view = qobject_cast<RatingBreakdownView*>(ratingBreakdownWindow.data());
  if (!view) {
    view = new RatingBreakdownView(this);
    view->setObjectName(QStringLiteral("frmRatingBreakdown"));
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QStringLiteral("Rating Breakdown"));
    view->layout()->setContentsMargins(9, 9, 9, 9);
    fitWindow(view, QSize(1240, 480));  // every column, the chances included, where the screen has the room
    ratingBreakdownWindow = view;
  }
  showBreakdownOfRaceOnView(*view, *this, raceOnView);
  view->show();
  view->raise();
  view->activateWindow();
}

// One record window at a time; asking again brings it to the front, read anew.
void frmParser::showRecord() {
  if (recording.file.empty()) return;
  auto* window = qobject_cast<RecordWindow*>(recordWindow.data());
  if (window) {
    window->refresh();
  } else {
    window = new RecordWindow(recording.file, {serviceBaseUrl.toStdString(), resultsPath.toStdString()}, this);
    recordWindow = window;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace placewise
