"""End-to-end test of a user whose grant is narrow: two copies of the real
program under one private Xvfb, the first hosting a company with a customer,
an invoice, a vendor and a bill, the second paired with it and signed in as
"Nell", who may read sales and books and change nothing.

On the second copy, moving between screens inside the page as links do:
- the screens of purchasing, payroll and banking (Bills, Vendors, Employees,
  Pay Runs, Bank Accounts, the payables aging, workers' comp) and the forms of
  sales and books show the refusal in words where their content would be,
  with who can grant it, and never an empty list;
- the screens of sales and books (Customers, Invoices, Chart of Accounts,
  Journal Entries, Inventory) show the host's rows and offer no way to add,
  edit or delete: a change button is disabled with the refusal as its hint,
  a link to a form is not shown;
- the dashboard shows the sales figures and says it leaves out purchasing,
  and offers no New Invoice, New Bill or Add Customer;
- Profit & Loss is shown; the report builder offers only the sources of
  sales and books, and neither its saved reports nor the dashboard's pinned
  cards offer the host's saved report of employees, which Nell may not run;
- the Tax Summary is shown to a reader of books, with no error line, and its
  account mapping offers no change; the 1099 report (purchasing) is refused
  in place;
- the company settings' Save and the classes' New Class are disabled with
  the refusal as their hint;
- no screen says "try again" or invites to create a first record.
Then the same machine signs in as "Sal", who may read and change sales and
nothing else:
- a new invoice opens with no red notice, and its item picker lists the
  host's service and product; a recurring invoice's lines pick them too;
- Customer Credits lists the host's credit, with no refusal and no notice;
- Opening Balances, a screen of the books, shows only its refusal: no
  "No bank accounts yet." beside it;
- the report builder's Save is offered for the invoices Sal may change, and
  the saved report is listed;
- Export & Backup offers no export or backup in this window and says in words
  that they are made on the host, never a program command's name; Mileage
  Rates offers no Add Rate.
Then as "Paula", who may read payroll only, and "Perry", who may read
purchasing only, each walking the routes of their area and a few of others':
- their area's lists are shown with the host's rows and offer no change (a
  draft pay run's Approve, Edit and Delete are withheld with the reason; the
  W-2 copies, which are reading, are not); other areas' screens show only
  their refusal;
- the report builder offers just their area's sources and runs one of them
  (employees for Paula, bills for Perry) with the host's rows;
- Paula opens the host's employee from the list as the record to read: its
  fields shown and locked, no Save.
For every user the Companies screen says the window works in the host's
books and calls none of this computer's companies Current; no screen shows a
program command's name. Nell's Tax Jurisdictions list shows a jurisdiction
renamed over the LAN by "Bo" (books, headless) without being opened again. A
tax rate saved without a jurisdiction while the company has two, by Bo over
the LAN or on the host, is refused naming what to choose, and nothing is
saved.
Screenshots of a refused list, the dashboard, the refused builder run and
Sal's invoice form are saved in the given folder.

    python3 narrow_grant_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    check, goto, invoke, js, main, ok, screenshot, settle, text_of, wait_until)
import lan_client  # noqa: E402

NELL_PASSWORD = "nell-password-1"
SAL_PASSWORD = "sal-password-1"
PAULA_PASSWORD = "paula-password-1"
PERRY_PASSWORD = "perry-password-1"
BO_PASSWORD = "bo-password-1"
WHO_GRANTS = "An administrator of the host can grant it under Hosting → Users on the host machine."


def host_books(host):
    """Hosting on a free port, a few records of each area and Nell; returns (port, pairing code)."""
    goto(host, "/", "dashboard")
    answer = ok(invoke(host, "start_hosting", {"port": 0}), "start_hosting")
    port = (answer or {}).get("port") or ok(invoke(host, "hosting_status"), "hosting_status")["port"]
    customer = ok(invoke(host, "create_customer", {"customer": {"company_name": "Harbor Bakery", "is_active": True}}),
                  "create_customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    invoice = ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-03-02", "due_date": "2099-12-31",
        "status": "sent", "line_items": [{"description": "Bread", "quantity": 1, "unit_price": 120}]}}), "create_invoice")
    expense = next(a for a in ok(invoke(host, "get_accounts", {}), "get_accounts") if a["account_number"].startswith("6"))
    vendor = ok(invoke(host, "create_vendor", {"vendor": {"company_name": "Mill Flour Co", "is_active": True}}),
                "create_vendor")
    ok(invoke(host, "create_bill", {"bill": {
        "bill_number": "MF-1", "vendor_id": vendor if isinstance(vendor, int) else vendor["id"],
        "bill_date": "2026-03-02", "due_date": "2099-12-31", "status": "unpaid", "subtotal": 40, "tax_amount": 0,
        "total": 40, "amount_paid": 0, "balance_due": 40, "currency_code": "USD", "exchange_rate": 1,
        "line_items": [{"line_order": 1, "description": "Flour", "quantity": 1, "unit_price": 40, "line_total": 40,
                        "account_id": expense["id"]}]}}), "create_bill")
    report = ok(invoke(host, "save_custom_report", {"name": "Pay rates", "description": None, "definition": json.dumps({
        "data_source": "employees", "columns": ["name", "pay_type", "pay_rate"], "filters": [], "group_by": [],
        "aggregates": [], "sorts": [], "start_date": None, "end_date": None, "limit": 1000})}), "save_custom_report")
    ok(invoke(host, "set_report_dashboard", {"id": report, "onDashboard": True}), "set_report_dashboard")
    ok(invoke(host, "create_product", {"product": {"name": "Rye loaf", "sku": "RYE-1", "unit_price": 6, "is_active": True}}),
       "create_product")
    ok(invoke(host, "create_service", {"service": {"name": "Delivery run", "default_price": 30, "is_active": True}}),
       "create_service")
    ok(invoke(host, "issue_customer_credit", {"credit": {
        "credit_number": "", "customer_id": customer_id, "credit_date": "2026-03-03", "amount": 15,
        "income_account_id": None, "location_id": None, "notes": "Stale loaves", "lines": []}}), "issue_customer_credit")
    # A row of each books list a reader walks (Classes, Locations; the jurisdictions are above, the currencies built in).
    ok(invoke(host, "create_class", {"class": {"name": "Wholesale", "is_active": True}}), "create_class")
    ok(invoke(host, "create_location", {"location": {"name": "Downtown", "is_active": True}}), "create_location")
    ok(invoke(host, "create_company_user", {
        "login": "sal", "displayName": "Sal", "password": SAL_PASSWORD, "isAdmin": False,
        "grants": [{"area": "sales", "can_read": True, "can_write": True}]}), "create_company_user sal")
    ok(invoke(host, "create_company_user", {
        "login": "nell", "displayName": "Nell", "password": NELL_PASSWORD, "isAdmin": False,
        "grants": [{"area": "sales", "can_read": True, "can_write": False},
                   {"area": "books", "can_read": True, "can_write": False}]}), "create_company_user nell")
    employee = ok(invoke(host, "create_employee", {"employee": {
        "first_name": "Grace", "last_name": "Hopper", "state": "TX", "hire_date": "2026-01-05", "employment_type": "full_time",
        "pay_type": "salary", "pay_rate": 52000, "pay_frequency": "biweekly", "filing_status": "single", "is_active": True,
        "bank_account_type": "checking", "country": "USA", "work_country": "US"}}), "create_employee")
    draft = ok(invoke(host, "create_pay_run", {"payPeriodStart": "2026-12-01", "payPeriodEnd": "2026-12-15",
                                               "payDate": "2026-12-18", "employeeIds": None, "offCycle": False}),
               "create_pay_run")
    for place, rate in (("Texas", 6.25), ("Austin City", 2)):
        ok(invoke(host, "create_tax_jurisdiction", {"jurisdiction": {
            "name": place, "jurisdiction_type": "state" if place == "Texas" else "city", "state_code": "TX",
            "tax_rate": rate, "is_active": True, "filing_frequency": "monthly", "freight_taxable": False}}),
           f"create_tax_jurisdiction {place}")
    ok(invoke(host, "create_company_user", {
        "login": "paula", "displayName": "Paula", "password": PAULA_PASSWORD, "isAdmin": False,
        "grants": [{"area": "payroll", "can_read": True, "can_write": False}]}), "create_company_user paula")
    ok(invoke(host, "create_company_user", {
        "login": "perry", "displayName": "Perry", "password": PERRY_PASSWORD, "isAdmin": False,
        "grants": [{"area": "purchasing", "can_read": True, "can_write": False}]}), "create_company_user perry")
    records = {"customer": customer_id, "invoice": invoice["id"] if isinstance(invoice, dict) else invoice,
               "employee": employee["id"] if isinstance(employee, dict) else employee,
               "pay_run": draft["id"], "pay_run_number": draft["pay_run_number"]}
    return port, ok(invoke(host, "begin_pairing"), "begin_pairing"), records


def sign_in_as_nell(client, port, code):
    goto(client, "/settings/connect", "client-connect")
    settle(client, "return !!$('[data-test=pair-form]');", "the pairing form")
    js(client, """
