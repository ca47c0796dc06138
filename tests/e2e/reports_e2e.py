"""End-to-end test of the report screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company,
prepares its books through the commands (accounts, a fiscal year starting in
July, invoices, a payment, bills, a reversal, two locations, an adjusting
entry, a 5,000-line account) and reads every figure back from the screens:
- the profit and loss on both bases against `get_profit_loss`, the basis
  remembered and the route query's basis not remembered, and the drill-down
  into the general ledger;
- the balance sheet balanced on both bases, with the cash note;
- the trial balance and the adjusted trial balance;
- the cash flow's ending cash against the chart of accounts;
- the receivables aging's over-90 bucket;
- the comparative, by-location and tax summary screens;
- the general ledger paging through 5,000 lines;
- expense by vendor's drill-down and filter;
- the report builder's summary, saving, reloading and a hostile filter value;
- the audit trail's account change.
A screenshot of every report view after its run is saved in the given folder.

    python3 reports_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok, screenshot, settle, take_message, text_of  # noqa: E402

TODAY = datetime.date.today()


def iso(d):
    return d.isoformat()


def money(x):
    """The screen's money text of an amount: $1,234.50, -$1,234.50."""
    s = f"${abs(x):,.2f}"
    return "-" + s if round(x, 2) < 0 else s


def acct(accounts, number):
    return next(a for a in accounts if a["account_number"] == number)


def first_of_type(accounts, category, exclude=()):
    return next(a for a in accounts if a.get("category") == category and a["account_number"] not in exclude)


def post(wd, number, date, description, lines, adjusting=False):
    """Posts a journal entry; `lines` are (account id, debit, credit, location id or None)."""
    entry = {"entry_number": number, "entry_date": date, "description": description, "is_posted": True,
             "is_adjusting": adjusting,
             "lines": [{"account_id": a, "debit_amount": d, "credit_amount": c, "line_order": i,
                        **({"location_id": loc} if loc else {})} for i, (a, d, c, loc) in enumerate(lines)]}
    return ok(invoke(wd, "create_journal_entry", {"entry": entry}), f"create_journal_entry {number}")


def prepare(wd):
    """The company's books, made through the commands; returns what the checks need."""
    settings = ok(invoke(wd, "get_company_settings", {}), "get_company_settings")
    settings["fiscal_year_start_month"] = 7
    ok(invoke(wd, "update_company_settings", {"settings": settings}), "update_company_settings")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    a = {n: acct(accounts, n)["id"] for n in ("1000", "1510", "3000", "4000", "4100", "6200", "6300", "6400", "6600", "6700")}
    asset_type = acct(accounts, "1500")["account_type_id"]
    a["1990"] = ok(invoke(wd, "create_account", {"account": {
        "account_number": "1990", "name": "Clearing Test", "account_type_id": asset_type}}), "create_account 1990")["id"]

    # customers, invoices and a payment
    harbor = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbor Bakery", "is_active": True}}), "customer")
    late = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Late Payer LLC", "is_active": True}}), "customer")
    cid = lambda c: c["id"] if isinstance(c, dict) else c  # noqa: E731
    inv_a = ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": cid(harbor), "invoice_date": "2025-02-10", "due_date": "2025-03-12", "status": "sent",
        "line_items": [{"description": "Wedding cake", "quantity": 1, "unit_price": 1000}]}}), "create_invoice A")
    ok(invoke(wd, "record_payment", {"payment": {"invoice_id": cid(inv_a), "payment_date": "2025-03-15", "amount": 400,
                                                 "payment_method": "check"}}), "record_payment")
    ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": cid(late), "invoice_date": iso(TODAY - datetime.timedelta(days=150)),
        "due_date": iso(TODAY - datetime.timedelta(days=120)), "status": "sent",
        "line_items": [{"description": "Catering", "quantity": 1, "unit_price": 250}]}}), "create_invoice B")

    # vendors and bills
    vendors = {}
    for name in ("Acme Paper Supply", "Birch Office"):
        v = ok(invoke(wd, "create_vendor", {"vendor": {"company_name": name, "is_active": True}}), f"vendor {name}")
        vendors[name] = cid(v)
    for vendor, number, amount, account, day in (("Acme Paper Supply", "B-100", 300, a["6400"], "2025-02-20"),
                                                  ("Birch Office", "B-200", 80, a["6300"], "2025-03-05")):
        line = {"account_id": account, "description": f"Supplies {number}", "quantity": 1, "unit_price": amount,
                "line_total": amount, "line_order": 0}
        ok(invoke(wd, "create_bill", {"bill": {
            "bill_number": number, "vendor_id": vendors[vendor], "bill_date": day, "due_date": day, "status": "unpaid",
            "subtotal": amount, "tax_amount": 0, "total": amount, "amount_paid": 0, "balance_due": amount,
            "currency_code": "USD", "exchange_rate": 1, "line_items": [line]}}), f"create_bill {number}")

    # a reversal, two locations, an adjusting entry
    fee = post(wd, "JE-R1", "2025-03-20", "Bank fee charged twice", [(a["6700"], 25, 0, None), (a["1000"], 0, 25, None)])
    ok(invoke(wd, "reverse_journal_entry", {"entryId": fee, "date": "2025-03-21", "memo": "Fee refunded"}), "reverse_journal_entry")
    downtown = ok(invoke(wd, "create_location", {"location": {"name": "Downtown", "is_active": True}}), "location Downtown")
    airport = ok(invoke(wd, "create_location", {"location": {"name": "Airport", "is_active": True}}), "location Airport")
    post(wd, "JE-L1", "2025-01-15", "Counter sales", [(a["1000"], 700, 0, None), (a["4100"], 0, 500, downtown),
                                                      (a["4100"], 0, 200, airport)])
    post(wd, "JE-L2", "2025-01-20", "Kiosk rent", [(a["6200"], 150, 0, downtown), (a["1000"], 0, 150, None)])
    post(wd, "JE-ADJ", iso(TODAY), "Year-end depreciation", [(a["6600"], 120, 0, None), (a["1510"], 0, 120, None)],
         adjusting=True)

    # 5,000 lines on one account
    lines = [(a["1990"], 1, 0, None) for _ in range(5000)] + [(a["3000"], 0, 5000, None)]
    post(wd, "JE-BULK", "2024-12-01", "Clearing lines", lines)
    return {"accounts": accounts, "ids": a, "downtown": downtown, "airport": airport}


