// Where the program's own windows and dialogs open: at the size each asks
// for, or at the size, place and splitter positions remembered from the
// last run, but never larger than the available area of the screen they
// open on (the desktop less its panels) and never placed off it.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <filesystem>
#include <optional>

class QWidget;

namespace placewise {

// The file the places are remembered in, read now and written as each
// window closes. Without a call, or after one without a file, nothing is
// remembered, as in the tests.
void rememberWindowPlacesIn(const std::optional<std::filesystem::path>& file);

// `window` (named by its objectName) opens at `preferred`, or as it was
// when it last closed, fitted to its screen; its named splitters get their
// remembered sizes. Its size, place and splitters are remembered when it
// is hidden or closed.
void fitWindow(QWidget* window, QSize preferred);

// The inside of a window that wants `wanted`, within `available` once the
// window's `frame` is added: no larger than that room unless `least`, its
// smallest size, is larger; at its place when `keepPlace` and it fits
// there, else moved the least way in.
QRect fittedGeometry(const QRect& wanted, const QRect& available, const QMargins& frame, const QSize& least,
                     bool keepPlace);

}  // namespace placewise
