// Prints the start-up figures of the disclaimer: time from process start to
// the disclaimer on screen and to the end of the banner step behind it
// (banner served on loopback), and the memory of the program with the banner shown, summed
// over the program's process and the browser's helper processes.
#include <httplib.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/banner_view.hpp"
#include "app/frmParser.hpp"
#include "app/frmSplash.hpp"
#include "app/program_style.hpp"

namespace {

// Milliseconds since this process was created, from the kernel's start time.
double msSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
  }
  const double startSec = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - startSec) * 1000.0;
}

long statusField(const QString& pid, const char* key) {
  QFile f("/proc/" + pid + "/status");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
  return 0;
}

// A field of the process's memory summary: "Pss:" (its proportional set),
// "Pss_Anon:" (the part of it that is the process's own data, not mapped
// files such as the libraries).
long rollupKb(const QString& pid, const char* key) {
  QFile f("/proc/" + pid + "/smaps_rollup");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
  return 0;
}

QString parentOf(const QString& pid) {
  QFile f("/proc/" + pid + "/stat");
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = f.readAll();
  return QString::fromLatin1(text.mid(text.lastIndexOf(')') + 2).split(' ').value(1));
}

// The program itself, or the browser engine's role for a helper process
// (renderer, zygote, GPU, utility), from its command line.
QString processRole(const QString& pid) {
  if (pid == QString::number(getpid())) return QStringLiteral("program");
  QFile f("/proc/" + pid + "/cmdline");
  if (!f.open(QIODevice::ReadOnly)) return pid;
  for (const QByteArray& arg : f.readAll().split('\0'))
    if (arg.startsWith("--type=")) return QString::fromLatin1(arg.mid(7));
  return QStringLiteral("helper");
}

// This process and every process below it.
QStringList processTree() {
  const QString self = QString::number(getpid());
  QStringList tree{self};
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    if (pid.toLong() <= 0 || pid == self) continue;
    for (QString up = parentOf(pid); !up.isEmpty() && up != "0" && up != "1"; up = parentOf(up))
      if (up == self) {
        tree << pid;
        break;
      }
  }
  return tree;
}

}  // namespace

int main(int argc, char** argv) {
  placewise::configureBrowserEngine();

  httplib::Server site;
  site.Get("/site/adsbase.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body bgcolor=\"#1E5A3C\">\r\n<font color=\"white\">Placewise tips</font>\r\n</body></html>",
                    "text/html");
  });
  const int port = site.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { site.listen_after_bind(); });

  QApplication app(argc, argv);
  placewise::useProgramStyle();
  const double appReadyMs = msSinceProcessStart();
  QTemporaryDir folder;
  std::unique_ptr<placewise::frmParser> mainWindow;
  auto* splash = new placewise::frmSplash([&]() -> placewise::frmParser& {
    if (!mainWindow) mainWindow = std::make_unique<placewise::frmParser>();
    return *mainWindow;
  });
  splash->appFolder = folder.path();
  splash->siteBaseUrl = QString("http://127.0.0.1:%1/site/").arg(port);
  // As the program starts: the disclaimer on screen first, the banner step
  // behind it.
  splash->show();
  while (!splash->windowHandle() || !splash->windowHandle()->isExposed()) QApplication::processEvents();
  const double shownMs = msSinceProcessStart();
  splash->loadStep();
  const double loadedMs = msSinceProcessStart();

  QSignalSpy loaded(mainWindow->WebBrowser1, &QWebEngineView::loadFinished);
  splash->cmdOK->click();
  loaded.wait(10000);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 50);

  long hwm = 0, pss = 0, anon = 0;
  const QStringList tree = processTree();
  QStringList perProcess;
  for (const QString& pid : tree) {
    hwm += statusField(pid, "VmHWM:");
    pss += rollupKb(pid, "Pss:");
    anon += rollupKb(pid, "Pss_Anon:");
    perProcess << QString("  %1: peak RSS %2 MiB, proportional set %3 MiB (own data %4 MiB)")
                      .arg(processRole(pid))
                      .arg(statusField(pid, "VmHWM:") / 1024.0, 0, 'f', 1)
                      .arg(rollupKb(pid, "Pss:") / 1024.0, 0, 'f', 1)
                      .arg(rollupKb(pid, "Pss_Anon:") / 1024.0, 0, 'f', 1);
  }
  std::printf("disclaimer shown after %.0f ms from process start (target 800 ms): toolkit ready at %.0f ms; "
              "banner step and main window done behind it at %.0f ms\n",
              shownMs, appReadyMs, loadedMs);
  std::printf("banner shown: %lld processes, peak RSS summed %.1f MiB, proportional set now %.1f MiB "
              "(own data %.1f MiB, the rest shared libraries) (target 250 MiB)\n",
              static_cast<long long>(tree.size()), hwm / 1024.0, pss / 1024.0, anon / 1024.0);
  for (const QString& line : perProcess) std::printf("%s\n", qPrintable(line));

  site.stop();
  serving.join();
  return 0;
}
