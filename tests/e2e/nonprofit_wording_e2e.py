"""End-to-end test of a nonprofit's words in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company (on the
print test's private bus, file printer and recording viewer), makes it a
nonprofit with the nonprofit chart, records a donor's gift, a pledge invoiced
and part paid, so that the statements have a change in net assets, and:
- walks the screens a nonprofit reads most (the dashboard, the donor list, the
  statement of activities, the statement of financial position, income by
  donor, giving statements, the company settings) for the nonprofit word;
- walks every screen of the route table (every path without parameters, and
  the donor's and the invoice's own pages): none may show a word a business
  reads in a nonprofit's word's place (Customer, Net Income, Equity, Current
  Year Earnings, "Balance sheet is balanced", "for your business", …), in its
  text, the window title, the sidebar, a field's placeholder or a tooltip;
- prints the statement of activities and the statement of financial position
  and reads the PDFs back (pdftotext): their titles and totals in the
  nonprofit's words, and no business word.
The chart keeps no active Owner Draws account. A screenshot of each screen of
the first walk is saved in the given folder.

    python3 nonprofit_wording_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import HarnessError, check, goto, invoke, js, main, ok, screenshot, settle, wait_until  # noqa: E402
from print_view_e2e import environment, normalised, recorded  # noqa: E402  (private bus, file printer, viewer)

TODAY = datetime.date.today().isoformat()

# A business's words that a nonprofit reads otherwise (whole words, case kept).
BUSINESS_WORDS = [
    "Customer", "Customers", "customer", "customers", "Net Income", "Equity", "equity", "Current Year Earnings",
    "Retained Earnings", "Balance Sheet", "Balance sheet", "Profit & Loss", "Profit and Loss", "for your business",
    "Income by Customer", "Owner Draws", "Sales Receipt", "Sales Receipts",
    # A donation named as an entry, the chart's type of Contributions and Grants, the Start-here hints.
    "Sales receipt", "Sales Revenue", "What you sell", "invoice or sell to",
]
PATTERN = re.compile(r"\b(" + "|".join(re.escape(w) for w in BUSINESS_WORDS) + r")\b")

# What a screen keeps as it was: the audit trail names accounts as they were
# when changed (the chart's "Retained Earnings" and "Opening Balance Equity"
# before the nonprofit chart renamed them, and "Sales Revenue" before it was
# Contributions) and the retired Owner Draws account
# by its own name.
HISTORY = {"/reports/audit-trail": re.compile(r"Owner Draws|Retained Earnings|Opening Balance Equity|Sales Revenue")}


def page_text(wd, view):
    """What a person reads of the screen `view` and of the page's title."""
    return js(wd, "const v = $(`[data-view=\"${arguments[0]}\"]`);"
                  " return document.title + '\\n' + (v ? v.innerText : '');", view)


def prepare(wd):
    settings = ok(invoke(wd, "get_company_settings", {}), "get_company_settings")
    check(isinstance(settings.get("nonprofit_wording"), dict)
          and settings["nonprofit_wording"].get("Net Income") == "Change in Net Assets",
          "the company settings carry the nonprofit words")
    settings["entity_type"] = "nonprofit"
    ok(invoke(wd, "update_company_settings", {"settings": settings}), "update_company_settings")
    ok(invoke(wd, "apply_nonprofit_chart", None), "apply_nonprofit_chart")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    draws = [a for a in accounts if a["name"] == "Owner Draws"]
    check(all(not a.get("is_active", True) for a in draws), f"the nonprofit chart keeps no active Owner Draws ({draws})")
    income = next(a for a in accounts if a["name"] == "Contributions")
    donor = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Rivera Family", "is_active": True}}),
               "create_customer")
    donor_id = donor["id"] if isinstance(donor, dict) else donor
    ok(invoke(wd, "create_sales_receipt", {"receipt": {
        "customer_id": donor_id, "receipt_date": TODAY, "amount": 250, "income_account_id": income["id"],
        "payment_method": "check", "reference_number": "1207", "memo": "Year-end gift"}}), "create_sales_receipt")
    pledge = ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": donor_id, "invoice_date": TODAY, "due_date": TODAY, "status": "sent",
        "line_items": [{"description": "Pledge, spring appeal", "quantity": 1, "unit_price": 400}]}}), "create_invoice")
    ok(invoke(wd, "record_payment", {"payment": {"invoice_id": pledge["id"], "payment_date": TODAY, "amount": 150,
                                                 "payment_method": "check", "to_undeposited_funds": True}}),
       "record_payment")
    return {"donor": donor_id, "invoice": pledge["id"]}


