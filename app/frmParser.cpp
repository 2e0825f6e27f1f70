// The main window's set-up, load step, resize rules, website button, the
// busy state's two steps and the clean-up of the working files whenever the
// window goes away.
#include "app/frmParser.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <span>

#include "app/artwork.hpp"
#include "app/banner_view.hpp"
#include "app/busy_state.hpp"
#include "app/child_connections.hpp"
#include "app/desktop_services.hpp"
#include "app/enter_key.hpp"
#include "app/fonts.hpp"
#include "app/layout.hpp"
#include "app/load_wait.hpp"
#include "app/picture_box.hpp"
#include "app/program_end.hpp"
#include "app/program_folders.hpp"
#include "app/rating_breakdown.hpp"
#include "app/report_list.hpp"
#include "service/background_fetch.hpp"
#include "service/html_document.hpp"

namespace placewise {

namespace {

struct Column {
  const char* header;
  float width;  // twips; 0 hides the column
};

constexpr Column kRaceColumns[] = {{"#.", 500},      {"Form", 1000},  {"Horse Name", 3000},
                                   {"Jockey", 2200}, {"Weight", 800}, {"Barrier", 700}};
constexpr Column kRaceNameColumns[] = {
    {"link", 0}, {"Race #.", 1000}, {"Time", 1200}, {"Track Name", 4800}, {"Length", 1200}};
constexpr Column kResultColumns[] = {{"Tip", 500}, {"Horse Name", 2500}, {"Win", 800}};

// Deleted in this order by the clean-up.
constexpr const char* kWorkingFiles[] = {"access.html", "test.html", "iFrame_page.html", "adsbase.html"};

template <class Widget, class... Args>
Widget* named(const char* name, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)...);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

ReportList* reportList(const char* name, QWidget* parent) { return named<ReportList>(name, parent); }

// Columns, report view, descending sort order (automatic sorting stays off),
// no items.
void setUpList(QTreeWidget* list, std::span<const Column> columns) {
  QStringList headers;
  for (const Column& c : columns) headers << QString::fromLatin1(c.header);
  list->setColumnCount(static_cast<int>(columns.size()));
  list->setHeaderLabels(headers);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    list->header()->resizeSection(i, layout::toPixels(columns[i].width));
    list->setColumnHidden(i, columns[i].width == 0);
  }
  list->header()->setSortIndicator(0, Qt::DescendingOrder);
  list->clear();
}

float widthOf(const QWidget* w) { return layout::toTwips(w->width()); }
float heightOf(const QWidget* w) { return layout::toTwips(w->height()); }
void setWidth(QWidget* w, float twips) { w->resize(layout::toPixels(twips), w->height()); }
void setHeight(QWidget* w, float twips) { w->resize(w->width(), layout::toPixels(twips)); }
void setTop(QWidget* w, float twips) { w->move(w->x(), layout::toPixels(twips)); }

}  // namespace

frmParser::frmParser(const Settings& settings, QWidget* parent)
    : QWidget(parent),
      appFolder(workingFolder()),
      serviceBaseUrl(QString::fromStdString(settings.serviceBaseUrl)),
      siteBaseUrl(QString::fromStdString(settings.siteBaseUrl)),
      resultsPath(QString::fromStdString(settings.resultsPath)) {
  initCommonControls();
  createControls();
  placeControls();
  busyState = std::make_unique<BusyState>(this, controlCollection, cmdExit, pgBar);
  loadWait = std::make_unique<LoadWait>(this, pgBar, *busyState);
  setFonts();
  connectSignals();
  lblNotice = new NoticeLine(this, pgBar);
  connectCancelKey();
  loadStep();
}

frmParser::~frmParser() {
  cutChildConnections(this);
  removeWorkingFiles();
}

QString frmParser::appFilePath(const QString& name) const { return QDir(appFolder).filePath(name); }

