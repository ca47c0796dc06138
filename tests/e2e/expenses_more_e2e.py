"""End-to-end test of the purchase order, pay-bills, vendor credit and
recurring bill screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the screens the way a person would, reading every check back from the
page:
- a purchase order of 10 units made in the form is marked sent; receiving 4
  shows Partial and "4 / 10"; a second receipt of 7 is refused with the
  remaining quantity; "Create Bill" with the rest, also receiving it, opens the
  new bill's page and the order shows Received;
- Pay Bills: three bills of two vendors paid by check from number 0998 list
  #0998 and #0999 with their bills, leave the list, and the bills show Paid;
  "Remove" on one payment brings its bill back; a printed check offers Void
  instead of Remove and no longer says "Not printed";
- Vendor Credits: a credit of 100.00 applied 30.00 to an open bill leaves
  70.00 and takes 30.00 off the bill; a refund of 80.00 is refused;
- Recurring Bills: the due panel raises the due schedules, the raised bill is
  listed, and a schedule past its end shows "Ended" without "Raise next".
The "Print / PDF" and check printing paths need the desktop's file dialog and
print commands, which this program does not have yet: the check is marked
printed through its command, and the document file is not saved from the page.
A screenshot of each view is saved in the given folder.

    python3 expenses_more_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (answer_question, check, goto, invoke, js, main, ok, pick_party, screenshot, settle,  # noqa: E402
                     take_message)



def make_bill(wd, vendor, number, amount, account, today):
    line = {"account_id": account, "description": f"Supplies {number}", "quantity": 1, "unit_price": amount,
            "line_total": amount, "line_order": 0}
    return ok(invoke(wd, "create_bill", {"bill": {
        "bill_number": number, "vendor_id": vendor, "bill_date": today, "due_date": today, "status": "unpaid",
        "subtotal": amount, "tax_amount": 0, "total": amount, "amount_paid": 0, "balance_due": amount,
        "currency_code": "USD", "exchange_rate": 1, "line_items": [line]}}), f"create_bill {number}")


def bill_status(wd, bill_id):
    goto(wd, f"/bills/{bill_id}", "bill-detail")
    return settle(wd, "const b = $('[data-test=bill-status]'); return b ? [b.textContent.trim(), $('[data-test=balance-due]').textContent.trim()] : null;",
                  "the bill's status")


def pay_rows(wd):
    return js(wd, "return $$('[data-test=pay-table] tbody tr[data-bill]').map(r => r.dataset.bill);")


def payment_rows(wd):
    return js(wd, "return $$('[data-test=vendor-payments] tbody tr').map(r => [...r.cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim()));")


def po_flow(wd, shots, acme):
    goto(wd, "/purchase-orders/new", "purchase-order-form")
    check(js(wd, "return document.title;") == "New Purchase Order - Quorvane", "the order form has its page title")
    settle(wd, "return $('input[name=po_number]').value !== '';", "the next PO number")
    pick_party(wd, "vendor_id", "Acme Paper Supply")
    js(wd, """
