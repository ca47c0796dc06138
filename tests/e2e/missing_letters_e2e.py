"""End-to-end test of a document with letters no installed font can draw.

Starts `quorvane --automation` under a private Xvfb with a fresh company and a
recording stand-in for "xdg-open" first on the PATH. An invoice for a customer
whose name holds U+E000 and U+E001 (private use: no installed font has them)
is previewed from its page: the PDF opens and the page says, in a notice of
its own, which letters could not be drawn and what to do. An invoice for a
customer with a Thai name (Noto Sans Thai is installed) previews with no
notice.

    python3 missing_letters_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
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

NOTICE = ("This document has letters no installed font can draw: \uE000 (U+E000), \uE001 (U+E001). Install a font that has them "
          "(for example a Noto font for that script) and make the document again.")

recorded = {}


def environment(sandbox, env):
    rec = os.path.join(sandbox.root, "opened")
    bindir = os.path.join(sandbox.root, "bin")
    for d in (rec, bindir):
        os.makedirs(d)
    opener = os.path.join(bindir, "xdg-open")
    with open(opener, "w") as f:
        f.write(OPENER.format(rec=rec))
    os.chmod(opener, 0o755)
    recorded["log"] = os.path.join(rec, "opened.txt")
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    return lambda: None


def opened_count():
    try:
        with open(recorded["log"]) as f:
            return len(f.read().splitlines())
    except FileNotFoundError:
        return 0


def invoice_page_for(wd, name):
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": name, "is_active": True}}),
                  "create_customer")
    today = datetime.date.today()
    invoice = ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer["id"] if isinstance(customer, dict) else customer,
        "invoice_date": today.isoformat(), "due_date": (today + datetime.timedelta(days=30)).isoformat(),
        "status": "sent", "line_items": [{"description": "Shelving", "quantity": 2, "unit_price": 120}]}}),
        "create_invoice")
    invoice_id = invoice["id"] if isinstance(invoice, dict) else invoice
    goto(wd, f"/invoices/{invoice_id}", "invoice-detail")
    settle(wd, "const h = $('[data-view=invoice-detail] h1'); return h && /\\d/.test(h.textContent);",
           "the invoice page")


def preview(wd):
    before = opened_count()
    js(wd, "$('[data-view=invoice-detail] [data-test=preview]').click();")
    wait_until("the viewer to be handed the preview", lambda: opened_count() > before, 60)


def scenario(wd, shots):
    invoice_page_for(wd, "Acme \uE000\uE001 Ltd")
    preview(wd)
    settle(wd, "return !!$('[data-dialog] .dialog-message');", "the notice", 30)
    screenshot(wd, shots, "missing-letters-notice", "invoice-detail")
    said = take_message(wd, 30)
    check(said.strip() == NOTICE, f"the preview says which letters are missing ({said!r})")

    invoice_page_for(wd, "\u0e1a\u0e23\u0e34\u0e29\u0e31\u0e17 \u0e2a\u0e22\u0e32\u0e21")
    preview(wd)
    time.sleep(1)
    try:
        said = take_message(wd, 2)
    except HarnessError:
        said = None
    check(said is None, f"a Thai name previews without a notice ({said!r})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
