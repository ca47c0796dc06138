"""End-to-end test of the mistakes people make on forms, at a 1280 × 800 window.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
submits each form with its common mistakes, the way a person does (typing,
then pressing the form's button at its foot). For every one the refusal
- is in words that say what to do (no kind such as "Validation error:", no
  "Vendor 0", no "YYYY-MM-DD" where the field asks for MM/DD/YYYY),
- is in view when it appears (beside the button pressed, scrolled to, or a
  message box), and
- saved nothing (read back through the commands).
The mistakes: a customer and a service without a name, a product's SKU too long; an employee with a wrong SSN; a bill
without a vendor; a budget that ends before it starts, and one on a day that
is not on the calendar; an EIN of five digits; a recurring invoice whose
template is not an invoice (refused when it is saved). Also: Enter
on "+ Add Item" moves the focus to the new line's Description, and the bill's
date fields show where the focus is.

    python3 form_mistakes_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (check, goto, invoke, js, main, ok, screenshot, set_date, settle,  # noqa: E402
                     take_message, wait_until)

# Words no refusal shown to a person may hold.
CODE_WORDS = re.compile(r"Validation error|Not found:|Database error|Business rule|YYYY-MM-DD|\b\w+ 0 not found|_id\b")

# Page-side: whether the element `arguments[0]` is drawn inside the window.
IN_VIEW = """
const e = $(arguments[0]);
if (!e) return false;
const r = e.getBoundingClientRect();
return r.height > 0 && r.top >= 0 && r.bottom <= window.innerHeight && r.left >= 0 && r.right <= window.innerWidth;
"""


def said_in_words(text, what):
    check(text is not None and CODE_WORDS.search(text) is None, f"{what}: said in words ({text})")


def count(wd, command, args, key=None):
    rows = ok(invoke(wd, command, args), command)
    return len(rows[key] if key else rows)


def press_at_foot(wd, button):
    """Scrolls the form's button into view at the bottom of the window and presses it."""
    js(wd, "const b = $(arguments[0]); b.scrollIntoView({block: 'end'}); b.click();", button)


def customer_without_name(wd, shots):
    goto(wd, "/customers/new", "customer-form")
    before = count(wd, "get_customers", {"filter": {}})
    js(wd, "fill($('input[name=email]'), 'orders@harbor.example');")
    press_at_foot(wd, "[data-test=save-customer]")
    text = settle(wd, "const b = $('[data-test=save-error]'); return b ? b.textContent.trim() : null;", "the customer refusal")
    said_in_words(text, "a customer without a name")
    check(js(wd, IN_VIEW, "[data-test=save-error]"), "the customer refusal is in view beside the button pressed")
    check(count(wd, "get_customers", {"filter": {}}) == before, "the nameless customer was not saved")
    screenshot(wd, shots, "customer-without-name", "customer-form")


def product_and_service_mistakes(wd, shots):
    for path, view, typed, button, command, what in [
        ("/inventory/new", "product-form", "fill($('input[name=name]'), 'Standing desk'); fill($('input[name=sku]'), 'S'.repeat(51));",
         "[data-test=save-product]", "get_products", "a product with a 51-character SKU"),
        ("/services/new", "service-form", "", "[data-test=save-service]", "get_services", "a service without a name"),
    ]:
        goto(wd, path, view)
        before = count(wd, command, {"filter": {}})
        js(wd, typed)
        press_at_foot(wd, button)
        text = settle(wd, "const b = $('[data-test=save-error]'); return b ? b.textContent.trim() : null;", f"the refusal of {what}")
        said_in_words(text, what)
        check(js(wd, IN_VIEW, "[data-test=save-error]"), f"the refusal of {what} is in view beside the button pressed")
        check(count(wd, command, {"filter": {}}) == before, f"{what} was not saved")