fill($('input[name=line_description]'), 'Widgets');
fill($('input[name=line_quantity]'), '10');
fill($('input[name=line_price]'), '5');
""")
    po_no = js(wd, "return $('input[name=po_number]').value;")
    total = settle(wd, "const t = $('[data-test=total]').textContent.trim(); return t === '$50.00' ? t : null;", "the order total")
    check(total == "$50.00", "10 × 5.00 makes an order of $50.00")
    screenshot(wd, shots, "purchase-order-form", "purchase-order-form")
    js(wd, "$('[data-test=save-po]').click();")
    status = settle(wd, f"const b = $('[data-view=purchase-orders] [data-po=\"{po_no}\"] [data-test=po-status]'); return b ? b.textContent.trim() : null;",
                    "the new order in the list")
    check(status == "Draft", f"the new order is a Draft ({status})")
    po_id = js(wd, f"return $('[data-po=\"{po_no}\"] a').getAttribute('href').split('/').pop();")

    goto(wd, f"/purchase-orders/{po_id}", "purchase-order-detail")
    settle(wd, "return !!$('[data-test=po-mark-sent]');", "Mark as Sent")
    js(wd, "$('[data-test=po-mark-sent]').click();")
    settle(wd, "return $('[data-test=po-status]').textContent.trim() === 'Sent' && !!$('[data-test=po-receive-open]');", "the order marked Sent")
    check(not js(wd, "return !!$('[data-test=po-mark-sent]');"), "a sent order offers no Mark as Sent")

    js(wd, "$('[data-test=po-receive-open]').click();")
    settle(wd, "return !!$('[data-test=receive-dialog]');", "the receive dialog")
    left = js(wd, "return $('input[name=receive_quantity]').value;")
    check(left == "10", f"the dialog proposes the 10 still to receive ({left})")
    js(wd, "fill($('input[name=receive_quantity]'), '4');")
    screenshot(wd, shots, "receive-dialog", "purchase-order-detail")
    js(wd, "$('[data-test=receive-submit]').click();")
    settle(wd, "return !$('[data-test=receive-dialog]') && $('[data-test=po-status]').textContent.trim() === 'Partial';", "the order Partial")
    pct = js(wd, "return $('[data-test=po-percent]').textContent.trim();")
    check(pct == "40%", f"Items Received shows 40% ({pct})")
    check(js(wd, "return !!$('[data-test=po-receipts]') && $('[data-test=po-receipts]').textContent.includes('Widgets: 4');"),
          "the receipt history lists Widgets: 4")

    goto(wd, "/purchase-orders", "purchase-orders")
    settle(wd, f"return !!$('[data-po=\"{po_no}\"] [data-test=po-received]') && $('[data-po=\"{po_no}\"] [data-test=po-status]').textContent.trim() === 'Partial';", "the order list")
    row = js(wd, f"return [$('[data-po=\"{po_no}\"] [data-test=po-status]').textContent.trim(), $('[data-po=\"{po_no}\"] [data-test=po-received]').textContent.trim(), $('[data-test=fig-partial]').textContent.trim(), $('[data-test=fig-open]').textContent.trim()];")
    check(row == ["Partial", "4 / 10", "1", "$50.00"], f"the list shows Partial, 4 / 10 and the open value ({row})")
    screenshot(wd, shots, "purchase-orders", "purchase-orders")

    # "Receive" from the list opens the detail page with the dialog open.
    js(wd, f"$('[data-po=\"{po_no}\"] [data-test=po-receive]').click();")
    settle(wd, "return !!$('[data-test=receive-dialog]');", "the receive dialog opened by the list's Receive")
    left = js(wd, "return $('input[name=receive_quantity]').value;")
    check(left == "6", f"the dialog proposes the 6 still to receive ({left})")
    js(wd, "fill($('input[name=receive_quantity]'), '7'); $('[data-test=receive-submit]').click();")
    refusal = take_message(wd)
    check(refusal == "Cannot receive 7 items. Only 6 remaining to receive.",
          f"receiving 7 of the 6 left is refused ({refusal})")
    check(js(wd, "return !!$('[data-test=receive-dialog]');"), "the dialog stays open after the refusal")
    js(wd, "byText('[data-test=receive-dialog] button', 'Cancel').click();")

    settle(wd, "return !!$('[data-test=po-bill-open]');", "Create Bill")
    js(wd, "$('[data-test=po-bill-open]').click();")
    settle(wd, "return !!$('[data-test=bill-dialog]');", "the create-bill dialog")
    shown = js(wd, "return [$('input[name=bill_quantity]').value, $('input[name=also_receive]').checked];")
    check(shown == ["10", True], f"the bill proposes the 10 unbilled, also receiving them ({shown})")
    js(wd, "fill($('input[name=bill_quantity]'), '6'); fill($('input[name=reference_number]'), 'INV-77');")
    screenshot(wd, shots, "create-bill-dialog", "purchase-order-detail")
    js(wd, "$('[data-test=bill-submit]').click();")
    settle(wd, "return !!$('[data-view=bill-detail]') && !!$('[data-test=bill-status]');", "the new bill's page", timeout=15)
    page = js(wd, "return [$('[data-view=bill-detail] h1').textContent, $('[data-test=balance-due]').textContent.trim()];")
    check("$30.00" == page[1], f"the bill from the order covers 6 × 5.00 ({page})")
    goto(wd, f"/purchase-orders/{po_id}", "purchase-order-detail")
    status = settle(wd, "const b = $('[data-test=po-status]'); return b ? b.textContent.trim() : null;", "the order's status")
    check(status == "Received", f"the order shows Received after billing the rest with receiving ({status})")
    lines = js(wd, "return [$('[data-test=line-received]').textContent.trim(), $('[data-test=line-billed]').textContent.trim(), $('[data-test=po-percent]').textContent.trim(), !!$('[data-test=po-bill-open]')];")
    check(lines == ["10", "6", "100%", True], f"received 10, billed 6, 100%, and the 4 unbilled still offer Create Bill ({lines})")
    screenshot(wd, shots, "purchase-order-detail", "purchase-order-detail")


def pay_flow(wd, shots, acme, birch, expense, today):
    a1 = make_bill(wd, acme, "ACME-1", 100, expense, today)
    a2 = make_bill(wd, acme, "ACME-2", 50, expense, today)
    b1 = make_bill(wd, birch, "BIRCH-1", 75, expense, today)
    goto(wd, "/bills/pay", "pay-bills")
    settle(wd, "return !!$('[data-test=pay-table] tr[data-bill=\"BIRCH-1\"]');", "the bills to pay")
    check(js(wd, "return $('select[name=pay_from]').selectedOptions[0].textContent.trim();") == "Operating Checking",
          "the checking account is the pay-from default")
    for number in ("ACME-1", "ACME-2", "BIRCH-1"):
        js(wd, f"$('tr[data-bill=\"{number}\"] input[name=choose]').click();")
    js(wd, "fill($('input[name=first_check]'), '0998');")
    summary = settle(wd, "const s = $('[data-test=pay-summary]').textContent.replace(/\\s+/g, ' ').trim(); return s.includes('3 bills') ? s : null;",
                     "the summary of three bills")
    check(summary == "3 bills · 2 checks · $225.00", f"three bills of two vendors make two checks ({summary})")
    check(js(wd, "return !$('[data-test=pay-selected]').disabled;"), "Pay Selected Bills is enabled")
    screenshot(wd, shots, "pay-bills", "pay-bills")
    js(wd, "$('[data-test=pay-selected]').click();")
    asked = answer_question(wd, accept=False)
    check(asked == "2 payments recorded. Print the 2 checks now?", f"paying asks to print the two checks ({asked})")
    settle(wd, "return $$('[data-test=vendor-payments] tbody tr').length === 2;", "the two payments listed")
    rows = payment_rows(wd)
    by_check = {r[0].split(" ")[0]: r for r in rows}
    check(set(by_check) == {"#0998", "#0999"}, f"the payments are checks #0998 and #0999 ({rows})")
    acme_row = next((r for r in rows if "Acme Paper Supply" in r[2]), None)
    birch_row = next((r for r in rows if "Birch Office" in r[2]), None)
    check(acme_row is not None and "ACME-1" in acme_row[3] and "ACME-2" in acme_row[3] and acme_row[4] == "$150.00",
          f"Acme's check pays both its bills for $150.00 ({acme_row})")
    check(birch_row is not None and "BIRCH-1" in birch_row[3] and birch_row[4] == "$75.00", f"Birch's check pays its bill ({birch_row})")
    check(all("Not printed" in r[0] for r in rows), "both new checks say Not printed")
    left = pay_rows(wd)
    check(not any(n in left for n in ("ACME-1", "ACME-2", "BIRCH-1")), f"the paid bills leave the list ({left})")
    error = js(wd, "const e = $('[data-test=pay-error]'); return e ? e.textContent : '';")
    check(error == "", f"no error line after paying ({error})")
    statuses = [bill_status(wd, b) for b in (a1, a2, b1)]
    check(all(s == ["Paid", "$0.00"] for s in statuses), f"the bills' pages show Paid ({statuses})")

    goto(wd, "/bills/pay", "pay-bills")
    birch_check = birch_row[0].split(" ")[0] if birch_row else "#0999"
    settle(wd, f"return !!$('tr[data-payment=\"{birch_check}\"] [data-test=remove-payment]');", "Remove on Birch's check")
    js(wd, f"$('tr[data-payment=\"{birch_check}\"] [data-test=remove-payment]').click();")
    asked = take_message(wd)
    check(asked.startswith(f"Remove check {birch_check} to Birch Office ($75.00)? Its posting comes off"), f"Remove asks first ({asked})")
    settle(wd, "return !!$('[data-test=pay-table] tr[data-bill=\"BIRCH-1\"]');", "Birch's bill back in the list")
    check(js(wd, "return $$('[data-test=vendor-payments] tbody tr').length;") == 1, "one payment is left")
    check(bill_status(wd, b1) == ["Unpaid", "$75.00"], "the removed payment's bill is owed again")

    # The check printing path needs the desktop's print commands: print through the command.
    payments = ok(invoke(wd, "get_vendor_payments", {"vendorId": None, "limit": 50}), "get_vendor_payments")
    out = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"qv-e2e-checks-{os.getpid()}.pdf")
    ok(invoke(wd, "save_vendor_checks_pdf", {"ids": [p["id"] for p in payments], "filePath": out}), "save_vendor_checks_pdf")
    check(os.path.getsize(out) > 500, "the checks PDF was written")
    os.remove(out)
    goto(wd, "/bills/pay", "pay-bills")
    settle(wd, "return $$('[data-test=vendor-payments] tbody tr').length === 1;", "the payments list")
    printed = js(wd, "const r = $('[data-test=vendor-payments] tbody tr'); return [!!$('[data-test=not-printed]', r), !!$('[data-test=void-payment]', r), !!$('[data-test=remove-payment]', r)];")
    check(printed == [False, True, False], f"a printed check loses Not printed and offers Void, not Remove ({printed})")
    return b1


def credit_flow(wd, shots, birch_bill):
    goto(wd, "/expenses/vendor-credits", "vendor-credits")
    settle(wd, "return $$('select[name=credit_vendor] option').length > 2;", "the vendors")
    js(wd, "choose($('select[name=credit_vendor]'), 'Birch Office'); fill($('input[name=credit_amount]'), '100'); fill($('input[name=credit_notes]'), 'Damaged chairs');")
    settle(wd, "return !$('[data-test=credit-record]').disabled;", "Record Credit enabled")
    js(wd, "$('[data-test=credit-record]').click();")
    settle(wd, "return $$('[data-test=credits-table] tr[data-credit]').length === 1;", "the credit listed")
    row = js(wd, "return [...$('[data-test=credits-table] tr[data-credit]').cells].map(c => c.textContent.trim());")
    check(row[0].startswith("VC-") and row[3] == "$100.00" and row[4] == "$100.00", f"the credit is listed with 100.00 remaining ({row})")
    js(wd, "$('[data-test=apply-open]').click();")
    settle(wd, "return !!$('[data-test=apply-panel]') && $$('select[name=apply_bill] option').length > 1;", "the apply panel with the open bill")
    js(wd, "choose($('select[name=apply_bill]'), 'BIRCH-1'); fill($('input[name=apply_amount]'), '30');")
    js(wd, "$('[data-test=apply-panel]').scrollIntoView();")
    screenshot(wd, shots, "vendor-credit-apply", "vendor-credits")
    js(wd, "$('[data-test=apply-submit]').click();")
    left = settle(wd, "const r = $('[data-test=credits-table] tr[data-credit] [data-test=remaining]'); return !$('[data-test=apply-panel]') && r && r.textContent.trim() === '$70.00' ? r.textContent.trim() : null;",
                  "the remaining after applying")
    check(left == "$70.00", "applying 30.00 leaves Remaining 70.00")
    js(wd, "$('[data-test=refund-open]').click();")
    settle(wd, "return !!$('[data-test=refund-panel]');", "the refund panel")
    check(js(wd, "return $('input[name=refund_amount]').value;") == "70", "the refund proposes the remaining 70.00")
    js(wd, "fill($('input[name=refund_amount]'), '80'); $('[data-test=refund-submit]').click();")
    refusal = take_message(wd)
    check(refusal == "Only 70.00 of this credit is still outstanding — 30.00 has been applied to bills and 0.00 already refunded.",
          f"refunding 80.00 of 70.00 is refused ({refusal})")
    js(wd, "$('[data-test=credits-table]').scrollIntoView();")
    screenshot(wd, shots, "vendor-credits", "vendor-credits")
    check(bill_status(wd, birch_bill) == ["Partial", "$45.00"], "the bill's balance drops by the 30.00 applied")


def recurring_flow(wd, shots, acme, expense, today):
    line = {"account_id": expense, "description": "Office rent", "quantity": 1, "unit_price": 1200, "line_total": 1200, "line_order": 0}
    ok(invoke(wd, "create_recurring_bill", {"recurring": {"name": "Office rent", "vendor_id": acme, "frequency": "monthly",
        "interval_count": 1, "next_run_date": today, "due_days": 30, "is_active": True, "lines": [line]}}), "create_recurring_bill")
    ok(invoke(wd, "create_recurring_bill", {"recurring": {"name": "Old lease", "vendor_id": acme, "frequency": "monthly",
        "interval_count": 1, "next_run_date": "2025-03-01", "end_date": "2025-02-28", "due_days": 30, "is_active": True,
        "lines": [dict(line, description="Old lease", unit_price=900, line_total=900)]}}), "create_recurring_bill (ended)")
    goto(wd, "/expenses/recurring-bills", "recurring-bills")
    settle(wd, "return !!$('[data-test=due-panel]');", "the due panel")
    head = js(wd, "return $('[data-test=due-panel] strong').textContent.trim();")
    check(head == "1 recurring bill due", f"the due panel counts the one due schedule ({head})")
    old = js(wd, "const r = $('tr[data-schedule=\"Old lease\"]'); return [$('[data-test=next-bill]', r).textContent.trim(), !!$('[data-test=raise-next]', r)];")
    check(old == ["Ended", False], f"the schedule past its end shows Ended without Raise next ({old})")
    screenshot(wd, shots, "recurring-bills", "recurring-bills")
    js(wd, "$('[data-test=raise-due]').click();")
    line_text = settle(wd, "const l = $('[data-test=raised-line]'); return l ? l.textContent.replace(/\\s+/g, ' ').trim() : null;", "the Raised line", timeout=15)
    check(line_text.startswith("Raised BILL-") and f"(Office rent, {today}, $1,200.00)." in line_text, f"the raised bill is named ({line_text})")
    number = js(wd, "return $('[data-test=raised-line] a').textContent.trim();")
    check(not js(wd, "return !!$('[data-test=due-panel]');"), "nothing is due after raising")
    goto(wd, "/bills", "bills")
    settle(wd, f"return !!$('[data-bill=\"{number}\"]');", "the raised bill in the bill list")
    row = js(wd, f"return [...$('[data-bill=\"{number}\"]').cells].map(c => c.textContent.trim());")
    check(row[1] == "Acme Paper Supply" and row[5] == "$1,200.00", f"the raised bill is in the bill list ({row})")


def scenario(wd, shots):
    today = datetime.date.today().isoformat()

    # --- set-up through the commands: a bank account and two vendors ----
    goto(wd, "/purchase-orders", "purchase-orders")
    empty = settle(wd, "const e = $('.empty'); return e && !e.textContent.startsWith('Loading') ? e.textContent.trim() : null;", "the empty list")
    check(empty == "No purchase orders found. Create your first purchase order to get started.", f"the empty order list says so ({empty})")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    checking = next(a for a in accounts if a["account_number"] == "1010")
    expense = next(a for a in accounts if a["account_number"] == "6400")["id"]
    ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Operating Checking", "account_type": "checking", "ledger_account_id": checking["id"],
        "current_balance": 0, "is_active": True}}), "create_bank_account")
    acme = ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Acme Paper Supply", "is_active": True}}), "create_vendor")
    birch = ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Birch Office", "is_active": True}}), "create_vendor")

    po_flow(wd, shots, acme)
    birch_bill = pay_flow(wd, shots, acme, birch, expense, today)
    credit_flow(wd, shots, birch_bill)
    recurring_flow(wd, shots, acme, expense, today)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
