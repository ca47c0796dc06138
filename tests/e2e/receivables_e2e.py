"""End-to-end test of the receivables screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the sales receipts, receive payment, customer statements and giving
statements screens the way a person would; set-up data is made through the
commands, every check reads the result back from the page:
- an itemized receipt (2 x 9.99 at 8.25 % and 1 x 5.00 untaxed) shows Total
  $26.63 in the form and is listed as SR-1000, $26.63, "Waiting for deposit";
  a second receipt of 50.00 voided leaves the list, and with "Show voided" its
  row reads "Voided", its amount is struck through and the summary counts
  only the first;
- 500.00 received from a customer owing 300.00 and 400.00 puts 300.00 and
  200.00 on the rows, records PMT-1000 and lists it under Payments received;
- the customer's statement for this month shows what was brought forward and
  the balance, and opened shows the invoice and payment lines with running
  balances;
- a receipt of 600.00 stating 700.00 given in return is refused in words;
  stating 150.00 it is recorded with that value;
- "Show donors" for this year lists the receipts' customer with 2 gifts and
  $476.63: 26.63 and the 450.00 beyond the dinner (the voided receipt does
  not count).
A screenshot of each view is saved in the given folder.

    python3 receivables_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import rate_jurisdiction, check, goto, invoke, js, main, ok, pick_party, screenshot, settle, take_message  # noqa: E402


def cells(wd, selector):
    return js(wd, "const r = $(arguments[0]); return r ? [...r.cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim()) : null;", selector)


def scenario(wd, shots):
    today = datetime.date.today().isoformat()

    # --- set-up through the commands --------------------------------------
    goto(wd, "/sales/receipts", "sales-receipts")
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Grace Hall"}}), "create_customer")
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Acme Supply"}}), "create_customer")
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "State 8.25%", "rate": 8.25, "jurisdiction_id": rate_jurisdiction(wd)}}), "create_tax_rate")
    customers = ok(invoke(wd, "get_customers", {"filter": {}}), "get_customers")
    acme = next(c["id"] for c in customers if c["display_name"] == "Acme Supply")
    for price in (300, 400):
        ok(invoke(wd, "create_invoice", {"invoice": {
            "invoice_number": "", "customer_id": acme, "invoice_date": today, "due_date": "2099-12-31", "status": "sent",
            "line_items": [{"description": "Work", "quantity": 1, "unit_price": price}]}}), "create_invoice")

    # --- 1. sales receipts: an itemized receipt -------------------------------
    goto(wd, "/sales/receipts", "sales-receipts")
    settle(wd, "return $$('select[name=customer_id] option').length > 2 && $('select[name=income_account_id]').value !== '';",
           "the customers and the income account")
    js(wd, "choose($('select[name=customer_id]'), 'Grace Hall'); $('[data-test=itemize]').click();")
    settle(wd, "return $$('[data-line]').length === 1 && $$('select[name=line_tax] option').length > 1;", "the first item line and the tax rates")
    js(wd, "$('[data-test=add-line]').click();")
    settle(wd, "return $$('[data-line]').length === 2;", "the second line")
    js(wd, """
