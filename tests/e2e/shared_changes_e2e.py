"""End-to-end test of open screens following another user's change: two
copies of the real program under one private Xvfb, the first hosting a
company with a customer and a sent invoice, the second signed in to it as
"Ann", and "Bob", a headless LAN client.

- Ann's open invoice page says Sent and offers Record Payment and Void; the
  desktop voids the invoice; within seconds, without being opened again, the
  page says Void and offers neither, the same screen (not opened again).
- Ann's open page of another invoice says Paid and offers no Record Payment
  once Bob pays it in full, in place; her page of a draft the desktop deletes
  says plainly that the invoice is no longer in the books.
- Ann's open Inventory list shows a product's new price, changed on the
  desktop, within seconds.
- Ann's open Invoices list, searched for "Harbor", filtered to Sent and with
  "Show voided" ticked, keeps all three (and stays the same screen) when the
  desktop changes a vendor and Bob a customer; an invoice's new total on the
  desktop shows in its row; an invoice voided on the desktop turns Void in
  place, the box still ticked.
- The desktop's open Customers list, searched for "Harbor" with two rows
  ticked, keeps both when Bob changes a product's price; a ticked customer's
  new phone shows with its tick kept; a ticked customer Bob deletes leaves the
  list and its tick with it.
- The desktop's open Profit & Loss for 2026 runs again in place for 2026 when
  Bob invoices in it; the desktop's open register shows Bob's journal entry on
  its account, in place, keeping the payee, memo and amount being typed.
- The desktop's open Dashboard follows Bob's payment of an invoice in place:
  its receivables outstanding, and the ledger's Accounts Receivable it names,
  are the host's own dashboard figures after the payment.
- The desktop's open Opening Balances shows the figure Bob sets for an
  account, in place, keeping a bank balance typed there and not saved.
- Ann's new invoice form is open when the desktop closes the books through
  today: the form says so within seconds, before any save.
- Ann's customer form is open (holding its edit lease) when the desktop
  changes the customer's email: the form says the record was changed, naming
  the desktop's user, what Ann typed kept; her invoice form is open when Bob
  records a payment on the invoice (a payment takes no lease): the form says
  Bob changed it.
- The desktop's open customer page shows the old phone; Bob changes it over
  the LAN; within seconds the page shows the new phone.
- The desktop's customer form, open while hosting, holds the record's edit
  lease: Bob asking for it is told the desktop's user is editing it.
- While Bob edits the customer (holds its edit lease), the desktop opening
  the customer's form is told who is editing it; a change Bob saves while the
  desktop's form is open is said on the form, naming Bob, with what the
  desktop typed kept; saving it anyway is refused once, saying what changed.
- The same on the desktop's bill, estimate, journal entry, product, invoice
  and vendor forms: a save over a later change is refused once, on the form or
  in a message, and the form's notice that the record changed gives way to it.

    python3 shared_changes_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import pwd
import time
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    check, follow, goto, invoke, js, main, ok, screenshot, settle, take_message, text_of, wait_until)
import lan_client  # noqa: E402

ANN_PASSWORD = "ann-password-1"
BOB_PASSWORD = "bob-password-1"
# A notice reaches a client at its next poll (5 s) and the desktop at its next look (3 s).
FOLLOW_SECONDS = 15
# How LAN users see the hosting desktop's user named.
HOST_USER = pwd.getpwuid(os.geteuid()).pw_name + " on the host computer"
CHANGED_START = "This record was changed by "


def host_books(host):
    goto(host, "/", "dashboard")
    answer = ok(invoke(host, "start_hosting", {"port": 0}), "start_hosting")
    port = (answer or {}).get("port") or ok(invoke(host, "hosting_status"), "hosting_status")["port"]
    customer = ok(invoke(host, "create_customer", {"customer": {
        "company_name": "Harbor Bakery", "phone": "555-0100", "is_active": True}}), "create_customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    invoice = ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-03-02", "due_date": "2099-12-31",
        "status": "sent", "line_items": [{"description": "Bread", "quantity": 1, "unit_price": 120}]}}),
        "create_invoice")
    invoice_id = invoice["id"] if isinstance(invoice, dict) else invoice
    product = ok(invoke(host, "create_product", {"product": {
        "name": "Rye loaf", "sku": "RYE-1", "unit_price": 6, "is_active": True}}), "create_product")
    product_id = product["id"] if isinstance(product, dict) else product
    for login, name, password in (("ann", "Ann", ANN_PASSWORD), ("bob", "Bob", BOB_PASSWORD)):
        ok(invoke(host, "create_company_user", {"login": login, "displayName": name, "password": password,
                                                "isAdmin": False,
                                                "grants": [{"area": "sales", "can_read": True, "can_write": True},
                                                           {"area": "books", "can_read": True, "can_write": True}]}),
           f"create_company_user {login}")
    return port, customer_id, invoice_id, product_id


def sign_in_ann(client, port, code):
    ok(invoke(client, "client_pair", {"address": f"127.0.0.1:{port}", "code": code, "deviceName": "Ann's desk"}),
       "client_pair")
    ok(invoke(client, "client_sign_in", {"login": "ann", "password": ANN_PASSWORD}), "client_sign_in")
    goto(client, "/", "dashboard")  # the page takes up the session as it starts
    settle(client, "return !!$('[data-test=remote-session]');", "Ann's session banner", 20)


def scenario(host, client, shots):
    port, customer_id, invoice_id, product_id = host_books(host)
    sign_in_ann(client, port, ok(invoke(host, "begin_pairing"), "begin_pairing"))
    bob_token = lan_client.pair("127.0.0.1", port, ok(invoke(host, "begin_pairing"), "begin_pairing"), "Bob's desk")
    bob = lan_client.Session("127.0.0.1", port, "bob", BOB_PASSWORD, bob_token)
    try:
        # --- an invoice voided on the desktop, Ann's page open ------------------
        follow(client, f"/invoices/{invoice_id}", "invoice-detail")
        settle(client, "return !!$('[data-test=record-payment]');", "Record Payment on Ann's page", 15)
        check(text_of(client, "[data-test=invoice-status]") == "Sent", "Ann's page says Sent")
        js(client, MARK_SCREEN, "invoice-detail")
        ok(invoke(host, "void_invoice", {"id": invoice_id}), "void_invoice on the desktop")
        status = wait_until("Ann's page to say Void", lambda: text_of(client, "[data-test=invoice-status]") == "Void"
                            and text_of(client, "[data-test=invoice-status]"), FOLLOW_SECONDS, 0.25)
        check(status == "Void", f"Ann's open page follows the void ({status})")
        check(not js(client, "return !!$('[data-test=record-payment]') || !!$('[data-test=void-invoice]')"
                             " || !!$('[data-test=write-off]');"),
              "Ann's page no longer offers Record Payment, Write Off or Void")
        check(js(client, SAME_SCREEN, "invoice-detail"), "Ann's invoice page follows the void in place")
        screenshot(client, shots, "voided-elsewhere")
        record_pages_follow(host, client, bob, shots)

        # --- a price changed on the desktop, Ann's Inventory list open ----------
        follow(client, "/inventory", "inventory")
        settle(client, "return rows('[data-test=products-table]').some(r => r.includes('$6.00'));",
               "the old price on Ann's list", 15)
        stored = ok(invoke(host, "get_product", {"id": product_id}), "get_product")
        ok(invoke(host, "update_product", {"product": {**stored, "unit_price": 7.5}}), "update_product on the desktop")
        priced = wait_until("the new price on Ann's list", lambda: js(
            client, "return rows('[data-test=products-table]').some(r => r.includes('$7.50'));"), FOLLOW_SECONDS, 0.25)
        check(priced, "Ann's open Inventory list follows the desktop's new price")

        # --- open lists keep what the user set on them --------------------------
        invoices_keep_choices(host, client, bob, customer_id, shots)
        customers_keep_ticks(host, bob, product_id, shots)
        report_keeps_period(host, bob, customer_id, shots)
        register_keeps_entry(host, bob, shots)
        dashboard_follows_payment(host, bob, customer_id, shots)
        opening_balances_keep_typed(host, bob, shots)

        # --- the books closed on the desktop, Ann's new invoice open -------------
        follow(client, "/invoices/new", "invoice-form")
        check(not js(client, "return !!$('[data-test=closed-period-notice]');"), "Ann's new invoice is in an open period")
        today = datetime.date.today().isoformat()
        ok(invoke(host, "close_period_through", {"date": today}), "close_period_through on the desktop")
        closed = wait_until("the close on Ann's open form", lambda: text_of(client, "[data-test=closed-period-notice]"),
                            FOLLOW_SECONDS, 0.25)
        check(bool(closed), f"Ann's open form learns of the close before its save ({closed})")
        ok(invoke(host, "reopen_period", {"date": None}), "reopen_period on the desktop")

        client_forms_told_of_others_changes(host, client, bob, customer_id, shots)
        client_voided_invoice_refusal_said_plainly(host, client, customer_id, shots)

        # --- the desktop's open form holds its record while hosting -------------
        follow(host, f"/customers/{customer_id}/edit", "customer-form")
        settle(host, "return !!$('[data-test=save-customer]');", "the desktop's customer form")
        time.sleep(1.0)  # the form has taken its hold
        try:
            bob.call("acquire_lease", {"table": "customers", "id": customer_id})
            refused = ""
        except Exception as e:  # noqa: BLE001 - the host's refusal, in words
            refused = str(e)
        check(f"{HOST_USER} is editing this record." in refused,
              f"Bob is told the desktop's user is editing the customer ({refused})")
        follow(host, "/", "dashboard")  # the form gives its hold back
        time.sleep(1.0)

        # --- a phone changed by Bob, the desktop's customer page open ----------
        follow(host, f"/customers/{customer_id}", "customer-detail")
        settle(host, "return document.body.textContent.includes('Phone: 555-0100');", "the old phone on the desktop")
        record = bob.call("get_customer", {"id": customer_id})
        bob.call("update_customer", {"customer": {**record, "phone": "555-0199"}})
        shown = wait_until("the desktop's page to show the new phone",
                           lambda: js(host, "return document.body.textContent.includes('Phone: 555-0199');"),
                           FOLLOW_SECONDS, 0.25)
        check(shown, "the desktop's open customer page follows Bob's change")

        # --- Bob editing the customer: the desktop's form is told --------------
        bob.call("acquire_lease", {"table": "customers", "id": customer_id})
        follow(host, f"/customers/{customer_id}/edit", "customer-form")
        notice = wait_until("the edit-hold notice on the desktop's form",
                            lambda: text_of(host, "[data-test=edit-hold-notice]"), FOLLOW_SECONDS, 0.25)
        check(notice.startswith("Bob is editing this record on another computer."),
              f"the desktop's form says Bob is editing the customer ({notice})")
        js(host, "fill($('input[name=notes], textarea[name=notes]') || $('textarea'), 'Typed on the desktop');")
        record = bob.call("get_customer", {"id": customer_id})
        bob.call("update_customer", {"customer": {**record, "phone": "555-0142"}})
        changed = wait_until("the record-changed notice on the desktop's form",
                             lambda: text_of(host, "[data-test=record-changed-notice]"), FOLLOW_SECONDS, 0.25)
        check(changed.startswith("This record was changed by Bob since you opened it."),
              f"the desktop's form says Bob changed the record ({changed})")
        kept = js(host, "const t = $('input[name=notes], textarea[name=notes]') || $('textarea'); return t.value;")
        check(kept == "Typed on the desktop", f"what the desktop typed is kept ({kept})")
        screenshot(host, shots, "changed-while-open", "customer-form")
        bob.call("release_lease", {"table": "customers", "id": customer_id})
        # Saved anyway: refused as out of date, saying what changed, said once, what was typed kept.
        js(host, "$('[data-test=save-customer]').click();")
        said = wait_until("the desktop's refused save", lambda: text_of(host, "[data-test=save-error]"), 15, 0.25)
        check(said.startswith("This record changed while you were editing")
              and said.endswith("Changed since you opened it: Phone."), f"the refusal says what changed ({said})")
        check(js(host, "return document.body.innerText.split('This record changed while you were editing').length - 1;")
              == 1, "the refusal is shown once")
        kept = js(host, "const t = $('input[name=notes], textarea[name=notes]') || $('textarea'); return t.value;")
        check(kept == "Typed on the desktop", f"what the desktop typed is kept after the refusal ({kept})")

        # --- the desktop's other forms: a save over a later change refused once --
        stale_saves_said_once(host, bob, product_id, shots)
        company_settings_refusal_says_what_changed(host, shots)
    finally:
        bob.close()


def client_forms_told_of_others_changes(host, client, bob, customer_id, shots):
    """Ann's forms in the client window hold their records' edit leases, and are still told of every change
    made by someone else: the desktop's update, Bob's payment."""
    follow(client, f"/customers/{customer_id}/edit", "customer-form")
    settle(client, "return !!$('[data-test=save-customer]');", "Ann's customer form")
    time.sleep(1.0)  # the form has read its record and taken its lease
    js(client, "fill($('input[name=notes], textarea[name=notes]') || $('textarea'), 'Typed by Ann');")
    record = ok(invoke(host, "get_customer", {"id": customer_id}), "get_customer")
    ok(invoke(host, "update_customer", {"customer": {**record, "email": "orders@harbor.example"}}),
       "update_customer on the desktop")
    said = wait_until("the record-changed notice on Ann's customer form",
                      lambda: text_of(client, "[data-test=record-changed-notice]"), 20, 0.25)
    check(said.startswith(f"{CHANGED_START}{HOST_USER} since you opened it."),
          f"Ann's form says the desktop's user changed the customer ({said})")
    kept = js(client, "const t = $('input[name=notes], textarea[name=notes]') || $('textarea'); return t.value;")
    check(kept == "Typed by Ann", f"what Ann typed is kept ({kept})")
    screenshot(client, shots, "client-form-told", "customer-form")

    invoice = ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-03-04", "due_date": "2099-12-31",
        "status": "sent", "notes": "", "line_items": [{"description": "Cake", "quantity": 1, "unit_price": 80}]}}),
        "create_invoice")
    invoice_id = invoice["id"] if isinstance(invoice, dict) else invoice
    follow(client, f"/invoices/{invoice_id}/edit", "invoice-form")
    settle(client, "return !!$('[data-test=save-invoice]');", "Ann's invoice form")
    time.sleep(1.0)
    check(not text_of(client, "[data-test=record-changed-notice]"), "Ann's new invoice form says no change yet")
    bob.call("record_payment", {"payment": {"invoice_id": invoice_id, "payment_date": datetime.date.today().isoformat(),
                                            "amount": 30, "payment_method": "check", "to_undeposited_funds": True}})
    said = wait_until("the record-changed notice on Ann's invoice form",
                      lambda: text_of(client, "[data-test=record-changed-notice]"), 20, 0.25)
    check(said.startswith(f"{CHANGED_START}Bob since you opened it."),
          f"Ann's invoice form says Bob changed the invoice ({said})")

    follow(client, "/", "dashboard")  # Ann's forms give their leases back
    time.sleep(1.0)


def created_id(answer):
    return answer["id"] if isinstance(answer, dict) else answer


def record_pages_follow(host, client, bob, shots):
    """Ann's open invoice page follows Bob's payment in full in place (Paid, no Record Payment), and says plainly that
    an invoice the desktop deletes is gone. The invoices are another customer's, so Harbor's lists stay as they were."""
    customer_id = created_id(ok(invoke(host, "create_customer", {"customer": {
        "company_name": "Quay Cafe", "phone": "555-0700", "is_active": True}}), "create_customer Quay Cafe"))
    made = created_id(ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-03-05", "due_date": "2099-12-31",
        "status": "sent", "line_items": [{"description": "Rolls", "quantity": 1, "unit_price": 40}]}}),
        "create_invoice to be paid"))
    follow(client, f"/invoices/{made}", "invoice-detail")
    settle(client, "return !!$('[data-test=record-payment]');", "Record Payment on Ann's page of the second invoice", 15)
    js(client, "document.activeElement?.blur();" + MARK_SCREEN, "invoice-detail")
    bob.call("record_payment", {"payment": {"invoice_id": made, "payment_date": datetime.date.today().isoformat(),
                                            "amount": 40, "payment_method": "check", "to_undeposited_funds": True}})
    status = wait_until("Ann's page to say Paid", lambda: text_of(client, "[data-test=invoice-status]") == "Paid"
                        and "Paid", FOLLOW_SECONDS, 0.25)
    check(status == "Paid", f"Ann's open page follows Bob's payment ({status})")
    check(not js(client, "return !!$('[data-test=record-payment]');"), "Ann's page no longer offers Record Payment")
    check(js(client, "return $$('[data-test=payments] tbody tr').length;") >= 1, "Bob's payment shows on Ann's page")
    check(js(client, SAME_SCREEN, "invoice-detail"), "Ann's invoice page follows the payment in place")

    draft = created_id(ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-03-05", "due_date": "2099-12-31",
        "status": "draft", "line_items": [{"description": "Buns", "quantity": 1, "unit_price": 15}]}}),
        "create_invoice to be deleted"))
    follow(client, f"/invoices/{draft}", "invoice-detail")
    settle(client, "return !!$('[data-test=invoice-number]');", "Ann's page of the draft invoice", 15)
    ok(invoke(host, "delete_invoice", {"id": draft}), "delete_invoice on the desktop")
    gone = wait_until("Ann's page to say the invoice is gone", lambda: text_of(client, "[data-test=record-gone]"),
                      FOLLOW_SECONDS, 0.25)
    check("is no longer in the books" in gone, f"Ann's page says the deleted invoice is gone ({gone})")
    check(not js(client, "return !!$('[data-test=invoice-number]') || !!$('[data-test=load-error]');"),
          "Ann's page shows neither the stale invoice nor an error")
    screenshot(client, shots, "deleted-elsewhere", "invoice-detail")


def report_keeps_period(host, bob, customer_id, shots):
    """The desktop's open Profit & Loss, run for a chosen year, runs again for that year when Bob invoices in it."""
    follow(host, "/reports/profit-loss?start=2026-01-01&end=2026-12-31&basis=accrual", "profit-loss")
    revenue = "return $('[data-test=total-revenue]')?.textContent.trim() ?? null;"
    before = wait_until("the desktop's Profit & Loss", lambda: js(host, revenue), 15, 0.25)
    period = "return $('[data-test=period]')?.textContent.trim() ?? null;"
    shown_period = js(host, period)
    js(host, "document.activeElement?.blur();" + MARK_SCREEN, "profit-loss")
    bob.call("create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-06-01", "due_date": "2099-12-31",
        "status": "sent", "line_items": [{"description": "Wedding cake", "quantity": 1, "unit_price": 700}]}})
    after = wait_until("the new revenue on the desktop's report", lambda: js(host, revenue) not in (None, before)
                       and js(host, revenue), FOLLOW_SECONDS, 0.25)
    check(bool(after), f"the desktop's open Profit & Loss follows Bob's invoice ({before} -> {after})")
    check(js(host, period) == shown_period and "2026" in (shown_period or ""),
          f"the report keeps its period ({js(host, period)})")
    check(js(host, SAME_SCREEN, "profit-loss"), "the desktop's report runs again in place")
    screenshot(host, shots, "report-kept-period", "profit-loss")


