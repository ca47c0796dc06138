"""End-to-end test of the list screens' tables at a 1280-pixel window.

Starts `quorvane --automation` under a private Xvfb with a fresh company,
stores records with long names and large amounts through the commands, sizes
the window to 1280 × 800 and opens every list screen in turn. On each one:
- the page itself never scrolls sideways;
- every table either fits inside its card or scrolls inside a box of its own
  that stays inside the window;
- a cell holding a date ("Mar 3, 2026") or an amount ("$1,234,567.89") is
  on one line.
A screenshot of each screen is saved in the given folder.

    python3 wide_tables_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok, screenshot, wait_until  # noqa: E402

LONG_CUSTOMER = "Northwestern Regional Community Development Association of the Greater Valley"
LONG_VENDOR = "Consolidated Office Furniture and Commercial Interiors Supply Company"
BIG = 1234567.89

# Every list screen of the program, by route.
ROUTES = [
    "/customers", "/invoices", "/estimates", "/sales-orders", "/inventory", "/services",
    "/recurring-invoices", "/sales/receipts", "/sales/receive-payment", "/sales/statements",
    "/vendors", "/bills", "/bills/pay", "/purchase-orders", "/expenses/recurring-bills",
    "/ledger/accounts", "/ledger/journal-entries", "/ledger/recurring-entries", "/ledger/fixed-assets",
    "/banking/accounts", "/banking/deposits", "/banking/rules",
    "/settings/classes", "/settings/locations", "/settings/currencies", "/settings/tax-jurisdictions",
    "/reports/sales-tax",
]

# Run in the page: what on this screen breaks the 1280-pixel layout.
MEASURE = r"""
const main = document.querySelector('main.main');
const mr = main.getBoundingClientRect();
const faults = [];
if (document.documentElement.scrollWidth > window.innerWidth + 1)
  faults.push(`the page scrolls sideways (${document.documentElement.scrollWidth} > ${window.innerWidth})`);
const name = (t) => t.dataset.test || t.className || 'table';
for (const t of main.querySelectorAll('table')) {
  if (t.offsetParent === null) continue;
  let el = t.parentElement, scroller = null;
  while (el && el !== main) {
    const o = getComputedStyle(el).overflowX;
    if (o === 'auto' || o === 'scroll') { scroller = el; break; }
    el = el.parentElement;
  }
  const tr = t.getBoundingClientRect();
  if (scroller) {
    const sr = scroller.getBoundingClientRect();
    if (sr.right > mr.right + 1) faults.push(`${name(t)}: its scroll box ends past the window (${Math.round(sr.right)} > ${Math.round(mr.right)})`);
  } else {
    const card = t.closest('.card') || main;
    const cr = card.getBoundingClientRect();
    if (tr.right > cr.right + 1) faults.push(`${name(t)}: wider than its card (${Math.round(tr.right)} > ${Math.round(cr.right)})`);
  }
  const oneLine = /^(-?\$-?[\d,]+\.\d\d|\(\$[\d,]+\.\d\d\)|[A-Z][a-z]{2} \d{1,2}, \d{4})$/;
  for (const td of t.querySelectorAll('td')) {
    const text = td.textContent.trim();
    if (!oneLine.test(text)) continue;
    const range = document.createRange(); range.selectNodeContents(td);
    const tops = new Set([...range.getClientRects()].filter(r => r.width > 0).map(r => Math.round(r.top)));
    if (tops.size > 1) { faults.push(`${name(t)}: "${text}" wraps`); break; }
  }
}
return faults;
"""


def seed(wd):
    today = datetime.date.today().isoformat()
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    by_number = {a["account_number"]: a for a in accounts}
    income = next(a for a in accounts if a["account_number"].startswith("4"))
    expense = by_number["6400"]
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": LONG_CUSTOMER, "is_active": True}}),
                  "create_customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    vendor = ok(invoke(wd, "create_vendor", {"vendor": {"company_name": LONG_VENDOR, "is_active": True}}), "create_vendor")
    vendor_id = vendor["id"] if isinstance(vendor, dict) else vendor
    ok(invoke(wd, "create_product", {"product": {
        "name": "Ergonomic Height-Adjustable Standing Desk with Memory Presets", "sku": "DESK-STANDING-0001",
        "unit_price": BIG, "track_inventory": False, "is_active": True}}), "create_product")
    ok(invoke(wd, "create_service", {"service": {
        "name": "Quarterly Financial Statement Review and Consultation", "code": "REVIEW-QUARTERLY",
        "description": "Review of the quarter's statements with the owners", "default_price": BIG,
        "is_active": True}}), "create_service")
    line = {"description": "Conference room renovation, phase one of three", "quantity": 1, "unit_price": BIG}
    ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": today, "due_date": "2099-12-31",
        "status": "sent", "line_items": [line]}}), "create_invoice")
    ok(invoke(wd, "create_estimate", {"estimate": {
        "estimate_number": "", "customer_id": customer_id, "estimate_date": today, "subtotal": BIG, "total": BIG,
        "line_items": [dict(line, line_total=BIG)]}}), "create_estimate")
    ok(invoke(wd, "create_sales_order", {"order": {
        "order_number": "", "customer_id": customer_id, "order_date": today,
        "line_items": [dict(line, line_order=1)]}}), "create_sales_order")
    ok(invoke(wd, "create_sales_receipt", {"receipt": {
        "customer_id": customer_id, "receipt_date": today, "amount": BIG, "income_account_id": income["id"],
        "payment_method": "check", "reference_number": "CHK-000123456",
        "lines": [{"description": line["description"], "quantity": 1, "unit_price": BIG, "amount": BIG}]}}),
        "create_sales_receipt")
    bill_line = {"line_order": 1, "description": "Furniture for the second floor", "quantity": 1, "unit_price": BIG,
                 "line_total": BIG, "account_id": expense["id"]}
    ok(invoke(wd, "create_bill", {"bill": {
        "bill_number": "INV-2026-000987654", "vendor_id": vendor_id, "bill_date": today, "due_date": today,
        "status": "unpaid", "subtotal": BIG, "tax_amount": 0, "total": BIG, "amount_paid": 0, "balance_due": BIG,
        "currency_code": "USD", "exchange_rate": 1, "line_items": [bill_line]}}), "create_bill")


def scenario(wd, shots):
    goto(wd, "/customers", "customers")
    wd.request("POST", wd.s("/window/rect"), {"width": 1280, "height": 800})
    width = wait_until("the window at 1280 pixels", lambda: js(wd, "return window.innerWidth <= 1280 ? window.innerWidth : 0;"), 10)
    check(1200 <= width <= 1280, f"the page is about 1280 pixels wide ({width})")
    seed(wd)
    for path in ROUTES:
        wd.navigate("quorvane://localhost" + path)
        wait_until(f"the screen of {path}", lambda: js(
            wd, "const m = document.querySelector('main.main');"
                "return m && m.dataset.route === arguments[0] && !!m.querySelector('[data-view]')"
                " && !/Loading/.test(m.textContent);", path), 15)
        # Let the last reply's rows lay out before measuring.
        wd.execute_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
        faults = js(wd, MEASURE)
        check(faults == [], f"{path} fits a 1280-pixel window ({faults})")
        screenshot(wd, shots, "wide-" + path.strip("/").replace("/", "-"))


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
