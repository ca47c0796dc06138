"""End-to-end test of a second copy of the program opened read-only on books
another copy holds. Two copies of the real program under one private Xvfb on
the same data folder: the first opens (and holds) the company, the second is
refused the books and answers its start window with "Open read-only" (under
--automation the window's answer is taken from QV_AUTOMATION_START_OFFER).
Read from the second copy's screen:
- no lock screen, neither at once nor 15 seconds later, though no app
  password is set;
- the read-only banner saying the books are open only to look at;
- the chart of accounts with the first copy's accounts, an account the first
  copy adds after the second opened them included (the second is shown the
  holder's changes);
- a change asked of the second copy is refused and nothing is written.
A screenshot of the read-only copy is saved in the given folder.

    python3 read_only_copy_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    check, finish_first_run, goto, invoke, js, main, ok, screenshot, settle, text_of, wait_until)

sandboxes = []


def environment(sandbox, env):
    """The second copy works on the first one's data folder, and answers its
    start window with Open read-only once the first holds the books."""
    sandboxes.append(sandbox)
    if len(sandboxes) == 1:
        return None
    first = sandboxes[0]
    wait_until("the first copy's books",
               lambda: glob.glob(os.path.join(first.data_home, "quorvane", "**", "accounting.db"), recursive=True),
               60)
    env["XDG_DATA_HOME"] = first.data_home
    env["QV_AUTOMATION_START_OFFER"] = "open-read-only"
    return None


def scenario(holder, viewer, shots):
    # The viewer's page: the frame, not the lock screen, with the banner.
    settle(viewer, "return !!$('[data-test=read-only-notice]');", "the read-only banner", timeout=30)
    banner = text_of(viewer, "[data-test=read-only-notice]") or ""
    check("read-only" in banner.lower() or "read only" in banner.lower(), f"the banner says read-only: {banner!r}")
    check(not js(viewer, "return !!$('[data-view=login]');"), "no lock screen on the read-only copy")
    status = ok(invoke(viewer, "get_auth_status"), "get_auth_status")
    check(not status.get("is_enabled") and status.get("is_authenticated"), f"no password, not locked: {status}")

    accounts = ok(invoke(viewer, "get_accounts", {}), "get_accounts on the read-only copy")
    check(len(accounts) > 10, f"the read-only copy reads the books' accounts ({len(accounts)})")

    # The holder adds an account; the viewer's chart lists it.
    finish_first_run(holder, 10.0)
    types = {a["account_type_id"] for a in accounts if a.get("account_number", "").startswith("6")}
    made = ok(invoke(holder, "create_account", {"account": {
        "account_number": "6993", "name": "Seen From The Copy", "account_type_id": sorted(types)[0], "is_active": True}}),
        "create_account on the holder")
    check(made, "the holder saved an account")
    goto(viewer, "/ledger/accounts", "chart-of-accounts")
    settle(viewer, "return document.body.textContent.includes('Seen From The Copy');",
           "the holder's new account on the read-only copy's chart", timeout=20)
    check(bool(js(viewer, "return !!$('[data-test=read-only-notice]');")), "the banner stays on another screen")

    # A change asked of the read-only copy is refused; nothing is written.
    refused = invoke(viewer, "create_account", {"account": {
        "account_number": "6994", "name": "Not Written", "account_type_id": sorted(types)[0], "is_active": True}})
    check("err" in refused, f"a change on the read-only copy is refused: {refused}")
    names = [a["name"] for a in ok(invoke(holder, "get_accounts", {}), "get_accounts on the holder")]
    check("Not Written" not in names, "nothing was written by the read-only copy")

    # Still no lock screen a while later (it used to stay until a reload).
    time.sleep(15)
    check(not js(viewer, "return !!$('[data-view=login]');"), "no lock screen 15 s later")
    check(bool(js(viewer, "return !!$('[data-view=chart-of-accounts]');")), "the books still shown 15 s later")
    screenshot(viewer, shots, "read-only-copy", "chart-of-accounts")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment=environment, programs=2))
