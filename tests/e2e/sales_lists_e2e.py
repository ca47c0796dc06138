"""End-to-end test of the customer, product, inventory and service screens.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the screens the way a person would, reading every check back from the
page:
- a customer created in the form is listed with balance $0.00 and "Active"
  and found by a search; a form with no name shows the refusal in the red
  banner and saves nothing;
- two contacts added through the prompts: the first is "Primary", and
  "Make primary" on the second moves the tag;
- merging a duplicate with one contact (found through the picker's search):
  the dialog shows "1 × customer contacts", afterwards the duplicate is listed
  "Inactive" and its contact shows on the kept customer;
- bulk delete of two customers, one holding an estimate, deletes one and says
  why not the other;
- a product with cost 2.50: Add Stock 4 shows 4 and a "Stock Added" "+4"
  row, Remove Stock 1 leaves 3; the valuation of today shows $7.50, posting it
  says so and afterwards the books already carry it; a 51-character SKU is
  refused with the program's text;
- a service saved without a code is listed as SVC-0001;
- each of the thirteen routes opens by deep link under its page title;
- under the nonprofit entity type the list reads Donors and Add Donor.
A screenshot of each view is saved in the given folder.

    python3 sales_lists_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (HarnessError, check, goto, invoke, js, main, ok, screenshot, settle,  # noqa: E402
                     take_message, wait_until)



def click_later(wd, selector):
    """Clicks after the script has returned, so a native prompt it opens does not block the call."""
    js(wd, "setTimeout(() => $(arguments[0]).click(), 0);", selector)


def answer_prompt(wd, text, timeout=10):
    """Waits for the web view's own prompt, types `text` (None cancels) and gives back its question."""
    def probe():
        try:
            question = wd.request("GET", wd.s("/alert/text"), timeout=5)
        except HarnessError:
            return None
        if text is None:
            wd.request("POST", wd.s("/alert/dismiss"), {}, timeout=5)
        else:
            wd.request("POST", wd.s("/alert/text"), {"text": text}, timeout=5)
            wd.request("POST", wd.s("/alert/accept"), {}, timeout=5)
        return question or "?"
    return wait_until("a prompt", probe, timeout)


def list_row(wd, attr, name):
    return js(wd, "const r = $(`[${arguments[0]}=\"${arguments[1]}\"]`); return r ? [...r.cells].map(c => c.textContent.trim()) : null;",
              attr, name)


def search_customers(wd, text):
    js(wd, """
const s = $('input[name=search]'); fill(s, arguments[0]);
s.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
""", text)


def contact_rows(wd):
    return js(wd, "return $$('[data-contact]').map(r => [r.dataset.contact, !!r.querySelector('[data-test=primary]')]);")


def customer_id(wd, name):
    rows = ok(invoke(wd, "get_customers", {"filter": {"search": name}}), "get_customers")
    return next(r["id"] for r in rows if r["display_name"] == name)


