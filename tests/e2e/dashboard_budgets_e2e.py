"""End-to-end test of the dashboard and the budget screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company,
posts invoices, a bill and journal entries through the commands, and reads
every check back from the screens:
- the dashboard's year-to-date figures equal the profit and loss of the
  calendar year, on the accrual basis and after switching to cash; the aging
  legends, the cash-flow projection and the recent activity show the
  documents where their due dates put them;
- a pinned custom report shows its first 6 rows and "Showing 6 of 10 rows";
  a pinned report that fails to run is left out while the others show;
- a budget made on the form (its type setting the dates of the form and every
  line, its total the same figure as on the budget's page and the list) is
  listed, its actuals current with the books when it opens, an item alert at
  100 % reaches the list's banner, the alert dialog refuses 150 with its
  field rule, the budget-versus-actual report shows the net figures and the
  over-budget line, and deleting the budget empties the list;
- two lines an older build saved on one account overlapping in part count
  the overlap once, in the line saved first, and the other says which months
  that line counts; the page's total spent and Budget vs Actual agree.
Screenshots of each screen are saved in the given folder.

    python3 dashboard_budgets_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import glob
import json
import os
import re
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import answer_question, check, goto, invoke, js, main, ok, screenshot, settle, take_message, text_of  # noqa: E402

TODAY = datetime.date.today()
YEAR = TODAY.year
# The budget is the current year's: the documents it is set against are dated from today.
PLAN_YEAR = str(YEAR)
# What the plan's year has earned: the invoice of today, and the one of 120 days ago when it falls in this year too.
EARNED = 340 + (1200 if (TODAY - datetime.timedelta(days=120)).year == YEAR else 0)


def iso(days):
    return (TODAY + datetime.timedelta(days=days)).isoformat()


def list_row(wd):
    """The 2026 Plan row of the budget list: income budgeted, earned and the
    earned figure's tone, then spending budgeted, spent and its tone."""
    return js(wd, """const r = $('[data-budget="2026 Plan"]');
        const t = (k) => r.querySelector(`[data-test=${k}]`).textContent.trim();
        const tone = (k) => r.querySelector(`[data-test=${k}]`).parentElement.className.trim();
        return [t('income-budgeted'), t('earned'), tone('earned'), t('spending-budgeted'), t('spent'), tone('spent')];""".replace("2026", PLAN_YEAR))

def money(x):
    """US-English currency text with two decimals, as the screens write money."""
    return ("-" if round(x, 2) < 0 else "") + f"${abs(x):,.2f}"


def short(x):
    """The dashboard's short amount ("$1.2K", "$340")."""
    if abs(x) >= 1_000_000:
        return f"${x / 1_000_000:.1f}M"
    if abs(x) >= 1_000:
        return f"${x / 1_000:.1f}K"
    return f"${x:.0f}"


_entries = [0]


def post_entry(wd, date, description, debit_id, credit_id, amount):
    _entries[0] += 1
    return ok(invoke(wd, "create_journal_entry", {"entry": {
        "entry_number": f"E2E-{_entries[0]}", "entry_date": date, "description": description, "is_posted": True,
        "lines": [
            {"account_id": debit_id, "debit_amount": amount, "credit_amount": 0, "line_order": 0},
            {"account_id": credit_id, "debit_amount": 0, "credit_amount": amount, "line_order": 1}]}}),
        f"create_journal_entry {description}")


def stat_values(wd):
    return js(wd, "return ['revenue', 'expenses', 'net-income'].map(k => $(`[data-stat=${k}] [data-test=value]`).textContent.trim());")


def pl_values(wd, basis):
    pl = ok(invoke(wd, "get_profit_loss", {"startDate": f"{YEAR}-01-01", "endDate": f"{YEAR}-12-31", "basis": basis}),
            "get_profit_loss")
    return [money(pl["total_revenue"]), money(pl["total_expenses"]), money(pl["total_revenue"] - pl["total_expenses"])]


def open_dashboard(wd):
    goto(wd, "/", "dashboard")
    settle(wd, "return !$('[data-test=loading]') && !!$('[data-stat=revenue]');", "the dashboard figures", 20)


