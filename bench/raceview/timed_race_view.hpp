// The time from a double-click on a race row to its runners and tips
// listed, events handled, in milliseconds: the race view as a user meets it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include "raceview_test_support.hpp"

namespace placewise::raceview_testing {

inline double timedRaceView(RaceViewSession& s, int row) {
  QElapsedTimer timer;
  timer.start();
  s.doubleClickRace(row);
  QCoreApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace placewise::raceview_testing
