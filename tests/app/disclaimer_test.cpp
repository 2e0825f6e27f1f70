// The disclaimer window and its banner step, against a loopback test server.
#include <httplib.h>

#include <QPointer>
#include <QWebEngineView>
#include <QtTest>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "app/banner_view.hpp"
#include "app/frmParser.hpp"
#include "app/frmSplash.hpp"
#include "app_test_support.hpp"

using namespace placewise;
using namespace placewise::testing;

namespace {

// Serves /site/adsbase.html with a body a test sets, counts hits on /beacon.
class BannerSite {
 public:
  // The handlers run on the server's own thread, so the body and status are read under mutex_ and
  // the hit count is atomic.
  BannerSite() {
    server_.Get("/site/adsbase.html", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.status = status_;
      res.set_content(body_, "text/html");
    });
    server_.Get("/beacon", [this](const httplib::Request&, httplib::Response& res) {
      ++beaconHits;
      res.set_content("x", "text/plain");
    });
    // Binding on the constructing thread sets port_ before the constructor returns, so baseUrl is
    // right at once; the thread then only listens.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~BannerSite() {
    // stop makes listen_after_bind return, so the join after it does not wait forever.
    server_.stop();
    thread_.join();
  }
  void serve(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
  }
  QString baseUrl() const { return QString("http://127.0.0.1:%1/site/").arg(port_); }
  QString beaconUrl() const { return QString("http://127.0.0.1:%1/beacon").arg(port_); }
  std::atomic<int> beaconHits{0};

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::string body_;
  int status_ = 200;
  int port_ = 0;
};

// A disclaimer window on a temporary folder, with the main window it loads.
struct Start {
  QTemporaryDir folder;
  std::unique_ptr<frmParser> main;
  int loads = 0;
  // A QPointer turns null when the splash deletes itself, which the tests wait for after I Agree.
  QPointer<frmSplash> splash;

  explicit Start(const QString& siteBaseUrl) {
    // The main window is built on the splash's first request only; loads counts the builds, so a
    // test can check that it is built exactly once.
    splash = new frmSplash([this]() -> frmParser& {
      if (!main) {
        main = std::make_unique<frmParser>();
        ++loads;
      }
      return *main;
    });
    splash->appFolder = folder.path();
    splash->siteBaseUrl = siteBaseUrl;
  }
  // Deleting through a null QPointer does nothing, so this is harmless when the splash has already
  // deleted itself.
  ~Start() { delete splash.data(); }
  QString path(const char* name) const { return folder.filePath(name); }
};

// The banner page as written, with CRLF line ends throughout and source as the iframe's src.
QByteArray expectedPage(const QByteArray& source) {
  return "<html><head><title></title></head>\r\n"
         "<body bgcolor=\"#ECE9D8\" scroll=\"no\" leftMargin=\"0\" topMargin=\"8\" bottommargin=\"0\" "
         "marginheight=\"0\" marginwidth=\"0\">\r\n"
         "<iframe src=\"" + source + "\"\r\n"
         "Scrolling=\"no\" base Target=\"_top\"\r\n"
         "Align=\"center\" width=\"460\" Height =\"60\"\r\n"
         "leftMargin=\"0\" topMargin=\"8\"\r\n"
         "marginheight=\"0\" marginwidth=\"0\"\r\n"
         "frameborder=\"0\">\r\n"
         "</iframe>\r\n"
         "</body></html>\r\n";
}

}  // namespace

class DisclaimerTest : public QObject {
  Q_OBJECT
  std::unique_ptr<BannerSite> site;

 private slots:
  // One loopback server serves every test; each test sets its own body with serve.
  void initTestCase() { site = std::make_unique<BannerSite>(); }
  void cleanupTestCase() { site.reset(); }

