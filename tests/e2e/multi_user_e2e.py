"""End-to-end test of working in a hosted company: two copies of the real
program under one private Xvfb, each with a data folder of its own, both on
127.0.0.1, and a third connection from a small headless client.

- On the host's Multi-User screen: hosting (started on a free port), the
  address and fingerprint read from the screen, a user "Ann" with books "Can
  change" added through the user dialog, a pairing code shown.
- On the other copy's Connect screen: pairing with that code pins the host's
  fingerprint; a wrong password is refused with the password still typed;
  signing in as Ann shows the session banner.
- In client mode the chart of accounts works in the host's books: an account
  created there is listed on the host.
- While "Bob" (the headless client) holds a journal entry's edit lease, its
  form on the client says so.
- Stopping hosting ends the client's session at the next poll: its banner
  and every later command say the host stopped answering and how to sign
  in again, and the chart of accounts shows that in place of its rows
  instead of this computer's own books; hosting again on the port, Ann
  signs back in from the company menu.
- Revoking the client's machine on the host ends its session at the next
  poll with the revocation sentence; the host's Recent Activity lists the
  pairing, the sign-ins and the sign-outs; a user's new password is typed
  into a hidden field and works at the next sign-in.
The client moves between screens inside the page, as links do: a page load
would start the front end afresh, without its session. Screenshots of the host screen, the paired Connect screen, the banner, the
edit-hold notice and the revoked banner are saved in the given folder.

    python3 multi_user_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    answer_question, check, follow, goto, invoke, js, main, ok, screenshot, settle, take_message, text_of)
import lan_client  # noqa: E402

ANN_PASSWORD = "ann-password-1"
BOB_PASSWORD = "bob-password-1"
HOLD_TEXT = "Bob is editing this record. Your changes would be refused at save — wait until they finish."
REVOKED_TEXT = "This machine's access to the host has been revoked. Ask an administrator to pair it again."


def host_screen(wd, shots):
    """Hosting, Ann and a pairing code on the host; returns (port, fingerprint, code)."""
    goto(wd, "/settings/multi-user", "multi-user")
    check(js(wd, "return $('[data-test=show-pairing-code]').disabled;") is True,
          "Show Pairing Code is disabled until hosting")
    check(text_of(wd, "[data-test=hosting-badge]") == "Not hosting", "the badge reads Not hosting")
    # Hosting on a free port (the screen's button takes the standard port);
    # the screen reads the running host's status when it opens.
    ok(invoke(wd, "start_hosting", {"port": 0}), "start_hosting")
    goto(wd, "/settings/multi-user", "multi-user")
    settle(wd, "return !!$('[data-test=host-address]');", "the host's address")
    check(text_of(wd, "[data-test=hosting-badge]") == "Hosting", "the badge reads Hosting")
    address = text_of(wd, "[data-test=host-address]")
    port = int(address.rsplit(":", 1)[1])
    fingerprint = text_of(wd, "[data-test=host-fingerprint]")
    check(port > 0 and len(fingerprint) >= 32, f"the screen shows the port and fingerprint ({address}, {fingerprint})")

    js(wd, "$('[data-test=add-user]').click();")
    settle(wd, "return !!$('[data-test=user-dialog]');", "the user dialog")
    js(wd, """
const d = $('[data-test=user-dialog]');
fill($('input[name=display_name]', d), 'Ann');
fill($('input[name=login]', d), 'ann');
fill($('input[name=password]', d), arguments[0]);
choose($('select[name=grant-books]', d), 'Can change');
byText('[data-test=user-dialog] button', 'Save').click();
""", ANN_PASSWORD)
    settle(wd, "return !$('[data-test=user-dialog]') && $$('[data-test=users] tbody tr').length === 1;", "Ann listed")
    check(js(wd, "return rows('[data-test=users]')[0];")[:4] == ["Ann", "ann", "Books", "Active"],
          "Ann is listed with books access")

    js(wd, "$('[data-test=show-pairing-code]').click();")
    code = settle(wd, "const c = $('[data-test=pairing-code]'); return c ? c.textContent.trim() : null;",
                  "the pairing code")
    check(js(wd, "return !!$('[data-test=cancel-pairing]');"), "the button reads Cancel Pairing while a code is shown")
    screenshot(wd, shots, "multi-user-hosting", "multi-user")
    screenshot(wd, shots, "multi-user-pairing-code", "multi-user", scroll_to="[data-test=pairing-card]")
    return port, fingerprint, code


def connect_screen(wd, shots, port, fingerprint, code):
    goto(wd, "/settings/connect", "client-connect")
    settle(wd, "return !!$('[data-test=pair-form]');", "the pairing form")
    js(wd, """