const a = $('[data-line="0"]'), b = $('[data-line="1"]');
fill($('input[name=line_description]', a), 'Tote bag'); fill($('input[name=line_quantity]', a), '2');
fill($('input[name=line_price]', a), '9.99'); choose($('select[name=line_tax]', a), 'State 8.25%');
fill($('input[name=line_description]', b), 'Gift wrap'); fill($('input[name=line_quantity]', b), '1'); fill($('input[name=line_price]', b), '5');
""")
    total = settle(wd, "const t = $('[data-test=itemized-total]'); return t && t.textContent.includes('26.63') ? t.textContent.trim() : null;",
                   "the itemized total")
    check(total == "Total $26.63", f"the form shows Total $26.63 ({total})")
    screenshot(wd, shots, "sales-receipts-itemized", "sales-receipts")
    js(wd, "$('[data-test=record-receipt]').click();")
    settle(wd, "return !!$('[data-receipt=\"SR-1000\"]');", "SR-1000 in the list")
    row = cells(wd, "[data-receipt=\"SR-1000\"]")
    check(row[2] == "Grace Hall" and row[5] == "Waiting for deposit" and row[6] == "$26.63",
          f"the list shows SR-1000, $26.63 and Waiting for deposit ({row})")
    cleared = js(wd, "return [$('select[name=customer_id]').value, $$('[data-line]').length];")
    check(cleared == ["", 1], f"recording clears the customer and leaves one empty line ({cleared})")

    # --- a second receipt of one amount, voided --------------------------------
    js(wd, "$('[data-test=one-amount]').click();")
    settle(wd, "return !!$('input[name=amount]');", "the one-amount field")
    js(wd, "choose($('select[name=customer_id]'), 'Grace Hall'); fill($('input[name=amount]'), '50');")
    settle(wd, "return !$('[data-test=record-receipt]').disabled;", "the Record button")
    js(wd, "$('[data-test=record-receipt]').click();")
    settle(wd, "return !!$('[data-receipt=\"SR-1001\"] [data-test=void-receipt]');", "SR-1001 with Void")
    js(wd, "$('[data-receipt=\"SR-1001\"] [data-test=void-receipt]').click();")
    question = take_message(wd)
    check(question == "Void SR-1001 ($50.00 from Grace Hall)? Its income and cash are reversed.", f"voiding asks first ({question})")
    settle(wd, "return !$('[data-receipt=\"SR-1001\"]');", "the voided receipt to leave the list")
    check(js(wd, "return $('[data-test=receipt-summary]').textContent.trim();") == "1 receipt · $26.63", "the summary counts the one receipt left")
    js(wd, "$('input[name=include_void]').click();")
    settle(wd, "return !!$('[data-receipt=\"SR-1001\"]');", "the voided receipt with Show voided")
    voided = js(wd, """
const r = $('[data-receipt="SR-1001"]');
return [r.querySelector('[data-test=deposited]').textContent.trim(), getComputedStyle(r.querySelector('[data-test=amount] span')).textDecorationLine,
        r.classList.contains('dimmed'), !!r.querySelector('[data-test=void-receipt]'), $('[data-test=receipt-summary]').textContent.trim()];
