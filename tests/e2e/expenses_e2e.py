"""End-to-end test of the vendor and bill screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the Expenses screens the way a person would, reading every check back
from the page:
- a vendor created in the form (terms 30, 2 % / 10 days) is listed with a zero
  balance; a quick vendor added from the bill form is selected and its terms
  set the due date;
- a bill of two lines (60.00 and 40.00, tax 7.00) is listed at $107.00, shows
  under the vendor's recent bills and balance, and in Accounts Payable;
- a payment with the early-payment discount from the list's dialog marks the
  bill Paid with nothing due, and the bill's payment history lists it;
- removing the payment brings the balance back; voiding a bill with a payment
  brings Accounts Payable and the bank back to where they were;
- a half-filled line stops the save, naming the line, and keeps every line;
- bulk delete of three vendors, one with a bill, deletes two and says why not
  the third;
- a bill inside the closed period is refused with the closed-period sentence;
- "Make recurring" makes a schedule and its question names the next date;
- a bill dated after its vendor (Net 20) was picked is due 20 days after its
  own date, and Pay Bills lists it as due; a due date typed on the form stays
  when the bill date changes;
- a bill of 640.00 charged to one project on the bill form, and a purchase
  order of 100.00 for another project on its form, billed: each project's page
  counts its own bill in its costs and says which costs it counts.
A screenshot of each view is saved in the given folder.

    python3 expenses_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import HarnessError, check, goto, invoke, js, main, ok, pick_party, screenshot, settle, take_message  # noqa: E402


def chart_balance(wd, number):
    goto(wd, "/ledger/accounts", "chart-of-accounts")
    settle(wd, f"return !!$('[data-account=\"{number}\"]');", f"account {number} in the chart")
    return js(wd, f"return $('[data-account=\"{number}\"] [data-test=balance]').textContent.trim();")


def bill_row(wd, number):
    return js(wd, "const r = $(`[data-bill=\"${arguments[0]}\"]`); return r ? [...r.cells].map(c => c.textContent.trim()) : null;", number)


def open_bills(wd):
    goto(wd, "/bills", "bills")
    settle(wd, "return !!$('[data-test=bills-table]') || byText('.empty', 'No bills found');", "the bill list")


def fill_bill(wd, vendor, lines, tax, date=None):
    """Fills the open bill form: `lines` are (account text, description, amount)."""
    settle(wd, "return $$('select[name=line_account] option').length > 2 && $('input[name=bill_number]').value !== '';",
           "the bill form's accounts and number")
    pick_party(wd, "vendor_id", vendor)
    if date:
        js(wd, "fill($('input[name=bill_date]'), arguments[0]);", date)
    for _ in range(1, len(lines)):
        js(wd, "$('[data-test=add-line]').click();")
    settle(wd, f"return $$('[data-line]').length === {len(lines)};", "the bill lines")
    for i, (account, description, amount) in enumerate(lines):
        js(wd, """
const row = $(`[data-line="${arguments[0]}"]`);
if (arguments[1]) choose($('select[name=line_account]', row), arguments[1]);
if (arguments[2]) fill($('input[name=line_description]', row), arguments[2]);
if (arguments[3]) fill($('input[name=line_price]', row), String(arguments[3]));
""", i, account, description, amount)
    js(wd, "fill($('input[name=tax_amount]'), arguments[0]);", str(tax))


def scenario(wd, shots):
    today = datetime.date.today()

    # --- set-up through the commands: a checking account to pay from ----
    goto(wd, "/vendors", "vendors")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    checking = next(a for a in accounts if a["account_number"] == "1010")
    ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Operating Checking", "account_type": "checking", "ledger_account_id": checking["id"],
        "current_balance": 0, "is_active": True}}), "create_bank_account")
    ap_before, bank_before = chart_balance(wd, "2000"), chart_balance(wd, "1010")

    # --- a vendor from the form -----------------------------------------
    goto(wd, "/vendors/new", "vendor-form")
    check(js(wd, "return document.title;") == "New Vendor - Quorvane", "the vendor form has its page title")
    js(wd, """
