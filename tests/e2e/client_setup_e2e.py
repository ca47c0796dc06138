"""End-to-end test of the first-run set-up on a machine that works in a hosted
company: two copies of the real program under one private Xvfb, the first
hosting a company named "Harbor Host" (an LLC reporting on the cash basis),
the second a new machine whose own company still has the new company's name.

- The new machine's first page offers the set-up over its own books; it is
  skipped, so its own company keeps the new company's name.
- Paired and signed in to the host as its administrator, the page is loaded
  again: the set-up is not offered over the host's screens, and the host's
  company name, entity type and report basis are as they were.
- Disconnected and loaded again, the set-up is offered for this machine's own
  books once more; filled in with only a name, Get Started renames this
  machine's company, keeps the entity type and basis it held, and leaves the
  host's settings as they were.

    python3 client_setup_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok, screenshot, settle, wait_until  # noqa: E402

ADMIN_PASSWORD = "harbor-admin-1"
HOST_SETTINGS = {"company_name": "Harbor Host", "entity_type": "llc", "default_reporting_basis": "cash"}


def setup_shown(wd):
    return js(wd, "return !!$('[data-view=welcome-setup]');")


def page_again(wd, what):
    """Loads the page afresh (as a reload does) and waits for the frame."""
    wd.navigate("quorvane://localhost/")
    wait_until(f"the dashboard {what}", lambda: js(wd, "return !!$('[data-view=dashboard]');"), 20)


def stays_away(wd, seconds):
    """True when the set-up is not shown at any look within `seconds`."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if setup_shown(wd):
            return False
        time.sleep(0.2)
    return True


def host_settings(host):
    s = ok(invoke(host, "get_company_settings"), "get_company_settings on the host")
    return {k: s.get(k) for k in HOST_SETTINGS}


def scenario(host, client, shots):
    # --- the host: its company named and set, hosting, an administrator ---
    goto(host, "/", "dashboard")
    current = ok(invoke(host, "get_company_settings"), "get_company_settings")
    version = current.get("row_version")
    args = {"settings": {**current, **HOST_SETTINGS}}
    if isinstance(version, int):
        args["expectedRowVersion"] = version
    ok(invoke(host, "update_company_settings", args), "update_company_settings on the host")
    check(host_settings(host) == HOST_SETTINGS, f"the host's settings are set ({host_settings(host)})")
    answer = ok(invoke(host, "start_hosting", {"port": 0}), "start_hosting")
    port = (answer or {}).get("port") or ok(invoke(host, "hosting_status"), "hosting_status")["port"]
    ok(invoke(host, "create_company_user", {"login": "harbor", "displayName": "Harbor Admin",
                                            "password": ADMIN_PASSWORD, "isAdmin": True, "grants": []}),
       "create_company_user")
    code = ok(invoke(host, "begin_pairing"), "begin_pairing")

    # --- the new machine: its own books get the set-up; skipped -------------
    page_again(client, "on the new machine")
    check(settle(client, "return !!$('[data-view=welcome-setup]');", "the set-up over this machine's own books", 10),
          "a new machine's own company is offered the set-up")
    js(client, "byText('[data-view=welcome-setup] button', 'Skip for now').click();")
    settle(client, "return !$('[data-view=welcome-setup]');", "the set-up to close")

    # --- signed in to the host, the page loaded again ------------------------
    ok(invoke(client, "client_pair", {"address": f"127.0.0.1:{port}", "code": code, "deviceName": "Front desk"}),
       "client_pair")
    ok(invoke(client, "client_sign_in", {"login": "harbor", "password": ADMIN_PASSWORD}), "client_sign_in")
    page_again(client, "signed in to the host")
    settle(client, "return !!$('[data-test=remote-session]');", "the session banner after the reload", 20)
    check(stays_away(client, 6), "signed in to a host, a reload offers no set-up over the host's screens")
    screenshot(client, shots, "signed-in-reload")
    check(host_settings(host) == HOST_SETTINGS, f"the host's settings are as they were ({host_settings(host)})")

    # --- disconnected: this machine's own books get the set-up again ---------
    ok(invoke(client, "client_disconnect"), "client_disconnect")
    page_again(client, "after disconnecting")
    settle(client, "return !!$('[data-view=welcome-setup]');", "the set-up over this machine's own books again", 10)
    own = ok(invoke(client, "get_company_settings"), "get_company_settings on the new machine")
    shown = js(client, """
const s = $$('[data-view=welcome-setup] select').find(e => [...e.options].some(o => o.value === 'llc'));
const on = $('[data-view=welcome-setup] .switch button.on');
return [s.value, on ? on.textContent.trim().toLowerCase() : null];""")
    check(shown == [own.get("entity_type") or "sole_proprietorship", own.get("default_reporting_basis") or "accrual"],
          f"the set-up shows the entity type and basis this machine's books hold ({shown}, {own.get('entity_type')},"
          f" {own.get('default_reporting_basis')})")
    js(client, "fill($(\"[data-view=welcome-setup] input[placeholder='Your Company Name']\"), 'Front Desk Books');")
    settle(client, "return !$('[data-view=welcome-setup] button[type=submit]').disabled;", "Get Started enabled")
    js(client, "$('[data-view=welcome-setup] button[type=submit]').click();")
    settle(client, "return !$('[data-view=welcome-setup]');", "the set-up to close")
    after = ok(invoke(client, "get_company_settings"), "get_company_settings on the new machine")
    check(after.get("company_name") == "Front Desk Books", f"this machine's company is renamed ({after.get('company_name')})")
    check([after.get("entity_type"), after.get("default_reporting_basis")]
          == [own.get("entity_type") or "sole_proprietorship", own.get("default_reporting_basis") or "accrual"],
          f"untouched choices are kept as the books held them ({after.get('entity_type')},"
          f" {after.get('default_reporting_basis')})")
    check(host_settings(host) == HOST_SETTINGS, f"the host's settings are still as they were ({host_settings(host)})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, programs=2))
