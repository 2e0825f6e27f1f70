// The program's own artwork, painted at the size it is shown: the heading
// picture, the disclaimer background and the window icon.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace placewise {

inline const QColor kArtworkBackground{0xEC, 0xE9, 0xD8};

QPixmap headingArtwork(QSize size);
QPixmap disclaimerArtwork(QSize size);
QIcon programIcon();

}  // namespace placewise