fill($('input[name=address]'), arguments[0]);
fill($('input[name=code]'), arguments[1]);
fill($('input[name=device_name]'), "Nell's desk");
$('[data-test=pair-form] button[type=submit]').click();
""", f"127.0.0.1:{port}", code)
    settle(client, "return !!$('[data-test=sign-in-form]') || !!$('[data-test=pair-error]');", "the pairing", 20)
    check(text_of(client, "[data-test=pair-error]") is None, f"pairing succeeds ({text_of(client, '[data-test=pair-error]')})")
    js(client, """
fill($('input[name=login]'), 'nell');
fill($('input[name=password]'), arguments[0]);
$('[data-test=sign-in-form] button[type=submit]').click();
""", NELL_PASSWORD)
    banner = settle(client, "const b = $('[data-test=remote-session] span'); return b ? b.textContent.trim() : null;",
                    "the session banner", 20)
    check(banner.endswith("as Nell"), f"the banner names Nell ({banner})")
    settle(client, "const m = $('main.main'); return !!m && m.dataset.route === '/';", "the dashboard after Nell signs in", 20)


# The main area once the screen at the path is there (or its refusal) and nothing in it is loading.
SHOWN = """
const m = $('main.main');
if (!m || m.dataset.route !== arguments[0]) return null;
if (!$('[data-test=access-refusal]', m) && !$('[data-view]', m)) return null;
if (/Loading|Running report/.test(m.textContent)) return null;
return m.innerText;
"""


def visit(client, path):
    """Moves to `path` inside the page (as a link does) and returns the main area's text once shown."""
    js(client, "document.getElementById('app').__vue_app__.config.globalProperties.$router.push(arguments[0]);", path)
    return wait_until(f"the screen at {path}", lambda: js(client, SHOWN, path), 20)


