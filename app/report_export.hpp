// The record's report as a file of its own: a PNG picture of the summary
// and the charts, or a landscape PDF page with them and the breakdowns
// below. Each opens with a heading (the title, the period, the filters and
// when it was made) and keeps a margin all round; a table's cell is cut
// with an ellipsis to its column, so no text runs into the next.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QFontMetrics;

namespace placewise {

struct ReportHeading {
  QString title;
  QStringList lines;  // the period, the filters, the date made
};

// `picture` (the summary and charts as drawn on screen, at any pixel ratio)
// under the heading, with a margin all round.
QByteArray reportPng(const QImage& picture, const ReportHeading& heading);

// The heading, the picture across the page and the breakdowns' rows
// below, the header row again on each new page.
QByteArray reportPdf(const QImage& picture, const ReportHeading& heading, const QAbstractItemModel& breakdowns);

// A table's columns across `width`: each as wide as its widest text and a
// gap, all narrowed in proportion when together they are wider.
struct TableColumns {
  QList<int> left, width;
};
TableColumns tableColumns(const QFontMetrics& metrics, const QList<QStringList>& rows, int width);

// The text as it fits in a column of `width`: whole, or cut with an ellipsis.
QString cellInColumn(const QFontMetrics& metrics, const QString& text, int width);

}  // namespace placewise