def employee_with_wrong_ssn(wd, shots):
    goto(wd, "/payroll/employees/new", "employee-form")
    js(wd, """
fill($('input[name=first_name]'), 'Guadalupe'); fill($('input[name=last_name]'), 'Villaseñor-Castellanos');
choose($('select[name=state]'), 'Texas'); choose($('select[name=pay_type]'), 'Hourly');
fill($('input[name=pay_rate]'), '20'); fill($('input[name=ssn]'), '900123456');
""")
    set_date(wd, "[data-test=hire-date] input", "01/05/2026")
    press_at_foot(wd, "[data-test=save-employee]")
    text = settle(wd, "const b = $('[data-test=save-error]'); return b ? b.textContent.replace(/\\s+/g, ' ').trim() : null;",
                  "the employee refusal")
    said_in_words(text, "an employee with an SSN that begins with 9")
    check(js(wd, IN_VIEW, "[data-test=save-error]"), "the employee refusal is in view beside the button pressed")
    check(count(wd, "get_employees", {"filter": {}}) == 0, "the employee was not saved")
    # The form's own checks (an empty last name) are shown where the button is, too.
    js(wd, "fill($('input[name=last_name]'), ''); fill($('input[name=ssn]'), '123-45-6789');")
    press_at_foot(wd, "[data-test=save-employee]")
    settle(wd, "return $$('.form-errors li').length > 0;", "the form's own messages")
    check(js(wd, IN_VIEW, ".form-errors"), "the form's own messages are in view at the button")
    check(count(wd, "get_employees", {"filter": {}}) == 0, "the employee without a last name was not saved")
    screenshot(wd, shots, "employee-wrong-ssn", "employee-form")


def bill_without_vendor(wd, shots):
    ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Acme Paper Supply", "is_active": True}}), "create_vendor")
    accounts = {a["account_number"]: a["id"] for a in ok(invoke(wd, "get_accounts", {}), "get_accounts")}
    goto(wd, "/bills/new", "bill-form")
    settle(wd, "return $$('select[name=line_account] option').length > 2 && $('input[name=bill_number]').value !== '';",
           "the bill form's accounts and number")
    js(wd, """
const row = $('[data-line="0"]');
choose($('select[name=line_account]', row), '6400 - '); fill($('input[name=line_description]', row), 'Copy paper');
fill($('input[name=line_price]', row), '60');
""")
    press_at_foot(wd, "[data-test=save-bill]")
    text = take_message(wd)
    check(text == "Choose a vendor", f"a bill without a vendor is refused with \"Choose a vendor\" ({text})")
    settle(wd, "return document.activeElement === $('input[name=vendor_id]');", "the focus on the vendor field")
    check(count(wd, "get_bills", {"filter": {}}) == 0, "the bill without a vendor was not saved")
    # The command says the same to any caller.
    refused = invoke(wd, "create_bill", {"bill": {
        "bill_number": "B-1", "vendor_id": 0, "bill_date": "2026-03-01", "due_date": "2026-03-31", "status": "unpaid",
        "subtotal": 60, "tax_amount": 0, "total": 60, "amount_paid": 0, "balance_due": 60, "line_items": [
            {"line_order": 1, "description": "Copy paper", "quantity": 1, "unit_price": 60, "line_total": 60,
             "account_id": accounts["6400"]}]}})
    check(refused.get("err") == "Validation error: Choose a vendor", f"the command refuses a bill without a vendor ({refused})")
    # A native date field shows where the keyboard is.
    ring = js(wd, "const i = $('input[name=bill_date]'); i.focus(); const s = getComputedStyle(i);"
                  "return [document.activeElement === i, s.outlineStyle, parseFloat(s.outlineWidth)];")
    check(ring[0] and ring[1] != "none" and ring[2] >= 1, f"the bill date field shows a focus ring ({ring})")
    screenshot(wd, shots, "bill-without-vendor", "bill-form")


def budget_dates(wd, shots):
    year = datetime.date.today().year
    for start, end, want, what in [
        (f"12/31/{year}", f"01/01/{year}", "The budget ends before it starts", "a budget that ends before it starts"),
        (f"02/30/{year}", f"12/31/{year}", "Start date must be a real date, entered as MM/DD/YYYY", "a budget on February 30"),
    ]:
        goto(wd, "/budgets/new", "budget-form")
        js(wd, "fill($('input[name=name]'), arguments[0]);", f"Operating budget, {what}")
        set_date(wd, "[data-test=start-date] input", start)
        set_date(wd, "[data-test=end-date] input", end)
        press_at_foot(wd, "[data-test=save-budget]")
        text = take_message(wd)
        check(text == want, f"{what} is refused in words that say what to do ({text})")
        check(count(wd, "get_budgets", {"filter": {}}) == 0, f"{what} was not saved")


