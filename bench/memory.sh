#!/usr/bin/env bash
# Peak memory of quorvane-cli against the size of the feed it reads.
#
# Generates feeds of about 50 MB and 300 MB with bench/make_feed.py and runs
# check (the load alone), dump and convert on each, printing the peak resident
# memory (/usr/bin/time's %M) and its ratio to the file size against the
# target of at most 3x. Exits 0 once measured; a missed target is reported.
# With quorvane-source-bench built, the row "source" is the editor opening the
# XML source window on the feed (the feed loaded as the editor loads it, its
# XML written, the window shown and painted on the offscreen platform).
#
# Environment:
#   QUORVANE_BUILD_DIR   build folder (default: build/ in the repository)
#   QUORVANE_BENCH_ITEMS item counts of the feeds (default "25000 150000")
#   QUORVANE_BENCH_SEED  generator seed (default 20040601)
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
cli="$build/bin/quorvane-cli"
source_bench="$build/bin/quorvane-source-bench"
sizes="${QUORVANE_BENCH_ITEMS:-25000 150000}"
seed="${QUORVANE_BENCH_SEED:-20040601}"
[[ -x "$cli" ]] || "$root/scripts/build" >&2
work="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-memory.XXXXXX")"
trap 'rm -rf "$work"' EXIT

printf '%-8s %10s %-8s %9s %10s %7s %s\n' items "file MB" command seconds "peak MB" ratio target
for items in $sizes; do
    /usr/bin/python3 "$root/bench/make_feed.py" --sloppy "$work/feed.xml" --twin "$work/twin.xml" \
        --items "$items" --seed "$seed" >/dev/null
    bytes=$(stat -c %s "$work/feed.xml")
    commands="check dump convert"
    [[ -x "$source_bench" ]] && commands+=" source"
    for command in $commands; do
        if [[ "$command" == source ]]; then
            read -r seconds kb < <(QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" /usr/bin/time -f "%e %M" \
                "$source_bench" "$work/feed.xml" open 2>&1 >/dev/null | tail -1)
        else
            read -r seconds kb < <(/usr/bin/time -f "%e %M" "$cli" "$command" "$work/feed.xml" 2>&1 >/dev/null | tail -1)
        fi
        awk -v i="$items" -v b="$bytes" -v c="$command" -v s="$seconds" -v k="$kb" 'BEGIN {
            r = k * 1024 / b
            printf "%-8d %10.1f %-8s %9.2f %10.1f %6.2fx %s\n", i, b / 1048576, c, s, k / 1024, r, (r <= 3 ? "PASS" : "MISS (3x)")
        }'
    done
done
