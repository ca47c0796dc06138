"""Runs the real desktop program under a private X server and WebKitWebDriver.

Used by the end-to-end tests and the start-up benchmark. Standard library only.
Every wait is bounded, and everything started here is stopped again, even when
a check fails: Xvfb and WebKitWebDriver (with the program it starts) each run
in a process group of their own, which is killed on exit.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


class HarnessError(Exception):
    pass


def wait_until(what, predicate, timeout, interval=0.05):
    """Polls `predicate` until it returns a true value; fails after `timeout` s."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = predicate()
            if value:
                return value
        except Exception as e:  # noqa: BLE001 - keep polling, report the last one
            last_error = e
        time.sleep(interval)
    raise HarnessError(f"timed out after {timeout}s waiting for {what}" + (f" ({last_error})" if last_error else ""))


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _kill_group(proc, grace=3.0):
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(timeout=grace)


class Sandbox:
    """A temporary home: data, config, cache and runtime folders of their own."""

    def __init__(self, keep=False):
        self.root = tempfile.mkdtemp(prefix="quorvane-e2e-")
        self.keep = keep
        self.data_home = os.path.join(self.root, "data")
        self.config_home = os.path.join(self.root, "config")
        self.cache_home = os.path.join(self.root, "cache")
        self.runtime_dir = os.path.join(self.root, "run")
        self.home = os.path.join(self.root, "home")
        for d in (self.config_home, self.cache_home, self.home):
            os.makedirs(d)
        os.makedirs(self.runtime_dir, mode=0o700)

    def env(self, display=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND_", "DBUS_"))}
        env.pop("DISPLAY", None)
        env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_CACHE_HOME": self.cache_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "NO_AT_BRIDGE": "1",
            "GDK_BACKEND": "x11",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "GSETTINGS_BACKEND": "memory",
        })
        if display is not None:
            env["DISPLAY"] = display
        return env

    def close(self):
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)


class Xvfb:
    """An X server on a display number it picks itself (-displayfd)."""

    def __init__(self, timeout=15.0):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1400x900x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_fd)
        try:
            number = self._read_display(read_fd, timeout)
        except BaseException:
            os.close(read_fd)
            self.close()
            raise
        os.close(read_fd)
        self.display = f":{number}"

    def _read_display(self, fd, timeout):
        import select
        deadline = time.monotonic() + timeout
        data = b""
        while time.monotonic() < deadline and not data.endswith(b"\n"):
            ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            chunk = os.read(fd, 64)
            if not chunk:
                break
            data += chunk
        if not data.strip():
            raise HarnessError("Xvfb did not start")
        return int(data.strip())

    def close(self):
        _kill_group(self.proc)


class WebDriver:
    """WebKitWebDriver on a free local port, and a minimal W3C WebDriver client."""

    def __init__(self, env, timeout=20.0):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"], env=env,
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.session = None
        try:
            wait_until("WebKitWebDriver to listen", lambda: self._status_ready(), timeout, interval=0.05)
        except BaseException:
            self.close()
            raise

    def _status_ready(self):
        if self.proc.poll() is not None:
            raise HarnessError("WebKitWebDriver exited: " + self.output())
        self.request("GET", "/status", timeout=2)
        return True

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            raise HarnessError(f"{method} {path}: HTTP {e.code}: {e.read().decode('utf-8', 'replace')}") from None
        except (TimeoutError, OSError) as e:
            raise HarnessError(f"{method} {path}: no answer from WebKitWebDriver ({e})") from None

    def start(self, binary, args=("--automation",), timeout=60):
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": list(args)}}}}
        value = self.request("POST", "/session", caps, timeout=timeout)
        self.session = value["sessionId"]
        return value

    def s(self, path):
        return f"/session/{self.session}{path}"

    def execute(self, script, args=(), timeout=30):
        return self.request("POST", self.s("/execute/sync"), {"script": script, "args": list(args)}, timeout=timeout)

    def execute_async(self, script, args=(), timeout=30):
        return self.request("POST", self.s("/execute/async"), {"script": script, "args": list(args)}, timeout=timeout)

    def set_script_timeout(self, ms):
        self.request("POST", self.s("/timeouts"), {"script": ms, "pageLoad": 30000})

    def url(self):
        return self.request("GET", self.s("/url"))

    def navigate(self, url):
        self.request("POST", self.s("/url"), {"url": url})

    def refresh(self):
        self.request("POST", self.s("/refresh"), {})

    def stop(self, timeout=30):
        if self.session is not None:
            sid, self.session = self.session, None
            self.request("DELETE", f"/session/{sid}", timeout=timeout)

    def close(self):
        try:
            if self.session is not None and self.proc.poll() is None:
                self.stop(timeout=10)
        except Exception:  # noqa: BLE001 - cleaning up after a failure
            pass
        _kill_group(self.proc)
        self.log.close()


class Checks:
    """Named checks of one test script; a failed one is reported, not raised."""

    def __init__(self):
        self.passed = 0
        self.failed = []

    def __call__(self, cond, what):
        print(("ok   " if cond else "FAIL ") + what, flush=True)
        if cond:
            self.passed += 1
        else:
            self.failed.append(what)

    def report(self):
        """Prints the summary and returns the script's exit status."""
        if self.failed:
            print(f"{len(self.failed)} check(s) failed:\n  " + "\n  ".join(self.failed))
        print(f"{self.passed} passed, {len(self.failed)} failed")
        return 1 if self.failed or self.passed == 0 else 0