def dashboard(wd, shots, accounts):
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Harbor Books", "is_active": True}}),
                  "create_customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    invoices = {}
    for number, date, amount in (("INV-OLD", iso(-120), 1200), ("INV-NOW", iso(0), 340)):
        invoices[number] = ok(invoke(wd, "create_invoice", {"invoice": {
            "invoice_number": number, "customer_id": customer_id, "invoice_date": date, "due_date": date,
            "status": "sent", "line_items": [{"description": f"Work {number}", "quantity": 1, "unit_price": amount}]}}),
            f"create_invoice {number}")
    # 100 received on the invoice due today: the cash basis has revenue, and 240 stays open.
    now_id = invoices["INV-NOW"]["id"] if isinstance(invoices["INV-NOW"], dict) else invoices["INV-NOW"]
    ok(invoke(wd, "record_payment", {"payment": {"invoice_id": now_id, "payment_date": iso(0), "amount": 100,
                                                 "payment_method": "check", "to_undeposited_funds": True}}), "record_payment")
    vendor = ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Paper Mill", "is_active": True}}), "create_vendor")
    ok(invoke(wd, "create_bill", {"bill": {
        "bill_number": "PM-45", "vendor_id": vendor, "bill_date": iso(0), "due_date": iso(45), "status": "unpaid",
        "subtotal": 450, "tax_amount": 0, "total": 450, "amount_paid": 0, "balance_due": 450,
        "currency_code": "USD", "exchange_rate": 1,
        "line_items": [{"account_id": accounts["bill"], "description": "Paper", "quantity": 1, "unit_price": 450,
                        "line_total": 450, "line_order": 0}]}}), "create_bill")
    for i in range(5):  # ten more posted ledger lines for the pinned report
        post_entry(wd, iso(0), f"Owner funding {i + 1}", accounts["1000"], accounts["3000"], 10 + i)

    ledger = ok(invoke(wd, "save_custom_report", {"name": "Ledger Lines", "definition": json.dumps(
        {"data_source": "transactions", "columns": ["account_number", "account_name", "debit", "credit"], "limit": 10})}),
        "save the ledger report")
    broken = ok(invoke(wd, "save_custom_report", {"name": "Broken Report", "definition": json.dumps(
        {"data_source": "bills", "columns": ["nope"]})}), "save the broken report")
    bills = ok(invoke(wd, "save_custom_report", {"name": "Open Bills", "definition": json.dumps(
        {"data_source": "bills", "columns": ["number", "total"]})}), "save the bills report")
    for rid in (ledger, broken, bills):
        ok(invoke(wd, "set_report_dashboard", {"id": rid, "onDashboard": True}), "pin a report")

    open_dashboard(wd)
    check(js(wd, "return document.title;") == "Dashboard - Quorvane", "the dashboard has its page title")
    check(text_of(wd, "[data-test=subtitle]") == "Financial overview for your business · Accrual basis",
          "the subtitle names the accrual basis")
    got, want = stat_values(wd), pl_values(wd, "accrual")
    check(got == want, f"the YTD figures equal the accrual profit and loss ({got} vs {want})")
    check(text_of(wd, "[data-stat=customers] [data-test=value]") == "1", "one customer is counted")

    legend = js(wd, """return Object.fromEntries($$('[data-aging=receivables] [data-legend]')
        .map(e => [e.dataset.legend, e.querySelector('.legend-amount').textContent.trim()]));""")
    check(legend.get("90+") == short(1200) and legend.get("Current") == short(240) and legend.get("1-30") == "$0",
          f"the 120-day invoice is under 90+ and the one due today under Current ({legend})")
    check(text_of(wd, "[data-aging=receivables] [data-test=aging-total]") == short(1440), "the receivables total is short")
    ap = js(wd, "return $('[data-aging=payables] [data-legend=Current] .legend-amount').textContent.trim();")
    check(ap == short(450), f"the bill not yet due is a current payable ({ap})")

    boxes = js(wd, """return Object.fromEntries($$('[data-period]').map(b => [b.dataset.period,
        ['inflows', 'outflows'].map(k => b.querySelector(`[data-test=${k}]`).textContent.trim())]));""")
    check(boxes.get("30 Days") == ["+$1,440.00", "$0.00"],
          f"the 30-day box has the 120-day overdue invoice and today's, and no bill ({boxes})")
    makeup = js(wd, "return $$('[data-period] [data-test=window-makeup]').map(m => [...m.querySelectorAll('span')].map(s => s.textContent.trim()).join(' | '));")
    check(makeup[:1] == ["2 invoice(s), $1,200.00 overdue | 0 bill(s), $0.00 overdue"]
          and all(m == "2 invoice(s), $1,200.00 overdue | 1 bill(s), $0.00 overdue" for m in makeup[1:]),
          f"each window names the documents it adds up and their overdue part ({makeup})")
    check(boxes.get("60 Days", [None, None])[1] == "-$450.00" and boxes.get("90 Days", [None, None])[1] == "-$450.00",
          "the 45-day bill is in the 60- and 90-day boxes")

    activity = js(wd, """return $$('[data-test=recent-activity] .activity').map(a =>
        [a.dataset.kind, a.querySelector('.activity-desc').textContent.trim(), a.querySelector('[data-test=amount]').textContent.trim()]);""")
    check(len(activity) == 3 and activity[-1] == ["invoice", "INV-OLD - Harbor Books", "+$1,200.00"]
          and ["bill", "PM-45 - Paper Mill", "-$450.00"] in activity[:2]
          and ["invoice", "INV-NOW - Harbor Books", "+$340.00"] in activity[:2],
          f"recent activity lists the newest documents first with signed amounts ({activity})")

    pinned = js(wd, "return $$('[data-pinned]').map(c => c.dataset.pinned);")
    check(pinned == ["Ledger Lines", "Open Bills"], f"the broken pinned report is left out, the others show ({pinned})")
    card = js(wd, """const c = $('[data-pinned="Ledger Lines"]');
        return [c.querySelectorAll('tbody tr').length, c.querySelector('[data-test=more-rows]')?.textContent.trim(),
                [...c.querySelectorAll('thead th')].map(t => t.textContent.trim())];""")
    check(card[0] == 6 and card[1] == "Showing 6 of 10 rows" and card[2] == ["Account #", "Account", "Debit", "Credit"],
          f"the pinned report shows its first 6 rows and the note ({card})")
    check(js(wd, "return !$('[data-pinned=\"Open Bills\"] [data-test=more-rows]') && $$('[data-pinned=\"Open Bills\"] tbody tr').length === 1;"),
          "a short pinned report shows all its rows without the note")
    screenshot(wd, shots, "dashboard-accrual", "dashboard")
    screenshot(wd, shots, "dashboard-charts", "dashboard", scroll_to="[data-chart=revenue]")
    screenshot(wd, shots, "dashboard-activity", "dashboard", scroll_to="[data-test=recent-activity]")

    js(wd, "$('[data-test=basis-cash]').click();")
    settle(wd, "return $('[data-test=subtitle]').textContent.includes('· Cash basis') && !$('[data-test=loading]');",
           "the cash basis")
    got, want = stat_values(wd), pl_values(wd, "cash")
    check(got == want and got[0] == "$100.00" and got != pl_values(wd, "accrual"), f"the cash figures equal the cash profit and loss ({got} vs {want})")
    check(js(wd, "return $('[data-test=basis-cash]').classList.contains('active');"), "Cash is highlighted")
    screenshot(wd, shots, "dashboard-cash", "dashboard", scroll_to="[data-view=dashboard]")

    settings = ok(invoke(wd, "get_company_settings", None), "get_company_settings")
    settings["default_reporting_basis"] = "cash"
    ok(invoke(wd, "update_company_settings", {"settings": settings}), "update_company_settings")
    goto(wd, "/budgets", "budgets")
    open_dashboard(wd)
    opened = [js(wd, "return $('[data-test=basis-cash]').classList.contains('active');"), text_of(wd, "[data-test=subtitle]"),
              stat_values(wd)]
    check(opened == [True, "Financial overview for your business · Cash basis", pl_values(wd, "cash")],
          f"a company whose default basis is cash opens the dashboard on the cash basis ({opened})")


