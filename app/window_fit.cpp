/*
 * Fits each top-level window onto its screen and remembers its geometry and splitter sizes in a
 * file. rememberWindowPlacesIn loads the kept places into one process-wide store, or clears it
 * when there is no file. fitWindow first sets a geometry from a kept place, or centres the
 * preferred size, then installs a PlaceKeeper. On the window's first show the keeper fits it
 * again, now that the real screen and frame are known, and restores its splitters. Each later hide
 * that is not a minimise writes the place back. Windows and splitters are keyed by object name.
 * fittedGeometry does the pure arithmetic of clamping a rectangle into the screen's free area.
 */
#include "app/window_fit.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <algorithm>

#include "service/window_places.hpp"

namespace placewise {
namespace {

// A window manager's frame as most draw it, for a window not yet shown.
constexpr QMargins kUsualFrame(8, 32, 8, 8);

// With no file, places are neither read nor written; the store stays empty.
struct Remembered {
  std::optional<std::filesystem::path> file;
  WindowPlaces places;
};

Remembered& remembered() {
  static Remembered r;
  return r;
}

// Looks the window up by object name; returns null when no place is kept for it.
const WindowPlace* placeOf(const QWidget* window) {
  const WindowPlaces& places = remembered().places;
  const auto place = places.find(window->objectName().toStdString());
  return place == places.end() ? nullptr : &place->second;
}

// Once the window is shown, the real frame is worked out as the gap between frameGeometry and
// geometry on each side.
QMargins frameOf(const QWidget* window) {
  if (!window->isVisible()) return kUsualFrame;
  const QRect frame = window->frameGeometry(), inside = window->geometry();
  return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
          frame.bottom() - inside.bottom()};
}

// The screen of the window's parent, else the one under its centre, else the first.
QScreen* screenFor(const QWidget* window) {
  if (const QWidget* parent = window->parentWidget()) return parent->window()->screen();
  if (QScreen* at = QGuiApplication::screenAt(window->geometry().center())) return at;
  return QGuiApplication::primaryScreen();
}

// Centred over the parent window, or the screen, when no place is kept.
QRect wantedGeometry(const QWidget* window, QSize size, const QRect& available) {
  // A kept place is used as it stands, and the given size is ignored.
  const WindowPlace* place = placeOf(window);
  if (place) return {place->x, place->y, place->width, place->height};
  const QWidget* parent = window->parentWidget();
  const QPoint centre = parent ? parent->window()->geometry().center() : available.center();
  QRect rect(QPoint(0, 0), size);
  rect.moveCenter(centre);
  return rect;
}

void fitToScreen(QWidget* window, QSize size) {
  const QScreen* screen = screenFor(window);
  if (!screen) return window->resize(size);
  const QRect available = screen->availableGeometry();
  const QRect wanted = wantedGeometry(window, size, available);
  // A window with a kept place is left where it is whenever it fits (see fittedGeometry).
  window->setGeometry(fittedGeometry(wanted, available, frameOf(window), window->minimumSizeHint(),
                                     placeOf(window) != nullptr));
}

void restoreSplitters(QWidget* window) {
  const WindowPlace* place = placeOf(window);
  if (!place) return;
  for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
    const auto sizes = place->splitters.find(splitter->objectName().toStdString());
    // A splitter is skipped when nothing is kept for it, or when its number of panes differs from
    // the kept list.
    if (sizes == place->splitters.end() || static_cast<int>(sizes->second.size()) != splitter->count()) continue;
    splitter->setSizes(QList<int>(sizes->second.begin(), sizes->second.end()));
  }
}

void keepPlace(const QWidget* window) {
  Remembered& r = remembered();
  if (!r.file || window->objectName().isEmpty()) return;
  // For a maximised or full-screen window the normal geometry is kept, so a later start restores
  // the unmaximised size.
  const QRect inside = window->isMaximized() || window->isFullScreen() ? window->normalGeometry() : window->geometry();
  WindowPlace place{inside.x(), inside.y(), inside.width(), inside.height(), {}};
  for (const QSplitter* splitter : window->findChildren<QSplitter*>())
    if (!splitter->objectName().isEmpty()) {
      const QList<int> sizes = splitter->sizes();
      place.splitters[splitter->objectName().toStdString()] = std::vector<int>(sizes.begin(), sizes.end());
    }
  r.places[window->objectName().toStdString()] = place;
  // The whole map of places is written on each call, not just this window's entry.
  writeWindowPlaces(*r.file, r.places);  // a place that cannot be kept costs nothing but the place
}

// Fits the window again on its first show, when its screen and frame are
// known, and keeps its place whenever it is hidden.
class PlaceKeeper : public QObject {
 public:
  explicit PlaceKeeper(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    // Only the first Show event refits the window; later shows keep whatever geometry the window
    // has.
    if (event->type() == QEvent::Show && !shown_) {
      shown_ = true;
      fitToScreen(window_, window_->size());
      restoreSplitters(window_);
    } else if (event->type() == QEvent::Hide && shown_ && !window_->isMinimized()) {
      keepPlace(window_);
    }
    // Returning false lets the window handle its own show and hide events as usual.
    return false;
  }

 private:
  QWidget* window_;
  bool shown_ = false;
};

}  // namespace

void rememberWindowPlacesIn(const std::optional<std::filesystem::path>& file) {
  remembered().file = file;
  remembered().places = file ? readWindowPlaces(*file) : WindowPlaces{};
}

void fitWindow(QWidget* window, QSize preferred) {
  fitToScreen(window, preferred);
  // The keeper is parented to the window, so it is deleted along with it.
  window->installEventFilter(new PlaceKeeper(window));
}

QRect fittedGeometry(const QRect& wanted, const QRect& available, const QMargins& frame, const QSize& least,
                     bool keepPlace) {
  // The frame is taken off the available area so the window's frame fits on screen too.
  const QRect room = available.marginsRemoved(frame);
  // The size is capped to the room, then grown to the least size, so the least size wins even when
  // it does not fit.
  const QSize size = wanted.size().boundedTo(room.size()).expandedTo(least);
  QRect fitted(wanted.topLeft(), size);
  if (keepPlace && room.contains(fitted)) return fitted;
  // The std::max keeps clamp's upper bound from falling below its lower bound when the window is
  // wider than the room. Example: room from 8 to 1911, width 1000, left 1500. The upper bound is
  // 1911 + 1 - 1000 = 912, so the window moves to 912.
  fitted.moveLeft(std::clamp(fitted.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
  fitted.moveTop(std::clamp(fitted.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
  return fitted;
}

}  // namespace placewise
