"""End-to-end test of the invoice screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the invoice form, list and page the way a person would, reading every
result back from the screen and checking the books through the bridge:
- a new invoice of two lines (a picked service and a typed line) with a tax
  rate is listed with its total and balance;
- an edit opens at custom terms without the remember tick, and saving it
  keeps the due date; the value of goods or services given in return typed
  on it is stored and shown when the form opens again;
- a negative unit price is refused with the command's text in the banner and
  the typed lines are kept; taxing a line for a tax-exempt customer warns;
- a draft shows Mark Sent and Record Payment but not Write Off;
- a partial payment to a bank account shows in Payment History and lowers
  the Balance Due;
- writing off the rest marks the invoice Paid with a "Written off" row and no
  Record Payment or Write Off button; its print view shows only the printed
  invoice, with "PAID"; reversing the write-off makes it owed again;
- a returned check with a customer fee names the fee invoice, the payment
  shows "Returned", and "Undo return" puts it back;
- voiding the invoice (and the fee invoice) ends its number in "-VOID", marks
  the payments "Reversed by void" and brings 1100 in the trial balance back
  to what it was before the invoice;
- discounted lines are taxed on their nets to cents, and the figures shown are
  the ones stored;
- a taxable product picked for a customer with a rate takes it; with no rate
  that applies it goes out untaxed and the form says so; a default 5.5 % rate
  taxes it on "Use the default" before saving and in the stored invoice; a
  tax-exempt customer stays untaxed;
- the Sales Tax Report names the tax on a rate without a jurisdiction (as old
  books hold one); Settings -> Tax Rates shows the tax that rate holds and
  where to fix it, and once the rate is given a jurisdiction there the report
  and the tab hold no unreported tax;
- where the jurisdiction taxes delivery, the form's discount, freight, tax and
  total before the save are the stored ones, freight tax included; for a
  tax-exempt customer the freight goes untaxed on screen too.
A screenshot of the form, the item picker, the list, the page, each dialog and the print view
is saved in the given folder.

    python3 invoices_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import glob
import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (rate_jurisdiction, HarnessError, check, goto, invoke, js, main, ok, pick_party, screenshot, settle,  # noqa: E402
                     take_message, text_of)


# The @media print rules of the page applied to the screen, so the print view
# can be read and photographed without a printer.
EMULATE_PRINT = r"""
const rules = [];
for (const sheet of document.styleSheets) {
  let list;
  try { list = sheet.cssRules; } catch (e) { continue; }
  for (const r of list) if (r instanceof CSSMediaRule && r.media.mediaText.includes('print')) {
    for (const inner of r.cssRules) rules.push(inner.cssText);
  }
}
const style = document.createElement('style');
style.id = 'e2e-print';
style.textContent = rules.join('\n');
document.head.appendChild(style);
return rules.length;
"""


def receivables(wd):
    """1100's debit less credit in today's trial balance (0 when the account has no row)."""
    tb = ok(invoke(wd, "get_trial_balance", {"asOfDate": datetime.date.today().isoformat()}), "get_trial_balance")
    row = next((e for e in tb["entries"] if e["account_number"] == "1100"), None)
    return round((row["debit_balance"] - row["credit_balance"]) if row else 0.0, 2)


def invoice_row(wd, number):
    return js(wd, "const r = $(`[data-invoice=\"${arguments[0]}\"]`); return r ? [...r.cells].map(c => c.textContent.trim()) : null;", number)


def open_page(wd, invoice_id):
    goto(wd, f"/invoices/{invoice_id}", "invoice-detail")
    settle(wd, "return !!$('[data-test=invoice-number]');", "the invoice page")


def refresh_page(wd, what, condition):
    settle(wd, condition, what, timeout=15)


def fill_new_invoice(wd, customer, lines, shots=None):
    """Fills the open new-invoice form; `lines` are (service name or None, description, qty, price, rate text).
    With `shots`, the item picker is photographed (and its Products tab looked at) on the first pick."""
    pick_party(wd, "customer_id", customer)
    for _ in lines:
        js(wd, "$('[data-test=add-item]').click();")
    settle(wd, f"return $$('[data-line]').length === {len(lines)};", "the invoice lines")
    for i, (service, description, qty, price, rate) in enumerate(lines):
        if service:
            js(wd, f"const b = $('[data-test=item-button-{i}]'); b.scrollIntoView({{ block: 'center' }}); b.click();")
            settle(wd, "return !!$('[data-test=item-picker]') && $$('.picker-row').length > 0;", "the item picker's services")
            if shots:
                js(wd, "byText('.picker-tabs button', 'Products').click();")
                empty = settle(wd, "const p = $('[data-test=item-picker] .empty'); return p ? p.textContent.trim() : null;", "the products tab")
                check(empty == "No products found", f"the Products tab has nothing to offer ({empty})")
                js(wd, "byText('.picker-tabs button', 'Services').click();")
                settle(wd, "return $$('.picker-row').length > 0;", "the services tab again")
                screenshot(wd, shots, "item-picker", "invoice-form")
            js(wd, "$$('.picker-row').find(r => r.textContent.includes(arguments[0])).click();", service)
            settle(wd, f"return !$('[data-test=item-picker]') && $('[data-line=\"{i}\"] input[name=line_description]').value !== '';",
                   "the picked service on the line")
        js(wd, """