def says_nothing_wrong(client, path, text):
    """No screen says to try again or invites a first record; the whole window is read, banners too."""
    whole = js(client, "return document.body.innerText;")
    check("try again" not in whole.lower(), f"{path}: nothing says to try again")
    check("your first" not in text.lower(), f"{path}: no invitation to create a first record")
    names = COMMAND_NAME.findall(whole)
    check(not names and "isn't available" not in whole, f"{path}: no program command's name on screen ({names})")


# A program command's name as the screens must never show it: words joined by "_", or quoted and spaced out.
COMMAND_NAME = re.compile(r"\b[a-z]+(?:_[a-z]+)+\b|'[a-z]+(?: [a-z]+)+' isn't available")


# Buttons and links of the main area that offer a change and can be used.
OFFERED = r"""
const words = /^(\+\s*)?(Add|New|Create|Edit|Delete|Save|Import|Record|Pay|Receive|Void|Update|Approve|Process|Terminate)\b/;
return $$('main.main a, main.main button')
  .map(e => [e, e.textContent.trim() || e.getAttribute('aria-label') || ''])
  .filter(([e, name]) => e.offsetParent !== null && !e.disabled && words.test(name))
  .map(([, name]) => name);
"""


def refused_screens(client, shots):
    no_access = "You don't have access to {}."
    read_only = "You can look at {}, but not change it."
    cases = [("/bills", no_access, "purchasing"), ("/vendors", no_access, "purchasing"),
             ("/payroll/employees", no_access, "payroll"), ("/payroll/pay-runs", no_access, "payroll"),
             ("/banking/accounts", no_access, "banking"), ("/reports/ap-aging", no_access, "purchasing"),
             ("/reports/workers-comp", no_access, "payroll"), ("/reports/1099", no_access, "purchasing"),
             ("/invoices/new", read_only, "sales"),
             ("/ledger/journal-entries/new", read_only, "books")]
    for path, words, area in cases:
        text = visit(client, path)
        refusal = text_of(client, "main.main [data-test=access-refusal] .what")
        check(refusal == words.format(area), f"{path} says the refusal in words ({refusal})")
        check(WHO_GRANTS in text, f"{path} says who can grant it")
        check(not js(client, "return !!$('main.main [data-view]');"), f"{path} shows the refusal in place of the list")
        check(" found" not in text and "No " not in text, f"{path} does not say the list is empty ({text!r})")
        says_nothing_wrong(client, path, text)
        if path == "/bills":
            screenshot(client, shots, "narrow-bills-refused")


def read_only_screens(client, records):
    cases = [("/customers", "Harbor Bakery"), ("/invoices", "Harbor Bakery"), ("/ledger/accounts", None),
             ("/ledger/journal-entries", None), ("/inventory", None), ("/services", None), ("/estimates", None),
             ("/sales-orders", None), ("/recurring-invoices", None), ("/budgets", None), ("/projects", None),
             ("/time-tracking", None), ("/mileage", None),
             (f"/customers/{records['customer']}", "Harbor Bakery"), (f"/invoices/{records['invoice']}", "Harbor Bakery")]
    for path, shows in cases:
        text = visit(client, path)
        check(not js(client, "return !!$('main.main [data-test=access-refusal]');"), f"{path} is shown")
        if shows:
            text = wait_until(f"the host's rows on {path}",
                              lambda: (lambda t: t if shows in t else None)(js(client, SHOWN, path)), 15)
            check(shows in text, f"{path} lists the host's rows")
        offered = js(client, OFFERED)
        check(offered == [], f"{path} offers no change ({offered})")
        hints = js(client, "return [...new Set($$('main.main [data-refused=change]').map(e => e.title))];")
        area = "sales" if path.startswith(("/customers", "/invoices", "/estimates", "/sales-orders", "/recurring-invoices")) \
            else "books"
        check(all(h == f"You can look at {area}, but not change it." for h in hints),
              f"{path}: a refused change says why as its hint ({hints})")
        says_nothing_wrong(client, path, text)


