"""End-to-end test of printing a screen in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company, on a
private session bus that holds no print portal, with GTK's file print backend
only, the desktop language German (GTK names the file printer in it) and a
recording stand-in for "xdg-open" first on the PATH. It opens the chart of
accounts and calls `print_view` through the page's bridge:
- the reply is "viewer" (no portal answers, so the page goes to the PDF viewer);
- the viewer was handed one PDF, and its text holds every account name the
  chart lists;
- no rendered page is left in the print folder.
Then Download PDF on an invoice page, twice: with no file chooser on the bus,
the PDF goes into ~/Documents (made for it), the second under a name of its
own beside the first, and each time the page says where in a sentence of its
own ("This desktop has no file chooser service; the PDF was saved to …").
Print on that page hands the viewer the invoice's own PDF: the text of the
invoice, about the size of the download (a few kilobytes, not a picture of
the page).
The other saves take the same way: the profit and loss's Export CSV and the
W-2 copies of a year with a paycheck each land in ~/Documents as a new file,
and the page says where ("… the file was saved to …", "… the PDF was saved
to …") once the file is written.
Print on the W-2 screen (all copies, and one employee's from her dialog), the
tax forms screen (Form 941) and the profit and loss, balance sheet, A/R aging and general ledger reports hands the viewer
that screen's own PDF: the very bytes its Download or Export PDF saved, a
few kilobytes of text, never a picture of the screen.

    python3 print_view_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import glob
import os
import shutil
import subprocess
import sys
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (HarnessError, check, goto, invoke, js, main, ok, screenshot, settle,  # noqa: E402
                     take_message, wait_until)

# A session bus with no activatable services: nothing answers for the portal.
PRINT_E2E_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# The stand-in viewer: keeps a copy of each file it is asked to open (the
# program removes its previews at exit) and notes the path it was given.
PRINT_E2E_OPENER = """#!/bin/sh
n=$(ls "{rec}" | grep -c '\\.pdf$')
cp "$1" "{rec}/opened-$n.pdf" && printf '%s\\n' "$1" >> "{rec}/opened.txt"
"""

recorded = {}


def environment(sandbox, env):
    rec = os.path.join(sandbox.root, "opened")
    bindir = os.path.join(sandbox.root, "bin")
    busdir = os.path.join(sandbox.root, "bus")
    for d in (rec, bindir, busdir):
        os.makedirs(d)
    opener = os.path.join(bindir, "xdg-open")
    with open(opener, "w") as f:
        f.write(PRINT_E2E_OPENER.format(rec=rec))
    os.chmod(opener, 0o755)
    config = os.path.join(sandbox.root, "bus.conf")
    with open(config, "w") as f:
        f.write(PRINT_E2E_BUS_CONFIG.format(dir=busdir))
    recorded.update(rec=rec, runtime=sandbox.runtime_dir, home=sandbox.home)
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    env["GTK_PRINT_BACKENDS"] = "file"
    # GTK names its file printer in the desktop language: the shell must find it by that name.
    env["LANG"] = env["LC_ALL"] = "C.UTF-8"
    env["LANGUAGE"] = "de"
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    address = bus.stdout.readline().decode().strip()
    if not address:
        bus.kill()
        bus.wait()
        raise HarnessError("the private session bus did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address

    def stop_bus():
        bus.terminate()
        try:
            bus.wait(timeout=5)
        except subprocess.TimeoutExpired:
            bus.kill()
            bus.wait()
    return stop_bus


def normalised(text):
    """White space as single spaces and ligatures ("ﬁ") as their letters."""
    return " ".join(unicodedata.normalize("NFKC", text).split())


def printed_in_order(tokens, words, slack=6):
    """True when `words` appear in order among `tokens`, starting at one of
    them and within `slack` extra tokens: a name wrapped in a narrow cell is
    read interleaved with its neighbour cells' words."""
    for i, token in enumerate(tokens):
        if token != words[0]:
            continue
        rest = iter(tokens[i + 1:i + len(words) + slack])
        if all(any(t == w for t in rest) for w in words[1:]):
            return True
    return False


