"""Runs the real desktop program under a private X server and WebKitWebDriver.

Used by the end-to-end tests and the start-up benchmark. Standard library only.
Every wait is bounded, and everything started here is stopped again, even when
a check fails: Xvfb and WebKitWebDriver (with the program it starts) each run
in a process group of their own, which is killed on exit.

The second half holds the page helpers every window test drives the screens
with (scripts in the page, the command bridge, dialogs, screenshots). They
report into `check`, the one set of checks of the running test script, and
`run_scenario` and `main` run a window test's scenario on one start of the
program.
"""
import base64
import itertools
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.error
import urllib.request


class HarnessError(Exception):
    pass


# What WebKitWebDriver answers once WebKit has given up on the page: its web
# process crashed, or did not answer WebKit's own check of it in time (which a
# machine busy with other tests can cause). Seen during a run, the scenario is
# run once more from the start (run_scenario).
PAGE_LOST = "session deleted because of page crash or hang"
_page_lost = False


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
            # One shader cache for every test of a run (and the runs after):
            # in each sandbox's own cache folder the software renderer
            # compiled all of its shaders again for every program started.
            "MESA_SHADER_CACHE_DIR": os.environ.get("MESA_SHADER_CACHE_DIR")
            or os.path.join(tempfile.gettempdir(), f"quorvane-e2e-mesa-cache-{os.getuid()}"),
        })
        if display is not None:
            env["DISPLAY"] = display
        return env

    def close(self):
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)


def xvfb_env():
    """Xvfb's environment: the C library's allocator told to keep freed memory.
    With its default thresholds it gave back and mapped again a buffer of
    several megabytes for every frame drawn, most of Xvfb's processor time."""
    keep = "glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=67108864"
    tunables = os.environ.get("GLIBC_TUNABLES")
    return dict(os.environ, GLIBC_TUNABLES=f"{tunables}:{keep}" if tunables else keep)


class Xvfb:
    """An X server on a display number it picks itself (-displayfd)."""

    def __init__(self, timeout=15.0):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1400x900x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            env=xvfb_env())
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
        """One W3C command; its `value`. A command that only reads (a GET, or
        finding elements) is asked again, up to twice, when its reply is lost;
        scripts recover through execute() and execute_async()."""
        reads = method == "GET" or path.endswith("/element") or path.endswith("/elements")
        for attempt in range(3):
            try:
                return self._request_once(method, path, body, timeout)
            except HarnessError as e:
                if not reads or LOST_REPLY not in str(e) or attempt == 2:
                    raise
                print(f"     (the web driver lost the reply of {method} {path}; asked again)", flush=True)
                time.sleep(0.1)

    def _request_once(self, method, path, body, timeout):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            body = e.read().decode('utf-8', 'replace')
            if PAGE_LOST in body:
                self._note_page_lost()
            raise HarnessError(f"{method} {path}: HTTP {e.code}: {body}") from None
        except (TimeoutError, OSError) as e:
            raise HarnessError(f"{method} {path}: no answer from WebKitWebDriver ({e})") from None

    def _note_page_lost(self):
        """Marks the run for a second try and shows the end of what WebKit and
        the program printed, which tells a crash from a hang."""
        global _page_lost
        if not _page_lost:
            tail = self.output().strip().splitlines()[-15:]
            print("     (WebKit gave up on the page; what the program and WebKit printed last:)\n       "
                  + "\n       ".join(tail or ["(nothing)"]), flush=True)
        _page_lost = True

    def start(self, binary, args=("--automation",), timeout=60):
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": list(args)}}}}
        value = self.request("POST", "/session", caps, timeout=timeout)
        self.session = value["sessionId"]
        return value

    def s(self, path):
        return f"/session/{self.session}{path}"

    def execute(self, script, args=(), timeout=30):
        """Runs `script` (a function body; `arguments` are `args`) and returns its
        value. A lost reply is recovered (see _recover): the value is read back
        from the page when the script ran, the script runs again only when it
        never started, and a true failure still fails."""
        number = next(_script_numbers)
        wrapped = (f"window.__qvLastScript = {{number: {number}, done: false}};\n"
                   "const __qvValue = (() => {\n" + script + "\n})();\n"
                   f"window.__qvLastScript = {{number: {number}, done: true, value: __qvValue}};\n"
                   "return __qvValue;")
        return self._script("/execute/sync", wrapped, number, args, timeout)

    def execute_async(self, script, args=(), timeout=30):
        """Runs `script` with a callback as its last argument and returns what it
        passes the callback; a lost reply is recovered as by execute()."""
        number = next(_script_numbers)
        wrapped = (f"window.__qvLastScript = {{number: {number}, done: false}};\n"
                   "const __qvDone = arguments[arguments.length - 1];\n"
                   "arguments[arguments.length - 1] = (v) => {\n"
                   f"  window.__qvLastScript = {{number: {number}, done: true, value: v}};\n"
                   "  __qvDone(v);\n};\n" + script)
        return self._script("/execute/async", wrapped, number, args, timeout)

    def _script(self, endpoint, wrapped, number, args, timeout):
        try:
            return self.request("POST", self.s(endpoint), {"script": wrapped, "args": list(args)}, timeout=timeout)
        except HarnessError as e:
            if LOST_REPLY not in str(e):
                raise
            lost = e
        return self._recover(endpoint, wrapped, number, args, timeout, lost)

    def _recover(self, endpoint, wrapped, number, args, timeout, lost):
        """After a lost reply of script `number`: its value when it finished; a
        second run when it never started (the page shows no sign of it, as when
        the driver dropped it); the original error when it started and did not
        finish, so that nothing a script did is done twice. Reading the page is
        itself retried when that reply is lost too."""
        probe = (f"const l = window.__qvLastScript; if (!l || l.number !== {number}) return ['not run'];"
                 "return l.done ? ['done', l.value] : ['running'];")
        deadline = time.monotonic() + max(5.0, float(timeout))
        while True:
            try:
                state = self.request("POST", self.s("/execute/sync"), {"script": probe, "args": []}, timeout=timeout)
            except HarnessError as e:
                if LOST_REPLY not in str(e) or time.monotonic() >= deadline:
                    raise
                time.sleep(0.1)
                continue
            if state[0] == "done":
                print("     (the web driver lost a reply; the call had run)", flush=True)
                return state[1]
            if state[0] == "not run":
                print("     (the web driver lost a reply; the call had not run and is made again)", flush=True)
                return self.request("POST", self.s(endpoint), {"script": wrapped, "args": list(args)},
                                    timeout=timeout)
            # Started: an asynchronous script may still call back.
            if time.monotonic() >= deadline:
                raise lost
            time.sleep(0.1)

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