fill($('input[name=address]'), arguments[0]);
fill($('input[name=code]'), arguments[1]);
fill($('input[name=device_name]'), "Ann's laptop");
$('[data-test=pair-form] button[type=submit]').click();
""", f"127.0.0.1:{port}", code)
    settle(wd, "return !!$('[data-test=sign-in-form]') || !!$('[data-test=pair-error]');", "the pairing", 20)
    check(text_of(wd, "[data-test=pair-error]") is None, f"pairing succeeds ({text_of(wd, '[data-test=pair-error]')})")
    check(text_of(wd, "[data-test=pinned-fingerprint]") == fingerprint, "the pinned fingerprint equals the host's")
    check(text_of(wd, "[data-test=paired-address]") == f"127.0.0.1:{port}", "the card names the paired host")
    screenshot(wd, shots, "connect-paired", "client-connect")

    js(wd, """
fill($('input[name=login]'), 'ann');
fill($('input[name=password]'), 'not-the-password');
$('[data-test=sign-in-form] button[type=submit]').click();
""")
    refusal = settle(wd, "const e = $('[data-test=sign-in-error]'); return e ? e.textContent.trim() : null;",
                     "the refusal", 20)
    check(refusal == "That name and password don't match.", f"a wrong password is refused ({refusal})")
    check(js(wd, "return $('input[name=password]').value;") == "not-the-password", "the password stays typed")

    js(wd, "fill($('input[name=password]'), arguments[0]); $('[data-test=sign-in-form] button[type=submit]').click();",
       ANN_PASSWORD)
    banner = settle(wd, "const b = $('[data-test=remote-session] span'); return b ? b.textContent.trim() : null;",
                    "the session banner", 20)
    check(banner == f"Working in the company at 127.0.0.1:{port} as Ann", f"the banner names host and user ({banner})")
    settle(wd, "return !!$('[data-view=dashboard]');", "the dashboard after signing in", 15)
    js(wd, "$('.company-card').click();")
    hosted = settle(wd, "const h = $('[data-test=hosted-company]');"
                    " return h ? h.textContent.replace(/\\s+/g, ' ').trim() : null;", "the hosted company in the menu")
    check("Connected as Ann" in hosted and f"127.0.0.1:{port}" in hosted,
          f"the company menu shows the hosted company ({hosted})")
    js(wd, "$('.company-card').click();")
    screenshot(wd, shots, "session-banner")


def account_rows_have(wd, number):
    goto(wd, "/ledger/accounts", "chart-of-accounts")
    return settle(wd, f"return !!$('[data-account=\"{number}\"]');", f"account {number} in the chart", 15)


def create_account_on_client(wd):
    follow(wd, "/ledger/accounts", "chart-of-accounts")
    settle(wd, "return $$('[data-test=accounts-table] tbody tr').length > 0;", "the host's accounts")
    js(wd, "$('[data-test=add-account]').click();")
    settle(wd, "return !!$('[data-test=account-dialog]');", "the account dialog")
    js(wd, """
fill($('input[name=account_number]'), '1160');
fill($('input[name=name]'), 'Shared Till');
const types = $('select[name=account_type_id]');
const asset = [...types.options].find(o => o.textContent.includes('(Asset)'));
types.value = asset.value; types.dispatchEvent(new Event('change', { bubbles: true }));
byText('[data-test=account-dialog] button', 'Save').click();
""")
    settle(wd, "return !!$('[data-account=\"1160\"]') && !$('[data-test=account-dialog]');", "the new account row", 15)


def journal_entry(wd):
    """A posted entry on the host; returns its id."""
    accounts = ok(invoke(wd, "get_accounts"), "get_accounts")
    by_number = {a["account_number"]: a["id"] for a in accounts}
    cash = by_number.get("1160") or accounts[0]["id"]
    other = next(a["id"] for a in accounts if a["id"] != cash)
    return ok(invoke(wd, "create_journal_entry", {"entry": {
        "entry_number": "MU-1", "entry_date": "2026-03-02", "description": "Till float", "is_posted": True,
        "lines": [
            {"account_id": cash, "debit_amount": 50, "credit_amount": 0, "line_order": 0},
            {"account_id": other, "debit_amount": 0, "credit_amount": 50, "line_order": 1}]}}),
        "create_journal_entry")


def sign_back_in(client):
    """Signs Ann back in from the company menu's Reconnect."""
    js(client, "$('.company-card').click();")
    settle(client, "return !!byText('[data-test=hosted-company] button', 'Reconnect');", "Reconnect in the company menu")
    js(client, "byText('[data-test=hosted-company] button', 'Reconnect').click();")
    settle(client, "return !!$('[data-test=sign-back-in]');", "the sign-back-in dialog")
    js(client, "fill($('#sbi-password'), arguments[0]); byText('[data-test=sign-back-in] button', 'Sign In').click();",
       ANN_PASSWORD)


