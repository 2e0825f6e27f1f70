// Font registration and the two font families the windows use.
#include "app/fonts.hpp"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace placewise {

namespace {

// Metric-compatible faces shipped by Debian's fonts-wine package.
constexpr const char* kFontFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
    "/usr/share/wine/fonts/ms_sans_serif.ttf",
};

QFont withFallback(const QString& family, qreal points) {
  QFont font;
  font.setFamilies({family, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  font.setStyleHint(QFont::SansSerif);
  // Text is laid out glyph by glyph, without kerning or ligatures, as the
  // original controls drew it, unless a script needs shaping to be legible.
  // Shaping every list cell anew was most of the time a race view took to
  // paint.
  font.setStyleStrategy(QFont::PreferNoShaping);
  font.setPointSizeF(points);
  return font;
}

}  // namespace

void registerProgramFonts() {
  static const bool registered = [] {
    for (const char* file : kFontFiles)
      if (QFile::exists(QString::fromLatin1(file))) QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    return true;
  }();
  (void)registered;
}

QFont tahoma(qreal points, bool bold) {
  QFont font = withFallback(QStringLiteral("Tahoma"), points);
  font.setBold(bold);
  return font;
}

QFont msSansSerif(qreal points) { return withFallback(QStringLiteral("MS Sans Serif"), points); }

}  // namespace placewise