def table_rows(wd, selector):
    return js(wd, "return $$(arguments[0] + ' tbody tr').map(r => [...r.cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim()));",
              selector)


def run_pl_quarter(wd):
    js(wd, "typeDate($('[data-test=start-date]').closest('label'), '2025-01-01'); typeDate($('[data-test=end-date]').closest('label'), '2025-03-31');")
    settle(wd, "return $('[data-test=start-date] input').value === '01/01/2025' && $('[data-test=end-date] input').value === '03/31/2025';",
           "the quarter in the date fields")
    js(wd, "$('[data-test=generate]').click();")


def pl_shown(wd, basis):
    want = "Cash basis" if basis == "cash" else "Accrual basis"
    settle(wd, f"return !$('[data-test=loading]') && $('[data-test=basis-line]') && $('[data-test=basis-line]').textContent.trim() === '{want}' "
               "&& $('[data-test=period]').textContent.includes('January 1, 2025');", f"the {basis} profit and loss")
    return {"revenue": table_rows(wd, "[data-test=revenue]"), "expenses": table_rows(wd, "[data-test=expenses]"),
            "net": js(wd, "return $('[data-test=net-income-amount]').textContent.trim();")}


def pl_expected(wd, basis):
    r = ok(invoke(wd, "get_profit_loss", {"startDate": "2025-01-01", "endDate": "2025-03-31", "basis": basis}), "get_profit_loss")
    rows = lambda xs: [[f"{x['account_number']} {x['account_name']}", money(x["balance"])] for x in xs] or None  # noqa: E731
    return {"revenue": rows(r["revenue"]), "expenses": rows(r["expenses"]), "net": money(r["net_income"])}


def profit_and_loss(wd, shots):
    goto(wd, "/reports/profit-loss", "profit-loss")
    settle(wd, "return !!$('[data-test=basis-line]');", "the first run")
    run_pl_quarter(wd)
    for basis in ("accrual", "cash"):
        if basis == "cash":
            js(wd, "$('[data-test=basis-cash]').click();")
        shown = pl_shown(wd, basis)
        want = pl_expected(wd, basis)
        if want["revenue"] is None:
            want["revenue"] = [["No revenue recorded"]]
        if want["expenses"] is None:
            want["expenses"] = [["No expenses recorded"]]
        check(shown == want, f"the {basis} profit and loss shows the command's rows and net income ({shown} / {want})")
        screenshot(wd, shots, f"profit-loss-{basis}", "profit-loss")
        if basis == "accrual":
            print_layout(wd, shots, "profit-loss", "profit-loss")
    # the cash basis chosen is remembered
    goto(wd, "/reports", "reports-index")
    goto(wd, "/reports/profit-loss", "profit-loss")
    line = settle(wd, "const b = $('[data-test=basis-line]'); return b ? b.textContent.trim() : null;", "the reopened report")
    check(line == "Cash basis", f"the basis chosen once is used the next time ({line})")
    js(wd, "$('[data-test=basis-accrual]').click();")
    settle(wd, "return $('[data-test=basis-line]') && $('[data-test=basis-line]').textContent.trim() === 'Accrual basis';", "accrual again")
    # a link's basis is used for that run only
    goto(wd, "/reports/profit-loss?start=2025-01-01&end=2025-03-31&basis=cash", "profit-loss")
    shown = pl_shown(wd, "cash")
    want = pl_expected(wd, "cash")
    check(shown == want, f"the route query runs the quarter on cash basis ({shown['net']} / {want['net']})")
    goto(wd, "/reports/profit-loss", "profit-loss")
    line = settle(wd, "const b = $('[data-test=basis-line]'); return b ? b.textContent.trim() : null;", "the plain reopened report")
    check(line == "Accrual basis", f"the route query's basis did not change the remembered basis ({line})")
    # drill into the general ledger from an income row
    goto(wd, "/reports/profit-loss?start=2025-01-01&end=2025-03-31&basis=accrual", "profit-loss")
    pl_shown(wd, "accrual")
    link = js(wd, "const a = $('[data-test=revenue] [data-drill=\"4100\"]'); return a ? [a.getAttribute('href'), a.title] : null;")
    check(link is not None and "accountNumber=4100" in link[0] and "start=2025-01-01" in link[0] and "end=2025-03-31" in link[0]
          and link[1] == "Drill into the general ledger for this account", f"the income row links to the general ledger ({link})")
    js(wd, "$('[data-test=revenue] [data-drill=\"4100\"]').click();")
    blocks = settle(wd, "const v = $('[data-view=general-ledger]'); if (!v || $('[data-test=loading]')) return null;"
                        " const b = $$('section[data-account]').map(s => s.getAttribute('data-account')); return b.length ? b : null;",
                    "the general ledger of the drilled account")
    sel = js(wd, "const s = $('[data-test=account]'); return s.options[s.selectedIndex].textContent.trim();")
    check(blocks == ["4100"] and sel.startswith("4100"), f"the general ledger opens on that account ({blocks}, {sel})")


