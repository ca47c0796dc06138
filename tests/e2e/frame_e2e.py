"""End-to-end test of the front end's frame, first-run set-up and app lock.

Runs the real `quorvane --automation` twice on one temporary data directory,
under a private Xvfb, through WebKitWebDriver:
- first start (a new company): the first-run set-up shows over the frame;
  "Get Started" stays disabled for a blank name; saving renames the company;
  every path of the route table renders in the frame (a built screen, or the
  empty main area) with its page title and without a console error, except
  failures of commands that are not built yet and the logged "Not found" of
  a deep link to record 1 (a new company holds none); an alert such a screen
  raises is answered; then an app password is set;
- second start: the lock screen shows (no set-up); a command called from the
  page is refused by the program while locked; a wrong password shows
  "Incorrect password"; the right one opens the frame and the command works.
Screenshots of the set-up, the frame and the lock screen are written to the
folder given as the second argument (default: ./e2e-screenshots).

    python3 frame_e2e.py PATH_TO_QUORVANE [SCREENSHOT_DIR]
"""
import os
import re
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (HarnessError, Sandbox, WebDriver, Xvfb, check, invoke, screenshot, text_of,  # noqa: E402
                     wait_until)

ROUTE_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "frontend", "src", "router",
                           "routeTable.ts")
LOCKED_TEXT = "Quorvane is locked. Enter the app password on the lock screen to continue."
PASSWORD = "s3cret-pass"
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def find(wd, css):
    """The element matching `css`, or None."""
    try:
        value = wd.request("POST", wd.s("/element"), {"using": "css selector", "value": css})
    except HarnessError:
        return None
    return value.get(ELEMENT) if isinstance(value, dict) else None


def click(wd, css):
    el = wait_until(f"element {css}", lambda: find(wd, css), 10)
    wd.request("POST", wd.s(f"/element/{el}/click"), {})


def type_into(wd, css, text):
    el = wait_until(f"element {css}", lambda: find(wd, css), 10)
    wd.request("POST", wd.s(f"/element/{el}/clear"), {})
    wd.request("POST", wd.s(f"/element/{el}/value"), {"text": text})


def frame_route(wd):
    return wd.execute("const el = document.querySelector('#app main[data-route]');"
                      "return el ? el.dataset.route : null;")


def table_paths():
    """Each row of the route table with an example path (parameters filled in)."""
    rows = []
    redirects = {}
    with open(ROUTE_TABLE, encoding="utf-8") as f:
        for line in f:
            m = re.search(r"\{ path: '([^']+)'(?:, name: '([^']+)', title: '((?:[^'\\]|\\.)*)')?", line)
            if not m:
                continue
            path, title = m.group(1), (m.group(3) or "").replace("\\'", "'")
            # A parameter may carry a pattern, as in ":id(\\d+)"; the example fills in 1.
            example = re.sub(r":[A-Za-z]+(?:\([^)]*\))?", "1", re.sub(r"/:[A-Za-z]+\?", "", path))
            rows.append((path, example, title, "view: null" not in line and "redirect" not in line))
            r = re.search(r"redirect: '([^']+)'", line)
            if r:
                redirects[path] = r.group(1)
    # A redirect to a built screen lands on that screen, with the same example parameters.
    built = {p: (t, e) for p, e, t, v in rows if v}
    for i, (path, example, title, has_view) in enumerate(rows):
        if redirects.get(path) in built:
            target_title, _ = built[redirects[path]]
            target = re.sub(r":[A-Za-z]+(?:\([^)]*\))?", "1", redirects[path])
            rows[i] = (path, (example, target), target_title, True)
    return rows


CAPTURE = """
window.__frameErrors = [];
const keep = (...a) => window.__frameErrors.push(a.map(x => {
  try { return typeof x === 'string' ? x : (x instanceof Error ? x.message : JSON.stringify(x)); }
  catch (e) { return String(x); } }).join(' '));
const original = console.error.bind(console);
console.error = (...a) => { keep(...a); original(...a); };
window.addEventListener('error', e => keep('uncaught:', e.message));
window.addEventListener('unhandledrejection', e => keep('unhandled:', String(e.reason)));
"""

# A history entry as the router writes one (its current path and position), so
# a screen that moves on by itself (a record that cannot load goes back to its
# list) finds the entry it came from.
GO = ("const s = history.state || {};"
      "history.pushState({back: s.current ?? null, current: arguments[0], forward: null, replaced: false,"
      " position: (s.position ?? 0) + 1, scroll: null}, '', arguments[0]);"
      "window.dispatchEvent(new PopStateEvent('popstate', {state: history.state}));")


