"""End-to-end test of the desktop program.

Starts the real `quorvane --automation` under a private Xvfb with a temporary
XDG_DATA_HOME, drives it through WebKitWebDriver and checks that:
- the page loads from the program's scheme with the content-security policy
  (header present, an inline script is blocked);
- assets are served with their content types and unknown paths fall back to
  the page, and a deep route survives a reload;
- window.__QUORVANE__.invoke answers JSON for the shell's own operation and for
  a command of the program (get_auth_status), and rejects an unknown name with
  "Command {name} not found";
- a company folder and the registry were created in the temporary data
  directory, the window has the program's icon (drawn after it is shown),
  and the window state is saved when the window closes.

    python3 window_e2e.py PATH_TO_QUORVANE
"""
import ctypes
import ctypes.util
import json
import os
import re
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import LOST_REPLY, HarnessError, Sandbox, WebDriver, Xvfb, check, invoke, js, wait_until  # noqa: E402

# A command that always exists: the window shell's own application info.
EXISTING_COMMAND = "shell:app_info"

CSP = ("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
       "connect-src 'self' https:; font-src 'self' data:")


# Widths of sample text in the body's own font and in the family list base.css
# names, at two sizes and weights; and the body's family.
UI_FONT_WIDTHS = """
const widths = (family) => [['16px', '400'], ['21px', '700']].map(([size, weight]) => {
  const s = document.createElement('span');
  s.style.cssText = `position:absolute;white-space:nowrap;font-size:${size};font-weight:${weight}`
    + (family ? `;font-family:${family}` : '');
  s.textContent = 'Quorvane keeps the books: 0123456789';
  document.body.appendChild(s);
  const w = s.getBoundingClientRect().width;
  s.remove();
  return w;
});
return {page: widths(''), listed: widths('system-ui, sans-serif'),
        family: getComputedStyle(document.body).fontFamily};
"""


def mounted(wd):
    """The path the frame's main area shows, or None before the frame is up."""
    return wd.execute("const el = document.querySelector('#app main[data-route]');"
                      "return el ? el.dataset.route : null;")


class LossyDriver(WebDriver):
    """A web driver whose next replies to scripts are lost the way a busy
    machine loses them: `after_run` the script ran before its reply was lost,
    `before_run` it never reached the page."""

    def __init__(self, env):
        self.losses = []
        super().__init__(env)

    def _request_once(self, method, path, body, timeout):
        if self.losses and "/execute/" in path:
            kind = self.losses.pop(0)
            if kind == "after_run":
                super()._request_once(method, path, body, timeout)
            raise HarnessError(f"{method} {path}: HTTP 500: {LOST_REPLY}")
        return super()._request_once(method, path, body, timeout)


def lost_replies(driver):
    """Every kind of script call comes back with its value after a lost reply,
    and a script that ran is not run twice."""
    js(driver, "window.__qvClicks = 0;")
    for kind in ("after_run", "before_run"):
        driver.losses = [kind]
        value = js(driver, "window.__qvClicks += 1; return window.__qvClicks * 10;")
        clicks = driver.execute("return window.__qvClicks;")
        check(value == 10 and clicks == 1 and not driver.losses,
              f"a page script whose reply is lost {kind.replace('_', ' ')} returns its value once ({value}, {clicks})")
        js(driver, "window.__qvClicks = 0;")
        driver.losses = [kind]
        later = driver.execute_async("const done = arguments[0]; window.__qvClicks += 1;"
                                     " setTimeout(() => done(window.__qvClicks + 100), 50);")
        clicks = driver.execute("return window.__qvClicks;")
        check(later == 101 and clicks == 1, f"an asynchronous script whose reply is lost {kind.replace('_', ' ')}"
              f" returns its value once ({later}, {clicks})")
        js(driver, "window.__qvClicks = 0;")
    # The page read that recovers a lost reply can lose its own reply as well.
    driver.losses = ["after_run", "after_run"]
    value = js(driver, "window.__qvClicks += 1; return 'twice lost';")
    check(value == "twice lost" and driver.execute("return window.__qvClicks;") == 1,
          "a lost reply of the recovering read is recovered too")
    driver.losses = ["after_run"]
    reply = invoke(driver, EXISTING_COMMAND, {})
    check(reply.get("ok", {}).get("name") == "Quorvane", f"a command call through the bridge survives a lost reply ({reply})")


