// The system's ways of ending the program each reach the program's end
// function once, from the event loop; the program's own quit does not.
#include <QSpontaneKeyEvent>
#include <QtTest>
#include <csignal>

#include "app/system_end.hpp"

using namespace placewise;

class SystemEndTest : public QObject {
  Q_OBJECT

 private slots:
  void systemRequestsReachTheEnd() {
    const struct {
      const char* name;
      std::function<void()> request;
      int ends;
    } cases[] = {
        {"SIGTERM", [] { ::raise(SIGTERM); }, 1},
        {"SIGHUP", [] { ::raise(SIGHUP); }, 1},
        {"SIGINT", [] { ::raise(SIGINT); }, 1},
        {"session end",
         [] {
           // As the windowing system delivers it: marked spontaneous.
           QEvent quit(QEvent::Quit);
           QSpontaneKeyEvent::setSpontaneous(&quit);
           qApp->notify(qApp, &quit);
         },
         1},
        {"the program's own quit",
         [] {
           QEvent quit(QEvent::Quit);
           QCoreApplication::sendEvent(qApp, &quit);
         },
         0},
    };
    for (const auto& c : cases) {
      int ends = 0;
      SystemEndWatch watch([&] { ++ends; });
      c.request();
      QTest::qWait(50);
      QVERIFY2(ends == c.ends, c.name);
    }
  }
};

QTEST_MAIN(SystemEndTest)
#include "system_end_test.moc"