def customers_part(wd, shots):
    goto(wd, "/customers/new", "customer-form")
    check(js(wd, "return document.title;") == "New Customer - Quorvane", "the customer form has its page title")
    before = len(ok(invoke(wd, "get_customers", {"filter": {}}), "get_customers"))
    js(wd, "$('[data-test=save-customer]').click();")
    banner = settle(wd, "const b = $('[data-test=save-error]'); return b ? b.textContent.trim() : null;", "the refusal banner")
    after = len(ok(invoke(wd, "get_customers", {"filter": {}}), "get_customers"))
    check("Customer must have a company name, first name, or last name" in banner and after == before
          and js(wd, "return !!$('[data-view=customer-form]');"),
          f"a nameless customer is refused in the banner and nothing is saved ({banner}, {before}->{after})")

    js(wd, """
fill($('input[name=company_name]'), 'Harbor Cafe'); fill($('input[name=email]'), 'orders@harbor.example');
fill($('input[name=billing_city]'), 'Portland'); choose($('select[name=billing_state]'), 'Oregon');
""")
    screenshot(wd, shots, "customer-form", "customer-form")
    js(wd, "$('[data-test=save-customer]').click();")
    settle(wd, "return !!$('[data-view=customers]') && !!$('[data-customer=\"Harbor Cafe\"]');", "the new customer in the list")
    row = list_row(wd, "data-customer", "Harbor Cafe")
    check(row[1].startswith("Harbor Cafe") and row[2] == "orders@harbor.example" and row[4] == "$0.00" and row[5] == "Active",
          f"the customer is listed with Balance Due $0.00 and Active ({row})")

    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Quayside Books", "is_active": True}}), "create_customer")
    goto(wd, "/customers", "customers")
    settle(wd, "return !!$('[data-customer=\"Quayside Books\"]');", "the full list")
    search_customers(wd, "Harbor")
    names = settle(wd, "const n = $$('[data-customer]').map(r => r.dataset.customer); return n.length === 1 ? n : null;", "the search result")
    check(names == ["Harbor Cafe"], f"a search finds the customer alone ({names})")

    # --- contacts through the prompts ---------------------------------------
    harbor = customer_id(wd, "Harbor Cafe")
    goto(wd, f"/customers/{harbor}", "customer-detail")
    settle(wd, "return !!$('[data-test=add-contact]');", "the contacts card")
    for name, title in (("Dana Reyes", "Buyer"), ("Sam Ortiz", "")):
        click_later(wd, "[data-test=add-contact]")
        asked = [answer_prompt(wd, name), answer_prompt(wd, title), answer_prompt(wd, ""), answer_prompt(wd, None)]
        check(asked == ["Contact name", "Title (optional)", "Email (optional)", "Phone (optional)"], f"the four prompts ask in turn ({asked})")
        settle(wd, f"return !!$('[data-contact=\"{name}\"]');", f"the contact {name}")
    rows = contact_rows(wd)
    check(sorted(rows) == [["Dana Reyes", True], ["Sam Ortiz", False]], f"the first contact is Primary ({rows})")
    click_later(wd, "[data-contact=\"Sam Ortiz\"] [data-test=make-primary]")
    rows = settle(wd, "const r = $$('[data-contact]').map(r => [r.dataset.contact, !!r.querySelector('[data-test=primary]')]);"
                      "return r.some(x => x[0] === 'Sam Ortiz' && x[1]) ? r : null;", "the moved Primary tag")
    check(sorted(rows) == [["Dana Reyes", False], ["Sam Ortiz", True]], f"Make primary moves the tag ({rows})")
    click_later(wd, "[data-test=add-contact]")
    answer_prompt(wd, None)
    check(len(contact_rows(wd)) == 2, "a cancelled contact name saves nothing")

    # --- merging a duplicate --------------------------------------------------
    dup = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbour Cafe Duplicate", "is_active": True}}), "create_customer")
    ok(invoke(wd, "create_customer_contact", {"contact": {"customer_id": dup["id"], "name": "Lee Park", "is_primary": True}}),
       "create_customer_contact")
    js(wd, "$('[data-test=merge-open]').click();")
    settle(wd, "return !!$('[data-test=merge-dialog]') && $$('select[name=merge_loser] option').length > 1;", "the merge picker")
    js(wd, """
const s = $('input[name=merge_search]'); fill(s, 'Duplicate');
s.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
""")
    settle(wd, "return $$('select[name=merge_loser] option').length === 2;", "the picker narrowed by its search")
    js(wd, "choose($('select[name=merge_loser]'), 'Harbour Cafe Duplicate');")
    lines = settle(wd, "const p = $('[data-test=merge-preview]'); return p ? $$('li', p).map(l => l.textContent.trim()) : null;",
                   "the merge preview")
    check("1 × customer contacts" in lines, f"the preview names the contact that moves ({lines})")
    screenshot(wd, shots, "customer-merge-dialog", "customer-detail")
    js(wd, "$('[data-test=merge-run]').click();")
    question = take_message(wd)
    check(question == "Merge “Harbour Cafe Duplicate” into this customer? The duplicate is deactivated, not deleted.",
          f"Merge asks first ({question})")
    settle(wd, "return !$('[data-test=merge-dialog]') && !!$('[data-contact=\"Lee Park\"]');", "the moved contact", timeout=15)
    check(True, "after the merge the duplicate's contact shows on the kept customer")
    screenshot(wd, shots, "customer-detail", "customer-detail")
    goto(wd, "/customers", "customers")
    settle(wd, "return !!$('[data-customer=\"Harbour Cafe Duplicate\"]');", "the duplicate in the list")
    row = list_row(wd, "data-customer", "Harbour Cafe Duplicate")
    check(row[5] == "Inactive", f"the duplicate is listed Inactive ({row})")

    # --- bulk delete: one of two holds an estimate -----------------------------
    keep = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Spare With Estimate", "is_active": True}}), "create_customer")
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Spare Without History", "is_active": True}}), "create_customer")
    ok(invoke(wd, "create_estimate", {"estimate": {
        "estimate_number": "", "customer_id": keep["id"], "estimate_date": datetime.date.today().isoformat(),
        "subtotal": 10, "total": 10, "line_items": [{"description": "Quote", "quantity": 1, "unit_price": 10, "line_total": 10}]}}),
       "create_estimate")
    goto(wd, "/customers", "customers")
    settle(wd, "return !!$('[data-customer=\"Spare Without History\"]');", "the spare customers")
    for name in ("Spare With Estimate", "Spare Without History"):
        js(wd, "$(`[data-customer=\"${arguments[0]}\"] input[name=select_customer]`).click();", name)
    bar = settle(wd, "const b = $('[data-test=selection-bar]'); return b ? b.textContent : null;", "the selection bar")
    check("2 selected" in bar, f"the bar counts two selected ({bar.strip()})")
    js(wd, "$('[data-test=delete-selected]').click();")
    message = settle(wd, "const b = byText('.confirm-box h3', 'Delete selected customers?'); return b ? $('.confirm-message').textContent : null;",
                     "the bulk delete question")
    check(message.startswith("You're about to permanently delete 2 customers. This cannot be undone."), f"the question counts two ({message[:60]})")
    js(wd, "byText('.confirm-box button', 'Delete').click();")
    result = settle(wd, "const r = $('[data-test=bulk-result]'); return r ? r.textContent.trim() : null;", "the bulk delete notice", timeout=15)
    check(result == "Deleted 1. 1 could not be deleted because they have invoices or other history — deactivate those instead.",
          f"bulk delete deletes one and keeps the one with an estimate ({result})")
    left = js(wd, "return [$$('[data-customer]').map(r => r.dataset.customer), $$('input[name=select_customer]:checked').length];")
    check("Spare With Estimate" in left[0] and "Spare Without History" not in left[0] and left[1] == 0,
          f"the list reloads without the deleted one and with nothing selected ({left})")
    screenshot(wd, shots, "customers", "customers")


