// Painted artwork: a racing-green band with the program's name, fading into
// the window's background colour, and the horseshoe icon.
#include "app/artwork.hpp"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <qdrawutil.h>

// The resources live in a static library: they are registered on first use.
static void initArtworkResources() { Q_INIT_RESOURCE(artwork); }

namespace placewise {

namespace {

const QColor kGreen{0x1E, 0x5A, 0x3C};
const QColor kGold{0xC8, 0xA0, 0x3C};

void paintHorseshoe(QPainter& p, const QRectF& box) {
  QPen pen(kGold, box.width() * 0.16, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QRectF arc = box.adjusted(box.width() * 0.15, box.height() * 0.1, -box.width() * 0.15, -box.height() * 0.1);
  p.drawArc(arc, -30 * 16, 240 * 16);
}

// A picture of `size` window pixels holding `pixelRatio` device pixels for
// each, so a painter on it draws in window pixels at full sharpness.
QPixmap blank(QSize size, const QColor& background, qreal pixelRatio) {
  const qreal ratio = pixelRatio > 0 ? pixelRatio : 1;
  QPixmap pixmap((QSizeF(size.expandedTo(QSize(1, 1))) * ratio).toSize().expandedTo(QSize(1, 1)));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(background);
  return pixmap;
}

// White bold title text, vertically centred in `area`.
void paintTitle(QPainter& p, const QRectF& area, qreal pixelSize, const QString& title) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(static_cast<int>(pixelSize));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(area, Qt::AlignVCenter, title);
}

}  // namespace

QPixmap headingArtwork(QSize size, const QColor& background, qreal pixelRatio) {
  QPixmap pixmap = blank(size, background, pixelRatio);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QSizeF area = pixmap.deviceIndependentSize();
  const qreal h = area.height();
  QLinearGradient band(0, 0, area.width(), 0);
  band.setColorAt(0, kGreen);
  band.setColorAt(1, background);
  p.fillRect(QRectF(0, h * 0.12, area.width(), h * 0.62), band);
  paintHorseshoe(p, QRectF(h * 0.15, h * 0.12, h * 0.62, h * 0.62));
  paintTitle(p, QRectF(h * 0.9, h * 0.12, area.width(), h * 0.62), h * 0.34, QStringLiteral("Placewise"));
  return pixmap;
}

QPixmap disclaimerArtwork(QSize size, const QPalette& palette, qreal pixelRatio) {
  QPixmap pixmap = blank(size, palette.color(QPalette::Window), pixelRatio);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = pixmap.deviceIndependentSize().width();
  const qreal h = pixmap.deviceIndependentSize().height();
  p.fillRect(QRectF(0, 0, w, h * 0.2), kGreen);
  p.setPen(QPen(kGold, 2));
  p.drawLine(QPointF(0, h * 0.2), QPointF(w, h * 0.2));
  paintHorseshoe(p, QRectF(w * 0.62, h * 0.3, w * 0.3, w * 0.3));
  paintTitle(p, QRectF(w * 0.04, 0, w, h * 0.2), h * 0.08, QStringLiteral("Orvane Placewise"));
  p.setRenderHint(QPainter::Antialiasing, false);
  qDrawWinPanel(&p, QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize()), palette, false);
  return pixmap;
}

// The drawing the desktop entry shows too (placewise.svg), at the sizes
// window frames and task bars ask for, scaled screens' sizes included.
QIcon programIcon() {
  initArtworkResources();
  QSvgRenderer renderer(QStringLiteral(":/placewise.svg"));
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    renderer.render(&p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace placewise
