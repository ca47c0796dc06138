"""End-to-end test of the recurring invoice screens and the settings screen.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the screens the way a person would, reading every check back from the
page (set-up data is made through the commands):
- recurring invoices: a schedule of 2 x 50.00 and 1 x 25.00 with a 10 %
  discount and an 8 % rate shows Total $121.50 on the form (each line taxed on
  its amount less its share of the discount); its detail's preview shows
  Subtotal $125.00, Discount -$12.50, Tax $9.00 and Total $121.50; "Generate
  Now" shows "Invoice Generated!" with the new number, and the invoice screen
  (when it is built) shows that invoice's total $121.50;
- settings: a blank "Total label" comes back as "Total"; changing the entity
  type from LLC to Non-profit asks "Change the entity type?", declining keeps
  LLC, accepting saves Non-profit; "Set up" lists the six renames and a
  second "Set up" says there is nothing to change; with late fees on at 1.5 %
  and an overdue invoice of 200.00, "Apply Late Fees Now" charges $3.00 (when
  the program has the late-fee commands);
- the rate chain on a template: with a default 5.5 % rate, a customer without
  a rate, "Use the default", a taxable product and a service that isn't
  taxable, the form, the preview and the made invoice tax the product alone
  ($9.35) and the made invoice keeps the service.
A screenshot of each view is saved in the given folder.

    python3 receivables_settings_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (rate_jurisdiction, answer_question, check, goto, invoke, js, main, ok, pick_party, screenshot,  # noqa: E402
                     settle, take_message, text_of, wait_until)


def money(text):
    """A shown amount with the minus sign written one way."""
    return (text or "").replace("\u2212", "-")


def recurring_invoices(wd, shots):
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbor Dental"}}), "a customer")
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "County tax", "rate": 8, "jurisdiction_id": rate_jurisdiction(wd)}}), "an 8 % tax rate")

    goto(wd, "/recurring-invoices/new", "recurring-invoice-form")
    check(js(wd, "return document.title;") == "New Recurring Invoice - Quorvane", "the form has its page title")
    settle(wd, "return $$('select[name=tax_rate_id] option').length > 1;", "the tax rates")
    pick_party(wd, "customer_id", "Harbor Dental")
    js(wd, "$('[data-test=add-line]').click();")
    settle(wd, "return $$('[data-line]').length === 2;", "the second line")
    js(wd, """
