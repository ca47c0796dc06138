"""End-to-end test of a document a LAN client has the host render, with a
letter no installed font can draw.

Two copies of the real program under one private Xvfb, each with a recording
stand-in for "xdg-open" first on the PATH: the first hosts a company with an
invoice to a customer whose name holds U+E000 (private use: no installed font
has it) and one to a customer with a Thai name (Noto Sans Thai is installed);
the second is paired and signed in to it. On the client, previewing the first
invoice from its page opens the PDF and says, in the same notice as the
desktop's, which letter could not be drawn and what to do; the Thai one
previews with no notice.

    python3 lan_missing_letters_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import HarnessError, check, goto, invoke, js, main, ok, screenshot, settle, take_message, wait_until  # noqa: E402

OPENER = """#!/bin/sh
printf '%s\\n' "$1" >> "{rec}/opened.txt"
"""

NOTICE = ("This document has letters no installed font can draw: \uE000 (U+E000). Install a font that has them "
          "(for example a Noto font for that script) and make the document again.")
PASSWORD = "harbor-admin-1"

logs = []


def environment(sandbox, env):
    rec = os.path.join(sandbox.root, "opened")
    bindir = os.path.join(sandbox.root, "bin")
    for d in (rec, bindir):
        os.makedirs(d)
    opener = os.path.join(bindir, "xdg-open")
    with open(opener, "w") as f:
        f.write(OPENER.format(rec=rec))
    os.chmod(opener, 0o755)
    logs.append(os.path.join(rec, "opened.txt"))
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    return lambda: None


def opened_count(log):
    try:
        with open(log) as f:
            return len(f.read().splitlines())
    except FileNotFoundError:
        return 0


def host_invoice(host, name):
    customer = ok(invoke(host, "create_customer", {"customer": {"company_name": name, "is_active": True}}),
                  "create_customer on the host")
    today = datetime.date.today()
    invoice = ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer["id"] if isinstance(customer, dict) else customer,
        "invoice_date": today.isoformat(), "due_date": (today + datetime.timedelta(days=30)).isoformat(),
        "status": "sent", "line_items": [{"description": "Shelving", "quantity": 2, "unit_price": 120}]}}),
        "create_invoice on the host")
    return invoice["id"] if isinstance(invoice, dict) else invoice


def preview_on(client, invoice_id, log):
    goto(client, f"/invoices/{invoice_id}", "invoice-detail")
    settle(client, "const h = $('[data-view=invoice-detail] h1'); return h && /\\d/.test(h.textContent);",
           "the host's invoice on the client")
    before = opened_count(log)
    js(client, "$('[data-view=invoice-detail] [data-test=preview]').click();")
    wait_until("the client's viewer to be handed the preview", lambda: opened_count(log) > before, 60)


def scenario(host, client, shots):
    goto(host, "/", "dashboard")
    lacking = host_invoice(host, "Acme \uE000 Ltd")
    thai = host_invoice(host, "\u0e1a\u0e23\u0e34\u0e29\u0e31\u0e17 \u0e2a\u0e22\u0e32\u0e21")
    answer = ok(invoke(host, "start_hosting", {"port": 0}), "start_hosting")
    port = (answer or {}).get("port") or ok(invoke(host, "hosting_status"), "hosting_status")["port"]
    ok(invoke(host, "create_company_user", {"login": "harbor", "displayName": "Harbor Admin",
                                            "password": PASSWORD, "isAdmin": True, "grants": []}),
       "create_company_user")
    code = ok(invoke(host, "begin_pairing"), "begin_pairing")

    goto(client, "/", "dashboard")
    ok(invoke(client, "client_pair", {"address": f"127.0.0.1:{port}", "code": code, "deviceName": "Front desk"}),
       "client_pair")
    ok(invoke(client, "client_sign_in", {"login": "harbor", "password": PASSWORD}), "client_sign_in")
    client.navigate("quorvane://localhost/")
    settle(client, "return !!$('[data-test=remote-session]');", "the session banner", 20)

    client_log = logs[1]
    preview_on(client, lacking, client_log)
    settle(client, "const d = $('[data-dialog] .dialog-message'); return d && d.textContent.includes('U+E000');",
           "the notice on the client", 30)
    screenshot(client, shots, "client-missing-letters", "invoice-detail")
    said = take_message(client, 30)
    check(said.strip() == NOTICE, f"the client's preview says which letter the host could not draw ({said!r})")
    check(opened_count(logs[0]) == 0, "the document opened on the client, not on the host")

    preview_on(client, thai, client_log)
    time.sleep(1)
    try:
        said = take_message(client, 2)
    except HarnessError:
        said = None
    check(said is None, f"a Thai name previews on the client without a notice ({said!r})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment, programs=2))
