// The meeting tips window against the stand-in service: opened from the main
// window's button, every race's tips as the race view would give them, the
// rating breakdown of a selected race, the CSV and PDF exports, a race that
// fails beside ones that do not, and Cancel. Also the main window's own
// rating breakdown of the race on view.
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QFile>
#include <QtTest>

#include "app/meeting_tips_window.hpp"
#include "raceview_test_support.hpp"
#include "readers/race_store.hpp"
#include "service/load_threads.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

QString qText(TextView text) { return QString::fromStdU16String(Text(trimSpacesView(text))); }

// The three tip cells (name, Win) of a race as the tip engine gives them for
// the race's runners; a single reason cell when it gives none.
QStringList expectedTipCells(const demo::Race& race) {
  QStringList cells;
  for (const TipRow& tip : computeTips(expectedRunnerRows(race))) cells << qText(tip.horseName) << qText(tip.win);
  return cells;
}

QStringList shownTipCells(const MeetingTipsWindow& w, int row) {
  QStringList cells;
  const QAbstractItemModel* model = w.tblRaces->model();
  for (int column = 4; column < model->columnCount(); ++column) {
    const QString text = model->index(row, column).data().toString();
    if (!text.isEmpty()) cells << text;
  }
  return cells;
}

// RFC 4180: fields apart by commas, records ended by CR LF, a quoted field
// may hold commas, line breaks and doubled quotation marks.
QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The runners' names in the store, up to its runner index.
QStringList storedNames() {
  QStringList names;
  for (int r = 1; r < raceStore().runnerIndex && r <= kLastRunnerSlot; ++r)
    names << QString::fromStdU16String(raceStore().runners[static_cast<std::size_t>(r)].horseNameBarrier);
  return names;
}

QList<QStringList> parseCsv(const QString& text) {
  QList<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record << field;
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      record << field;
      records << record;
      record.clear();
      field.clear();
      ++i;
    } else {
      field += c;
    }
  }
  return records;
}

