#!/usr/bin/env bash
# Sets up, builds, starts the bundled stand-in form-guide service on its
# default port (or uses one already running there), then runs Placewise
# against it and stops the service when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${PLACEWISE_BUILD_DIR:-build}
port=$(sed -n 's/^PLACEWISE_DEFAULT_PORT:STRING=//p' "$build_dir/CMakeCache.txt")
base="http://127.0.0.1:${port}"

service_pid=""
stop_service() { [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null; true; }
trap stop_service EXIT

if curl -fs -o /dev/null "$base/cgi-bin/qmr/access.pl" 2>/dev/null; then
  echo "run: using the form-guide service already running at $base"
else
  "$build_dir/demo/placewise-demo-service" --port "$port" 2>>"$build_dir/demo-service.log" &
  service_pid=$!
  for _ in $(seq 50); do
    curl -fs -o /dev/null "$base/cgi-bin/qmr/access.pl" 2>/dev/null && break
    sleep 0.1
  done
  echo "run: stand-in form-guide service at $base (log: $build_dir/demo-service.log)"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found. To see the windows on a machine without one, run:"
  echo "       xvfb-run -a -s '-screen 0 1280x1024x24' bash scripts/run.sh"
  echo "run: meanwhile, the tips of today's first race from the command-line tipper:"
  first=$(curl -fs "$base/cgi-bin/qmr/access.pl" | tr -d '\r' | sed -n 's/.*NAME="M\([0-9]*\)".*/\1/p' | head -n 1)
  "$build_dir/tools/placewise-cli" race "$base/cgi-bin/qmr/memdeliver.pl/${first}1.htm?qmr3"
  exit 0
fi

[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
"$build_dir/app/placewise"