def products_part(wd, shots):
    today = datetime.date.today()
    goto(wd, "/inventory/new", "product-form")
    js(wd, "fill($('input[name=name]'), 'Oversized'); fill($('input[name=sku]'), arguments[0]);", "S" * 51)
    js(wd, "$('[data-test=save-product]').click();")
    refusal = settle(wd, "const b = $('[data-test=save-error]'); return b ? b.textContent.trim() : null;", "the SKU refusal")
    check(refusal == "SKU cannot exceed 50 characters", f"a 51-character SKU is refused ({refusal})")

    js(wd, """
fill($('input[name=name]'), 'Widget'); fill($('input[name=sku]'), 'WID-1');
fill($('input[name=unit_price]'), '4'); fill($('input[name=cost_price]'), '2.50');
""")
    margin = settle(wd, "const m = $('[data-test=margin]'); return m ? m.textContent.replace(/\\s+/g, ' ').trim() : null;", "the margin box")
    check("Profit Margin: $1.50" in margin and "Margin %: 37.5%" in margin, f"the margin box shows $1.50 and 37.5% ({margin})")
    screenshot(wd, shots, "product-form", "product-form")
    js(wd, "$('[data-test=save-product]').click();")
    settle(wd, "return !!$('[data-view=inventory]') && !!$('[data-product=\"Widget\"]');", "the new product in the list")
    row = list_row(wd, "data-product", "Widget")
    check(row[1] == "WID-1" and row[3] == "$2.50" and row[5] == "Out of Stock", f"the product is listed Out of Stock ({row})")

    js(wd, "$('[data-product=\"Widget\"] a').click();")
    settle(wd, "return !!$('[data-test=add-stock]');", "the product page")
    for kind, qty, want in (("add-stock", "4", "4"), ("remove-stock", "1", "3")):
        js(wd, f"$('[data-test={kind}]').click();")
        settle(wd, "return !!$('[data-test=stock-dialog]');", "the stock dialog")
        js(wd, "fill($('input[name=stock_quantity]'), arguments[0]); fill($('textarea[name=stock_notes]'), 'Count');", qty)
        if kind == "add-stock":
            screenshot(wd, shots, "product-stock-dialog", "product-detail")
        js(wd, "$('[data-test=stock-save]').click();")
        shown = settle(wd, f"return !$('[data-test=stock-dialog]') && $('[data-test=qty-on-hand]').textContent.trim() === '{want}' ? '{want}' : null;",
                       f"the quantity {want}")
        check(shown == want, f"{kind} {qty} shows quantity {want}")
    # The page reads the product, then its history: the quantity can show
    # before the history has come back.
    settle(wd, "return $$('[data-test=history-row]').length >= 2;", "the two stock history rows")
    hist = js(wd, "return $$('[data-test=history-row]').map(r => [...r.cells].map(c => c.textContent.trim()));")
    check(any(h[1] == "Stock Added" and h[2] == "+4" and h[3] == "4" for h in hist)
          and any(h[1] == "Stock Removed" and h[2] == "-1" and h[3] == "3" for h in hist),
          f"the history lists Stock Added +4 and Stock Removed -1 ({hist})")
    screenshot(wd, shots, "product-detail", "product-detail")
    goto(wd, "/inventory", "inventory")
    settle(wd, "return !!$('[data-product=\"Widget\"]');", "the list")
    figures = js(wd, "return ['count', 'low', 'cost', 'retail'].map(k => $(`[data-test=fig-${k}]`).textContent.trim());")
    check(figures == ["1", "0", "$7.50", "$12.00"], f"the list figures count the stock at cost and retail ({figures})")
    screenshot(wd, shots, "inventory", "inventory")

    # --- valuation of today -------------------------------------------------------
    goto(wd, "/inventory/valuation", "inventory-valuation")
    settle(wd, "return !!$('[data-test=total-value]') || !!$('[data-test=valuation-error]');", "the first valuation")
    js(wd, """
const i = $('[data-test=as-of] input'); fill(i, arguments[0]); i.dispatchEvent(new Event('blur'));
""", today.strftime("%m/%d/%Y"))
    js(wd, "$('[data-test=show-valuation]').click();")
    total = settle(wd, "const t = $('[data-test=total-value]'); return t && t.textContent.trim() === '$7.50' ? t.textContent.trim() : null;",
                   "today's valuation")
    check(total == "$7.50", "Stock on hand, at cost shows $7.50 for today")
    screenshot(wd, shots, "inventory-valuation", "inventory-valuation")
    js(wd, "$('[data-test=post-valuation]').click();")
    question = take_message(wd)
    check(question.startswith(f"Post an adjusting entry dated {today.isoformat()}: ") and "up by $7.50" in question,
          f"posting asks with the day and the amount ({question})")
    outcome = settle(wd, "const o = $('[data-test=post-outcome]'); return o && $('[data-test=settled]') ? o.textContent.trim() : null;",
                     "the posted valuation", timeout=15)
    check(outcome == "Posted. The balance sheet now carries the inventory at this value.", f"posting says so ({outcome})")
    settled = js(wd, "return [$('[data-test=settled]').textContent.trim(), !!$('[data-test=post-valuation]')];")
    check(settled == ["The books already carry the inventory at this value.", False],
          f"afterwards the books already carry the value and nothing is offered ({settled})")


