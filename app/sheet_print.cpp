// Each meeting's page is a rich-text document laid out at the device's
// resolution, scaled down as a whole when it would run over its page, so a
// meeting never spills onto a second page.
#include "app/sheet_print.hpp"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

#include "app/rating_breakdown.hpp"

namespace placewise {
namespace {

QString html(TextView text) { return QString::fromStdU16String(Text(trimSpacesView(text))).toHtmlEscaped(); }

QString cell(const QString& tag, const QString& content, const QString& attributes = {}) {
  return QLatin1Char('<') + tag + attributes + QLatin1Char('>') + content + QStringLiteral("</") + tag +
         QLatin1Char('>');
}

QString tipsTable(const SheetMeeting& meeting) {
  QString rows;
  for (const TextView header : sheetColumnHeaders()) rows += cell(QStringLiteral("th"), html(header));
  rows = cell(QStringLiteral("tr"), rows);
  for (const SheetRace& race : meeting.races) {
    const std::array<Text, kSheetColumns> cells = sheetRowCells(race);
    QString row;
    for (std::size_t c = 0; c < 4; ++c) row += cell(QStringLiteral("td"), html(cells[c]));
    if (cells[5].empty())  // no tips: the reason across the tip columns
      row += cell(QStringLiteral("td"), QStringLiteral("<i>") + html(cells[4]) + QStringLiteral("</i>"),
                  QStringLiteral(" colspan=\"6\""));
    else
      for (std::size_t c = 4; c < kSheetColumns; ++c)
        row += cell(QStringLiteral("td"), c % 2 == 0 ? QStringLiteral("<b>") + html(cells[c]) + QStringLiteral("</b>")
                                                     : html(cells[c]));
    rows += cell(QStringLiteral("tr"), row);
  }
  return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">") + rows +
         QStringLiteral("</table>");
}

// One rating as the small table shows it: one decimal, "scr" for a
// scratched runner, a tip in bold with its place.
QString ratingCell(const RunnerRating& r) {
  if (r.scratched) return QStringLiteral("scr");
  const QString figure = QString::number(static_cast<double>(r.rating), 'f', 1);
  if (!r.win) return figure;
  return QStringLiteral("<b>%1<sup>%2</sup></b>").arg(figure).arg(r.place);
}

// A row per race, a column per runner in list order.
QString ratingsTable(const SheetMeeting& meeting) {
  std::size_t field = 0;
  for (const SheetRace& race : meeting.races) field = std::max(field, race.report.breakdown.runners.size());
  if (field == 0) return {};
  QString header = cell(QStringLiteral("th"), QStringLiteral("Race #."));
  for (std::size_t r = 1; r <= field; ++r) header += cell(QStringLiteral("th"), QString::number(r));
  QString rows = cell(QStringLiteral("tr"), header);
  for (const SheetRace& race : meeting.races) {
    QString row = cell(QStringLiteral("td"), html(race.listing.raceNo));
    const std::vector<RunnerRating>& runners = race.report.breakdown.runners;
    for (std::size_t r = 0; r < field; ++r)
      row += cell(QStringLiteral("td"), r < runners.size() ? ratingCell(runners[r]) : QString(),
                  QStringLiteral(" align=\"right\""));
    rows += cell(QStringLiteral("tr"), row);
  }
  return QStringLiteral(
             "<h3>Ratings</h3><p>Penalty points of every runner, by its row in the race's field: the lower, the "
             "better; the tips in bold with their place.</p>"
             "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">") +
         rows + QStringLiteral("</table>");
}

// Lays `document` out at `device`'s resolution to fit `page`; the scale
// it must be drawn at to fit the page's height.
qreal fitToPage(QTextDocument& document, QPaintDevice& device, const QSizeF& page) {
  document.documentLayout()->setPaintDevice(&device);
  qreal scale = 1.0;
  // A narrower scale widens the text and so shortens it: a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    document.setTextWidth(page.width() / scale);
    const qreal height = document.size().height() * scale;
    if (height <= page.height()) break;
    scale *= page.height() / height;
  }
  return scale;
}

}  // namespace

QString meetingPageHtml(const Text& date, const SheetMeeting& meeting) {
  return QStringLiteral("<h2>%1</h2><p>Date: %2 &nbsp;&nbsp; Meeting: %3</p>")
             .arg(html(meeting.name), html(date), html(meeting.link)) +
         tipsTable(meeting) + ratingsTable(meeting) +
         QStringLiteral("<p style=\"font-size:small\">%1</p>").arg(ratingExplanationText().toHtmlEscaped());
}

bool printMeetingSheet(const MeetingSheet& sheet, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const QSizeF page(device.width(), device.height());
  bool first = true;
  for (const SheetMeeting& meeting : sheet.meetings) {
    if (!first) device.newPage();
    first = false;
    QTextDocument document;
    QFont font = QApplication::font();
    font.setPointSizeF(9);
    document.setDefaultFont(font);
    document.setHtml(meetingPageHtml(sheet.date, meeting));
    const qreal scale = fitToPage(document, device, page);
    painter.save();
    painter.scale(scale, scale);
    document.drawContents(&painter);
    painter.restore();
  }
  return painter.end();
}

}  // namespace placewise
