#!/usr/bin/env bash
# Sets up, builds, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
ctest --test-dir "${PLACEWISE_BUILD_DIR:-build}" --output-on-failure --timeout 600