const row = $(`[data-line="${arguments[0]}"]`);
if (arguments[1] !== null) fill($('input[name=line_description]', row), arguments[1]);
if (arguments[2] !== null) fill($('input[name=line_quantity]', row), arguments[2]);
if (arguments[3] !== null) fill($('input[name=line_price]', row), arguments[3]);
if (arguments[4] !== null) choose($('select[name=line_tax_rate]', row), arguments[4]);
""", i, description, qty, price, rate)


def scenario(wd, shots):

    # --- set-up through the commands: a bank account, a customer, a service, a rate
    goto(wd, "/invoices", "invoices")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    checking = next(a for a in accounts if a["account_number"] == "1010")
    ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Operating Checking", "account_type": "checking", "ledger_account_id": checking["id"],
        "current_balance": 0, "is_active": True}}), "create_bank_account")
    ok(invoke(wd, "create_customer", {"customer": {
        "company_name": "Harbor Books", "first_name": "Ann", "last_name": "Lee", "email": "ann@harbor.test",
        "billing_address_line1": "1 Main St", "billing_city": "Albany", "billing_state": "NY",
        "billing_postal_code": "12207", "billing_country": "US", "is_active": True}}), "create_customer")
    ok(invoke(wd, "create_service", {"service": {
        "name": "Bookkeeping", "code": "BK-1", "description": "Monthly bookkeeping", "default_price": 120,
        "is_active": True}}), "create_service")
    ok(invoke(wd, "create_customer", {"customer": {
        "company_name": "Pine School", "tax_exempt": True, "is_active": True}}), "create_customer (tax exempt)")
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "Metro Tax", "rate": 7.25, "is_active": True, "jurisdiction_id": rate_jurisdiction(wd)}}), "create_tax_rate")
    ar_before = receivables(wd)

    # --- a new invoice of two lines -------------------------------------
    goto(wd, "/invoices/new", "invoice-form")
    check(js(wd, "return document.title;") == "New Invoice - Quorvane", "the invoice form has its page title")
    check(js(wd, "return $('select[name=payment_terms]').selectedOptions[0].textContent.trim();") == "Net 30",
          "a new invoice starts at Net 30")
    fill_new_invoice(wd, "Harbor Books", [
        ("Bookkeeping", None, "2", None, "Metro Tax"),
        (None, "Year-end review", None, "50", "Metro Tax"),
    ], shots)
    summary = [text_of(wd, "[data-test=editor-subtotal]"), text_of(wd, "[data-test=editor-tax]"), text_of(wd, "[data-test=editor-total]")]
    check(summary == ["$290.00", "$21.03", "$311.03"], f"the editor sums the lines, tax rounded per line ({summary})")
    remember = text_of(wd, "label.check")
    check(remember is not None and remember.startswith("Remember Harbor Books as Net 30"), f"the remember tick names the customer ({remember})")
    js(wd, "document.activeElement?.blur(); $('[data-view=invoice-form] h1').scrollIntoView({ block: 'end' });")
    screenshot(wd, shots, "invoice-form", "invoice-form")
    js(wd, "$('[data-test=line-items-editor]').scrollIntoView({ block: 'center' });")
    screenshot(wd, shots, "invoice-form-lines", "invoice-form")
    js(wd, "$('[data-test=save-invoice]').click();")
    settle(wd, "return !!$('[data-view=invoices]') && $$('[data-invoice]').length === 1;", "the new invoice in the list", timeout=15)
    created = ok(invoke(wd, "get_invoices", {"filter": {"per_page": 10}}), "get_invoices")[0]
    number, invoice_id = created["invoice_number"], created["id"]
    row = invoice_row(wd, number)
    check(row is not None and row[1] == "Harbor Books" and row[4] == "Draft" and row[5] == "$311.03" and row[6] == "$311.03",
          f"the list shows the draft with its badge, total and balance ({row})")
    heading = text_of(wd, "[data-test=invoice-count]")
    check(heading == "1 invoice | Outstanding: $0.00", f"the heading counts the rows; a draft is not on the books ({heading})")
    saved = text_of(wd, "[data-test=draft-saved] span")
    check(saved == "Saved as a draft. It isn't on the books until you send it." and bool(js(wd, "return !!$('[data-test=draft-mark-sent]');")),
          f"the list says the invoice was stored as a draft, with Mark Sent beside it ({saved})")
    screenshot(wd, shots, "invoice-list", "invoices")

    # --- editing opens at the terms its dates show, remembering nothing, and a save keeps the due date --------
    goto(wd, f"/invoices/{invoice_id}/edit", "invoice-form")
    settle(wd, "return $$('[data-line]').length === 2;", "the invoice's lines in the edit form")
    terms = js(wd, "const r = $('input[name=remember_terms]'); "
               "return [$('select[name=payment_terms]').selectedOptions[0].textContent.trim(), r ? r.checked : null];")
    check(terms == ["Net 30", False], f"an edit starts at the Net 30 its dates show, the remember tick off ({terms})")
    check(text_of(wd, "h1") == "Edit Invoice" and text_of(wd, "[data-test=save-invoice]") == "Update Invoice", "the edit form's heading and button")
    check(js(wd, "return $('input[name=goods_services_value]').value;") == "",
          "an invoice that states nothing in return opens with the field blank")
    js(wd, "fill($('input[name=goods_services_value]'), '100');")
    js(wd, "$('[data-test=save-invoice]').click();")
    settle(wd, "return !!$('[data-view=invoices]') && $$('[data-invoice]').length === 1;", "the list after the update", timeout=15)
    again = ok(invoke(wd, "get_invoice", {"id": invoice_id}), "get_invoice")
    check(again["due_date"] == created["due_date"] and abs(again["total"] - 311.03) < 0.005,
          f"saving the edit keeps the due date and the total ({again['due_date']}, {again['total']})")
    check(again.get("goods_services_value") == 100, f"the edit stores the 100.00 given in return ({again.get('goods_services_value')})")
    goto(wd, f"/invoices/{invoice_id}/edit", "invoice-form")
    shown = settle(wd, "const i = $('input[name=goods_services_value]'); return i && i.value !== '' ? i.value : null;",
                   "the value in return on the edit form")
    check(shown == "100", f"the edit form shows the value given in return it stored ({shown})")

    # --- a negative price is a credit line, but credits above the charges are refused; the form keeps what was typed --
    goto(wd, "/invoices/new", "invoice-form")
    fill_new_invoice(wd, "Pine School", [
        (None, "Setup", None, "100", None),
        (None, "Under-quote credit", None, "-150", None),
    ])
    check(js(wd, "return $('[data-line=\"1\"] input[name=line_price]').classList.contains('negative');") is True,
          "a negative price shows in red")
    js(wd, "$('[data-test=save-invoice]').click();")
    banner = settle(wd, "const e = $('[data-test=form-error]'); return e ? e.textContent.trim() : null;", "the refusal banner")
    check(banner == "Subtotal cannot be negative", f"the banner shows the command's text ({banner})")
    kept = js(wd, "return [$('[data-line=\"1\"] input[name=line_description]').value, $('[data-line=\"1\"] input[name=line_price]').value];")
    check(kept == ["Under-quote credit", "-150"], f"the form keeps the typed line ({kept})")
    check(not js(wd, "return !!$('[data-test=tax-exempt-warning]');"), "no tax-exempt warning while nothing is taxed")
    js(wd, "choose($('[data-line=\"0\"] select[name=line_tax_rate]'), 'Metro Tax');")
    warning = settle(wd, "const w = $('[data-test=tax-exempt-warning]'); return w ? w.textContent.trim() : null;", "the tax-exempt warning")
    check(warning.startswith("This customer is marked tax exempt, so this invoice charges no sales tax, even on lines given a tax rate."),
          f"taxing a line for a tax-exempt customer warns ({warning[:60]})")
    # The save charges an exempt customer no tax, so the form shows none: the figures are the ones that would be stored.
    exempt_tax = js(wd, "return [$('[data-line=\"0\"] input[name=line_tax]').value, $('[data-test=editor-tax]').textContent.trim()];")
    check(exempt_tax == ["0", "$0.00"], f"the exempt customer's rated line carries no tax ({exempt_tax})")
    screenshot(wd, shots, "invoice-form-refused", "invoice-form")
    check(len(ok(invoke(wd, "get_invoices", {"filter": {"per_page": 10}}), "get_invoices")) == 1, "nothing was saved")

    # --- the draft's page ----------------------------------------------------
    open_page(wd, invoice_id)
    has = lambda t: js(wd, f"return !!$('[data-test={t}]');")  # noqa: E731
    check(text_of(wd, "[data-test=invoice-status]") == "Draft", "the new invoice is a draft")
    check(has("mark-sent") and has("record-payment") and not has("write-off"),
          "a draft shows Mark Sent and Record Payment but not Write Off")
    js(wd, "$('[data-test=mark-sent]').click();")
    refresh_page(wd, "the sent status", "return $('[data-test=invoice-status]').textContent.trim() === 'Sent';")
    check(has("write-off") and not has("mark-sent"), "a sent invoice offers Write Off and no Mark Sent")

    # --- a partial payment to the bank ----------------------------------------
    js(wd, "$('[data-test=record-payment]').click();")
    settle(wd, "return !!$('[data-test=record-payment-dialog]');", "the payment dialog")
    start = js(wd, "return $('input[name=payment_amount]').value;")
    check(start == "311.03", f"the payment starts at the balance due ({start})")
    js(wd, "fill($('input[name=payment_amount]'), '100'); choose($('select[name=deposit_target]'), 'Operating Checking');"
           "fill($('input[name=reference_number]'), '1042');")
    screenshot(wd, shots, "record-payment-dialog", "invoice-detail")
    js(wd, "$('[data-test=record-payment-submit]').click();")
    settle(wd, "return !$('[data-test=record-payment-dialog]') && $$('[data-test=payments] tbody tr').length === 1;", "the payment in the history")
    prow = js(wd, "return [...$('[data-test=payments] tbody tr').cells].map(c => c.textContent.trim());")
    check(prow[2] == "1042" and prow[4] == "$100.00", f"Payment History lists the payment ({prow})")
    refresh_page(wd, "the lower balance", "return $('[data-test=balance-due]').textContent.trim() === '$211.03';")
    check(True, "the Balance Due is $211.03")
    screenshot(wd, shots, "invoice-page", "invoice-detail")

    # --- write off the rest -----------------------------------------------------
    js(wd, "$('[data-test=write-off]').click();")
    settle(wd, "return !!$('[data-test=write-off-dialog]');", "the write-off dialog")
    check(js(wd, "return $('input[name=write_off_amount]').value;") == "211.03", "the write-off starts at what is still owed")
    js(wd, "fill($('input[name=write_off_reason]'), 'Out of business');")
    screenshot(wd, shots, "write-off-dialog", "invoice-detail")
    js(wd, "$('[data-test=write-off-submit]').click();")
    refresh_page(wd, "the paid status", "return !$('[data-test=write-off-dialog]') && $('[data-test=invoice-status]').textContent.trim() === 'Paid';")
    check(has("written-off"), "the credits list a \"Written off\" row")
    check(not has("record-payment") and not has("write-off"), "a paid invoice shows no Record Payment or Write Off")

    # --- the print view of the paid invoice ---------------------------------------
    js(wd, "$('[data-test=print]').click();")
    try:
        said = take_message(wd, timeout=3)
        print(f"     print said: {said}")
    except HarnessError:
        pass
    check(js(wd, EMULATE_PRINT) > 0, "the page has print rules")
    shown = js(wd, """
