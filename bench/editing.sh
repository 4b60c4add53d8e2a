#!/usr/bin/env bash
# Opens, saves and browses a large feed in the real main window and prints the
# figures: open until the editors are filled and the window answers input,
# save, and switching between two items. Targets: open < 1 s, save < 0.5 s,
# item switch < 20 ms.
#
# Settings (environment): ITEMS (default 20000), ROUNDS (default 5),
# QUORVANE_BUILD_DIR (default build/). Runs on Qt's offscreen platform unless
# QT_QPA_PLATFORM says otherwise.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
bench="$build/bin/quorvane-editing-bench"
[ -x "$bench" ] || "$root/scripts/build"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_feed.py" --sloppy "$work/feed.xml" --twin "$work/twin.xml" --items "${ITEMS:-20000}" --odd-case 0
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$bench" "$work/twin.xml" "${ROUNDS:-5}"