# --- page helpers shared by the window tests -----------------------------------

check = Checks()  # one test script runs per process: every helper and the script report here

# Page-side helpers: find by selector and visible text, fill inputs the way
# typing does (input and change events), tick a box, pick select options by
# their text, type an ISO day into a date field (as MM/DD/YYYY, then leave the
# field), and the trimmed cells of a table's body rows.
HELPERS = r"""
const $ = (s, root = document) => root.querySelector(s);
const $$ = (s, root = document) => [...root.querySelectorAll(s)];
const byText = (sel, text, root = document) => $$(sel, root).find(e => e.textContent.trim().startsWith(text));
const fill = (el, value) => {
  el.value = value;
  el.dispatchEvent(new Event('input', { bubbles: true }));
  el.dispatchEvent(new Event('change', { bubbles: true }));
};
const tick = (el, on) => { if (el.checked !== on) el.click(); };
const choose = (el, text) => {
  const o = [...el.options].find(o => o.textContent.trim().startsWith(text));
  if (!o) throw new Error('no option ' + text);
  el.value = o.value;
  el.dispatchEvent(new Event('change', { bubbles: true }));
};
const typeDate = (field, iso) => {
  const [y, m, d] = iso.split('-');
  const input = $('input', field);
  fill(input, `${m}/${d}/${y}`);
  input.dispatchEvent(new Event('blur'));
};
const rows = (sel) => $$(sel + ' tbody tr').map(r => [...r.cells].map(c => c.textContent.trim()));
"""

# The name the first-run set-up gives each new test company.
TEST_COMPANY = "E2E Test Co"

# The programs (by web driver session) whose first screen has been opened.
_visited = set()


# Each script run through the driver has a number; the page keeps the latest
# script's number with its result (window.__qvLastScript).
_script_numbers = itertools.count(1)
# What WebKitWebDriver answers, now and then on a busy machine, when the reply
# of a script that ran was lost on its way back. The driver reads the page
# through scripts of its own for some commands (finding elements, a
# screenshot), so those can lose a reply too.
LOST_REPLY = "Could not parse script result"