def run(binary):
    sandbox = Sandbox()
    xvfb = driver = None
    try:
        # A window state saved by an earlier run is restored.
        state_file = os.path.join(sandbox.config_home, "com.quorvane.app", ".window-state.json")
        os.makedirs(os.path.dirname(state_file))
        with open(state_file, "w", encoding="utf-8") as f:
            json.dump({"main": {"width": 1000, "height": 700, "x": 20, "y": 30, "maximized": False,
                                "visible": True, "decorated": True, "fullscreen": False}}, f)
        xvfb = Xvfb()
        driver = LossyDriver(sandbox.env(xvfb.display))
        driver.start(binary)
        driver.set_script_timeout(15000)

        # The page comes from the program's own scheme and the front end mounts.
        check(driver.url() == "quorvane://localhost/", "the window opens quorvane://localhost/")
        check(wait_until("the front end to mount", lambda: mounted(driver), 15) == "/", "the front end mounts on /")
        # "/" is the dashboard: the title names it.
        check(driver.execute("return document.title") == "Dashboard - Quorvane", "the page title follows the route")
        # The page's text is drawn as its family list "system-ui, sans-serif"
        # draws it, whether or not the shell narrowed the list (ui_font.cpp).
        fonts = driver.execute(UI_FONT_WIDTHS)
        check(fonts["page"] == fonts["listed"] and fonts["family"] in ("system-ui, sans-serif", "sans-serif"),
              f"the page's text has the font of its family list ({fonts})")
        size = driver.execute("return [window.innerWidth, window.innerHeight]")
        check(size == [1000, 700], f"the saved window size is restored ({size})")
        # The icon is drawn after the window is shown, and still reaches it.
        icons = wait_until("the window's icon", lambda: icon_sizes(xvfb.display), 15)
        check(icons == [(32, 32)], f"the window has the program's icon, 32 x 32 ({icons})")

        head = driver.execute_async(
            "const done = arguments[0]; fetch(location.href).then(async r => done({status: r.status,"
            " csp: r.headers.get('content-security-policy'), type: r.headers.get('content-type'),"
            " body: await r.text()}), e => done({error: String(e)}));")
        csp = head.get("csp") or ""
        check(head.get("status") == 200, "index.html answers 200")
        check(head.get("type") == "text/html", "index.html is text/html")
        digests = re.findall(r"'sha256-[A-Za-z0-9+/=]+'", csp)
        check(len(digests) >= 1 and re.sub(r" 'sha256-[A-Za-z0-9+/=]+'", "", csp) == CSP,
              "the page carries the content-security policy with the script digests")
        check('<div id="app"></div>' in head.get("body", ""), "the served page is the built index.html")

        blocked = driver.execute_async(
            "const done = arguments[0]; const s = document.createElement('script');"
            "s.textContent = 'window.__inlineRan = true;'; document.body.appendChild(s);"
            "setTimeout(() => done(window.__inlineRan === true), 100);")
        check(blocked is False, "an inline script is blocked by the policy")

        types = driver.execute_async(
            "const done = arguments[0];"
            "const srcs = [...document.querySelectorAll('script[src], link[rel=stylesheet], link[rel=icon]')]"
            "  .map(e => e.getAttribute('src') || e.getAttribute('href'));"
            "Promise.all([...srcs, '/no/such/file.js'].map(u => fetch(u).then(r => [u, r.status,"
            "  r.headers.get('content-type')]))).then(done, e => done(String(e)));")
        by_ext = {os.path.splitext(u)[1]: t for u, _, t in types if not u.startswith("/no/")}
        check(by_ext.get(".js") == "text/javascript" and by_ext.get(".css") == "text/css"
              and by_ext.get(".svg") == "image/svg+xml", f"assets carry their content types ({types})")
        check([t for u, _, t in types if u.startswith("/no/")] == ["text/html"],
              "an unknown path is answered with the page")

        # A deep route loads directly and after a reload.
        driver.navigate("quorvane://localhost/ledger/accounts")
        check(wait_until("the deep route", lambda: mounted(driver) == "/ledger/accounts", 15) is True,
              "a deep route loads from the scheme")
        driver.refresh()
        check(wait_until("the reloaded route", lambda: mounted(driver) == "/ledger/accounts", 15) is True,
              "a deep route survives a reload")

        # The command bridge.
        reply = invoke(driver, EXISTING_COMMAND, {})
        check(reply.get("ok", {}).get("version") == "2.2.3" and reply["ok"].get("name") == "Quorvane",
              f"invoke('{EXISTING_COMMAND}') resolves with JSON ({json.dumps(reply)[:200]})")
        reply_no_args = invoke(driver, EXISTING_COMMAND, None)
        check(reply_no_args == reply, "invoke without arguments answers like an empty object")
        status = invoke(driver, "get_auth_status", {})
        check(status == {"ok": {"is_enabled": False, "is_authenticated": True, "hint": None}},
              f"a command of the program answers JSON through the bridge ({status})")
        refused = invoke(driver, "shell:open_url", {"url": "file:///etc/passwd"})
        check(refused.get("err", "").startswith("Only web, mail and phone addresses can be opened"),
              f"the shell opens no local files for the page ({refused})")
        unknown = invoke(driver, "no_such_command", {"someKey": 1})
        check(unknown == {"err": "Command no_such_command not found"},
              f"an unknown name rejects with its text unchanged ({unknown})")

        # The data directory of this run.
        data_dir = os.path.join(sandbox.data_home, "quorvane")
        registry_path = os.path.join(data_dir, "companies.json")
        check(os.path.isfile(registry_path), "companies.json was created in XDG_DATA_HOME/quorvane")
        registry = {}
        try:
            with open(registry_path, encoding="utf-8") as f:
                registry = json.load(f)
        except (OSError, ValueError) as e:
            check(False, f"companies.json is readable JSON ({e})")
        active = registry.get("active_id", "")
        check(re.fullmatch(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}", active) is not None,
              "the registry names a new company by a v4 UUID")
        check(os.path.isdir(os.path.join(data_dir, "companies", active)), "the company folder exists")

        lost_replies(driver)

        # Closing the session closes the window, which saves its state.
        before = os.stat(state_file).st_mtime_ns
        driver.stop()
        wait_until("the window state", lambda: os.stat(state_file).st_mtime_ns != before, 15)
        with open(state_file, encoding="utf-8") as f:
            state = json.load(f).get("main", {})
        check(state.get("width") == 1000 and state.get("height") == 700 and state.get("maximized") is False,
              f"the window state is saved on close ({state})")
    except (HarnessError, KeyError, TypeError) as e:
        traceback.print_exc()
        check(False, f"harness: {e}")
        if driver is not None:
            print("--- WebKitWebDriver output ---\n" + driver.output()[-4000:])
    finally:
        if driver is not None:
            driver.close()
        if xvfb is not None:
            xvfb.close()
        sandbox.close()


