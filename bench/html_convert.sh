#!/usr/bin/env bash
# Converts a description of about 100 KB (or KB=n) from HTML to the HTML
# editor's document and back, ROUNDS times (default 11), and prints median and
# best times of each direction. Target: under 50 ms each way.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
bench="$build/bin/quorvane-html-bench"
[ -x "$bench" ] || "$root/scripts/build"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$bench" "${KB:-100}" "${ROUNDS:-11}"