class MailDrop:
    """A plain SMTP server on 127.0.0.1 that takes any login and keeps every
    message it is sent (the test's local mail server)."""

    def __init__(self):
        self.messages = []
        self.logins = []
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._session, args=(conn,), daemon=True).start()

    def _session(self, conn):
        f = conn.makefile("rb")
        send = lambda line: conn.sendall((line + "\r\n").encode())  # noqa: E731
        send("220 localhost ready")
        try:
            while True:
                line = f.readline().decode(errors="replace").rstrip("\r\n")
                if not line:
                    return
                verb = line.split(" ")[0].upper()
                if verb in ("EHLO", "HELO"):
                    conn.sendall(b"250-localhost\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n")
                elif verb == "AUTH":
                    parts = line.split(" ")
                    if parts[1].upper() == "PLAIN" and len(parts) > 2:
                        self.logins.append(base64.b64decode(parts[2]).split(b"\0")[1:])
                    elif parts[1].upper() == "PLAIN":
                        send("334 ")
                        self.logins.append(base64.b64decode(f.readline().strip()).split(b"\0")[1:])
                    else:
                        send("334 VXNlcm5hbWU6")
                        user = base64.b64decode(f.readline().strip())
                        send("334 UGFzc3dvcmQ6")
                        self.logins.append([user, base64.b64decode(f.readline().strip())])
                    send("235 ok")
                elif verb == "DATA":
                    send("354 go on")
                    body = []
                    while True:
                        d = f.readline()
                        if d in (b".\r\n", b".\n", b""):
                            break
                        body.append(d[1:] if d.startswith(b"..") else d)
                    self.messages.append(b"".join(body).decode(errors="replace"))
                    send("250 queued")
                elif verb == "QUIT":
                    send("221 bye")
                    return
                else:
                    send("250 ok")
        finally:
            conn.close()

    def close(self):
        self.sock.close()


def js(wd, body, *args):
    """Runs `body` in the page after HELPERS (in a scope of its own, so it may
    declare a name HELPERS uses); `arguments` are `args`. A lost reply is
    recovered by the driver (WebDriver.execute)."""
    return wd.execute(HELPERS + "return (() => {\n" + body + "\n})();", list(args))


def invoke(wd, name, args=None):
    """Calls a command through the page's bridge: {"ok": reply} or {"err": text}.
    `args` None calls it without arguments. The program rejects with a string;
    a rejection of another kind also carries its JavaScript `type`."""
    script = ("const [name, args, done] = arguments;"
              "window.__QUORVANE__.invoke(name, args === null ? undefined : args)"
              ".then(r => done({ok: r === undefined ? null : r}),"
              " e => done(typeof e === 'string' ? {err: e} : {err: String(e), type: typeof e}));")
    return wd.execute_async(script, [name, args])


def ok(answer, what):
    """The reply of an `invoke` answer; a rejection fails the script with `what`."""
    if "err" in answer:
        raise HarnessError(f"{what}: {answer['err']}")
    return answer["ok"]


def rate_jurisdiction(wd):
    """The jurisdiction a new tax rate is filed to: the first active one by name, or None while there is none (the
    rate's save then makes one named after it). A rate saved without one while one exists is refused."""
    places = ok(invoke(wd, "get_tax_jurisdictions", {"filter": {"is_active": True}}), "get_tax_jurisdictions")
    return places[0]["id"] if places else None


def settle(wd, condition_js, what, timeout=10):
    """Waits until the page script `condition_js` returns a true value; returns it."""
    return wait_until(what, lambda: js(wd, condition_js), timeout)


def pick_party(wd, name, text, timeout=10, shown=None):
    """Picks a customer or vendor in a form's searching choice (input[name=`name`]) the way a person does: types
    `text`, the start of its name (or of a later word of it), waits for the match that starts with it (or for the
    match `shown`, the whole name) and clicks it."""
    js(wd, "const i = $(`input[name=${arguments[0]}]`); i.focus(); fill(i, arguments[1]);", name, text)
    match = text if shown is None else shown
    settle(wd, f"const o = byText('input[name={name}] ~ ul [role=option]', {json.dumps(match)}); if (!o) return false; "
               "o.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, cancelable: true})); return true;",
           f"the match {match!r} in the {name} choice", timeout)


def text_of(wd, selector):
    """The text of the first element matching `selector` as a person reads it
    (runs of white space as one space, trimmed), or None when there is none."""
    return js(wd, "const e = $(arguments[0]); return e ? e.textContent.replace(/\\s+/g, ' ').trim() : null;", selector)


def set_date(wd, selector, us_date):
    """Types a date into a date field the way a person does: text, then leaving the field."""
    js(wd, "const i = $(arguments[0]); fill(i, arguments[1]); i.dispatchEvent(new Event('blur'));", selector, us_date)