def register_keeps_entry(host, bob, shots):
    """The desktop's open register shows Bob's journal entry on its account, keeping the entry the desktop was
    typing."""
    accounts = ok(invoke(host, "get_accounts"), "get_accounts")
    ledger = next(a for a in accounts if a["account_number"] == "1020")
    other = next(a for a in accounts if a["id"] != ledger["id"] and a["account_number"].startswith("3"))
    bank = ok(invoke(host, "create_bank_account", {"account": {
        "name": "Till", "account_type": "savings", "ledger_account_id": ledger["id"], "current_balance": 0}}),
        "create_bank_account")
    follow(host, f"/banking/accounts/{bank['id']}/register", "bank-register")
    settle(host, "return $$('select[name=category_account] option').length > 2;", "the desktop's register")
    rows = "return $$('[data-test=register-table] tbody tr[data-row]').length;"
    before = js(host, rows)
    js(host, "fill($('input[name=payee]'), 'Typed payee'); fill($('input[name=memo]'), 'Typed memo');"
             " fill($('input[name=amount]'), '12.34'); document.activeElement?.blur();" + MARK_SCREEN, "bank-register")
    bob.call("create_journal_entry", {"entry": {
        "entry_number": "SC-REG-1", "entry_date": "2026-03-06", "description": "Owner's float", "is_posted": True,
        "lines": [{"account_id": ledger["id"], "debit_amount": 25, "credit_amount": 0, "line_order": 0},
                  {"account_id": other["id"], "debit_amount": 0, "credit_amount": 25, "line_order": 1}]}})
    grown = wait_until("Bob's entry on the desktop's register", lambda: js(host, rows) > before, FOLLOW_SECONDS, 0.25)
    check(grown, "the desktop's open register follows Bob's entry")
    typed = js(host, "return [$('input[name=payee]').value, $('input[name=memo]').value, $('input[name=amount]').value];")
    check(typed == ["Typed payee", "Typed memo", "12.34"], f"the entry being typed is kept ({typed})")
    check(js(host, SAME_SCREEN, "bank-register"), "the desktop's register reads again in place")
    screenshot(host, shots, "register-kept-entry", "bank-register")


