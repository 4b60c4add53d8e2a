#!/usr/bin/env bash
# Reading Atom 1.0 and RSS 1.0 feeds of growing size: quorvane-cli check and
# convert on generated feeds of 10,000 and 100,000 entries (items), printing
# wall time, peak memory and the time per entry, which stays flat when the
# readers run in linear time.
#
# Environment:
#   QUORVANE_BUILD_DIR    build folder (default: build/ in the repository)
#   QUORVANE_BENCH_SIZES  entry counts (default "10000 100000")
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
cli="$build/bin/quorvane-cli"
sizes="${QUORVANE_BENCH_SIZES:-10000 100000}"
[[ -x "$cli" ]] || "$root/scripts/build" >&2
work="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-formats.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# make FORMAT ENTRIES FILE: a feed of that many entries, each with a title,
# link, id, date, author, category and a paragraph of HTML content.
make() {
    /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import sys
fmt, n, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
body = "&lt;p&gt;Entry text with &lt;b&gt;markup&lt;/b&gt;, caf&#233; and a link &lt;a href='http://a.example/'&gt;here&lt;/a&gt;.&lt;/p&gt;" * 3
with open(path, "w") as out:
    if fmt == "atom":
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<feed xmlns="http://www.w3.org/2005/Atom" xml:lang="en">\n'
                  '<title>Bench</title><link href="http://a.example/"/><updated>2005-07-31T12:29:29Z</updated>\n')
        for i in range(n):
            out.write(f'<entry><title>Entry {i}</title><link href="http://a.example/{i}"/><id>urn:bench:{i}</id>'
                      f'<published>2005-07-31T12:29:29Z</published><author><name>Ann</name><email>a@a.example</email></author>'
                      f'<category term="c{i % 7}"/><content type="html">{body}</content></entry>\n')
        out.write('</feed>\n')
    else:
        out.write('<?xml version="1.0"?>\n<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" '
                  'xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">\n'
                  '<channel rdf:about="http://a.example/"><title>Bench</title><link>http://a.example/</link>'
                  '<description>d</description></channel>\n')
        for i in range(n):
            out.write(f'<item rdf:about="urn:bench:{i}"><title>Item {i}</title><link>http://a.example/{i}</link>'
                      f'<dc:date>2005-07-31T12:29:29Z</dc:date><dc:creator>Ann</dc:creator>'
                      f'<description>{body}</description></item>\n')
        out.write('</rdf:RDF>\n')
PY
}

printf '%-6s %8s %8s %-8s %9s %9s %8s\n' format entries "file MB" command seconds "peak MB" "us/entry"
for format in atom rss10; do
    for entries in $sizes; do
        make "$format" "$entries" "$work/feed.xml"
        bytes=$(stat -c %s "$work/feed.xml")
        for command in check convert; do
            read -r seconds kb < <(/usr/bin/time -f "%e %M" "$cli" "$command" "$work/feed.xml" 2>&1 >/dev/null | tail -1)
            awk -v f="$format" -v n="$entries" -v b="$bytes" -v c="$command" -v s="$seconds" -v k="$kb" 'BEGIN {
                printf "%-6s %8d %8.1f %-8s %9.2f %9.1f %8.1f\n", f, n, b / 1048576, c, s, k / 1024, s * 1e6 / n
            }'
        done
    done
done
