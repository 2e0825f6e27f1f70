// The meeting flows of the main window: "Download Race Meetings",
// "Download Previous Race Meetings", and the handling behind the date box
// and the meeting box. Every step is guarded: a step that fails is skipped
// silently and the next one runs, so the busy state is always left. A page
// that cannot be loaded is the exception: the flow says so in the notice
// line and ends there with the boxes and lists it emptied still empty, so
// the meetings of an older page are never offered under the date now shown.
#include <QAction>
#include <QKeySequence>
#include <QMessageBox>
#include <QTreeWidgetItem>
#include <algorithm>
#include <filesystem>

#include "app/desktop_services.hpp"
#include "app/frmParser.hpp"
#include "app/guarded_steps.hpp"
#include "readers/selection_scanner.hpp"
#include "service/addresses.hpp"
#include "service/load_notice.hpp"

namespace placewise {
namespace {

QString qtext(const Text& text) { return QString::fromStdU16String(text); }

void clearIfFilled(QTreeWidget* list) {
  if (list->topLevelItemCount() > 0) list->clear();
}

void showNoConnection(QWidget* parent) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("No Connection"),
                  QStringLiteral("There is currently no internet connection present. \r\n\n"
                                 "Please exit the application, check your internet connection and run the "
                                 "software again."),
                  QMessageBox::Ok, parent);
  box.exec();
}

// The text before a meeting name's first space; nothing for an empty name.
void addMeetingEntries(DropDownList* box, const MeetingSelection& data) {
  box->clearEntries();
  const int last = std::min<int>(data.meetingCount - 1, kLastMeetingSlot);
  for (int m = 1; m <= last; ++m) {
    const Text& name = data.meetingNames[m];
    if (!name.empty()) box->addEntry(qtext(name.substr(0, name.find(u' '))));
  }
}

void addDateEntries(DropDownList* box, const MeetingSelection& data, int last) {
  box->clearEntries();
  for (int d = 0; d <= std::min(last, kLastDateSlot); ++d) box->addEntry(qtext(data.meetingDates[d]));
}

// The end of a flow whose page could not be loaded.
void endFailedFlow(frmParser& window) {
  guarded([&] { window.pgBar->hide(); });
  guarded([&] { window.leaveBusyState(); });
}

// The date text of entry `index` of the date box, as the selection page gave
// it; empty for an index the page gave no date for.
Text dateOf(const MeetingSelection& data, int index) {
  if (index < 0 || index > kLastDateSlot) return {};
  return data.meetingDates[static_cast<std::size_t>(index)];
}

// Reads access.html whole when it is there; an empty text otherwise.
Text readAccessPage(const frmParser& window) {
  const QString path = window.appFilePath(QStringLiteral("access.html"));
  if (!fileExists(path)) return {};
  return readFileText(std::filesystem::path(path.toStdU16String()));
}

}  // namespace

void frmParser::cmdDownload_Click() {
  guarded([&] { lstRaceName->clear(); });
  guarded([&] { lstRaces->clear(); });
  guarded([&] { lstResults->clear(); });
  guarded([&] { cmbDateRaces->clearEntries(); });
  guarded([&] { cmbTrackName->clearEntries(); });
  guarded([&] { enterBusyState(); });
  bool connected = false;
  guarded([&] { connected = isConnectedTo(serviceBaseUrl); });
  if (!connected) {
    guarded([&] { showNoConnection(this); });
    guarded([&] { leaveBusyState(); });
    return;
  }
  const QString address = QString::fromStdString(meetingSelectionAddress(serviceBaseUrl.toStdString()));
  const Text meetings = meetingsPageName();
  if (!pageLoaded(meetings, [&] { downloadTRACK(address, QStringLiteral("access.html")); }) ||
      !pageLoaded(meetings, [&] { Parse(address); }))
    return endFailedFlow(*this);
  guarded([&] { lblTitle->setText(QStringLiteral("Racecourse: ")); });
  Text page;
  guarded([&] { page = readAccessPage(*this); });
  guarded([&] { scanSelectionPage(page, selectionData()); });
  meetingsDate = dateOf(selectionData(), selectionData().selectedDateIndex);
  guarded([&] { addDateEntries(cmbDateRaces, selectionData(), selectionData().selectedDateIndex); });
  guarded([&] { cmbDateRaces->setListIndex(selectionData().selectedDateIndex); });
  guarded([&] { cmbDateRaces->setFocus(); });
  // The chosen date's page failed: its notice stands and no meetings show.
  if (lastLoadFailed) return endFailedFlow(*this);
  guarded([&] { addMeetingEntries(cmbTrackName, selectionData()); });
  guarded([&] { cmbTrackName->setListIndex(0); });
  guarded([&] { cmbTrackName->setFocus(); });
  guarded([&] { pgBar->hide(); });
  guarded([&] { leaveBusyState(); });
}

// Offers the first four dates of the stored selection page; fetches nothing
// itself (the chosen date's handling does).
void frmParser::cmdPrevious_Click() {
  guarded([&] { enterBusyState(); });
  guarded([&] { lblTitle->setText(QStringLiteral("Racecourse: ")); });
  Text page;
  guarded([&] { page = readAccessPage(*this); });
  guarded([&] { scanPreviousPage(page, selectionData()); });
  guarded([&] { lstRaceName->clear(); });
  guarded([&] { lstRaces->clear(); });
  guarded([&] { addDateEntries(cmbDateRaces, selectionData(), 3); });
  guarded([&] { cmbDateRaces->setListIndex(0); });
  guarded([&] { cmbDateRaces->setFocus(); });
  guarded([&] { pgBar->hide(); });
  guarded([&] { leaveBusyState(); });
}