def host_lost(host, client, shots, port):
    """The host stops: the client's banner and every later command say so in
    words and how to sign in again; hosting again on the port, Ann signs back in."""
    ok(invoke(host, "stop_hosting"), "stop_hosting")
    lost = settle(client, "const b = $('[data-test=remote-lost] span'); return b ? b.textContent.trim() : null;",
                  "the lost-host banner", 20)
    check(lost.startswith("The host stopped answering: the connection to it was lost.")
          and lost.endswith("then sign in to the host again from the company menu."),
          f"the client's next poll says the host stopped answering and how to reconnect ({lost})")
    check(text_of(client, "[data-test=remote-lost] a") == "Reconnect", "the red banner offers Reconnect")
    screenshot(client, shots, "lost-host-banner")
    for command in ("list_accounts", "create_account"):
        later = invoke(client, "remote_invoke", {"command": command, "args": {}})
        check(later.get("err", "").startswith("The host stopped answering: the connection to it was lost. This "
                                              "computer is no longer connected to it, so nothing of this request "
                                              "was sent."),
              f"{command} after the loss keeps saying so ({later})")
    for raw in ("os error", "Connection reset", "connection closed", "Not connected to a host"):
        check(raw not in lost, f"the banner has no {raw!r}")
    # Cut off, a list shows the refusal where its rows would be, never this computer's own books.
    check(js(client, "return !!$('[data-test=open-own-company]');"), "the red banner offers this computer's company")
    follow(client, "/ledger/accounts", "chart-of-accounts")
    refused = settle(client, "const f = $('[data-test=load-failure]'); return f ? f.textContent.trim() : null;",
                     "the chart's refusal in place", 15)
    check("The host stopped answering" in refused and "Open this computer's company" in refused,
          f"the chart says the host stopped answering and what to do ({refused})")
    check("No accounts found" not in js(client, "return document.body.textContent;"), "the chart is not shown empty")
    # A page reload while cut off starts the window in the same state: the red banner, its ways back, the refusals.
    client.refresh()
    again = settle(client, "const b = $('[data-test=remote-lost] span'); return b ? b.textContent.trim() : null;",
                   "the lost-host banner after a reload", 20)
    check(again.startswith("The host stopped answering"), f"after a reload the banner still says so ({again})")
    check(js(client, "return !!$('[data-test=open-own-company]');"),
          "after a reload the red banner still offers this computer's company")
    follow(client, "/ledger/accounts", "chart-of-accounts")
    refused = settle(client, "const f = $('[data-test=load-failure]'); return f ? f.textContent.trim() : null;",
                     "the chart's refusal in place after a reload", 15)
    check("The host stopped answering" in refused, f"after a reload the chart still says the host stopped answering ({refused})")
    started = None
    for _ in range(40):  # the old listener may hold the port a moment longer
        started = invoke(host, "start_hosting", {"port": port})
        if "ok" in started:
            break
        time.sleep(0.25)
    ok(started, "start_hosting again on the same port")
    sign_back_in(client)
    settle(client, "return !!$('[data-test=remote-session]');", "the session banner again", 20)
    check(not js(client, "return !!$('[data-test=remote-lost]');"), "the red banner is gone after signing in")