def icon_sizes(display):
    """[(width, height)] of the first icon in _NET_WM_ICON of each top-level
    window of `display` that has one. Standard library only."""
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_long))]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        raise HarnessError(f"cannot open display {display}")
    sizes = []
    try:
        atom = x.XInternAtom(dpy, b"_NET_WM_ICON", 0)
        root_ret, parent_ret = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(dpy, x.XDefaultRootWindow(dpy), ctypes.byref(root_ret), ctypes.byref(parent_ret),
                            ctypes.byref(children), ctypes.byref(count)):
            return sizes
        for i in range(count.value):
            kind, fmt, items, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.POINTER(ctypes.c_long)()
            got = x.XGetWindowProperty(dpy, children[i], atom, 0, 2, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                                       ctypes.byref(items), ctypes.byref(after), ctypes.byref(data))
            if got == 0 and data:
                if fmt.value == 32 and items.value == 2:
                    sizes.append((data[0], data[1]))
                x.XFree(data)
        if children:
            x.XFree(children)
    finally:
        x.XCloseDisplay(dpy)
    return sizes


def main():
    if len(sys.argv) != 2:
        print("usage: window_e2e.py PATH_TO_QUORVANE", file=sys.stderr)
        return 2
    run(os.path.abspath(sys.argv[1]))
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