fill($('input[name=company_name]'), 'Acme Paper Supply');
fill($('input[name=contact_name]'), 'Dana Reyes');
fill($('input[name=payment_terms]'), '30');
fill($('input[name=discount_percent]'), '2');
fill($('input[name=discount_days]'), '10');
fill($('input[name=city]'), 'Albany'); choose($('select[name=state]'), 'New York');
""")
    screenshot(wd, shots, "vendor-form", "vendor-form")
    js(wd, "$('[data-test=save-vendor]').click();")
    settle(wd, "return !!$('[data-view=vendors]') && !!$('[data-vendor=\"Acme Paper Supply\"]');", "the new vendor in the list")
    row = js(wd, "return [...$('[data-vendor=\"Acme Paper Supply\"]').cells].map(c => c.textContent.trim());")
    check(row[1].startswith("Acme Paper Supply") and row[2].startswith("Dana Reyes") and row[4] == "$0.00" and row[5] == "Active",
          f"the vendor is listed with Balance Due $0.00 ({row})")

    # --- the bill form: a quick vendor sets the due date by its terms -----
    goto(wd, "/bills/new", "bill-form")
    settle(wd, "return $('input[name=bill_number]').value !== '';", "the next bill number")
    js(wd, "$('[data-test=quick-vendor]').click();")
    settle(wd, "return !!$('[data-test=quick-vendor-dialog]');", "the quick vendor dialog")
    js(wd, "$('[data-test=add-vendor]').click();")
    empty = settle(wd, "const e = $('[data-test=quick-vendor-error]'); return e ? e.textContent.trim() : null;", "the empty-name text")
    check(empty == "Enter the vendor’s name.", f"the quick vendor needs a name ({empty})")
    js(wd, "fill($('input[name=quick_name]'), 'Quickline Couriers'); fill($('input[name=quick_terms]'), '15'); $('[data-test=add-vendor]').click();")
    bill_date = js(wd, "return $('input[name=bill_date]').value;")
    want_due = (datetime.date.fromisoformat(bill_date) + datetime.timedelta(days=15)).isoformat()
    picked = settle(wd, f"const s = $('input[name=vendor_id]'); return !$('[data-test=quick-vendor-dialog]') && $('input[name=due_date]').value === '{want_due}' && s.value !== '' ? s.value : null;",
                    "the quick vendor selected with its terms")
    check(picked == "Quickline Couriers", f"the quick vendor is selected and its 15 days set the due date ({picked}, {want_due})")

    # --- a half-filled line stops the save and keeps every line ----------
    fill_bill(wd, "Acme Paper Supply", [("6400 - ", "Copy paper", 60), ("", "", 40)], 7)
    js(wd, "$('[data-test=save-bill]').click();")
    refusal = take_message(wd)
    check(refusal == "Line 2 needs an account and a description.", f"a half-filled line stops the save ({refusal})")
    kept = js(wd, "return [$$('[data-line]').length, $('[data-test=total]').textContent.trim(), !!$('[data-view=bill-form]')];")
    check(kept == [2, "$107.00", True], f"the form keeps both lines and its total after the refusal ({kept})")

    # --- the bill of 60 + 40 + 7 tax --------------------------------------
    js(wd, """