def services_part(wd, shots):
    goto(wd, "/services/new", "service-form")
    js(wd, "$('[data-test=save-service]').click();")
    refusal = settle(wd, "const b = $('[data-test=save-error]'); return b ? b.textContent.trim() : null;", "the name refusal")
    check(refusal == "Please enter a service name", f"a blank name is refused before sending ({refusal})")
    js(wd, "fill($('input[name=name]'), 'Design Review'); fill($('input[name=default_price]'), '150');")
    screenshot(wd, shots, "service-form", "service-form")
    js(wd, "$('[data-test=save-service]').click();")
    settle(wd, "return !!$('[data-view=services]') && !!$('[data-service=\"Design Review\"]');", "the new service in the list")
    row = list_row(wd, "data-service", "Design Review")
    status = js(wd, "const s = $('select[name=status]'); return s.options[s.selectedIndex].textContent.trim();")
    check(row[0] == "SVC-0001" and row[3] == "$150.00" and row[4] == "Active" and status == "Active Only",
          f"a service without a code is listed as SVC-0001 under Active Only ({row}, {status})")
    screenshot(wd, shots, "services", "services")
    js(wd, "$('[data-service=\"Design Review\"]').click();")
    tip = settle(wd, "const t = $('[data-test=quick-tip] p'); return t ? t.textContent.trim() : null;", "the service page")
    check("type the service code SVC-0001 to quickly add" in tip, f"the tip names the code ({tip})")
    screenshot(wd, shots, "service-detail", "service-detail")