def type_dates(wd, pairs):
    """Types each (data-test, ISO day) into its date field and waits until the fields show them."""
    for test, day in pairs:
        js(wd, "typeDate($(`[data-test=\"${arguments[0]}\"]`).closest('label'), arguments[1]);", test, day)
    for test, day in pairs:
        y, m, d = day.split("-")
        settle(wd, f"return $('[data-test=\"{test}\"] input').value === '{m}/{d}/{y}';", f"{day} in {test}")


def idle(wd):
    return "return !$('[data-test=loading]') && "


PRINT_ON = """
const css = [...document.styleSheets].flatMap(s => { try { return [...s.cssRules]; } catch (e) { return []; } })
  .filter(r => r.media && [...r.media].includes('print')).map(r => [...r.cssRules].map(x => x.cssText).join('\\n')).join('\\n');
const st = document.createElement('style'); st.id = 'print-preview'; st.textContent = css; document.head.appendChild(st);
const shown = e => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
return [$$('#report-content button, #report-content input, #report-content select')
  .filter(e => shown(e) && !e.matches('th button.sort')).length,
        $$('[data-test=params], .page-head').filter(shown).length];
"""


def print_layout(wd, shots, name, view):
    """Applies the print rules on screen, checks that no input shows, saves the view, and removes them."""
    shown = js(wd, PRINT_ON)
    check(shown == [0, 0], f"the {name} print layout hides the buttons, inputs and parameters ({shown})")
    screenshot(wd, shots, name + "-print", view)
    js(wd, "$('#print-preview').remove();")


def balance_sheet(wd, shots):
    goto(wd, "/reports/balance-sheet", "balance-sheet")
    for basis in ("accrual", "cash"):
        if basis == "cash":
            js(wd, "$('[data-test=basis-cash]').click();")
        want = "Cash basis" if basis == "cash" else "Accrual basis"
        settle(wd, idle(wd) + f"$('[data-test=basis-line]') && $('[data-test=basis-line]').textContent.trim() === '{want}';",
               f"the {basis} balance sheet")
        status = js(wd, "return $('[data-test=balance-status]').textContent.replace(/\\s+/g, ' ').trim();")
        check(status == "✓ Balance sheet is balanced", f"the {basis} balance sheet is balanced ({status})")
        totals = js(wd, "return [$('[data-test=total-assets]').textContent.trim(), $('[data-test=total-le]').textContent.trim()];")
        check(totals[0] == totals[1], f"Total Liabilities & Equity equals Total Assets on {basis} ({totals})")
        if basis == "cash":
            note = js(wd, "const n = $('[data-test=cash-note]'); return n ? n.textContent.replace(/\\s+/g, ' ').trim() : null;")
            check(note is not None and note.startswith("Cash basis: Accounts Receivable and Accounts Payable are excluded")
                  and '"Cash Basis Adjustment"' in note, f"the cash note is shown ({note})")
            eq = [r[0] for r in table_rows(wd, "[data-test=equity]")]
            check(any("Cash Basis Adjustment" in r for r in eq), f"equity has the Cash Basis Adjustment line ({eq})")
        screenshot(wd, shots, f"balance-sheet-{basis}", "balance-sheet")


def trial_balance(wd, shots):
    goto(wd, "/reports/trial-balance", "trial-balance")
    settle(wd, idle(wd) + "!!$('[data-test=total-debits]');", "the trial balance")
    totals = js(wd, "return [$('[data-test=total-debits]').textContent.trim(), $('[data-test=total-credits]').textContent.trim(), !!$('[data-test=out-of-balance]')];")
    check(totals[0] == totals[1] and totals[2] is False, f"the trial balance totals are equal, no red box ({totals})")
    screenshot(wd, shots, "trial-balance", "trial-balance")
    js(wd, "$('[data-test=adjusted]').click();")
    line = settle(wd, idle(wd) + "$('[data-test=adjustments-line]') && $('[data-test=adjustments-line]').textContent.replace(/\\s+/g, ' ').trim();",
                  "the adjusted trial balance")
    fy_start = datetime.date(TODAY.year if TODAY.month >= 7 else TODAY.year - 1, 7, 1)
    long = lambda d: d.strftime("%B ") + str(d.day) + d.strftime(", %Y")  # noqa: E731
    check(line == f"Adjustments: 1 adjusting entry dated {long(fy_start)} to {long(TODAY)}", f"the adjustments line ({line})")
    shaded = js(wd, "return $$('[data-test=adjusted-table] .shaded').length;")
    dep = js(wd, "const r = $('[data-test=adjusted-table] tr[data-account=\"6600\"]'); return r ? [...r.querySelectorAll('td.shaded')].map(c => c.textContent.trim()) : null;")
    check(shaded > 4 and dep == ["$120.00", "—"], f"the adjustment columns are shaded and hold the entry ({shaded}, {dep})")
    screenshot(wd, shots, "trial-balance-adjusted", "trial-balance")