def scenario(host, client, shots):
    port, fingerprint, code = host_screen(host, shots)
    connect_screen(client, shots, port, fingerprint, code)

    # --- client mode: the chart of accounts is the host's ---------------
    create_account_on_client(client)
    check(account_rows_have(host, "1160"), "the account created on the client is listed on the host")

    # --- an edit lease held by Bob ----------------------------------------
    entry_id = journal_entry(host)
    ok(invoke(host, "create_company_user", {"login": "bob", "displayName": "Bob", "password": BOB_PASSWORD,
                                            "isAdmin": False,
                                            "grants": [{"area": "books", "can_read": True, "can_write": True}]}),
       "create_company_user bob")
    bob_code = ok(invoke(host, "begin_pairing"), "begin_pairing for Bob")
    token = lan_client.pair("127.0.0.1", port, bob_code, "Bob's desk")
    bob = lan_client.Session("127.0.0.1", port, "bob", BOB_PASSWORD, token)
    try:
        bob.call("acquire_lease", {"table": "journal_entries", "id": entry_id})
        follow(client, f"/ledger/journal-entries/{entry_id}/edit", "journal-entry-form")
        notice = settle(client, "const n = $('[data-test=edit-hold-notice]');"
                        " return n ? n.firstChild.textContent.replace(/\\s+/g, ' ').trim() : null;",
                        "the edit-hold notice", 15)
        check(notice == HOLD_TEXT, f"the form says Bob is editing ({notice})")
        check(js(client, "return !!byText('[data-test=edit-hold-notice] button', 'Try again');"),
              "the notice offers Try again")
        screenshot(client, shots, "edit-hold-notice", "journal-entry-form")
        bob.call("release_lease", {"table": "journal_entries", "id": entry_id})
    finally:
        bob.close()

    # --- the host stops answering, then comes back --------------------------
    host_lost(host, client, shots, port)

    # --- revoking the client's machine ------------------------------------
    goto(host, "/settings/multi-user", "multi-user")
    settle(host, "return rows('[data-test=devices]').some(r => r[0] === \"Ann's laptop\");", "Ann's laptop listed")
    js(host, """
const row = $$('[data-test=devices] tbody tr').find(r => r.cells[0].textContent.trim() === "Ann's laptop");
byText('button', 'Revoke', row).click();
""")
    question = answer_question(host, True)
    check(question.startswith("Revoke \"Ann's laptop\"?"), f"revoking asks first ({question})")
    settle(host, "return rows('[data-test=devices]').some(r => r[0] === \"Ann's laptop\" && r[3] === 'Revoked');",
           "the machine shown as revoked")
    lost = settle(client, "const b = $('[data-test=remote-lost] span'); return b ? b.textContent.trim() : null;",
                  "the revoked banner", 20)
    check(lost == REVOKED_TEXT, f"the client's next poll shows the revocation ({lost})")
    check(text_of(client, "[data-test=remote-lost] a") == "Connection settings", "the red banner links to the settings")
    check(not js(client, "return !!$('[data-test=remote-session]');"), "the session banner is gone")
    screenshot(client, shots, "revoked-banner")
    js(client, "$('.company-card').click();")
    settle(client, "return !!byText('[data-test=hosted-company] button', 'Reconnect');", "Reconnect in the company menu")
    js(client, "byText('[data-test=hosted-company] button', 'Reconnect').click();")
    settle(client, "return !!$('[data-test=sign-back-in]');", "the sign-back-in dialog")
    check(js(client, "return $('#sbi-login').value;") == "ann", "the sign-back-in dialog knows the sign-in name")
    check(js(client, "return document.activeElement === $('#sbi-password');"), "the password field has the focus")
    js(client, "fill($('#sbi-password'), arguments[0]); byText('[data-test=sign-back-in] button', 'Sign In').click();",
       ANN_PASSWORD)
    again = settle(client, "const e = $('[data-test=sign-back-in] .signin-error');"
                   " return e ? e.textContent.trim() : null;", "the revoked machine's refusal", 20)
    check("revoked" in again or "pair" in again, f"a revoked machine cannot sign back in ({again})")
    js(client, "byText('[data-test=sign-back-in] button', 'Cancel').click();")

    js(host, "$('[data-test=refresh-log]').click();")
    labels = settle(host, "const r = rows('[data-test=access-log]').map(r => r[1]);"
                    " return r.some(t => t.startsWith('Signed out')) ? r : null;", "the sign-outs in the log", 15)
    for label in ("Machine paired", "Signed in", "Signed out"):
        check(any(t.startswith(label) for t in labels), f"Recent Activity lists {label}")

    # A new password is typed into a hidden field of the in-app prompt.
    js(host, """
const row = $$('[data-test=users] tbody tr').find(r => r.cells[0].textContent.trim() === 'Bob');
byText('button', 'Password', row).click();
""")
    asked = settle(host, "const d = $('[data-dialog] .dialog-message'); return d ? d.textContent : null;",
                   "the password prompt")
    check(asked == "New password for Bob (at least 8 characters):", f"the prompt names the user ({asked})")
    check(js(host, "return $('[data-dialog-input]').type;") == "password", "the new password is typed hidden")
    js(host, "fill($('[data-dialog-input]'), 'bob-password-2'); byText('[data-dialog] button', 'OK').click();")
    check(take_message(host) == "Password changed.", "the change is confirmed")
    try:
        lan_client.Session("127.0.0.1", port, "bob", "bob-password-2", token).close()
        refused = None
    except lan_client.LanError as e:
        refused = str(e)
    check(refused is None, f"Bob signs in with the new password ({refused})")
    screenshot(host, shots, "multi-user-activity", "multi-user", scroll_to="[data-test=activity-card]")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, programs=2))
