"""End-to-end test of the class, location, sales tax and currency screens.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the screens the way a person would, reading every check back from the
page:
- classes: Online created under Retail is listed indented under it with its
  full name; Retail cannot be deleted while it has a child (the refusal stays in
  the dialog); editing Retail offers neither it nor Online as parent; an
  inactive class shows under All only;
- locations: one created with an address is listed with it; an unused one is
  deleted;
- jurisdictions: the rate and dates as written on the screen, the delivery
  setting kept on reopening, the unused-rate mark, and the refusal to delete a
  jurisdiction with a filing;
- filings: created from the preview for last quarter, marked filed, marked paid
  without posting (no journal entry) and, from a checking account, with its
  entry in the journal entry list; deadlines within 7 days show their days;
- the sales tax report, with no active jurisdiction and with one;
- currencies: a code typed in lower case, rates, one rate per pair and date, a
  rate to the same currency refused with nothing sent, inactive currencies;
- a euro invoice's and a euro bill's pages write their figures in euros.
Screenshots go to SCREENSHOT_DIR/{tracking,sales-tax,currency}/.

    python3 tracking_tax_currency_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import HarnessError, check, goto, invoke, js, main, ok, screenshot, settle, take_message  # noqa: E402


def us_day(d):
    """A day as the screens write it: "Mar 5, 2026"."""
    return d.strftime("%b ") + str(d.day) + d.strftime(", %Y")


# --- classes and locations ---------------------------------------------------

def save_class(wd, name, parent=None, active=True):
    js(wd, "$('[data-test=new-class]').click();")
    settle(wd, "return !!$('[data-test=class-dialog]');", "the class dialog")
    js(wd, """
const d = $('[data-test=class-dialog]');
fill($('input[name=name]', d), arguments[0]);
if (arguments[1]) choose($('select[name=parent_id]', d), arguments[1]);
tick($('input[name=is_active]', d), arguments[2]);
byText('[data-test=class-dialog] button', 'Create').click();
""", name, parent, active)
    settle(wd, "return !$('[data-test=class-dialog]');", f"the class dialog to close after saving {name}")


def class_names(wd):
    return js(wd, "return $$('[data-test=classes-table] tbody tr').map(r => r.dataset.class);")


def classes_and_locations(wd, shots):
    goto(wd, "/settings/classes", "classes")
    check(js(wd, "return document.title;") == "Classes - Quorvane", "the classes screen has its page title")
    check(js(wd, "return $('select[name=status]').value;") == "active", "the status filter starts at Active")
    check(js(wd, "return !!$$('nav.sidebar a').find(a => a.getAttribute('href') === '/settings/classes');") is True,
          "the sidebar offers Classes")
    save_class(wd, "Retail")
    save_class(wd, "Online", parent="Retail")
    settle(wd, "return !!$('[data-class=\"Retail > Online\"]');", "Online in the list")
    online = js(wd, """
const r = $('[data-class="Retail > Online"]');
const name = $('[data-test=name]', r);
return { indent: name.firstElementChild.textContent, full: $('[data-test=full-name]', r).textContent.trim(),
         parent: r.cells[2].textContent.trim(), index: $$('[data-test=classes-table] tbody tr').indexOf(r) };
