#!/usr/bin/env bash
# 40 saved race form pages read in one process: placewise-cli race (one call,
# JSON) beside a short Python script with lxml reading the same pages' runner
# tables, and beside 40 separate placewise-cli calls. Each is run ten times
# under /usr/bin/time; the figures are per run (wall time) and peak memory.
# The pages are served by the stand-in service and saved as served.
# Usage: bash bench/tips/run_cli_pages_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cli="$build/tools/placewise-cli"
runs=10
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/demo/placewise-demo-service" --port 0 >"$work/service.out" 2>/dev/null &
server=$!
for _ in $(seq 100); do grep -q http "$work/service.out" && break; sleep 0.05; done
base=$(grep -o 'http://[^ ]*' "$work/service.out" | head -1)

# The first 40 race addresses the meetings tables of today and the next days
# list, saved as served.
mkdir "$work/pages"
for day in 0 1 2 3 4 5 6; do
  "$cli" meetings "$base/cgi-bin/qmr/access.pl?$(date -d "+$day days" +%Y%m%d)"
done >"$work/meetings.tsv"
awk -F'\t' '$6 ~ /^http/ && n++ < 40 {print $6}' "$work/meetings.tsv" |
  /usr/bin/python3 -c '
import sys, urllib.request
for n, url in enumerate(sys.stdin.read().split(), 1):
    with urllib.request.urlopen(url) as answer, open(f"{sys.argv[1]}/race{n:02d}.html", "wb") as page:
        page.write(answer.read())
' "$work/pages"
pages=("$work"/pages/*.html)
echo "${#pages[@]} saved race pages, $(du -sk "$work/pages" | cut -f1) kB"

# Runs the command `runs` times under /usr/bin/time; prints wall time per
# run and the peak memory of one run.
measure() {
  local what=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" bash -c 'for ((i = 0; i < '"$runs"'; i++)); do "$@" >/dev/null; done' _ "$@"
  read -r seconds kilobytes <"$work/time"
  awk -v what="$what" -v s="$seconds" -v kb="$kilobytes" -v n="$runs" \
    'BEGIN { printf "%-46s %8.1f ms per run   %6d kB peak\n", what, s * 1000 / n, kb }'
}

measure "placewise-cli race, 40 pages in one call" "$cli" --json race "${pages[@]}"
measure "python3 + lxml, 40 pages in one process" /usr/bin/python3 bench/tips/runner_tables.py "${pages[@]}"
measure "placewise-cli race, 40 separate calls" bash -c 'for p in "$@"; do "'"$cli"'" --json race "$p"; done' _ "${pages[@]}"