const screenPart = $('[data-view=invoice-detail] .screen-only');
const template = $('[data-test=invoice-print]');
const r = template.getBoundingClientRect();
return [getComputedStyle(screenPart).display, r.left >= 0 && r.width > 0, $('[data-test=print-status]')?.textContent.trim() ?? null];
""")
    check(shown[0] == "none" and shown[1] is True, f"printing hides the screen part and shows the template ({shown})")
    check(shown[2] == "PAID", f"the printed paid invoice says PAID ({shown[2]})")
    printed_bill_to = text_of(wd, "[data-test=print-bill-to]")
    check(printed_bill_to is not None and "Harbor Books" in printed_bill_to and "Attn: Ann Lee" in printed_bill_to
          and "Albany, NY, 12207" in printed_bill_to and "US" not in printed_bill_to.replace("Harbor", ""),
          f"the bill-to block prints the customer with Attn and no US country ({printed_bill_to})")
    screenshot(wd, shots, "invoice-print", "invoice-detail")
    js(wd, "$('#e2e-print').remove();")

    # --- reverse the write-off ---------------------------------------------------
    js(wd, "$('[data-test=reverse-write-off]').click();")
    asked = take_message(wd)
    check(asked.startswith("Reverse the $211.03 write-off? The invoice is owed again"), f"the reversal asks first ({asked})")
    refresh_page(wd, "the owed balance", "return $('[data-test=balance-due]').textContent.trim() === '$211.03';")
    check(has("record-payment") and has("write-off"), "after the reversal the invoice is owed again")

    # --- a returned check with a customer fee ------------------------------------
    js(wd, "$('[data-test=returned-check]').click();")
    settle(wd, "return !!$('[data-test=return-check-dialog]') && $$('select[name=fee_account] option').length > 1;", "the returned-check dialog")
    js(wd, "fill($('input[name=bank_fee]'), '12'); fill($('input[name=customer_fee]'), '25');")
    chosen = js(wd, "const s = $('select[name=fee_account]'); return s.selectedOptions[0].textContent.trim();")
    check(chosen == "6700 - Bank Fees", f"the fee account is preselected by name ({chosen})")
    note = text_of(wd, "[data-test=customer-fee-note]")
    check(note == "Billed on a new invoice for $25.00, to Other Income.", f"the customer fee is explained ({note})")
    screenshot(wd, shots, "returned-check-dialog", "invoice-detail")
    js(wd, "$('[data-test=record-return]').click();")
    said = take_message(wd, timeout=15)
    check(said.startswith("The returned-check fee was billed on invoice ") and said.endswith("."), f"the alert names the fee invoice ({said})")
    fee_number = said[len("The returned-check fee was billed on invoice "):-1]
    refresh_page(wd, "the returned payment", "return !!$('[data-test=returned-tag]');")
    check(True, "the payment shows \"Returned\"")
    check(text_of(wd, "[data-test=balance-due]") == "$311.03", "the returned payment is owed again")
    js(wd, "$('[data-test=undo-return]').click();")
    asked = take_message(wd)
    check(asked.startswith("Undo this return?"), f"undo asks first ({asked})")
    refresh_page(wd, "the payment back", "return !$('[data-test=returned-tag]') && $('[data-test=balance-due]').textContent.trim() === '$211.03';")
    check(True, "\"Undo return\" puts the payment back")

    # --- void: the invoice and the fee invoice ----------------------------------
    js(wd, "$('[data-test=void-invoice]').click();")
    asked = take_message(wd)
    check(asked.startswith("This invoice has $100.00 in payments recorded."), f"voiding with payments asks the refund question ({asked})")
    refresh_page(wd, "the void invoice", "return $('[data-test=invoice-number]').textContent.trim().split(/\\s/)[0].endsWith('-VOID');")
    check(True, "the voided number ends in -VOID")
    check(js(wd, "return $$('[data-test=reversed-by-void]').length >= 1;") is True, "the payments show \"Reversed by void\"")
    check(not has("record-payment") and not has("void-invoice"), "a void invoice offers no payment or void")
    screenshot(wd, shots, "invoice-void", "invoice-detail")
    fee = next((i for i in ok(invoke(wd, "get_invoices", {"filter": {"search": fee_number, "per_page": 10}}), "get_invoices")
                if i["invoice_number"] == fee_number), None)
    check(fee is not None and abs(fee["total"] - 25) < 0.005, f"the fee invoice is for $25.00 ({fee})")
    if fee:
        open_page(wd, fee["id"])
        js(wd, "$('[data-test=void-invoice]').click();")
        asked = take_message(wd)
        check(asked.startswith("Void this invoice?"), f"voiding an unpaid invoice asks the short question ({asked})")
        refresh_page(wd, "the void fee invoice", "return $('[data-test=invoice-status]').textContent.trim() === 'Void';")
    ar_after = receivables(wd)
    check(ar_after == ar_before, f"1100 in the trial balance is back to where it was ({ar_before} -> {ar_after})")

    # --- the list hides void invoices unless asked ----------------------------------
    goto(wd, "/invoices", "invoices")
    js(wd, "$('input[name=show_voided]').click();")
    settle(wd, "return $$('[data-invoice]').length === 2;", "the voided rows")
    heading = text_of(wd, "[data-test=invoice-count]")
    check(heading == "2 invoices | Outstanding: $0.00", f"\"Show voided\" shows the two void invoices, owing nothing ({heading})")
    js(wd, "$('input[name=show_voided]').click();")
    settle(wd, "return $$('[data-invoice]').length === 0;", "the voided rows hidden")
    check(text_of(wd, "[data-test=invoice-count]") == "0 invoices | Outstanding: $0.00" and bool(js(wd, "return !!byText('td', 'No invoices found');")),
          "without \"Show voided\" the void invoices are hidden")

    taxable_item_on_an_invoice(wd, shots)
    discounted_lines_show_what_is_stored(wd, shots)
    default_rate_on_new_invoices(wd, shots)
    unreported_tax_in_the_report(wd, shots)
    freight_tax_before_the_save(wd, shots)


def taxable_item_on_an_invoice(wd, shots):
    """A taxable product picked for a customer taxed at 5.5 % is charged the customer's tax, on the books once sent."""
    juris = ok(invoke(wd, "create_tax_jurisdiction", {"jurisdiction": {
        "name": "State Five", "jurisdiction_type": "state", "state_code": "NY", "tax_rate": 5.5, "is_active": True,
        "filing_frequency": "monthly", "freight_taxable": False}}), "create_tax_jurisdiction")
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "State Five Tax", "rate": 5.5, "jurisdiction_id": juris,
                                               "is_active": True}}), "create_tax_rate (5.5 %)")
    rate_id = next(r["id"] for r in ok(invoke(wd, "get_tax_rates", {}), "get_tax_rates") if r["name"] == "State Five Tax")
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Lamp Buyers", "tax_rate_id": rate_id, "is_active": True}}),
       "create_customer (taxed at 5.5 %)")
    ok(invoke(wd, "create_product", {"product": {"name": "Desk Lamp", "sku": "LAMP-1", "unit_price": 40, "is_taxable": True,
                                                 "track_inventory": False, "is_active": True}}), "create_product (taxable)")
    goto(wd, "/invoices/new", "invoice-form")
    pick_party(wd, "customer_id", "Lamp Buyers")
    settle(wd, "return $('select[name=tax_rate_id]').selectedOptions[0].textContent.includes('State Five Tax');",
           "the customer's jurisdiction on the invoice")
    js(wd, "$('[data-test=add-item]').click();")
    settle(wd, "return $$('[data-line]').length === 1;", "the invoice line")
    js(wd, "$('[data-test=item-button-0]').click();")
    settle(wd, "return !!$('[data-test=item-picker]');", "the item picker")
    js(wd, "byText('.picker-tabs button', 'Products').click();")
    settle(wd, "return $$('.picker-row').some(r => r.textContent.includes('Desk Lamp'));", "the products tab")
    js(wd, "$$('.picker-row').find(r => r.textContent.includes('Desk Lamp')).click();")
    line = settle(wd, """const row = $('[data-line="0"]');
return row && $('input[name=line_tax]', row).value === '2.2'
  ? [$('select[name=line_tax_rate]', row).selectedOptions[0].textContent.trim(), $('input[name=line_tax]', row).value] : null;""",
                  "the line taxed at the customer's rate")
    check(line[0].startswith("State Five Tax"), f"the picked taxable product takes the customer's rate ({line})")
    summary = [text_of(wd, "[data-test=editor-subtotal]"), text_of(wd, "[data-test=editor-tax]"), text_of(wd, "[data-test=editor-total]")]
    check(summary == ["$40.00", "$2.20", "$42.20"], f"the invoice charges 5.5 % on the lamp ({summary})")
    screenshot(wd, shots, "invoice-form-taxable-item", "invoice-form")
    js(wd, "$('[data-test=save-invoice]').click();")
    settle(wd, "return !!$('[data-test=draft-mark-sent]');", "the saved draft's notice", timeout=15)
    js(wd, "$('[data-test=draft-mark-sent]').click();")
    settle(wd, "return !$('[data-test=draft-saved]') && $$('[data-invoice]').some(r => r.textContent.includes('Lamp Buyers') && r.textContent.includes('Sent'));",
           "the invoice sent from the list", timeout=15)
    stored = next(i for i in ok(invoke(wd, "get_invoices", {"filter": {"per_page": 50}}), "get_invoices") if i["customer_name"] == "Lamp Buyers")
    check(abs(stored["total"] - 42.20) < 0.005, f"the stored invoice totals 42.20 ({stored['total']})")
    today = datetime.date.today().isoformat()
    report = ok(invoke(wd, "get_sales_tax_report", {"periodStart": today[:8] + "01", "periodEnd": today}), "get_sales_tax_report")
    five = next((j for j in report["jurisdictions"] if j["jurisdiction_name"] == "State Five"), None)
    check(five is not None and abs(five["total_taxable_sales"] - 40) < 0.005 and abs(five["total_tax_collected"] - 2.20) < 0.005,
          f"the sales tax report counts 40.00 taxable and 2.20 collected ({five})")

