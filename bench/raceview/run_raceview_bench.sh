#!/usr/bin/env bash
# Runs the race view figures a few times on a real display (the one given in
# DISPLAY, else a fresh Xvfb) and, as a cross-check, on the offscreen
# platform. Each run prints its platform, the processor count and its own
# ratio against the browser view.
# Usage: bench/raceview/run_raceview_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-3}
bench="$build/bench/raceview/raceview_bench"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
on_display() {
  if [ -n "${DISPLAY:-}" ]; then
    QT_QPA_PLATFORM=xcb "$bench"
  else
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$bench"
  fi
}
for i in $(seq 1 "$runs"); do
  echo "run $i, real display:"
  on_display 2>/dev/null | sed 's/^/  /'
  echo "run $i, offscreen:"
  QT_QPA_PLATFORM=offscreen "$bench" 2>/dev/null | sed 's/^/  /'
done