def money_of(text):
    """The amount a shown figure ("$1,234.50", "-$5.00", "($5.00)") says, or None."""
    if not text:
        return None
    t = text.strip().replace(",", "").replace("$", "")
    negative = t.startswith("-") or t.startswith("(")
    try:
        n = float(t.strip("-()"))
    except ValueError:
        return None
    return -n if negative else n


def dashboard_follows_payment(host, bob, customer_id, shots):
    """The desktop's open Dashboard follows Bob's payment within seconds, in place: its receivables outstanding and
    the ledger's Accounts Receivable it names are the host's own dashboard figures after the payment."""
    owed = created_id(ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-03-07", "due_date": "2099-12-31",
        "status": "sent", "line_items": [{"description": "Tart", "quantity": 1, "unit_price": 64.5}]}}),
        "create_invoice for the dashboard"))
    follow(host, "/", "dashboard")
    outstanding = "return $('[data-totals=receivable] [data-test=outstanding]')?.textContent.trim() ?? null;"
    rule = "return $('[data-totals=receivable] [data-test=card-rule]')?.textContent ?? '';"
    basis = lambda: "cash" if "Cash basis" in (text_of(host, "[data-test=subtitle]") or "") else "accrual"  # noqa: E731
    stats = lambda: ok(invoke(host, "get_dashboard_data", {"basis": basis()}), "get_dashboard_data")["stats"]  # noqa: E731
    before = money_of(wait_until("the desktop's Dashboard figures", lambda: js(host, outstanding), 15, 0.25))
    js(host, "document.activeElement?.blur();" + MARK_SCREEN, "dashboard")
    bob.call("record_payment", {"payment": {"invoice_id": owed, "payment_date": datetime.date.today().isoformat(),
                                            "amount": 64.5, "payment_method": "check", "to_undeposited_funds": True}})
    after = wait_until("the payment on the desktop's Dashboard", lambda: money_of(js(host, outstanding)) not in
                       (None, before) and [money_of(js(host, outstanding))], FOLLOW_SECONDS, 0.25)[0]
    now = stats()
    want = now.get("receivables_outstanding", now.get("accounts_receivable"))
    check(abs((after or 0) - want) < 0.005 and abs((before or 0) - 64.5 - want) < 0.005,
          f"the desktop's open Dashboard follows Bob's payment ({before} -> {after}; the host's figure {want})")
    ledger = f"${now['accounts_receivable']:,.2f}".replace("$-", "-$")
    check(ledger in js(host, rule), f"the Dashboard names the ledger's Accounts Receivable after the payment ({ledger})")
    check(js(host, SAME_SCREEN, "dashboard"), "the desktop's Dashboard reads again in place")
    screenshot(host, shots, "dashboard-followed-payment", "dashboard")


