// The banner view's profile, page settings and request guard.
#include "app/banner_view.hpp"

#include <unistd.h>

#include <QChildEvent>
#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace placewise {

namespace {

void setEnvironmentDefault(const char* name, const QByteArray& value) {
  if (!qEnvironmentVariableIsSet(name)) qputenv(name, value);
}

}  // namespace

// Settings the user's environment already makes are kept; engine flags are
// added to the user's own.
void configureBrowserEngine() {
  if (geteuid() == 0) setEnvironmentDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // An OpenGL driver (with a software one, its shader compiler) would cost
  // the program more memory than all its windows for a 460 by 60 banner.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  setEnvironmentDefault("QT_XCB_GL_INTEGRATION", "none");
  // The unsandboxed zygote serves helpers this view never starts; without
  // it the engine runs one process less. The sandboxed zygote and its
  // sandbox stay. The low-end mode keeps the renderer's caches small.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags += " --no-unsandboxed-zygote --enable-low-end-device-mode";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

bool isBannerFile(const QUrl& url, const QString& folder) {
  if (!url.isLocalFile() || folder.isEmpty() || url.hasQuery()) return false;
  const QFileInfo file(url.toLocalFile());
  static const QStringList names = {QStringLiteral("iFrame_page.html"), QStringLiteral("adsbase.html"),
                                    QStringLiteral("blank.html")};
  return names.contains(file.fileName()) &&
         QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QDir(folder).absolutePath());
}

// Blocks every request that is not for a banner file of the allowed folder:
// the view never reaches the network nor any other local file.
class BannerRequestGuard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  QString folder;
  int blocked = 0;

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (isBannerFile(info.requestUrl(), folder)) return;
    info.block(true);
    ++blocked;
  }
};

BannerView::BannerView(QWidget* parent)
    : QWebEngineView(parent),
      profile_(new QWebEngineProfile(this)),
      guard_(new BannerRequestGuard(profile_)),
      page_(nullptr) {
  profile_->setHttpCacheType(QWebEngineProfile::NoCache);  // local files only: nothing worth keeping
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile_->setUrlRequestInterceptor(guard_);
  page_ = new QWebEnginePage(profile_, this);
  QWebEngineSettings* s = page_->settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
  showOnWindowBackground();
  setPage(page_);
  setContextMenuPolicy(Qt::NoContextMenu);
  setFocusPolicy(Qt::NoFocus);
}

// The banner is a picture with nothing to type into or press: neither the
// view nor the engine's widget inside it takes the keyboard focus, so Tab
// passes the banner by.
void BannerView::childEvent(QChildEvent* event) {
  QWebEngineView::childEvent(event);
  if (event->type() != QEvent::ChildPolished) return;
  if (auto* inside = qobject_cast<QWidget*>(event->child())) inside->setFocusPolicy(Qt::NoFocus);
}

// The banner page paints its body in a colour of its own, which would show
// as a patch beside the window. The view paints it in the window's colour
// instead, through a script of ours in a world of its own (the page's own
// scripts stay off and cannot see it); the page file stays as written, and
// the framed banner keeps its own colours.
void BannerView::showOnWindowBackground() {
  const QString colour = palette().color(QPalette::Window).name();
  page_->setBackgroundColor(palette().color(QPalette::Window));
  QWebEngineScript script;
  script.setName(QStringLiteral("window background"));
  script.setInjectionPoint(QWebEngineScript::DocumentReady);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(QStringLiteral("if (document.body) document.body.style.backgroundColor = '%1';").arg(colour));
  page_->scripts().insert(script);
}

// The page must go before its profile.
BannerView::~BannerView() {
  delete page_;
  delete profile_;
}

void BannerView::showLocalPage(const QString& pagePath) {
  guard_->folder = QFileInfo(pagePath).absolutePath();
  setUrl(QUrl::fromLocalFile(pagePath));
}

int BannerView::blockedRequests() const { return guard_->blocked; }

}  // namespace placewise
