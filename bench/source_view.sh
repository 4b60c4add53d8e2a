#!/usr/bin/env bash
# Opening the XML source window on feeds of growing size.
#
# Generates feeds with bench/make_feed.py (about 2.4 KB of source per item)
# and runs quorvane-source-bench on each: once as the window chooses by size,
# and once with each of its two forms forced (rich document from RTF; plain
# text coloured as it comes into view). Prints the bench's lines.
#
# Environment:
#   QUORVANE_BUILD_DIR    build folder (default: build/ in the repository)
#   QUORVANE_BENCH_SIZES  item counts (default "500 1700 4000 8400 20000")
#   QUORVANE_BENCH_SEED   generator seed (default 20040601)
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
bench="$build/bin/quorvane-source-bench"
sizes="${QUORVANE_BENCH_SIZES:-500 1700 4000 8400 20000}"
seed="${QUORVANE_BENCH_SEED:-20040601}"

if [[ ! -x "$bench" ]]; then
    echo "source_view.sh: $bench is missing; build the target quorvane-source-bench" >&2
    exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for items in $sizes; do
    /usr/bin/python3 "$root/bench/make_feed.py" --sloppy "$work/feed.xml" --twin "$work/twin.xml" \
        --items "$items" --seed "$seed" >/dev/null
    echo "== $items items"
    for mode in auto rich large; do
        QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$bench" "$work/feed.xml" "$mode" 2>/dev/null
    done
done
