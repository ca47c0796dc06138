"""Start-up failures of the desktop program stop it with their texts and touch
nothing else. The first need no display: the program stops before it opens a
window. Books that cannot be opened are told in a window the user sees (found
here on a private X server through the X library, and closed as a window
manager would), and the program then ends without writing to the file.

    python3 startup_failures.py PATH_TO_QUORVANE
"""
import ctypes
import ctypes.util
import hashlib
import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Checks, Sandbox, Xvfb  # noqa: E402

check = Checks()


def snapshot(root):
    """Every path below root with its size and modification time."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            p = os.path.join(dirpath, name)
            st = os.lstat(p)
            out[os.path.relpath(p, root)] = (st.st_size, st.st_mtime_ns)
    return out


def start(binary, env):
    try:
        return subprocess.run([binary], env=env, capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired as e:
        return subprocess.CompletedProcess(e.cmd, -1, e.stdout or "", (e.stderr or "") + "\n(timed out)")


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("message", XClientMessage), ("pad", ctypes.c_long * 24)]


class XWindows:
    """The top-level windows of an X display by title, and closing one the way
    a window manager does (WM_DELETE_WINDOW). Standard library only."""

    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")

    def titles(self):
        """{window id: title} of the root window's children that have one."""
        x, out = self.x, {}
        root_ret, parent_ret = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(self.dpy, x.XDefaultRootWindow(self.dpy), ctypes.byref(root_ret), ctypes.byref(parent_ret),
                            ctypes.byref(children), ctypes.byref(count)):
            return out
        for i in range(count.value):
            name = ctypes.c_char_p()
            if x.XFetchName(self.dpy, children[i], ctypes.byref(name)) and name.value:
                out[children[i]] = name.value.decode("utf-8", "replace")
                x.XFree(name)
        if children:
            x.XFree(children)
        return out

    def close(self, window):
        x = self.x
        event = XEvent()
        event.message.type = 33  # ClientMessage
        event.message.window = window
        event.message.message_type = x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.message.format = 32
        event.message.data[0] = x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        x.XFlush(self.dpy)

    def shut(self):
        self.x.XCloseDisplay(self.dpy)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def refused_books(binary):
    """Each file that is not a company's books in the company's place: the
    reason is shown in a window titled for it (and on standard error), the
    program ends once the window is closed, and the file is as it was."""
    def empty(p):
        open(p, "wb").close()

    def foreign(p):
        con = sqlite3.connect(p)
        con.execute("CREATE TABLE notes(body TEXT)")
        con.execute("INSERT INTO notes VALUES ('mine')")
        con.commit()
        con.close()

    def cut_short(p):
        foreign(p)
        con = sqlite3.connect(p)
        con.execute("CREATE TABLE company_settings(id INTEGER PRIMARY KEY)")
        con.executemany("INSERT INTO notes VALUES (?)", [("x" * 500,)] * 200)
        con.commit()
        con.close()
        with open(p, "r+b") as f:
            f.truncate(os.path.getsize(p) // 2)

    cases = [("an empty file", empty, "Quorvane: The company file is empty"),
             ("another program's SQLite file", foreign, "Quorvane: The company file is not a company's books"),
             ("a truncated file", cut_short, "Quorvane: The company file is damaged")]
    xvfb = Xvfb()
    try:
        windows = XWindows(xvfb.display)
        for name, make, title in cases:
            sb = Sandbox()
            try:
                start(binary, sb.env(display=None))  # makes the registry and the company folder
                companies = os.path.join(sb.data_home, "quorvane", "companies")
                folder = os.path.join(companies, os.listdir(companies)[0])
                db = os.path.join(folder, "accounting.db")
                make(db)
                before = (digest(db), sorted(os.listdir(folder)))
                proc = subprocess.Popen([binary], env=sb.env(display=xvfb.display), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
                shown = None
                deadline = time.monotonic() + 30
                while shown is None and time.monotonic() < deadline and proc.poll() is None:
                    shown = next((w for w, t in windows.titles().items() if t == title), None)
                    time.sleep(0.1)
                check(shown is not None, f"{name}: a window titled {title!r} is shown ({windows.titles()})")
                if shown is not None:
                    windows.close(shown)
                try:
                    _, err = proc.communicate(timeout=15)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    _, err = proc.communicate()
                check(proc.returncode == 1, f"{name}: the program ends once it is closed (status {proc.returncode})")
                check(db in err and "The file was left exactly as it is" in err,
                      f"{name}: standard error names the file and says it was left alone ({err.strip()!r})")
                check(all(raw not in err for raw in ("Database error", "disk image", "os error")),
                      f"{name}: ... in words")
                check((digest(db), sorted(os.listdir(folder))) == before, f"{name}: the file is left byte for byte")
            finally:
                sb.close()
        windows.shut()
    finally:
        xvfb.close()


def main():
    if len(sys.argv) != 2:
        print("usage: startup_failures.py PATH_TO_QUORVANE", file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])

    # The data directory cannot be created: its parent is a plain file.
    sb = Sandbox()
    try:
        blocker = os.path.join(sb.root, "blocker")
        with open(blocker, "w") as f:
            f.write("not a folder")
        env = sb.env()
        env["XDG_DATA_HOME"] = os.path.join(blocker, "data")
        before = snapshot(sb.root)
        r = start(binary, env)
        check(r.returncode not in (0, -1), f"an uncreatable data dir stops the program (status {r.returncode})")
        check(r.stderr.startswith("Failed to create app data dir: ") and "(os error 20)" in r.stderr,
              f"... with \"Failed to create app data dir: {{os error}}\" ({r.stderr.strip()!r})")
        check(snapshot(sb.root) == before, "... and nothing else is touched")
    finally:
        sb.close()

    # The company folder cannot be created: "companies" is a plain file.
    sb = Sandbox()
    try:
        data_dir = os.path.join(sb.data_home, "quorvane")
        os.makedirs(data_dir)
        with open(os.path.join(data_dir, "companies"), "w") as f:
            f.write("not a folder")
        before = snapshot(sb.root)
        r = start(binary, sb.env())
        check(r.returncode not in (0, -1), f"an uncreatable company folder stops the program (status {r.returncode})")
        check(r.stderr.startswith("Failed to initialize company registry: "),
              f"... with \"Failed to initialize company registry: {{error}}\" ({r.stderr.strip()!r})")
        check(not os.path.exists(os.path.join(data_dir, "companies.json")), "... no registry is written")
        check(snapshot(sb.root) == before, "... and nothing else is touched")
    finally:
        sb.close()

    # No display: the company is set up, then the shell cannot start.
    sb = Sandbox()
    try:
        r = start(binary, sb.env(display=None))
        check(r.returncode not in (0, -1) and r.stderr.startswith("error while running the application: "),
              f"without a display the program stops with its text ({r.stderr.strip()!r})")
        # A second start with a valid registry opens the same company and
        # leaves the registry as it was.
        data_dir = os.path.join(sb.data_home, "quorvane")
        registry = os.path.join(data_dir, "companies.json")
        before = snapshot(data_dir)
        start(binary, sb.env(display=None))
        check(os.path.isfile(registry) and snapshot(data_dir) == before,
              "a second start keeps the registry and the company folder unchanged")
    finally:
        sb.close()

    refused_books(binary)

    return check.report()


if __name__ == "__main__":
    sys.exit(main())