def discounted_lines_show_what_is_stored(wd, shots):
    """Discounted lines, one of a few cents and one of seven figures: the form taxes each line's net to cents, as the
    save does, so the figures shown are the stored ones and the save takes them."""
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "City Tax", "rate": 8.25, "is_active": True, "jurisdiction_id": rate_jurisdiction(wd)}}), "create_tax_rate (8.25 %)")
    goto(wd, "/invoices/new", "invoice-form")
    fill_new_invoice(wd, "Harbor Books", [
        (None, "Binding", "1", "1.01", "City Tax"),
        (None, "Shelving, whole branch", "12", "104210.75", "City Tax"),
    ])
    js(wd, "for (const i of [0, 1]) fill($(`[data-line=\"${i}\"] input[name=line_discount]`), i === 0 ? '10' : '12.5');")
    shown = settle(wd, """const t = (i) => $(`[data-line="${i}"] input[name=line_tax]`).value;
return t(0) === '0.08' && t(1) === '90272.56'
  ? [t(0), t(1), ...['subtotal', 'tax', 'total'].map(k => $(`[data-test=editor-${k}]`).textContent.trim())] : null;""",
                   "the discounted lines' tax")
    check(shown == ["0.08", "90272.56", "$1,094,213.79", "$90,272.64", "$1,184,486.43"],
          f"each line is taxed on its net to cents ({shown})")
    js(wd, "$('[data-test=save-invoice]').click();")
    settle(wd, "return !!$('[data-test=draft-saved]');", "the saved draft's notice", timeout=15)
    listed = next(i for i in ok(invoke(wd, "get_invoices", {"filter": {"per_page": 100}}), "get_invoices")
                  if abs(i["total"] - 1184486.43) < 0.005)
    stored = ok(invoke(wd, "get_invoice", {"id": listed["id"]}), "get_invoice (discounted lines)")
    taxes = [round(l["tax_amount"], 2) for l in stored["line_items"]]
    check(taxes == [0.08, 90272.56] and abs(stored["subtotal"] - 1094213.79) < 0.005 and abs(stored["tax_amount"] - 90272.64) < 0.005,
          f"the stored invoice holds the figures the form showed ({taxes}, {stored['subtotal']}, {stored['tax_amount']})")