def opening_balances_keep_typed(host, bob, shots):
    """The desktop's open Opening Balances shows the figure Bob sets for another account, in place, keeping the
    bank balance typed there and not saved."""
    accounts = ok(invoke(host, "get_accounts"), "get_accounts")
    banked = {b.get("ledger_account_id") for b in ok(invoke(host, "get_bank_accounts"), "get_bank_accounts")}
    other = next(a for a in accounts if a.get("is_active", True) and a["id"] not in banked
                 and not a.get("system_role") and a["account_number"].startswith("1"))
    follow(host, "/settings/opening-balances", "opening-balances")
    till = "$('[data-bank=Till] input')"
    settle(host, f"return !!{till};", "the Till row on the desktop's Opening Balances")
    js(host, f"fill({till}, '321.45'); document.activeElement?.blur();" + MARK_SCREEN, "opening-balances")
    bob.call("set_opening_balance", {"account_id": other["id"], "date": "2025-12-31", "amount": 77.25})
    shown = ("return [...$$('[data-test=other-accounts] tr')].filter((r) => r.textContent.includes(arguments[0]))"
             ".map((r) => r.querySelector('input')?.value)[0] ?? null;")
    figure = wait_until("Bob's figure on the desktop's Opening Balances",
                        lambda: js(host, shown, other["account_number"]), FOLLOW_SECONDS, 0.25)
    check(money_of(figure) == 77.25, f"the desktop's open Opening Balances shows Bob's figure ({figure})")
    typed = js(host, f"return {till}.value;")
    check(typed == "321.45", f"the bank balance typed on the desktop is kept ({typed})")
    check(js(host, SAME_SCREEN, "opening-balances"), "the desktop's Opening Balances reads again in place")
    screenshot(host, shots, "opening-balances-kept-typed", "opening-balances")


