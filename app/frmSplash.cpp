// The disclaimer window: its set-up, the two ways out and the banner step.
#include "app/frmSplash.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "app/artwork.hpp"
#include "app/banner_view.hpp"
#include "app/child_connections.hpp"
#include "app/desktop_services.hpp"
#include "app/enter_key.hpp"
#include "app/fonts.hpp"
#include "app/frmParser.hpp"
#include "app/layout.hpp"
#include "app/program_end.hpp"
#include "app/program_folders.hpp"
#include "app/transfer_wait.hpp"
#include "service/background_fetch.hpp"
#include "service/working_file.hpp"

namespace placewise {

namespace {

// Design client size in twips, converted at the screen's DPI by placeControls: at 15 twips per
// pixel (96 DPI) the window is 445 by 312 pixels.
constexpr float kClientWidth = 6675, kClientHeight = 4680;

// One control's design place, found by object name in placeControls, so each name must match a
// setObjectName call in createControls.
struct Place {
  const char* name;
  layout::TwipRect rect;
};
// Rectangles are left, top, width, height in twips; cmdOK at 96 DPI lands at 24,248 with a size of
// 81 by 25 pixels.
constexpr Place kPlaces[] = {
    {"Label1", {120, 1200, 3135, 855}},  {"Label2", {120, 2400, 3015, 855}},
    {"cmdOK", {360, 3720, 1215, 375}},   {"cmdCancel", {1800, 3720, 1215, 375}},
    {"pgBar", {120, 4320, 6495, 255}},
};

// Turns QFile::remove's false result into an exception that the banner step's catch handles;
// callers check fileExists first, so an absent file is not reported.
void removeOrThrow(const QString& path) {
  if (!QFile::remove(path)) throw std::runtime_error("cannot delete " + path.toStdString());
}

// Writes the text in the code page as the whole file, or throws.
void writeWorkingFile(const QString& path, const Text& text) {
  if (!replaceFileWhole(std::filesystem::path(path.toStdU16String()), toAnsi(text)))
    throw std::runtime_error("cannot write " + path.toStdString());
}

// The banner is decoration: a site that is slow or holds its connection
// must not keep the program from showing, so its transfer has short limits.
constexpr TransferLimits kBannerLimits{.connectTimeoutMs = 3'000, .totalTimeoutMs = 5'000};

// The ten lines of the banner page, each ended with CR LF.
Text bannerPage(const Text& source) {
  // Holds one double quote so the attribute values can be quoted inside the u"" literals.
  const Text q = u"\"";
  // Only the third line varies, putting `source` into the iframe's src attribute; the rest is
  // fixed markup.
  const Text lines[] = {
      u"<html><head><title></title></head>",
      u"<body bgcolor=" + q + u"#ECE9D8" + q + u" scroll=" + q + u"no" + q + u" leftMargin=" + q + u"0" + q +
          u" topMargin=" + q + u"8" + q + u" bottommargin=" + q + u"0" + q + u" marginheight=" + q + u"0" + q +
          u" marginwidth=" + q + u"0" + q + u">",
      u"<iframe src=" + q + source + q,
      u"Scrolling=" + q + u"no" + q + u" base Target=" + q + u"_top" + q,
      u"Align=" + q + u"center" + q + u" width=" + q + u"460" + q + u" Height =" + q + u"60" + q,
      u"leftMargin=" + q + u"0" + q + u" topMargin=" + q + u"8" + q,
      u"marginheight=" + q + u"0" + q + u" marginwidth=" + q + u"0" + q,
      u"frameborder=" + q + u"0" + q + u">",
      u"</iframe>",
      u"</body></html>",
  };
  Text page;
  // Every line, the last included, gets CR LF appended.
  for (const Text& line : lines) page += line + u"\r\n";
  return page;
}

// Catches only std::exception and its subclasses; anything else still propagates, unlike guarded,
// which catches everything.
template <class Step>
void ignoringFailure(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

// 32767 characters fit and give 32767; 32768 throws, since the count must fit the signed 16-bit
// value startProgress takes.
std::int16_t bannerCount(std::size_t length) {
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    throw std::overflow_error("banner longer than 32767 characters");
  return static_cast<std::int16_t>(length);
}

frmSplash::frmSplash(MainWindowLoader loadMainWindow, const Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      appFolder(workingFolder()),
      siteBaseUrl(QString::fromStdString(settings.siteBaseUrl)),
      inetIframe(kBannerLimits),
      loadMainWindow_(std::move(loadMainWindow)) {
  // Controls must exist before placeControls looks them up by name and before connectSignals uses
  // cmdOK and cmdCancel.
  initCommonControls();
  createControls();
  placeControls();
  connectSignals();
}

// Runs cutChildConnections on this window before QWidget's destructor deletes the child controls.
frmSplash::~frmSplash() { cutChildConnections(this); }

void frmSplash::createControls() {
  setObjectName(QStringLiteral("frmSplash"));
  // Leaves this window out of the last-window check, so closing it in unload, which runs before
  // the main window is shown, cannot emit lastWindowClosed, which main connects to ending the
  // program.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFont(tahoma(8.25));
  // Centred, top-aligned and word-wrapped, so each sentence wraps inside its fixed rectangle.
  const auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(true);
    l->setFont(tahoma(9));
    return l;
  };
  // Neither default nor auto-default, so no button takes Enter by itself; Enter is left to
  // clickButtonsOnEnter in connectSignals.
  const auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefault(false);
    b->setAutoDefault(false);
    return b;
  };
  Label1 = label("Label1",
                 "The author of this software in no way guarantees any financial outcome through the use of this "
                 "Orvane Placewise.");
  Label2 = label("Label2",
                 "By clicking the I AGREE button, you agree to indemnify the software author against any claims "
                 "whatsoever.");
  cmdOK = button("cmdOK", "I Agree");
  cmdCancel = button("cmdCancel", "I Disagree");
  pgBar = new QProgressBar(this);
  pgBar->setObjectName(QStringLiteral("pgBar"));
  pgBar->setTextVisible(false);
  pgBar->setMinimum(0);
  pgBar->setValue(0);
  pgBar->setFocusPolicy(Qt::NoFocus);
  // Tab moves from "I Agree" to "I Disagree"; "I Agree" starts with the focus.
  setTabOrder(cmdOK, cmdCancel);
  cmdOK->setFocus();
}

// Fixed size, centred, the artwork as background.
void frmSplash::placeControls() {
  setFixedSize(layout::toPixels(kClientWidth), layout::toPixels(kClientHeight));
  for (const Place& p : kPlaces)
    findChild<QWidget*>(QString::fromLatin1(p.name))->setGeometry(layout::toPixels(p.rect));
  QPalette background = palette();
  // The artwork is made at the window's size and pixel ratio, so this must follow setFixedSize.
  background.setBrush(QPalette::Window, disclaimerArtwork(size(), palette(), devicePixelRatioF()));
  setPalette(background);
  setAutoFillBackground(true);
  // Centres on the available area of the primary screen; with no primary screen the window stays
  // where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::connectSignals() {
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  clickButtonsOnEnter(this);
}

QString frmSplash::appFilePath(const QString& name) const { return QDir(appFolder).filePath(name); }

// Each call hands appFolder to the main window, whether the loader creates it now or returns the
// existing one.
frmParser& frmSplash::mainWindow() {
  frmParser& w = loadMainWindow_();
  w.appFolder = appFolder;
  return w;
}

void frmSplash::loadStep() {
  bannerLoading = true;
  // Lets pending paints and input run before the banner step blocks in its own work.
  QCoreApplication::processEvents();
  downloadIframe();
  bannerLoading = false;
  // A deferred unload from "I Agree" during the step; it closes the window with WA_DeleteOnClose
  // set.
  if (agreedWhileLoading_) unload();
}

void frmSplash::showAndLoad() {
  // Set before the step is even queued, so "I Agree" clicked before loadStep starts still only
  // hides the window.
  bannerLoading = true;
  loadAwaitsDrawing_ = true;
  show();
  // Whichever comes first, this timer or the first paint, queues the step; loadAwaitsDrawing_
  // makes the second a no-op, so loadStep runs once.
  QTimer::singleShot(kLoadStepLatestMs, this, [this] { queueLoadStep(); });
}

void frmSplash::queueLoadStep() {
  if (!loadAwaitsDrawing_) return;
  loadAwaitsDrawing_ = false;
  // Queued rather than called, so loadStep does not run inside the paint event that triggered it.
  QTimer::singleShot(0, this, [this] { loadStep(); });
}

void frmSplash::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  queueLoadStep();
}

// While the banner step runs, the window only hides: it is unloaded when
// the step, which runs inside it, has ended.
void frmSplash::cmdOK_Click() {
  if (bannerLoading) {
    agreedWhileLoading_ = true;
    hide();
  } else {
    unload();
  }
  // If the banner step has not yet loaded the main window, mainWindow() loads it here.
  mainWindow().show();
}

void frmSplash::unload() {
  // Lets closeEvent accept this close; with WA_DeleteOnClose the window is deleted afterwards,
  // which clears main's QPointer to it.
  unloading_ = true;
  setAttribute(Qt::WA_DeleteOnClose);
  close();
}

void frmSplash::cmdCancel_Click() { endProgramAtOnce(); }

// Only "I Agree" unloads this window; any other close request (the close
// key) ends the program as "I Disagree" does.
void frmSplash::closeEvent(QCloseEvent* event) {
  if (unloading_) {
    event->accept();
    return;
  }
  event->ignore();
  endProgramAtOnce();
}

void frmSplash::downloadIframe() {
  try {
    // The banner page first frames blank.html, so the view has a page even when offline or when
    // the fetch fails.
    pointBannerAt(QStringLiteral("blank.html"));
    if (!isConnectedTo(siteBaseUrl)) {
      pgBar->hide();
      return;
    }
    const QString copy = appFilePath(QStringLiteral("adsbase.html"));
    // The old copy goes before the fetch, so a failed fetch leaves no earlier adsbase.html behind.
    if (fileExists(copy)) removeOrThrow(copy);
    const Text body = fetchBanner();
    QCoreApplication::processEvents();
    // A body over 32767 characters throws here and ends in the catch, leaving the frame on
    // blank.html.
    startProgress(bannerCount(body.size()));
    copyBanner(body);
    pointBannerAt(QStringLiteral("adsbase.html"));
  } catch (const std::exception&) {
    // Separate wrappers, so a failed page write still lets showBannerPage run with whatever
    // iFrame_page.html holds.
    ignoringFailure([this] { createHTMLSource(QStringLiteral("blank.html")); });
    ignoringFailure([this] { showBannerPage(); });
  }
}

void frmSplash::pointBannerAt(const QString& filename) {
  createHTMLSource(filename);
  showBannerPage();
}

// The banner document as text, fetched on a thread of its own while events
// are handled; throws when the fetch fails or the program is ending.
Text frmSplash::fetchBanner() {
  // siteBaseUrl ends with a slash, so a base ending in /ads/ fetches /ads/adsbase.html.
  BackgroundFetch fetch((siteBaseUrl + QStringLiteral("adsbase.html")).toStdString(), inetIframe.limits());
  TransferWait wait;
  fetch.whenEnded(wait.wakeUp());
  // whenEnded wakes the wait; run returning false means the wait ended without the fetch
  // finishing.
  if (!wait.run([&] { return fetch.ended(); }))
    throw TransferError(FailureKind::Cancelled, "cancelled");
  return fromAnsi(fetch.body());
}

// One progress step per character; the copy keeps every non-empty line.
void frmSplash::copyBanner(const Text& body) {
  // With the maximum set to the body length by startProgress, the last step reaches it and hides
  // the bar: three characters give values 1, 2, 3, then hide.
  for (std::size_t i = 0; i < body.size(); ++i) stepProgress();
  writeWorkingFile(appFilePath(QStringLiteral("adsbase.html")), joinNonEmptyLines(body));
}

void frmSplash::createHTMLSource(const QString& filename) {
  const QString page = appFilePath(QStringLiteral("iFrame_page.html"));
  // A failed removal throws before the new page is written.
  if (fileExists(page)) removeOrThrow(page);
  writeWorkingFile(page, bannerPage(filename.toStdU16String()));
}

void frmSplash::showBannerPage() {
  // A missing or differently typed WebBrowser1 gives null here and throws, which downloadIframe
  // catches.
  auto* view = qobject_cast<BannerView*>(mainWindow().WebBrowser1);
  if (!view) throw std::runtime_error("the main window has no banner view");
  view->showLocalPage(appFilePath(QStringLiteral("iFrame_page.html")));
}

// A maximum the bar cannot take (not above its minimum) keeps the old one.
void frmSplash::startProgress(std::int16_t n) {
  pgBar->setMinimum(0);
  // n of 500 gives a maximum of 500; n of 0 fails the test and the previous maximum stays.
  if (n > pgBar->minimum()) pgBar->setMaximum(n);
  pgBar->setValue(0);
  pgBar->show();
}

void frmSplash::stepProgress() {
  // Never steps past the maximum; with a maximum of 500 the 500th step hides the bar.
  if (pgBar->value() < pgBar->maximum()) pgBar->setValue(pgBar->value() + 1);
  if (pgBar->maximum() == pgBar->value()) pgBar->hide();
}

}  // namespace placewise