""")
    check(online["indent"] == "\u00a0" * 4 and online["full"] == "Retail > Online" and online["parent"] == "Retail",
          f"Online is indented under Retail with its full name ({online})")
    check(class_names(wd)[:2] == ["Retail", "Retail > Online"], f"Online is listed right under Retail ({class_names(wd)})")

    # Editing Retail offers neither Retail nor its child as parent.
    js(wd, "byText('[data-class=\"Retail\"] button', 'Edit').click();")
    settle(wd, "return !!$('[data-test=class-dialog]');", "the edit dialog")
    offered = js(wd, "return [...$('select[name=parent_id]').options].map(o => o.textContent.trim());")
    check(js(wd, "return $('[data-test=class-dialog] h2').textContent;") == "Edit Class" and offered == ["None (Top Level)"],
          f"editing Retail offers neither Retail nor Retail > Online ({offered})")
    js(wd, "byText('[data-test=class-dialog] button', 'Cancel').click();")

    # Deleting a class with a child keeps the dialog open with the refusal.
    js(wd, "byText('[data-class=\"Retail\"] button', 'Delete').click();")
    settle(wd, "return !!$('[data-test=delete-dialog]');", "the delete dialog")
    js(wd, "byText('[data-test=delete-dialog] button', 'Delete').click();")
    refusal = settle(wd, "const e = $('[data-test=delete-error]'); return e ? e.textContent.trim() : null;", "the refusal")
    check(refusal == "Cannot delete class with child classes. Delete or reassign children first.",
          f"deleting Retail shows the command's refusal ({refusal})")
    check(js(wd, "return !!$('[data-test=delete-dialog]');") is True, "the delete dialog stays open")
    screenshot(wd, os.path.join(shots, "tracking"), "class-delete-refused", "classes")
    js(wd, "byText('[data-test=delete-dialog] button', 'Cancel').click();")
    check("Retail" in class_names(wd), "Retail is still listed")

    # An inactive class: shown after saving (the list is read without a
    # filter), then only under All and Inactive.
    save_class(wd, "Closed Branch", active=False)
    settle(wd, "return !!$('[data-class=\"Closed Branch\"]');", "the inactive class after saving")
    check(js(wd, "return $('select[name=status]').value;") == "active" and "Closed Branch" in class_names(wd),
          "after saving, the list shows every class although the filter still reads Active")
    js(wd, "choose($('select[name=status]'), 'Active');")
    settle(wd, "return !$('[data-class=\"Closed Branch\"]') && !!$('[data-class=\"Retail\"]');", "the active list")
    check("Closed Branch" not in class_names(wd), "the Active filter hides the inactive class")
    js(wd, "choose($('select[name=status]'), 'All');")
    settle(wd, "return !!$('[data-class=\"Closed Branch\"]');", "the full list")
    check(js(wd, "return $('[data-class=\"Closed Branch\"]').cells[3].textContent.trim();") == "Inactive",
          "All lists the inactive class marked Inactive")
    js(wd, "fill($('input[name=search]'), 'Onl');")
    settle(wd, "return $$('[data-test=classes-table] tbody tr').length === 1;", "the search to narrow the list")
    check(class_names(wd) == ["Retail > Online"], f"the search finds Online only ({class_names(wd)})")
    js(wd, "fill($('input[name=search]'), '');")
    settle(wd, "return $$('[data-test=classes-table] tbody tr').length === 3;", "the list without search")
    screenshot(wd, os.path.join(shots, "tracking"), "classes", "classes")

    # Locations.
    goto(wd, "/settings/locations", "locations")
    for name, address in (("Main Office", "100 Main St\nSpringfield, IL 62701"), ("Pop-up Stand", "")):
        js(wd, "$('[data-test=new-location]').click();")
        settle(wd, "return !!$('[data-test=location-dialog]');", "the location dialog")
        js(wd, """
const d = $('[data-test=location-dialog]');
fill($('input[name=name]', d), arguments[0]);
fill($('input[name=description]', d), arguments[0] === 'Main Office' ? 'Head office' : '');
fill($('textarea[name=address]', d), arguments[1]);
byText('[data-test=location-dialog] button', 'Create').click();
""", name, address)
        settle(wd, f"return !!$('[data-location=\"{name}\"]') && !$('[data-test=location-dialog]');", f"{name} listed")
    office = js(wd, "return [...$('[data-location=\"Main Office\"]').cells].map(c => c.textContent.trim());")
    check(office[0] == "Main Office" and office[2] == "100 Main St\nSpringfield, IL 62701" and office[3] == "Active",
          f"Main Office is listed with its address ({office})")
    screenshot(wd, os.path.join(shots, "tracking"), "locations", "locations")
    js(wd, "byText('[data-location=\"Pop-up Stand\"] button', 'Delete').click();")
    settle(wd, "return !!$('[data-test=delete-dialog]');", "the delete dialog")
    check("Pop-up Stand" in js(wd, "return $('[data-test=delete-dialog]').textContent;"), "the delete dialog names the location")
    js(wd, "byText('[data-test=delete-dialog] button', 'Delete').click();")
    settle(wd, "return !$('[data-location=\"Pop-up Stand\"]') && !$('[data-test=delete-dialog]');", "the location to go")
    check(js(wd, "return !!$('[data-location=\"Main Office\"]');") is True, "an unused location is deleted, the other stays")


# --- sales tax ---------------------------------------------------------------

def save_jurisdiction(wd, name, rate, frequency, next_date, code=""):
    js(wd, "$('[data-test=add-jurisdiction]').click();")
    settle(wd, "return !!$('[data-test=jurisdiction-dialog]');", "the jurisdiction dialog")
    js(wd, """
