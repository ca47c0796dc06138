"""End-to-end test of the closed period on the documents it holds.

Starts `quorvane --automation` with a fresh company, posts an invoice dated
June 10, 2025, and closes the books through June 30, 2025 on screen:
- the close dialog's quick buttons fit inside the dialog, and a close date
  not yet come draws a warning before anything is closed;
- the card says the closed-through date as the screens write dates;
- the invoice's page and its edit form say it lies in the closed period;
- changing its date is refused in words naming the invoice, its own date and
  the change (not another action or day), and nothing changes;
- a new invoice's form says when its date lies in the closed period, its
  Save with no lines is refused for the date first (the form's own "add a
  line" only on an open date), and a new draft dated there is refused at save
  in words, not stored;
- a bill dated there says so on its page;
- the new bill and new sales receipt forms say when their date lies in the
  closed period, the new bill's Save with a blank line is refused for the
  date first, and a new bill or receipt dated there is refused in words
  naming its own kind and date as the screens write it, and not stored;
- the invoice's edit form keeps its date and lines read-only from the start,
  says why once (no second box at Update), and saves a change of its notes;
- the bank register's entry form says when its date lies in the closed period
  and records nothing there; a check that cleared a finalized reconciliation
  offers its Void disabled with the reason; the void dialog offers only open
  days, says a typed closed day and voids on an open one;
- the bill list's Pay is a Pay Bills payment: Pay Bills' methods, the check
  number asked and kept, the checks offered for printing (later, here);
- with the books closed past today, the register's form says so as it opens
  and a check dated inside offers no Void that would be refused.
Screenshots of the dialog, the invoice page and the refused edit are saved
in the given folder.

    python3 closed_period_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (HarnessError, answer_question, check, goto, invoke, js, main, ok, pick_party, screenshot, set_date,  # noqa: E402
                     settle, take_message)

NOTICE = "const n = $('[data-test=closed-period-notice]'); return n ? n.textContent.replace(/\\s+/g, ' ').trim() : null;"
FORM_ERROR = "return ($('[data-test=form-error]') || {textContent: ''}).textContent.replace(/\\s+/g, ' ').trim() || null;"


def invoice(customer, date, status):
    return {"invoice": {
        "invoice_number": "", "customer_id": customer, "invoice_date": date, "due_date": date, "status": status,
        "subtotal": 90, "tax_amount": 0, "discount_amount": 0, "discount_percent": 0, "total": 90, "amount_paid": 0,
        "balance_due": 90, "currency_code": "USD", "exchange_rate": 1,
        "line_items": [{"description": "Sourdough loaves", "quantity": 2, "unit_price": 45, "line_total": 90,
                        "tax_amount": 0}]}}


def scenario(wd, shots):
    goto(wd, "/", "dashboard")
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbor Bakery", "is_active": True}}),
                  "create_customer")["id"]
    created = ok(invoke(wd, "create_invoice", invoice(customer, "2025-06-10", "sent")), "create_invoice")
    number, invoice_id = created["invoice_number"], created["id"]
    expense = next(a for a in ok(invoke(wd, "get_accounts", {}), "get_accounts") if a["account_number"].startswith("6"))
    vendor = ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Mill Flour Co", "is_active": True}}), "create_vendor")
    bill = ok(invoke(wd, "create_bill", {"bill": {
        "bill_number": "MF-0610", "vendor_id": vendor if isinstance(vendor, int) else vendor["id"], "bill_date": "2025-06-10", "due_date": "2025-07-10",
        "status": "unpaid", "subtotal": 40, "tax_amount": 0, "total": 40, "amount_paid": 0, "balance_due": 40,
        "currency_code": "USD", "exchange_rate": 1, "line_items": [{"line_order": 1, "description": "Flour", "quantity": 1,
                                                                     "unit_price": 40, "line_total": 40,
                                                                     "account_id": expense["id"]}]}}), "create_bill")
    bill_id = bill["id"] if isinstance(bill, dict) else bill
    vendor_id = vendor if isinstance(vendor, int) else vendor["id"]
    income = next(a for a in ok(invoke(wd, "get_accounts", {}), "get_accounts") if a["account_number"].startswith("4"))

    # Two checks written in June: one to void later, one that clears a finalized reconciliation.
    checking = next(a for a in ok(invoke(wd, "get_accounts", {}), "get_accounts") if a["account_number"] == "1010")
    bank_id = ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Bakery Checking", "account_type": "checking", "ledger_account_id": checking["id"], "current_balance": 0}}),
        "create_bank_account")["id"]

    def register_check(day, amount, number, payee):
        return ok(invoke(wd, "create_bank_register_entry", {"entry": {
            "bank_account_id": bank_id, "entry_type": "check", "date": day, "amount": amount,
            "category_account_id": expense["id"], "payee": payee, "reference": number}}), "create_bank_register_entry")
    spoiled = register_check("2025-06-20", 30, "1001", "Oven Repair Co")
    cleared = register_check("2025-06-21", 25, "1002", "Mill Flour Co")
    rec = ok(invoke(wd, "start_bank_reconciliation", {"bankAccountId": bank_id, "statementDate": "2025-06-30",
                                                       "statementEndingBalance": -25}), "start_bank_reconciliation")
    rec_id = rec["id"] if isinstance(rec, dict) else rec
    sheet = ok(invoke(wd, "get_reconciliation_worksheet", {"reconciliationId": rec_id}), "get_reconciliation_worksheet")
    line = next(l for l in sheet["lines"] if l["journal_entry_id"] == cleared)
    ok(invoke(wd, "set_reconciliation_line_cleared", {"reconciliationId": rec_id, "journalEntryLineId": line["journal_entry_line_id"],
                                                       "cleared": True}), "set_reconciliation_line_cleared")
    ok(invoke(wd, "finalize_bank_reconciliation", {"reconciliationId": rec_id}), "finalize_bank_reconciliation")

    # --- the close dialog ------------------------------------------------------
    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return !!$('[data-test=closing-card] [data-test=close-through]');", "the closing card")
    js(wd, "$('[data-test=close-through]').click();")
    settle(wd, "return !!$('[data-test=close-period-dialog]');", "the close dialog")
    cut = js(wd, """