def new_invoice_with_product(wd, customer, product):
    """Opens a new invoice for `customer` and picks `product` for its one line from the Products tab."""
    goto(wd, "/invoices/new", "invoice-form")
    pick_party(wd, "customer_id", customer)
    js(wd, "$('[data-test=add-item]').click();")
    settle(wd, "return $$('[data-line]').length === 1;", "the invoice line")
    js(wd, "$('[data-test=item-button-0]').click();")
    settle(wd, "return !!$('[data-test=item-picker]');", "the item picker")
    js(wd, "byText('.picker-tabs button', 'Products').click();")
    settle(wd, "return $$('.picker-row').some(r => r.textContent.includes(arguments[0]));".replace("arguments[0]", repr(product)),
           "the products tab")
    js(wd, "$$('.picker-row').find(r => r.textContent.includes(arguments[0])).click();", product)
    settle(wd, "return !$('[data-test=item-picker]') && $('[data-line=\"0\"] input[name=line_description]').value !== '';",
           "the picked product on the line")


# The line's rate and tax, the editor's three figures and the untaxed-lines notice (null when none).
LINE_TAX = """const row = $('[data-line="0"]'); const n = $('[data-test=untaxed-lines]');
return [$('select[name=line_tax_rate]', row).selectedOptions[0].textContent.trim(), $('input[name=line_tax]', row).value,
  ...['subtotal', 'tax', 'total'].map(k => $(`[data-test=editor-${k}]`).textContent.trim()), n ? n.textContent.trim() : null];"""


