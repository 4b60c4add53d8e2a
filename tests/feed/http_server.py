#!/usr/bin/python3
"""A small HTTP server for the tests, on a free loopback port.

Usage: http_server.py DATA_DIR

Prints the port on the first line of stdout, then serves until it is killed or
its stdin reaches end of file (so it goes away with the test process that
started it).

Routes:
  /file/<name>              the file <name> from DATA_DIR (404 when missing)
  /redirect/<n>/<rest>      a chain of exactly n redirects (302) ending at /<rest>:
                            /redirect/<n-1>/<rest> next, /<rest> after the last;
                            at 0, answers as /<rest> at once
  /status/<code>            that status, with a short text body
  /slow/<seconds>/<rest>    waits that many seconds, then answers as /<rest>
  /bytes                    the 256 bytes 0x00, 0x01, ..., 0xFF in order
  /endless                  zeros without end and without a length
  /gzip/<megabytes>         that many MiB of zeros, sent gzip-compressed
                            (Content-Encoding: gzip), a few KiB on the wire
  /media/<length>/<type>    <length> zero bytes with Content-Length and the
                            Content-Type <type> (percent-decoded, so it may
                            carry parameters); a "Range: bytes=a-b" GET gets
                            206 with Content-Range "bytes a-b/<length>"
  /norange/<length>/<type>  the same, but ranges are ignored (always 200)
  /nolength/<type>          a body of zeros closed by the end of the
                            connection, with neither Content-Length nor
                            Content-Range
  /nohead/<code>/<rest>     a HEAD request gets status <code> (or, for "drop",
                            the connection closed without an answer); a GET
                            answers as /<rest>

Every route answers HEAD with the headers of its GET and no body.
"""

import functools
import os
import re
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DATA_DIR = ""
ALL_BYTES = bytes(range(256))


class Handler(BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def do_GET(self):
        try:
            self.answer(urllib.parse.urlsplit(self.path).path)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up, for instance after its own time-out

    def do_HEAD(self):
        self.do_GET()

    def is_head(self):
        return self.command == "HEAD"

    def send(self, code, body, content_type="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not self.is_head():
            self.wfile.write(body)

    def write_zeros(self, length):
        """Writes that many zero bytes, a block at a time (never all in memory)."""
        block = bytes(65536)
        while length > 0:
            piece = min(length, len(block))
            self.wfile.write(block[:piece])
            length -= piece

    def send_media(self, length, content_type, ranges):
        match = re.fullmatch(r"bytes=(\d+)-(\d+)", self.headers.get("Range", "")) if ranges else None
        if match and int(match.group(1)) <= int(match.group(2)) < length:
            first, last = int(match.group(1)), int(match.group(2))
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, length))
            length = last - first + 1
        else:
            self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        self.end_headers()
        if not self.is_head():
            self.write_zeros(length)

    def answer(self, path):
        parts = path.lstrip("/").split("/", 2)
        route = parts[0]
        if route == "file" and len(parts) >= 2:
            self.serve_file(urllib.parse.unquote("/".join(parts[1:])))
        elif route == "redirect" and len(parts) == 3 and parts[1].isdigit():
            left = int(parts[1])
            if left == 0:
                self.answer("/" + parts[2])
                return
            target = "/" + parts[2] if left == 1 else "/redirect/%d/%s" % (left - 1, parts[2])
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif route == "status" and len(parts) == 2 and parts[1].isdigit():
            code = int(parts[1])
            self.send(code, ("status %d\n" % code).encode("ascii"))
        elif route == "slow" and len(parts) == 3:
            time.sleep(float(parts[1]))
            self.answer("/" + parts[2])
        elif route == "endless" and len(parts) == 1:
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            block = bytes(65536)
            while True:
                self.wfile.write(block)
        elif route == "gzip" and len(parts) == 2 and parts[1].isdigit():
            body = gzip_of_zeros(int(parts[1]))
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif route in ("media", "norange") and len(parts) == 3 and parts[1].isdigit():
            self.send_media(int(parts[1]), urllib.parse.unquote(parts[2]), route == "media")
        elif route == "nolength" and len(parts) >= 2:
            self.send_response(200)
            self.send_header("Content-Type", urllib.parse.unquote("/".join(parts[1:])))
            self.end_headers()
            if not self.is_head():
                self.write_zeros(1 << 20)
        elif route == "nohead" and len(parts) == 3:
            if not self.is_head():
                self.answer("/" + parts[2])
            elif parts[1] == "drop":
                self.close_connection = True
            elif parts[1].isdigit():
                self.send(int(parts[1]), b"")
            else:
                self.send(404, b"not found\n")
        elif route == "bytes" and len(parts) == 1:
            self.send(200, ALL_BYTES, "application/octet-stream")
        else:
            self.send(404, b"not found\n")

    def serve_file(self, name):
        if not name or "/" in name or name in (".", ".."):
            self.send(404, b"not found\n")
            return
        try:
            with open(os.path.join(DATA_DIR, name), "rb") as f:
                body = f.read()
        except OSError:
            self.send(404, b"not found\n")
            return
        self.send(200, body, "application/octet-stream")


@functools.lru_cache(maxsize=4)
def gzip_of_zeros(megabytes):
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)  # 31: the gzip wrapper
    mebibyte = bytes(1 << 20)
    pieces = [packer.compress(mebibyte) for _ in range(megabytes)]
    pieces.append(packer.flush())
    return b"".join(pieces)


def exit_when_stdin_closes():
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


def main():
    global DATA_DIR
    if len(sys.argv) != 2:
        sys.stderr.write("usage: http_server.py DATA_DIR\n")
        return 2
    DATA_DIR = sys.argv[1]
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    sys.stdout.write("%d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
