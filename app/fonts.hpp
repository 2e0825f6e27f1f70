// The program's fonts: Tahoma and MS Sans Serif from the system's Windows
// font package when installed, otherwise the closest sans font.
#pragma once

#include <QFont>

namespace placewise {

// Registers the bundled-with-the-system font files once per process.
void registerProgramFonts();

QFont tahoma(qreal points, bool bold = false);
QFont msSansSerif(qreal points);

}  // namespace placewise
