// Shared set-up of the race view tests and benchmarks: the real main window
// in a temporary application folder, pointed at a stand-in service on a free
// loopback port, with the connection probe forced on; and the runner and tip
// rows the window shows or should show.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop_services.hpp"
#include "app/frmParser.hpp"
#include "demo/generator.hpp"
#include "demo/server.hpp"
#include "tests/support/window_paints.hpp"
#include "tips/runner_rows.hpp"
#include "tips/tip_engine.hpp"

namespace placewise::raceview_testing {

using namespace std::chrono;

// A fixed day, so every run sees the same meetings.
inline const demo::Date kRaceDay{year{2026}, month{3}, day{14}};

inline QStringList texts(const RunnerRow& row) {
  return {QString::fromStdU16String(row.rowText), QString::fromStdU16String(row.form),
          QString::fromStdU16String(row.horseName), QString::fromStdU16String(row.jockey),
          QString::fromStdU16String(row.weight), QString::fromStdU16String(row.barrier)};
}

inline QStringList texts(const TipRow& row) {
  return {QString::fromStdU16String(row.tip), QString::fromStdU16String(row.horseName),
          QString::fromStdU16String(row.win)};
}

template <class Row>
QList<QStringList> texts(const std::vector<Row>& rows) {
  QList<QStringList> out;
  for (const Row& row : rows) out << texts(row);
  return out;
}

inline QList<QStringList> shownRows(const QTreeWidget* list) {
  QList<QStringList> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QStringList row;
    for (int column = 0; column < list->columnCount(); ++column) row << list->topLevelItem(i)->text(column);
    rows << row;
  }
  return rows;
}

// The runner rows of a generated race, as the scanner stores its runners and
// the shared row building turns them into runner list rows.
inline std::vector<RunnerRow> expectedRunnerRows(const demo::Race& race) {
  std::vector<RunnerRow> rows;
  for (const demo::Runner& runner : race.runners) {
    const std::array<Text, 9> f = demo::scannedRunnerFields(runner);
    rows.push_back(runnerRow(RunnerRecord{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]}));
  }
  return rows;
}

// Every control enabled ("Meeting Tips" when races are listed), the
// window painting and the normal pointer: the busy state was left.
inline void verifyIdle(frmParser& window) {
  placewise::testing::verifyPaints(window);
  if (QTest::currentTestFailed()) return;
  for (const QWidget* w : window.findChildren<QWidget*>())
    if (w != window.cmdMeetingTips) QVERIFY2(w->isEnabled(), qPrintable("disabled: " + w->objectName()));
  QCOMPARE(window.cmdMeetingTips->isEnabled(), window.lstRaceName->topLevelItemCount() > 0);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

// A double-click at a point of a list's rows area as the windowing system
// delivers it: press, release, press, release, from which the toolkit makes
// the double-click.
inline void doubleClickAt(QTreeWidget* list, QPoint inViewport) {
  QWidget* viewport = list->viewport();
  QTest::mouseDClick(viewport->window()->windowHandle(), Qt::LeftButton, {},
                     viewport->mapTo(viewport->window(), inViewport));
}

inline void doubleClickItem(QTreeWidget* list, QTreeWidgetItem* item) {
  list->scrollToItem(item);
  doubleClickAt(list, list->visualItemRect(item).center());
}

// The first date from kRaceDay on whose first meeting a race is named
// "... Stakes", and that race's place in the meeting.
inline std::pair<demo::Date, int> dayWithStakesRaceInFirstMeeting() {
  for (int offset = 0; offset < 400; ++offset) {
    const demo::Date date{sys_days{kRaceDay} + days{offset}};
    const demo::RaceDay day = demo::generateDay(date);
    const auto& races = day.meetings.front().races;
    for (std::size_t i = 0; i < races.size(); ++i)
      if (races[i].raceName.find(u"Stakes") != Text::npos) return {date, static_cast<int>(i)};
  }
  return {kRaceDay, 0};
}

struct RaceViewSession {
  QTemporaryDir appDir;
  demo::DemoServer server;
  demo::RaceDay day;
  frmParser window;

  explicit RaceViewSession(demo::Date today = kRaceDay, demo::PageLayout layout = demo::PageLayout::Served) {
    demo::ServerOptions options;
    options.today = today;
    options.layout = layout;
    server.start(options);
    day = demo::generateDay(server.today());
    window.appFolder = appDir.path();
    window.serviceBaseUrl = QString::fromStdString(server.baseUrl());
    window.siteBaseUrl = QString::fromStdString(server.siteBaseUrl());
    setConnectionProbe([] { return true; });
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
  }

  const demo::Meeting& firstMeeting() const { return day.meetings.front(); }

  // Clicks "Download Race Meetings"; true when a race list is on screen.
  bool downloadMeetings() {
    QTest::mouseClick(window.cmdDownload, Qt::LeftButton);
    if (window.lstRaceName->topLevelItemCount() == 0)
      qWarning() << "the download listed no races; notice:" << window.lblNotice->text();
    return window.lstRaceName->topLevelItemCount() > 0;
  }

  // Double-clicks race row `row` (counted from 0); false when there is none.
  bool doubleClickRace(int row) {
    QTreeWidgetItem* race = window.lstRaceName->topLevelItem(row);
    if (!race) return false;
    doubleClickItem(window.lstRaceName, race);
    return true;
  }

  // The race page's document title, as served.
  QString pageTitle(const demo::Meeting& meeting, const demo::Race& race) const {
    const std::string page = demo::renderRacePage(day, meeting, race);
    const auto start = page.find("<TITLE>") + 7;
    const std::string title = page.substr(start, page.find("</TITLE>") - start);
    return QString::fromStdU16String(fromAnsi(title));
  }

  // Makes every race page request answer HTTP 500.
  void failRacePages() {
    demo::FaultSettings fault;
    fault.fault = demo::Fault::ServerError;
    fault.pathContains = "memdeliver";
    server.setFault(fault);
  }

  bool requested(const std::string& target) const {
    for (const demo::RequestRecord& r : server.requestLog())
      if (r.target == target) return true;
    return false;
  }

  // Serves `race` of `meeting` from a saved page through a second service
  // that replays `dir`, and points the window at it.
  void serveRaceFrom(demo::DemoServer& replay, const QString& dir, const demo::Meeting& meeting,
                     const demo::Race& race) {
    const std::filesystem::path root(dir.toStdString());
    const auto file = demo::replayFilePath(
        root, "/cgi-bin/qmr/memdeliver.pl/" + meeting.code + std::to_string(race.number) + ".htm", "qmr3");
    QVERIFY(file);
    std::filesystem::create_directories(file->parent_path());
    std::ofstream(*file, std::ios::binary) << demo::renderRacePage(day, meeting, race);
    demo::ServerOptions options;
    options.dataDir = root;
    replay.start(options);
    window.serviceBaseUrl = QString::fromStdString(replay.baseUrl());
  }
};

// Runs `answer` on the next modal dialog of type Dialog once it is open.
template <class Dialog>
void whenDialogOpens(std::function<void(Dialog*)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      poll->deleteLater();
      poll->stop();
      answer(dialog);
    }
  });
  poll->start(20);
}

inline QList<QStringList> shownRunnerRows(const frmParser& window) { return shownRows(window.lstRaces); }
inline QList<QStringList> shownTipRows(const frmParser& window) { return shownRows(window.lstResults); }

}  // namespace placewise::raceview_testing
