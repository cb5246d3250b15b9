"""The demo's two other servers on 127.0.0.1, run by Debian's /usr/bin/python3.

  demo_servers.py ftp --port N --root FOLDER --user U --password P
      the site database update server (pyftpdlib), serving FOLDER read-only to one user
  demo_servers.py smtp --port N
      a mail sink (aiosmtpd) that accepts every mail and prints it

Port 0 takes a free one. Each prints "PORT <n>" once it listens; a port that is taken ends
it at once with a message naming the port. It runs until it is stopped (SIGTERM, SIGINT) or,
with --until-stdin-closes, until its standard input closes.
"""
import argparse
import os
import signal
import socket
import sys
import threading


def taken(port):
    print("port %d on 127.0.0.1 is taken" % port, file=sys.stderr, flush=True)
    sys.exit(3)


def serve_ftp(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "Tarvolen demo update server"
    try:
        server = FTPServer(("127.0.0.1", args.port), handler)
    except OSError:
        taken(args.port)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


def serve_smtp(args):
    from aiosmtpd.controller import Controller

    class Sink:
        async def handle_DATA(self, server, session, envelope):
            text = envelope.content.decode("utf-8", "replace")
            print("--- mail from %s to %s ---" % (envelope.mail_from, ", ".join(envelope.rcpt_tos)))
            print(text.rstrip())
            print("--- end of mail ---", flush=True)
            return "250 Message accepted"

    probe = socket.socket()
    try:
        probe.bind(("127.0.0.1", args.port))
    except OSError:
        taken(args.port)
    port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Sink(), hostname="127.0.0.1", port=port)
    controller.start()
    print("PORT %d" % port, flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.wait(0.2):
        pass
    controller.stop()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kind", choices=["ftp", "smtp"])
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--root", default="")
    ap.add_argument("--user", default="")
    ap.add_argument("--password", default="")
    ap.add_argument("--until-stdin-closes", action="store_true")
    args = ap.parse_args()
    if args.until_stdin_closes:
        def watch_stdin():
            sys.stdin.read()
            os._exit(0)

        threading.Thread(target=watch_stdin, daemon=True).start()
    if args.kind == "ftp":
        serve_ftp(args)
    else:
        serve_smtp(args)


if __name__ == "__main__":
    main()