def default_rate_on_new_invoices(wd, shots):
    """The rate chain on the invoice form: with no rate that applies a taxable product goes out untaxed and the form
    says so; a default 5.5 % rate then taxes it, on "Use the default" for a customer without a rate, on screen before
    saving and in the stored invoice; a tax-exempt customer stays untaxed."""
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Corner Cafe", "is_active": True}}), "create_customer (no rate)")
    ok(invoke(wd, "create_product", {"product": {"name": "Wedding Cake", "sku": "CAKE-1", "unit_price": 170, "is_taxable": True,
                                                 "track_inventory": False, "is_active": True}}), "create_product (taxable cake)")
    untaxed = ["No tax", "0", "$170.00", "$0.00", "$170.00", "1 taxable line carries no sales tax."]

    new_invoice_with_product(wd, "Corner Cafe", "Wedding Cake")
    shown = settle(wd, LINE_TAX.replace("return [", "return $('[data-test=untaxed-lines]') && [", 1), "the untaxed-lines notice")
    check(shown == untaxed, f"with no rate that applies the cake goes out untaxed and the form says so ({shown})")
    screenshot(wd, shots, "invoice-form-untaxed-notice", "invoice-form")

    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "Bakery Sales Tax", "rate": 5.5, "is_default": True, "is_active": True, "jurisdiction_id": rate_jurisdiction(wd)}}),
       "create_tax_rate (default 5.5 %)")
    default_id = next(r["id"] for r in ok(invoke(wd, "get_tax_rates", {}), "get_tax_rates") if r["name"] == "Bakery Sales Tax")
    new_invoice_with_product(wd, "Corner Cafe", "Wedding Cake")
    shown = settle(wd, LINE_TAX.replace("return [", "return $('[data-line=\"0\"] input[name=line_tax]').value === '9.35' && [", 1),
                   "the cake taxed at the default rate")
    check(shown == ["Bakery Sales Tax (5.5%)", "9.35", "$170.00", "$9.35", "$179.35", None],
          f"before saving, the cake on \"Use the default\" is taxed at the default 5.5 % ({shown})")
    jurisdiction = js(wd, "return $('select[name=tax_rate_id]').selectedOptions[0].textContent.trim();")
    check(jurisdiction == "Use the default", f"the invoice's jurisdiction is \"Use the default\" ({jurisdiction})")
    screenshot(wd, shots, "invoice-form-default-rate", "invoice-form")
    js(wd, "$('[data-test=save-invoice]').click();")
    settle(wd, "return !!$('[data-test=draft-saved]');", "the saved draft's notice", timeout=15)
    listed = next(i for i in ok(invoke(wd, "get_invoices", {"filter": {"per_page": 100}}), "get_invoices")
                  if i["customer_name"] == "Corner Cafe")
    stored = ok(invoke(wd, "get_invoice", {"id": listed["id"]}), "get_invoice (Corner Cafe)")
    line = stored["line_items"][0]
    check(abs(stored["tax_amount"] - 9.35) < 0.005 and abs(stored["total"] - 179.35) < 0.005
          and line.get("tax_rate_id") == default_id and abs(line["tax_amount"] - 9.35) < 0.005,
          f"the stored invoice is taxed at the default rate ({stored['tax_amount']}, {stored['total']}, {line.get('tax_rate_id')})")

    new_invoice_with_product(wd, "Pine School", "Wedding Cake")
    shown = settle(wd, LINE_TAX.replace("return [", "return $('[data-test=untaxed-lines]') && [", 1), "the tax-exempt customer's line")
    check(shown[:5] == untaxed[:5] and shown[5] == "1 taxable line carries no sales tax. The customer is marked tax exempt.",
          f"a tax-exempt customer stays untaxed, and the notice says why ({shown})")