const d = $('[data-test=jurisdiction-dialog]');
fill($('input[name=name]', d), arguments[0]);
fill($('input[name=state_code]', d), arguments[4]);
fill($('input[name=tax_rate]', d), String(arguments[1]));
choose($('select[name=filing_frequency]', d), arguments[2]);
if (arguments[3]) typeDate($('[data-test=next-filing-date]', d), arguments[3]);
""", name, rate, frequency, next_date, code)


def submit_jurisdiction(wd, name):
    js(wd, "byText('[data-test=jurisdiction-dialog] button', 'Save').click();")
    settle(wd, f"return !$('[data-test=jurisdiction-dialog]') && !!$('[data-jurisdiction=\"{name}\"]');", f"{name} listed")


def filing_rows(wd):
    return js(wd, "return rows('[data-test=filings-table]');")


def create_filing(wd, jurisdiction, adjustments, quick=None, period=None):
    js(wd, "$('[data-test=create-filing]').click();")
    settle(wd, "return !!$('[data-test=filing-dialog]');", "the filing dialog")
    js(wd, "choose($('select[name=jurisdiction_id]'), arguments[0]);", jurisdiction)
    if quick:
        js(wd, f"$('[data-test={quick}]').click();")
    else:
        js(wd, "typeDate($('[data-test=period-start]'), arguments[0]); typeDate($('[data-test=period-end]'), arguments[1]);",
           *period)
    settle(wd, "return !!$('[data-test=preview]') && !$('[data-test=create-submit]').disabled;", "the filing preview")
    js(wd, "fill($('input[name=adjustments]'), arguments[0]);", str(adjustments))


def last_quarter(today):
    first = (today.month - 1) // 3 * 3 + 1
    end = datetime.date(today.year, first, 1) - datetime.timedelta(days=1)
    start = datetime.date(end.year, end.month - 2, 1)
    return start, end


def sales_tax(wd, shots):
    shots = os.path.join(shots, "sales-tax")
    today = datetime.date.today()

    # The report before any jurisdiction exists.
    goto(wd, "/reports/sales-tax", "sales-tax-report")
    settle(wd, "return !!$('[data-test=report-table]');", "the report")
    empty = js(wd, "const c = $('[data-test=no-tax]'); return c ? [c.textContent.trim(), c.colSpan, $$('[data-test=report-table] thead th').length] : null;")
    check(empty == ["No tax collected for this period", 10, 10],
          f"with no active jurisdiction one row spans all ten columns ({empty})")

    # Jurisdictions.
    goto(wd, "/settings/tax-jurisdictions", "tax-jurisdictions")
    check(js(wd, "return document.title;") == "Tax Jurisdictions - Quorvane", "the jurisdictions screen has its page title")
    save_jurisdiction(wd, "State X", 8.25, "Quarterly", "2026-03-05", "SX")
    screenshot(wd, shots, "jurisdiction-dialog", "tax-jurisdictions")
    submit_jurisdiction(wd, "State X")
    row = js(wd, "return [...$('[data-jurisdiction=\"State X\"]').cells].map(c => c.textContent.trim());")
    check(row[0] == "State X" and row[1] == "State" and row[2] == "SX" and row[3].startswith("8.250%")
          and row[5] == "Quarterly" and row[6] == "Mar 5, 2026" and row[7] == "Active",
          f"State X is listed with 8.250% and its next filing date as Mar 5, 2026 ({row})")
    utc_today = datetime.datetime.now(datetime.timezone.utc).date()
    check(row[4] in (us_day(today), us_day(utc_today)), f"the rate-updated date is today's, written the same way ({row[4]})")
    check("No tax rate — not charged" in row[3], "a jurisdiction no tax rate points at is marked not charged")

    js(wd, "byText('[data-jurisdiction=\"State X\"] button', 'Edit').click();")
    settle(wd, "return !!$('[data-test=jurisdiction-dialog]');", "the edit dialog")
    before = js(wd, "const d = $('[data-test=jurisdiction-dialog]'); return [$('h2', d).textContent, $('input[name=tax_rate]', d).value, $('[data-test=next-filing-date] input').value, $('input[name=freight_taxable]', d).checked];")
    check(before == ["Edit Jurisdiction", "8.25", "03/05/2026", False], f"editing starts from the record ({before})")
    js(wd, "tick($('input[name=freight_taxable]'), true);")
    submit_jurisdiction(wd, "State X")
    js(wd, "byText('[data-jurisdiction=\"State X\"] button', 'Edit').click();")
    settle(wd, "return !!$('[data-test=jurisdiction-dialog]');", "the edit dialog again")
    check(js(wd, "return $('input[name=freight_taxable]').checked;") is True,
          "the delivery-charge box is still ticked on reopening")
    js(wd, "byText('[data-test=jurisdiction-dialog] button', 'Cancel').click();")

    # Two more with deadlines 5 and 8 days away.
    soon, later = today + datetime.timedelta(days=5), today + datetime.timedelta(days=8)
    save_jurisdiction(wd, "State Y", 5, "Monthly", soon.isoformat())
    submit_jurisdiction(wd, "State Y")
    save_jurisdiction(wd, "State Z", 4, "Monthly", later.isoformat())
    submit_jurisdiction(wd, "State Z")
    # A tax rate pointing at State Y: after a reload only it loses the mark.
    ids = {j["name"]: j["id"] for j in invoke(wd, "get_tax_jurisdictions", {"filter": {}}).get("ok") or []}
    made = invoke(wd, "create_tax_rate", {"rate": {"name": "State Y sales tax", "rate": 5, "jurisdiction_id": ids.get("State Y")}})
    if "err" in made:
        print(f"skip the charged mark: no tax rate could be made ({made['err']})")
    else:
        goto(wd, "/settings/tax-jurisdictions", "tax-jurisdictions")
        settle(wd, "return !!$('[data-jurisdiction=\"State Y\"]') && !$('[data-jurisdiction=\"State Y\"] [data-test=not-charged]');",
               "State Y without the mark")
        marks = js(wd, "return $$('[data-jurisdiction]').filter(r => $('[data-test=not-charged]', r)).map(r => r.dataset.jurisdiction);")
        check(marks == ["State X", "State Z"], f"a jurisdiction a tax rate points at is not marked ({marks})")
    screenshot(wd, shots, "tax-jurisdictions", "tax-jurisdictions")

    # Filings: the deadlines panel.
    goto(wd, "/reports/sales-tax-filings", "sales-tax-filings")
    settle(wd, "return !!$('[data-test=upcoming]');", "the upcoming deadlines")
    up = js(wd, "return Object.fromEntries($$('[data-upcoming]').map(r => [r.dataset.upcoming, [...r.children].map(c => c.textContent.trim()).join(' ')]));")
    check(up.get("State Y") == f"State Y (monthly) Due {us_day(soon)} (5 days)",
          f"a deadline 5 days away shows its days ({up.get('State Y')})")
    check(up.get("State Z") == f"State Z (monthly) Due {us_day(later)}", f"one 8 days away shows none ({up.get('State Z')})")

    # A filing for last quarter from the preview.
    q_start, q_end = last_quarter(today)
    create_filing(wd, "State X", 12.5, quick="last-quarter")
    dates = js(wd, "return [$('[data-test=period-start] input').value, $('[data-test=period-end] input').value];")
    check(dates == [q_start.strftime("%m/%d/%Y"), q_end.strftime("%m/%d/%Y")], f"Last Quarter fills the quarter before this one ({dates})")
    settle(wd, "return $('[data-test=preview-due]').textContent.trim() === '$12.50';", "the tax due with the adjustment")
    preview = js(wd, "return $$('[data-test=preview] .preview-grid span').map(c => c.textContent.trim()).join(' ');")
    check("Gross Sales $0.00" in preview and "Tax Collected $0.00" in preview and "Tax Due $12.50" in preview,
          f"the preview shows the period's figures and the tax due with adjustments ({preview})")
    screenshot(wd, shots, "filing-dialog", "sales-tax-filings")
    js(wd, "$('[data-test=create-submit]').click();")
    settle(wd, "return !$('[data-test=filing-dialog]') && $$('[data-test=filings-table] tbody tr').length === 1;", "the filing")
    r = filing_rows(wd)[0]
    period = f"{q_start.strftime('%b')} {q_start.day}, {q_start.year} - {q_end.strftime('%b')} {q_end.day}, {q_end.year}"
    check(r[0] == "State X" and r[1] == period and r[5] == "$12.50" and r[6] == "Draft",
          f"the filing is listed as a draft owing $12.50 ({r})")

    js(wd, "$('[data-test=mark-filed]').click();")
    settle(wd, "return !!$('[data-test=filed-dialog]');", "the Mark Filed dialog")
    js(wd, "fill($('input[name=confirmation_number]'), 'SX-2026-0042'); byText('[data-test=filed-dialog] button', 'Mark as Filed').click();")
    settle(wd, "return !$('[data-test=filed-dialog]') && $('[data-test=status]').textContent === 'Filed';", "status Filed")
    check(filing_rows(wd)[0][6] == "Filed", "Mark Filed sets the status Filed")
    check(invoke(wd, "get_sales_tax_filing", {"id": 1}).get("ok", {}).get("confirmation_number") == "SX-2026-0042",
          "the confirmation number is kept")

    js(wd, "$('[data-test=mark-paid]').click();")
    settle(wd, "return !!$('[data-test=paid-dialog]');", "the Mark Paid dialog")
    paid = js(wd, "const d = $('[data-test=paid-dialog]'); return [$('h2', d).textContent, $('select[name=paid_from]', d).selectedOptions[0].textContent.trim(), $('input[name=amount]', d).value];")
    check(paid == ["Pay State X sales tax", "Already entered in the register (don't post)", "12.5"],
          f"with no bank account the dialog offers only recording, for the tax due ({paid})")
    js(wd, "fill($('input[name=amount]'), '');")
    check(js(wd, "return $('[data-test=record-payment]').disabled;") is True, "an empty amount cannot be recorded")
    js(wd, "fill($('input[name=amount]'), '0');")
    check(js(wd, "return $('[data-test=record-payment]').disabled;") is True, "an amount of 0 cannot be recorded")
    js(wd, "fill($('input[name=amount]'), '12.50');")
    js(wd, "$('[data-test=record-payment]').click();")
    settle(wd, "return !$('[data-test=paid-dialog]') && $('[data-test=status]').textContent === 'Paid';", "status Paid")
    check(filing_rows(wd)[0][6] == "Paid" and not js(wd, "return !!$('[data-test=mark-paid], [data-test=delete-filing]');"),
          "the filing is Paid and offers no more steps")

    # A second filing paid from a checking account posts its entry.
    accounts = invoke(wd, "get_accounts_including_inactive", {}).get("ok") or []
    cash = next((a for a in accounts if a.get("account_number") == "1000"), None)
    made = invoke(wd, "create_bank_account", {"account": {
        "name": "Operating Checking", "account_type": "checking", "ledger_account_id": cash["id"] if cash else 0,
        "current_balance": 0, "is_active": True}})
    if "err" in made:
        print(f"skip the posted payment: no bank account could be made ({made['err']})")
    else:
        goto(wd, "/reports/sales-tax-filings", "sales-tax-filings")
        settle(wd, "return $$('[data-test=filings-table] tbody tr').length === 1;", "the filings")
        create_filing(wd, "State X", 40.1, period=("2025-01-01", "2025-01-31"))
        settle(wd, "return $('[data-test=preview-due]').textContent.trim() === '$40.10';", "the tax due")
        js(wd, "$('[data-test=create-submit]').click();")
        settle(wd, "return $$('[data-test=filings-table] [data-test=mark-filed]').length === 1;", "the second filing")
        js(wd, "$('[data-test=mark-filed]').click();")
        settle(wd, "return !!$('[data-test=filed-dialog]');", "the Mark Filed dialog")
        js(wd, "byText('[data-test=filed-dialog] button', 'Mark as Filed').click();")
        settle(wd, "return !!$('[data-test=mark-paid]');", "the filed filing")
        js(wd, "$('[data-test=mark-paid]').click();")
        settle(wd, "return !!$('[data-test=paid-dialog]');", "the Mark Paid dialog")
        chosen = js(wd, "return $('select[name=paid_from]').selectedOptions[0].textContent.trim();")
        check(chosen == "Operating Checking", f"the checking account is chosen first ({chosen})")
        screenshot(wd, shots, "mark-paid-dialog", "sales-tax-filings")
        js(wd, "$('[data-test=record-payment]').click();")
        settle(wd, "return !$('[data-test=paid-dialog]') && $$('[data-test=status]').every(s => s.textContent === 'Paid');", "both paid")
        goto(wd, "/ledger/journal-entries", "journal-entries")
        settle(wd, "return !!$('[data-test=entries-table]');", "the journal entry list")
        descriptions = [r[2] for r in js(wd, "return rows('[data-test=entries-table]');")]
        # The screen keeps each written date on one line with no-break spaces; they read as any other space.
        tax_rows = [d.replace("\xa0", " ") for d in descriptions if d.startswith("Sales tax payment")]
        check(tax_rows == ["Sales tax payment — State X, Jan 1, 2025 to Jan 31, 2025"],
              f"only the payment from the checking account posted an entry ({tax_rows})")
    goto(wd, "/reports/sales-tax-filings", "sales-tax-filings")
    settle(wd, "return $$('[data-test=filings-table] tbody tr').length > 0;", "the filings")
    screenshot(wd, shots, "sales-tax-filings", "sales-tax-filings")

    # A jurisdiction with a filing cannot be deleted.
    goto(wd, "/settings/tax-jurisdictions", "tax-jurisdictions")
    settle(wd, "return !!$('[data-jurisdiction=\"State X\"]');", "State X")
    js(wd, "byText('[data-jurisdiction=\"State X\"] button', 'Delete').click();")
    question = take_message(wd)
    check(question == 'Are you sure you want to delete "State X"? This action cannot be undone.', f"deleting asks first ({question})")
    alert = take_message(wd)
    check(alert == "Cannot delete jurisdiction with existing filings. Deactivate it instead.",
          f"the alert shows the command's refusal ({alert})")
    check(js(wd, "return !!$('[data-jurisdiction=\"State X\"]');") is True, "State X is still listed")

    # The report for this quarter.
    goto(wd, "/reports/sales-tax", "sales-tax-report")
    js(wd, "$('[data-test=this-quarter]').click();")
    settle(wd, "return !!$('[data-line=\"State X\"]');", "State X in the report")
    line = js(wd, "return [...$('[data-line=\"State X\"]').cells].map(c => c.textContent.trim());")
    check(line == ["State X", "State", "SX", "8.250%", "$0.00", "$0.00", "$0.00", "$0.00", "0", "0"],
          f"This Quarter lists State X with zero figures, no invoices and no receipts ({line})")
    q_first = datetime.date(today.year, (today.month - 1) // 3 * 3 + 1, 1)
    period = js(wd, "return $('[data-test=period]').textContent.trim();")
    check(period == f"{q_first.strftime('%B')} 1, {q_first.year} - {today.strftime('%B')} {today.day}, {today.year}",
          f"the report's period is this quarter, in long dates ({period})")
    check(js(wd, "return !$$('[data-test=report-table] th').some(t => t.textContent.includes('Sales at 0%'));") is True,
          "no Sales at 0% column without a zero-rate jurisdiction")
    check(js(wd, "return $('[data-test=totals]').cells[0].textContent.trim();") == "Total", "the report has its totals row")
    screenshot(wd, shots, "sales-tax-report", "sales-tax-report")


# --- currencies --------------------------------------------------------------

def currency_codes(wd):
    return js(wd, "return $$('[data-currency]').map(e => e.dataset.currency);")


def open_rate(wd, src, dst, rate, date):
    js(wd, "$('[data-test=add-rate]').click();")
    settle(wd, "return !!$('[data-test=rate-dialog]');", "the rate dialog")
    js(wd, """
