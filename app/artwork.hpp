// The program's own artwork, painted at the size it is shown: the heading
// picture, the disclaimer background and the window icon. The pictures are
// painted on the window's own background colour, so they sit in the window
// without patches of another colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSize>

namespace placewise {

// `size` is in the window's pixels; `pixelRatio` is the screen's device
// pixels per window pixel. The drawing is painted at that ratio, not scaled
// up afterwards, so it stays sharp on a scaled screen.
QPixmap headingArtwork(QSize size, const QColor& background, qreal pixelRatio = 1);
// Framed by a thin raised edge, as a fixed dialog border is, in the
// palette's light and dark shades.
QPixmap disclaimerArtwork(QSize size, const QPalette& palette, qreal pixelRatio = 1);
QIcon programIcon();

}  // namespace placewise
