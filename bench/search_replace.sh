#!/usr/bin/env bash
# Replace All in the search window over every item of a large feed (ITEMS,
# default 20000; each item matches twice), in the real main window, ROUNDS
# times (default 3). Prints the median and best time and the count the window
# reported. Target: a few seconds for 20,000 items.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
bench="$build/bin/quorvane-search-bench"
[ -x "$bench" ] || "$root/scripts/build"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$bench" "${ITEMS:-20000}" "${ROUNDS:-3}"