def cash_flow(wd, shots, data):
    goto(wd, "/reports/cash-flow", "cash-flow")
    ending = settle(wd, idle(wd) + "$('[data-test=ending-cash]') && $('[data-test=ending-cash]').textContent.trim();", "the cash flow")
    screenshot(wd, shots, "cash-flow", "cash-flow")
    cash_type = acct(data["accounts"], "1000")["account_type_id"]
    numbers = [a["account_number"] for a in data["accounts"] if a["account_type_id"] == cash_type]
    goto(wd, "/ledger/accounts", "chart-of-accounts")
    settle(wd, "return !!$('[data-account=\"1000\"]');", "the chart")
    shown = js(wd, "return arguments[0].map(n => { const r = $(`[data-account=\"${n}\"] [data-test=balance]`); return r ? r.textContent.trim() : '$0.00'; });", numbers)
    total = sum(float(t.replace("$", "").replace(",", "")) for t in shown)
    check(ending == money(total), f"Ending Cash Balance equals the cash and bank balances of the chart ({ending}, {numbers}: {shown})")


def ar_aging(wd, shots):
    goto(wd, "/reports/ar-aging", "ar-aging")
    settle(wd, idle(wd) + "!!$('[data-test=aging-table] tr[data-party=\"Late Payer LLC\"]');", "the receivables aging")
    row = js(wd, "return [...$('tr[data-party=\"Late Payer LLC\"]').cells].map(c => c.textContent.trim());")
    rows = table_rows(wd, "[data-test=aging-table]")
    footer = js(wd, "return [...$('[data-test=aging-table] tfoot tr').cells].map(c => c.textContent.trim());")
    card = js(wd, "return $('[data-card=\"Over 90 Days\"] .stat-value').textContent.trim();")
    over = money(sum(float(r[5].replace("$", "").replace(",", "")) for r in rows if r[5] != "-"))
    check(row[5] == "$250.00" and row[6] == "$250.00", f"the invoice 120 days past due is under Over 90 Days in its row ({row})")
    check(footer[5] == over and card == over, f"the footer and the card hold the over-90 sum ({footer[5]}, {card}, {over})")
    screenshot(wd, shots, "ar-aging", "ar-aging")
    goto(wd, "/reports/ap-aging", "ap-aging")
    settle(wd, idle(wd) + "!!$('[data-test=aging-table] tr[data-party=\"Acme Paper Supply\"]');", "the payables aging")
    screenshot(wd, shots, "ap-aging", "ap-aging")


def comparative(wd, shots):
    goto(wd, "/reports/comparison", "comparative-reports")
    check(js(wd, "return $('[data-test=idle]').textContent.trim();") == "Choose the period and run the report.", "the comparison waits for a run")
    type_dates(wd, [("from", "2025-01-01"), ("to", "2025-03-31")])
    js(wd, "choose($('[data-test=mode]'), 'Against the same period last year'); $('[data-test=run]').click();")
    heads = settle(wd, "const t = $('[data-test=comparative-table]'); return t && $('h2').textContent.includes('against last year') ? $$('th', t).map(h => h.textContent.trim()) : null;",
                   "the comparison against last year")
    check(len(heads) == 5 and heads[0] == "Account" and heads[3:] == ["Change", "%"], f"against last year: two columns, Change and % ({heads})")
    screenshot(wd, shots, "comparative-prior-year", "comparative-reports")
    js(wd, "choose($('[data-test=mode]'), 'By month'); $('[data-test=run]').click();")
    heads = settle(wd, "const t = $('[data-test=comparative-table]'); return t && $('h2').textContent.includes('by month') ? $$('th', t).map(h => h.textContent.trim()) : null;",
                   "the comparison by month")
    check(len(heads) == 5 and heads[-1] == "Total" and "Change" not in heads, f"by month: three columns and Total ({heads})")
    net = js(wd, "const r = $('tr[data-row=\"Net Income\"]'); return r ? [...r.cells].map(c => c.textContent.trim()) : null;")
    check(net is not None and net[-1] == "$1,170.00", f"the Total column of Net Income is the quarter's net income ({net})")
    screenshot(wd, shots, "comparative-months", "comparative-reports")


