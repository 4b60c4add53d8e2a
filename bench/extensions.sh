#!/usr/bin/env bash
# The cost of keeping the elements the program does not edit: the load of a
# feed with and without keeping them (quorvane-extensions-bench), on the
# generated 10 MB and 50 MB feeds without such elements (the well-formed twins
# of make_feed.py, so the whole text is checked) and on a 10 MB podcast feed
# full of them (make_podcast.py). Targets: at most +5% for the feeds without,
# at most +60% for the podcast feed. Prints the figures and PASS or MISS;
# exits 0 once measured.
#
# Settings (environment): ROUNDS (default 5), QUORVANE_BUILD_DIR (default build/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
bench="$build/bin/quorvane-extensions-bench"
[ -x "$bench" ] || "$root/scripts/build"
rounds="${ROUNDS:-5}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# make_feed.py writes about 2 KB an item.
/usr/bin/python3 "$root/bench/make_feed.py" --sloppy "$work/s10.xml" --twin "$work/plain-10.xml" --items 5000 >/dev/null
/usr/bin/python3 "$root/bench/make_feed.py" --sloppy "$work/s50.xml" --twin "$work/plain-50.xml" --items 25000 >/dev/null
/usr/bin/python3 "$root/bench/make_podcast.py" "$work/podcast-10.xml" --megabytes 10 >/dev/null

verdict() {  # file, limit in percent
    local line cost
    line="$("$bench" "$1" "$rounds")"
    cost="$(sed -n 's/.*cost \([-+0-9.]*\)%.*/\1/p' <<<"$line")"
    if awk -v c="$cost" -v l="$2" 'BEGIN { exit !(c <= l) }'; then echo "$(basename "$1"): $line  (limit +$2%) PASS"
    else echo "$(basename "$1"): $line  (limit +$2%) MISS"; fi
}
verdict "$work/plain-10.xml" 5
verdict "$work/plain-50.xml" 5
verdict "$work/podcast-10.xml" 60