def form_dates(wd):
    return js(wd, """return [$('[data-test=start-date] input').value, $('[data-test=end-date] input').value,
        $$('[data-test=line-period]').map(e => e.textContent.trim())];""")


def save_failure(wd, budget_id, accounts):
    """An edit whose new line the program refuses (its account is deleted while
    the form is open): the line updated before the failure stays saved, and
    the form shows what is stored."""
    types = ok(invoke(wd, "get_account_types", {}), "get_account_types")
    expense_type = next(t["id"] for t in types if t["category"] == "expense")
    temp = ok(invoke(wd, "create_account", {"account": {
        "account_number": "6990", "name": "Short-lived Supplies", "account_type_id": expense_type, "is_active": True}}),
        "create_account")
    temp_id = temp["id"] if isinstance(temp, dict) else temp
    goto(wd, f"/budgets/{budget_id}/edit", "budget-form")
    settle(wd, "return $$('[data-line]').length === 2 && $('input[name=name]').value === '2026 Plan';".replace("2026", PLAN_YEAR), "the stored lines")
    js(wd, """
const first = $$('[data-line]').find(l => $('select[name=line_account]', l).selectedOptions[0].textContent.startsWith('6400'));
fill($('input[name=line_notes]', first), 'Paper and toner');
$('[data-test=add-line]').click();
""")
    settle(wd, "return $$('[data-line]').length === 3;", "the third line")
    js(wd, "const l = $$('[data-line]')[2]; choose($('select[name=line_account]', l), '6990 - '); fill($('input[name=line_amount]', l), '75');")
    ok(invoke(wd, "delete_account", {"id": temp_id}), "delete_account")
    js(wd, "$('[data-test=save-budget]').click();")
    message = take_message(wd)
    check(re.fullmatch(r"Account \d+ (does not exist|not found)", message) is not None,
          f"a refused line reports the program's own sentence, without its kind ({message})")
    shown = settle(wd, """const ls = $$('[data-line]'); return ls.length === 2 ? ls.map(l =>
        [$('select[name=line_account]', l).selectedOptions[0].textContent.split(' - ')[0], $('input[name=line_notes]', l).value]) : null;""",
                   "the form filled from the stored budget")
    check(sorted(shown) == [["4000", ""], ["6400", "Paper and toner"]] and js(wd, "return $('h1').textContent.trim();") == "Edit Budget",
          f"the form shows the stored lines: the update before the failure kept, the refused line not stored ({shown})")