const d = $('[data-test=close-period-dialog]').getBoundingClientRect();
return $$('[data-test=close-period-dialog] button').filter(b => {
  const r = b.getBoundingClientRect();
  return r.right > d.right + 0.5 || r.left < d.left - 0.5 || b.scrollWidth > b.clientWidth + 1;
}).map(b => b.textContent.trim());""")
    check(cut == [], f"every button of the close dialog fits inside it ({cut})")
    soon = (datetime.date.today() + datetime.timedelta(days=3)).isoformat()
    js(wd, "fill($('input[name=close_through]'), arguments[0]);", soon)
    warning = settle(wd, "const w = $('[data-test=close-future-warning]'); return w ? w.textContent.replace(/\\s+/g, ' ').trim() : null;",
                     "the warning of a day not yet come")
    check("a day not yet come" in warning and "refused until you reopen the books" in warning,
          f"closing through a day not yet come draws a warning ({warning[:90]})")
    screenshot(wd, shots, "close-dialog-future", "journal-entries")
    js(wd, "fill($('input[name=close_through]'), '2025-06-30');")
    check(js(wd, "return !$('[data-test=close-future-warning]');"), "a day that is over draws no warning")
    js(wd, "byText('[data-test=close-period-dialog] button', 'Close the books').click();")
    card = settle(wd, "const t = $('[data-test=closed-text]'); return !$('[data-test=close-period-dialog]') && t.textContent.includes('2025') ? t.textContent.replace(/\\s+/g, ' ').trim() : null;",
                  "the closed card")
    check(card.startswith("Closed through Jun 30, 2025."), f"the card says the closed-through date in words ({card[:60]})")

    # --- the invoice's page and edit form -------------------------------------
    goto(wd, f"/invoices/{invoice_id}", "invoice-detail")
    notice = settle(wd, NOTICE, "the closed-period notice on the invoice")
    check(notice.startswith("This invoice is dated Jun 10, 2025, inside the closed period (the books are closed through Jun 30, 2025).")
          and "void it" in notice, f"the invoice's page says it lies in the closed period ({notice[:100]})")
    screenshot(wd, shots, "invoice-in-closed-period", "invoice-detail")

    goto(wd, f"/invoices/{invoice_id}/edit", "invoice-form")
    settle(wd, "return $$('[data-line]').length === 1;", "the invoice's line in the edit form")
    notice = settle(wd, NOTICE, "the closed-period notice on the edit form")
    check(notice.startswith("This invoice is dated Jun 10, 2025, inside the closed period"),
          f"the edit form says so too ({notice[:80]})")
    # What its posting reads is read-only from the start; its words are not.
    locked = settle(wd, """