const row = $('[data-line="1"]');
choose($('select[name=line_account]', row), '6300 - '); fill($('input[name=line_description]', row), 'Toner');
""")
    js(wd, "$('[data-test=add-line]').click();")  # a wholly blank third line is left out
    due = js(wd, "return $('input[name=due_date]').value;")
    check(due == (datetime.date.fromisoformat(bill_date) + datetime.timedelta(days=30)).isoformat(),
          f"choosing the vendor applies its 30 days ({due})")
    bill_no = js(wd, "return $('input[name=bill_number]').value;")
    screenshot(wd, shots, "bill-form", "bill-form")
    js(wd, "$('[data-test=save-bill]').click();")
    open_bills(wd)
    settle(wd, f"return !!$('[data-bill=\"{bill_no}\"]');", "the new bill in the list")
    row = bill_row(wd, bill_no)
    check(row[1] == "Acme Paper Supply" and row[4] == "Unpaid" and row[5] == "$107.00" and row[6] == "$107.00",
          f"the bill is listed with total and balance $107.00 ({row})")
    # The figures are the host's totals over every bill of the filter, read beside the list ("—" until they arrive).
    figures = settle(wd, "const f = [$('[data-test=total-unpaid]').textContent.trim(), $('[data-test=due-week]').textContent.trim()];"
                         " return f[0] !== '—' ? f : null;", "the list's figures")
    check(figures == ["$107.00", "$0.00"], f"the list's figures count the open bill ({figures})")
    # A status chosen: the figures of that status's bills alone, then of every bill again.
    for status, unpaid in (("unpaid", "$107.00"), ("paid", "$0.00"), ("void", "$0.00"), ("", "$107.00")):
        js(wd, "const s = $('select[name=status_filter]'); s.value = arguments[0]; s.dispatchEvent(new Event('change'));",
           status)
        settle(wd, "return $('[data-test=total-unpaid]').textContent.trim() === '" + unpaid + "';",
               f"the figures of the status '{status}' (Total Unpaid {unpaid})")
    screenshot(wd, shots, "bills", "bills")
    bill_id = js(wd, f"return $('[data-bill=\"{bill_no}\"] a').getAttribute('href').split('/').pop();")

    goto(wd, "/vendors", "vendors")
    settle(wd, "return !!$('[data-vendor=\"Acme Paper Supply\"]');", "the vendor list")
    js(wd, "$('[data-vendor=\"Acme Paper Supply\"] a').click();")
    settle(wd, "return !!$('[data-test=recent-bills]');", "the vendor's recent bills")
    page = js(wd, "return [$('[data-test=recent-bills] tbody').textContent, $('[data-test=balance-due]').textContent.trim()];")
    check(bill_no in page[0] and "$107.00" in page[0] and page[1] == "$107.00",
          f"the vendor's page shows the bill under Recent Bills and Balance Due $107.00 ({page})")
    screenshot(wd, shots, "vendor-detail", "vendor-detail")
    ap = chart_balance(wd, "2000")
    check(ap == "$107.00 (Cr)", f"the chart shows Accounts Payable $107.00 ({ap})")

    # --- pay from the list with the early-payment discount ------------------
    open_bills(wd)
    settle(wd, f"return !!$('[data-bill=\"{bill_no}\"] [data-test=pay]');", "the Pay action")
    js(wd, f"$('[data-bill=\"{bill_no}\"] [data-test=pay]').click();")
    settle(wd, "return !!$('[data-test=early-discount] input[name=take_discount]');", "the discount offer")
    offer = js(wd, "return $('[data-test=early-discount]').textContent.replace(/\\s+/g, ' ').trim();")
    check(offer.startswith("Take the 2% early-payment discount ($2.00)") and "Available if paid by" in offer,
          f"the dialog offers 2% of the $100.00 before tax ({offer})")
    js(wd, "$('input[name=take_discount]').click();")
    amount = settle(wd, "const v = $('input[name=amount]').value; return v === '105' ? v : null;", "the discounted amount")
    check(amount == "105", "ticking the discount sets the amount to $105.00")
    screenshot(wd, shots, "bill-payment-dialog", "bills")
    js(wd, "$('[data-test=record-payment]').click();")
    # The list's Pay is a Pay Bills run: a hand-written check (no number) is only told, not offered for printing.
    said = take_message(wd)
    check(said == "1 payment recorded.", f"the list's Pay says the payment was recorded, as Pay Bills does ({said})")
    settle(wd, f"return !$('[data-test=payment-dialog]') && (() => {{ const r = $('[data-bill=\"{bill_no}\"]'); return r && r.cells[4].textContent.trim() === 'Paid'; }})();",
           "the bill marked Paid")
    row = bill_row(wd, bill_no)
    check(row[4] == "Paid" and row[6] == "$0.00", f"the paid bill shows Paid and balance $0.00 ({row})")

    goto(wd, f"/bills/{bill_id}", "bill-detail")
    settle(wd, "return !!$('[data-test=payments] tbody tr');", "the payment history")
    hist = js(wd, "return $$('[data-test=payments] tbody tr').map(r => [...r.cells].map(c => c.textContent.trim()));")
    check(len(hist) == 1 and hist[0][1] == "Check" and hist[0][3] == "$105.00" and hist[0][4] == "Part of a Pay Bills check",
          f"the payment history lists the payment, made as a Pay Bills check ({hist})")
    screenshot(wd, shots, "bill-detail", "bill-detail")

    # --- remove the payment (where Pay Bills' payments are removed) ------------
    goto(wd, "/bills/pay", "pay-bills")
    settle(wd, "return !!$('[data-test=remove-payment]');", "the payment's Remove on Pay Bills")
    js(wd, "$('[data-test=remove-payment]').click();")
    question = take_message(wd)
    check(question.startswith("Remove BP-") and "to Acme Paper Supply ($105.00)?" in question, f"removing asks first ({question[:60]})")
    settle(wd, "return !$('[data-test=remove-payment]');", "the payment removed")
    goto(wd, f"/bills/{bill_id}", "bill-detail")
    back = settle(wd, "const b = $('[data-test=balance-due]'); return b && b.textContent.trim() === '$107.00' && !$('[data-test=payments]') ? b.textContent.trim() : null;",
                  "the balance back after removing")
    check(back == "$107.00" and js(wd, "return $('[data-test=bill-status]').textContent.trim();") == "Unpaid",
          "removing the payment brings the balance back to $107.00")

    # --- pay part from the page, then void the bill --------------------------
    js(wd, "$('[data-test=record-payment-open]').click();")
    settle(wd, "return !!$('[data-test=payment-dialog]');", "the page's payment dialog")
    check(js(wd, "return !!$('[data-test=record-and-print]');") is True, "a check payment offers Record & Print Check")
    js(wd, "fill($('input[name=amount]'), '50'); fill($('input[name=reference_number]'), '1001'); $('[data-test=record-payment]').click();")
    settle(wd, "return !$('[data-test=payment-dialog]') && $('[data-test=balance-due]').textContent.trim() === '$57.00';", "the partial payment")
    check(chart_balance(wd, "1010") != bank_before, "the payment moved the bank's balance")
    goto(wd, f"/bills/{bill_id}", "bill-detail")
    settle(wd, "return !!$('[data-test=void-bill]');", "the bill page")
    js(wd, "$('[data-test=void-bill]').click();")
    question = take_message(wd)
    check(question.startswith("This bill has $50.00 in payments recorded."), f"voiding names the payments ({question[:60]})")
    status = settle(wd, "const s = $('[data-test=bill-status]'); return s && s.textContent.trim() === 'Void' ? 'Void' : null;", "the void status")
    check(status == "Void" and not js(wd, "return !!$('[data-test=void-bill]') || !!$('[data-test=make-recurring]');"),
          "the voided bill shows Void and offers no void or recurring")
    ap_after, bank_after = chart_balance(wd, "2000"), chart_balance(wd, "1010")
    check(ap_after == ap_before and bank_after == bank_before,
          f"Accounts Payable and the bank are back to their balances ({ap_after}/{ap_before}, {bank_after}/{bank_before})")

    # --- bulk delete: one of three has a bill ---------------------------------
    for name in ("Spare Vendor One", "Spare Vendor Two"):
        ok(invoke(wd, "create_vendor", {"vendor": {"company_name": name, "is_active": True}}), "create_vendor")
    goto(wd, "/vendors", "vendors")
    settle(wd, "return !!$('[data-vendor=\"Spare Vendor Two\"]');", "the spare vendors")
    for name in ("Acme Paper Supply", "Spare Vendor One", "Spare Vendor Two"):
        js(wd, "$(`[data-vendor=\"${arguments[0]}\"] input[name=select_vendor]`).click();", name)
    bar = settle(wd, "const b = $('[data-test=selection-bar]'); return b ? b.textContent : null;", "the selection bar")
    check("3 selected" in bar, f"the bar counts three selected ({bar.strip()})")
    js(wd, "$('[data-test=delete-selected]').click();")
    settle(wd, "return !!byText('.confirm-box h3', 'Delete selected vendors?');", "the bulk delete question")
    js(wd, "byText('.confirm-box button', 'Delete').click();")
    result = settle(wd, "const r = $('[data-test=bulk-result]'); return r ? r.textContent.trim() : null;", "the bulk delete result", timeout=15)
    check(result == "Deleted 2. 1 could not be deleted because they have transactions — deactivate those instead.",
          f"bulk delete reports two deleted and one kept ({result})")
    # The result is shown before the list's reload has answered: wait for the
    # reloaded rows (the deleted vendors gone), then read them.
    try:
        settle(wd, "const v = $$('[data-vendor]').map(r => r.dataset.vendor);"
                   " return v.length > 0 && !v.includes('Spare Vendor One');", "the reloaded vendor list")
    except HarnessError:
        pass  # the check below says what the list holds
    left = js(wd, "return [$$('[data-vendor]').map(r => r.dataset.vendor), $$('input[name=select_vendor]:checked').length];")
    check("Acme Paper Supply" in left[0] and "Spare Vendor One" not in left[0] and left[1] == 0,
          f"the list reloads with the vendor that has a bill and nothing selected ({left})")
    screenshot(wd, shots, "vendors", "vendors")

    # --- a bill in the closed period ------------------------------------------
    ok(invoke(wd, "close_period_through", {"date": "2025-06-30"}), "close_period_through")
    goto(wd, "/bills/new", "bill-form")
    fill_bill(wd, "Quickline Couriers", [("6400 - ", "June courier", 25)], 0, date="2025-06-15")
    js(wd, "fill($('input[name=due_date]'), '2025-07-15');")
    closed_no = js(wd, "return $('input[name=bill_number]').value;")
    js(wd, "$('[data-test=save-bill]').click();")
    refusal = take_message(wd)
    check(refusal.startswith("The books are closed through Jun 30, 2025, so a bill dated Jun 15, 2025 is not allowed"),
          f"the closed-period bill is refused with the closed-period sentence ({refusal[:140]})")
    open_bills(wd)
    check(bill_row(wd, closed_no) is None, "the refused bill is not listed")

    # --- make recurring ----------------------------------------------------------
    goto(wd, "/bills/new", "bill-form")
    fill_bill(wd, "Quickline Couriers", [("6200 - ", "Office rent", 1200)], 0)
    js(wd, "$('[data-test=save-bill]').click();")
    open_bills(wd)
    rent = js(wd, "const r = $$('[data-test=bills-table] tbody tr').find(r => r.cells[1].textContent.trim() === 'Quickline Couriers'); return r ? r.querySelector('a').getAttribute('href') : null;")
    goto(wd, rent, "bill-detail")
    settle(wd, "return !!$('[data-test=make-recurring]');", "Make recurring")
    js(wd, "$('[data-test=make-recurring]').click();")
    settle(wd, "return !!$('[data-test=make-recurring-dialog]');", "the make-recurring dialog")
    defaults = js(wd, "return [$('input[name=recurring_name]').value, $('input[name=next_run_date]').value, $('input[name=due_days]').value];")
    check(defaults[0] == "Quickline Couriers — Office rent" and defaults[2] == "15",
          f"the schedule is named after vendor and line, due after the vendor's 15 days ({defaults})")
    screenshot(wd, shots, "make-recurring-dialog", "bill-detail")
    js(wd, "$('[data-test=save-recurring]').click();")
    asked = take_message(wd)
    next_day = datetime.date.fromisoformat(defaults[1])
    check(asked == f"“Quickline Couriers — Office rent” will be raised {next_day:%b} {next_day.day}, {next_day.year} and every period after. Open Recurring Bills?",
          f"the answer's question names the next date ({asked})")

    bill_due_from_its_own_date(wd, shots)
    project_costs(wd, shots)

    # --- the subcontractor overview ------------------------------------------------
    goto(wd, "/vendors/subcontractors", "subcontractors")
    label = settle(wd, "const l = $('[data-test=threshold-label]'); return l ? l.textContent.trim() : null;", "the threshold card")
    want = "$2,000" if today.year >= 2026 else "$600"
    check(label == f"Over {want} (1099 Required)", f"the threshold card names {want} ({label})")
    screenshot(wd, shots, "subcontractors", "subcontractors")

def bill_due_from_its_own_date(wd, shots):
    """The due date follows the bill date and the vendor's terms; Pay Bills then lists the bill as due."""
    today = datetime.date.today()
    ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Millstone Flour", "payment_terms": 20, "is_active": True}}),
       "create_vendor (Net 20)")
    goto(wd, "/bills/new", "bill-form")
    settle(wd, "return $$('select[name=line_account] option').length > 2 && $('input[name=bill_number]').value !== '';",
           "the bill form's accounts and number")
    pick_party(wd, "vendor_id", "Millstone Flour")
    at_pick = (today + datetime.timedelta(days=20)).isoformat()
    settle(wd, f"return $('input[name=due_date]').value === '{at_pick}';", "the vendor's 20 days from today")
    bill_date = today - datetime.timedelta(days=15)
    want = (bill_date + datetime.timedelta(days=20)).isoformat()
    js(wd, "fill($('input[name=bill_date]'), arguments[0]);", bill_date.isoformat())
    due = settle(wd, f"const d = $('input[name=due_date]').value; return d === '{want}' ? d : null;",
                 "the due date from the bill's own date", timeout=5)
    check(due == want, f"a bill dated {bill_date} after the vendor was picked is due 20 days after its own date ({due})")
    js(wd, """
const row = $('[data-line="0"]');
choose($('select[name=line_account]', row), '6400 - '); fill($('input[name=line_description]', row), 'Rye flour');
fill($('input[name=line_price]', row), '80');
""")
    bill_no = js(wd, "return $('input[name=bill_number]').value;")
    screenshot(wd, shots, "bill-form-due-date", "bill-form")
    js(wd, "$('[data-test=save-bill]').click();")
    open_bills(wd)
    settle(wd, f"return !!$('[data-bill=\"{bill_no}\"]');", "the Millstone bill in the list")
    goto(wd, "/bills/pay", "pay-bills")
    listed = settle(wd, f"return $$('[data-test=pay-table] tbody tr[data-bill]').some(r => r.dataset.bill === '{bill_no}') || null;",
                    "the bill among those due on Pay Bills")
    check(listed is True, f"Pay Bills lists the bill as due ({bill_no})")
    screenshot(wd, shots, "pay-bills-due", "pay-bills")

    # a due date the user typed stands when the bill date changes
    goto(wd, "/bills/new", "bill-form")
    settle(wd, "return $('input[name=bill_number]').value !== '';", "the next bill number")
    pick_party(wd, "vendor_id", "Millstone Flour")
    settle(wd, f"return $('input[name=due_date]').value === '{at_pick}';", "the vendor's 20 days again")
    typed = (today + datetime.timedelta(days=45)).isoformat()
    js(wd, "fill($('input[name=due_date]'), arguments[0]); fill($('input[name=bill_date]'), arguments[1]);",
       typed, (today - datetime.timedelta(days=3)).isoformat())
    kept = settle(wd, "return $('input[name=bill_date]').value !== '' ? $('input[name=due_date]').value : null;", "the typed due date")
    check(kept == typed, f"a typed due date stays when the bill date changes ({kept})")