def dashboard(client, shots):
    text = visit(client, "/")
    withheld = text_of(client, "[data-test=withheld] .what")
    check(withheld == "The figures of purchasing are not shown: you don't have access to it.",
          f"the dashboard says which figures it leaves out ({withheld})")
    customers = text_of(client, "[data-stat=customers] [data-test=value]")
    check(customers == "1", f"the dashboard counts the host's customers ({customers})")
    receivable = js(client, "return $('[data-totals=receivable]').innerText;")
    check("$120.00" in receivable, f"the receivables are the host's ({receivable!r})")
    payable = text_of(client, "[data-totals=payable] [data-test=withheld-note]")
    check(payable == "Not shown: you don't have access to purchasing.", f"the payables say they are left out ({payable})")
    check(text_of(client, "[data-test=payables-withheld]") == "Not shown: you don't have access to purchasing.",
          "the payables aging says it is left out")
    activity = text_of(client, "[data-test=activity-withheld]")
    check(activity == "Bills are not listed: you don't have access to purchasing.",
          f"recent activity says what it leaves out ({activity})")
    pinned = js(client, "return $$('[data-pinned]').map(p => p.dataset.pinned);")
    check("Pay rates" not in pinned, f"a pinned report of employees is not offered to a reader without payroll ({pinned})")
    tiles = js(client, "return $$('.tile').filter(t => t.offsetParent !== null).map(t => t.textContent.trim());")
    check(tiles == ["View Reports"], f"the dashboard offers no change ({tiles})")
    says_nothing_wrong(client, "/", text)
    screenshot(client, shots, "narrow-dashboard", "dashboard")


def reports(client, shots):
    text = visit(client, "/reports/profit-loss")
    settle(client, "return !!$('[data-test=net-income]') || !!$('main.main [data-test=access-refusal]');",
           "the profit and loss", 20)
    check(js(client, "return !!$('[data-test=net-income]');"), "Profit & Loss is shown to a reader of books")
    says_nothing_wrong(client, "/reports/profit-loss", text)

    visit(client, "/reports/builder")
    sources = settle(client, "const s = $('[data-test=source]'); return s && s.options.length ? [...s.options].map(o => o.value) : null;",
                     "the builder's sources")
    check(not {"employees", "payroll", "bills"} & set(sources) and "invoices" in sources,
          f"the builder offers only the sources of areas Nell may read ({sources})")
    saved = settle(client, "const s = $('[data-test=saved]'); return s ? [...s.options].map(o => o.textContent.trim()) : null;",
                   "the builder's saved reports")
    check("Pay rates" not in saved, f"the host's saved report of employees is not offered to a reader without payroll ({saved})")
    save = js(client, "const b = $('[data-test=save]'); return [b.disabled, b.title];")
    check(save == [True, "You can look at books, but not change it."], f"the builder's Save is not offered ({save})")
    says_nothing_wrong(client, "/reports/builder", js(client, "return $('main.main').innerText;"))
    screenshot(client, shots, "narrow-builder-refused", "report-builder")


def tax_summary(client):
    text = visit(client, "/reports/tax-summary")
    shown = settle(client, "return $('[data-test=tax-lines]') ? 'lines' : $('main.main [data-test=access-refusal]') ? "
                   "'refused' : $('[data-test=error]') ? $('[data-test=error]').textContent.trim() : null;",
                   "the tax summary", 20)
    check(shown == "lines", f"the Tax Summary is shown to a reader of books ({shown})")
    says_nothing_wrong(client, "/reports/tax-summary", text)
    js(client, "$('[data-test=tab-map]').click();")
    accept = settle(client, "const b = $('[data-test=accept-suggestions]'); return b ? [b.disabled, b.title] : null;",
                    "the account mapping")
    check(accept == [True, "You can look at books, but not change it."], f"Use the suggestions is not offered ({accept})")
    lines = js(client, "return $$('[data-test=line-select]').map(s => s.disabled);")
    check(lines and all(lines), f"no account's line can be changed ({lines})")
    check(not js(client, "return !!$('[data-test=error]');"), "the mapping has no error line")


def settings(client):
    text = visit(client, "/settings")
    save = settle(client, "const b = $('[data-test=save-company]'); return b ? [b.disabled, b.title] : null;",
                  "the company settings' Save")
    check(save == [True, "Only an administrator can do that."], f"the settings' Save says who may ({save})")
    says_nothing_wrong(client, "/settings", text)
    text = visit(client, "/settings/classes")
    add = js(client, "const b = $('[data-test=new-class]'); return [b.disabled, b.title];")
    check(add == [True, "You can look at books, but not change it."], f"New Class is not offered ({add})")
    says_nothing_wrong(client, "/settings/classes", text)