# Whether the open screen is still the one marked by MARK_SCREEN (not mounted again).
MARK_SCREEN = "$('[data-view=' + arguments[0] + ']').__qvMarked = true;"
SAME_SCREEN = "return $('[data-view=' + arguments[0] + ']')?.__qvMarked === true;"


def invoices_keep_choices(host, client, bob, customer_id, shots):
    """Ann's Invoices list keeps its search, status filter and "Show voided" across other users' changes, while the
    changed invoices' totals and statuses follow."""
    pier = created_id(ok(invoke(host, "create_customer", {"customer": {
        "company_name": "Pier Deli", "phone": "555-0300", "is_active": True}}), "create_customer Pier Deli"))
    vendor = created_id(ok(invoke(host, "create_vendor", {"vendor": {
        "company_name": "Grain Co", "phone": "555-0400", "is_active": True}}), "create_vendor Grain Co"))
    numbers = {}
    for key, party, price in (("h2", customer_id, 80), ("h3", customer_id, 50), ("pier", pier, 30)):
        made = created_id(ok(invoke(host, "create_invoice", {"invoice": {
            "invoice_number": "", "customer_id": party, "invoice_date": "2026-03-04", "due_date": "2099-12-31",
            "status": "sent", "line_items": [{"description": "Loaves", "quantity": 1, "unit_price": price}]}}),
            f"create_invoice {key}"))
        numbers[key] = (made, ok(invoke(host, "get_invoice", {"id": made}), "get_invoice")["invoice_number"])
    h2, h3 = numbers["h2"], numbers["h3"]
    shown = "return $$('[data-test=invoices-table] tbody tr[data-invoice]').map(r => r.dataset.invoice).sort();"
    # An invoice's row by its number (a void one's number gains "-VOID").
    row = ("const r = $$('[data-test=invoices-table] tr[data-invoice]').find(r => r.dataset.invoice === arguments[0]"
           " || r.dataset.invoice.startsWith(arguments[0] + '-'));"
           " return r ? $(`[data-test=${arguments[1]}]`, r).textContent.trim() : null;")
    choices = ("return [$('input[name=invoice_search]').value, $('select[name=status_filter]').value,"
               " $('input[name=show_voided]').checked];")

    follow(client, "/invoices", "invoices")
    js(client, "const i = $('input[name=invoice_search]'); fill(i, 'Harbor');"
               " i.dispatchEvent(new KeyboardEvent('keyup', {key: 'Enter', bubbles: true}));"
               " choose($('select[name=status_filter]'), 'Sent'); tick($('input[name=show_voided]'), true);")
    wanted = sorted([h2[1], h3[1]])
    wait_until("Ann's list of Harbor's sent invoices", lambda: js(client, shown) == wanted, 15, 0.25)
    js(client, "document.activeElement?.blur();" + MARK_SCREEN, "invoices")

    # Changes of other rows: a vendor (the desktop) and another customer (Bob).
    stored = ok(invoke(host, "get_vendor", {"id": vendor}), "get_vendor")
    ok(invoke(host, "update_vendor", {"vendor": {**stored, "phone": "555-0401"}}), "update_vendor on the desktop")
    record = bob.call("get_customer", {"id": pier})
    bob.call("update_customer", {"customer": {**record, "phone": "555-0301"}})
    time.sleep(FOLLOW_SECONDS / 2)
    kept = js(client, choices)
    check(kept == ["Harbor", "sent", True], f"Ann's search, status and Show voided stay after others' changes ({kept})")
    check(js(client, SAME_SCREEN, "invoices"), "Ann's Invoices list is not opened again by the changes")
    check(js(client, shown) == wanted, f"Ann's list still shows only Harbor's sent invoices ({js(client, shown)})")

    # A shown invoice's new total follows in its row, the choices kept.
    stored = ok(invoke(host, "get_invoice", {"id": h2[0]}), "get_invoice")
    lines = [{**line, "unit_price": 95} for line in stored["line_items"]]
    ok(invoke(host, "update_invoice", {"invoice": {**stored, "line_items": lines}}), "update_invoice on the desktop")
    total = wait_until("the new total on Ann's list", lambda: js(client, row, h2[1], "total") == "$95.00"
                       and "$95.00", FOLLOW_SECONDS, 0.25)
    check(total == "$95.00", "Ann's open Invoices list follows the desktop's new total")
    kept = js(client, choices)
    check(kept == ["Harbor", "sent", True], f"Ann's choices stay after the total follows ({kept})")

    # Every status, voided shown: an invoice voided on the desktop turns Void in place.
    js(client, "choose($('select[name=status_filter]'), 'All Statuses');")
    wait_until("Ann's list of all Harbor's invoices", lambda: len(js(client, shown)) == 3, 15, 0.25)
    ok(invoke(host, "void_invoice", {"id": h3[0]}), "void_invoice on the desktop")
    status = wait_until("the voided invoice's status on Ann's list",
                        lambda: js(client, row, h3[1], "status") == "Void" and "Void", FOLLOW_SECONDS, 0.25)
    check(status == "Void", "the invoice voided elsewhere stays on Ann's list and says Void")
    kept = js(client, choices)
    check(kept == ["Harbor", "", True], f"Ann's search and Show voided stay after the void ({kept})")
    check(len(js(client, shown)) == 3 and js(client, row, numbers["pier"][1], "status") is None,
          "Pier Deli's invoice is still left out by the search")
    screenshot(client, shots, "invoices-kept-choices", "invoices")