void frmParser::createControls() {
  setWindowTitle(QStringLiteral("Orvane Placewise"));
  setWindowIcon(programIcon());

  picHeading = named<PictureBox>("picHeading", this);
  pgBar = named<QProgressBar>("pgBar", this);
  pgBar->setTextVisible(false);
  lstRaceName = reportList("lstRaceName", this);
  WebBrowser1 = named<BannerView>("WebBrowser1", this);
  lstRaces = reportList("lstRaces", this);
  cmdDownload = named<QPushButton>("cmdDownload", QStringLiteral("Download Race Meetings"), this);
  Frame3 = named<QGroupBox>("Frame3", QStringLiteral("Meetings Options:"), this);
  lblDate = named<QLabel>("lblDate", QStringLiteral("Date:"), Frame3);
  lblSelectMeeting = named<QLabel>("lblSelectMeeting", QStringLiteral("Place:"), Frame3);
  cmbDateRaces = named<DropDownList>("cmbDateRaces", this);
  cmbTrackName = named<DropDownList>("cmbTrackName", this);
  Frame1 = named<QGroupBox>("Frame1", QStringLiteral("Race Info:"), this);
  lblMeeting = named<QLabel>("lblMeeting", QStringLiteral("Meeting:"), Frame1);
  lblTrackName = named<QLabel>("lblTrackName", QStringLiteral("Track Name:"), Frame1);
  lblRaceTime = named<QLabel>("lblRaceTime", QStringLiteral("Time:"), Frame1);
  lblRace = named<QLabel>("lblRace", QStringLiteral("Race Number:"), Frame1);
  lblRaceNumber = named<QLabel>("lblRaceNumber", Frame1);
  lblRaceNumber->setAlignment(Qt::AlignCenter);
  lblRaceLength = named<QLabel>("lblRaceLength", QStringLiteral("Length:"), Frame1);
  cmdPrevious = named<QPushButton>("cmdPrevious", QStringLiteral("Download Previous Race Meetings"), this);
  lstResults = reportList("lstResults", this);
  cmdWeb = named<QPushButton>("cmdWeb", QStringLiteral("Website"), this);
  cmdMeetingTips = named<QPushButton>("cmdMeetingTips", QStringLiteral("Meeting Tips"), this);
  cmdExit = named<QPushButton>("cmdExit", QStringLiteral("Exit"), this);
  fraStatus = named<QGroupBox>("fraStatus", QStringLiteral("Status"), this);
  lblStatus = named<QLabel>("lblStatus", fraStatus);
  fraSetup = named<QGroupBox>("fraSetup", this);
  lblURL = named<QLabel>("lblURL", QStringLiteral("Page URL :"), fraSetup);
  txtURL = named<QLineEdit>("txtURL", fraSetup);
  txtURL->setFocusPolicy(Qt::NoFocus);  // lies hidden under the runner list: Tab passes it by
  lblTitle = named<QLabel>("lblTitle", QStringLiteral("Track : "), fraSetup);
  // Frames are opaque, so a control they lie over stays hidden.
  for (QGroupBox* frame : {Frame3, Frame1, fraStatus, fraSetup}) frame->setAutoFillBackground(true);
}

// Design places from the layout table, then the stacking order: raising
// from the bottom of the table up leaves its first row on top. The design
// size is also the smallest: below it the right column's buttons and the
// tips list would fall outside the window.
void frmParser::placeControls() {
  setMinimumSize(layout::toPixels(layout::kClientWidth), layout::toPixels(layout::kClientHeight));
  resize(minimumSize());
  for (const layout::Placement& p : layout::kMainWindow) {
    QWidget* control = findChild<QWidget*>(QString::fromLatin1(p.name.data(), static_cast<qsizetype>(p.name.size())));
    control->setGeometry(layout::toPixels(p.rect));
    controlCollection.append(control);
  }
  for (auto p = std::rbegin(layout::kMainWindow); p != std::rend(layout::kMainWindow); ++p)
    findChild<QWidget*>(QString::fromLatin1(p->name.data(), static_cast<qsizetype>(p->name.size())))->raise();
  static_cast<PictureBox*>(picHeading)->setArtwork([this](QSize size, qreal ratio) {
    return headingArtwork(size, palette().color(QPalette::Window), ratio);
  });
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void frmParser::setFonts() {
  setFont(tahoma(8.25));
  QFont number = tahoma(36, true);
  lblRaceNumber->setFont(number);
  QPalette blue = lblRaceNumber->palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 128));
  lblRaceNumber->setPalette(blue);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdPrevious, fraStatus, lblStatus, fraSetup, lblTitle})
    w->setFont(msSansSerif(8.25));
  for (QWidget* w : std::initializer_list<QWidget*>{lblURL, txtURL}) w->setFont(tahoma(8.25));
}