def sign_in_again(client, login, name, password):
    """Disconnects whoever is signed in and signs in as `name` on the machine already paired."""
    visit(client, "/settings/connect")
    js(client, "$('[data-test=disconnect]').click();")
    settle(client, "return !!$('[data-test=sign-in-form]');", "the sign-in form after disconnecting", 20)
    js(client, """
fill($('input[name=login]'), arguments[0]);
fill($('input[name=password]'), arguments[1]);
$('[data-test=sign-in-form] button[type=submit]').click();
""", login, password)
    banner = wait_until(f"the session banner naming {name}", lambda: js(
        client, "const b = $('[data-test=remote-session] span'); "
        "return b && b.textContent.trim().endsWith('as ' + arguments[0]) ? b.textContent.trim() : null;", name), 20)
    check(banner.endswith(f"as {name}"), f"the banner names {name} ({banner})")
    # The sign-in moves to the dashboard once the host's grants are read; a screen asked before that move is left.
    settle(client, "const m = $('main.main'); return !!m && m.dataset.route === '/';", f"the dashboard after {name} signs in", 20)


# The red notices of the main area: refusals, failed reads, choices a form could not read.
RED_NOTICES = """
return $$('main.main [data-test=access-refusal], main.main [data-test=load-failure], main.main [data-test=choices-failure]')
  .filter(e => e.offsetParent !== null).map(e => e.textContent.trim());
"""


def picker_lists(client, what):
    """Opens the item picker of the first line and returns (services, products) as their names."""
    js(client, "$('[data-test=add-item]').click();")
    settle(client, "return !!$('[data-test=item-button-0]');", f"{what}: the first line")
    js(client, "const b = $('[data-test=item-button-0]'); b.scrollIntoView({ block: 'center' }); b.click();")
    services = settle(client, "return $('[data-test=item-picker]') && $$('.picker-row').length > 0 ? "
                      "$$('.picker-row strong').map(e => e.textContent.trim()) : null;", f"{what}: the picker's services", 15)
    js(client, "byText('.picker-tabs button', 'Products').click();")
    products = settle(client, "const rows = $$('.picker-row strong').map(e => e.textContent.trim()); "
                      "return rows.includes('Rye loaf') ? rows : ($('[data-test=item-picker] .empty') ? ['(none)'] : null);",
                      f"{what}: the picker's products", 15)
    return services, products


def sales_user(client, shots):
    sign_in_again(client, "sal", "Sal", SAL_PASSWORD)

    # A new invoice: no red notice; the host's service and product to pick.
    visit(client, "/invoices/new")
    settle(client, "return !!$('[data-test=line-items-editor]') && !!$('[data-view=invoice-form]');", "Sal's invoice form", 20)
    wait_until("the invoice form's choices", lambda: js(client, "return !/Loading/.test($('main.main').innerText) || null;"), 10)
    notices = js(client, RED_NOTICES)
    check(notices == [], f"the invoice form opens with no red notice ({notices})")
    services, products = picker_lists(client, "the invoice form")
    check("Delivery run" in services, f"the invoice's picker lists the host's service ({services})")
    check("Rye loaf" in products, f"the invoice's picker lists the host's product ({products})")
    screenshot(client, shots, "sales-user-invoice-form", "invoice-form")
    notices = js(client, RED_NOTICES)
    check(notices == [], f"no red notice after reading the choices ({notices})")

    # A recurring invoice's lines pick the same.
    text = visit(client, "/recurring-invoices/new")
    check(not js(client, "return !!$('main.main [data-test=access-refusal]');"), "the recurring invoice form is shown to Sal")
    if not js(client, "return !!$('select[name=line_item]');"):
        js(client, "$('[data-test=add-line]').click();")
    items = settle(client, "const s = $('select[name=line_item]'); const o = s ? [...s.options].map(o => o.textContent.trim()) : []; "
                   "return o.includes('Rye loaf') && o.includes('Delivery run') ? o : null;",
                   "the recurring invoice's service and product to pick", 15)
    check("Rye loaf" in items and "Delivery run" in items, f"the recurring invoice picks the host's service and product ({items})")
    notices = js(client, RED_NOTICES)
    check(notices == [], f"the recurring invoice form shows no red notice ({notices})")
    says_nothing_wrong(client, "/recurring-invoices/new", text)

    # Customer Credits: the host's credit, no refusal.
    text = visit(client, "/sales/customer-credits")
    credit = wait_until("the host's credit listed", lambda: js(
        client, "const r = $('[data-test=credits-table] [data-credit]'); return r ? r.dataset.credit : null;"), 15)
    check(credit.startswith("CC-"), f"Customer Credits lists the host's credit ({credit})")
    notices = js(client, RED_NOTICES)
    check(notices == [], f"Customer Credits shows no refusal or notice ({notices})")
    says_nothing_wrong(client, "/sales/customer-credits", text)

    # Opening Balances: a screen of the books, refused, and nothing else said.
    text = visit(client, "/settings/opening-balances")
    refusal = text_of(client, "main.main [data-test=access-refusal] .what")
    check(refusal == "You don't have access to books.", f"Opening Balances says the refusal ({refusal})")
    check(not js(client, "return !!$('main.main [data-view]');"), "Opening Balances shows the refusal in place of the page")
    check("No bank accounts yet" not in text and "No " not in text, f"the refusal stands alone ({text!r})")

    # The report builder: Save is offered for a report of sales, and holds.
    visit(client, "/reports/builder")
    sources = settle(client, "const s = $('[data-test=source]'); return s && s.options.length ? [...s.options].map(o => o.value) : null;",
                     "the builder's sources for Sal")
    check(sources == ["invoices"], f"the builder offers Sal the invoices ({sources})")
    js(client, "fill($('[data-test=name]'), 'Open invoices');")
    save = settle(client, "const b = $('[data-test=save]'); return b && !b.disabled ? [b.dataset.refused || '', b.title] : null;",
                  "Save offered to Sal")
    check(save == ["", ""], f"the builder's Save is offered to Sal ({save})")
    js(client, "$('[data-test=save]').click();")
    saved = settle(client, "const s = $('[data-test=saved]'); const names = s ? [...s.options].map(o => o.textContent.trim()) : []; "
                   "return names.includes('Open invoices') ? names : null;", "Sal's saved report listed", 15)
    check("Open invoices" in saved, f"Sal's saved report is listed ({saved})")


