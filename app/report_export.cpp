/*
 * Renders the report's heading, a picture of it and optionally its breakdowns into PNG or PDF
 * bytes held in memory. The PNG sizes its page up front from headingHeight, so headingHeight and
 * drawHeading must agree. The PDF draws the heading, then the picture scaled to fit, then the
 * breakdown model's rows through drawTable, which breaks pages itself. tableColumns and
 * cellInColumn are shared so every table's cells are measured and cut the same way.
 */
#include "app/report_export.hpp"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace placewise {
namespace {

// QPdfWriter's painter works in device dots, so every PDF length here is at this resolution.
constexpr int kPdfResolution = 300;   // dots per inch of the report's PDF
constexpr int kPdfMarginMm = 15;
constexpr int kPictureMargin = 24;    // pixels round the PNG report
constexpr double kTitleScale = 1.5;   // the title's size against the text's

QFont titleFont(QFont font) {
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * kTitleScale);
  return font;
}

// Draws the heading from the top of `painter`'s area; the height it took.
int drawHeading(QPainter& painter, const ReportHeading& heading, int width) {
  // The body font is kept so it can be restored after the title line.
  const QFont text = painter.font();
  painter.setFont(titleFont(text));
  int y = 0;
  const auto line = [&](const QString& words) {
    const QFontMetrics metrics = painter.fontMetrics();
    painter.drawText(QPoint(0, y + metrics.ascent()), metrics.elidedText(words, Qt::ElideRight, width));
    y += metrics.lineSpacing();
  };
  line(heading.title);
  painter.setFont(text);
  for (const QString& words : heading.lines) line(words);
  // Half a line spacing is left as a gap under the heading.
  return y + painter.fontMetrics().lineSpacing() / 2;
}

// Must match drawHeading's result: the PNG page is sized from this before anything is drawn.
int headingHeight(const QFont& font, const ReportHeading& heading) {
  return QFontMetrics(titleFont(font)).lineSpacing() + QFontMetrics(font).lineSpacing() * heading.lines.size() +
         QFontMetrics(font).lineSpacing() / 2;
}

// The header row comes first; drawTable repeats rows.front() as the header on later pages.
QList<QStringList> rowsOf(const QAbstractItemModel& model) {
  QList<QStringList> rows;
  QStringList header;
  for (int c = 0; c < model.columnCount(); ++c) header << model.headerData(c, Qt::Horizontal).toString();
  rows << header;
  for (int r = 0; r < model.rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < model.columnCount(); ++c) row << model.index(r, c).data().toString();
    rows << row;
  }
  return rows;
}

// The rows from `y` down, a new page when one is full, its header again.
void drawTable(QPdfWriter& pdf, QPainter& painter, const QList<QStringList>& rows, int y) {
  const QRect page = painter.viewport();
  const QFontMetrics metrics = painter.fontMetrics();
  const int lineHeight = metrics.lineSpacing() * 5 / 4;
  const TableColumns columns = tableColumns(metrics, rows, page.width());
  const auto drawRow = [&](const QStringList& row) {
    for (int c = 0; c < row.size() && c < columns.width.size(); ++c)
      painter.drawText(columns.left[c], y + metrics.ascent(), cellInColumn(metrics, row[c], columns.width[c]));
    y += lineHeight;
  };
  for (int r = 0; r < rows.size(); ++r) {
    // At r == 0 the header is the row about to be drawn, so it is not repeated.
    if (y + lineHeight > page.height()) {
      pdf.newPage();
      y = 0;
      if (r > 0) drawRow(rows.front());
    }
    drawRow(rows[r]);
  }
}

}  // namespace

TableColumns tableColumns(const QFontMetrics& metrics, const QList<QStringList>& rows, int width) {
  const int gap = metrics.averageCharWidth() * 2;
  QList<int> natural;
  for (const QStringList& row : rows)
    for (int c = 0; c < row.size(); ++c) {
      // Rows may differ in length; a column is added when the first row reaching it is seen.
      if (c == natural.size()) natural << 0;
      natural[c] = std::max(natural[c], metrics.horizontalAdvance(row[c]) + gap);
    }
  int total = 0;
  for (int w : natural) total += w;
  TableColumns columns;
  int left = 0;
  for (int w : natural) {
    // Example: natural widths 300, 500 and 200 (total 1000) across 800 give 240, 400 and 160;
    // qint64 keeps w * width from overflowing.
    const int shown = total > width ? static_cast<int>(static_cast<qint64>(w) * width / total) : w;
    // Half the gap is the column's own: eliding measures a text a little
    // wider than its advance.
    columns.left << left;
    // At least 1, so eliding never gets a zero or negative width.
    columns.width << std::max(shown - gap / 2, 1);
    left += shown;
  }
  return columns;
}

QString cellInColumn(const QFontMetrics& metrics, const QString& text, int width) {
  return metrics.elidedText(text, Qt::ElideRight, width);
}

QByteArray reportPng(const QImage& picture, const ReportHeading& heading) {
  // Logical size; the page is made in device pixels and given the same ratio, so painting stays in
  // logical units.
  const QSize shown = picture.deviceIndependentSize().toSize();
  QFont font;
  const int top = kPictureMargin + headingHeight(font, heading);
  const qreal ratio = picture.devicePixelRatio();
  // The width gains two margins and the height one more: the bottom margin, since `top` already
  // holds the top one.
  QImage page((QSize(shown.width(), top + shown.height()) + QSize(2, 1) * kPictureMargin) * ratio,
              QImage::Format_RGB32);
  page.setDevicePixelRatio(ratio);
  // The background matches the picture's top-left pixel, so the margins blend with it.
  page.fill(picture.pixelColor(0, 0));
  QPainter painter(&page);
  painter.setFont(font);
  painter.translate(kPictureMargin, kPictureMargin);
  drawHeading(painter, heading, shown.width());
  // The painter is already shifted by the margin, hence top minus the margin.
  painter.drawImage(QPoint(0, top - kPictureMargin), picture);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, "PNG");
  return bytes;
}

QByteArray reportPdf(const QImage& picture, const ReportHeading& heading, const QAbstractItemModel& breakdowns) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setTitle(heading.title);
  pdf.setCreator(QStringLiteral("Placewise"));
  pdf.setResolution(kPdfResolution);
  pdf.setPageOrientation(QPageLayout::Landscape);
  pdf.setPageMargins(QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm), QPageLayout::Millimeter);
  QPainter painter(&pdf);
  const int width = painter.viewport().width();
  const int top = drawHeading(painter, heading, width);
  // Across the page, but no more than half its height, so the breakdowns start on it.
  const QSizeF shown = picture.deviceIndependentSize();
  // Example: a 3000 × 2000 viewport and a 1000 × 800 picture give min(3.0, 1.25) = 1.25, so the
  // picture is drawn 1250 × 1000.
  const double scale = std::min(width / std::max(1.0, shown.width()),
                                painter.viewport().height() / 2.0 / std::max(1.0, shown.height()));
  const int height = static_cast<int>(shown.height() * scale);
  painter.drawImage(QRect(0, top, static_cast<int>(shown.width() * scale), height), picture);
  // The table starts one line below the picture, on the same page when the picture took at most
  // half of it.
  drawTable(pdf, painter, rowsOf(breakdowns), top + height + painter.fontMetrics().lineSpacing());
  painter.end();
  return bytes;
}

}  // namespace placewise
