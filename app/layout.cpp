// Twips to pixels, and the resize rules' arithmetic.
#include "app/layout.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace placewise::layout {

namespace {
constexpr float kTwipsPerInch = 1440;
constexpr float kColumnMargin = 300;
constexpr float kGap = 100;
constexpr float kListMargin = 1000;
constexpr float kMinTipsHeight = 1815;
constexpr float kMeetingTipsGap = 200;
}  // namespace

// 1440 divided by the logical DPI; no primary screen or a non-positive DPI falls back to 96,
// giving 15, while 120 DPI gives 12.
float twipsPerPixel() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  return kTwipsPerInch / static_cast<float>(dpi > 0 ? dpi : 96.0);
}

// Rounded to the nearest pixel: 1215 twips is 81 pixels at 96 DPI and 101 at 120 DPI.
int toPixels(float twips) { return static_cast<int>(std::lround(twips / twipsPerPixel())); }

float toTwips(int pixels) { return static_cast<float>(pixels) * twipsPerPixel(); }

QRect toPixels(const TwipRect& r) {
  return {toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)};
}

bool isSmallWindow(float outerWidth, float outerHeight) {
  return outerWidth <= kOuterWidth || outerHeight <= kOuterHeight;
}

// Outer width 15000 with lstRaceName at 8655 gives a column of 6045 and a website button of
// 2922.5.
ColumnWidths largeWindowWidths(float outerWidth, float lstRaceNameWidth) {
  const float column = outerWidth - lstRaceNameWidth - kColumnMargin;
  return {column, column / 2 - kGap};
}

LargeHeights largeWindowHeights(const HeightInputs& in) {
  const float races =
      in.outerHeight - in.picHeadingHeight - in.lstRaceNameHeight - in.webBrowserHeight - kListMargin;
  const float tips = races - in.cmdWebHeight - in.cmdExitHeight - kListMargin;
  // With outer height 10000 and design heights 1405, 2895 and 1215, races is 3485 and tips 1735,
  // under 1815, so lstResults keeps its design height and both buttons keep their design tops.
  if (tips >= kMinTipsHeight) {
    const float webTop = in.lstResultsTop + tips + kGap;
    return {races, tips, webTop, webTop + in.cmdWebHeight + kGap};
  }
  return {races, designOf("lstResults").height, designOf("cmdWeb").top, designOf("cmdExit").top};
}

TwipRect meetingTipsPlace(const TwipRect& web) {
  return {web.left + web.width + kMeetingTipsGap, web.top, web.width, web.height};
}

}  // namespace placewise::layout