def project_costs(wd, shots):
    """A bill charged to a project on the bill form, and a purchase order on another project billed: each project's
    page counts the bill of its own, and says what its costs count."""
    deck = ok(invoke(wd, "create_project", {"project": {"name": "Deck Rebuild", "status": "active", "is_billable": True}}), "create_project")
    porch = ok(invoke(wd, "create_project", {"project": {"name": "Porch Repair", "status": "active", "is_billable": True}}), "create_project")
    deck_id = deck["id"] if isinstance(deck, dict) else int(deck)
    porch_id = porch["id"] if isinstance(porch, dict) else int(porch)
    ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Cedar Lumber Yard", "is_active": True}}), "create_vendor")
    goto(wd, "/bills/new", "bill-form")
    fill_bill(wd, "Cedar Lumber Yard", [("6400 - ", "Deck boards", 640)], 0)
    settle(wd, "return [...$('[data-view=bill-form] [data-test=project-select]').options].some(o => o.textContent.startsWith('Deck Rebuild'));",
           "the bill form's project choice")
    js(wd, "choose($('[data-view=bill-form] [data-test=project-select]'), 'Deck Rebuild');")
    bill_no = js(wd, "return $('input[name=bill_number]').value;")
    screenshot(wd, shots, "bill-form-project", "bill-form")
    js(wd, "$('[data-test=save-bill]').click();")
    open_bills(wd)
    settle(wd, f"return !!$('[data-bill=\"{bill_no}\"]');", "the deck bill in the list")

    # A purchase order for the porch, on its form, billed whole: the bill takes the order's project.
    vendor = [v for v in ok(invoke(wd, "get_vendors", {"filter": {}}), "get_vendors") if v["company_name"] == "Cedar Lumber Yard"][0]
    goto(wd, "/purchase-orders/new", "purchase-order-form")
    settle(wd, "return $('input[name=po_number]').value !== '' && [...$('[data-test=project-select]').options].some(o => o.textContent.startsWith('Porch Repair'));",
           "the purchase order form's project choice")
    pick_party(wd, "vendor_id", "Cedar Lumber Yard")
    js(wd, "choose($('[data-test=project-select]'), 'Porch Repair');")
    js(wd, "const row = $('[data-line=\"0\"]'); fill($('input[name=line_description]', row), 'Porch posts');"
           " fill($('input[name=line_quantity]', row), '4'); fill($('input[name=line_price]', row), '25');")
    screenshot(wd, shots, "purchase-order-form-project", "purchase-order-form")
    js(wd, "$('[data-test=save-po]').click();")
    settle(wd, "return location.pathname === '/purchase-orders';", "the purchase order list after saving")
    order = [o for o in ok(invoke(wd, "get_purchase_orders", {"filter": {}}), "get_purchase_orders") if o.get("vendor_id") == vendor["id"]][0]
    stored = ok(invoke(wd, "get_purchase_order", {"id": order["id"]}), "get_purchase_order")
    check(stored.get("project_id") == porch_id, f"the purchase order keeps its project ({stored.get('project_id')})")
    ok(invoke(wd, "bill_purchase_order", {"request": {"purchase_order_id": order["id"], "bill_date": "2026-12-10",
                                                     "due_date": "2027-01-09", "lines": [], "receive": True}}), "bill_purchase_order")

    for project_id, want in [(deck_id, "$640.00"), (porch_id, "$100.00")]:
        goto(wd, f"/projects/{project_id}", "project-detail")
        costs = settle(wd, "const p = $('[data-test=profitability]'); if (!p) return null;"
                           " const c = [...p.querySelectorAll('.stat-cards > div')].find(d => d.textContent.startsWith('Costs'));"
                           " return c ? [c.querySelector('.figure-value').textContent.trim(), c.querySelector('[data-test=costs-basis]').textContent.trim()] : null;",
                       "the project's costs")
        check(costs[0] == want and costs[1].startswith("bills charged to this project"),
              f"project {project_id} counts its own bill, {want}, and says what its costs count ({costs})")
    screenshot(wd, shots, "project-costs", "project-detail")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