def budget_year_dates(wd):
    """In a July-year company the new-budget form's dates follow the fiscal
    year chosen, on the form and on its lines."""
    settings = ok(invoke(wd, "get_company_settings", None), "get_company_settings")
    month = settings.get("fiscal_year_start_month", 1)
    settings["fiscal_year_start_month"] = 7
    ok(invoke(wd, "update_company_settings", {"settings": settings}), "update_company_settings")
    goto(wd, "/budgets/new", "budget-form")
    settle(wd, "return !!$('[data-test=add-line]') && $('[data-test=start-date] input').value.startsWith('07/01/');",
           "the July year's dates")
    js(wd, "$('[data-test=add-line]').click();")
    settle(wd, "return $$('[data-line]').length === 1;", "the line")
    year = int(js(wd, "return $('select[name=fiscal_year]').value;"))
    js(wd, f"choose($('select[name=fiscal_year]'), '{year - 1}');")
    got = settle(wd, f"return $('[data-test=end-date] input').value === '06/30/{year - 1}' ? true : null;", "the earlier year's dates")
    got = form_dates(wd)
    want = [f"07/01/{year - 2}", f"06/30/{year - 1}", [f"Jul 1, {year - 2} - Jun 30, {year - 1}"]]
    check(got == want, f"choosing fiscal year {year - 1} sets its dates on the form and the line ({got})")
    settings["fiscal_year_start_month"] = month
    ok(invoke(wd, "update_company_settings", {"settings": settings}), "update_company_settings")