def finish_first_run(wd, wait=0.0):
    """Completes the first-run set-up when a new company shows it over the frame.
    It appears once the company's settings are read, so the first visit waits
    up to `wait` seconds for it; later checks only look."""
    deadline = time.monotonic() + wait
    while not js(wd, "return !!$('[data-view=welcome-setup]');"):
        if time.monotonic() >= deadline:
            return
        time.sleep(0.1)
    js(wd, "fill($(\"[data-view=welcome-setup] input[placeholder='Your Company Name']\"), arguments[0]);", TEST_COMPANY)
    settle(wd, "return !$('[data-view=welcome-setup] button[type=submit]').disabled;", "the set-up to accept the name")
    js(wd, "$('[data-view=welcome-setup] button[type=submit]').click();")
    settle(wd, "return !$('[data-view=welcome-setup]');", "the set-up to close")
    print("     completed the first-run set-up")


def goto(wd, path, view):
    """Opens `path` in the program and waits for the screen `view` (its data-view)."""
    wd.navigate("quorvane://localhost" + path)
    wait_until(f"the {view} view", lambda: js(wd, f"return !!$('[data-view=\"{view}\"]');"), 15)
    finish_first_run(wd, 0.0 if wd.session in _visited else 5.0)
    _visited.add(wd.session)


def follow(wd, path, view):
    """Moves to `path` inside the running page, as a link does (no page load,
    so the page's state, a client session included, stays), and waits for the
    screen `view`."""
    js(wd, "document.getElementById('app').__vue_app__.config.globalProperties.$router.push(arguments[0]);", path)
    wait_until(f"the {view} view", lambda: js(wd, f"return !!$('[data-view=\"{view}\"]');"), 15)


def take_message(wd, timeout=10):
    """The text of the message or question shown to the user, answered with OK.
    Handles the web view's own dialog and the in-app dialog alike."""
    def probe():
        try:
            text = wd.request("GET", wd.s("/alert/text"), timeout=5)
            wd.request("POST", wd.s("/alert/accept"), {}, timeout=5)
            return ("native", text)
        except HarnessError:
            pass
        try:
            text = js(wd, "const d = $('[data-dialog] .dialog-message'); return d ? d.textContent : null;")
        except HarnessError as e:
            # A web view dialog that opened between the two probes is closed by
            # the driver on the script call, which answers with its text.
            body = str(e).partition(": HTTP 500: ")[2]
            if "unexpected alert open" not in body:
                raise
            return ("native", json.loads(body)["value"]["data"]["text"])
        if text is not None:
            js(wd, "byText('[data-dialog] button', 'OK').click();")
            return ("in-app", text)
        return None
    return wait_until("a message to the user", probe, timeout)[1]


def answer_question(wd, accept, timeout=10):
    """The text of the in-app question shown, answered with OK or Cancel. Waits
    until the question is gone: no dialog, or the next message in its place
    (a save that the answer allowed can report at once)."""
    text = settle(wd, "const d = $('[data-dialog] .dialog-message'); return d ? d.textContent : null;",
                  "a question to the user", timeout)
    js(wd, "byText('[data-dialog] button', arguments[0]).click();", "OK" if accept else "Cancel")
    wait_until("the question to close", lambda: js(
        wd, "const d = $('[data-dialog] .dialog-message'); return !d || d.textContent !== arguments[0];", text), timeout)
    return text


def drop_file(wd, name, content, zone="[data-test=drop-zone]"):
    """Drops one file named `name` on the drop area `zone`, as dragging it there
    does. `content` is text (sent as UTF-8) or bytes (sent unchanged)."""
    data = list(content.encode("utf-8") if isinstance(content, str) else content)
    js(wd, """
const file = new File([new Uint8Array(arguments[1])], arguments[0], { type: 'text/csv' });
const ev = new Event('drop', { bubbles: true, cancelable: true });
Object.defineProperty(ev, 'dataTransfer', { value: { files: [file], types: ['Files'] } });
$(arguments[2]).dispatchEvent(ev);
""", name, data, zone)