def host_only_paper(client):
    """Sal's Export & Backup and Mileage Rates: what only the host does, or books' change, is not offered."""
    text = visit(client, "/settings/export")
    exports = "Exports of the hosted books are made on the host machine, where the company file is kept. Export them there."
    backups = ("Backups of the hosted books are made and restored on the host machine, where the company file is kept. "
               "Make or restore one there.")
    for test, words in (("export-json", exports), ("create-backup", backups), ("restore-backup", backups)):
        shown = js(client, "const b = $('[data-test=' + arguments[0] + ']'); return b ? [b.disabled, b.title] : null;", test)
        check(shown == [True, words], f"Export & Backup: {test} is not offered here and says why ({shown})")
    note = text_of(client, "[data-test=host-only-note]")
    check(note == backups, f"Export & Backup says in words that backups are made on the host ({note})")
    says_nothing_wrong(client, "/settings/export", text)
    text = visit(client, "/settings/mileage-rates")
    add = js(client, "const b = $('[data-test=add-rate]'); return b ? [b.disabled, b.title] : null;")
    check(add in (None, [True, "You don't have access to books."]), f"Mileage Rates offers no Add Rate to Sal ({add})")
    offered = js(client, OFFERED)
    check(offered == [], f"Mileage Rates offers Sal no change ({offered})")
    says_nothing_wrong(client, "/settings/mileage-rates", text)


def names_the_hosts_books(client, who):
    """The Companies screen says the window works in the host's books and calls none of this computer's Current."""
    text = visit(client, "/settings/companies")
    said = settle(client, "const p = $('[data-test=hosted-books]'); return p ? p.textContent.trim() : null;",
                  f"{who}: the words of the books this window works in")
    check(said.startswith("This window is working in the host's books"),
          f"{who}: the Companies screen names the host's books as those open here ({said})")
    badges = js(client, "return $$('[data-test=open-badge]').map(b => b.textContent.trim());")
    check("Current" not in badges, f"{who}: no company of this computer is called Current ({badges})")
    says_nothing_wrong(client, "/settings/companies", text)


def withheld_drawn_grey(client, who, path, read_only, rows=False):
    """On the list at `path`, no change is offered; each withheld change says why as its hint, a withheld row
    link is drawn grey (not a live link's blue or red) and the list says above it what the grant allows.
    `rows`: the list has rows, so at least one withheld row link must be there to be measured."""
    offered = js(client, OFFERED)
    check(offered == [], f"{who}: {path} offers no change ({offered})")
    hints = js(client, "return [...new Set($$('main.main [data-refused=change]').map(e => e.title))];")
    check(all(h == read_only for h in hints), f"{who}: {path}: a withheld change says why as its hint ({hints})")
    colours = js(client, "return $$('main.main .link[data-refused=change]').map(e => getComputedStyle(e).color);")
    live = [c for c in colours if c != "rgb(156, 163, 175)"]
    check(live == [] and (colours or not rows),
          f"{who}: {path}: a withheld row link is drawn grey ({len(colours)} measured, live: {live})")
    note = settle(client, "const n = $('main.main [data-test=grant-note]'); return n ? n.textContent.trim() : null;",
                  f"{who}: {path}: what the grant allows")
    check(note.startswith(read_only) and WHO_GRANTS in note, f"{who}: {path}: the list says what the grant allows ({note})")


def books_lists_read_only(client):
    """Nell reads books: the rows of Classes, Locations, Tax Jurisdictions and Currencies offer her no change,
    their Edit and Delete drawn grey, with the grant note shown."""
    read_only = "You can look at books, but not change it."
    for path, row in [("/settings/classes", "Wholesale"), ("/settings/locations", "Downtown"),
                      ("/settings/tax-jurisdictions", "Austin"), ("/settings/currencies", "Euro")]:
        text = visit(client, path)
        wait_until(f"Nell: the host's rows on {path}",
                   lambda: (lambda t: t if t and row in t else None)(js(client, SHOWN, path)), 15)
        withheld_drawn_grey(client, "Nell", path, read_only, rows=True)
        says_nothing_wrong(client, path, text)