def customers_keep_ticks(host, bob, product_id, shots):
    """The desktop's Customers list keeps its search and ticked rows across Bob's changes; a ticked customer that is
    gone is unticked, and a ticked customer's changed phone shows."""
    mill = created_id(ok(invoke(host, "create_customer", {"customer": {
        "company_name": "Harbor Mill", "phone": "555-0500", "is_active": True}}), "create_customer Harbor Mill"))
    dock = created_id(ok(invoke(host, "create_customer", {"customer": {
        "company_name": "Harbor Dock", "phone": "555-0600", "is_active": True}}), "create_customer Harbor Dock"))
    follow(host, "/customers", "customers")
    js(host, "const i = $('input[name=search]'); fill(i, 'Harbor');"
             " i.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true, cancelable: true}));")
    names = "return $$('[data-test=customers-table] tbody tr[data-customer]').map(r => r.dataset.customer).sort();"
    wanted = ["Harbor Bakery", "Harbor Dock", "Harbor Mill"]
    wait_until("the desktop's list of Harbor customers", lambda: js(host, names) == wanted, 15, 0.25)
    js(host, "for (const n of ['Harbor Mill', 'Harbor Dock'])"
             " tick($(`tr[data-customer=\"${n}\"] input[name=select_customer]`), true);"
             " document.activeElement?.blur();" + MARK_SCREEN, "customers")
    ticked = ("return [$('input[name=search]').value, $$('tr[data-customer]').filter(r =>"
              " $('input[name=select_customer]', r).checked).map(r => r.dataset.customer).sort()];")
    check(js(host, ticked) == ["Harbor", ["Harbor Dock", "Harbor Mill"]], "two Harbor customers ticked")

    record = bob.call("get_product", {"id": product_id})
    bob.call("update_product", {"product": {**record, "unit_price": 9.25}})
    time.sleep(FOLLOW_SECONDS / 2)
    kept = js(host, ticked)
    check(kept == ["Harbor", ["Harbor Dock", "Harbor Mill"]], f"the search and ticks stay after Bob's price ({kept})")
    check(js(host, SAME_SCREEN, "customers"), "the desktop's Customers list is not opened again by the change")

    record = bob.call("get_customer", {"id": mill})
    bob.call("update_customer", {"customer": {**record, "phone": "555-0599"}})
    phone = "const r = $('tr[data-customer=\"Harbor Mill\"]'); return r ? $('.phone', r).textContent.trim() : null;"
    shown = wait_until("Harbor Mill's new phone on the desktop's list", lambda: js(host, phone) == "555-0599"
                       and "555-0599", FOLLOW_SECONDS, 0.25)
    check(shown == "555-0599", "the desktop's open Customers list follows Bob's new phone")
    kept = js(host, ticked)
    check(kept == ["Harbor", ["Harbor Dock", "Harbor Mill"]], f"the ticks stay after the phone follows ({kept})")
    check(text_of(host, "[data-test=selection-bar] span") == "2 selected", "the selection bar says 2 selected")

    bob.call("delete_customer", {"id": dock})
    wait_until("Harbor Dock gone from the desktop's list", lambda: "Harbor Dock" not in js(host, names),
               FOLLOW_SECONDS, 0.25)
    kept = js(host, ticked)
    check(kept == ["Harbor", ["Harbor Mill"]], f"the deleted customer's tick goes with it, the other stays ({kept})")
    check(text_of(host, "[data-test=selection-bar] span") == "1 selected", "the selection bar says 1 selected")
    screenshot(host, shots, "customers-kept-ticks", "customers")