def navigate_route_table(wd):
    rows = table_paths()
    check(len(rows) == 145, f"the route table holds 145 rows ({len(rows)})")
    wd.execute(CAPTURE)
    built = 0
    for path, example, title, has_view in rows:
        example, landing = example if isinstance(example, tuple) else (example, example)
        time.sleep(0.11)  # the web view allows 100 history changes per 10 s
        wd.execute(GO, [example])
        try:
            wait_until(f"the frame on {landing}", lambda: frame_route(wd) == landing, 10)
        except HarnessError as e:
            check(False, f"{example}: {e}")
            continue
        want = f"{title} - Quorvane" if has_view else "Quorvane"
        got = wd.execute("return document.title")
        if got != want:
            check(False, f"{example} ({path}): title {got!r}, expected {want!r}")
        if has_view:
            built += 1
            rendered = wd.execute("const m = document.querySelector('#app main[data-route]');"
                                  "return m.children.length > 0;")
            check(rendered, f"{example} renders its screen")
            # A screen that cannot load record 1 may say so in an alert: answer it.
            for _ in range(5):
                if not wd.execute("const b = document.querySelector('[data-dialog] .btn-primary');"
                                  "if (b) b.click(); return !!b;"):
                    break
                time.sleep(0.1)
        else:
            empty = wd.execute("const m = document.querySelector('#app main[data-route]');"
                               "return m.textContent.trim() === '';")
            if not empty:
                check(False, f"{example}: a path without a built screen shows an empty main area")
    errors = wd.execute("return window.__frameErrors;") or []
    # Side loads of commands that are not built yet fail quietly to the console.
    real = [e for e in errors if not re.search(r"Command [a-z0-9_]+ not found|Not found: [A-Za-z ]+ 1 not found", e)]
    check(real == [], f"navigating {len(rows)} paths ({built} built screens) writes no console error ({real[:5]})")


def first_start(driver, binary, shots):
    driver.start(binary)
    driver.set_script_timeout(15000)
    check(wait_until("the frame", lambda: frame_route(driver), 20) == "/", "a new company opens the frame on /")
    check(wait_until("the set-up", lambda: find(driver, "[data-view=welcome-setup]"), 10) is not None,
          "a new company shows the first-run set-up")
    check(text_of(driver, "#setup-title") == "Welcome to Quorvane", "the set-up is titled Welcome to Quorvane")
    check(find(driver, "[data-view=login]") is None, "no lock screen without an app password")
    states = driver.execute("return [...document.querySelectorAll('[data-view=welcome-setup] select')]"
                            ".map(s => s.options.length);")
    check(states[:2] == [52, 8], f"the state list holds -- and 51 codes, the entity list 8 types ({states})")
    disabled = "return document.querySelector('[data-view=welcome-setup] button[type=submit]').disabled;"
    check(driver.execute(disabled) is True, "Get Started is disabled while the name is empty")
    type_into(driver, "[data-view=welcome-setup] input[placeholder='Your Company Name']", "   ")
    check(driver.execute(disabled) is True, "Get Started stays disabled for a blank name")
    screenshot(driver, shots, "first-run-setup")
    type_into(driver, "[data-view=welcome-setup] input[placeholder='Your Company Name']", "Acme Widgets LLC")
    type_into(driver, "[data-view=welcome-setup] input[placeholder='City']", "Springfield")
    click(driver, "[data-view=welcome-setup] button[type=submit]")
    check(wait_until("the set-up to close", lambda: find(driver, "[data-view=welcome-setup]") is None, 10),
          "Get Started saves and closes the set-up")
    settings = invoke(driver, "get_company_settings", {}).get("ok") or {}
    check(settings.get("company_name") == "Acme Widgets LLC" and settings.get("city") == "Springfield"
          and settings.get("entity_type") == "sole_proprietorship",
          f"the set-up stored the company's details ({ {k: settings.get(k) for k in ('company_name', 'city')} })")

    check(wait_until("the card", lambda: text_of(driver, ".company-name") == "Acme Widgets LLC", 10),
          "the company card shows the saved name")
    check(text_of(driver, ".avatar") == "AW", "the avatar reads AW")
    click(driver, ".company-card")
    menu_names = "return [...document.querySelectorAll('.company-menu .menu-item span')].map((e) => e.textContent.trim());"
    wait_until("the company menu", lambda: "Acme Widgets LLC" in (driver.execute(menu_names) or []), 10)
    names = driver.execute(menu_names)
    check("Acme Widgets LLC" in names and "My Company" not in names, f"the company menu names the company ({names})")
    click(driver, ".company-card")
    check(text_of(driver, ".page-title") == "Dashboard", "the header shows the page title")
    check(find(driver, "nav.sidebar .brand") is not None and find(driver, ".company-card") is not None,
          "the sidebar shows the brand and the company card")
    navigate_route_table(driver)
    driver.execute(GO, ["/"])
    wait_until("the frame on /", lambda: frame_route(driver) == "/", 10)
    screenshot(driver, shots, "frame")

    # The sidebar lists built screens only, leads to them and marks the one shown.
    built = {p for p, _, _, has_view in table_paths() if has_view}
    links = driver.execute("return [...document.querySelectorAll('nav.sidebar a.entry')]"
                           ".map(a => a.getAttribute('href'));")
    check(set(links) <= built, f"the sidebar's open group lists built screens only ({links})")
    if links:
        click(driver, f"nav.sidebar a.entry[href='{links[0]}']")
        check(wait_until("the screen", lambda: frame_route(driver) == links[0], 10) is True,
              f"a sidebar entry opens its screen ({links[0]})")
        current = driver.execute("const a = document.querySelector('nav.sidebar a[aria-current=page]');"
                                 "return a ? a.getAttribute('href') : null;")
        check(current == links[0], f"the sidebar marks the current page ({current})")
        screenshot(driver, shots, "frame-with-screen")

    enabled = invoke(driver, "enable_app_password", {"password": PASSWORD, "hint": "the usual one"})
    check(enabled == {"ok": None}, f"enable_app_password succeeds ({enabled})")
    status = invoke(driver, "get_auth_status", {})
    check(status == {"ok": {"is_enabled": True, "is_authenticated": True, "hint": "the usual one"}},
          f"the run that set the password stays unlocked ({status})")
    driver.stop()