def scenario(wd, shots):
    if shutil.which("pdftotext") is None:
        raise HarnessError("pdftotext (poppler-utils) is needed to read the printed page")
    goto(wd, "/ledger/accounts", "chart-of-accounts")
    settle(wd, "return $$('[data-test=accounts-table] tbody tr').length > 5;", "the seeded accounts")
    names = js(wd, "return $$('[data-test=accounts-table] tbody tr').map(r => r.cells[1].textContent.trim());")
    names = [n for n in names if n]
    screenshot(wd, shots, "chart-before-print", "chart-of-accounts")

    wd.set_script_timeout(90000)
    started = time.monotonic()
    answer = wd.execute_async(
        "const [done] = arguments; window.__QUORVANE__.invoke('print_view')"
        ".then(r => done({ok: r}), e => done({err: String(e)}));", timeout=100)
    print(f"     print_view answered in {time.monotonic() - started:.1f}s: {answer}")
    check(answer == {"ok": "viewer"}, f"printing with no portal opens the viewer ({answer})")

    log = os.path.join(recorded["rec"], "opened.txt")
    opened = wait_until("the viewer to be handed the PDF", lambda: os.path.isfile(log) and open(log).read().split(), 10)
    check(len(opened) == 1 and opened[0].startswith(recorded["runtime"] + "/") and opened[0].endswith(".pdf"),
          f"the viewer was handed one PDF in the run's private folder ({opened})")
    copy = os.path.join(recorded["rec"], "opened-0.pdf")
    with open(copy, "rb") as f:
        check(f.read(5) == b"%PDF-", "the file handed to the viewer is a PDF")
    text = normalised(subprocess.run(["pdftotext", copy, "-"], capture_output=True, check=True,
                                     timeout=30).stdout.decode("utf-8", "replace"))
    tokens = text.split()
    missing = [n for n in names if not printed_in_order(tokens, normalised(n).split())]
    check(len(names) > 5 and not missing,
          f"the printed page holds all {len(names)} account names (missing: {missing[:5]})")

    left = glob.glob(os.path.join(recorded["runtime"], "quorvane-preview-*", "quorvane-print", "*"))
    check(left == [], f"no rendered page is left in the print folder ({left})")
    check(js(wd, "return !!$('[data-view=\"chart-of-accounts\"]');"), "the chart is still shown after printing")
    download_without_chooser(wd, shots)
    w2_copies = other_saves_without_chooser(wd, shots)
    screens_print_their_own_pdf(wd, shots, w2_copies)


def download_without_chooser(wd, shots):
    """Download PDF with no file chooser service: saved into Documents, never over a file, and said so."""
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbor Supply", "is_active": True}}),
                  "create_customer")
    # Dated today, so the reports' default period (this year to date) holds it whatever the year.
    today = datetime.date.today()
    invoice = ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer["id"] if isinstance(customer, dict) else customer,
        "invoice_date": today.isoformat(), "due_date": (today + datetime.timedelta(days=30)).isoformat(), "status": "sent",
        "line_items": [{"description": "Shelving", "quantity": 2, "unit_price": 120}]}}), "create_invoice")
    invoice_id = invoice["id"] if isinstance(invoice, dict) else invoice
    goto(wd, f"/invoices/{invoice_id}", "invoice-detail")
    number = settle(wd, "const h = $('[data-view=invoice-detail] h1'); return h && /\\d/.test(h.textContent) && h.textContent.trim();",
                    "the invoice page")
    documents = os.path.join(recorded["home"], "Documents")
    check(not os.path.exists(documents), "the sandbox starts without a Documents folder")
    said = []
    for _ in range(2):
        js(wd, "byText('[data-view=invoice-detail] button', 'Download PDF').click();")
        said.append(take_message(wd, 60))
    print(f"     Download PDF said: {said}")
    saved = sorted(glob.glob(os.path.join(documents, "*.pdf")))
    check(len(saved) == 2, f"two downloads made two files in ~/Documents ({saved}, invoice {number})")
    for path in saved:
        with open(path, "rb") as f:
            check(f.read(5) == b"%PDF-", f"{os.path.basename(path)} is a PDF")
    lead = "This desktop has no file chooser service; the PDF was saved to "
    check([t.replace(lead, "", 1) for t in said if t.startswith(lead)] == [p for p in sorted(saved, key=len)],
          f"each download says where its own file went ({said})")
    check(not any("No such file" in t or "error" in t.lower() for t in said), "no system text is shown")
    print_invoice_page(wd, shots, number.split()[0], saved[0])