SANDBOX = {}


def environment(sandbox, env):
    """Notes the sandbox's data folder, where the company file is."""
    SANDBOX["data"] = sandbox.data_home


def company_db():
    """The company file the program opened in the test's data folder."""
    files = [f for f in glob.glob(os.path.join(SANDBOX["data"], "**", "*"), recursive=True)
             if os.path.isfile(f) and open(f, "rb").read(16) == b"SQLite format 3\x00"]
    return next(f for f in files if "tax_rates" in str(sqlite3.connect(f).execute(
        "SELECT group_concat(name) FROM sqlite_master WHERE type='table'").fetchone()[0]))


def unreported_tax_in_the_report(wd, shots):
    """Tax on a rate without a jurisdiction is named under the Sales Tax Report's table and shown, with its amount,
    on the Tax Rates tab, where giving the rate a jurisdiction brings its tax into that jurisdiction's line."""
    # Every save of a rate gives it a jurisdiction now: a rate without one is what older books hold.
    with sqlite3.connect(company_db()) as db:
        db.execute("INSERT INTO tax_rates (name, rate, is_default, is_active) VALUES ('Austin Sales Tax', 6.2, 0, 1)")
    austin = next(r["id"] for r in ok(invoke(wd, "get_tax_rates", {}), "get_tax_rates") if r["name"] == "Austin Sales Tax")
    diner = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Austin Diner", "is_active": True}}), "create_customer")
    today = datetime.date.today()
    ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": diner["id"] if isinstance(diner, dict) else diner, "invoice_date": today.isoformat(),
        "due_date": (today + datetime.timedelta(days=30)).isoformat(), "status": "sent", "tax_rate_id": austin,
        "line_items": [{"description": "Catering tray", "quantity": 1, "unit_price": 40, "tax_rate_id": austin,
                        "tax_amount": 2.48}]}}), "create_invoice (Austin rate)")
    goto(wd, "/reports/sales-tax", "sales-tax-report")
    note = settle(wd, "const p = $('[data-test=unreported-tax]'); return p ? p.textContent.trim() : null;",
                  "the unreported-tax line", timeout=15)
    check(note == "$2.48 of sales tax used the rate \"Austin Sales Tax\", which has no jurisdiction, so it is in Tax Collected "
                  "but in no jurisdiction's line or return. "
                  "Give the rate a jurisdiction under Settings → Tax Rates.",
          f"the report names the tax on the rate without a jurisdiction ({note})")
    screenshot(wd, shots, "sales-tax-unreported", "sales-tax-report")

    goto(wd, "/settings?tab=taxes", "settings")
    notice = settle(wd, "const n = $('[data-rate=\"Austin Sales Tax\"] [data-test=unreported-rate]'); "
                        "return n && n.textContent.includes('$') ? n.textContent.trim() : null;",
                    "the Tax Rates tab's notice on the rate", timeout=15)
    check(notice == "Reports to no jurisdiction: $2.48 of sales tax on the books is in the Sales Tax Report's Tax "
                    "Collected but in no return. Edit the rate and choose its jurisdiction — its past sales go with it.",
          f"the Tax Rates tab shows the tax the rate holds and where to fix it ({notice})")
    others = js(wd, "return $$('[data-test=unreported-rate]').length;")
    check(others == 1, f"only the rate without a jurisdiction is marked ({others})")
    screenshot(wd, shots, "tax-rates-unreported", "settings")
    js(wd, "byText('[data-rate=\"Austin Sales Tax\"] button', 'Edit').click();")
    settle(wd, "return !!$('[data-test=tax-rate-dialog]');", "the Edit Tax Rate dialog")
    chosen = js(wd, "const s = $('[data-test=tax-jurisdiction]'); return s.selectedOptions[0].textContent.trim();")
    js(wd, "$('[data-test=save-tax-rate]').click();")
    settle(wd, "return !$('[data-test=tax-rate-dialog]') && !$('[data-test=unreported-rate]');",
           "the rate saved with a jurisdiction", timeout=15)
    row = js(wd, "return [...$('[data-rate=\"Austin Sales Tax\"]').cells].map(c => c.textContent.trim());")
    check(row[2] == chosen, f"the rate now reports to the jurisdiction the dialog offered ({row[2]}, {chosen})")
    left = ok(invoke(wd, "get_unreported_tax_rates", {}), "get_unreported_tax_rates")
    check(left == [], f"no rate reports nowhere now ({left})")
    goto(wd, "/reports/sales-tax", "sales-tax-report")
    line = settle(wd, f"const r = $('[data-line=\"{chosen}\"]'); "
                      "return r && !$('[data-test=unreported-tax]') ? [...r.cells].map(c => c.textContent.trim()) : null;",
                  "the jurisdiction's line with the rate's past sale", timeout=15)
    check("$2.48" in line, f"the rate's past tax is in its jurisdiction's line, and no longer unreported ({line})")

    # An active jurisdiction nothing was sold in has its row of zeros, to file a zero return from; untaxed
    # sales of no jurisdiction are a row named for what they are.
    ok(invoke(wd, "create_tax_jurisdiction", {"jurisdiction": {
        "name": "Quiet County", "jurisdiction_type": "county", "state_code": "NY", "tax_rate": 0, "is_active": True,
        "filing_frequency": "quarterly", "freight_taxable": False}}), "create_tax_jurisdiction (no sales)")
    goto(wd, "/reports/sales-tax", "sales-tax-report")
    quiet = settle(wd, "const r = $('[data-line=\"Quiet County\"]'); return r ? [...r.cells].map(c => c.textContent.trim()) : null;",
                   "the row of the jurisdiction without sales", timeout=15)
    money_cells = [c for c in quiet if c.startswith("$")]
    check(money_cells and all(c == "$0.00" for c in money_cells), f"the jurisdiction without sales has its row of zeros ({quiet})")
    other = js(wd, "return $('[data-test=other-sales]')?.dataset.line ?? null;")
    check(other is None or other in ("Untaxed sales (in no jurisdiction)",
                                     "Sales in no active jurisdiction (untaxed, or taxed at a rate none reports)"),
          f"the sales of no jurisdiction are named for what they are ({other})")