def screenshot(wd, folder, name, view=None, scroll_to=None):
    """Saves the window as `folder`/`name`.png once the page has painted.
    With `view`, first completes a first-run set-up left open and checks that
    the screen `view` is shown alone; `scroll_to` scrolls an element to the top."""
    os.makedirs(folder, exist_ok=True)
    if view is not None:
        finish_first_run(wd)
        if scroll_to:
            js(wd, "const e = $(arguments[0]); if (e) e.scrollIntoView({block: 'start'});", scroll_to)
        shown = js(wd, f"return !!$('[data-view=\"{view}\"]') && !$('[data-view=welcome-setup]');")
        check(shown, f"the {name} screenshot shows its view alone")
    # Under load the snapshot can lag the page: let two frames paint first.
    wd.execute_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
    time.sleep(0.3)
    # The driver takes the snapshot once the view has drawn again; a page drawn
    # without compositing draws only what changed, so until the snapshot is in,
    # a one-pixel line along the window's edge changes on every frame, between
    # two colours of 1/255 opacity (a pixel moves by at most one level).
    wd.execute(SCREENSHOT_FRAMES_ON)
    path = os.path.join(folder, name + ".png")
    try:
        shot = base64.b64decode(wd.request("GET", wd.s("/screenshot")))
    finally:
        wd.execute(SCREENSHOT_FRAMES_OFF)
    with open(path, "wb") as f:
        f.write(shot)
    print(f"     screenshot {path}")


# Frames while a screenshot is taken (see screenshot).
SCREENSHOT_FRAMES_ON = """
const root = document.documentElement;
let odd = false;
root.style.outlineOffset = '-1px';
const step = () => {
  odd = !odd;
  root.style.outline = odd ? '1px solid rgba(0, 0, 0, 0.004)' : '1px solid rgba(255, 255, 255, 0.004)';
  window.__qvShotFrame = requestAnimationFrame(step);
};
step();
"""
SCREENSHOT_FRAMES_OFF = """
cancelAnimationFrame(window.__qvShotFrame);
document.documentElement.style.outline = '';
document.documentElement.style.outlineOffset = '';
"""


def run_scenario(binary, shots, scenario, environment=None, programs=1):
    """Runs `scenario(wd, shots)` on one start of the program at `binary`, with a
    sandbox of its own under a private X server; screenshots go to the folder
    `shots`, created first. With `programs` > 1 that many copies start on the
    same X server, each with a sandbox (and so a data folder) of its own, and
    the scenario is called as `scenario(wd1, wd2, ..., shots)`. `environment`,
    when given, is called with each sandbox and its program's environment (a
    dict it may change) before that program starts, and may return a callable
    that is called once everything else has stopped (to stop what it started).
    A harness error or any other exception out of the scenario fails one check
    and ends it; the web drivers (with the programs), the X server and the
    sandboxes are stopped in every case. Returns the script's exit status from
    check.report().

    When WebKit gave up on a page during the run (PAGE_LOST), its checks are
    set aside and the scenario runs once more from the start, on a new X
    server and new sandboxes: a page that hangs because of the program hangs
    again and fails there."""
    global _page_lost
    _page_lost = False
    before = (check.passed, list(check.failed))  # a script may run several scenarios
    _run_scenario_once(binary, shots, scenario, environment, programs)
    if _page_lost:
        print(f"     (WebKit gave up on the page during this run; its {check.passed - before[0]} passed and "
              f"{len(check.failed) - len(before[1])} failed checks are set aside and the scenario runs once more)",
              flush=True)
        check.passed, check.failed = before[0], list(before[1])
        _page_lost = False
        _run_scenario_once(binary, shots, scenario, environment, programs)
    return check.report()


def _run_scenario_once(binary, shots, scenario, environment, programs):
    os.makedirs(shots, exist_ok=True)
    sandboxes = [Sandbox() for _ in range(programs)]
    xvfb = None
    drivers = []
    cleanups = []
    try:
        xvfb = Xvfb()
        for sandbox in sandboxes:
            env = sandbox.env(xvfb.display)
            if environment is not None:
                cleanups.append(environment(sandbox, env))
            driver = WebDriver(env)
            drivers.append(driver)
            driver.start(binary)
            driver.set_script_timeout(15000)
        scenario(*drivers, shots)
    except HarnessError as e:
        check(False, f"harness: {e}")
    except Exception:  # noqa: BLE001 - report and fail
        traceback.print_exc()
        check(False, "unexpected error")
    finally:
        for driver in reversed(drivers):
            driver.close()
        if xvfb:
            xvfb.close()
        for cleanup in cleanups:
            if cleanup:
                cleanup()
        for sandbox in sandboxes:
            sandbox.close()


def main(scenario, doc, environment=None, programs=1):
    """The command line of a window test, PATH_TO_QUORVANE SCREENSHOT_DIR: runs
    `scenario` through run_scenario (with `environment` and `programs`) and
    returns the exit status; with other arguments prints `doc` (the script's
    usage) and returns 2."""
    if len(sys.argv) != 3:
        print(doc)
        return 2
    return run_scenario(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), scenario, environment, programs)
