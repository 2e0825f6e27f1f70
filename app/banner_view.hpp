// The main window's banner view: a plain web view on a private, memory-only
// profile that loads nothing but the banner files in one local folder.
#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineProfile;
class QWebEnginePage;

namespace placewise {

class BannerRequestGuard;

// Process-wide settings of the browser engine for one small local page;
// called before the application object is made. Drawing is in software
// (no graphics driver is loaded for it), the engine starts no unsandboxed
// helper of its own and keeps its caches small. The sandbox stays on,
// except as root, where it cannot start.
void configureBrowserEngine();

// True for a local file directly in `folder` named iFrame_page.html,
// adsbase.html or blank.html; false for everything else.
bool isBannerFile(const QUrl& url, const QString& folder);

class BannerView : public QWebEngineView {
  Q_OBJECT
 public:
  explicit BannerView(QWidget* parent = nullptr);
  ~BannerView() override;

  // Offline navigation to a banner page on disk: scripts off, and every
  // request other than the banner files in the page's own folder is blocked.
  void showLocalPage(const QString& pagePath);

  // Requests blocked so far (for tests and diagnostics).
  int blockedRequests() const;

 protected:
  void childEvent(QChildEvent* event) override;

 private:
  void showOnWindowBackground();

  QWebEngineProfile* profile_;
  BannerRequestGuard* guard_;
  QWebEnginePage* page_;
};

}  // namespace placewise
