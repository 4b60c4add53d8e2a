#!/usr/bin/env bash
# Pictures of every page with a real feed: 300 items with long descriptions and
# a channel image served by a local web server. Needs xvfb-run (package xvfb).
#   devtools/screenshots/shots.sh [OUT_DIR] [SKIN]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
out="${1:-/tmp/quorvane-shots}"
skin="${2:-Default}"
work="$(mktemp -d)"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 - "$work" "$port" <<'PY'
import struct, sys, zlib
work, port = sys.argv[1], sys.argv[2]
# A 120 x 60 PNG: a blue band over an orange one.
w, h = 120, 60
rows = b"".join(b"\0" + (bytes((30, 90, 200)) if y < h // 2 else bytes((240, 140, 20))) * w for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(f"{work}/logo.png", "wb").write(png)
words = ("news feed editor channel item picture publish upload template search replace "
         "date smart spelling skin wizard export").split()
items = []
for i in range(300):
    text = " ".join(words[(i * 7 + k) % len(words)] for k in range(120))
    items.append(f"<item><title>Item {i + 1}: {words[i % len(words)].title()} news</title>"
                 f"<description>{text}&lt;br&gt;{text}</description><link>http://example.com/{i}</link>"
                 f"<pubDate>Wed, {1 + i % 28} Oct 2026 10:00:00 +0000</pubDate>"
                 f"<category domain=\"http://example.com/cats\">Cat {i % 5}</category>"
                 f"<guid isPermaLink=\"false\">id-{i}</guid></item>")
feed = (f"<?xml version=\"1.0\" encoding=\"windows-1252\"?><rss version=\"2.0\"><channel>"
        f"<title>Daily Quorvane News</title><description>{' '.join(words * 12)}</description>"
        f"<link>http://example.com/</link><language>en-us</language>"
        f"<cloud domain=\"rpc.example.com\" port=\"80\" path=\"/RPC2\" registerProcedure=\"ping\" protocol=\"xml-rpc\"/>"
        f"<ttl>60</ttl><image><url>http://127.0.0.1:{port}/logo.png</url><title>Logo</title>"
        f"<link>http://example.com/</link><width>120</width><height>60</height></image>"
        + "".join(items) + "</channel></rss>")
open(f"{work}/demo.xml", "w").write(feed)
PY
(cd "$work" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
sleep 0.5
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/quorvane-screenshots" "$out" "$skin" "$work/demo.xml"
echo "pictures in $out"