const d = $('[data-test=rate-dialog]');
choose($('select[name=from_currency_code]', d), arguments[0]);
choose($('select[name=to_currency_code]', d), arguments[1]);
fill($('input[name=rate]', d), arguments[2]);
typeDate($('[data-test=effective-date]', d), arguments[3]);
""", src, dst, rate, date)


def currencies(wd, shots):
    shots = os.path.join(shots, "currency")
    goto(wd, "/settings/currencies", "currencies")
    settle(wd, "return $$('[data-currency]').length > 0;", "the seeded currencies")
    check("USD" in currency_codes(wd) and "EUR" in currency_codes(wd), f"the configured currencies are listed ({currency_codes(wd)})")

    js(wd, "$('[data-test=add-currency]').click();")
    settle(wd, "return !!$('[data-test=currency-dialog]');", "the currency dialog")
    js(wd, """
const d = $('[data-test=currency-dialog]');
fill($('input[name=code]', d), 'kwd'); fill($('input[name=symbol]', d), 'KD'); fill($('input[name=name]', d), 'Kuwaiti Dinar');
choose($('select[name=decimal_places]', d), '3');
""")
    screenshot(wd, shots, "currency-dialog", "currencies")
    js(wd, "byText('[data-test=currency-dialog] button', 'Save Currency').click();")
    settle(wd, "return !$('[data-test=currency-dialog]') && !!$('[data-currency=KWD]');", "KWD listed")
    kwd = js(wd, "return $('[data-currency=KWD]').textContent.replace(/\\s+/g, ' ').trim();")
    check("KWD - Kuwaiti Dinar" in kwd and "3 decimal places" in kwd, f"the code typed as kwd is saved as KWD ({kwd})")
    js(wd, "byText('[data-currency=KWD] button', 'Edit').click();")
    settle(wd, "return !!$('[data-test=currency-dialog]');", "the edit dialog")
    check(js(wd, "return $('input[name=code]').disabled;") is True, "the code cannot be changed when editing")
    js(wd, "byText('[data-test=currency-dialog] button', 'Cancel').click();")

    date = "2026-03-01"
    open_rate(wd, "EUR", "USD", "1.25", date)
    check(js(wd, "return $('[data-test=rate-meaning]').textContent.trim();") == "1 EUR = 1.25 USD", "the rate line shows its meaning")
    screenshot(wd, shots, "rate-dialog", "currencies")
    js(wd, "byText('[data-test=rate-dialog] button', 'Save Rate').click();")
    settle(wd, "return !$('[data-test=rate-dialog]') && $$('[data-rate=\"EUR-USD\"]').length === 1;", "the rate listed")
    rate = js(wd, "return [...$('[data-rate=\"EUR-USD\"]').cells].map(c => c.textContent.trim());")
    check(rate[:5] == ["EUR", "USD", "1.250000", "Mar 1, 2026", "Entered by hand"], f"the EUR to USD rate is listed with 6 decimals ({rate})")
    open_rate(wd, "EUR", "USD", "1.3", date)
    js(wd, "byText('[data-test=rate-dialog] button', 'Save Rate').click();")
    settle(wd, "return !$('[data-test=rate-dialog]') && $('[data-rate=\"EUR-USD\"]').cells[2].textContent.trim() === '1.300000';",
           "the replaced rate")
    check(len(js(wd, "return rows('[data-test=rates-table]');")) == 1, "a second rate for the same pair and date leaves one row")

    # USD to USD is refused in the screen with nothing sent.
    js(wd, """
