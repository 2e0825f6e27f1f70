// The wait for work on another thread: the work's wake-up ends it without
// any other event, a deadline ends it when nothing wakes it, a stop wins,
// and wake-ups that come after the wait is gone do nothing.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/transfer_wait.hpp"

using namespace placewise;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Ends a wait that nothing else ends, as the application's quit does, so a
// missed wake-up fails the test instead of hanging it.
struct Watchdog {
  Watchdog() {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      fired = true;
      QCoreApplication::exit(1);
    });
    timer.start(20s);
  }
  QTimer timer;
  bool fired = false;
};

}  // namespace

class TransferWaitTest : public QObject {
  Q_OBJECT

 private slots:
  void anEndOnAnotherThreadWakesTheWait_data() {
    QTest::addColumn<int>("endAfterMs");
    QTest::newRow("ended before the wait") << 0;
    QTest::newRow("ends during the wait") << 100;
  }
  void anEndOnAnotherThreadWakesTheWait() {
    QFETCH(int, endAfterMs);
    TransferWait wait;
    Watchdog watchdog;
    std::atomic<bool> ended{false};
    std::thread work([&, wake = wait.wakeUp()] {
      std::this_thread::sleep_for(milliseconds(endAfterMs));
      ended = true;
      wake();
    });
    if (endAfterMs == 0) work.join();
    const bool result = wait.run([&] { return ended.load(); });
    if (work.joinable()) work.join();
    QVERIFY(!watchdog.fired);
    QVERIFY(result);
  }

  // Nothing wakes these waits: the deadline alone ends them, never early.
  void theDeadlineEndsAWaitNothingWakes_data() {
    QTest::addColumn<bool>("endsAtTheDeadline");
    QTest::newRow("counted as an end") << true;
    QTest::newRow("not counted as an end") << false;
  }
  void theDeadlineEndsAWaitNothingWakes() {
    QFETCH(bool, endsAtTheDeadline);
    TransferWait wait;
    Watchdog watchdog;
    const auto deadline = steady_clock::now() + 300ms;
    const bool result = wait.run([&] { return endsAtTheDeadline && steady_clock::now() >= deadline; }, {}, deadline);
    QVERIFY(!watchdog.fired);
    QVERIFY(steady_clock::now() >= deadline);
    QCOMPARE(result, endsAtTheDeadline);
  }

  void aStopWinsOverAnEndOfTheSameMoment() {
    TransferWait wait;
    Watchdog watchdog;
    bool ended = false, stopped = false;
    QTimer::singleShot(50, [&, wake = wait.wakeUp()] {
      ended = stopped = true;
      wake();
    });
    QVERIFY(!wait.run([&] { return ended; }, [&] { return stopped; }));
    QVERIFY(!watchdog.fired);
  }

  // The work keeps calling its wake-up while the wait ends and is dropped,
  // and after; each wait still ends by its work's end.
  void wakeUpsMayComeAtAnyTime() {
    for (int round = 0; round < 100; ++round) {
      std::atomic<bool> ended{false}, waitGone{false};
      std::function<void()> wake;
      bool result = false;
      std::thread work;
      {
        TransferWait wait;
        wake = wait.wakeUp();
        work = std::thread([&] {
          for (int i = 0; i < 200 || !waitGone; ++i) {
            if (i == 20) ended = true;
            wake();
          }
        });
        result = wait.run([&] { return ended.load(); });
      }
      waitGone = true;
      work.join();
      QCoreApplication::processEvents();
      QVERIFY2(result, qPrintable(QString::number(round)));
    }
  }
};

QTEST_MAIN(TransferWaitTest)
#include "transfer_wait_test.moc"
