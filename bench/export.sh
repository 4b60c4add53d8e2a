#!/usr/bin/env bash
# Template export on large feeds: 20,000 and 200,000 items through a web-page
# template of about thirty lines, written to a file as the export window does.
# Prints the median and best time per size, the output size, the peak memory
# the export added to the process and the ratio of the times.
#
# Environment:
#   QUORVANE_BUILD_DIR    build folder (default: build/ in the repository)
#   QUORVANE_BENCH_SIZES  item counts (default "20000 200000")
#   QUORVANE_BENCH_RUNS   timed runs per size (default 5)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
bench="$build/bin/quorvane-export-bench"
sizes="${QUORVANE_BENCH_SIZES:-20000 200000}"

if [[ ! -x "$bench" ]]; then
    echo "export.sh: $bench is missing; build the target quorvane-export-bench" >&2
    exit 1
fi
# shellcheck disable=SC2086
"$bench" $sizes
