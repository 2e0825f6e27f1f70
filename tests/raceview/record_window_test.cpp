// The record window against the stand-in service: races kept as the race
// view and the meeting tips window show them; results imported through the
// window (its figures then those of placewise-cli record --json), typed by
// hand and fetched; a race's details on a double-click; and the exports.
#include "app/record_window.hpp"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <QtTest>
#include <sys/stat.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/meeting_tips_window.hpp"
#include "app/rating_breakdown.hpp"
#include "app/record_dialogs.hpp"
#include "app/report_export.hpp"
#include "demo/results.hpp"
#include "raceview_test_support.hpp"
#include "record_window_support.hpp"
#include "record/race_details.hpp"
#include "record/race_table.hpp"
#include "record/record_store.hpp"
#include "record/record_numbers.hpp"
#include "record/record_writer.hpp"
#include "service/addresses.hpp"
#include "tests/record/record_test_support.hpp"
#include "tests/support/cli_process.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

// "4 7=1 9" with the dividends, as a results CSV row gives a drawn result.
std::string csvRow(const std::string& meeting, const demo::Race& race, const demo::RaceResult& result) {
  std::string placings, places;
  for (std::size_t i = 0; i < result.placings.size(); ++i) {
    const demo::Placing& p = result.placings[i];
    const bool tied = i > 0 && p.place == result.placings[i - 1].place;
    placings += (i == 0 ? "" : tied ? "=" : " ") + std::to_string(p.runnerNo);
    if (p.placeCents > 0) places += (places.empty() ? "" : " ") + std::to_string(p.placeCents / 100.0);
  }
  return "2026-03-14," + meeting + "," + std::to_string(race.number) + ",\"" + placings + "\"," +
         std::to_string(result.starters) + "," + std::to_string(result.placings.front().winCents / 100.0) + ",\"" +
         places + "\"\n";
}

