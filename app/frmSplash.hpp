// The disclaimer window: two sentences to accept before the main window
// opens, and the start-up banner step that runs while it loads.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "readers/text.hpp"
#include "service/settings.hpp"
#include "service/transfer.hpp"

namespace placewise {

class frmParser;

class frmSplash : public QWidget {
  Q_OBJECT
 public:
  // Loads the main window on first use and returns the same one after.
  using MainWindowLoader = std::function<frmParser&()>;

  // Initialisation: common controls, controls, their layout. The window
  // stays hidden; the caller runs loadStep() and then shows it.
  // The site's base URL comes from `settings`; the working folder is this run's.
  explicit frmSplash(MainWindowLoader loadMainWindow, const Settings& settings = builtInSettings(),
                     QWidget* parent = nullptr);
  ~frmSplash() override;

  // Where the banner files live; the main window gets the same folder.
  QString appFolder;
  QString siteBaseUrl;  // ends with a slash

  // True while the load step runs (from showAndLoad on).
  bool bannerLoading = false;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QProgressBar* pgBar = nullptr;
  // The banner transfer's limits; each fetch runs on an object of its own.
  InternetTransfer inetIframe;

  // Load step: the banner step with bannerLoading set around it.
  void loadStep();
  // Shows the window and runs the load step once the window has been drawn
  // (or kLoadStepLatestMs after showing it, whichever comes first), so a
  // slow site never holds the disclaimer back. "I Agree" during the banner
  // step shows the main window at once; the banner comes in behind it.
  void showAndLoad();
  static constexpr int kLoadStepLatestMs = 1000;

  // Banner step: the banner page, pointing at blank.html, shown in the main
  // window's browser view; then the banner copy fetched and the page
  // pointed at it. Never passes a failure on.
  void downloadIframe();
  // Writes iFrame_page.html framing `filename`; failures throw.
  void createHTMLSource(const QString& filename);
  void startProgress(std::int16_t n);
  void stepProgress();

  void cmdOK_Click();      // "I Agree"
  void cmdCancel_Click();  // "I Disagree"

  // The main window, loaded on first use, with this window's folder.
  frmParser& mainWindow();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void createControls();
  void placeControls();
  void connectSignals();
  QString appFilePath(const QString& name) const;
  Text fetchBanner();
  void copyBanner(const Text& body);
  void showBannerPage();
  void pointBannerAt(const QString& filename);
  void queueLoadStep();
  void unload();

  MainWindowLoader loadMainWindow_;
  bool unloading_ = false;
  bool loadAwaitsDrawing_ = false;  // shown, load step not yet queued
  bool agreedWhileLoading_ = false;
};

// The body length as the banner's 16-bit progress count; a longer body
// throws std::overflow_error.
std::int16_t bannerCount(std::size_t length);

}  // namespace placewise