const fillLine = (i, d, q, p) => {
  const row = $(`[data-line="${i}"]`);
  fill($('input[name=line_description]', row), d); fill($('input[name=line_quantity]', row), q); fill($('input[name=line_price]', row), p);
};
fillLine(0, 'Monthly cleaning plan', '2', '50'); fillLine(1, 'Records storage', '1', '25');
fill($('input[name=discount_percent]'), '10');
choose($('select[name=tax_rate_id]'), 'County tax');
fill($('textarea[name=notes]'), 'Thank you for your business.');
""")
    totals = js(wd, "return ['subtotal', 'discount', 'tax', 'total'].map(k => { const e = $(`[data-test=form-totals] [data-test=${k}]`); return e ? e.textContent.trim() : null; });")
    check([money(t) for t in totals] == ["$125.00", "-$12.50", "$9.00", "$121.50"],
          f"the form shows Subtotal $125.00, Discount -$12.50, Tax $9.00, Total $121.50 ({totals})")
    screenshot(wd, shots, "recurring-invoice-form", "recurring-invoice-form")
    js(wd, "$('[data-test=save-recurring]').click();")
    settle(wd, "return !!$('[data-view=recurring-invoices]') && !!$('[data-test=recurring-table] tbody tr');", "the saved schedule in the list")
    row = js(wd, "return [...$('[data-test=recurring-table] tbody tr').cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim());")
    check(row[0] == "Harbor Dental" and row[1] == "Monthly" and row[2].endswith("Due") and row[3] == "—" and row[4] == "Active",
          f"the list shows the schedule, monthly, due today, never run, active ({row})")
    band = text_of(wd, "[data-test=due-band]")
    check(band is not None and band.startswith("1 recurring invoice(s) due"), f"the due band counts it ({band})")
    screenshot(wd, shots, "recurring-invoices", "recurring-invoices")

    js(wd, "$('[data-test=recurring-table] tbody tr a').click();")
    settle(wd, "return !!$('[data-view=recurring-invoice-detail]') && !!$('[data-test=preview-total]');", "the detail's preview")
    preview = js(wd, "return ['subtotal', 'discount', 'tax', 'total'].map(k => { const r = $(`[data-test=preview-${k}]`); return r ? [...r.cells].map(c => c.textContent.trim()) : null; });")
    check([[p[0], money(p[1])] for p in preview if p] == [["Subtotal", "$125.00"], ["Discount", "-$12.50"], ["Tax", "$9.00"], ["Total", "$121.50"]],
          f"the preview shows Subtotal $125.00, Discount -$12.50, Tax $9.00, Total $121.50 ({preview})")
    facts = js(wd, "return Object.fromEntries($$('[data-test=schedule] dt').map(t => [t.textContent.trim(), t.nextElementSibling.textContent.replace(/\\s+/g, ' ').trim()]));")
    check(facts.get("Frequency") == "Monthly" and facts.get("Next Invoice Date", "").endswith("Due") and facts.get("Auto-send") == "No",
          f"the schedule card reads monthly, due, no auto-send ({facts})")
    amount = text_of(wd, "[data-test=invoice-amount] .amount-big")
    check(amount == "$121.50", f"the amount card shows $121.50 per invoice ({amount})")
    screenshot(wd, shots, "recurring-invoice-detail", "recurring-invoice-detail")

    js(wd, "$('[data-test=generate-now]').click();")
    question = take_message(wd)
    check(question == "Generate an invoice from this recurring invoice now?", f"generating asks first ({question})")
    box = settle(wd, "const b = $('[data-test=generated]'); return b ? b.textContent.replace(/\\s+/g, ' ').trim() : null;", "the generated box")
    number = text_of(wd, "[data-test=generated-link]")
    check(box.startswith("Invoice Generated!") and f"{number} was created for Harbor Dental" in box and number.startswith("INV-"),
          f"the box names the new invoice ({box})")
    settle(wd, "return !$('[data-test=due-tag]');", "the next run moved on")
    screenshot(wd, shots, "recurring-invoice-generated", "recurring-invoice-detail")
    invoice_id = js(wd, "return $('[data-test=generated-link]').getAttribute('href').split('/').pop();")

    # --- editing reads the stored template back and saves the change ------
    js(wd, "$('[data-test=edit]').click();")
    settle(wd, "return !!$('[data-view=recurring-invoice-form]') && $$('[data-line]').length === 2 && $('input[name=line_description]').value !== '';",
           "the stored schedule in the form")
    kept = js(wd, "return [$('h1').textContent.trim(), $$('input[name=line_description]').map(i => i.value), $('input[name=discount_percent]').value, $('[data-test=form-totals] [data-test=total]').textContent.trim()];")
    check(kept == ["Edit Recurring Invoice", ["Monthly cleaning plan", "Records storage"], "10", "$121.50"],
          f"the edit form holds the stored lines, discount and rate ({kept})")
    js(wd, "fill($('input[name=interval_count]'), '3'); $('[data-test=save-recurring]').click();")
    settle(wd, "return !!$('[data-view=recurring-invoices]') && !!$('[data-test=recurring-table] tbody tr');", "the list after the update")
    frequency = js(wd, "return $('[data-test=recurring-table] tbody tr').cells[1].textContent.trim();")
    check(frequency == "Every 3 months", f"the updated schedule reads Every 3 months ({frequency})")

    wd.navigate(f"quorvane://localhost/invoices/{invoice_id}")
    time.sleep(1.0)
    if js(wd, "return document.title;") == "Invoice Details - Quorvane":
        shown = wait_until("the invoice's total", lambda: js(wd, "return document.body.textContent.includes('$121.50');"), 15)
        check(shown, "the generated invoice's screen shows its total $121.50")
    else:
        print("skip the invoice screen is not built in this program yet: the generated invoice's total is not read there")


def recurring_default_rate(wd, shots):
    """A template on "Use the default" for a customer without a rate: its taxable product is taxed at the default
    5.5 % on the form, in the preview and in the invoice it makes; its service that isn't taxable stays untaxed
    and keeps its service on the made invoice."""
    ok(invoke(wd, "create_tax_rate", {"rate": {"name": "Bakery Sales Tax", "rate": 5.5, "is_default": True, "is_active": True, "jurisdiction_id": rate_jurisdiction(wd)}}),
       "create_tax_rate (default 5.5 %)")
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Corner Cafe", "is_active": True}}), "create_customer (no rate)")
    ok(invoke(wd, "create_product", {"product": {"name": "Wedding Cake", "sku": "CAKE-1", "unit_price": 170, "is_taxable": True,
                                                 "track_inventory": False, "is_active": True}}), "create_product (taxable cake)")
    ok(invoke(wd, "create_service", {"service": {"name": "Menu Planning", "default_price": 80, "is_taxable": False,
                                                 "is_active": True}}), "create_service (not taxable)")
    goto(wd, "/recurring-invoices/new", "recurring-invoice-form")
    settle(wd, "return $$('select[name=line_item] option').length > 2;", "the items")
    pick_party(wd, "customer_id", "Corner Cafe")
    js(wd, "$('[data-test=add-line]').click();")
    settle(wd, "return $$('[data-line]').length === 2;", "the second line")
    js(wd, "choose($('[data-line=\"0\"] select[name=line_item]'), 'Wedding Cake');"
           "choose($('[data-line=\"1\"] select[name=line_item]'), 'Menu Planning');")
    shown = settle(wd, "const r = $('[data-test=line-rate]'); const t = $('[data-test=form-totals] [data-test=tax]'); "
                       "return r && t && t.textContent.trim() !== '$13.75' ? "
                       "[$('select[name=tax_rate_id]').selectedOptions[0].textContent.trim(), r.textContent.trim(), "
                       "...['subtotal', 'tax', 'total'].map(k => $(`[data-test=form-totals] [data-test=${k}]`).textContent.trim())] : null;",
                   "the form's rate and totals")
    check(shown == ["Use the default", "Taxable lines are taxed at Bakery Sales Tax (5.5%).", "$250.00", "$9.35", "$259.35"],
          f"the form taxes the cake at the default 5.5 % and not the service ({shown})")
    screenshot(wd, shots, "recurring-invoice-default-rate", "recurring-invoice-form")
    js(wd, "$('[data-test=save-recurring]').click();")
    settle(wd, "return !!$('[data-view=recurring-invoices]') && rows('[data-test=recurring-table]').some(r => r[0] === 'Corner Cafe');",
           "the saved schedule in the list")
    js(wd, "$$('[data-test=recurring-table] tbody tr').find(r => r.cells[0].textContent.trim() === 'Corner Cafe').querySelector('a').click();")
    tax = settle(wd, "const r = $('[data-test=preview-tax]'); return $('[data-view=recurring-invoice-detail]') && r ? r.cells[1].textContent.trim() : null;",
                 "the detail's preview tax")
    check(tax == "$9.35", f"the preview taxes the cake at 5.5 % ({tax})")
    schedule = next(r for r in ok(invoke(wd, "get_recurring_invoices", {"filter": {}}), "get_recurring_invoices")
                    if r["customer_name"] == "Corner Cafe")
    made = ok(invoke(wd, "generate_single_recurring_invoice", {"id": schedule["id"]}), "generate_single_recurring_invoice")
    stored = ok(invoke(wd, "get_invoice", {"id": made["invoice_id"]}), "get_invoice (made from the template)")
    service_id = next(s["id"] for s in ok(invoke(wd, "get_services", {"filter": {}}), "get_services") if s["name"] == "Menu Planning")
    lines = [[round(l["tax_amount"], 2), l.get("service_id")] for l in stored["line_items"]]
    check(abs(stored["tax_amount"] - 9.35) < 0.005 and abs(stored["total"] - 259.35) < 0.005 and lines == [[9.35, None], [0, service_id]],
          f"the made invoice is taxed 5.5 % on the cake only and keeps the service ({stored['tax_amount']}, {stored['total']}, {lines})")


def settings(wd, shots, today):
    # --- document wording: a blank label comes back standard ---------------
    goto(wd, "/settings", "settings")
    check(js(wd, "return document.title;") == "Settings - Quorvane", "the settings screen has its page title")
    tabs = js(wd, "return $$('[data-tab]').map(t => t.textContent.trim());")
    check(tabs == ["Company", "Invoicing", "Late Fees & Reminders", "Tax Rates", "Email", "Payments", "Check Printing", "Data",
                   "Display"], f"the tab row shows the nine tabs ({tabs})")
    settle(wd, "return $('input[name=company_name]').value !== '';", "the stored company settings")
    js(wd, "$('[data-tab=invoicing]').click();")
    settle(wd, "return !!$('input[name=label_total]') && $('input[name=label_total]').value === 'Total';", "the invoice wording")
    js(wd, "fill($('input[name=label_total]'), '   '); $('[data-test=save-wording]').click();")
    said = take_message(wd)
    check(said == "Document wording saved.", f"saving the wording says so ({said})")
    check(js(wd, "return $('input[name=label_total]').value;") == "Total", "the blank Total label comes back as Total")
    screenshot(wd, shots, "settings-invoicing", "settings")
    screenshot(wd, shots, "settings-wording", "settings", "[data-test=document-wording]")
    goto(wd, "/settings", "settings")
    js(wd, "$('[data-tab=invoicing]').click();")
    settle(wd, "return !!$('input[name=label_total]');", "the invoice wording again")
    check(wait_until("the stored label", lambda: js(wd, "return $('input[name=label_total]').value;"), 10) == "Total",
          "after opening the screen again the Total label still reads Total")

    # --- entity type: LLC, then the non-profit question --------------------
    def entity_shown():
        goto(wd, "/settings", "settings")
        settle(wd, "return $('input[name=company_name]').value !== '';", "the stored company settings")
        return js(wd, "const s = $('select[name=entity_type]'); return s.options[s.selectedIndex].textContent.trim();")

    js(wd, "$('[data-tab=company]').click();")
    js(wd, "choose($('select[name=entity_type]'), 'LLC'); $('[data-test=save-company]').click();")
    said = take_message(wd)
    check(said == "Settings saved successfully!", f"LLC saves without a question ({said})")
    check(entity_shown() == "LLC", "the stored entity type is LLC")
    js(wd, "choose($('select[name=entity_type]'), 'Non-profit'); $('[data-test=save-company]').click();")
    question = answer_question(wd, accept=False)
    check(question.startswith("Change the entity type?\n\nYour reports will be renamed to non-profit wording"),
          f"moving to non-profit asks first ({question[:60]!r})")
    check(entity_shown() == "LLC", "declining leaves the stored entity type LLC")
    js(wd, "choose($('select[name=entity_type]'), 'Non-profit'); $('[data-test=save-company]').click();")
    answer_question(wd, accept=True)
    said = take_message(wd)
    check(said == "Settings saved successfully!", f"accepting saves ({said})")
    check(entity_shown() == "Non-profit", "the stored entity type is Non-profit")

    # --- the non-profit chart ----------------------------------------------
    settle(wd, "return !!$('[data-test=setup-chart]');", "the non-profit chart box")
    js(wd, "$('[data-test=setup-chart]').click();")
    lines = settle(wd, "return $$('[data-test=chart-result] li').map(l => l.textContent.trim()).filter(Boolean);", "the chart set-up's reply", 20)
    renamed = next((line for line in lines if line.startswith("Renamed: ")), "")
    # Each rename reads "old → new"; a new name may itself hold a comma.
    check(renamed.count(" → ") == 6 and "Opening Balance Equity → Opening Balance Net Assets" in renamed,
          f"Set up lists Renamed: with the six renames, the opening balances account among them ({renamed})")
    screenshot(wd, shots, "settings-company", "settings")
    # Set up once: it is not offered again, there or when the settings are opened anew.
    check(not js(wd, "return !!$('[data-test=setup-chart]');"), "once the chart is set up, Set up is not offered again")
    goto(wd, "/settings", "settings")
    note = settle(wd, "const n = $('[data-test=chart-set-up]'); return n ? n.textContent.trim() : null;",
                  "the set-up chart's note", 15)
    check(note == "This chart of accounts is set up for a non-profit." and not js(wd, "return !!$('[data-test=setup-chart]');"),
          f"the settings say the chart is set up and offer no second Set up ({note})")
    again = ok(invoke(wd, "apply_nonprofit_chart"), "apply_nonprofit_chart a second time") or {}
    check(not again.get("renamed"), f"a second run of the set-up renames nothing ({again})")

    # --- late fees -----------------------------------------------------------
    js(wd, "$('[data-tab=late-fees]').click();")
    settle(wd, "return !!$('input[name=late_fee_enabled]');", "the late-fee settings")
    check(js(wd, "return $('[data-test=apply-late-fees]').disabled;"), "Apply Late Fees Now is inactive while late fees are off")
    js(wd, "$('input[name=late_fee_enabled]').click();")
    settle(wd, "return !!$('input[name=late_fee_value]');", "the late-fee fields")
    js(wd, "choose($('select[name=late_fee_type]'), 'Percentage'); fill($('input[name=late_fee_value]'), '1.5');")
    js(wd, "$('input[name=reminder_enabled]').click();")
    settle(wd, "return !!$('input[name=reminder_days_after_due]');", "the reminder fields")
    js(wd, "fill($('input[name=reminder_days_after_due]'), '1, 7,,14');")
    bullets = js(wd, "return $$('[data-test=how-reminders-work] li').map(l => l.textContent.trim());")
    check(bullets == ["3 day(s) before the due date", "1 day(s) after the due date", "7 day(s) after the due date", "14 day(s) after the due date"],
          f"How Reminders Work lists the days before and the three days after ({bullets})")
    js(wd, "$('[data-test=save-late-fees]').click();")
    said = take_message(wd)
    check(said == "Settings saved successfully!", f"the late-fee settings save ({said})")
    screenshot(wd, shots, "settings-late-fees", "settings")
    screenshot(wd, shots, "settings-reminders", "settings", "[data-test=reminder-settings]")

    probe = invoke(wd, "get_invoices_needing_late_fees", {})
    if "err" in probe and "not found" in probe["err"] and "get_invoices_needing_late_fees" in probe["err"]:
        print("skip the late-fee commands are not in this program yet: Apply Late Fees Now is not run")
        return
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Late Payer LLC"}}), "a customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    issued = (today - datetime.timedelta(days=60)).isoformat()
    due = (today - datetime.timedelta(days=30)).isoformat()
    ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": issued, "due_date": due, "status": "sent",
        "line_items": [{"description": "Consulting", "quantity": 1, "unit_price": 200}]}}), "an overdue invoice of 200.00")
    goto(wd, "/settings", "settings")
    js(wd, "$('[data-tab=late-fees]').click();")
    settle(wd, "return !$('[data-test=apply-late-fees]').disabled;", "Apply Late Fees Now to be active")
    js(wd, "$('[data-test=apply-late-fees]').click();")
    result = settle(wd, "const r = $('[data-test=result-text]'); return r ? r.textContent.trim() : null;", "the late-fee result", 20)
    check(result == "Applied late fees to 1 invoice(s). Total fees: $3.00.", f"Apply Late Fees Now charges 1.5 % of 200.00 ({result})")
    screenshot(wd, shots, "settings-late-fees-applied", "settings", "[data-test=manual-actions]")


def scenario(wd, shots):
    goto(wd, "/recurring-invoices", "recurring-invoices")
    empty = settle(wd, "return byText('p', 'No recurring invoices found.') ? true : null;", "the empty list")
    check(empty, "an empty list says so")
    recurring_invoices(wd, shots)
    settings(wd, shots, datetime.date.today())
    recurring_default_rate(wd, shots)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