STALE_START = "This record changed while you were editing"
TABLES = {"product": "products", "invoice": "invoices", "estimate": "estimates"}
# What a refusal on each form says changed, in the form's words (the lines, written again by
# the other save with new ids, are not named: none of them changed).
SAYS_CHANGED = {"bill": "Notes", "estimate": "Notes", "invoice": "Notes", "vendor": "Phone",
                "product": "Price (now $8.25)", "journal entry": "Description"}


def stale_saves_said_once(host, bob, product_id, shots):
    """Each form that saves with the edit version it read, open on the desktop while the record is changed
    (by Bob over the LAN, holding its edit lease, or by the desktop itself where Bob's grants stop him): its
    save is refused, and the refusal is on the screen once, whether said on the form or in a message, the
    form's notice that the record changed giving way to it."""
    vendor = ok(invoke(host, "create_vendor", {"vendor": {"company_name": "Mill Supply", "is_active": True}}),
                "create_vendor")
    vendor_id = vendor["id"] if isinstance(vendor, dict) else vendor
    customer = ok(invoke(host, "create_customer", {"customer": {"company_name": "Dock Cafe", "is_active": True}}),
                  "create_customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    invoice = ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-03-03", "due_date": "2099-12-31",
        "status": "sent", "line_items": [{"description": "Rolls", "quantity": 2, "unit_price": 15}]}}),
        "create_invoice")
    invoice_id = invoice["id"] if isinstance(invoice, dict) else invoice
    expense = next(a for a in ok(invoke(host, "get_accounts", {}), "get_accounts")
                   if a["account_number"].startswith("6"))
    cash = next(a for a in ok(invoke(host, "get_accounts", {}), "get_accounts")
                if a["account_number"].startswith("1"))
    bill = ok(invoke(host, "create_bill", {"bill": {
        "bill_number": "MS-0303", "vendor_id": vendor_id, "bill_date": "2026-03-03", "due_date": "2099-12-31",
        "status": "unpaid", "subtotal": 40, "tax_amount": 0, "total": 40, "amount_paid": 0, "balance_due": 40,
        "currency_code": "USD", "exchange_rate": 1, "line_items": [{"line_order": 1, "description": "Flour",
                                                                     "quantity": 1, "unit_price": 40, "line_total": 40,
                                                                     "account_id": expense["id"]}]}}), "create_bill")
    bill_id = bill["id"] if isinstance(bill, dict) else bill
    estimate = ok(invoke(host, "create_estimate", {"estimate": {
        "estimate_number": "", "customer_id": customer_id, "estimate_date": "2026-03-03", "subtotal": 10,
        "total": 10, "line_items": [{"description": "Quote", "quantity": 1, "unit_price": 10, "line_total": 10}]}}),
        "create_estimate")
    estimate_id = estimate["id"] if isinstance(estimate, dict) else estimate
    entry = ok(invoke(host, "create_journal_entry", {"entry": {
        "entry_number": "SC-1", "entry_date": "2026-03-03", "description": "Float", "is_posted": True,
        "lines": [{"account_id": expense["id"], "debit_amount": 5, "credit_amount": 0, "line_order": 0},
                  {"account_id": cash["id"], "debit_amount": 0, "credit_amount": 5, "line_order": 1}]}}),
        "create_journal_entry")
    entry_id = entry["id"] if isinstance(entry, dict) else entry
    forms = (
        ("bill", f"/bills/{bill_id}/edit", "bill-form", "save-bill", "get_bill", "update_bill",
         "bill", bill_id, "notes", "Changed here", None),
        ("estimate", f"/estimates/{estimate_id}/edit", "estimate-form", "save-estimate", "get_estimate",
         "update_estimate", "estimate", estimate_id, "notes", "Changed by Bob", bob),
        ("journal entry", f"/ledger/journal-entries/{entry_id}/edit", "journal-entry-form", "save-entry",
         "get_journal_entry", "update_journal_entry", "entry", entry_id, "description", "Float changed", None),
        ("product", f"/inventory/{product_id}/edit", "product-form", "save-product", "get_product", "update_product",
         "product", product_id, "unit_price", 8.25, bob),
        ("invoice", f"/invoices/{invoice_id}/edit", "invoice-form", "save-invoice", "get_invoice", "update_invoice",
         "invoice", invoice_id, "notes", "Changed by Bob", bob),
        ("vendor", f"/vendors/{vendor_id}/edit", "vendor-form", "save-vendor", "get_vendor", "update_vendor",
         "vendor", vendor_id, "phone", "555-0177", None),
    )
    count = f"return document.body.innerText.split('{STALE_START}').length - 1;"
    for name, path, view, button, get, update, key, record_id, field, value, by in forms:
        follow(host, "/", "dashboard")
        if by is not None:  # Bob takes the record before the desktop opens it (its form would hold it)
            by.call("acquire_lease", {"table": TABLES[name], "id": record_id})
        follow(host, path, view)
        settle(host, f"return !!$('[data-test={button}]');", f"the {name} form's Save")
        time.sleep(1.0)  # the form has read its record
        if by is not None:
            record = by.call(get, {"id": record_id})
            by.call(update, {key: {**record, field: value}})
        else:
            record = ok(invoke(host, get, {"id": record_id}), get)
            ok(invoke(host, update, {key: {**record, field: value}}), update)
        time.sleep(0.5)
        js(host, f"$('[data-test={button}]').click();")
        wait_until(f"the {name} form's refused save", lambda: js(host, count) > 0, 15, 0.25)
        time.sleep(1.5)  # anything said after it
        said = js(host, count)
        check(said == 1, f"the {name} form shows the refusal once ({said} times)")
        if name in SAYS_CHANGED:
            words = f"Changed since you opened it: {SAYS_CHANGED[name]}."
            check(js(host, "return document.body.innerText.includes(arguments[0]);", words),
                  f"the {name} form's refusal says what changed ({words})")
        if said != 1:
            print(js(host, "return document.body.innerText;"))
            screenshot(host, shots, f"stale-{name}")
        check(not js(host, "return !!$('[data-test=record-changed-notice]');"),
              f"the {name} form's notice that the record changed gives way to the refusal")
        if by is not None:
            by.call("release_lease", {"table": TABLES[name], "id": record_id})
        messages = []
        while js(host, "return !!$('[data-dialog] .dialog-message');"):
            messages.append(take_message(host))
            time.sleep(0.5)  # a message queued behind it
        again = [m for m in messages[1:] if STALE_START in m] + ([] if js(host, count) == 0 else ["on the form"])
        check(not (messages and again), f"the {name} form says the refusal once ({len(messages)} messages, again {again})")