void frmParser::connectSignals() {
  connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
  connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
  connect(cmbDateRaces, &DropDownList::selectionMade, this, [this] { cmbDateRaces_Click(); });
  connect(cmbTrackName, &DropDownList::selectionMade, this, [this] { cmbTrackName_Click(); });
  auto* raceList = static_cast<ReportList*>(lstRaceName);
  connect(raceList, &ReportList::doubleClickedAnywhere, this, [this] { lstRaceName_DblClick(); });
  connect(raceList, &ReportList::rowEntered, this, [this] { lstRaceName_DblClick(); });
  clickButtonsOnEnter(this);
  connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
  cmdWeb->installEventFilter(this);
  Frame1->installEventFilter(this);
  connectMeetingTips();
  connectEarlierDates();
  // The race on view goes with its runners, whichever flow empties the list.
  connect(lstRaces->model(), &QAbstractItemModel::modelReset, this, [this] { raceOnView = {}; });
}

void frmParser::startRecording(const std::filesystem::path& file) { recording.start(file, lblNotice); }

void frmParser::enterBusyState() { busyState->enter(); }

void frmParser::leaveBusyState(QWidget* focusTo) {
  busyState->leave(focusTo, [this] { updateMeetingTipsButton(); });
}

void frmParser::loadStep() {
  setUpList(lstRaces, kRaceColumns);
  setUpList(lstRaceName, kRaceNameColumns);
  setUpList(lstResults, kResultColumns);
  lstResults->headerItem()->setToolTip(2, ratingExplanationText());
  pgBar->setMinimum(0);
  pgBar->hide();
}

void frmParser::removeWorkingFiles() {
  for (const char* name : kWorkingFiles) {
    const QString path = appFilePath(QString::fromLatin1(name));
    if (fileExists(path)) QFile::remove(path);  // a file that cannot go is skipped
  }
}

void frmParser::cmdExit_Click() {
  removeWorkingFiles();
  endProgramAtOnce();
}

void frmParser::cmdWeb_MouseUp(Qt::MouseButton button) {
  if (button == Qt::LeftButton) openInBrowser(siteBaseUrl + QStringLiteral("horseracingtips.html"));
}

// The release reaches the button that took the press, so only a release of a
// button pressed on cmdWeb arrives here; a disabled button takes none.
bool frmParser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmdWeb && event->type() == QEvent::MouseButtonRelease && cmdWeb->isEnabled())
    cmdWeb_MouseUp(static_cast<QMouseEvent*>(event)->button());
  if (watched == Frame1 && event->type() == QEvent::LayoutRequest) fitRaceLabels();
  return QWidget::eventFilter(watched, event);
}

// The race labels size themselves to their captions, as their design widths
// (the widths of the bare captions) suggest, so "Time: 13:55" or a two-digit
// race number shows whole instead of being cut at the caption's width. A
// label's new caption asks its frame for a new layout, which lands here.
void frmParser::fitRaceLabels() {
  const std::pair<QLabel*, float> labels[] = {{lblMeeting, layout::designOf("lblMeeting").width},
                                              {lblTrackName, layout::designOf("lblTrackName").width},
                                              {lblRaceTime, layout::designOf("lblRaceTime").width},
                                              {lblRaceLength, layout::designOf("lblRaceLength").width},
                                              {lblRaceNumber, layout::designOf("lblRaceNumber").width}};
  for (const auto& [label, design] : labels)
    label->resize(std::max(layout::toPixels(design), label->sizeHint().width()), label->height());
}