const date = byText('label', 'Invoice Date').querySelector('input');
const lines = $('[data-test=invoice-lines]');
const editable = $$('[data-test=invoice-lines] input, [data-test=invoice-lines] select').filter(i => !i.matches(':disabled'));
return date.disabled && lines.matches(':disabled') ? {editable: editable.length, notes: !$('textarea[name=notes]').disabled,
  freight: $('input[name=freight_amount]').disabled, tax: $('select[name=tax_rate_id]').disabled} : null;""", "the read-only date and lines")
    check(locked == {"editable": 0, "notes": True, "freight": True, "tax": True},
          f"the date, lines, tax and freight are read-only, the notes editable ({locked})")
    screenshot(wd, shots, "invoice-edit-closed", "invoice-form")
    js(wd, "fill($('textarea[name=notes]'), 'Thank you, Harbor Bakery');")
    js(wd, "$('[data-test=save-invoice]').click();")
    settle(wd, "return !!$('[data-view=invoices]') || !!($('[data-test=form-error]') && $('[data-test=form-error]').textContent.trim());",
           "the saved notes (or a refusal)")
    boxes = js(wd, "const e = $('[data-test=form-error]'); return e && e.textContent.trim() ? e.textContent.trim() : null;")
    check(boxes is None and js(wd, "return !!$('[data-view=invoices]');"), f"a change of its notes saves, with no second box ({boxes})")
    stored = ok(invoke(wd, "get_invoice", {"id": invoice_id}), "get_invoice")
    check(stored["invoice_date"] == "2025-06-10" and stored.get("notes") == "Thank you, Harbor Bakery",
          f"the invoice keeps its date and takes its notes ({stored['invoice_date']}, {stored.get('notes')})")
    # The program's own guard still refuses a changed date sent anyway, in words naming the invoice and its day.
    moved = dict(stored, invoice_date="2025-06-20")
    refusal = invoke(wd, "update_invoice", {"invoice": moved, "expectedRowVersion": stored.get("row_version")}).get("err", "")
    check(f"changing the amounts, accounts or date of invoice {number}, dated Jun 10, 2025, is not allowed" in refusal
          and "reversing" not in refusal, f"the refusal names the invoice, its own date and the change ({refusal[:160]})")
    stored = ok(invoke(wd, "get_invoice", {"id": invoice_id}), "get_invoice")
    check(stored["invoice_date"] == "2025-06-10", f"the invoice keeps its date ({stored['invoice_date']})")

    # --- a new invoice dated inside ------------------------------------------
    goto(wd, "/invoices/new", "invoice-form")
    js(wd, "const i = byText('label', 'Invoice Date').querySelector('input'); fill(i, '06/15/2025'); i.dispatchEvent(new Event('blur'));")
    notice = settle(wd, NOTICE, "the closed-period notice on the new form")
    check(notice.startswith("Jun 15, 2025 is inside the closed period (the books are closed through Jun 30, 2025)"),
          f"the new form says its date is in the closed period ({notice[:80]})")
    # Saved with its customer and no lines: the first thing said is the closed period, in the program's words.
    pick_party(wd, "customer_id", "Harbor", shown="Harbor Bakery")
    js(wd, "$('[data-test=save-invoice]').click();")
    said = settle(wd, FORM_ERROR, "the new invoice's refusal")
    check(said.startswith("The books are closed through Jun 30, 2025, so an invoice can't be dated Jun 15, 2025")
          and "line item" not in said, f"a new invoice dated inside with no lines is refused for its date first ({said[:110]})")
    screenshot(wd, shots, "invoice-new-closed-refusal", "invoice-form")
    js(wd, "const i = byText('label', 'Invoice Date').querySelector('input'); fill(i, '07/01/2025'); i.dispatchEvent(new Event('blur'));")
    settle(wd, "return !$('[data-test=closed-period-notice]');", "the notice to go on an open date")
    js(wd, "$('[data-test=save-invoice]').click();")
    said = settle(wd, "const e = $('[data-test=form-error]'); const t = e ? e.textContent.replace(/\\s+/g, ' ').trim() : '';"
                      " return t && !t.startsWith('The books') ? t : null;", "the open-dated invoice's own refusal")
    check(said == "Please add at least one line item", f"on an open date the form's own check still asks for a line ({said})")
    refused = invoke(wd, "create_invoice", invoice(customer, "2025-06-15", "draft"))
    check("so an invoice can't be dated Jun 15, 2025" in refused.get("err", ""),
          f"a new draft dated inside is refused at save in words ({refused})")
    count = len(ok(invoke(wd, "get_invoices", {"filter": {"per_page": 10}}), "get_invoices"))
    check(count == 1, f"nothing more was stored ({count})")

    # --- a bill dated inside -----------------------------------------------------
    goto(wd, f"/bills/{bill_id}", "bill-detail")
    notice = settle(wd, NOTICE, "the closed-period notice on the bill")
    check(notice.startswith("This bill is dated Jun 10, 2025, inside the closed period"),
          f"the bill's page says it lies in the closed period ({notice[:80]})")


    # --- a new bill and a new sales receipt dated inside ------------------------
    goto(wd, "/bills/new", "bill-form")
    js(wd, "fill($('[data-view=bill-form] input[name=bill_date]'), '2025-06-15');")
    notice = settle(wd, NOTICE, "the closed-period notice on the new bill")
    check(notice.startswith("Jun 15, 2025 is inside the closed period (the books are closed through Jun 30, 2025)"),
          f"the new bill's form says its date is in the closed period ({notice[:80]})")
    # Saved with its vendor and only a blank line: the dialog names the closed period first, in the program's words.
    pick_party(wd, "vendor_id", "Mill", shown="Mill Flour Co")
    js(wd, "$('[data-test=save-bill]').click();")
    said = " ".join(take_message(wd).split())
    check(said.startswith("The books are closed through Jun 30, 2025, so a bill") and "Jun 15, 2025" in said
          and "line item" not in said, f"a new bill dated inside with no lines is refused for its date first ({said[:110]})")
    count = len(ok(invoke(wd, "get_bills", {"filter": {}}), "get_bills"))
    check(count == 1, f"no bill more was stored ({count})")
    goto(wd, "/sales/receipts", "sales-receipts")
    js(wd, "const i = byText('[data-test=receipt-form] label', 'Date').querySelector('input'); fill(i, '06/15/2025');"
           "i.dispatchEvent(new Event('blur'));")
    notice = settle(wd, NOTICE, "the closed-period notice on the new receipt")
    check(notice.startswith("Jun 15, 2025 is inside the closed period"),
          f"the new receipt's form says its date is in the closed period ({notice[:80]})")
    screenshot(wd, shots, "receipt-in-closed-period", "sales-receipts")
    refusals = [
        ("bill", "create_bill", {"bill": {
            "bill_number": "MF-0615", "vendor_id": vendor_id, "bill_date": "2025-06-15", "due_date": "2025-07-15",
            "status": "unpaid", "subtotal": 40, "tax_amount": 0, "total": 40, "amount_paid": 0, "balance_due": 40,
            "currency_code": "USD", "exchange_rate": 1, "line_items": [{"line_order": 1, "description": "Flour", "quantity": 1,
                                                                         "unit_price": 40, "line_total": 40,
                                                                         "account_id": expense["id"]}]}},
         "so a bill dated Jun 15, 2025 is not allowed", ("get_bills", {"filter": {}}), 1),
        ("sales receipt", "create_sales_receipt", {"receipt": {
            "customer_id": customer, "receipt_date": "2025-06-15", "amount": 45, "income_account_id": income["id"],
            "payment_method": "cash", "reference_number": "",
            "lines": [{"description": "Sourdough loaf", "quantity": 1, "unit_price": 45, "amount": 45}]}},
         "so a sales receipt dated Jun 15, 2025 is not allowed", ("get_sales_receipts", {"filter": {}}), 0),
    ]
    for kind, command, args, words, (lister, filt), stays in refusals:
        err = invoke(wd, command, args).get("err", "")
        check(words in err and "2025-06-15" not in err and "journal entry" not in err,
              f"a new {kind} dated inside is refused in words naming its kind and its own date ({err[:140]})")
        count = len(ok(invoke(wd, lister, filt), lister))
        check(count == stays, f"no {kind} more was stored ({count})")

    # --- the bank register in the closed period -------------------------------
    goto(wd, f"/banking/accounts/{bank_id}/register", "bank-register")
    settle(wd, f"return !!$('[data-row=\"{spoiled}\"]') && !!$('[data-row=\"{cleared}\"]');", "the two June checks")
    js(wd, "$('[data-type=check]').click();")
    js(wd, "fill($('input[name=amount]'), '12');")
    js(wd, "const s = $('select[name=category_account]'); s.value = arguments[0]; s.dispatchEvent(new Event('change'));", expense["id"])
    set_date(wd, "[data-test=entry-form] .date-input input", "06/15/2025")
    notice = settle(wd, "const n = $('[data-test=entry-form] [data-test=closed-period-notice]'); return n ? n.textContent.replace(/\\s+/g, ' ').trim() : null;",
                    "the closed-period notice on the register's form")
    check(notice.startswith("Jun 15, 2025 is inside the closed period (the books are closed through Jun 30, 2025)")
          and js(wd, "return $('[data-test=record]').disabled;"),
          f"the register's form says its date is closed and records nothing there ({notice[:90]})")
    screenshot(wd, shots, "register-closed-date", "bank-register")
    set_date(wd, "[data-test=entry-form] .date-input input", datetime.date.today().strftime("%m/%d/%Y"))
    settle(wd, "return !$('[data-test=entry-form] [data-test=closed-period-notice]') && !$('[data-test=record]').disabled;",
           "an open date to lift the notice and allow Record")
    reconciled = js(wd, f"const b = $('[data-row=\"{cleared}\"] [data-test=void-row]'); return b ? [b.disabled, b.parentElement.title] : null;")
    check(reconciled is not None and reconciled[0] and "finalized reconciliation" in reconciled[1],
          f"the reconciled check's Void is disabled with the reason ({reconciled})")
    js(wd, f"$('[data-row=\"{spoiled}\"] [data-test=void-row]').click();")
    settle(wd, "return !!$('[data-test=void-check-dialog]');", "the void dialog")
    choices = settle(wd, "const c = $$('[data-test=void-date-choice]').map(b => b.textContent.trim()); return c.length ? c : null;", "the void dates offered")
    check(choices == ["Today"], f"the void dialog offers only open days, not the check's closed date ({choices})")
    set_date(wd, "[data-test=void-check-dialog] .date-input input", "06/25/2025")
    said = settle(wd, "const n = $('[data-test=void-check-dialog] [data-test=closed-period-notice]'); return n ? n.textContent.trim() : null;",
                  "the notice of a closed void date")
    blocked = js(wd, "return byText('[data-test=void-check-dialog] button', 'Void check').disabled;")
    check(said.startswith("Jun 25, 2025 is inside the closed period") and blocked, f"a typed closed void date is said and waits ({said[:70]})")
    js(wd, "$('[data-test=void-date-choice]').click();")
    js(wd, "byText('[data-test=void-check-dialog] button', 'Void check').click();")
    settle(wd, f"return !$('[data-test=void-check-dialog]') && !!$('[data-row=\"{spoiled}\"] [data-test=void-tag]');", "the VOID tag")
    check(True, "the spoiled June check is voided on an open day")

    # --- Pay from the Bills list is a Pay Bills payment --------------------------
    goto(wd, "/bills", "bills")
    settle(wd, "return !!$('[data-bill=\"MF-0610\"] [data-test=pay]');", "the bill's Pay")
    js(wd, "$('[data-bill=\"MF-0610\"] [data-test=pay]').click();")
    settle(wd, "return !!$('[data-test=payment-dialog]');", "the payment dialog")
    shown = js(wd, """return {bill: $('[data-test=payment-bill]').textContent.trim(),
      methods: $$('[data-test=payment-dialog] select[name=payment_method] option').map(o => o.textContent.trim()),
      later: !!$('[data-test=print-later-help]')};""")
    check(shown["bill"] == "MF-0610 - Mill Flour Co" and shown["methods"] == ["Check", "Bank Transfer / ACH", "Credit Card", "Cash"]
          and shown["later"], f"the list's Pay names the payee and offers Pay Bills' methods and printing later ({shown})")
    js(wd, "const s = $('[data-test=payment-dialog] select[name=bank_account_id]'); s.value = arguments[0]; s.dispatchEvent(new Event('change'));", bank_id)
    js(wd, "fill($('[data-test=payment-dialog] input[name=reference_number]'), '2001');")
    js(wd, "$('[data-test=record-payment]').click();")
    asked = answer_question(wd, False)
    check(asked == "1 payment recorded. Print the 1 check now?", f"the check is offered for printing, as Pay Bills offers it ({asked})")
    made = ok(invoke(wd, "get_vendor_payments", {"vendorId": vendor_id, "limit": 10}), "get_vendor_payments")
    check(len(made) == 1 and made[0]["check_number"] == "2001" and made[0]["amount"] == 40 and not made[0].get("printed_at")
          and [l["bill_id"] for l in made[0]["lines"]] == [bill_id],
          f"the list's Pay made one Pay Bills payment by check #2001, left to print later ({made})")
    paid = ok(invoke(wd, "get_bill", {"id": bill_id}), "get_bill")
    check(paid["balance_due"] == 0, f"the bill is paid ({paid['balance_due']})")

    # --- the books closed past today --------------------------------------------
    today = datetime.date.today()
    fresh = register_check(today.isoformat(), 18, "1003", "Harbor Ice")
    ok(invoke(wd, "close_period_through", {"date": (today + datetime.timedelta(days=3)).isoformat()}), "close_period_through")
    goto(wd, f"/banking/accounts/{bank_id}/register", "bank-register")
    notice = settle(wd, "const n = $('[data-test=entry-form] [data-test=closed-period-notice]'); return n ? n.textContent.replace(/\\s+/g, ' ').trim() : null;",
                    "the closed-period notice as the register opens")
    check(notice.startswith(f"{today.strftime('%b')} {today.day}, {today.year} is inside the closed period"),
          f"the register's form says its date (today) is closed as it opens ({notice[:80]})")
    refused = settle(wd, f"const b = $('[data-row=\"{fresh}\"] [data-test=void-row]'); return b ? [b.disabled, b.parentElement.title] : null;",
                     "today's check's Void")
    check(refused[0] and "closed past today" in refused[1], f"a check inside the closed period offers no Void that would be refused ({refused})")
    screenshot(wd, shots, "register-closed-past-today", "bank-register")
    goto(wd, f"/banking/accounts/{bank_id}/checks", "register-check")
    # Typed once the form is whole: its accounts there to choose from and the next check number offered.
    settle(wd, f"return !!$('[data-view=register-check] select[name=split_account] option[value=\"{expense['id']}\"]')"
               " && !!$('[data-view=register-check] input[name=check_number]').value;",
           "Write Checks with its accounts and the next number", 20)
    js(wd, "fill($('[data-view=register-check] input[name=amount]'), '9');")
    js(wd, "const s = $('[data-view=register-check] select[name=split_account]'); s.value = arguments[0]; s.dispatchEvent(new Event('change'));", expense["id"])
    notice = settle(wd, NOTICE, "the closed-period notice on Write Checks")
    check(notice.startswith(f"{today.strftime('%b')} {today.day}, {today.year} is inside the closed period")
          and js(wd, "return $('[data-test=save-check]').disabled;"),
          f"Write Checks says a new check's closed date and saves nothing there ({notice[:70]})")
    set_date(wd, "[data-view=register-check] .date-input input", (today + datetime.timedelta(days=4)).strftime("%m/%d/%Y"))
    try:
        settle(wd, "return !$('[data-test=closed-period-notice]') && !$('[data-test=save-check]').disabled;",
               "an open date to lift the notice and allow Save", 20)
    except HarnessError:
        # What the form holds when Save stays off: its date, amount, split account and any notice.
        print("     Write Checks as left:", js(wd, """
const v = $('[data-view=register-check]');
return v ? {date: ($('.date-input input', v) || {}).value, amount: ($('input[name=amount]', v) || {}).value,
  split: ($('select[name=split_account]', v) || {}).value, notice: ($('[data-test=closed-period-notice]') || {}).textContent,
  save: ($('[data-test=save-check]') || {}).disabled} : null;"""))
        raise
    check(True, "an open date lets the new check be saved")

    # The check that cleared a finalized reconciliation, in the closed period: one box, which says both.
    goto(wd, f"/banking/accounts/{bank_id}/checks/{cleared}", "register-check")
    boxes = settle(wd, """
const said = $$('[data-view=register-check] .warning, [data-view=register-check] [data-test=closed-period-notice]')
  .map(b => b.textContent.replace(/\\s+/g, ' ').trim());
return said.some(t => t.includes('finalized reconciliation')) ? said : null;""", "the reconciled check's notice")
    check(len(boxes) == 1 and "can't be voided" in boxes[0] and "closed period" in boxes[0]
          and "void it" not in boxes[0] and not js(wd, "return !!$('[data-test=void-check]');"),
          f"a reconciled check in the closed period shows one message, offering no void ({boxes})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
