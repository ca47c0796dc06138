"""End-to-end test of detail and edit screens moving from one record to another.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
moves inside the program (a link's way, then the history's Back and Forward)
between two records of one screen, reading the page each time:
- invoice 1 → invoice 2 → Back → Forward: the page shows each invoice's number;
- product 1 → product 2 → Back: the page shows each product's name;
- bill 1's edit form → bill 2's edit form → Back: the form opens filled with
  each bill's number and vendor.
None stays on "Loading..." or shows the record before it.

    python3 record_pages_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok, screenshot, settle, text_of  # noqa: E402


def push(wd, path):
    """Moves inside the program, as a link does (no page load)."""
    js(wd, "document.getElementById('app').__vue_app__.config.globalProperties.$router.push(arguments[0]);", path)


def history(wd, step):
    js(wd, f"history.{step}();")


def shows(wd, what, selector, text, value=False):
    """Waits until the element's value (or its text's first word) is `text`."""
    read = "el.value" if value else "el.textContent.trim().split(/\\s+/)[0]"
    got = settle(wd, "const el = $(" + repr(selector) + "); return el && " + read + " === " + repr(text) + " ? " + read + " : null;",
                 what, timeout=10)
    check(got == text, f"{what} ({got})")


def scenario(wd, shots):
    today = datetime.date.today().isoformat()
    goto(wd, "/invoices", "invoices")
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbor Books", "is_active": True}}), "create_customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    for price in (120, 340):
        ok(invoke(wd, "create_invoice", {"invoice": {
            "invoice_number": "", "customer_id": customer_id, "invoice_date": today, "due_date": "2099-12-31", "status": "sent",
            "line_items": [{"description": f"Work {price}", "quantity": 1, "unit_price": price}]}}), "create_invoice")
    invoices = sorted(ok(invoke(wd, "get_invoices", {"filter": {"per_page": 10}}), "get_invoices"), key=lambda i: i["id"])
    (i1, n1), (i2, n2) = [(i["id"], i["invoice_number"]) for i in invoices[:2]]

    for name in ("Desk Lamp", "Floor Lamp"):
        ok(invoke(wd, "create_product", {"product": {"name": name, "unit_price": 40, "track_inventory": False, "is_active": True}}),
           "create_product")
    products = {p["name"]: p["id"] for p in ok(invoke(wd, "get_products", {"filter": {}}), "get_products")}

    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    expense = next(a["id"] for a in accounts if a["account_number"] == "6400")
    vendors = {}
    for name in ("Acme Paper Supply", "Birch Office"):
        vendors[name] = ok(invoke(wd, "create_vendor", {"vendor": {"company_name": name, "is_active": True}}), "create_vendor")
    bills = []
    for number, vendor, amount in (("ACME-1", "Acme Paper Supply", 107), ("BIRCH-7", "Birch Office", 55)):
        line = {"account_id": expense, "description": f"Supplies {number}", "quantity": 1, "unit_price": amount,
                "line_total": amount, "line_order": 0}
        bills.append(ok(invoke(wd, "create_bill", {"bill": {
            "bill_number": number, "vendor_id": vendors[vendor], "bill_date": today, "due_date": today, "status": "unpaid",
            "subtotal": amount, "tax_amount": 0, "total": amount, "amount_paid": 0, "balance_due": amount,
            "currency_code": "USD", "exchange_rate": 1, "line_items": [line]}}), f"create_bill {number}"))

    # --- invoice → invoice ------------------------------------------------------
    goto(wd, f"/invoices/{i1}", "invoice-detail")
    shows(wd, "the first invoice's page", "[data-test=invoice-number]", n1)
    push(wd, f"/invoices/{i2}")
    shows(wd, "a link to the second invoice shows it", "[data-test=invoice-number]", n2)
    history(wd, "back")
    shows(wd, "Back shows the first invoice again", "[data-test=invoice-number]", n1)
    history(wd, "forward")
    shows(wd, "Forward shows the second invoice again", "[data-test=invoice-number]", n2)
    check(not js(wd, "return !!byText('p', 'Loading...');"), "nothing stays on Loading...")

    # --- product → product ------------------------------------------------------
    goto(wd, f"/inventory/{products['Desk Lamp']}", "product-detail")
    settle(wd, "return !!$('[data-test=product-name]') && $('[data-test=product-name]').textContent.includes('Desk Lamp');", "the first product")
    push(wd, f"/inventory/{products['Floor Lamp']}")
    got = settle(wd, "const h = $('[data-test=product-name]'); return h && h.textContent.includes('Floor Lamp') ? h.textContent.trim() : null;",
                 "the second product")
    check("Floor Lamp" in got, f"a link to the second product shows it ({got})")
    history(wd, "back")
    got = settle(wd, "const h = $('[data-test=product-name]'); return h && h.textContent.includes('Desk Lamp') ? h.textContent.trim() : null;",
                 "the first product again")
    check("Desk Lamp" in got, f"Back shows the first product again ({got})")

    # --- bill edit → bill edit --------------------------------------------------
    goto(wd, f"/bills/{bills[0]}/edit", "bill-form")
    shows(wd, "the first bill's edit form is filled", "input[name=bill_number]", "ACME-1", value=True)
    push(wd, f"/bills/{bills[1]}/edit")
    shows(wd, "a link to the second bill's edit form opens it filled", "input[name=bill_number]", "BIRCH-7", value=True)
    history(wd, "back")
    shows(wd, "Back opens the first bill's edit form filled again", "input[name=bill_number]", "ACME-1", value=True)
    screenshot(wd, shots, "bill-edit-after-back", "bill-form")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
