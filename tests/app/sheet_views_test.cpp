// The rating breakdown table and its bars, and the printed meeting sheet,
// over small fields made up here.
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include "app/rating_breakdown.hpp"
#include "app/sheet_print.hpp"

using namespace placewise;

namespace {

// Runner 3 is scratched, runner 2 has no form (a cell that held only a
// non-breaking space).
std::vector<RunnerRow> smallField() {
  return {{u"1", u"123", u"Alpha (4)", u"J. One", u"56", u"4"},
          {u"2", u"\\~", u"Bravo (2)", u"J. Two", u"54", u"2"},
          {u"3 scr", u"111", u"Charlie (1)", u"J. Three", u"58", u"1"},
          {u"4", u"456", u"Delta (3)", u"J. Four", u"52", u"3"},
          {u"5", u"9x", u"Echo (5)", u"J. Five", u"57", u"5"}};
}

RaceReport reportOf(std::vector<RunnerRow> runners) {
  RaceReport report;
  report.runners = std::move(runners);
  report.tips = computeTips(report.runners, report.breakdown);
  return report;
}

QString cell(const RatingBreakdownModel& model, int row, int column, int role = Qt::DisplayRole) {
  return model.index(row, column).data(role).toString();
}

SheetRace raceOf(int number, std::vector<RunnerRow> runners) {
  SheetRace race;
  race.listing = {u"m1", ascii(std::to_string(number)), u"13:05", u"TRACK", u"1200m"};
  race.state = SheetRaceState::Done;
  race.report = reportOf(std::move(runners));
  race.error = noTipsReason(race.report);
  return race;
}

std::vector<RunnerRow> fieldOf(int size) {
  std::vector<RunnerRow> rows;
  for (int r = 1; r <= size; ++r) {
    const Text n = ascii(std::to_string(r));
    rows.push_back({n, ascii(std::to_string(r % 9 + 1) + "2" + std::to_string(r % 7)), u"Runner " + n, u"J. Doe",
                    ascii(std::to_string(50 + r % 8)), n});
  }
  return rows;
}

int pdfPageCount(const QByteArray& pdf) {
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
  return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

}  // namespace

class SheetViewsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each runner's row carries the engine's own figures for that runner: the
  // exact value in the tooltip, the place, the Win of the three tips only,
  // and the scratched runner greyed.
  void breakdownRowsCarryTheEnginesFigures() {
    const RaceReport report = reportOf(smallField());
    QCOMPARE(report.tips.size(), std::size_t{3});
    RatingBreakdownModel model;
    model.setRace(report);
    QCOMPARE(model.rowCount(), 5);
    const QBrush greyed = QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    for (int r = 0; r < 5; ++r) {
      const RunnerRating& rating = report.breakdown.runners[static_cast<std::size_t>(r)];
      QCOMPARE(cell(model, r, RatingBreakdownModel::Name), QString::fromStdU16String(smallField()[r].horseName));
      QCOMPARE(cell(model, r, RatingBreakdownModel::Rating, Qt::ToolTipRole),
               QString::fromStdString(figureText(rating.rating)));
      QCOMPARE(cell(model, r, RatingBreakdownModel::WeightTerm, Qt::ToolTipRole),
               QString::fromStdString(figureText(rating.weightTerm)));
      QCOMPARE(cell(model, r, RatingBreakdownModel::FormFigure, Qt::ToolTipRole),
               QString::fromStdString(figureText(rating.formFigure)));
      QCOMPARE(cell(model, r, RatingBreakdownModel::Win), rating.win ? QString::number(*rating.win) + "%" : QString());
      QCOMPARE(model.index(r, RatingBreakdownModel::Name).data(Qt::ForegroundRole).value<QBrush>() == greyed,
               r == 2);
      QCOMPARE(cell(model, r, RatingBreakdownModel::Scratched), r == 2 ? QString("scr") : QString());
    }
    QCOMPARE(cell(model, 2, RatingBreakdownModel::Rating), QString("10000.00"));
    QCOMPARE(cell(model, 2, RatingBreakdownModel::RatingRank), QString("5th"));
    // The runner without form shows a blank form, was rated with the field's
    // largest form figure, and its form cell says so.
    QCOMPARE(cell(model, 1, RatingBreakdownModel::FormFigure, Qt::ToolTipRole),
             QString::fromStdString(figureText(report.breakdown.largestFormFigure)));
    QCOMPARE(cell(model, 1, RatingBreakdownModel::Form), QString());
    QVERIFY(cell(model, 1, RatingBreakdownModel::Form, Qt::ToolTipRole).startsWith("No form"));
    QCOMPARE(cell(model, 0, RatingBreakdownModel::Form, Qt::ToolTipRole), QString());
  }