def second_start(driver, binary, shots):
    driver.start(binary)
    driver.set_script_timeout(15000)
    check(wait_until("the lock screen", lambda: find(driver, "[data-view=login]"), 20) is not None,
          "after a restart the lock screen shows")
    check(frame_route(driver) is None and find(driver, "[data-view=welcome-setup]") is None,
          "neither the frame nor the set-up shows while locked")
    check(text_of(driver, ".login-lead") == "Enter your password to continue", "the lock screen asks for the password")
    focused = driver.execute("return document.activeElement && document.activeElement.id;")
    check(focused == "app-password", f"the password field has the focus ({focused})")
    refused = invoke(driver, "get_company_settings", {})
    check(refused == {"err": LOCKED_TEXT}, f"a command called from the page is refused while locked ({refused})")
    allowed = invoke(driver, "get_auth_status", {})
    check(allowed == {"ok": {"is_enabled": True, "is_authenticated": False, "hint": "the usual one"}},
          f"the lock screen's own command answers ({allowed})")

    click(driver, ".login-card .link")
    check(text_of(driver, ".hint-box") == "Hint: the usual one", "Show hint reveals the hint")
    type_into(driver, "#app-password", "wrong password")
    click(driver, ".login-card button[type=submit]")
    check(wait_until("the error", lambda: text_of(driver, ".login-card .error-box"), 10) == "Incorrect password",
          "a wrong password shows Incorrect password")
    check(driver.execute("return document.querySelector('#app-password').value;") == "",
          "the field is cleared after a wrong password")
    screenshot(driver, shots, "lock-screen")
    check(invoke(driver, "get_company_settings", {}) == {"err": LOCKED_TEXT}, "still locked after a wrong password")

    type_into(driver, "#app-password", PASSWORD)
    click(driver, ".login-card button[type=submit]")
    check(wait_until("the frame", lambda: frame_route(driver), 10) == "/", "the right password opens the frame")
    check(find(driver, "[data-view=welcome-setup]") is None, "no set-up in a run that started locked")
    settings = invoke(driver, "get_company_settings", {})
    check((settings.get("ok") or {}).get("company_name") == "Acme Widgets LLC",
          "commands answer again once unlocked")
    screenshot(driver, shots, "frame-after-unlock")
    driver.stop()


def run(binary, shots):
    sandbox = Sandbox()
    xvfb = driver = None
    try:
        xvfb = Xvfb()
        driver = WebDriver(sandbox.env(xvfb.display))
        first_start(driver, binary, shots)
        second_start(driver, binary, shots)
    except (HarnessError, KeyError, TypeError, AttributeError) as e:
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


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: frame_e2e.py PATH_TO_QUORVANE [SCREENSHOT_DIR]", file=sys.stderr)
        return 2
    shots = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else "e2e-screenshots")
    run(os.path.abspath(sys.argv[1]), shots)
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
