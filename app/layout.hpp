// The main window's design geometry in twips, its conversion to pixels at the
// screen's logical DPI, and the resize rules as arithmetic on plain numbers.
#pragma once

#include <QRect>
#include <string_view>

namespace placewise::layout {

struct TwipRect {
  float left, top, width, height;
};

// One control's design place; `frame` names the frame it sits in (its
// place is then relative to the frame), or is empty for the window itself.
struct Placement {
  std::string_view name;
  std::string_view frame;
  TwipRect rect;
};

// In stacking order: a control earlier in the table lies over a later one.
inline constexpr Placement kMainWindow[] = {
    {"pgBar", "", {0, 1200, 12615, 255}},
    {"cmdWeb", "", {8760, 7800, 1815, 375}},
    {"cmdMeetingTips", "", {10775, 7800, 1815, 375}},
    {"WebBrowser1", "", {15, 4560, 8640, 1215}},
    {"lstRaceName", "", {0, 1560, 8655, 2895}},
    {"cmbDateRaces", "", {9360, 2520, 1815, 315}},
    {"cmbTrackName", "", {9360, 3000, 3135, 315}},
    {"Frame3", "", {8760, 2040, 3855, 1575}},
    {"lblDate", "Frame3", {120, 480, 405, 195}},
    {"lblSelectMeeting", "Frame3", {120, 1005, 435, 195}},
    {"picHeading", "", {0, 0, 12705, 1405}},
    {"Frame1", "", {8760, 3720, 3855, 2055}},
    {"lblMeeting", "Frame1", {120, 360, 630, 195}},
    {"lblTrackName", "Frame1", {120, 720, 900, 195}},
    {"lblRace", "Frame1", {2280, 1080, 1020, 195}},
    {"lblRaceTime", "Frame1", {120, 1200, 390, 195}},
    {"lblRaceNumber", "Frame1", {2655, 1200, 210, 870}},
    {"lblRaceLength", "Frame1", {120, 1680, 555, 195}},
    {"lstResults", "", {8760, 5880, 3855, 1815}},
    {"lstRaces", "", {0, 5880, 8655, 2775}},
    {"cmdDownload", "", {8760, 1560, 3855, 375}},
    {"fraStatus", "", {120, 7440, 8415, 615}},
    {"lblStatus", "fraStatus", {2280, 240, 4815, 255}},
    {"cmdExit", "", {8760, 8280, 3855, 375}},
    {"cmdPrevious", "", {8760, 3720, 3855, 375}},
    {"fraSetup", "", {0, 6000, 8655, 1335}},
    {"lblURL", "fraSetup", {120, 240, 1215, 255}},
    {"txtURL", "fraSetup", {120, 600, 7935, 375}},
    {"lblTitle", "fraSetup", {120, 1080, 555, 195}},
};

// Design place of a control of the main window by name.
consteval TwipRect designOf(std::string_view name) {
  for (const Placement& p : kMainWindow)
    if (p.name == name) return p.rect;
  throw "no such control in the layout";
}

inline constexpr float kClientWidth = 12705, kClientHeight = 8730;
// The window's outer size as designed: the thresholds of the resize rules.
inline constexpr float kOuterWidth = 12825, kOuterHeight = 9135;

// Twips per pixel at the primary screen's logical DPI (15 at 96 DPI).
float twipsPerPixel();
int toPixels(float twips);
float toTwips(int pixels);
QRect toPixels(const TwipRect& rect);

// Resize rules, all in twips.
// Not both wider than 12825 and higher than 9135: only the list heights reset.
bool isSmallWindow(float outerWidth, float outerHeight);

struct ColumnWidths {
  float column;  // cmdDownload, Frame3, Frame1, cmdExit, lstResults
  float web;     // cmdWeb
};
ColumnWidths largeWindowWidths(float outerWidth, float lstRaceNameWidth);

// The current geometry the height step reads.
struct HeightInputs {
  float outerHeight;
  float picHeadingHeight, lstRaceNameHeight, webBrowserHeight;
  float cmdWebHeight, cmdExitHeight, lstResultsTop;
};
struct LargeHeights {
  float lstRaces, lstResults, cmdWebTop, cmdExitTop;
};
LargeHeights largeWindowHeights(const HeightInputs& in);

// "Meeting Tips" follows "Website": its top, height and width, and its left
// edge 200 twips right of the website button's right edge.
TwipRect meetingTipsPlace(const TwipRect& web);

}  // namespace placewise::layout