def print_invoice_page(wd, shots, number, downloaded):
    """Print on the invoice page hands the viewer the invoice's own PDF: the one Download writes, a few
    kilobytes a page, never a picture of the page."""
    log = os.path.join(recorded["rec"], "opened.txt")
    before = open(log).read().split() if os.path.isfile(log) else []
    js(wd, "$('[data-view=invoice-detail] [data-test=print]').click();")
    said = take_message(wd, 60)
    check(said.startswith("This desktop has no print service"), f"Print with no portal opens the viewer and says so ({said})")
    opened = wait_until("the viewer to be handed the printed invoice",
                        lambda: len(open(log).read().split()) > len(before) and open(log).read().split(), 10)
    check(len(opened) == len(before) + 1 and opened[-1].endswith(".pdf"), f"the viewer was handed one more PDF ({opened})")
    copy = os.path.join(recorded["rec"], f"opened-{len(before)}.pdf")
    printed_size, downloaded_size = os.path.getsize(copy), os.path.getsize(downloaded)
    print(f"     one-page invoice: Print {printed_size} bytes, Download {downloaded_size} bytes")
    with open(copy, "rb") as f:
        check(f.read(5) == b"%PDF-", "the printed file is a PDF")
    check(printed_size < 80_000 and abs(printed_size - downloaded_size) * 4 < downloaded_size,
          f"the print costs what the download costs ({printed_size} vs {downloaded_size} bytes)")
    text = normalised(subprocess.run(["pdftotext", copy, "-"], capture_output=True, check=True,
                                     timeout=30).stdout.decode("utf-8", "replace"))
    check(number in text and "Harbor Supply" in text and "Shelving" in text,
          f"the printed PDF is the invoice ({number}: {text[:120]!r})")
    screenshot(wd, shots, "invoice-after-print", "invoice-detail")



def saved_into_documents(wd, shots, view, click, pattern, lead):
    """Runs `click`; the one new file in ~/Documents matching `pattern`, after checking the message names it."""
    documents = os.path.join(recorded["home"], "Documents")
    before = set(glob.glob(os.path.join(documents, pattern)))
    js(wd, click)
    settle(wd, "return !!$('[data-dialog] .dialog-message');", "the message after the save", 60)
    screenshot(wd, shots, f"{view}-saved-notice")
    said = take_message(wd, 10)
    made = sorted(set(glob.glob(os.path.join(documents, pattern))) - before)
    check(len(made) == 1, f"one new {pattern} file in ~/Documents ({made}, said {said!r})")
    check(said == lead + made[0], f"the page says where the file went ({said!r})")
    check(not any(w in said for w in ("No such file", "error", "Error")), "no system text is shown")
    return made[0]


def other_saves_without_chooser(wd, shots):
    """A report's CSV export and the W-2 copies save into Documents too, and say so after writing."""
    goto(wd, "/reports/profit-loss", "profit-loss")
    settle(wd, "return !$('[data-test=loading]') && !!$('[data-test=basis-line]') && !!$('#report-content table');",
           "the profit and loss")
    csv = saved_into_documents(wd, shots, "profit-loss", "byText('[data-view=profit-loss] button', 'Export CSV').click();", "*.csv",
                               "This desktop has no file chooser service; the file was saved to ")
    with open(csv, encoding="utf-8") as f:
        content = f.read()
    check("Net Income" in content and "240.00" in content,
          f"the CSV holds the report's rows, the invoice's revenue among them ({content[:200]!r})")

    employee = ok(invoke(wd, "create_employee", {"employee": {
        "first_name": "Grace", "last_name": "Hopper", "state": "TX", "hire_date": "2025-01-06", "employment_type": "full_time",
        "pay_type": "salary", "pay_rate": 52000, "pay_frequency": "biweekly", "filing_status": "single", "is_active": True,
        "bank_account_type": "checking", "country": "USA", "work_country": "US"}}), "create_employee")
    run = ok(invoke(wd, "create_pay_run", {"payPeriodStart": "2025-06-01", "payPeriodEnd": "2025-06-14", "payDate": "2025-06-20",
                                           "employeeIds": [employee["id"] if isinstance(employee, dict) else employee],
                                           "offCycle": False}), "create_pay_run")
    ok(invoke(wd, "approve_pay_run", {"id": run["id"]}), "approve_pay_run")
    ok(invoke(wd, "process_pay_run", {"id": run["id"]}), "process_pay_run")
    goto(wd, "/payroll/w2", "w2-forms")
    settle(wd, "return $('[data-test=figures]') ? $('select[name=year]').value : null;", "the W-2 page")
    js(wd, "choose($('select[name=year]'), '2025');")
    settle(wd, "return !!$('[data-w2]') && !$('[data-test=w2-copies]').disabled;", "the 2025 W-2 card")
    pdf = saved_into_documents(wd, shots, "w2-forms", "$('[data-test=w2-copies]').click();", "W2_EmployeeCopies_2025*.pdf",
                               "This desktop has no file chooser service; the PDF was saved to ")
    with open(pdf, "rb") as f:
        check(f.read(5) == b"%PDF-", f"{os.path.basename(pdf)} is a PDF")
    return pdf


def printed_by(wd, click):
    """Runs `click` (a Print); the copy of the one PDF the viewer was handed, after the page said so."""
    log = os.path.join(recorded["rec"], "opened.txt")
    before = open(log).read().split() if os.path.isfile(log) else []
    js(wd, click)
    said = take_message(wd, 60)
    check(said.startswith("This desktop has no print service"), f"Print with no portal opens the viewer and says so ({said})")
    opened = wait_until("the viewer to be handed the printed PDF",
                        lambda: len(open(log).read().split()) > len(before) and open(log).read().split(), 10)
    check(len(opened) == len(before) + 1, f"the viewer was handed one more PDF ({opened})")
    return os.path.join(recorded["rec"], f"opened-{len(before)}.pdf")


