// The file test of the desktop services.
#include <QtTest>

#include "app/desktop_services.hpp"
#include "app_test_support.hpp"

using namespace placewise;
using namespace placewise::testing;

class DesktopServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void fileExistsCases() {
    QTemporaryDir dir;
    writeFile(dir.filePath("ordinary.html"), "x");
    writeFile(dir.filePath(".hidden.html"), "x");
    QVERIFY(QDir(dir.path()).mkdir("folder.html"));
    QVERIFY(QFile::link(dir.filePath("ordinary.html"), dir.filePath("link.html")));
    const struct {
      QString path;
      bool exists;
    } cases[] = {
        {"", false},
        {dir.filePath("ordinary.html"), true},
        {dir.filePath("link.html"), true},
        {dir.filePath("folder.html"), false},
        {dir.filePath(".hidden.html"), false},
        {dir.filePath("missing.html"), false},
        {dir.filePath("missing-folder/ordinary.html"), false},
        {dir.filePath("ordinary.html/inside"), false},
        {dir.filePath(QString("ordinary.html") + QChar(0)), false},
    };
    for (const auto& c : cases) QVERIFY2(fileExists(c.path) == c.exists, qPrintable(c.path));
  }

  // A service on this machine needs no network: its check passes even on a
  // machine whose only interface up is loopback; other hosts ask the system.
  void connectionCheckForAnAddress() {
    QVERIFY(isConnectedTo("http://127.0.0.1:8642"));
    QVERIFY(isConnectedTo("http://localhost:8642/site/"));
    QCOMPARE(isConnectedTo("https://forms.example.net"), isConnected());
  }
};

QTEST_MAIN(DesktopServicesTest)
#include "desktop_services_test.moc"