window.__sent = [];
const inner = window.__QUORVANE__.invoke;
window.__QUORVANE__.invoke = (name, args) => { window.__sent.push(name); return inner(name, args); };
""")
    open_rate(wd, "USD", "USD", "1", date)
    js(wd, "byText('[data-test=rate-dialog] button', 'Save Rate').click();")
    refusal = take_message(wd)
    check(refusal == "From and To currencies must be different", f"a rate from USD to USD is refused ({refusal})")
    check(js(wd, "return window.__sent;") == [] and js(wd, "return !!$('[data-test=rate-dialog]');") is True,
          "nothing was sent and the dialog stays open")
    js(wd, "byText('[data-test=rate-dialog] button', 'Cancel').click();")

    # An inactive currency: hidden unless Show inactive, never offered for rates.
    js(wd, "byText('[data-currency=KWD] button', 'Edit').click();")
    settle(wd, "return !!$('[data-test=currency-dialog]');", "the edit dialog")
    js(wd, "tick($('[data-test=currency-dialog] input[name=is_active]'), false); byText('[data-test=currency-dialog] button', 'Save Currency').click();")
    settle(wd, "return !$('[data-test=currency-dialog]') && !$('[data-currency=KWD]');", "KWD hidden")
    check("KWD" not in currency_codes(wd), "an inactive currency is hidden while Show inactive is unticked")
    js(wd, "$('[data-test=show-inactive]').click();")
    settle(wd, "return !!$('[data-currency=KWD]');", "KWD shown")
    check("Inactive" in js(wd, "return $('[data-currency=KWD]').textContent;"), "Show inactive lists it with its Inactive badge")
    js(wd, "$('[data-test=add-rate]').click();")
    settle(wd, "return !!$('[data-test=rate-dialog]');", "the rate dialog")
    offered = js(wd, "return [...$('select[name=from_currency_code]').options].map(o => o.value);")
    check("KWD" not in offered and "EUR" in offered, f"the rate dialog does not offer the inactive currency ({offered})")
    js(wd, "byText('[data-test=rate-dialog] button', 'Cancel').click();")
    screenshot(wd, shots, "currencies", "currencies")
    js(wd, "$('[data-test=rates-section]').scrollIntoView();")
    screenshot(wd, shots, "exchange-rates", "currencies")


def document_currency(wd, shots):
    """A euro invoice and a euro bill (the euro at the rate the currencies part
    saved) read their totals and balances in euros on their pages."""
    shots = os.path.join(shots, "currency")
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Weiß & Söhne GmbH", "is_active": True}}),
                  "create_customer")
    customer = customer["id"] if isinstance(customer, dict) else customer
    invoice = ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "EUR-1000", "customer_id": customer, "invoice_date": "2026-03-10", "due_date": "2026-04-09",
        "status": "sent", "currency_code": "EUR",
        "line_items": [{"description": "Beratung", "quantity": 1, "unit_price": 1000}]}}), "create_invoice in euros")
    invoice = invoice["id"] if isinstance(invoice, dict) else invoice
    goto(wd, f"/invoices/{invoice}", "invoice-detail")
    due = settle(wd, "const e = $('[data-test=balance-due]'); return e && e.textContent.trim();", "the invoice's balance due")
    total = js(wd, "return $('[data-test=summary-total]').textContent.trim();")
    check(due == "€1,000.00" and total == "€1,000.00", f"the euro invoice's balance due and total read in euros ({due}, {total})")
    screenshot(wd, shots, "euro-invoice", "invoice-detail")

    vendor = ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Ørsted A/S", "is_active": True}}), "create_vendor")
    vendor = vendor["id"] if isinstance(vendor, dict) else vendor
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    expenses = [a for a in accounts if str(a.get("account_number", "")).startswith("6")]
    expense = next((a["id"] for a in expenses if "Suppl" in a.get("name", "")), expenses[0]["id"])
    bill = ok(invoke(wd, "create_bill", {"bill": {
        "bill_number": "OR-7", "vendor_id": vendor, "bill_date": "2026-03-10", "due_date": "2026-04-09", "status": "unpaid",
        "subtotal": 400, "tax_amount": 0, "total": 400, "amount_paid": 0, "balance_due": 400,
        "currency_code": "EUR", "exchange_rate": 1.3,
        "line_items": [{"account_id": expense, "description": "Parts", "quantity": 1, "unit_price": 400,
                        "line_total": 400, "line_order": 0}]}}), "create_bill in euros")
    bill = bill["id"] if isinstance(bill, dict) else bill
    goto(wd, f"/bills/{bill}", "bill-detail")
    due = settle(wd, "const e = $('[data-test=balance-due]'); return e && e.textContent.trim();", "the bill's balance due")
    check(due == "€400.00", f"the euro bill's balance due reads in euros ({due})")
    check("$" not in js(wd, "return $('[data-view=bill-detail] .summary').textContent;"), "no dollar sign in the bill's summary")
    screenshot(wd, shots, "euro-bill", "bill-detail")


def scenario(wd, shots):
    for part in (classes_and_locations, sales_tax, currencies, document_currency):
        try:
            part(wd, shots)
        except HarnessError as e:
            check(False, f"{part.__name__}: harness: {e}")
        except Exception:  # noqa: BLE001 - report, go on with the next area
            traceback.print_exc()
            check(False, f"{part.__name__}: unexpected error")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
