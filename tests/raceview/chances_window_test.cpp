// The chances in the windows: the record window's Chances tab on a record
// too small and on one of the stand-in's races (fitted from the tab), the
// breakdown's chance columns and value calculator, and no figure that is
// not a number anywhere.
#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>
#include <QtTest>

#include "app/chances_tab.hpp"
#include "app/rating_breakdown.hpp"
#include "app/record_window.hpp"
#include "app/window_chances.hpp"
#include "tests/record/record_test_support.hpp"
#include "tests/support/stand_in_record.hpp"

using namespace placewise;

namespace {

// The window's tab once it has shown its report: the tab is judged after
// the window has read the record, both off the window thread.
ChancesTab* chancesTabOf(RecordWindow& window) {
  auto* tab = window.findChild<ChancesTab*>(QStringLiteral("tabChances"));
  if (tab) QTest::qWaitFor([&] { return !window.isBusy() && !tab->isWorking(); }, 60000);
  return tab;
}

// Every text the tab shows, for a look for "nan" and "inf".
QString everyText(const ChancesTab& tab) {
  QString all = tab.lblChances->text();
  for (int r = 0; r < tab.tblCalibration->rowCount(); ++r)
    for (int c = 0; c < tab.tblCalibration->columnCount(); ++c) all += QLatin1Char(' ') + tab.tblCalibration->item(r, c)->text();
  return all.toLower();
}

void verifyNumbersOnly(const ChancesTab& tab) {
  const QString all = everyText(tab);
  QVERIFY2(!all.contains(QStringLiteral("nan")) && !all.contains(QStringLiteral("inf")), qPrintable(all));
}

}  // namespace

class ChancesWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void tooFewRacesSayHowManyAreNeeded() {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath(QStringLiteral("record.sqlite")).toStdString();
    {
      RecordStore store(file);
      const long long id = store.recordRace(testing::shownRace("2026-03-01", 1));
      store.addResult(id, RaceResult{.placings = {{1}, {2}, {3}}, .starters = 8});
    }
    RecordWindow window(file);
    ChancesTab* tab = chancesTabOf(window);
    QVERIFY(tab);
    QVERIFY2(tab->lblChances->text().contains(QStringLiteral("Chances need 300 races with results (now 1)")),
             qPrintable(tab->lblChances->text()));
    QCOMPARE(tab->tblCalibration->rowCount(), 0);
    verifyNumbersOnly(*tab);

    useChancesOf(file);
    RatingBreakdownView breakdown;
    breakdown.showRace(QStringLiteral("Race 1"), testing::shownRace("2026-03-02", 1).report);
    QCOMPARE(breakdown.model()->index(0, RatingBreakdownModel::Chance).data().toString(), QString());
    QVERIFY(breakdown.model()->headerData(RatingBreakdownModel::Chance, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("Chances need 300 races with results (now 1)")));
    useChancesOf({});
  }

  void standInRecordIsJudgedFittedAndShown() {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath(QStringLiteral("record.sqlite")).toStdString();
    {
      RecordStore store(file);
      testing::recordStandInRaces(store, 700);
    }
    RecordWindow window(file);
    ChancesTab* tab = chancesTabOf(window);
    QVERIFY(tab);
    QVERIFY2(tab->lblChances->text().contains(QStringLiteral("Judged on races they never saw")), qPrintable(tab->lblChances->text()));
    QCOMPARE(tab->tblCalibration->rowCount(), 20);  // ten win bins, ten place bins
    const QList<QAbstractSeries*> series = tab->chtReliability->chart()->series();
    QCOMPARE(series.size(), 3);  // the diagonal, win and place
    QCOMPARE(static_cast<QXYSeries*>(series[0])->points().front(), QPointF(0, 0));

    QSignalSpy shown(tab, &ChancesTab::reportShown);
    QTest::mouseClick(tab->btnFitChances, Qt::LeftButton);
    QVERIFY(shown.wait(60000));
    QVERIFY2(tab->lblChances->text().contains(QStringLiteral("In use: fitted the")), qPrintable(tab->lblChances->text()));
    verifyNumbersOnly(*tab);

    // The breakdown shows the fit's chances, and prices a bet on the runner selected.
    useChancesOf(file);
    RatingBreakdownView breakdown;
    breakdown.showRace(QStringLiteral("Race 1"), testing::shownRace("2026-03-02", 1).report);
    const QString chance = breakdown.model()->index(0, RatingBreakdownModel::Chance).data().toString();
    QVERIFY2(chance.endsWith(QLatin1Char('%')), qPrintable(chance));
    QVERIFY(!breakdown.model()->index(0, RatingBreakdownModel::Price).data().toString().isEmpty());
    breakdown.tblBreakdown->setCurrentIndex(breakdown.model()->index(0, 0));
    QTest::keyClicks(breakdown.valueCalculator->txtWinPrice, QStringLiteral("1000"));
    QVERIFY2(breakdown.valueCalculator->lblValue->text().contains(QStringLiteral("Each way: edge +")),
             qPrintable(breakdown.valueCalculator->lblValue->text()));
    breakdown.valueCalculator->txtWinPrice->setText(QStringLiteral("abc"));
    QVERIFY(breakdown.valueCalculator->lblValue->text().contains(QStringLiteral("type a decimal price")));
    useChancesOf({});
  }
};

QTEST_MAIN(ChancesWindowTest)
#include "chances_window_test.moc"