# The editor's figures below the lines: discount, freight, tax and total (null for a row not shown).
DOCUMENT_FIGURES = """return ['discount', 'freight', 'tax', 'total'].map(k => { const d = $(`[data-test=editor-${k}]`);
  return d ? d.textContent.trim() : null; });"""


def freight_tax_before_the_save(wd, shots):
    """Freight where the jurisdiction taxes delivery: the form shows its tax in the tax and total before the save, and
    the save stores exactly those figures; a tax-exempt customer's freight is untaxed on screen as in the books."""
    juris = ok(invoke(wd, "create_tax_jurisdiction", {"jurisdiction": {
        "name": "Harbor State", "jurisdiction_type": "state", "state_code": "NJ", "tax_rate": 6.25, "is_active": True,
        "filing_frequency": "monthly", "freight_taxable": True}}), "create_tax_jurisdiction (freight taxed)")
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "Harbor Freight Tax", "rate": 6.25, "jurisdiction_id": juris,
                                               "is_active": True}}), "create_tax_rate (6.25 %, freight taxed)")
    rate_id = next(r["id"] for r in ok(invoke(wd, "get_tax_rates", {}), "get_tax_rates") if r["name"] == "Harbor Freight Tax")
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Dock Supply", "tax_rate_id": rate_id, "is_active": True}}),
       "create_customer (freight taxed)")
    goto(wd, "/invoices/new", "invoice-form")
    fill_new_invoice(wd, "Dock Supply", [(None, "Crates", "3", "33.33", "Harbor Freight Tax")])
    settle(wd, "return $('select[name=tax_rate_id]').selectedOptions[0].textContent.includes('Harbor Freight Tax');",
           "the customer's rate on the invoice")
    js(wd, "fill($('input[name=discount_percent]'), '10'); fill($('input[name=freight_amount]'), '19.99');")
    # 99.99 less 10.00, freight 19.99; tax 5.62 on the line's 89.99 after its share of the discount, and 1.25 on
    # the freight.
    want = ["-$10.00", "$19.99", "$6.87", "$116.85"]
    shown = settle(wd, f"const f = (() => {{ {DOCUMENT_FIGURES} }})(); return f[1] !== null && f[2] !== '$6.25' ? f : null;",
                   "the freight and its tax in the form's figures", timeout=10)
    check(shown == want, f"before the save the form shows the freight's tax in its tax and total ({shown})")
    screenshot(wd, shots, "invoice-form-freight-tax", "invoice-form")

    # The tax-exempt customer: the same figures without any tax.
    pick_party(wd, "customer_id", "Pine School")
    exempt = settle(wd, f"const f = (() => {{ {DOCUMENT_FIGURES} }})(); return f[2] === '$0.00' ? f : null;",
                    "the exempt customer's figures", timeout=10)
    check(exempt == ["-$10.00", "$19.99", "$0.00", "$109.98"], f"a tax-exempt customer's freight is untaxed ({exempt})")
    pick_party(wd, "customer_id", "Dock Supply")
    shown = settle(wd, f"const f = (() => {{ {DOCUMENT_FIGURES} }})(); return f[2] === {want[2]!r} ? f : null;",
                   "the freight taxed again", timeout=10)
    check(shown == want, f"back to the taxed customer the freight is taxed again ({shown})")

    js(wd, "$('[data-test=save-invoice]').click();")
    settle(wd, "return !!$('[data-test=draft-saved]');", "the saved draft's notice", timeout=15)
    listed = next(i for i in ok(invoke(wd, "get_invoices", {"filter": {"per_page": 100}}), "get_invoices")
                  if i["customer_name"] == "Dock Supply")
    stored = ok(invoke(wd, "get_invoice", {"id": listed["id"]}), "get_invoice (freight taxed)")
    figures = [round(stored[k], 2) for k in ("discount_amount", "freight_amount", "tax_amount", "total")]
    check(figures == [10.00, 19.99, 6.87, 116.85],
          f"the stored invoice holds the discount, freight, tax and total the form showed ({figures})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