def by_location(wd, shots):
    goto(wd, "/reports/profit-loss-by-location", "profit-loss-by-location")
    settle(wd, "return !$('[data-test=loading]') && !!$('#report-content h2, [data-test=no-activity]');", "the first run")
    type_dates(wd, [("start-date", "2025-01-01"), ("end-date", "2025-03-31")])
    js(wd, "$('[data-test=generate]').click();")
    heads = settle(wd, "const t = $('[data-test=location-table]'); return t && $('[data-test=period]').textContent.startsWith('January 1, 2025') ? $$('thead th', t).map(h => h.textContent.trim()) : null;",
                   "the quarter by location")
    check("Downtown" in heads and "Airport" in heads and "No location" in heads and heads[0] == "Account" and heads[-1] == "Total",
          f"one column per location and No location ({heads})")
    service = js(wd, "return [...$('[data-test=location-table] tr[data-account=\"4100\"]').cells].map(c => c.textContent.trim());")
    check(service[heads.index("Downtown")] == "$500.00" and service[heads.index("Airport")] == "$200.00",
          f"the service revenue splits by location ({service})")
    screenshot(wd, shots, "profit-loss-by-location", "profit-loss-by-location")
    type_dates(wd, [("start-date", "2020-01-01"), ("end-date", "2020-01-31")])
    js(wd, "$('[data-test=generate]').click();")
    empty = settle(wd, "const e = $('[data-test=no-activity]'); return e ? e.textContent.trim() : null;", "the empty period")
    check(empty == "No income or expenses in this period.", f"an empty period says so ({empty})")


def tax_summary(wd, shots):
    goto(wd, "/reports/tax-summary", "tax-summary")
    settle(wd, "return !$('[data-test=run]').disabled && !!$('#report-content h2, [data-test=idle]');", "the first summary")
    type_dates(wd, [("from", "2025-01-01"), ("to", "2025-03-31")])
    js(wd, "$('[data-test=run]').click();")
    first = settle(wd, "const h = $('#report-content h2'); const u = $('[data-test=unmapped]'); const s = $('[data-test=suggested]');"
                       " return h && $('#report-content p.muted').textContent.startsWith('January 1, 2025') && !$('[data-test=run]').disabled"
                       " ? [u ? u.textContent.replace(/\\s+/g, ' ').trim() : '', s ? s.textContent.replace(/\\s+/g, ' ').trim() : '',"
                       " $$('[data-test=line-accounts]').map(a => a.textContent.trim()).join(' | ')] : null;", "the quarter's summary")
    unmapped, suggested, on_lines = first
    check(unmapped == "" and "counted on the line suggested" in suggested and "Service Revenue (suggested)" in on_lines,
          f"the program's own chart has figures before any mapping: the service revenue on its suggested line, marked so ({first})")
    screenshot(wd, shots, "tax-summary-unmapped", "tax-summary")
    js(wd, "$('[data-test=tab-map]').click();")
    settle(wd, "return !!$('[data-test=mappings] tr[data-account=\"4100\"] select');", "the Map accounts tab")
    before = js(wd, "return $('[data-test=accept-suggestions]').textContent.trim();")
    line = js(wd, "const s = $('[data-test=mappings] tr[data-account=\"4100\"] select'); const o = [...s.options].find(o => o.value && o.value !== 'none');"
                  " s.value = o.value; s.dispatchEvent(new Event('change', { bubbles: true })); return [o.value, o.textContent.trim()];")
    settle(wd, f"return $('[data-test=mappings] tr[data-account=\"4100\"] select').value === '{line[0]}' && "
               f"$('[data-test=accept-suggestions]').textContent.trim() !== '{before}';", "the mapping saved")
    screenshot(wd, shots, "tax-summary-map", "tax-summary")
    js(wd, "$('[data-test=tab-summary]').click();")
    moved = settle(wd, f"const r = $('[data-test=tax-lines] tr[data-line=\"{line[0]}\"]'); const u = $('[data-test=unmapped]');"
                       " return r && r.textContent.includes('Service Revenue') && !r.textContent.includes('Service Revenue (suggested)') ? [u ? u.textContent : '', r.textContent.replace(/\\s+/g, ' ').trim()] : null;",
                   "the mapped account on its line")
    check("Service Revenue (suggested)" not in moved[1], f"the mapped account sits on line {line[0]}, no longer marked suggested ({moved})")
    js(wd, "$('[data-test=tab-map]').click();")
    label = settle(wd, "const b = $('[data-test=accept-suggestions]'); return b && !b.disabled ? b.textContent.trim() : null;",
                   "the suggestions button")
    check(label.startswith("Use the ") and label.endswith(("suggestion", "suggestions")), f"the suggestions button counts them ({label})")
    js(wd, "$('[data-test=accept-suggestions]').click();")
    after = settle(wd, "const b = $('[data-test=accept-suggestions]'); return b && b.textContent.trim() === 'Use the 0 suggestions' ? b.textContent.trim() : null;",
                   "the suggestions applied")
    unmapped_selects = js(wd, "return $$('[data-test=mappings] select').filter(s => s.value === '' && s.options[0].textContent.includes('suggested')).length;")
    check(after == "Use the 0 suggestions" and unmapped_selects == 0, f"the suggestions map the accounts ({label} -> {after})")
    js(wd, "$('[data-test=tab-summary]').click();")
    settle(wd, "return !!$('[data-test=tax-lines]');", "the summary again")
    screenshot(wd, shots, "tax-summary", "tax-summary")