  // A field the engine does not rate (a form of six characters) lists its
  // runners with empty figures and says why.
  void unratedFieldListsItsRunners() {
    std::vector<RunnerRow> field = smallField();
    field[0].form = u"123456";
    RatingBreakdownView view;
    const RaceReport report = reportOf(field);
    view.showRace("Race 1", report, QString::fromStdString(noTipsReason(report)));
    const QAbstractItemModel* model = view.tblBreakdown->model();
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->index(0, RatingBreakdownModel::Form).data().toString(), QString("123456"));
    QVERIFY(model->index(0, RatingBreakdownModel::Rating).data().toString().isEmpty());
    QVERIFY(!view.lblReason->isHidden());
    QVERIFY(view.lblReason->text().contains("more than five characters"));
  }

  // The bar of the longest-rated runner fills its cell, a shorter one ends
  // at its share of it, and a scratched runner's bar is grey.
  void barsAreDrawnToScale() {
    const RaceReport report = reportOf(smallField());
    RatingBreakdownModel model;
    model.setRace(report);
    RatingBarDelegate delegate;
    const QRect rect(0, 0, 208, 20);  // the bar runs from x 4 to x 204
    const auto paint = [&](int row) {
      QImage image(rect.size(), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      QStyleOptionViewItem option;
      option.rect = rect;
      option.palette = QApplication::palette();
      delegate.paint(&painter, option, model.index(row, RatingBreakdownModel::Bar));
      return image;
    };
    const QColor white(Qt::white);
    int longest = -1;
    float longestLength = 0;
    for (int r = 0; r < 5; ++r) {
      const RatingBar bar = model.index(r, RatingBreakdownModel::Bar).data(RatingBreakdownModel::BarRole).value<RatingBar>();
      const float length = bar.form + bar.weight + bar.barrier;
      if (!bar.scratched && length > longestLength) longest = r, longestLength = length;
    }
    QVERIFY(longest >= 0);
    QVERIFY(paint(longest).pixelColor(202, 10) != white);
    QCOMPARE(paint(2).pixelColor(100, 10).rgb(), QApplication::palette().color(QPalette::Disabled, QPalette::Mid).rgb());
    for (int r = 0; r < 5; ++r) {
      if (r == 2 || r == longest) continue;
      const RatingBar bar = model.index(r, RatingBreakdownModel::Bar).data(RatingBreakdownModel::BarRole).value<RatingBar>();
      const int end = 4 + static_cast<int>(200 * (bar.form + bar.weight + bar.barrier) / longestLength);
      const QImage image = paint(r);
      QVERIFY2(image.pixelColor(end - 2, 10) != white, qPrintable(QString("runner %1").arg(r + 1)));
      QVERIFY2(image.pixelColor(end + 2, 10) == white, qPrintable(QString("runner %1").arg(r + 1)));
    }
  }

  // Every meeting on a page of its own, a long one shrunk onto its page.
  void oneMeetingAPage() {
    MeetingSheet sheet;
    sheet.date = u"14/03/2026";
    for (int m = 1; m <= 3; ++m) {
      SheetMeeting& meeting = sheet.meetings.emplace_back();
      meeting.link = ascii("m" + std::to_string(m));
      meeting.name = ascii("Meeting " + std::to_string(m));
      const int races = m == 2 ? 14 : 3;
      for (int r = 1; r <= races; ++r) meeting.races.push_back(raceOf(r, fieldOf(m == 2 ? 24 : 8)));
    }
    sheet.meetings[0].races[1].report = {};
    sheet.meetings[0].races[1].error = "service answered 404";
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.pdf");
    {
      QPdfWriter writer(path);
      QVERIFY(printMeetingSheet(sheet, writer));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(pdfPageCount(file.readAll()), 3);

    QTextDocument page;
    page.setHtml(meetingPageHtml(sheet.date, sheet.meetings[0]));
    QVERIFY(page.toPlainText().contains("service answered 404"));
  }

  // Texts from a page go onto the sheet as text, never as markup.
  void pageTextsStayText() {
    SheetMeeting meeting;
    meeting.link = u"m1";
    meeting.name = u"Tom & Jerry <b>Downs</b>";
    meeting.races.push_back(raceOf(1, smallField()));
    meeting.races[0].listing.trackName = u"<i>TRACK</i>";
    QTextDocument page;
    page.setHtml(meetingPageHtml(u"14/03/2026", meeting));
    QVERIFY(page.toPlainText().contains("Tom & Jerry <b>Downs</b>"));
    QVERIFY(page.toPlainText().contains("<i>TRACK</i>"));
  }
};

QTEST_MAIN(SheetViewsTest)
#include "sheet_views_test.moc"