def walk(wd, shots, path, view, ready_js, wanted):
    goto(wd, path, view)
    settle(wd, ready_js, f"the {view} screen")
    # The words arrive with the settings; wait until the screen reads the nonprofit word.
    settle(wd, f"const v = $('[data-view={json.dumps(view)}]'); return !!v && v.innerText.includes({json.dumps(wanted)});",
           f"the nonprofit word {wanted!r} on {view}")
    text = page_text(wd, view)
    found = business_words(text)
    check(not found, f"{path} shows no business words ({found})")
    screenshot(wd, shots, f"nonprofit-{view}", view)


# What a person reads on the whole window: the page title, the text (the
# sidebar and header included), and the fields' placeholders and tooltips.
WINDOW_TEXT_JS = """
const tips = [...document.querySelectorAll('[placeholder], [title]')]
  .map(e => [e.getAttribute('placeholder') || '', e.getAttribute('title') || ''].join(' ')).join('\\n');
return document.title + '\\n' + document.body.innerText + '\\n' + tips;
"""

# Moves to a path as a link does, noting when the move (a redirect included)
# is over; a screen is then shown once a view is in the page and no part of it
# still says it is loading.
PUSH_JS = """
window.__walked = false;
document.getElementById('app').__vue_app__.config.globalProperties.$router.push(arguments[0])
  .finally(() => { window.__walked = true; });
"""
SHOWN_JS = """
if (!window.__walked) return false;
const v = $('[data-view]');
return !!v && !/\\bLoading\\b/.test(v.innerText);
"""


def business_words(text, kept=None):
    """Each business word found in `text`, with 30 letters each side; words
    inside a match of `kept` are left out."""
    spans = [k.span() for k in kept.finditer(text)] if kept else []
    return sorted({text[max(0, m.start() - 30):m.end() + 30].replace("\n", " | ") for m in PATTERN.finditer(text)
                   if not any(a <= m.start() and m.end() <= b for a, b in spans)})


def window_text(wd):
    """The window's text once it has stopped changing (or after 3 s)."""
    last, deadline = None, time.monotonic() + 3
    while time.monotonic() < deadline:
        text = js(wd, WINDOW_TEXT_JS)
        if text == last:
            return text
        last = text
        time.sleep(0.25)
    return last


def every_route(wd, records):
    """Every path of the router without parameters, then the donor's and the
    pledge's own pages."""
    paths = js(wd, "return document.getElementById('app').__vue_app__.config.globalProperties.$router.getRoutes()"
                   ".filter(r => !r.redirect).map(r => r.path).filter(p => !p.includes(':'));")
    own = [f"/customers/{records['donor']}", f"/customers/{records['donor']}/edit",
           f"/invoices/{records['invoice']}", f"/invoices/{records['invoice']}/edit"]
    return sorted(set(paths)) + own


def walk_every_route(wd, records):
    """Opens every screen in turn, as a link does, and gathers what each shows
    of a business's words; fails once, naming every screen and word found."""
    found, unopened = {}, []
    paths = every_route(wd, records)
    check(len(paths) > 90, f"the walk takes every screen of the route table ({len(paths)})")
    for path in paths:
        js(wd, PUSH_JS, path)
        try:
            wait_until(f"the screen {path}", lambda: js(wd, SHOWN_JS), 12)
        except HarnessError:
            unopened.append(path)
            continue
        hits = business_words(window_text(wd), HISTORY.get(path))
        if hits:
            found[path] = hits
    print(f"     walked {len(paths)} screens; {len(found)} with business words")
    for path, hits in found.items():
        print(f"       {path}: {hits}")
    check(not unopened, f"every screen opens ({unopened})")
    check(not found, f"no screen shows a business word ({len(found)} do: {sorted(found)})")


def printed_report(wd, path, view, ready_js):
    """The text of the PDF printed from the report at `path` (runs of white
    space as one blank)."""
    goto(wd, path, view)
    settle(wd, ready_js, f"the {view} report")
    log = os.path.join(recorded["rec"], "opened.txt")
    before = len(open(log).read().split()) if os.path.isfile(log) else 0
    wd.set_script_timeout(90000)
    answer = wd.execute_async("const [done] = arguments; window.__QUORVANE__.invoke('print_view')"
                              ".then(r => done({ok: r}), e => done({err: String(e)}));", timeout=100)
    check(answer == {"ok": "viewer"}, f"printing {view} opens the viewer ({answer})")
    wait_until(f"the viewer to be handed the {view} PDF",
               lambda: os.path.isfile(log) and len(open(log).read().split()) > before, 15)
    copy = os.path.join(recorded["rec"], f"opened-{before}.pdf")
    return normalised(subprocess.run(["pdftotext", copy, "-"], capture_output=True, check=True,
                                     timeout=30).stdout.decode("utf-8", "replace"))


