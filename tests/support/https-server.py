#!/usr/bin/env python3
"""A local HTTPS server for the updater's tests and benchmark.

https-server.py <folder>: makes a certificate for 127.0.0.1 with openssl in <folder> (cert.pem,
trusted by the tests through their own CA file only), serves <folder>/www on a free loopback
port, prints the port on its first line and runs until its input ends.

Paths beyond plain files:
  /nolength/<f>        the file without a Content-Length (ends with the connection)
  /truncate/<f>        the full Content-Length, half of the body, then the connection is cut
  /slow/<f>            the body in 4 KiB pieces, 50 ms apart
  /redirect/<n>/<f>    n redirects (302) before <f>
  /redirect-http/<f>   a redirect to the same file over plain http
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time

folder = sys.argv[1]
www = os.path.join(folder, "www")
cert = os.path.join(folder, "cert.pem")
key = os.path.join(folder, "key.pem")
if not os.path.exists(cert):
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self, name):
        path = os.path.realpath(os.path.join(www, name))
        if not path.startswith(os.path.realpath(www) + os.sep) or not os.path.isfile(path):
            return None
        return path

    def send_file(self, path, length=True, cut=False, slow=False):
        size = os.path.getsize(path)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        limit = size // 2 if cut else size
        sent = 0
        with open(path, "rb") as f:
            while sent < limit:
                piece = f.read(min(4096 if slow else 1 << 20, limit - sent))
                if not piece:
                    break
                self.wfile.write(piece)
                sent += len(piece)
                if slow:
                    self.wfile.flush()
                    time.sleep(0.05)
        if cut:
            self.wfile.flush()
            self.close_connection = True

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        parts = self.path.lstrip("/").split("/")
        kind = parts[0]
        if kind == "redirect" and len(parts) >= 3:
            n = int(parts[1])
            rest = "/".join(parts[2:])
            return self.redirect("/redirect/%d/%s" % (n - 1, rest) if n > 1 else "/" + rest)
        if kind == "redirect-http":
            return self.redirect("http://127.0.0.1:%d/%s" % (self.server.server_port, "/".join(parts[1:])))
        special = kind in ("nolength", "truncate", "slow")
        path = self.body("/".join(parts[1:]) if special else "/".join(parts))
        if path is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_file(path, length=kind != "nolength", cut=kind == "truncate", slow=kind == "slow")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_port, flush=True)
sys.stdin.read()
# Transfers still running end with the process.
os._exit(0)