def budgets(wd, shots, accounts, names):
    goto(wd, "/budgets/new", "budget-form")
    settle(wd, "return $$('select[name=line_account] option').length > 2 || !!$('[data-test=add-line]');", "the form")
    js(wd, "$('[data-test=add-line]').click(); $('[data-test=add-line]').click();")
    settle(wd, "return $$('[data-line]').length === 2 && $$('[data-line] select[name=line_account] option').length > 2;",
           "two lines with the accounts")
    js(wd, """
fill($('input[name=name]'), '2026 Plan');
choose($('select[name=fiscal_year]'), '2026');
choose($('select[name=status]'), 'Active');
const [a, b] = $$('[data-line]');
choose($('select[name=line_account]', a), '6400 - ');
fill($('input[name=line_amount]', a), '500');
choose($('select[name=line_account]', b), '4000 - ');
fill($('input[name=line_amount]', b), '2000');
choose($('select[name=budget_type]'), 'Quarterly');
""".replace("2026", PLAN_YEAR))
    got = settle(wd, "const d = [$('[data-test=start-date] input').value, $('[data-test=end-date] input').value]; return d[1] === '03/31/2026' ? d : null;".replace("2026", PLAN_YEAR),
                 "the quarterly dates")
    got = form_dates(wd)
    check(got == ["01/01/2026".replace("2026", PLAN_YEAR), "03/31/2026".replace("2026", PLAN_YEAR), ["Jan 1, 2026 - Mar 31, 2026".replace("2026", PLAN_YEAR)] * 2],
          f"Quarterly sets 1 January to 31 March on the form and on every line ({got})")
    totals = [text_of(wd, "[data-test=total-budgeted]"), text_of(wd, "[data-test=total-net]")]
    check(totals == ["$500.00", "Income budgeted $2,000.00 · net income $1,500.00"],
          f"the form totals its lines as the budget's page does: spending 500, income 2,000, net 1,500 ({totals})")
    screenshot(wd, shots, "budget-form", "budget-form")
    js(wd, "choose($('select[name=budget_type]'), 'Annual');")
    settle(wd, "return $('[data-test=end-date] input').value === '12/31/2026';".replace("2026", PLAN_YEAR), "the annual dates")
    js(wd, "$('[data-test=save-budget]').click();")
    settle(wd, "return !!$('[data-view=budget-detail]') && !!$('[data-test=items-table]');", "the saved budget's detail", 15)
    budget_id = int(js(wd, "return location.pathname.split('/').pop();") or 0)
    earned = js(wd, "return $('[data-item=\"4000\"] [data-test=actual]')?.textContent.trim();")
    check(earned == money(EARNED), f"a budget just typed on the form shows the revenue already on the books ({earned})")

    save_failure(wd, budget_id, accounts)

    goto(wd, "/budgets", "budgets")
    settle(wd, "return !!$('[data-budget=\"2026 Plan\"]');".replace("2026", PLAN_YEAR), "the budget in the list")
    row = list_row(wd)
    # Income and spending apart, each coloured by what is good for the
    # business: 1,540 earned of 2,000 is short, nothing spent of 500 is under.
    check(row == ["$2,000.00", money(EARNED), "neg", "$500.00", "$0.00", "pos"],
          f"the list shows income and spending apart, budgeted and actual ({row})")

    post_entry(wd, "2026-06-15".replace("2026", PLAN_YEAR), "Paper for the year", accounts["6400"], accounts["1000"], 650)
    goto(wd, f"/budgets/{budget_id}", "budget-detail")
    settle(wd, "return !!$('[data-test=refresh-actuals]');", "the detail")
    opened = js(wd, "return [$('[data-item=\"6400\"] [data-test=actual]')?.textContent.trim(), $('[data-card=budgeted] .card-value').textContent.trim()];")
    check(opened == ["$650.00", "$500.00"],
          f"the budget opens with the books' actual, no refresh needed, and the form's total ({opened})")
    goto(wd, "/budgets", "budgets")
    settle(wd, "return !!$('[data-budget=\"2026 Plan\"]');".replace("2026", PLAN_YEAR), "the budget in the list")
    row = list_row(wd)
    check(row == ["$2,000.00", money(EARNED), "neg", "$500.00", "$650.00", "neg"],
          f"the list shows the entry posted since, without a refresh, as spending over its budget ({row})")
    goto(wd, f"/budgets/{budget_id}", "budget-detail")
    settle(wd, "return !!$('[data-test=refresh-actuals]');", "the detail")
    js(wd, "$('[data-test=refresh-actuals]').click();")
    settle(wd, "return $('[data-item=\"6400\"] [data-test=actual]')?.textContent.trim() === '$650.00';", "the refreshed actual")
    line = js(wd, """const r = $('[data-item="6400"]'); const v = r.querySelector('[data-test=variance]');
        return [v.textContent.trim(), v.classList.contains('neg'), r.querySelector('[data-test=percent]').textContent.trim(),
                r.querySelector('[data-test=bar]').className];""")
    check(line == ["-$150.00", True, "130%", "tone-red"], f"the expense line shows 650 actual, -150 in red and 130 % red ({line})")

    js(wd, "$('[data-test=add-alert]').click();")
    settle(wd, "return !!$('[data-test=alert-dialog]');", "the alert dialog")
    js(wd, "choose($('select[name=budget_item_id]'), arguments[0]); fill($('input[name=threshold_percent]'), '150');", names["6400"])
    js(wd, "$('[data-test=create-alert]').click();")
    rule = settle(wd, "return $('[data-test=threshold-rule]')?.textContent.trim();", "the threshold rule")
    screenshot(wd, shots, "budget-alert-dialog", "budget-detail")
    alerts = ok(invoke(wd, "get_budget_alerts", {"budgetId": budget_id}), "get_budget_alerts")
    check(rule == "Threshold must be between 0 and 100" and alerts == [] and js(wd, "return !!$('[data-test=alert-dialog]');"),
          f"the dialog refuses 150 with the field rule and saves nothing ({rule}, {alerts})")
    js(wd, "fill($('input[name=threshold_percent]'), '100');")
    settle(wd, "return !$('[data-test=threshold-rule]');", "the rule to clear")
    js(wd, "$('[data-test=create-alert]').click();")
    settle(wd, "return !$('[data-test=alert-dialog]') && !!$('[data-test=alerts-table]');", "the alert in the table")
    arow = js(wd, "return [...$('[data-test=alerts-table] tbody tr').cells].map(c => c.textContent.trim());")
    check(arow[:4] == ["Threshold", names["6400"], "100%", "Enabled"], f"the alert is listed ({arow})")
    screenshot(wd, shots, "budget-detail", "budget-detail")
    screenshot(wd, shots, "budget-detail-alerts", "budget-detail", scroll_to="[data-test=items-table]")

    goto(wd, "/budgets", "budgets")
    banner = settle(wd, "return $('[data-test=alert-banner] [data-test=triggered]')?.textContent.trim();", "the alert banner")
    check(banner == f"2026 Plan - {names['6400']}: 130.0% of budget used".replace("2026", PLAN_YEAR), f"the list's banner shows the reached alert ({banner})")
    screenshot(wd, shots, "budget-list", "budgets")

    goto(wd, f"/budgets/{budget_id}", "budget-detail")
    settle(wd, "return !!$('[data-test=view-report]');", "the detail")
    js(wd, "$('[data-test=view-report]').click();")
    settle(wd, "return !!$('[data-view=budget-vs-actual]') && !!$('[data-test=report-table]');", "the report", 15)
    cards = js(wd, "return ['budgeted', 'actual'].map(k => [$(`[data-card=${k}] .card-label`).textContent.trim(), $(`[data-card=${k}] [data-test=value]`).textContent.trim()]);")
    check(cards[0] == ["Net Income Budgeted", "$1,500.00"], f"the report shows Net Income Budgeted 1,500 ({cards})")
    unfav = js(wd, "return $$('[data-test=unfavorable] li').map(l => l.textContent.trim());")
    check(unfav == [f"{names['4000']}: {money(2000 - EARNED)} short ({(2000 - EARNED) / 20:.1f}%)", f"{names['6400']}: $150.00 over (30.0%)"],
          f"the expense line is under Unfavorable, after the revenue line that is further off ({unfav})")
    groups = js(wd, "return $$('[data-test=report-table] tbody[data-group]').map(g => g.dataset.group);")
    check(groups == ["Revenue", "Expense"], f"the report groups revenue before expense ({groups})")
    check(js(wd, "return $('select[name=budget]').value;") == str(budget_id), "the route's budget_id is preselected")
    screenshot(wd, shots, "budget-vs-actual", "budget-vs-actual")
    screenshot(wd, shots, "budget-vs-actual-analysis", "budget-vs-actual", scroll_to="[data-test=report-table] tfoot")

    goto(wd, "/budgets", "budgets")
    settle(wd, "return !!$('[data-budget=\"2026 Plan\"] [data-test=delete]');".replace("2026", PLAN_YEAR), "the row")
    js(wd, "$('[data-budget=\"2026 Plan\"] [data-test=delete]').click();".replace("2026", PLAN_YEAR))
    question = answer_question(wd, True)
    check(question == "Delete this budget? This will also delete all budget items and alerts. This cannot be undone.",
          f"deleting asks first ({question})")
    settle(wd, "return !!$('[data-test=no-budgets]');", "the empty list")
    check(text_of(wd, "[data-test=no-budgets] p") == "No budgets found.", "the list is empty after the delete")
    check(not js(wd, "return !!$('[data-test=alert-banner]');"), "the banner is gone with the budget")


