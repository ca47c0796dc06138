#!/usr/bin/env python3
"""A scripted stand-in for a remote Web Connector web service, on 127.0.0.1 only.

usage: qbwc_stand_in.py SCRIPT LOG_DIR [CERT KEY]

SCRIPT holds one answer per line: METHOD<TAB>STATUS<TAB>BODY (BODY on one
line; STATUS 3xx sends BODY as the Location header and no body). Answers of
one method are used in order and the last one repeats; a METHOD of "*"
answers any method without lines of its own. The method is the SOAPAction
header's text after its last "/", quotes removed. Every request is written
to LOG_DIR as NNNN.action (the SOAPAction header as sent), NNNN.agent and
NNNN.body, numbered from 0001, each file complete before the answer goes out.

Prints "PORT PID" on its first line once it listens on an ephemeral port, and
serves until it is terminated. With CERT and KEY it speaks HTTPS.
"""
import http.server
import os
import ssl
import sys
import threading


def load_script(path):
    answers = {}
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line:
                continue
            method, status, body = line.split("\t", 2)
            answers.setdefault(method, []).append((int(status), body))
    return answers


class StandIn(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # headers and body go out as separate writes
    answers = {}
    used = {}
    log_dir = "."
    count = 0
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def log_error(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        action = self.headers.get("SOAPAction", "")
        method = action.strip('"').rsplit("/", 1)[-1]
        with StandIn.lock:
            StandIn.count += 1
            stem = os.path.join(StandIn.log_dir, "%04d" % StandIn.count)
            # The body file last: a reader takes a request as there once it is.
            for suffix, data in ((".action", action.encode()), (".agent", self.headers.get("User-Agent", "").encode()),
                                 (".body", body)):
                with open(stem + suffix + ".part", "wb") as f:
                    f.write(data)
                os.replace(stem + suffix + ".part", stem + suffix)
            key = method if method in StandIn.answers else "*"
            lines = StandIn.answers.get(key, [(404, "")])
            i = StandIn.used.get(key, 0)
            StandIn.used[key] = i + 1
        status, text = lines[min(i, len(lines) - 1)]
        self.send_response(status)
        if 300 <= status < 400:
            self.send_header("Location", text)
            data = b""
        elif text.startswith("@bytes:"):
            data = b" " * int(text[len("@bytes:"):])
        else:
            data = text.encode("utf-8")
            self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    StandIn.answers = load_script(sys.argv[1])
    StandIn.log_dir = sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), StandIn)
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], os.getpid(), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
