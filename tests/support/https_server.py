"""An HTTPS server on 127.0.0.1 for the tests, with a self-signed certificate for 127.0.0.1.

Every request is answered 200 with "secure page", except a path starting with "/redirect",
answered 307 to the --redirect address with a cookie. Prints "PORT <n>" once it listens and
ends when its standard input closes.
"""
import argparse
import http.server
import os
import ssl
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ftp_server import make_certificate  # noqa: E402


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    redirect = ""

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        if self.path.startswith("/redirect"):
            self.send_response(307, "Temporary Redirect")
            self.send_header("Location", self.redirect)
            self.send_header("Set-Cookie", "fresh=2; Path=/")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = b"secure page"
        self.send_response(200, "OK")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = answer
    do_POST = answer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert-dir", required=True)
    ap.add_argument("--redirect", default="")
    args = ap.parse_args()
    Handler.redirect = args.redirect
    cert, key = make_certificate(args.cert_dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