def walk_as_reader(client, who, area, shown, refused):
    """`shown`: (path, a text the host's rows put there or None), each shown with no change offered;
    `refused`: (path, area), each showing only its refusal."""
    read_only = f"You can look at {area}, but not change it."
    for path, rows in shown:
        text = visit(client, path)
        check(not js(client, "return !!$('main.main [data-test=access-refusal]');"), f"{who}: {path} is shown")
        if rows:
            text = wait_until(f"{who}: the host's rows on {path}",
                              lambda: (lambda t: t if t and rows in t else None)(js(client, SHOWN, path)), 15)
        withheld_drawn_grey(client, who, path, read_only)
        says_nothing_wrong(client, path, text)
    # The sidebar offers the areas the grant reads: the others are left off.
    groups = js(client, "return $$('nav.sidebar .group-label').map(e => e.textContent.trim());")
    others = {"sales": "Sales", "purchasing": "Expenses", "banking": "Banking", "payroll": "Payroll", "books": "Accounting"}
    check(others[area] in groups and not any(others[o] in groups for o in others if o != area),
          f"{who}: the sidebar offers {area}'s group and no other area's ({groups})")
    for path, other in refused:
        text = visit(client, path)
        refusal = text_of(client, "main.main [data-test=access-refusal] .what")
        check(refusal == f"You don't have access to {other}.", f"{who}: {path} shows only its refusal ({refusal})")
        check(not js(client, "return !!$('main.main [data-view]');"), f"{who}: {path} shows nothing beside the refusal")
        says_nothing_wrong(client, path, text)


def builder_runs(client, who, offered, source, column, rows):
    """The report builder offers `who` the sources `offered` and runs `source`'s `column` with the host's rows."""
    visit(client, "/reports/builder")
    sources = settle(client, "const s = $('[data-test=source]'); return s && s.options.length ? [...s.options].map(o => o.value) : null;",
                     f"{who}: the builder's sources")
    check(sorted(sources) == sorted(offered), f"{who}: the builder offers the sources of their area ({sources})")
    js(client, "const s = $('[data-test=source]'); s.value = arguments[0]; s.dispatchEvent(new Event('change'));", source)
    settle(client, f"return !!$('[data-column={column}]');", f"{who}: the {source} source's columns")
    js(client, "$('[data-column=' + arguments[0] + ']').click();", column)
    js(client, "$('[data-test=run]').click();")
    shown = settle(client, "const e = $('[data-test=run-error]'); if (e) return 'error: ' + e.textContent.trim(); "
                   "const r = $('[data-test=result]'); return r ? r.innerText : ($('[data-test=no-rows]') ? 'no rows' : null);",
                   f"{who}: the {source} report", 20)
    check(rows in shown, f"{who}: the {source} source runs with the host's rows ({shown!r})")
    says_nothing_wrong(client, "/reports/builder", js(client, "return $('main.main').innerText;"))


def payroll_reader(client, records):
    sign_in_again(client, "paula", "Paula", PAULA_PASSWORD)
    walk_as_reader(client, "Paula", "payroll",
                   [("/payroll/employees", "Hopper"), ("/payroll/pay-runs", None),
                    (f"/payroll/pay-runs/{records['pay_run']}", None), ("/payroll/w2", None),
                    ("/reports/payroll-summary", None), ("/settings/state-tax-tables", None)],
                   [("/invoices", "sales"), ("/bills", "purchasing"), ("/ledger/accounts", "books"),
                    ("/banking/accounts", "banking")])

    # A draft pay run: View only; Approve, Edit and Delete are withheld with the reason.
    visit(client, "/payroll/pay-runs")
    row = f"[data-run=\"{records['pay_run_number']}\"]"
    actions = settle(client, f"const r = $('{row}'); return r ? $$('[data-test=actions] button', r).map(b => "
                     "[b.textContent.trim(), b.disabled, b.title || '']) : null;", "Paula: the draft pay run's actions")
    usable = [a for a, disabled, _ in actions if not disabled]
    check(usable == ["View"], f"Paula: the draft pay run offers only View ({actions})")
    check(all(t == "You can look at payroll, but not change it." for a, d, t in actions if d),
          f"Paula: each withheld pay-run action says why ({actions})")

    # W-2 copies are reading: never withheld by the change grant.
    visit(client, "/payroll/w2")
    copies = js(client, "const b = $('[data-test=w2-copies]'); return b ? b.dataset.refused || '' : null;")
    check(copies == "", f"Paula: the W-2 copies are not withheld from a reader ({copies})")

    # The employee opens from the list as the record to read.
    visit(client, "/payroll/employees")
    opener = settle(client, "const b = $('[data-test=employees-table] [data-test=open-employee]'); "
                    "return b ? b.textContent.trim() : null;", "Paula: the employee's row")
    check(opener == "View", f"Paula: the employee's row offers View, not Edit ({opener})")
    js(client, "$('[data-test=employees-table] [data-test=open-employee]').click();")
    record = settle(client, "const f = $('input[name=first_name]'); const s = $('fieldset.record-fields'); "
                    "return f && f.value === 'Grace' && s ? [location.hash || location.pathname, s.disabled, "
                    "!!$('[data-test=save-employee]'), ($('[data-test=read-only-note]') || {}).textContent] : null;",
                    "Paula: the employee's record", 15)
    check(record[1] is True and record[2] is False, f"Paula: the employee's fields are shown locked, with no Save ({record})")
    check((record[3] or "").strip() == "You can look at payroll, but not change it.",
          f"Paula: the record says why it is read-only ({record})")
    check(not js(client, "return !!$('main.main [data-test=access-refusal]');"), "Paula: the record is not refused")
    says_nothing_wrong(client, "/payroll/employees/%d" % records["employee"], js(client, "return $('main.main').innerText;"))

    builder_runs(client, "Paula", ["payroll", "employees"], "employees", "name", "Hopper")
    names_the_hosts_books(client, "Paula")