def refusals_on_screen(wd):
    """The stale refusals on the screen: each message shown (answered), then the form's own words."""
    messages = []
    while js(wd, "return !!$('[data-dialog] .dialog-message');"):
        messages.append(take_message(wd))
        time.sleep(0.5)  # a message queued behind it
    on_form = js(wd, f"return document.body.innerText.split('{STALE_START}').length - 1;")
    return on_form, [m for m in messages if STALE_START in m]


def client_voided_invoice_refusal_said_plainly(host, client, customer_id, shots):
    """Ann's invoice form is open, a note typed, when the desktop voids the invoice: her save is refused once,
    saying it was voided and its new balance, naming no column of the program's own; what she typed is kept."""
    invoice = ok(invoke(host, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": "2026-03-05", "due_date": "2099-12-31",
        "status": "sent", "notes": "", "line_items": [{"description": "Pie", "quantity": 1, "unit_price": 45}]}}),
        "create_invoice")
    invoice_id = created_id(invoice)
    follow(client, f"/invoices/{invoice_id}/edit", "invoice-form")
    settle(client, "return !!$('[data-test=save-invoice]');", "Ann's invoice form")
    time.sleep(1.0)  # the form has read its record
    js(client, "fill($('textarea[name=notes]'), 'Typed by Ann');")
    ok(invoke(host, "void_invoice", {"id": invoice_id}), "void_invoice on the desktop")
    wait_until("the record-changed notice on Ann's invoice form",
               lambda: text_of(client, "[data-test=record-changed-notice]"), 20, 0.25)
    js(client, "$('[data-test=save-invoice]').click();")
    wait_until("Ann's refused save", lambda: js(client, f"return document.body.innerText.includes('{STALE_START}')"
                                                        " || !!$('[data-dialog] .dialog-message');"), 15, 0.25)
    time.sleep(1.5)  # anything said after it
    said = text_of(client, "[data-test=form-error]")
    on_form, messages = refusals_on_screen(client)
    check(on_form + len(messages) == 1, f"Ann's refusal is shown once ({on_form} on the form, {len(messages)} messages)")
    words = (messages or [said])[0]
    check("Changed since you opened it: it was voided" in words and "Balance due (now $0.00)" in words
          and "-VOID)" in words,
          f"Ann's refusal says the invoice was voided, its balance and its number ({words})")
    for internal in ("journal entry id", "invoice number", "row version", "updated at", "_id"):
        check(internal not in words, f"Ann's refusal names no column of the program's own ({internal})")
    kept = js(client, "return $('textarea[name=notes]').value;")
    check(kept == "Typed by Ann", f"what Ann typed is kept after the refusal ({kept})")
    screenshot(client, shots, "voided-refusal", "invoice-form")
    follow(client, "/", "dashboard")  # the form gives its lease back
    time.sleep(1.0)


def company_settings_refusal_says_what_changed(host, shots):
    """The desktop's Company settings tab is open, a website typed, when the company's phone is changed
    elsewhere: its save is refused once, saying the phone changed; what was typed is kept."""
    follow(host, "/settings?tab=company", "settings")
    settle(host, "return !!$('[data-test=save-company]') && !!$('input[name=phone], input[name=website]');",
           "the Company tab's Save")
    time.sleep(1.0)  # the screen has read the settings
    js(host, "fill($('input[name=website]'), 'https://harbor.example');")
    stored = ok(invoke(host, "get_company_settings", {}), "get_company_settings")
    ok(invoke(host, "update_company_settings", {"settings": {**stored, "phone": "555-0123"},
                                                 **({"expectedRowVersion": stored["row_version"]}
                                                    if "row_version" in stored else {})}),
       "update_company_settings elsewhere")
    js(host, "$('[data-test=save-company]').click();")
    wait_until("the Company tab's refused save", lambda: js(host, "return !!$('[data-dialog] .dialog-message')"
                                                                  f" || document.body.innerText.includes('{STALE_START}');"),
               15, 0.25)
    time.sleep(1.0)
    on_form, messages = refusals_on_screen(host)
    check(on_form + len(messages) == 1, f"the Company tab's refusal is shown once ({on_form} on the screen, "
                                        f"{len(messages)} messages)")
    words = messages[0] if messages else ""
    check(words.endswith("Changed since you opened it: Phone."), f"the Company tab's refusal says what changed ({words})")
    kept = js(host, "return $('input[name=website]').value;")
    check(kept == "https://harbor.example", f"what was typed on the Company tab is kept ({kept})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, programs=2))