def same_pdf(what, printed, downloaded, words):
    """The printed file is the downloaded one, byte for byte, a few kilobytes, and reads as `words`."""
    with open(printed, "rb") as f:
        printed_bytes = f.read()
    with open(downloaded, "rb") as f:
        downloaded_bytes = f.read()
    print(f"     {what}: Print {len(printed_bytes)} bytes, Download {len(downloaded_bytes)} bytes")
    check(printed_bytes[:5] == b"%PDF-", f"the printed {what} is a PDF")
    check(len(printed_bytes) < 80_000 and abs(len(printed_bytes) - len(downloaded_bytes)) * 20 <= len(downloaded_bytes),
          f"the {what} print costs what its download costs ({len(printed_bytes)} vs {len(downloaded_bytes)} bytes)")
    check(printed_bytes == downloaded_bytes, f"the printed {what} is the very PDF its download saved")
    text = normalised(subprocess.run(["pdftotext", printed, "-"], capture_output=True, check=True,
                                     timeout=30).stdout.decode("utf-8", "replace"))
    missing = [w for w in words if w not in text]
    check(not missing, f"the printed {what} holds {words} (missing {missing}: {text[:160]!r})")


def screens_print_their_own_pdf(wd, shots, w2_copies):
    """The W-2 screen, the 941 and four reports print the PDF their own Download writes."""
    pdf_lead = "This desktop has no file chooser service; the PDF was saved to "
    # The W-2 screen is still on 2025 from the copies just saved.
    printed = printed_by(wd, "$('[data-view=w2-forms] [data-test=print-all]').click();")
    same_pdf("W-2 copies", printed, w2_copies, ["Grace", "Hopper", "2025"])
    # The one employee's dialog prints her page of those copies: with one employee, the very same file.
    js(wd, "byText('[data-view=w2-forms] [data-w2] button', 'View W-2').click();")
    settle(wd, "return !!$('[data-test=print-w2]');", "the employee's W-2 dialog")
    printed = printed_by(wd, "$('[data-test=print-w2]').click();")
    same_pdf("W-2 of Grace Hopper", printed, w2_copies, ["Grace", "Hopper", "2025"])
    js(wd, "byText('.overlay button', 'Close').click();")

    goto(wd, "/payroll/tax-forms", "tax-forms")
    settle(wd, "return $('select[name=year]') && [...$('select[name=year]').options].some(o => o.value === '2025');",
           "the tax forms page")
    js(wd, "choose($('select[name=year]'), '2025');")
    js(wd, "$('[data-quarter=\"2\"]').click();")
    settle(wd, "const l = $('[data-test=line-2]'); return l && /2,000/.test(l.textContent);", "the second quarter's 941 of 2025")
    downloaded = saved_into_documents(wd, shots, "tax-forms", "$('[data-view=tax-forms] [data-test=download-summary]').click();",
                                      "Form941_2025_Q2*.pdf", pdf_lead)
    printed = printed_by(wd, "$('[data-view=tax-forms] [data-test=print]').click();")
    same_pdf("Form 941", printed, downloaded, ["941", "2025"])

    reports = [
        ("/reports/profit-loss", "profit-loss", "profit-loss-*.pdf", ["Net Income", "240.00"]),
        ("/reports/balance-sheet", "balance-sheet", "balance-sheet-*.pdf", ["Balance Sheet", "Assets"]),
        ("/reports/ar-aging", "ar-aging", "ar-aging-*.pdf", ["Harbor Supply", "240.00"]),
        ("/reports/general-ledger", "general-ledger", "general-ledger-*.pdf", ["General Ledger", "Opening Balance"]),
    ]
    for path, view, pattern, words in reports:
        goto(wd, path, view)
        if view == "general-ledger":
            settle(wd, "return !!$('[data-view=general-ledger] [data-test=generate]');", "the general ledger's form")
            js(wd, "$('[data-view=general-ledger] [data-test=this-year]').click();")
            js(wd, "$('[data-view=general-ledger] [data-test=generate]').click();")
        settle(wd, "return !$('[data-test=loading]') && !!$('#report-content table');", f"the {view} report", 30)
        screenshot(wd, shots, f"{view}-before-print", view)
        downloaded = saved_into_documents(wd, shots, view, f"$('[data-view={view}] [data-test=export-pdf]').click();",
                                          pattern, pdf_lead)
        printed = printed_by(wd, f"$('[data-view={view}] [data-test=print]').click();")
        same_pdf(view, printed, downloaded, words)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
