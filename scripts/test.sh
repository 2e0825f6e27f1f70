#!/usr/bin/env bash
# Sets up, builds, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
# The windows under test keep their record in a folder of the run's own,
# never in the user's.
data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT
export XDG_DATA_HOME=$data_home
ctest --test-dir "${PLACEWISE_BUILD_DIR:-build}" --output-on-failure --timeout 600