// The summary placewise-cli record prints (a label and its figures apart
// by a tab, above a blank line and the breakdown) as the window writes it.
QStringList cliSummary(const std::string& tsv) {
  QStringList lines;
  for (const QString& line : QString::fromStdString(tsv).split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("Breakdown\t"))) break;
    lines << QString(line).replace(QLatin1Char('\t'), QStringLiteral(": "));
  }
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// Answers the next file dialog with `path`, typed as a user would.
void chooseFile(const QString& path) {
  whenDialogOpens<QFileDialog>([path](QFileDialog* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString summaryLine(const RecordWindow& record, const QString& start) {
  for (const QString& line : record.lblSummary->text().split(QLatin1Char('\n')))
    if (line.startsWith(start)) return line;
  return {};
}

// Downloads the meetings and views the first three races, each recorded in
// `file` once the call returns.
bool viewThreeRacesRecorded(RaceViewSession& s, const std::filesystem::path& file) {
  s.window.startRecording(file);
  if (!s.downloadMeetings()) return false;
  for (int row = 0; row < 3; ++row)
    if (!s.doubleClickRace(row)) return false;
  s.window.recording.writer()->waitUntilWritten();
  return true;
}

}  // namespace

class RecordWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setConnectionProbe({}); }

  // Three races viewed, then their results imported with "Import results…":
  // the figures change from none to those placewise-cli record --json gives.
  void importedResultsGiveTheFiguresOfTheCommandLine() {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
    RaceViewSession s;
    QVERIFY(viewThreeRacesRecorded(s, file));

    QTest::keyClick(&s.window, Qt::Key_R, Qt::ControlModifier);
    auto* record = s.window.findChild<RecordWindow*>(QStringLiteral("frmRecord"));
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    waitUntilIdle(*record);
    QCOMPARE(record->tblRaces->model()->rowCount(), 3);
    QCOMPARE(summaryLine(*record, "Races with results"),
             QStringLiteral("Races with results: 0, too few races to judge (100 are needed)"));

    const demo::Meeting& meeting = s.firstMeeting();
    std::string csv = "date,meeting,race,placings,starters,win,place\n";
    for (int r = 0; r < 3; ++r)
      csv += csvRow("m" + meeting.code, meeting.races[r], demo::raceResult(kRaceDay, meeting, meeting.races[r]));
    writeText(folder.filePath("results.csv"), csv);
    chooseFile(folder.filePath("results.csv"));
    QTest::mouseClick(record->btnImport, Qt::LeftButton);
    waitUntilIdle(*record);
    QCOMPARE(record->lblNotice->text(),
             QStringLiteral("results.csv: Imported 3 results: 3 new or changed, 0 unchanged."));
    QVERIFY(summaryLine(*record, "Races with results").startsWith(QStringLiteral("Races with results: 3, ")));

    const std::filesystem::path config = folder.filePath("config").toStdString();
    std::filesystem::create_directories(config / "placewise");
    std::ofstream(config / "placewise/placewise.conf") << "RecordFile=" << file.string() << "\n";
    const auto cli = [&](const std::vector<std::string>& args) {
      const testing::CliOutcome outcome = testing::runProgram(PLACEWISE_CLI, args, folder.path().toStdString(),
                                                              {"XDG_CONFIG_HOME=" + config.string()});
      return outcome.status == 0 ? outcome.out : "exit status " + std::to_string(outcome.status);
    };
    QCOMPARE(record->lblSummary->text().split(QLatin1Char('\n')), cliSummary(cli({"--tsv", "record"})));
    const nlohmann::json json = nlohmann::json::parse(cli({"--json", "record"}));
    QCOMPARE(json["racesWithResults"].get<int>(), 3);
    QCOMPARE(json["figures"]["anyTipPlaced"]["hits"].get<int>(), record->report().figures.anyTipPlaced.hits);
    QVERIFY(record->chtProfit->chart() != nullptr);
  }

  // The first race viewed in the race view, then the whole meeting in the
  // meeting tips window: every race tipped there is kept once, with the
  // runners and tips that window shows.
  void meetingTipsWindowRecordsWhatItShows() {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
    RaceViewSession s;
    s.window.startRecording(file);
    QVERIFY(s.downloadMeetings());
    QVERIFY(s.doubleClickRace(0));
    QTest::mouseClick(s.window.cmdMeetingTips, Qt::LeftButton);
    auto* tips = s.window.findChild<MeetingTipsWindow*>();
    QVERIFY(tips);
    QVERIFY(QTest::qWaitFor([&] { return !tips->isLoading(); }, 20'000));
    s.window.recording.writer()->waitUntilWritten();

    RecordStore record(file);
    const std::vector<RaceLine> lines = record.raceLines({});
    int tipped = 0;
    for (const SheetRace& race : tips->sheet().meetings.front().races) {
      if (race.report.tips.size() != 3) continue;
      ++tipped;
      const int raceNo = leadingNumber(race.listing.raceNo);
      const std::optional<long long> id = record.findRace("2026-03-14", toUtf8(race.listing.link), raceNo);
      QVERIFY2(id, qPrintable(QStringLiteral("race %1 not kept").arg(raceNo)));
      const RecordedRace kept = *record.race(*id);
      QCOMPARE(texts(kept.race.report.tips), texts(race.report.tips));
      QCOMPARE(texts(kept.race.report.runners), texts(race.report.runners));
      QVERIFY(kept.race.report.breakdown == race.report.breakdown);
    }
    QVERIFY(tipped >= 3);
    QCOMPARE(static_cast<int>(lines.size()), tipped);

    QTest::mouseClick(tips->cmdRecord, Qt::LeftButton);
    auto* window = s.window.findChild<RecordWindow*>(QStringLiteral("frmRecord"));
    QVERIFY(window);
    waitUntilIdle(*window);
    QCOMPARE(window->tblRaces->model()->rowCount(), tipped);
  }

  // "Fetch results" against a service that publishes none, one that cannot
  // be reached, one whose race day is not over, and one a day later: a
  // plain outcome each time, the busy state left, and the results kept in
  // the end. A window closed during a fetch ends it.
  void fetchesTheResultsOfPastRaces() {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
    RaceViewSession s;
    QVERIFY(viewThreeRacesRecorded(s, file));
    demo::DemoServer nextDay;
    demo::ServerOptions options;
    options.today = demo::Date{sys_days{kRaceDay} + days{1}};
    nextDay.start(options);

    // Closed while a results page is held open: busy until then, and the
    // fetch is abandoned with the window, nothing kept.
    demo::FaultSettings hold;
    hold.fault = demo::Fault::HoldOpen;
    hold.pathContains = "results.pl";
    nextDay.setFault(hold);
    auto* closing = new RecordWindow(file, {nextDay.baseUrl(), std::string(kDefaultResultsPath)});
    closing->show();
    QTest::mouseClick(closing->btnFetchResults, Qt::LeftButton);
    QTest::qWait(200);
    QVERIFY(closing->isFetching());
    QVERIFY(!closing->btnFetchResults->isEnabled());
    QCOMPARE(closing->cursor().shape(), Qt::BusyCursor);
    delete closing;
    nextDay.setFault({});
    demo::DemoServer stopped;
    stopped.start();
    const std::string down = stopped.baseUrl();
    stopped.stop();

    struct Case {
      ResultsService service;
      QString notice;
      int withResults;
    } cases[] = {
        {{}, QStringLiteral("No results fetched: the service publishes no results pages"), 0},
        {{down, std::string(kDefaultResultsPath)},
         QStringLiteral("No results fetched: the service cannot be reached (no connection to the service) at %1.")
             .arg(QString::fromStdString(down)),
         0},
        {{s.server.baseUrl(), std::string(kDefaultResultsPath)},
         QStringLiteral("Fetched 0 of 3 races without results; 3 not published, 0 failed, 0 unreadable."), 0},
        {{nextDay.baseUrl(), std::string(kDefaultResultsPath)},
         QStringLiteral("Fetched 3 of 3 races without results; 0 not published, 0 failed, 0 unreadable."), 3},
    };
    for (const Case& c : cases) {
      RecordWindow record(file, c.service);
      record.show();
      QSignalSpy ended(&record, &RecordWindow::fetchEnded);
      QTest::mouseClick(record.btnFetchResults, Qt::LeftButton);
      if (!c.service.baseUrl.empty()) QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20'000);
      QVERIFY2(record.lblNotice->text().startsWith(c.notice), qPrintable(record.lblNotice->text()));
      waitUntilIdle(record);
      verifyNotBusy(record);
      QCOMPARE(record.report().racesWithResults, c.withResults);
    }
    const demo::Meeting& meeting = s.firstMeeting();
    RecordStore store(file);
    const RaceLine first = store.raceLines({}).front();
    QCOMPARE(first.result->starters, demo::raceResult(kRaceDay, meeting, meeting.races[0]).starters);
  }

  // A double-click shows the race from the record: its runners with their
  // breakdown, the tips as first shown and, when they changed, as last shown.
  void doubleClickShowsTheRecordedRace() {
    QTemporaryDir folder;
    const std::filesystem::path file = handMadeRecord(folder);
    RecordWindow record(file);
    record.show();
    QVERIFY(QTest::qWaitForWindowExposed(&record));
    waitUntilIdle(record);
    RecordStore store(file);
    const RecordedRace race = *store.race(store.raceLines({})[1].id);
    QTableView* table = record.tblRaces;
    const QPoint cell = table->visualRect(table->model()->index(1, 1)).center();
    QTest::mouseDClick(record.windowHandle(), Qt::LeftButton, {}, table->viewport()->mapTo(&record, cell));
    RecordRaceDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = record.findChild<RecordRaceDialog*>()));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->breakdown->model()->rowCount(), static_cast<int>(race.race.report.runners.size()));
    QCOMPARE(dialog->lblFirstTips->text(), "Tips as first shown: " + QString::fromStdString(tipsLine(race.firstTips)));
    QVERIFY(dialog->lblLatestTips->isVisible());
    QCOMPARE(dialog->lblLatestTips->text(),
             "Tips as last shown: " + QString::fromStdString(tipsLine(race.race.report.tips)));
    QCOMPARE(dialog->lblResult->text(), QStringLiteral("Result: no result yet"));
    // The rank by rating stands under the result: its column is named for
    // what it is.
    const QAbstractItemModel* runners = dialog->breakdown->model();
    QCOMPARE(runners->headerData(RatingBreakdownModel::RatingRank, Qt::Horizontal).toString(),
             QStringLiteral("Rating rank"));
    QVERIFY(runners->headerData(RatingBreakdownModel::RatingRank, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("Not where it finished")));
  }

  // An empty record, one race with a result, and 100 races: every figure a
  // number or "-", every column saying what it counts, and below 100 races
  // the summary, the breakdown and both charts greyed and saying so.
  void smallRecordsAreGreyedAndSaidToBeTooFew() {
    struct Case {
      int races;
      bool tooFew;
    } cases[] = {{0, true}, {1, true}, {100, false}};
    for (const Case& c : cases) {
      QTemporaryDir folder;
      const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
      {
        RecordStore store(file);
        for (int k = 0; k < c.races; ++k) {
          const std::string date = "2026-11-" + std::to_string(k / 10 + 10);
          const long long id = store.recordRace(testing::shownRace(date, k % 10 + 1));
          store.addResult(id, {{{1}, {2}, {3}}, 8, {2.0}, {1.2, 1.3, 1.4}});
        }
      }
      RecordWindow record(file);
      record.show();
      QVERIFY(QTest::qWaitForWindowExposed(&record));
      waitUntilIdle(record);
      QCOMPARE(record.report().racesWithResults, c.races);
      const QBrush greyed = QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
      QCOMPARE(record.lblSummary->palette().brush(QPalette::WindowText) == greyed, c.tooFew);
      QStringList texts = record.lblSummary->text().split(QLatin1Char('\n'));
      const QAbstractItemModel* breakdown = record.tblBreakdown->model();
      const QAbstractItemModel* races = record.tblRaces->model();
      for (const QAbstractItemModel* table : {breakdown, races})
        for (int column = 0; column < table->columnCount(); ++column)
          QVERIFY(!table->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
      QCOMPARE(breakdown->rowCount(), c.races == 0 ? 4 : 16);
      for (int row = 0; row < breakdown->rowCount(); ++row) {
        QCOMPARE(breakdown->index(row, 0).data(Qt::ForegroundRole).value<QBrush>() == greyed, c.tooFew);
        for (int column = 0; column < breakdown->columnCount(); ++column)
          texts << breakdown->index(row, column).data().toString();
      }
      for (const QChartView* chart : {record.chtProfit, record.chtStrikeRate})
        QCOMPARE(chart->chart()->title().contains(QStringLiteral("too few races to judge")), c.tooFew);
      for (const QString& text : texts)
        for (const char* bad : {"nan", "inf"}) QVERIFY2(!text.contains(QLatin1String(bad)), qPrintable(text));
    }
  }

  // Placings typed by hand: refused plainly while wrong, nothing kept; kept
  // and shown in the table once right.
  void placingsTypedByHand() {
    QTemporaryDir folder;
    const std::filesystem::path file = handMadeRecord(folder);
    RecordWindow record(file);
    record.show();
    struct Case {
      const char* placings;
      const char* starters;
      const char* place;
      QString problem;  // empty: kept
    } cases[] = {
        {"4 x 1", "8", "", QStringLiteral("Not kept: placings: \"x\" is not a runner number")},
        {"4 12 1", "8", "", QStringLiteral("Not kept: The result is refused: runner 12 is not in the race")},
        {"4 7=1", "eight", "", QStringLiteral("Not kept: starters \"eight\" is not a number of runners")},
        {"4 7=1", "8", "1.5 2 x", QStringLiteral("Not kept: place dividends")},
        {"4 7=1", "8", "1.5 2 2.4", {}},
    };
    waitUntilIdle(record);
    for (const Case& c : cases) {
      record.enterResult(0);
      QPointer<ResultEntryDialog> dialog;
      QTRY_VERIFY((dialog = record.findChild<ResultEntryDialog*>()));
      dialog->txtPlacings->setText(QString::fromLatin1(c.placings));
      dialog->txtStarters->setText(QString::fromLatin1(c.starters));
      dialog->txtPlaceDividends->setText(QString::fromLatin1(c.place));
      QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
      QTRY_VERIFY(!dialog || !dialog->isWriting());
      RecordStore store(file);
      const std::optional<RaceResult> kept = store.race(store.raceLines({})[0].id)->result;
      if (!c.problem.isEmpty()) {
        QVERIFY2(dialog->lblProblem->text().startsWith(c.problem), qPrintable(dialog->lblProblem->text()));
        QVERIFY(dialog->isVisible());
        QVERIFY(!kept);
        dialog->reject();
        QTRY_VERIFY(!record.findChild<ResultEntryDialog*>());
        continue;
      }
      QTRY_VERIFY(!record.findChild<ResultEntryDialog*>());
      waitUntilIdle(record);
      QCOMPARE(kept, (RaceResult{{{4}, {7, 1}}, 8, {}, {1.5, 2.0, 2.4}}));
      QCOMPARE(record.tblRaces->model()->index(0, RecordRacesModel::Finish).data().toString(), QStringLiteral("4 7=1"));
      QCOMPARE(record.report().racesWithResults, 1);
    }
  }

  // A bad row, a file too large, or a path that is no file (a FIFO with no
  // writer is not waited on) leaves the record as it was.
  void badCsvIsRefusedWhole() {
    QTemporaryDir folder;
    const std::filesystem::path file = handMadeRecord(folder);
    RecordWindow record(file);
    writeText(folder.filePath("bad.csv"),
              "date,meeting,race,placings,starters\n2026-12-01,M1,1,4 7 1,8\n2026-12-01,M1,3,4 7 1,8\n");
    QDir(folder.path()).mkdir(QStringLiteral("folder.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(folder.filePath("fifo.csv")).constData(), 0600) == 0);
    writeText(folder.filePath("large.csv"), "date,meeting,race,placings,starters\n");
    std::filesystem::resize_file(QFile::encodeName(folder.filePath("large.csv")).toStdString(), (64u << 20) + 1);
    struct Case {
      QString path, notice;
    } cases[] = {
        {folder.filePath("bad.csv"),
         QStringLiteral("Nothing of bad.csv was imported: line 3: no recorded race 2026-12-01 \"M1\" race 3.")},
        {folder.filePath("folder.csv"), QStringLiteral("Nothing imported: %1 is not a file.").arg(folder.filePath("folder.csv"))},
        {folder.filePath("fifo.csv"), QStringLiteral("Nothing imported: %1 is not a file.").arg(folder.filePath("fifo.csv"))},
        {folder.filePath("large.csv"),
         QStringLiteral("Nothing of large.csv was imported: line 1: the file is larger than 64 MiB.")},
    };
    for (const Case& c : cases) {
      record.importResultsFile(c.path);
      waitUntilIdle(record);
      QCOMPARE(record.lblNotice->text(), c.notice);
      QCOMPARE(record.report().racesWithResults, 0);
      QCOMPARE(RecordStore(file).racesWithoutResults({}).size(), std::size_t{2});
    }
  }

  // The table as CSV, formula cells guarded; the report as a picture and
  // as a PDF; a file that cannot be written says so.
  void exports() {
    QTemporaryDir folder;
    const std::filesystem::path file = handMadeRecord(folder);
    RecordWindow record(file);
    record.show();
    QVERIFY(QTest::qWaitForWindowExposed(&record));
    waitUntilIdle(record);
    chooseFile(folder.filePath("races.csv"));
    QTest::mouseClick(record.btnExportCsv, Qt::LeftButton);
    const QString unwritable = folder.filePath("no such folder/out");
    struct Case {
      void (RecordWindow::*write)(const QString&);
      QString path;
      QByteArray starts;  // empty: the write fails
    } cases[] = {
        {&RecordWindow::exportReportTo, folder.filePath("report.png"), "\x89PNG"},
        {&RecordWindow::exportReportTo, folder.filePath("report.pdf"), "%PDF"},
        {&RecordWindow::exportCsvTo, unwritable + ".csv", {}},
        {&RecordWindow::exportReportTo, unwritable + ".pdf", {}},
    };
    for (const Case& c : cases) {
      (record.*c.write)(c.path);
      if (c.starts.isEmpty()) {
        QVERIFY2(record.lblNotice->text().contains(QStringLiteral("could not be saved as ") + c.path + ": the folder"),
                 qPrintable(record.lblNotice->text()));
        QVERIFY(!QFile::exists(c.path));
        continue;
      }
      QVERIFY2(readAll(c.path).startsWith(c.starts), qPrintable(c.path + ": " + record.lblNotice->text()));
    }
    const QByteArray csv = readAll(folder.filePath("races.csv"));
    QCOMPARE(csv.toStdString(), racesCsv(RecordStore(file).raceLines({}), {}));
    QVERIFY(csv.contains("'=SUM(1)"));

    // The picture keeps a plain margin round the heading and the report.
    const QImage png(folder.filePath("report.png"));
    QVERIFY(png.width() > record.chtProfit->width() + record.chtStrikeRate->width() + 48);
    QVERIFY(png.height() > record.chtProfit->height() + 48);
    for (int x = 0; x < png.width(); x += 7) QCOMPARE(png.pixel(x, 12), png.pixel(0, 0));
    for (int y = 0; y < png.height(); y += 7) QCOMPARE(png.pixel(png.width() - 12, y), png.pixel(0, 0));

    // A breakdown's track name too long for its column is cut to it, never
    // into the next column.
    const QFontMetrics metrics{QFont()};
    const QList<QStringList> rows = {{"Group", "Races", "Profit"}, {"MOONEE VALLEY GARDENS", "10", "-12.40"}};
    const TableColumns columns = tableColumns(metrics, rows, metrics.horizontalAdvance("MOONEE VALLEY 10 -12.40"));
    for (const QStringList& row : rows)
      for (int c = 0; c < row.size(); ++c) {
        QVERIFY(metrics.horizontalAdvance(cellInColumn(metrics, row[c], columns.width[c])) <= columns.width[c]);
        if (c + 1 < row.size()) QVERIFY(columns.left[c] + columns.width[c] < columns.left[c + 1]);
      }
    QCOMPARE(cellInColumn(metrics, "10", columns.width[1]), QStringLiteral("10"));
  }
};

QTEST_MAIN(RecordWindowTest)
#include "record_window_test.moc"