def printed_statements(wd):
    if shutil.which("pdftotext") is None:
        raise HarnessError("pdftotext (poppler-utils) is needed to read the printed statements")
    for path, view, ready, wanted in (
            ("/reports/profit-loss", "profit-loss", "return !!$('[data-test=basis-line]');",
             ["Statement of Activities", "Change in Net Assets"]),
            ("/reports/balance-sheet", "balance-sheet", "return !!$('[data-test=balance-status]');",
             ["Statement of Financial Position", "Total Net Assets", "Current Year Change in Net Assets"])):
        text = printed_report(wd, path, view, ready)
        missing = [w for w in wanted if w not in text]
        check(not missing, f"the printed {view} reads {wanted} (missing {missing}): {text[:300]}")
        hits = business_words(text)
        check(not hits, f"the printed {view} shows no business words ({hits})")


def giving_counts_only_gifts(wd, records):
    """An auction lot invoiced to Auction Proceeds and paid, and gala tickets
    sold as one amount to Fundraising Events, are no gifts: the donor's row
    on the giving statements screen still counts the year-end gift and the
    pledge payment alone."""
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    donor = {"id": records["donor"]}
    events = next(a for a in accounts if a["name"] == "Fundraising Events")
    auction = ok(invoke(wd, "create_account", {"account": {
        "account_number": "4510", "name": "Auction Proceeds", "account_type_id": events["account_type_id"],
        "is_active": True}}), "create_account")
    auction_id = auction["id"] if isinstance(auction, dict) else auction
    service = ok(invoke(wd, "create_service", {"service": {
        "name": "Weekend cabin stay", "default_price": 450, "income_account_id": auction_id, "is_active": True}}),
        "create_service")
    service_id = service["id"] if isinstance(service, dict) else service
    lot = ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": donor["id"], "invoice_date": TODAY, "due_date": TODAY, "status": "sent",
        "line_items": [{"description": "Weekend cabin stay", "quantity": 1, "unit_price": 450,
                        "service_id": service_id}]}}), "create_invoice")
    ok(invoke(wd, "record_payment", {"payment": {"invoice_id": lot["id"], "payment_date": TODAY, "amount": 450,
                                                 "payment_method": "check", "to_undeposited_funds": True}}),
       "record_payment")
    ok(invoke(wd, "create_sales_receipt", {"receipt": {
        "customer_id": donor["id"], "receipt_date": TODAY, "amount": 600, "income_account_id": events["id"],
        "payment_method": "check", "memo": "Gala tickets with dinner"}}), "create_sales_receipt")
    goto(wd, "/sales/giving-statements", "giving-statements")
    settle(wd, "return !!$('[data-test=show-donors]') && !$('[data-test=show-donors]').disabled;", "the giving screen")
    js(wd, "$('[data-test=this-year]').click(); $('[data-test=show-donors]').click();")
    row = settle(wd, "const r = $('[data-donor=\"Rivera Family\"]'); return r ? [$('[data-test=gifts]', r).textContent.trim(),"
                     " $('[data-test=total]', r).textContent.trim()] : null;", "the donor's row")
    check(row == ["2", "$400.00"], f"the auction lot and the gala tickets sold are no gifts: 2 gifts, $400.00 ({row})")


def scenario(wd, shots):
    goto(wd, "/", "dashboard")
    records = prepare(wd)
    walk(wd, shots, "/", "dashboard", "return !!$('[data-test=subtitle]');", "for your organization")
    text = page_text(wd, "dashboard")
    check("Change in Net Assets (YTD)" in text and "Donors" in text and "Add Donor" in text,
          "the dashboard reads Change in Net Assets, Donors and Add Donor")
    walk(wd, shots, "/customers", "customers", "return !!$('[data-test=customer-count]');", "Donors")
    check(re.search(r"\b1 donor\b", page_text(wd, "customers")) is not None, "the donor list counts its one donor in the singular")
    walk(wd, shots, "/reports/profit-loss", "profit-loss", "return !!$('[data-test=basis-line]');",
         "Change in Net Assets")
    walk(wd, shots, "/reports/balance-sheet", "balance-sheet", "return !!$('[data-test=balance-status]');",
         "Statement of financial position is balanced")
    check("Current Year Change in Net Assets" in page_text(wd, "balance-sheet"),
          "the year's change is a change in net assets")
    walk(wd, shots, "/reports/income-by-customer", "income-by-customer", "return !!$('h2');", "Income by Donor")
    walk(wd, shots, "/sales/giving-statements", "giving-statements", "return !!$('[data-test=show-donors]');", "donor")
    walk(wd, shots, "/settings", "settings", "return !!$('[data-test=nonprofit-box]');",
         "Statement of Financial Position")
    printed_statements(wd)
    walk_every_route(wd, records)
    giving_counts_only_gifts(wd, records)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