def company_db():
    """The company file the program opened in the test's data folder."""
    files = [f for f in glob.glob(os.path.join(SANDBOX["data"], "**", "*"), recursive=True)
             if os.path.isfile(f) and open(f, "rb").read(16) == b"SQLite format 3\x00"]
    return next(f for f in files if "budget_items" in str(sqlite3.connect(f).execute(
        "SELECT group_concat(name) FROM sqlite_master WHERE type='table'").fetchone()[0]))


def overlapping_lines(wd, shots, accounts):
    """Two lines on 6400 that an older build saved overlapping in part (January to June, then April to December):
    the page counts the 650 of June once, in the first line, and the second says which months the first counts."""
    y = PLAN_YEAR
    post_entry(wd, f"{y}-02-10", "Paper in February", accounts["6400"], accounts["1000"], 100)
    post_entry(wd, f"{y}-09-10", "Paper in September", accounts["6400"], accounts["1000"], 200)
    budget_id = ok(invoke(wd, "create_budget", {"budget": {
        "name": "Overlap Plan", "fiscal_year": int(y), "start_date": f"{y}-01-01", "end_date": f"{y}-12-31",
        "budget_type": "annual", "status": "active", "total_budgeted": 0, "total_spent": 0}}), "create_budget")
    ok(invoke(wd, "create_budget_item", {"item": {
        "budget_id": budget_id, "account_id": accounts["6400"], "period_start": f"{y}-01-01", "period_end": f"{y}-06-30",
        "budgeted_amount": 800, "actual_amount": 0, "variance": 0}}), "create_budget_item")
    with sqlite3.connect(company_db()) as db:
        db.execute("INSERT INTO budget_items (budget_id, account_id, period_start, period_end, budgeted_amount) "
                   "VALUES (?, ?, ?, ?, 300)", (budget_id, accounts["6400"], f"{y}-04-01", f"{y}-12-31"))
    goto(wd, f"/budgets/{budget_id}", "budget-detail")
    settle(wd, "return $$('[data-item=\"6400\"]').length === 2;", "the two lines on 6400")
    shown = js(wd, """return [$$('[data-item="6400"] [data-test=actual]').map(c => c.firstChild.textContent.trim()),
        $$('[data-item="6400"] [data-test=counted-elsewhere]').map(c => c.textContent.trim()),
        $('[data-card=spent] .card-value').textContent.trim()];""")
    check(shown[0] == ["$750.00", "$200.00"] and shown[2] == "$950.00",
          f"the June spending is counted once, in the line saved first: 750 and 200 of the 950 spent ({shown})")
    check(shown[1] == [f"{y}-04-01 to {y}-06-30 counted in the line of {y}-01-01 to {y}-06-30"],
          f"the second line says which months the first counts ({shown[1]})")
    screenshot(wd, shots, "budget-overlapping-lines", "budget-detail", scroll_to="[data-test=items-table]")
    report = ok(invoke(wd, "get_budget_vs_actual", {"budgetId": budget_id}), "get_budget_vs_actual")
    check(abs(report["total_actual"] - 950) < 0.005, f"Budget vs Actual counts the same 950 ({report['total_actual']})")