def ein_of_five_digits(wd, shots):
    goto(wd, "/settings", "settings")
    settle(wd, "return $('input[name=company_name]').value !== '';", "the stored company settings")
    js(wd, "$('[data-tab=company]').click();")
    js(wd, "const i = $('input[name=tax_id]'); fill(i, '12345'); i.dispatchEvent(new Event('blur'));")
    typed = settle(wd, "const e = $('[data-test=ein-error]'); return e ? e.textContent.trim() : null;", "the EIN message as typed")
    check(typed == "Enter the EIN as nine digits, such as 12-3456789, or leave it empty",
          f"an EIN of five digits is refused where it is typed ({typed})")
    press_at_foot(wd, "[data-test=save-company]")
    check(js(wd, IN_VIEW, "[data-test=ein-error]") and js(wd, "return document.activeElement === $('input[name=tax_id]');"),
          "on saving, the EIN field and its message are in view with the focus")
    shown = js(wd, "const d = $('[data-dialog] .dialog-message'); return d ? d.textContent : null;")
    check(shown is None, f"nothing says the settings were saved ({shown})")
    stored = ok(invoke(wd, "get_company_settings"), "get_company_settings").get("tax_id")
    check(stored in (None, ""), f"the five-digit EIN was not stored ({stored})")
    # Where it is stored, the same rule holds for any caller.
    settings = ok(invoke(wd, "get_company_settings"), "get_company_settings")
    refused = invoke(wd, "update_company_settings", {"settings": dict(settings, tax_id="12345")})
    said_in_words(refused.get("err", "").replace("Validation error: ", "", 1) if refused.get("err") else None,
                  "the stored settings refuse an EIN of five digits")
    screenshot(wd, shots, "ein-five-digits", "settings")


def refused_template(wd, shots):
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbor Cafe", "is_active": True}}),
                  "create_customer")
    customer = customer.get("id", customer) if isinstance(customer, dict) else customer
    today = datetime.date.today().isoformat()
    # A schedule whose invoice the program could not make is refused when it
    # is saved, in words, and nothing is stored.
    before = count(wd, "get_recurring_invoices", {"filter": {}})
    refused = invoke(wd, "create_recurring_invoice", {"recurring": {
        "customer_id": customer, "frequency": "monthly", "interval_count": 1, "start_date": today,
        "next_run_date": today, "template_data": "{not a template", "auto_send": False, "is_active": True}})
    said_in_words(refused.get("err", "").replace("Validation error: ", "", 1) if refused.get("err") else None,
                  "a schedule whose template is not an invoice is refused when it is saved")
    after = count(wd, "get_recurring_invoices", {"filter": {}})
    check(after == before, f"the refused schedule was not stored ({before} before, {after} after)")


def add_item_focus(wd, shots):
    goto(wd, "/invoices/new", "invoice-form")
    settle(wd, "return !!$('[data-test=add-item]');", "the invoice form's + Add Item")
    lines = js(wd, "return $$('tr[data-line]').length;")
    js(wd, "const b = $('[data-test=add-item]'); b.focus();"
           "b.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})); b.click();")
    wait_until("the new line", lambda: js(wd, "return $$('tr[data-line]').length;") == lines + 1, 10)
    focused = settle(wd, "const a = document.activeElement; const row = a && a.closest('tr[data-line]');"
                         "return row ? [row.dataset.line, a.name || a.getAttribute('data-test') || a.tagName] : null;",
                     "the focus in the new line")
    check(focused[0] == str(lines) and "description" in focused[1].lower(),
          f"after + Add Item the focus is on the new line's Description ({focused})")


def scenario(wd, shots):
    goto(wd, "/customers", "customers")
    wd.request("POST", wd.s("/window/rect"), {"width": 1280, "height": 800})
    wait_until("the window at 1280 pixels", lambda: js(wd, "return window.innerWidth <= 1280 ? window.innerWidth : 0;"), 10)
    customer_without_name(wd, shots)
    product_and_service_mistakes(wd, shots)
    employee_with_wrong_ssn(wd, shots)
    bill_without_vendor(wd, shots)
    budget_dates(wd, shots)
    ein_of_five_digits(wd, shots)
    refused_template(wd, shots)
    add_item_focus(wd, shots)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