// "Download Previous Race Meetings" lies under the race information frame,
// out of the mouse's reach. The same button is also reached from the end of
// the date box's list, from the context menus of the date box and the race
// list, and with Ctrl+P. Each of them clicks the button, so the busy state,
// which disables it, refuses them all alike.
void frmParser::connectEarlierDates() {
  auto* earlier = new QAction(QStringLiteral("Earlier dates\u2026"), this);
  earlier->setObjectName(QStringLiteral("actEarlierDates"));
  earlier->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  addAction(earlier);
  connect(earlier, &QAction::triggered, cmdPrevious, &QPushButton::click);
  cmbDateRaces->setCommandEntry(earlier->text());
  connect(cmbDateRaces, &DropDownList::commandChosen, cmdPrevious, &QPushButton::click);
  for (QWidget* offering : std::initializer_list<QWidget*>{cmbDateRaces, lstRaceName}) {
    offering->setContextMenuPolicy(Qt::ActionsContextMenu);
    offering->addAction(earlier);
  }
}

// A chosen date: fetch and scan that date's selection page, offer its
// meetings and choose the first. The focus goes to the meeting box once the
// controls are enabled again, as a disabled box cannot take it.
void frmParser::cmbDateRaces_Click() {
  guarded([&] { clearIfFilled(lstRaceName); });
  guarded([&] { clearIfFilled(lstRaces); });
  guarded([&] { clearIfFilled(lstResults); });
  guarded([&] {
    if (cmbTrackName->count() > 0) cmbTrackName->clearEntries();
  });
  guarded([&] { enterBusyState(); });
  const Text chosenDate = dateOf(selectionData(), cmbDateRaces->currentIndex());
  guarded([&] {
    const DatePieces pieces = datePieces(cmbDateRaces->currentText().toStdU16String());
    yearPiece = pieces.year;
    monthPiece = pieces.month;
    dayPiece = pieces.day;
  });
  const std::string base = serviceBaseUrl.toStdString();
  const QString dated = QString::fromStdString(datedSelectionAddress(base, DatePieces{yearPiece, monthPiece, dayPiece}));
  const QString undated = QString::fromStdString(meetingSelectionAddress(base));
  const Text meetings = datedMeetingsName(cmbDateRaces->currentText().toStdU16String());
  if (!pageLoaded(meetings, [&] { downloadTRACK(dated, QStringLiteral("access.html")); }) ||
      !pageLoaded(meetings, [&] { Parse(undated); }))
    return endFailedFlow(*this);
  guarded([&] { lblTitle->setText(QStringLiteral("Racecourse: ")); });
  Text page;
  guarded([&] { page = readAccessPage(*this); });
  guarded([&] { scanDatePage(page, selectionData()); });
  meetingsDate = chosenDate;
  guarded([&] { addMeetingEntries(cmbTrackName, selectionData()); });
  guarded([&] { cmbTrackName->setListIndex(0); });
  guarded([&] { pgBar->hide(); });
  guarded([&] { leaveBusyState(); });
  guarded([&] { cmbTrackName->setFocus(); });
}

// A chosen meeting: reset the race labels and list its races. Entry places
// map to meeting positions from 1; a place outside the tables lists nothing.
// The meeting, with the date of the meetings offered, is kept as the
// selection page gave it, for the races viewed from its list. It loads
// nothing, so it always succeeds and clears the notice line.
void frmParser::cmbTrackName_Click() {
  listedMeeting = {};
  guarded([&] { lblNotice->withdraw(); });
  guarded([&] { clearIfFilled(lstRaceName); });
  guarded([&] { clearIfFilled(lstRaces); });
  guarded([&] { clearIfFilled(lstResults); });
  guarded([&] {
    const QString meeting = cmbTrackName->currentText();
    lblTitle->setText(QStringLiteral("Racecourse: ") + meeting);
    lblMeeting->setText(QStringLiteral("Meeting: ") + meeting);
    lblTrackName->setText(QStringLiteral("TrackName: "));
    lblRaceTime->setText(QStringLiteral("Time: "));
    lblRaceLength->setText(QStringLiteral("Length: "));
    lblRaceNumber->setText(QStringLiteral(" "));
  });
  guarded([&] { lstRaceName->clear(); });
  guarded([&] {
    const int m = cmbTrackName->currentIndex() + 1;
    if (m < 1 || m > kLastMeetingSlot) return;
    const MeetingSelection& data = selectionData();
    listedMeeting = {meetingsDate, data.meetingLinks[m], data.meetingNames[m]};
    const MeetingRaces& races = data.meetingRaces[m];
    const int last = std::min(data.raceCounts[m], kLastRaceSlot);
    for (int r = 1; r <= last; ++r) {
      auto* row = new QTreeWidgetItem(lstRaceName);
      row->setText(0, qtext(data.meetingLinks[m]));
      row->setText(1, qtext(races.raceNo[r]));
      row->setText(2, qtext(races.raceTime[r]));
      row->setText(3, qtext(races.trackName[r]));
      row->setText(4, qtext(races.raceLength[r]));
    }
  });
}

}  // namespace placewise