def scenario(wd, shots):
    goto(wd, "/budgets", "budgets")
    listed = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    accounts = {a["account_number"]: a["id"] for a in listed}
    names = {a["account_number"]: a["name"] for a in listed}
    check(all(n in accounts for n in ("1000", "3000", "4000", "6400")), "the seeded accounts are there")
    # The bill goes to another expense account, so the budgeted one holds only the 650 posted for it.
    accounts["bill"] = next(a["id"] for a in listed if a["account_number"].startswith("6") and a["account_number"] != "6400")
    entries = "return $$('nav.sidebar a.entry').map(a => a.textContent.trim());"
    budget_entries = js(wd, entries)
    js(wd, "byText('nav.sidebar .group-row', 'Overview').click();")
    overview = settle(wd, entries.replace("return ", "const e = ") + " return e.includes('Dashboard') ? e : null;",
                      "the Overview group")
    check(budget_entries[:2] == ["All Budgets", "Budget vs Actual"] and overview[0] == "Dashboard",
          f"the sidebar lists the screens ({budget_entries}, {overview})")
    dashboard(wd, shots, accounts)
    budget_year_dates(wd)
    budgets(wd, shots, accounts, names)
    overlapping_lines(wd, shots, accounts)


SANDBOX = {}


def environment(sandbox, env):
    """Notes the sandbox's data folder, where the company file is."""
    SANDBOX["data"] = sandbox.data_home


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
