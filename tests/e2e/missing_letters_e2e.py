"""End-to-end test of a document with letters no installed font can draw.

Starts `quorvane --automation` under a private Xvfb with a fresh company and a
recording stand-in for "xdg-open" first on the PATH. An invoice for a customer
whose name holds U+E000 and U+E001 (private use: no installed font has them)
is previewed from its page: the PDF opens and the page says, in a notice of
its own, which letters could not be drawn and what to do. An invoice for a
customer with a Thai name (Noto Sans Thai is installed) previews with no
notice. Each invoice is then e-mailed from its page to a local mail server:
the mail goes, and the dialog says, after "Email sent", which letters the
attached PDF lacks, under its own line (nothing for the Thai name).

    python3 missing_letters_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (HarnessError, MailDrop, check, goto, invoke, js, main, ok, screenshot, settle,  # noqa: E402
                     take_message, wait_until)

OPENER = """#!/bin/sh
printf '%s\\n' "$1" >> "{rec}/opened.txt"
"""

NOTICE = ("This document has letters no installed font can draw: \uE000 (U+E000), \uE001 (U+E001). Install a font that has them "
          "(for example a Noto font for that script) and make the document again.")

ATTACHMENT_NOTICE = ("The PDF attached to this e-mail has letters no installed font can draw: \uE000 (U+E000), "
                     "\uE001 (U+E001).")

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


def email_from_page(wd, mail, shots=None):
    """E-mails the invoice on the page through its dialog; the dialog's outcome and its letters notice (None when
    it has none), once the mail arrived (shown in a screenshot when `shots` is given)."""
    before = len(mail.messages)
    js(wd, "$('[data-view=invoice-detail] [data-test=send-email]').click();")
    settle(wd, "return !!$('[data-test=email-dialog]');", "the e-mail dialog")
    js(wd, "fill($('[data-test=email-dialog] input[name=recipient_email]'), 'pat@customer.test');"
           "$('[data-test=email-dialog]').requestSubmit();")
    said = settle(wd, "const m = $('[data-test=email-message]'); return m ? m.textContent : null;", "the send's outcome", 60)
    letters = js(wd, "const l = $('[data-test=email-letters]'); return l ? l.textContent : null;")
    check(len(mail.messages) == before + 1, f"the invoice is mailed ({said!r})")
    if shots is not None:
        screenshot(wd, shots, "missing-letters-email", "invoice-detail")
    js(wd, "$('[data-test=email-dialog]').closest('.overlay').click();")
    return said.strip(), letters


def scenario(wd, shots):
    mail = MailDrop()
    ok(invoke(wd, "update_email_settings", {"settings": {
        "id": 1, "smtp_host": "127.0.0.1", "smtp_port": mail.port, "smtp_username": "mailer", "smtp_password": "pw",
        "smtp_encryption": "none", "from_email": "books@acme.test", "from_name": "Acme", "reply_to_email": None,
        "is_configured": True}}), "update_email_settings")
    invoice_page_for(wd, "Acme \uE000\uE001 Ltd")
    preview(wd)
    settle(wd, "return !!$('[data-dialog] .dialog-message');", "the notice", 30)
    screenshot(wd, shots, "missing-letters-notice", "invoice-detail")
    said = take_message(wd, 30)
    check(said.strip() == NOTICE, f"the preview says which letters are missing ({said!r})")
    said, letters = email_from_page(wd, mail, shots)
    check(said == "Email sent successfully to pat@customer.test", f"the e-mail is sent ({said!r})")
    check(letters is not None and letters.startswith(ATTACHMENT_NOTICE),
          f"the e-mail says which letters its attachment lacks ({letters!r})")

    invoice_page_for(wd, "\u0e1a\u0e23\u0e34\u0e29\u0e31\u0e17 \u0e2a\u0e22\u0e32\u0e21")
    preview(wd)
    time.sleep(1)
    try:
        said = take_message(wd, 2)
    except HarnessError:
        said = None
    check(said is None, f"a Thai name previews without a notice ({said!r})")
    said, letters = email_from_page(wd, mail)
    check(said == "Email sent successfully to pat@customer.test" and letters is None,
          f"a Thai name mails without a notice ({said!r}, {letters!r})")
    mail.close()


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
