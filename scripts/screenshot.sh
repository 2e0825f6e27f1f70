#!/usr/bin/env bash
# Takes the README's screenshots: sets up and builds as the README does, then
# runs the program under Xvfb against the stand-in service on a free port,
# draws the disclaimer, accepts it, downloads the meetings, opens race 3 of
# the first meeting and saves docs/disclaimer.png and docs/race-tips.png;
# then fills a record with the week before (every race recorded with
# placewise-cli, the stand-in's made-up results fetched), opens the record
# window with Ctrl+R and saves docs/record.png.
# The program is driven through its test twin (tests/raceview), which is the
# same program plus a hook that takes clicks as commands on standard input.
# PLACEWISE_SCREENSHOT_LAYOUT picks how the service lays out its race pages
# (see placewise-demo-service --help); the default is as generated.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PLACEWISE_BUILD_DIR:-build}

if [ -z "${PLACEWISE_SCREENSHOT_DISPLAY:-}" ]; then
  bash scripts/setup.sh
  export PLACEWISE_SCREENSHOT_DISPLAY=1
  exec xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" "$@"
fi

mkdir -p docs
# A lock folder of its own, so a copy of the program already running
# elsewhere does not stop this one; the service's address file beside it.
work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The service prints its base URL on standard output once it listens.
"$build_dir/demo/placewise-demo-service" --port 0 --today 2026-03-14 \
  --layout "${PLACEWISE_SCREENSHOT_LAYOUT:-served}" >"$work/url" 2>/dev/null &
service_pid=$!
for _ in $(seq 100); do [ -s "$work/url" ] && break; sleep 0.1; done
base=$(head -n 1 "$work/url")
[ -n "$base" ] || { echo "screenshot: the stand-in service did not start" >&2; exit 1; }
echo "screenshot: stand-in service at $base"

# The program keeps its record in the scratch folder, never the user's.
mkdir -p "$work/config/placewise"
printf 'RecordFile=%s\n' "$work/record.sqlite" >"$work/config/placewise/placewise.conf"
export XDG_CONFIG_HOME="$work/config"

lock_dir="$work"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
coproc PROGRAM {
  PLACEWISE_DRIVEN_BASE_URL="$base" XDG_RUNTIME_DIR="$lock_dir" \
    "$build_dir/tests/raceview/placewise-driven" 2>/dev/null
}

# Sends one command and waits for its "ok"; prints the lines before it.
drive() {
  echo "$1" >&"${PROGRAM[1]}"
  local line
  while read -r -t 60 line <&"${PROGRAM[0]}"; do
    case "$line" in
      ok) return 0 ;;
      error*) echo "screenshot: $1: $line" >&2; return 1 ;;
      *) echo "$line" ;;
    esac
  done
  echo "screenshot: no answer to $1" >&2
  return 1
}

# Saves the screen area of a window: "geometry X Y W H" from the program.
shoot() {
  local x y w h
  read -r _ x y w h < <(drive "geometry $1")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
  echo "screenshot: $2"
}

painted=""
while read -r -t 60 line <&"${PROGRAM[0]}"; do
  [ "$line" = "painted frmSplash" ] && { painted=1; break; }
done
[ -n "$painted" ] || { echo "screenshot: the disclaimer was not drawn" >&2; exit 1; }
drive "settle 500" >/dev/null
shoot frmSplash docs/disclaimer.png

drive agree >/dev/null
drive download >/dev/null
drive "race 3" >/dev/null
drive "settle 1500" >/dev/null
shoot frmParser docs/race-tips.png

for day in 07 08 09 10 11 12 13; do
  "$build_dir/tools/placewise-cli" --service "$base" sheet --date "2026-03-$day" --record >/dev/null
done
"$build_dir/tools/placewise-cli" --service "$base" results fetch
drive "key Ctrl+R" >/dev/null
drive "settle 1500" >/dev/null
shoot frmRecord docs/record.png

echo exit >&"${PROGRAM[1]}"
wait "$PROGRAM_PID" 2>/dev/null || true