def general_ledger(wd, shots):
    goto(wd, f"/reports/general-ledger?accountNumber=1990&start=2024-01-01&end={iso(TODAY)}", "general-ledger")
    more = settle(wd, "const b = $('[data-test=show-more]'); return b && !$('[data-test=loading]') ? b.textContent.trim() : null;", "the first page")
    lines = js(wd, "return $$('section[data-account=\"1990\"] [data-test=gl-table] tbody tr').length;")
    note = js(wd, "const n = $('[data-test=partial-note]'); return n ? n.textContent.trim() : null;")
    check(lines == 2000 and more == "Show more lines (2000 of 5000 shown)", f"the 5,000-line account shows 2,000 lines ({lines}, {more})")
    check(note == "Showing 2000 of 5000 lines — load the rest to print or export them all.", f"the line above says lines remain ({note})")
    screenshot(wd, shots, "general-ledger-first-page", "general-ledger")
    js(wd, "$('[data-test=show-more]').click();")
    settle(wd, "return $$('section[data-account=\"1990\"] [data-test=gl-table] tbody tr').length === 4000 && !$('[data-test=show-more]').disabled;", "the second page")
    js(wd, "$('[data-test=show-more]').click();")
    settle(wd, "return $$('section[data-account=\"1990\"] [data-test=gl-table] tbody tr').length === 5000;", "the third page")
    gone = js(wd, "return !$('[data-test=show-more]') && !$('[data-test=partial-note]');")
    last = js(wd, "const r = $$('section[data-account=\"1990\"] [data-test=running]'); return [r[r.length - 1].textContent.trim(), $('section[data-account=\"1990\"] [data-test=closing]').textContent.trim()];")
    check(gone and last[0] == last[1] == "$5,000.00", f"two more pages load the rest; the last running balance is the closing balance ({last})")
    screenshot(wd, shots, "general-ledger", "general-ledger", scroll_to="section[data-account=\"1990\"] .closing")


def expense_by_vendor(wd, shots):
    goto(wd, "/reports/expense-by-vendor", "expense-by-vendor")
    settle(wd, idle(wd) + "!!$('#report-content h2');", "the first run")
    type_dates(wd, [("start-date", "2025-01-01"), ("end-date", "2025-03-31")])
    js(wd, "$('[data-test=basis-accrual]').click();")
    settle(wd, idle(wd) + "!!$('tr[data-vendor=\"Acme Paper Supply\"]') && !!$('tr[data-vendor=\"Birch Office\"]');", "the vendors")
    js(wd, "$('tr[data-vendor=\"Acme Paper Supply\"]').click();")
    inner = settle(wd, "const d = $('tr[data-vendor-detail=\"Acme Paper Supply\"] table'); return d ? rows('tr[data-vendor-detail=\"Acme Paper Supply\"] table') : null;",
                   "the vendor's transactions")
    check(len(inner) == 1 and "B-100" in inner[0] and "$300.00" in inner[0], f"clicking a vendor opens its transactions ({inner})")
    label = js(wd, "return $('[data-test=footer-label]').textContent.trim();")
    screenshot(wd, shots, "expense-by-vendor", "expense-by-vendor")
    print_layout(wd, shots, "expense-by-vendor", "expense-by-vendor")
    js(wd, "fill($('[data-test=min-total]'), '100');")
    after = settle(wd, "const l = $('[data-test=footer-label]').textContent.trim(); return l !== 'Total' ? [l, !!$('tr[data-vendor=\"Birch Office\"]')] : null;",
                   "the filtered footer")
    check(label == "Total" and after == ["Total (shown)", False], f"Total at least 100 hides Birch and the footer reads Total (shown) ({label}, {after})")


def builder_rows(wd):
    return js(wd, "return [$$('[data-test=result] thead th').map(h => h.textContent.trim()), rows('[data-test=result]')];")


