#!/usr/bin/python3
"""A small FTP server for the tests, on a free loopback port (pyftpdlib).

Usage: ftp_server.py HOME USER PASSWORD [OPTION...]

HOME is the user's writable home folder. Prints the port on the first line of
stdout, then serves until it is killed or its stdin reaches end of file (so it
goes away with the test process that started it).

Options:
  --tls CERTFILE     explicit TLS (AUTH TLS) with the certificate and key in
                     CERTFILE (PEM); plain logins are then refused
  --stall            accepts STOR but never reads the data nor answers it
  --no-rename        answers every RNTO with 550
  --disk-full        answers every STOR with 452 after reading the data
  --close-after-login  drops the control connection right after PWD
  --record FILE      appends every command received (PASS as "PASS ?") to FILE
"""

import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    home, user, password = sys.argv[1:4]
    options = sys.argv[4:]
    tls_cert = None
    record = None
    if "--tls" in options:
        tls_cert = options[options.index("--tls") + 1]
    if "--record" in options:
        record = options[options.index("--record") + 1]

    base = FTPHandler
    if tls_cert:
        from pyftpdlib.handlers import TLS_FTPHandler

        base = TLS_FTPHandler

    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            if record:
                with open(record, "a") as out:
                    out.write(("PASS ?" if cmd == "PASS" else line) + "\n")
            return super().pre_process_command(line, cmd, arg)

        def ftp_PWD(self, line):
            result = super().ftp_PWD(line)
            if "--close-after-login" in options:
                self.close_when_done()
            return result

        def ftp_RNTO(self, path):
            if "--no-rename" in options:
                self._rnfr = None
                self.respond("550 Renaming refused.")
                return
            return super().ftp_RNTO(path)

        def ftp_STOR(self, file, mode="w"):
            result = super().ftp_STOR(file, mode)
            if "--stall" in options and self.data_channel is not None:
                self.data_channel.readable = lambda: False
            return result

        def on_incomplete_file_received(self, file):
            os.remove(file)

    if "--disk-full" in options:

        class FullDisk(base.dtp_handler):
            def close(self):
                if self.receive and self._resp and self._resp[0].startswith("226"):
                    self._resp = ("452 Insufficient storage space.", self._resp[1])
                    self.transfer_finished = False
                super().close()

        Handler.dtp_handler = FullDisk

    if tls_cert:
        from OpenSSL import SSL

        # Clients resume the control connection's TLS session on the data
        # connection; that needs a session id context on the server side.
        context = SSL.Context(SSL.TLS_SERVER_METHOD)
        context.use_certificate_chain_file(tls_cert)
        context.use_privatekey_file(tls_cert)
        context.set_session_id(b"quorvane-tests")
        Handler.ssl_context = context
        Handler.certfile = tls_cert

        # pyftpdlib 1.5.7 does not read a data connection whose TLS handshake
        # is still running, so the handshake never ends (fixed upstream in
        # its pull request 612): keep such a connection readable.
        data_base = Handler.dtp_handler

        class HandshakingData(data_base):
            def readable(self):
                return getattr(self, "_ssl_accepting", False) or super().readable()

        Handler.dtp_handler = HandshakingData
        Handler.tls_control_required = True
        Handler.tls_data_required = True

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmwMT")
    Handler.authorizer = authorizer
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False
    Handler.banner = "test server ready"

    import logging

    logging.basicConfig(level=logging.CRITICAL)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