def purchasing_reader(client):
    sign_in_again(client, "perry", "Perry", PERRY_PASSWORD)
    walk_as_reader(client, "Perry", "purchasing",
                   [("/bills", "MF-1"), ("/vendors", "Mill Flour Co"), ("/purchase-orders", None),
                    ("/expenses/vendor-credits", None), ("/reports/ap-aging", None), ("/reports/1099", None)],
                   [("/invoices", "sales"), ("/customers", "sales"), ("/payroll/employees", "payroll"),
                    ("/ledger/journal-entries", "books"), ("/banking/accounts", "banking")])
    builder_runs(client, "Perry", ["bills"], "bills", "number", "MF-1")
    names_the_hosts_books(client, "Perry")


def shared_table_notice(host, client, port):
    """Bo, a books user at another machine over the LAN, renames a jurisdiction: Nell's open Tax Jurisdictions
    list shows the new name without being opened again. A rate Bo saves with no jurisdiction is refused in words."""
    visit(client, "/settings/tax-jurisdictions")
    settle(client, "return !!$('[data-jurisdiction=\"Austin City\"]');", "Nell: the host's jurisdictions", 15)
    ok(invoke(host, "create_company_user", {
        "login": "bo", "displayName": "Bo", "password": BO_PASSWORD, "isAdmin": False,
        "grants": [{"area": "books", "can_read": True, "can_write": True}]}), "create_company_user bo")
    token = lan_client.pair("127.0.0.1", port, ok(invoke(host, "begin_pairing"), "begin_pairing for Bo"), "Bo's desk")
    bo = lan_client.Session("127.0.0.1", port, "bo", BO_PASSWORD, token)
    try:
        place = next(j for j in bo.call("get_tax_jurisdictions", {"filter": {}}) if j["name"] == "Austin City")
        args = {"jurisdiction": dict(place, name="Austin Town")}
        if isinstance(place.get("row_version"), int):
            args["expected_row_version"] = place["row_version"]
        bo.call("update_tax_jurisdiction", args)
        try:
            bo.call("create_tax_rate", {"rate": {"name": "Only", "rate": 5, "is_active": True}})
            refusal = "saved"
        except lan_client.LanError as e:
            refusal = str(e)
        check("Choose the tax jurisdiction this rate belongs to." in refusal,
              f"over the LAN a rate without a jurisdiction is refused naming what to choose ({refusal})")
    finally:
        bo.close()
    shown = settle(client, "return $('[data-jurisdiction=\"Austin Town\"]') && !$('[data-jurisdiction=\"Austin City\"]') "
                   "? $$('[data-jurisdiction]').map(r => r.dataset.jurisdiction) : null;",
                   "Nell: the renamed jurisdiction shown without reopening", 25)
    check("Austin Town" in shown, f"Nell's list shows the jurisdiction Bo renamed ({shown})")


def rate_without_jurisdiction(host):
    """A tax rate saved with no jurisdiction while the company has two is refused in words and saves nothing."""
    before = ok(invoke(host, "get_tax_rates"), "get_tax_rates")
    answer = invoke(host, "create_tax_rate", {"rate": {"name": "Only", "rate": 5, "is_active": True}})
    check("Choose the tax jurisdiction this rate belongs to." in answer.get("err", ""),
          f"a rate without a jurisdiction is refused naming what to choose ({answer})")
    after = ok(invoke(host, "get_tax_rates"), "get_tax_rates")
    check(len(after) == len(before) and not any(r.get("name") == "Only" for r in after),
          f"the refused rate is not filed under any jurisdiction ({after})")


def scenario(host, client, shots):
    port, code, records = host_books(host)
    sign_in_as_nell(client, port, code)
    settle(client, "return !!$('[data-view=dashboard]');", "the dashboard after signing in", 15)
    dashboard(client, shots)
    refused_screens(client, shots)
    read_only_screens(client, records)
    reports(client, shots)
    tax_summary(client)
    settings(client)
    books_lists_read_only(client)
    shared_table_notice(host, client, port)
    names_the_hosts_books(client, "Nell")
    sales_user(client, shots)
    host_only_paper(client)
    names_the_hosts_books(client, "Sal")
    payroll_reader(client, records)
    purchasing_reader(client)
    rate_without_jurisdiction(host)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, programs=2))