void frmParser::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  keepMinimumSize();
  applyResizeRules();
  followWebButton();
}

// A window manager keeps the window at least as large as its smallest size.
// Without one, or with one that ignores the size hints, the window is made
// smaller all the same, and it puts itself back to that size. A shrink that
// comes right after such a restore is the system's answer to it: the system
// insists, and the window gives way rather than trade sizes with it without
// end.
void frmParser::keepMinimumSize() {
  constexpr std::chrono::milliseconds kAnswerTime{500};
  const bool tooSmall = width() < minimumWidth() || height() < minimumHeight();
  if (!tooSmall || isMinimized() || minimumRestorePending) return;
  if (std::chrono::steady_clock::now() - lastMinimumRestore < kAnswerTime) return;
  minimumRestorePending = true;
  QTimer::singleShot(0, this, [this] {
    minimumRestorePending = false;
    lastMinimumRestore = std::chrono::steady_clock::now();
    resize(size().expandedTo(minimumSize()));
  });
}

// A transfer in progress is cancelled, so the action waiting for it ends at
// once and the program can end.
void frmParser::closeEvent(QCloseEvent* event) {
  loadWait->windowClosed();
  cancelTransfer();
  removeWorkingFiles();
  event->accept();
}

// A small window gets its design layout back: the two list heights, the
// right column's widths and the places of "Website" and "Exit", so a window
// restored after maximising shows every control inside it again.
void frmParser::restoreDesignColumn() {
  const std::pair<QWidget*, float> widths[] = {
      {cmdDownload, layout::designOf("cmdDownload").width}, {Frame3, layout::designOf("Frame3").width},
      {Frame1, layout::designOf("Frame1").width},           {cmdExit, layout::designOf("cmdExit").width},
      {lstResults, layout::designOf("lstResults").width},   {cmdWeb, layout::designOf("cmdWeb").width}};
  for (const auto& [control, width] : widths) setWidth(control, width);
  setTop(cmdWeb, layout::designOf("cmdWeb").top);
  setTop(cmdExit, layout::designOf("cmdExit").top);
  setHeight(lstRaces, layout::designOf("lstRaces").height);
  setHeight(lstResults, layout::designOf("lstResults").height);
}

// From the window's outer size: a small window gets its design layout back;
// a large one widens the right column, then lengthens the lists, letting
// pending events run before each of the two steps.
void frmParser::applyResizeRules() {
  const QSize outer = frameGeometry().size();
  const float width = layout::toTwips(outer.width());
  const float height = layout::toTwips(outer.height());
  if (layout::isSmallWindow(width, height)) {
    restoreDesignColumn();
    return;
  }
  QCoreApplication::processEvents();
  const layout::ColumnWidths widths = layout::largeWindowWidths(width, widthOf(lstRaceName));
  for (QWidget* w : std::initializer_list<QWidget*>{cmdDownload, Frame3, Frame1, cmdExit}) setWidth(w, widths.column);
  setWidth(cmdWeb, widths.web);
  setWidth(lstResults, widths.column);

  QCoreApplication::processEvents();
  const layout::LargeHeights heights = layout::largeWindowHeights(
      {height, heightOf(picHeading), heightOf(lstRaceName), heightOf(WebBrowser1), heightOf(cmdWeb),
       heightOf(cmdExit), layout::toTwips(lstResults->y())});
  setHeight(lstRaces, heights.lstRaces);
  setHeight(lstResults, heights.lstResults);
  setTop(cmdWeb, heights.cmdWebTop);
  setTop(cmdExit, heights.cmdExitTop);
}

}  // namespace placewise