""")
    check(voided[0] == "Voided" and "line-through" in voided[1] and voided[2] and not voided[3],
          f"the voided row reads Voided, its amount struck through, dimmed and without Void ({voided})")
    check(voided[4] == "2 receipts · $26.63", f"the summary reads 2 receipts · $26.63 ({voided[4]})")
    screenshot(wd, shots, "sales-receipts", "sales-receipts", "[data-test=receipt-summary]")

    # --- a gala ticket of one amount, with the dinner's value stated in return ------------
    js(wd, "$('input[name=include_void]').click();")
    js(wd, "choose($('select[name=customer_id]'), 'Grace Hall'); fill($('input[name=amount]'), '600');"
           "fill($('input[name=memo]'), 'Gala tickets with dinner'); fill($('input[name=goods_in_return]'), '700');")
    settle(wd, "return !$('[data-test=record-receipt]').disabled;", "the Record button")
    js(wd, "$('[data-test=record-receipt]').click();")
    refusal = settle(wd, "const e = $('[data-test=receipt-error]'); return e ? e.textContent.trim() : null;",
                     "the refusal of a value beyond the amount")
    check("between 0.00 and the receipt's amount, 600.00" in refusal, f"a value in return beyond the amount is refused in words ({refusal})")
    js(wd, "fill($('input[name=goods_in_return]'), '150');")
    js(wd, "$('[data-test=record-receipt]').click();")
    settle(wd, "return !!$('[data-receipt=\"SR-1002\"]');", "the gala receipt SR-1002 in the list")
    stored = ok(invoke(wd, "get_sales_receipts", {"filter": {}}), "get_sales_receipts")
    gala = [r for r in stored if r.get("memo") == "Gala tickets with dinner"]
    check(len(gala) == 1 and gala[0].get("goods_services_value") == 150,
          f"the receipt keeps the 150.00 given in return ({[(r.get('receipt_number'), r.get('goods_services_value')) for r in gala]})")

    # --- 3. receive payment ------------------------------------------------------
    goto(wd, "/sales/receive-payment", "receive-payment")
    settle(wd, "return !!$('input[name=customer_id]');", "the customer choice")
    check(js(wd, "return byText('.card p', 'Choose the customer') !== undefined;"), "without a customer it asks to choose one")
    pick_party(wd, "customer_id", "Acme Supply")
    settle(wd, "return $$('[data-invoice]').length === 2;", "the two open invoices")
    js(wd, "fill($('input[name=amount]'), '500');")
    pays = settle(wd, "const v = $$('input[name=row_payment]').map(i => i.value); return v[0] === '300' && v[1] === '200' ? v : null;",
                  "the payment spread")
    check(pays == ["300", "200"], f"500.00 puts 300.00 and 200.00 on the invoices ({pays})")
    figures = js(wd, "return [$('[data-test=applied]').textContent.trim(), $('[data-test=left-over]').textContent.trim(), $('[data-test=record-payment]').textContent.trim()];")
    check(figures == ["$500.00", "$0.00", "Record Payment"], f"applied $500.00, nothing left over ({figures})")
    screenshot(wd, shots, "receive-payment", "receive-payment")
    js(wd, "$('[data-test=record-payment]').click();")
    message = take_message(wd)
    check(message == "PMT-1000 recorded.", f"recording alerts PMT-1000 recorded. ({message})")
    listed = settle(wd, "const r = $('[data-payment=\"PMT-1000\"]'); return r ? [...r.cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim()) : null;",
                    "PMT-1000 under Payments received")
    check(listed[2] == "Acme Supply" and listed[4] == "$500.00" and "$300.00" in listed[3] and "$200.00" in listed[3],
          f"Payments received lists PMT-1000 with both invoices ({listed})")
    left = settle(wd, "const v = $$('input[name=row_payment]').map(i => i.value); return v.length === 1 ? v : null;", "the one invoice still owed")
    check(left == ["0"], f"the paid invoice leaves the table and the other waits with 0 ({left})")
    screenshot(wd, shots, "receive-payment-recorded", "receive-payment", "[data-test=payments-received]")

    # --- 4. customer statements ----------------------------------------------------
    goto(wd, "/sales/statements", "customer-statements")
    js(wd, "$('[data-test=this-month]').click();")
    js(wd, "$('[data-test=show]').click();")
    settle(wd, "return !!$('[data-statement-customer=\"Acme Supply\"]');", "Acme Supply's statement row")
    row = cells(wd, "[data-statement-customer=\"Acme Supply\"]")
    check(row[3] == "$0.00" and row[6] == "$200.00", f"the row shows brought forward $0.00 and balance $200.00 ({row})")
    check(js(wd, "return !$('[data-statement-customer=\"Grace Hall\"]');"), "a customer who owes nothing is not listed while only owing is ticked")
    js(wd, "$('[data-statement-customer=\"Acme Supply\"] [data-test=open-statement]').click();")
    settle(wd, "return !!$('[data-test=statement-lines]');", "the opened statement")
    lines = js(wd, "return $$('[data-test=statement-lines] tbody tr').map(r => [...r.cells].map(c => c.textContent.trim()));")
    balances = [ln[6] for ln in lines]
    check(lines[0][1] == "Balance forward" and balances == ["$0.00", "$300.00", "$700.00", "$200.00"],
          f"the statement lists two invoices and the payment with running balances ({lines})")
    check("$500.00" in lines[3][5], f"the payment line shows $500.00 under Payments ({lines[3]})")
    screenshot(wd, shots, "customer-statements", "customer-statements")

    # --- 5. giving statements --------------------------------------------------------
    goto(wd, "/sales/giving-statements", "giving-statements")
    kind = ok(invoke(wd, "get_company_settings", {}), "get_company_settings").get("entity_type")
    told = settle(wd, "const b = $('[data-test=nonprofit-only]'); return b ? b.textContent.trim() : null;",
                  "the screen to say whom giving statements are for") if kind != "nonprofit" else "-"
    check(kind == "nonprofit" or told.startswith("Giving statements are for nonprofits"),
          f"a company that is not a nonprofit is told the screen is for nonprofits ({kind}: {told[:50]})")
    check(js(wd, "return $('[data-test=giving-empty]').textContent.trim();") == "Choose a period and click Show donors.",
          "nothing loads before Show donors")
    js(wd, "$('[data-test=show-donors]').click();")
    settle(wd, "return !!$('[data-donor=\"Grace Hall\"]');", "Grace Hall among the donors")
    donor = cells(wd, "[data-donor=\"Grace Hall\"]")
    check(donor[2] == "2" and donor[3] == "$476.63",
          f"the donor has 2 gifts, $26.63 and the gala's 450.00 beyond its dinner, the voided one not counted ({donor})")
    screenshot(wd, shots, "giving-statements", "giving-statements")

    # --- customer credits: issue one, apply it, no more Void ---------------------------------
    goto(wd, "/sales/customer-credits", "customer-credits")
    settle(wd, "return $$('select[name=customer_id] option').length > 2;", "the credit form's customers")
    check(js(wd, "return document.title;") == "Customer Credits - Quorvane", "the credits screen has its page title")
    js(wd, "choose($('select[name=customer_id]'), 'Acme Supply'); fill($('input[name=amount]'), '25'); fill($('input[name=notes]'), 'Damaged box');")
    settle(wd, "return !$('[data-test=issue-credit]').disabled;", "the Issue Credit button")
    js(wd, "$('[data-test=issue-credit]').click();")
    settle(wd, "return $$('[data-credit]').length === 1;", "the new credit in the list")
    row = cells(wd, "[data-credit]")
    check(row[0].startswith("CC-") and row[1] == "Acme Supply" and row[4] == "$25.00" and row[5] == "Open" and "Void" in row[6],
          f"the credit is listed open with $25.00 remaining and Void offered ({row})")
    js(wd, "$('[data-credit] [data-test=apply]').click();")
    settle(wd, "return !!$('[data-test=apply-row]') && $$('select[name=apply_invoice] option').length === 2;", "the apply row with the open invoice")
    offered = js(wd, "return [$$('select[name=apply_invoice] option')[1].textContent.trim(), $('input[name=apply_amount]').value];")
    check(offered == ["INV-1001 — $200.00 due", "25"], f"the apply row offers the open invoice and the remaining amount ({offered})")
    js(wd, "choose($('select[name=apply_invoice]'), 'INV-1001');")
    screenshot(wd, shots, "customer-credits", "customer-credits")
    js(wd, "$('[data-test=apply-credit]').click();")
    settle(wd, "return !$('[data-test=apply-row]') && $('[data-credit] [data-test=remaining]').textContent.trim() === '$0.00';", "the applied credit")
    row = cells(wd, "[data-credit]")
    check(row[4] == "$0.00" and "Void" not in row[6] and "Apply" not in row[6], f"an applied credit has nothing left and offers no Void ({row})")

    # --- a returned check on the received payment, and its undo ------------------------------
    goto(wd, "/sales/receive-payment?customer=" + str(acme), "receive-payment")
    settle(wd, "return !!$('[data-payment=\"PMT-1000\"] [data-test=returned-check]');", "PMT-1000 with Returned check")
    js(wd, "$('[data-payment=\"PMT-1000\"] [data-test=returned-check]').click();")
    text = settle(wd, "const d = $('[data-test=return-check-dialog] p'); return d ? d.textContent.trim() : null;", "the returned-check dialog")
    check(text.startswith("PMT-1000 for $500.00 from Acme Supply came back unpaid."), f"the dialog names the payment ({text[:60]})")
    js(wd, "fill($('input[name=customer_fee]'), '25');")
    settle(wd, "return !!$('[data-test=customer-fee-note]');", "the customer-fee note")
    screenshot(wd, shots, "receive-payment-returned-check", "receive-payment")
    js(wd, "$('[data-test=record-return]').click();")
    message = take_message(wd)
    check(message.startswith("The returned-check fee was billed on invoice INV-"), f"the fee invoice is named ({message})")
    back = settle(wd, "const r = $('[data-payment=\"PMT-1000\"]'); return r && r.querySelector('[data-test=undo-return]') ? r.textContent.replace(/\\s+/g, ' ') : null;",
                  "the returned payment with Undo return")
    check("Returned by the bank" in back, f"the payment reads returned by the bank ({back})")
    owed = js(wd, "return $$('[data-invoice]').map(r => r.dataset.invoice);")
    check("INV-1000" in owed and "INV-1001" in owed, f"the invoices it paid are owed again ({owed})")
    js(wd, "$('[data-payment=\"PMT-1000\"] [data-test=undo-return]').click();")
    question = take_message(wd)
    check(question.startswith("Undo the return of PMT-1000?"), f"undo asks first ({question[:40]})")
    settle(wd, "const r = $('[data-payment=\"PMT-1000\"]'); return r && !r.querySelector('[data-test=undo-return]');", "the undone return")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