  void windowAsDesigned() {
    Start start(site->baseUrl());
    frmSplash& s = *start.splash;
    QVERIFY(s.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(s.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(s.Label1->text(), QString("The author of this software in no way guarantees any financial outcome "
                                       "through the use of this Orvane Placewise."));
    QCOMPARE(s.Label2->text(), QString("By clicking the I AGREE button, you agree to indemnify the software author "
                                       "against any claims whatsoever."));
    QCOMPARE(s.cmdOK->text(), QString("I Agree"));
    QCOMPARE(s.cmdCancel->text(), QString("I Disagree"));
    QVERIFY(!s.cmdOK->isDefault() && !s.cmdOK->autoDefault());
    QVERIFY(!s.cmdCancel->isDefault() && !s.cmdCancel->autoDefault());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(s.minimumSize(), s.maximumSize());
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    // Focus starts on I Agree, and Tab moves next to I Disagree.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.cmdOK));
    QCOMPARE(s.cmdOK->nextInFocusChain(), static_cast<QWidget*>(s.cmdCancel));
  }

  void bannerPageByteForByte() {
    Start start(site->baseUrl());
    // The old file is longer than any new page, so leftover bytes from a write that did not
    // truncate would make the comparison fail.
    writeFile(start.path("iFrame_page.html"), "old page, longer than the new one would need to be ... ... ...");
    for (const char* source : {"adsbase.html", "blank.html"}) {
      start.splash->createHTMLSource(source);
      QCOMPARE(readFile(start.path("iFrame_page.html")), expectedPage(source));
    }
  }

  void bannerCopy_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<bool>("barVisible");
    // Rows: every line, whether ended by CRLF, a lone LF or a lone CR, is written with CRLF; blank
    // lines drop out and a last line gets its CRLF; an empty body still leaves an empty copy but
    // shows the bar; 32767 characters are copied and 32768 are not; an HTTP error copies nothing;
    // bytes above 127 pass through unchanged.
    QTest::newRow("blank lines dropped") << QByteArray("A\r\n\r\nB") << 200 << true << QByteArray("A\r\nB\r\n")
                                         << false;
    QTest::newRow("no final line break") << QByteArray("<b>A</b>\nB\rC") << 200 << true
                                         << QByteArray("<b>A</b>\r\nB\r\nC\r\n") << false;
    QTest::newRow("empty body") << QByteArray() << 200 << true << QByteArray() << true;
    QTest::newRow("32767 characters") << QByteArray(32767, 'x') << 200 << true
                                      << QByteArray(32767, 'x') + "\r\n" << false;
    QTest::newRow("32768 characters") << QByteArray(32768, 'x') << 200 << false << QByteArray() << true;
    QTest::newRow("HTTP error") << QByteArray("gone") << 404 << false << QByteArray() << true;
    QTest::newRow("code page bytes") << QByteArray("caf\xE9\x80") << 200 << true << QByteArray("caf\xE9\x80\r\n")
                                     << false;
  }
  void bannerCopy() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, copied);
    QFETCH(QByteArray, copy);
    QFETCH(bool, barVisible);
    SeamReset reset;
    setConnectionProbe([] { return true; });
    site->serve(body.toStdString(), status);
    Start start(site->baseUrl());
    // A banner from an earlier run is there first, so each row shows it replaced or, where nothing
    // is copied, removed.
    writeFile(start.path("adsbase.html"), "banner of an earlier run");
    start.splash->loadStep();
    // loadStep has done all its work by the time it returns: the banner is no longer loading.
    QVERIFY(!start.splash->bannerLoading);
    QCOMPARE(QFile::exists(start.path("adsbase.html")), copied);
    if (copied) QCOMPARE(readFile(start.path("adsbase.html")), copy);
    QCOMPARE(readFile(start.path("iFrame_page.html")), expectedPage(copied ? "adsbase.html" : "blank.html"));
    QCOMPARE(start.splash->pgBar->isVisibleTo(start.splash), barVisible);
    QCOMPARE(start.loads, 1);
    // Whatever the banner outcome, the main window's view points at the local banner page.
    QCOMPARE(start.main->WebBrowser1->url(), QUrl::fromLocalFile(start.path("iFrame_page.html")));
  }

  void emptyBodyKeepsTheBarsMaximum() {
    SeamReset reset;
    setConnectionProbe([] { return true; });
    site->serve("");
    Start start(site->baseUrl());
    const int designMaximum = start.splash->pgBar->maximum();
    start.splash->loadStep();
    // With nothing received, the bar keeps its design maximum and stays at 0 instead of being set
    // from a length of zero.
    QCOMPARE(start.splash->pgBar->maximum(), designMaximum);
    QCOMPARE(start.splash->pgBar->value(), 0);
  }

  void noConnection() {
    SeamReset reset;
    setConnectionProbe([] { return false; });
    // The probe reports no connection, so this body must never be fetched and the earlier banner
    // stays byte for byte.
    site->serve("should not be fetched");
    Start start(site->baseUrl());
    writeFile(start.path("adsbase.html"), "banner of an earlier run");
    start.splash->loadStep();
    QCOMPARE(readFile(start.path("adsbase.html")), QByteArray("banner of an earlier run"));
    QCOMPARE(readFile(start.path("iFrame_page.html")), expectedPage("blank.html"));
    QVERIFY(start.splash->pgBar->isHidden());
    QCOMPARE(start.loads, 1);
  }

  // The banner view loads the local banner files and nothing else.
  void bannerViewStaysOffline() {
    SeamReset reset;
    setConnectionProbe([] { return true; });
    // The server outlives each test, so hits are compared with the count before this one.
    const int hitsBefore = site->beaconHits;
    // The served banner asks for an image on the test server and for a local file outside the
    // folder; the view must block at least one request and the beacon must get no hit.
    site->serve(QString("<img src=\"%1\"><img src=\"file:///etc/hostname\">").arg(site->beaconUrl()).toStdString());
    Start start(site->baseUrl());
    auto* view = qobject_cast<BannerView*>(start.splash->mainWindow().WebBrowser1);
    QVERIFY(view);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    start.splash->loadStep();
    start.main->show();
    QVERIFY(loaded.wait(15000));
    QVERIFY(view->blockedRequests() >= 1);
    QCOMPARE(site->beaconHits.load(), hitsBefore);
  }

  // Beside the framed banner the view shows the window's own background,
  // not the banner page's body colour.
  void bannerOnTheWindowBackground() {
    SeamReset reset;
    setConnectionProbe([] { return false; });
    Start start(site->baseUrl());
    auto* view = qobject_cast<BannerView*>(start.splash->mainWindow().WebBrowser1);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    start.splash->loadStep();
    start.main->show();
    QVERIFY(loaded.wait(15000));
    const QColor window = start.main->palette().color(QPalette::Window);
    // A point five pixels in from the view's bottom-right corner; QTRY_COMPARE retries, since
    // painting can lag behind loadFinished.
    const QPoint besideBanner(view->width() - 5, view->height() - 5);
    QTRY_COMPARE(view->grab().toImage().pixelColor(besideBanner), window);
  }

  void bannerFiles() {
    // The folder is only a path here; the cases differ by name, depth, .. steps, other folders and
    // non-file schemes, and only the three banner names directly in the folder pass.
    const QString folder = "/srv/placewise";
    const struct {
      QUrl url;
      bool allowed;
    } cases[] = {
        {QUrl::fromLocalFile(folder + "/iFrame_page.html"), true},
        {QUrl::fromLocalFile(folder + "/adsbase.html"), true},
        {QUrl::fromLocalFile(folder + "/blank.html"), true},
        {QUrl::fromLocalFile(folder + "/access.html"), false},
        {QUrl::fromLocalFile(folder + "/sub/adsbase.html"), false},
        {QUrl::fromLocalFile(folder + "/../adsbase.html"), false},
        {QUrl::fromLocalFile("/etc/adsbase.html"), false},
        {QUrl("http://127.0.0.1/adsbase.html"), false},
        {QUrl("data:text/html,<b>x</b>"), false},
    };
    for (const auto& c : cases) QVERIFY2(isBannerFile(c.url, folder) == c.allowed, qPrintable(c.url.toString()));
  }

  void agreeShowsTheMainWindow_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("click") << false;
    QTest::newRow("Enter on the focused button") << true;
  }
  void agreeShowsTheMainWindow() {
    QFETCH(bool, byEnter);
    SeamReset reset;
    setConnectionProbe([] { return false; });
    Start start(site->baseUrl());
    start.splash->loadStep();
    start.splash->show();
    // Key_Return on the focused I Agree must act as a click, even though neither button is a
    // default.
    if (byEnter)
      QTest::keyClick(start.splash->cmdOK, Qt::Key_Return);
    else
      QTest::mouseClick(start.splash->cmdOK, Qt::LeftButton);
    // The splash deletes itself after agreement, which the QPointer shows as null.
    QTRY_VERIFY(start.splash.isNull());
    QVERIFY(start.main->isVisible());
    QCOMPARE(start.loads, 1);
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown << w;
    QCOMPARE(shown, QWidgetList{start.main.get()});

    // Closing the main window leaves no window: the event loop ends.
    QTimer tooLate;
    tooLate.setSingleShot(true);
    bool ended = true;
    // If closing the main window does not end the event loop within 5 seconds, this timer marks
    // the failure and quits.
    connect(&tooLate, &QTimer::timeout, qApp, [&] {
      ended = false;
      QApplication::quit();
    });
    tooLate.start(5000);
    // Queued with a zero delay, the close runs inside the event loop that exec starts below.
    QTimer::singleShot(0, start.main.get(), [&] { start.main->close(); });
    QApplication::exec();
    QVERIFY(ended);
  }

  // The disclaimer is shown before the banner step runs; "I Agree" during
  // the step shows the main window at once, and the disclaimer is unloaded
  // when the step has ended, the banner page then pointing at the copy.
  void agreeDuringTheBannerStepHandsOverAtOnce() {
    SeamReset reset;
    setConnectionProbe([] { return true; });
    site->serve("<p>banner</p>");
    Start start(site->baseUrl());
    start.splash->showAndLoad();
    QVERIFY(start.splash->isVisible());
    // No banner page yet: showAndLoad shows the disclaimer, and the banner step has not run when
    // it returns.
    QVERIFY(!QFile::exists(start.path("iFrame_page.html")));
    QTest::mouseClick(start.splash->cmdOK, Qt::LeftButton);
    // The main window appears at once, while the splash lives on until the step ends and only then
    // is deleted.
    QVERIFY(!start.splash->isVisible());
    QVERIFY(start.main->isVisible());
    QTRY_VERIFY(start.splash.isNull());
    QCOMPARE(readFile(start.path("iFrame_page.html")), expectedPage("adsbase.html"));
    QCOMPARE(readFile(start.path("adsbase.html")), QByteArray("<p>banner</p>\r\n"));
    QCOMPARE(start.loads, 1);
  }

  void disagreeEndsAtOnceWithoutCleanUp_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("I Disagree") << "click";
    QTest::newRow("Enter on I Disagree") << "Enter";
    QTest::newRow("close request") << "close";
  }
  void disagreeEndsAtOnceWithoutCleanUp() {
    QFETCH(QString, how);
    SeamReset reset;
    setConnectionProbe([] { return false; });
    int ends = 0;
    // The ender only counts, so the test process keeps running after a disagree.
    setProgramEnder([&] { ++ends; });
    Start start(site->baseUrl());
    start.splash->loadStep();
    start.splash->show();
    if (how == "close")
      start.splash->close();
    else if (how == "Enter")
      QTest::keyClick(start.splash->cmdCancel, Qt::Key_Enter, Qt::KeypadModifier);
    else
      QTest::mouseClick(start.splash->cmdCancel, Qt::LeftButton);
    QCOMPARE(ends, 1);
    // The banner page written by loadStep is left behind: ending does no clean-up.
    QVERIFY(QFile::exists(start.path("iFrame_page.html")));
    QVERIFY(!start.main->isVisible());
  }
};

QTEST_MAIN(DisclaimerTest)
#include "disclaimer_test.moc"