def report_builder(wd, shots):
    goto(wd, "/reports/builder", "report-builder")
    settle(wd, "return !!$('[data-test=builder]');", "the builder")
    js(wd, "choose($('[data-test=source]'), 'Invoices');")
    settle(wd, "return !!$('[data-group=\"customer\"]');", "the invoice fields")
    js(wd, "$('[data-group=\"customer\"]').click();")
    settle(wd, "return !$('[data-column]');", "Columns hidden in a summary")
    js(wd, "$('[data-test=add-total]').click();")
    settle(wd, "return !!$('[data-test=total-row]');", "the total row")
    js(wd, "choose($('[data-test=total-func]'), 'Sum'); choose($('[data-test=total-field]'), 'Total'); $('[data-test=run]').click();")
    settle(wd, "return !!$('[data-test=result]');", "the builder's result")
    first = builder_rows(wd)
    want = sorted([["Harbor Bakery", "$1,000.00"], ["Late Payer LLC", "$250.00"]])
    check(first[0] == ["Customer", "Sum of Total"] and sorted(first[1]) == want, f"the summary by customer with its sums ({first})")
    screenshot(wd, shots, "report-builder", "report-builder", scroll_to="#report-content")
    print_layout(wd, shots, "report-builder", "report-builder")
    js(wd, "fill($('[data-test=name]'), 'By customer'); $('[data-test=save]').click();")
    settle(wd, "return $('[data-test=save]').textContent.trim() === 'Update' && [...$('[data-test=saved]').options].some(o => o.textContent.trim() === 'By customer');",
           "the saved report")
    wd.refresh()
    settle(wd, "return !!$('[data-test=builder]') && [...$('[data-test=saved]').options].some(o => o.textContent.trim() === 'By customer');",
           "the saved list after the reload")
    js(wd, "choose($('[data-test=saved]'), 'By customer');")
    settle(wd, "return $('[data-test=name]').value === 'By customer' && !!$('[data-test=total-row]');", "the saved query")
    js(wd, "$('[data-test=run]').click();")
    settle(wd, "return !!$('[data-test=result]');", "the saved report's result")
    again = builder_rows(wd)
    check(again[0] == first[0] and sorted(again[1]) == sorted(first[1]), f"the saved report runs with the same rows ({again})")
    js(wd, "$('[data-test=add-filter]').click();")
    settle(wd, "return !!$('[data-test=filter-row]');", "the filter row")
    js(wd, "choose($('[data-test=filter-field]'), 'Customer');")
    lookup = settle(wd, "const v = $('[data-test=filter-value]'); return v.tagName === 'SELECT' && v.options.length > 2 ? [...v.options].map(o => o.textContent.trim()) : null;",
                    "the customer names for '='")
    check(lookup[0] == "Choose…" and "Harbor Bakery" in lookup, f"a customer field with = offers the customer names ({lookup})")
    js(wd, "choose($('[data-test=filter-field]'), 'Customer'); choose($('[data-test=filter-op]'), 'contains');")
    settle(wd, "return $('[data-test=filter-value]').tagName === 'INPUT';", "a text value for contains")
    js(wd, "fill($('[data-test=filter-value]'), \"'; DROP TABLE invoices; --\"); $('[data-test=run]').click();")
    none = settle(wd, "const n = $('[data-test=no-rows]'); const e = $('[data-test=run-error]'); return n ? n.textContent.trim() : e ? 'error: ' + e.textContent : null;",
                  "the hostile filter's run")
    check(none == "No rows match the selected criteria", f"the hostile filter value runs and matches nothing ({none})")
    goto(wd, "/invoices", "invoices")
    count = settle(wd, "const r = $$('[data-view=invoices] table tbody tr'); return r.length >= 2 ? r.length : null;", "the invoices list")
    check(count == 2, f"the invoices list still shows every invoice ({count})")


def builder_refusal(wd):
    goto(wd, "/reports/builder", "report-builder")
    settle(wd, "return !!$('[data-test=builder]');", "the builder")
    js(wd, "choose($('[data-test=source]'), 'Invoices');")
    settle(wd, "return !!$('[data-column]');", "the invoice columns")
    js(wd, "$('[data-test=run]').click();")
    text = settle(wd, "const e = $('[data-test=run-error]'); return e ? e.textContent.trim() : null;", "the refusal")
    check(text == "Select at least one column", f"a detail report without columns shows the command's text ({text})")


def nonprofit_index(wd, shots):
    settings = ok(invoke(wd, "get_company_settings", {}), "get_company_settings")
    settings["entity_type"] = "nonprofit"
    ok(invoke(wd, "update_company_settings", {"settings": settings}), "update_company_settings")
    goto(wd, "/reports", "reports-index")
    titles = settle(wd, "const t = $$('[data-card] .card-title').map(e => e.textContent.trim()); return t.includes('Statement of Activities') ? t : null;",
                    "the nonprofit wording")
    comp = js(wd, "return $('[data-card=\"/reports/comparison\"] .card-text').textContent.trim();")
    check(titles[:2] == ["Statement of Activities", "Statement of Financial Position"] and "Income by Donor" in titles
          and comp.startswith("Statement of Activities by month") and "Statement of Financial Position against a year ago" in comp,
          f"a nonprofit reads the marked titles in its wording ({titles[:2]}, {comp})")
    screenshot(wd, shots, "reports-index-nonprofit", "reports-index")


def audit_trail(wd, shots, data):
    account = ok(invoke(wd, "get_account", {"id": data["ids"]["1990"]}), "get_account")
    account["name"] = "Clearing Lines"
    ok(invoke(wd, "update_account", {"account": account}), "update_account")
    goto(wd, "/reports/audit-trail", "audit-trail")
    js(wd, "choose($('[data-test=record-type]'), 'Account'); $('[data-test=show]').click();")
    row = settle(wd, "const r = $$('[data-test=audit-table] tbody tr').find(r => r.textContent.includes('Clearing Lines'));"
                     " return r && !$('[data-test=show]').disabled ? [r.querySelector('[data-test=record]').textContent.trim(),"
                     " r.querySelector('[data-test=action-label]').textContent.trim(), r.querySelector('[data-test=changes]').textContent.replace(/\\s+/g, ' ').trim()] : null;",
                 "the account change in the audit trail")
    check(row[0] in ("Account 1990 - Clearing Lines", "Account Clearing Lines") and row[1] == "Changed" and "Name: Clearing Test → Clearing Lines" in row[2],
          f"the account change is listed with its before and after ({row})")
    # The count line describes the rows shown: dates typed since, before Show is pressed, don't change it.
    shown = text_of(wd, "[data-test=summary]")
    check(re.match(r"^\d+ changes?, ", shown) is not None and not shown.startswith("1 changes"),
          f"the count line counts the rows shown, singular for one ({shown[:60]})")
    type_dates(wd, [("from", "2020-01-01"), ("to", "2020-12-31")])
    after = text_of(wd, "[data-test=summary]")
    check(after == shown and "2020" not in after, f"typed dates leave the count line as the rows shown ({after[:80]})")
    screenshot(wd, shots, "audit-trail", "audit-trail")


