#!/usr/bin/env bash
# Runs the start-up figures a few times: the first run is the coldest.
# Usage: bench/app/run_startup_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
bench="$build/bench/app/startup_bench"
run() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bench"
  elif [ -z "${DISPLAY:-}" ]; then
    QT_QPA_PLATFORM=offscreen "$bench"
  else
    "$bench"
  fi
}
for i in $(seq 1 "$runs"); do
  echo "run $i:"
  run 2>/dev/null | sed 's/^/  /'
done
