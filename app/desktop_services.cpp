// Connection probe, file test, browser hand-over and per-window set-up.
#include "app/desktop_services.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QUrl>

#include "app/fonts.hpp"
#include "service/addresses.hpp"

namespace placewise {

namespace {

// True when some interface other than loopback is both up and running and has at least one
// address.
bool systemReportsConnection() {
  const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if ((iface.flags() & wanted) != wanted) continue;
    if (iface.flags() & QNetworkInterface::IsLoopBack) continue;
    if (!iface.addressEntries().isEmpty()) return true;
  }
  return false;
}

// A base URL naming a loopback host counts as reachable even when no other interface is up.
bool reachable(const QString& baseUrl) {
  return namesLoopbackHost(baseUrl.toStdString()) || systemReportsConnection();
}

void openWithDesktop(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

// Function-local statics hold the current probe and opener, so a replacement set through the
// setters is kept for every later call.
std::function<bool(const QString&)>& connectionProbe() {
  static std::function<bool(const QString&)> probe = reachable;
  return probe;
}

std::function<void(const QString&)>& browserOpener() {
  static std::function<void(const QString&)> opener = openWithDesktop;
  return opener;
}

}  // namespace

bool isConnected() { return connectionProbe()(QString()); }

bool isConnectedTo(const QString& baseUrl) { return connectionProbe()(baseUrl); }

// Hidden files and anything that is not a regular file count as absent.
bool fileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.isFile() && !info.isHidden();
}

void openInBrowser(const QString& url) { browserOpener()(url); }

void initCommonControls() { registerProgramFonts(); }

// An empty function restores the default probe. A given probe ignores the base URL, so isConnected
// and isConnectedTo then agree.
void setConnectionProbe(std::function<bool()> probe) {
  if (probe) connectionProbe() = [probe = std::move(probe)](const QString&) { return probe(); };
  else connectionProbe() = reachable;
}

void setBrowserOpener(std::function<void(const QString&)> opener) {
  browserOpener() = opener ? std::move(opener) : openWithDesktop;
}

}  // namespace placewise
