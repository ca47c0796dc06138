"""End-to-end test of the closed period on the documents it holds.

Starts `quorvane --automation` with a fresh company, posts an invoice dated
June 10, 2025, and closes the books through June 30, 2025 on screen:
- the close dialog's quick buttons fit inside the dialog, and a close date
  not yet come draws a warning before anything is closed;
- the card says the closed-through date as the screens write dates;
- the invoice's page and its edit form say it lies in the closed period;
- changing its date is refused in words naming the invoice, its own date and
  the change (not another action or day), and nothing changes;
- a new invoice's form says when its date lies in the closed period, and a
  new draft dated there is refused at save in words, not stored;
- a bill dated there says so on its page;
- the new bill and new sales receipt forms say when their date lies in the
  closed period, and a new bill or receipt dated there is refused in words
  naming its own kind and date as the screens write it, and not stored.
Screenshots of the dialog, the invoice page and the refused edit are saved
in the given folder.

    python3 closed_period_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok, screenshot, settle  # noqa: E402

NOTICE = "const n = $('[data-test=closed-period-notice]'); return n ? n.textContent.replace(/\\s+/g, ' ').trim() : null;"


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
    js(wd, "const i = byText('label', 'Invoice Date').querySelector('input'); fill(i, '06/20/2025'); i.dispatchEvent(new Event('blur'));")
    js(wd, "$('[data-test=save-invoice]').click();")
    refusal = settle(wd, "const e = $('[data-test=form-error]'); return e && e.textContent.trim() ? e.textContent.replace(/\\s+/g, ' ').trim() : null;",
                     "the refusal of the change")
    check(f"changing the amounts, accounts or date of invoice {number}, dated Jun 10, 2025, is not allowed" in refusal
          and "reversing" not in refusal, f"the refusal names the invoice, its own date and the change ({refusal[:160]})")
    screenshot(wd, shots, "invoice-edit-refused", "invoice-form")
    stored = ok(invoke(wd, "get_invoice", {"id": invoice_id}), "get_invoice")
    check(stored["invoice_date"] == "2025-06-10", f"the invoice keeps its date ({stored['invoice_date']})")

    # --- a new invoice dated inside ------------------------------------------
    goto(wd, "/invoices/new", "invoice-form")
    js(wd, "const i = byText('label', 'Invoice Date').querySelector('input'); fill(i, '06/15/2025'); i.dispatchEvent(new Event('blur'));")
    notice = settle(wd, NOTICE, "the closed-period notice on the new form")
    check(notice.startswith("Jun 15, 2025 is inside the closed period (the books are closed through Jun 30, 2025)"),
          f"the new form says its date is in the closed period ({notice[:80]})")
    js(wd, "const i = byText('label', 'Invoice Date').querySelector('input'); fill(i, '07/01/2025'); i.dispatchEvent(new Event('blur'));")
    settle(wd, "return !$('[data-test=closed-period-notice]');", "the notice to go on an open date")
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


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