def other_views(wd, shots):
    for path, view, ready in (
            ("/reports/custom-transactions", "custom-transactions", "[data-test=row-count]"),
            ("/reports/income-by-customer", "income-by-customer", "#report-content h2"),
            ("/reports/ap-aging", "ap-aging", "[data-test=aging-table]")):
        goto(wd, path, view)
        if view != "ap-aging":
            settle(wd, idle(wd) + f"!!$('{ready}');", f"the {view} first run")
            type_dates(wd, [("start-date", "2025-01-01"), ("end-date", "2025-03-31")])
            js(wd, "$('[data-test=generate]').click();")
        settle(wd, idle(wd) + f"!!$('{ready}') && $('#report-content').textContent.includes('2025');" if view != "ap-aging"
               else idle(wd) + f"!!$('{ready}');", f"the {view} result")
        if view == "income-by-customer":
            # The counter sales posted to 4100 with no customer are named beside the rows, which tie to the P&L.
            shown = js(wd, "const t = s => $(s)?.textContent.replace(/\\s+/g, ' ').trim() ?? null;"
                           " return [t('[data-test=total-income-cell]') ?? t('[data-test=total-income]'),"
                           " t('[data-test=no-customer-income]'), t('[data-test=profit-loss-income]')];")
            cents = lambda text: int(round(float(text.split("$")[-1].replace(",", "")) * 100)) if text else None  # noqa: E731
            check(shown[1] is not None and shown[1].endswith("$700.00") and shown[2] is not None
                  and cents(shown[0]) + 70000 == cents(shown[2]),
                  f"income by customer names the 700.00 on no customer and ties to the profit and loss ({shown})")
        screenshot(wd, shots, view, view)
    goto(wd, "/reports/profit-margin", "profit-margin")
    type_dates(wd, [("start-date", "2025-01-01"), ("end-date", "2025-03-31")])
    js(wd, "$('[data-test=generate]').click();")
    settle(wd, "return !!$('[data-test=overall-margin]');", "the margin result")
    screenshot(wd, shots, "profit-margin", "profit-margin")


CAPTURE = """
window.__reportErrors = [];
const keep = (...a) => window.__reportErrors.push(a.map(x => String(x && x.message || x)).join(' '));
const original = console.error.bind(console);
console.error = (...a) => { keep(...a); original(...a); };
window.addEventListener('error', e => keep('uncaught:', e.message));
window.addEventListener('unhandledrejection', e => keep('unhandled:', String(e.reason)));
"""
GO = ("const s = history.state || {};"
      "history.pushState({back: s.current ?? null, current: arguments[0], forward: null, replaced: false,"
      " position: (s.position ?? 0) + 1, scroll: null}, '', arguments[0]);"
      "window.dispatchEvent(new PopStateEvent('popstate', {state: history.state}));")
REPORT_ROUTES = ["/reports", "/reports/profit-loss", "/reports/balance-sheet", "/reports/comparison", "/reports/tax-summary",
                 "/reports/cash-flow", "/reports/trial-balance", "/reports/general-ledger", "/reports/custom-transactions",
                 "/reports/builder", "/reports/ar-aging", "/reports/ap-aging", "/reports/profit-margin",
                 "/reports/expense-by-vendor", "/reports/income-by-customer", "/reports/profit-loss-by-location",
                 "/reports/audit-trail", "/reports/sales-tax", "/reports/sales-tax-filings"]


def every_route(wd):
    goto(wd, "/reports", "reports-index")
    wd.execute(CAPTURE)
    for path in REPORT_ROUTES:
        wd.execute(GO, [path])
        settle(wd, "const m = document.querySelector('#app main[data-route]'); return m && m.getAttribute('data-route') === arguments[0] && m.children.length > 0 && !document.querySelector('[data-test=loading]');"
               .replace("arguments[0]", repr(path)), f"{path} rendered")
    entries = js(wd, "return $$('nav a.entry').map(a => a.getAttribute('href'));")
    errors = wd.execute("return window.__reportErrors;") or []
    check(errors == [], f"every report route renders without a console error ({errors[:3]})")
    check("/reports" in entries, f"the sidebar's Reports group links the reports index ({entries})")


def scenario(wd, shots):
    goto(wd, "/reports", "reports-index")
    data = prepare(wd)
    goto(wd, "/reports", "reports-index")
    cards = js(wd, "return $$('[data-card]').map(c => c.getAttribute('data-card'));")
    check(len(cards) == 25 and cards[0] == "/reports/profit-loss" and cards[-1] == "/reports/budget-vs-actual",
          f"the index shows the 25 cards in order ({len(cards)})")
    screenshot(wd, shots, "reports-index", "reports-index")
    profit_and_loss(wd, shots)
    balance_sheet(wd, shots)
    trial_balance(wd, shots)
    cash_flow(wd, shots, data)
    ar_aging(wd, shots)
    comparative(wd, shots)
    by_location(wd, shots)
    tax_summary(wd, shots)
    general_ledger(wd, shots)
    expense_by_vendor(wd, shots)
    report_builder(wd, shots)
    audit_trail(wd, shots, data)
    other_views(wd, shots)
    builder_refusal(wd)
    every_route(wd)
    nonprofit_index(wd, shots)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