def routes_part(wd):
    harbor = customer_id(wd, "Harbor Cafe")
    product = ok(invoke(wd, "get_products", {"filter": {}}), "get_products")[0]["id"]
    service = ok(invoke(wd, "get_services", {"filter": {}}), "get_services")[0]["id"]
    routes = [
        ("/customers", "customers", "Customers"), ("/customers/new", "customer-form", "New Customer"),
        (f"/customers/{harbor}", "customer-detail", "Customer Details"), (f"/customers/{harbor}/edit", "customer-form", "Edit Customer"),
        ("/inventory", "inventory", "Inventory"), ("/inventory/valuation", "inventory-valuation", "Inventory Valuation"),
        ("/inventory/new", "product-form", "New Product"), (f"/inventory/{product}", "product-detail", "Product Details"),
        (f"/inventory/{product}/edit", "product-form", "Edit Product"), ("/services", "services", "Services"),
        ("/services/new", "service-form", "New Service"), (f"/services/{service}", "service-detail", "Service Details"),
        (f"/services/{service}/edit", "service-form", "Edit Service"),
    ]
    wrong = []
    for path, view, title in routes:
        goto(wd, path, view)
        if js(wd, "return document.title;") != f"{title} - Quorvane":
            wrong.append(path)
    check(not wrong, f"the thirteen routes open by deep link under their titles ({wrong})")
    goto(wd, f"/customers/{harbor}/edit", "customer-form")
    name = settle(wd, "const v = $('input[name=company_name]').value; return v !== '' ? v : null;", "the loaded customer")
    check(name == "Harbor Cafe", f"the edit form loads the customer ({name})")
    links = set()
    for i in range(js(wd, "return $$('nav .group-row').length;")):
        js(wd, "const b = $$('nav .group-row')[arguments[0]]; if (b.getAttribute('aria-expanded') !== 'true') b.click();", i)
        links.update(settle(wd, "const a = $$('nav a.entry'); return a.length ? a.map(x => x.getAttribute('href')) : null;", "a group's entries"))
    missing = [p for p in ("/customers", "/inventory", "/inventory/valuation", "/services") if p not in links]
    check(not missing, f"the sidebar links the lists ({missing})")


def nonprofit_part(wd, shots):
    settings = ok(invoke(wd, "get_company_settings", {}), "get_company_settings")
    settings["entity_type"] = "nonprofit"
    ok(invoke(wd, "update_company_settings", {"settings": settings}), "update_company_settings")
    goto(wd, "/customers", "customers")
    shown = settle(wd, "const h = $('[data-view=customers] h1').textContent.trim(); return h === 'Donors' ? "
                       "[h, $('[data-test=add-customer]').textContent.trim(), document.title] : null;", "the nonprofit wording")
    check(shown == ["Donors", "Add Donor", "Donors - Quorvane"], f"a nonprofit reads Donors, Add Donor and the title Donors ({shown})")
    screenshot(wd, shots, "donors", "customers")


def scenario(wd, shots):
    for part in (customers_part, products_part, services_part):
        try:
            part(wd, shots)
        except HarnessError as e:
            check(False, f"harness in {part.__name__}: {e}")
    routes_part(wd)
    nonprofit_part(wd, shots)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