// Pages of a PDF as its writer lists them: one page object each.
int pdfPageCount(const QByteArray& pdf) {
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
  return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// The first meeting of the day with its races as the race list lists them.
MeetingSheet sheetOf(const demo::RaceDay& day) {
  MeetingSheet sheet;
  sheet.date = u"14/03/2026";
  const demo::Meeting& meeting = day.meetings.front();
  SheetMeeting& m = sheet.meetings.emplace_back();
  m.link = u"m" + ascii(meeting.code);
  m.name = meeting.name;
  for (const demo::Race& race : meeting.races)
    m.races.emplace_back().listing = {m.link, ascii(std::to_string(race.number)), race.time, meeting.trackName,
                                      race.length};
  return sheet;
}

struct TipsSession : RaceViewSession {
  MeetingTipsWindow* tips = nullptr;

  // Opens the meeting tips window with the button; true once it has loaded
  // every race.
  bool openMeetingTips() {
    QTest::mouseClick(window.cmdMeetingTips, Qt::LeftButton);
    tips = window.findChild<MeetingTipsWindow*>();
    return tips && QTest::qWaitFor([&] { return !tips->isLoading(); }, 20'000);
  }
};

}  // namespace

class MeetingTipsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setConnectionProbe({}); }

  // Enabled only with races listed and never in the busy state; Ctrl+M
  // opens the window, and a second press brings the same one forward.
  void buttonFollowsTheRaceList() {
    RaceViewSession s;
    QVERIFY(!s.window.cmdMeetingTips->isEnabled());
    QVERIFY(s.downloadMeetings());
    QVERIFY(s.window.cmdMeetingTips->isEnabled());
    s.window.enterBusyState();
    QVERIFY(!s.window.cmdMeetingTips->isEnabled());
    s.window.leaveBusyState();
    QVERIFY(s.window.cmdMeetingTips->isEnabled());

    QTest::keyClick(&s.window, Qt::Key_M, Qt::ControlModifier);
    QTRY_COMPARE(s.window.findChildren<MeetingTipsWindow*>().size(), 1);
    MeetingTipsWindow* first = s.window.findChild<MeetingTipsWindow*>();
    QVERIFY(first->isVisible());
    QVERIFY(first->isWindow());
    QTest::keyClick(&s.window, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(s.window.findChildren<MeetingTipsWindow*>(), QList<MeetingTipsWindow*>{first});

    s.window.lstRaceName->clear();
    QVERIFY(!s.window.cmdMeetingTips->isEnabled());
  }

  // Every race as the race view would tip it, the main window and its files
  // untouched; the breakdown of a selected race from the engine's figures;
  // the CSV holds every runner with its figures and the tips marked.
  void wholeMeetingWithBreakdownAndCsv() {
    TipsSession s;
    QVERIFY(s.downloadMeetings());
    QVERIFY(s.doubleClickRace(0));
    const QByteArray accessBefore = readBytes(s.appDir.filePath("access.html"));
    const QByteArray testBefore = readBytes(s.appDir.filePath("test.html"));
    const QStringList storeBefore = storedNames();
    const QList<QStringList> runnersBefore = shownRunnerRows(s.window), tipsBefore = shownTipRows(s.window);
    const QString labelBefore = s.window.lblTrackName->text();
    QVERIFY(!storeBefore.isEmpty());
    QVERIFY(s.openMeetingTips());
    const demo::Meeting& meeting = s.firstMeeting();

    QCOMPARE(s.tips->tblRaces->model()->rowCount(), static_cast<int>(meeting.races.size()));
    for (int row = 0; row < static_cast<int>(meeting.races.size()); ++row) {
      QCOMPARE(s.tips->tblRaces->model()->index(row, 0).data().toString(), QString::number(row + 1));
      QCOMPARE(shownTipCells(*s.tips, row), expectedTipCells(meeting.races[static_cast<std::size_t>(row)]));
    }
    const QString count = QString::fromStdU16String(sheetProgressText(meeting.races.size(), meeting.races.size()));
    QCOMPARE(s.tips->pgRaces->text(), count);
    QVERIFY(!s.tips->cmdCancel->isEnabled());
    QCOMPARE(readBytes(s.appDir.filePath("access.html")), accessBefore);
    QCOMPARE(readBytes(s.appDir.filePath("test.html")), testBefore);
    QCOMPARE(storedNames(), storeBefore);
    QCOMPARE(shownRunnerRows(s.window), runnersBefore);
    QCOMPARE(shownTipRows(s.window), tipsBefore);
    QCOMPARE(s.window.lblTrackName->text(), labelBefore);

    // Copy: the sheet as tab-separated lines, a line per race.
    QTest::mouseClick(s.tips->cmdCopy, Qt::LeftButton);
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    const QStringList tipCells = expectedTipCells(meeting.races[2]);
    QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
      const QStringList cells = line.split('\t');
      return cells.size() == 10 && cells[0] == "3" && cells.mid(4) == tipCells;
    }));

    // The breakdown of race 3.
    const int row = 2;
    QTest::mouseClick(s.tips->tblRaces->viewport(), Qt::LeftButton, {},
                      s.tips->tblRaces->visualRect(s.tips->tblRaces->model()->index(row, 1)).center());
    const std::vector<RunnerRow> runners = expectedRunnerRows(meeting.races[row]);
    RaceBreakdown breakdown;
    const std::vector<TipRow> tips = computeTips(runners, breakdown);
    const QAbstractItemModel* shown = s.tips->breakdown->tblBreakdown->model();
    QCOMPARE(shown->rowCount(), static_cast<int>(runners.size()));
    for (int r = 0; r < shown->rowCount(); ++r) {
      const RunnerRating& rating = breakdown.runners[static_cast<std::size_t>(r)];
      QCOMPARE(shown->index(r, RatingBreakdownModel::Rating).data(Qt::ToolTipRole).toString(),
               QString::fromStdString(figureText(rating.rating)));
      QCOMPARE(shown->index(r, RatingBreakdownModel::Win).data().toString(),
               rating.win ? QString::number(*rating.win) + "%" : QString());
    }
    QVERIFY(s.tips->breakdown->lblRace->text().startsWith("Race 3"));

    // Save CSV through the file dialog, then read it back.
    QTemporaryDir out;
    const QString csvPath = out.filePath("meeting.csv");
    whenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
      // selectFile leaves the name box alone while it has the focus, so
      // type the name as a user would.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      name->setText(csvPath);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(s.tips->cmdSaveCsv, Qt::LeftButton);
    const QList<QStringList> records = parseCsv(QString::fromUtf8(readBytes(csvPath)));
    QVERIFY(!records.isEmpty());
    const QStringList header = records.front();
    const auto column = [&](const char* name) { return static_cast<int>(header.indexOf(QString(name))); };
    std::size_t runnerCount = 0;
    for (const demo::Race& race : meeting.races) runnerCount += race.runners.size();
    QCOMPARE(static_cast<std::size_t>(records.size() - 1), runnerCount);
    QStringList marked;
    for (const QStringList& record : records.mid(1)) {
      QCOMPARE(record.size(), header.size());
      if (record[column("Race #.")] == "3" && !record[column("Tip")].isEmpty())
        marked << record[column("Tip")] + " " + record[column("Row")] + " " + record[column("Win %")] + "%";
    }
    QStringList expectedMarks;
    for (const TipRow& tip : tips) {
      const QString name = qText(tip.horseName);
      expectedMarks << qText(tip.tip) + " " + name.left(name.indexOf('.')) + " " + qText(tip.win);
    }
    marked.sort();
    expectedMarks.sort();
    QCOMPARE(marked, expectedMarks);
  }

  // With no race on view the sheet opens on the first race; with race 4 on
  // view, on race 4 with its breakdown. Asked again with a later race on
  // view, the open sheet chooses that race and scrolls its row into view.
  void opensOnTheRaceOnView() {
    TipsSession s;
    QVERIFY(s.downloadMeetings());
    const auto verifyChosen = [&](int row) {
      QTableView* table = s.tips->tblRaces;
      QCOMPARE(table->currentIndex().row(), row);
      QVERIFY(table->selectionModel()->isRowSelected(row, {}));
      QVERIFY2(s.tips->breakdown->lblRace->text().startsWith(QString("Race %1 ").arg(row + 1)),
               qPrintable(s.tips->breakdown->lblRace->text()));
      QVERIFY(table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0))));
    };
    QVERIFY(s.openMeetingTips());
    verifyChosen(0);
    QPointer<MeetingTipsWindow> first = s.tips;
    s.tips->close();
    QTRY_VERIFY(first.isNull());

    QVERIFY(s.doubleClickRace(3));
    QVERIFY(s.openMeetingTips());
    verifyChosen(3);

    const int last = s.window.lstRaceName->topLevelItemCount() - 1;
    QTableView* table = s.tips->tblRaces;
    s.tips->resize(s.tips->width(), 200);
    QCoreApplication::processEvents();
    table->scrollToTop();
    QVERIFY(!table->viewport()->rect().contains(table->visualRect(table->model()->index(last, 0))));
    QVERIFY(s.doubleClickRace(last));
    QTest::mouseClick(s.window.cmdMeetingTips, Qt::LeftButton);
    QCOMPARE(s.window.findChild<MeetingTipsWindow*>(), s.tips);
    verifyChosen(last);
  }

  // While the meeting loads, the main window views a race as before, and
  // closing the meeting tips window mid-load ends its transfers.
  void mainWindowStaysUsable() {
    TipsSession s;
    demo::FaultSettings hold;
    hold.fault = demo::Fault::Delay;
    hold.delay = std::chrono::milliseconds(30'000);
    hold.pathContains = "/" + s.firstMeeting().code + "5.htm";
    s.server.setFault(hold);
    QVERIFY(s.downloadMeetings());
    QTest::mouseClick(s.window.cmdMeetingTips, Qt::LeftButton);
    QPointer<MeetingTipsWindow> tips = s.window.findChild<MeetingTipsWindow*>();
    QVERIFY(tips);
    QTRY_VERIFY_WITH_TIMEOUT(s.requested("/cgi-bin/qmr/memdeliver.pl/" + s.firstMeeting().code + "3.htm?qmr3"), 10'000);
    QVERIFY(s.doubleClickRace(2));
    QCOMPARE(shownRunnerRows(s.window), texts(expectedRunnerRows(s.firstMeeting().races[2])));
    verifyIdle(s.window);
    QVERIFY(tips->isLoading());
    tips->close();
    QTRY_VERIFY_WITH_TIMEOUT(tips.isNull(), 10'000);
  }

  // A race that cannot be tipped says why in its own row; every other race
  // is tipped as before.
  void failedRaceShowsItsReason_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("server error") << "500" << "service answered 500";
    QTest::newRow("not a race page") << "page" << "not a race form page";
    QTest::newRow("two runners") << "two runners" << "fewer than three runners";
  }
  void failedRaceShowsItsReason() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    RaceViewSession s;
    const demo::Meeting& meeting = s.firstMeeting();
    const std::string path = "/cgi-bin/qmr/memdeliver.pl/" + meeting.code + "3.htm";
    if (fault == "500") {
      demo::FaultSettings settings;
      settings.fault = demo::Fault::ServerError;
      settings.pathContains = path;
      s.server.setFault(settings);
    } else if (fault == "page") {
      s.server.setPage(path + "?qmr3", "<html><body><p>Nothing here today.</p></body></html>");
    } else {
      demo::Race two = meeting.races[2];
      two.runners.resize(2);
      s.server.setPage(path + "?qmr3", demo::renderRacePage(s.day, meeting, two));
    }
    MeetingTipsWindow w(sheetOf(s.day), {s.server.baseUrl(), {}, 4});
    QSignalSpy finished(&w, &MeetingTipsWindow::loadFinished);
    w.show();
    w.start();
    QVERIFY(finished.wait(20'000));
    for (int row = 0; row < static_cast<int>(meeting.races.size()); ++row) {
      if (row == 2) QCOMPARE(shownTipCells(w, row), QStringList{reason});
      else QCOMPARE(shownTipCells(w, row), expectedTipCells(meeting.races[static_cast<std::size_t>(row)]));
    }
    QVERIFY(s.requested(path + "?qmr3"));
  }

  // Cancel ends the transfers under way at once, starts no more, and
  // leaves no thread of the loads running.
  void cancelStopsEveryTransfer() {
    RaceViewSession s;
    demo::FaultSettings hold;
    hold.fault = demo::Fault::Delay;
    hold.delay = std::chrono::milliseconds(30'000);
    hold.pathContains = "memdeliver";
    s.server.setFault(hold);
    const MeetingSheet sheet = sheetOf(s.day);
    const std::size_t races = sheet.meetings.front().races.size();
    QVERIFY(races > 4);
    MeetingTipsWindow w(sheet, {s.server.baseUrl(), {}, 4});
    QSignalSpy finished(&w, &MeetingTipsWindow::loadFinished);
    w.show();
    w.start();
    QTRY_COMPARE_WITH_TIMEOUT(s.server.requestCount(), std::size_t{4}, 10'000);
    QVERIFY(w.isLoading());
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    QVERIFY(finished.wait(10'000));
    QCOMPARE(finished.front().front().toBool(), true);
    QVERIFY(!w.isLoading());
    for (int row = 0; row < static_cast<int>(races); ++row) QCOMPARE(shownTipCells(w, row), QStringList{"cancelled"});
    QVERIFY(w.pgRaces->text().endsWith(", cancelled"));
    QTRY_COMPARE_WITH_TIMEOUT(LoadThreads::shared().unfinished(), std::size_t{0}, 10'000);
    QTest::qWait(200);
    QCOMPARE(s.server.requestCount(), std::size_t{4});
  }

  // "Print / Save PDF…" through the print dialog: a PDF of one page for the
  // window's one meeting.
  void printsTheMeetingToPdf() {
    TipsSession s;
    QVERIFY(s.downloadMeetings());
    QVERIFY(s.openMeetingTips());
    QTemporaryDir out;
    const QString pdfPath = out.filePath("meeting.pdf");
    s.tips->printer().setOutputFormat(QPrinter::PdfFormat);
    s.tips->printer().setOutputFileName(pdfPath);
    whenDialogOpens<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    QTest::mouseClick(s.tips->cmdPrint, Qt::LeftButton);
    const QByteArray pdf = readBytes(pdfPath);
    QVERIFY(pdf.startsWith("%PDF"));
    QCOMPARE(pdfPageCount(pdf), 1);
  }

  // In the main window a double-click on a tip row or the tips list's menu
  // shows the breakdown of the race on view, and it follows the next race
  // viewed. Both "Win" headers explain the figure.
  void breakdownOfTheRaceOnView() {
    RaceViewSession s;
    QVERIFY(s.downloadMeetings());
    QVERIFY(s.doubleClickRace(2));
    QCOMPARE(s.window.lstResults->headerItem()->toolTip(2), ratingExplanationText());
    doubleClickItem(s.window.lstResults, s.window.lstResults->topLevelItem(0));
    auto* view = s.window.findChild<RatingBreakdownView*>("frmRatingBreakdown");
    QVERIFY(view);
    QVERIFY(view->isVisible());
    const auto verifyShows = [&](int race) {
      const std::vector<RunnerRow> runners = expectedRunnerRows(s.firstMeeting().races[static_cast<std::size_t>(race)]);
      RaceBreakdown breakdown;
      computeTips(runners, breakdown);
      const QAbstractItemModel* shown = view->tblBreakdown->model();
      QCOMPARE(shown->rowCount(), static_cast<int>(runners.size()));
      for (int r = 0; r < shown->rowCount(); ++r)
        QCOMPARE(shown->index(r, RatingBreakdownModel::Rating).data(Qt::ToolTipRole).toString(),
                 QString::fromStdString(figureText(breakdown.runners[static_cast<std::size_t>(r)].rating)));
      QVERIFY(view->lblRace->text().startsWith(QString("Race %1 ").arg(race + 1)));
    };
    verifyShows(2);
    QCOMPARE(view->tblBreakdown->model()->headerData(RatingBreakdownModel::Win, Qt::Horizontal, Qt::ToolTipRole)
                 .toString(),
             ratingExplanationText());

    QVERIFY(s.doubleClickRace(4));
    QTRY_VERIFY(view->lblRace->text().startsWith("Race 5 "));
    verifyShows(4);

    view->close();
    QTRY_VERIFY(!s.window.findChild<RatingBreakdownView*>("frmRatingBreakdown"));
    auto* poll = new QTimer(&s.window);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        poll->stop();
        menu->actions().front()->trigger();
        menu->close();
      }
    });
    poll->start(20);
    emit s.window.lstResults->customContextMenuRequested(QPoint(10, 10));
    view = s.window.findChild<RatingBreakdownView*>("frmRatingBreakdown");
    QVERIFY(view);
    verifyShows(4);
  }
};

QTEST_MAIN(MeetingTipsTest)
#include "meeting_tips_test.moc"
