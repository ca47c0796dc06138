"""A small headless client of the LAN host, for the window tests: TLS to the
host (its certificate is self-signed; the pairing proof binds the code to it),
frames of a 4-byte big-endian length and a JSON body, the pair and hello
greetings, then requests {id, command, args} answered by {id, ok} or {id, err}.
Standard library only."""
import hashlib
import json
import re
import socket
import ssl
import struct


class LanError(Exception):
    pass


def _connect(host, port, timeout):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    ctx.check_hostname = False
    ctx.verify_mode = ssl.CERT_NONE
    raw = socket.create_connection((host, port), timeout=timeout)
    return ctx.wrap_socket(raw, server_hostname=host)


def _read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise LanError("the host closed the connection")
        data += chunk
    return data


def send_frame(sock, value):
    body = json.dumps(value).encode("utf-8")
    sock.sendall(struct.pack(">I", len(body)) + body)


def read_frame(sock):
    (length,) = struct.unpack(">I", _read_exact(sock, 4))
    return json.loads(_read_exact(sock, length).decode("utf-8"))


def pairing_proof(code, cert_der):
    """SHA-256 over the code's letters and digits (upper-cased) and the certificate's DER bytes."""
    normalised = re.sub(r"[^A-Za-z0-9]", "", code).upper().encode("ascii")
    return hashlib.sha256(normalised + cert_der).hexdigest()


def pair(host, port, code, device_name, timeout=15):
    """Pairs a new device with `code`; returns its device token."""
    with _connect(host, port, timeout) as sock:
        der = sock.getpeercert(binary_form=True)
        send_frame(sock, {"pair": {"device_name": device_name, "proof": pairing_proof(code, der)}})
        answer = read_frame(sock)
    if "paired" not in answer:
        raise LanError(f"pairing refused: {answer}")
    return answer["paired"]["device_token"]


class Session:
    """A signed-in connection: `call` sends one request and returns its `ok`
    value, or raises LanError with the host's {code, message}."""

    def __init__(self, host, port, login, password, device_token, timeout=15):
        self.sock = _connect(host, port, timeout)
        send_frame(self.sock, {"hello": {"login": login, "password": password, "device_token": device_token}})
        answer = read_frame(self.sock)
        if "welcome" not in answer:
            self.sock.close()
            raise LanError(f"sign-in refused: {answer}")
        self.display_name = answer["welcome"]["display_name"]
        self.next_id = 1

    def call(self, command, args=None):
        rid = self.next_id
        self.next_id += 1
        send_frame(self.sock, {"id": rid, "command": command, "args": args if args is not None else {}})
        reply = read_frame(self.sock)
        if reply.get("id") != rid:
            raise LanError(f"the host answered another request: {reply}")
        if "err" in reply:
            raise LanError(f"{reply['err'].get('code')}: {reply['err'].get('message')}")
        return reply.get("ok")

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
