// The record window after three races viewed and their results imported:
// opened with Ctrl+R, it shows the figures placewise-cli record --json gives
// for the same record, and the three races in its table.
#include "app/record_window.hpp"

#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <QtTest>
#include <fstream>
#include <nlohmann/json.hpp>

#include "demo/results.hpp"
#include "raceview_test_support.hpp"
#include "record/record_store.hpp"
#include "record/record_writer.hpp"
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

QString rateLine(const char* label, const nlohmann::json& rate) {
  return QStringLiteral("  %1: %2% (%3/%4)")
      .arg(QString::fromLatin1(label), QString::number(rate["rate"].get<double>() * 100.0, 'f', 1))
      .arg(rate["hits"].get<int>())
      .arg(rate["chances"].get<int>());
}

}  // namespace

class RecordWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setConnectionProbe({}); }

  void showsTheFiguresOfTheCommandLine() {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("record.sqlite").toStdString();
    RaceViewSession s;
    s.window.startRecording(file);
    QVERIFY(s.downloadMeetings());
    for (int row = 0; row < 3; ++row) QVERIFY(s.doubleClickRace(row));
    s.window.recordWriter->waitUntilWritten();

    const demo::Meeting& meeting = s.firstMeeting();
    std::string csv = "date,meeting,race,placings,starters,win,place\n";
    for (int r = 0; r < 3; ++r)
      csv += csvRow("m" + meeting.code, meeting.races[r], demo::raceResult(kRaceDay, meeting, meeting.races[r]));
    QCOMPARE(RecordStore(file).importResults(csv).added, 3);

    QTest::keyClick(&s.window, Qt::Key_R, Qt::ControlModifier);
    auto* record = s.window.findChild<RecordWindow*>(QStringLiteral("frmRecord"));
    QVERIFY(record);
    QVERIFY(QTest::qWaitForWindowExposed(record));
    QCOMPARE(record->tblRaces->model()->rowCount(), 3);

    const std::filesystem::path config = folder.filePath("config").toStdString();
    std::filesystem::create_directories(config / "placewise");
    std::ofstream(config / "placewise/placewise.conf") << "RecordFile=" << file.string() << "\n";
    const testing::CliOutcome cli = testing::runProgram(
        PLACEWISE_CLI, {"--json", "record"}, folder.path().toStdString(), {"XDG_CONFIG_HOME=" + config.string()});
    QCOMPARE(cli.status, 0);
    const nlohmann::json json = nlohmann::json::parse(cli.out);
    const nlohmann::json& figures = json["figures"];
    const QStringList shown = record->lblSummary->text().split(QLatin1Char('\n'));
    const QStringList expected = {
        QStringLiteral("Place terms: ") + QString::fromStdString(json["terms"].get<std::string>()),
        QStringLiteral("Races tipped: %1, with results: %2")
            .arg(json["racesTipped"].get<int>())
            .arg(json["racesWithResults"].get<int>()),
        rateLine("1st tip", figures["tipPlaced"][0]),
        rateLine("2nd tip", figures["tipPlaced"][1]),
        rateLine("3rd tip", figures["tipPlaced"][2]),
        rateLine("Any tip placed", figures["anyTipPlaced"]),
        QStringLiteral("  Turnover: %1 units, profit: %2 units")
            .arg(QString::number(figures["stakes"]["turnover"].get<double>(), 'f', 2),
                 QString::number(figures["stakes"]["profit"].get<double>(), 'f', 2)),
    };
    for (const QString& line : expected)
      QVERIFY2(shown.contains(line), qPrintable(line + "\nshown:\n" + shown.join('\n')));
    QCOMPARE(json["racesWithResults"].get<int>(), 3);
    QVERIFY(record->chtProfit->chart() != nullptr);
  }
};

QTEST_MAIN(RecordWindowTest)
#include "record_window_test.moc"
