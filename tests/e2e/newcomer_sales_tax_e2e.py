"""End-to-end test of a newcomer's sales tax, from the first rate to the return.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
goes the way a new user would:
- the home page lists where to start (bank account, opening balances,
  customers, products) and draws no $0 chart and no "-$0.00";
- Settings -> Tax Rates -> Add Tax Rate, typing only a name and a rate: the
  dialog offers no "None", and with no jurisdiction yet it makes one for the
  rate, which every listed rate then reports to;
- a taxable invoice this month on that rate, sent;
- the Sales Tax Report of the month shows the tax in its figure and in the
  jurisdiction's line, as Sales Tax Payable holds it;
- a filing of the month from its preview owes that tax; marked filed, then
  paid from a checking account, it leaves Sales Tax Payable at 0.00;
- a second filing of the same month owes nothing more.
Screenshots go to SCREENSHOT_DIR.

    python3 newcomer_sales_tax_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import calendar
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok, screenshot, settle  # noqa: E402


def payable(wd):
    """Sales Tax Payable (2200) on the trial balance as of a year ahead: credit less debit."""
    as_of = (datetime.date.today() + datetime.timedelta(days=365)).isoformat()
    tb = ok(invoke(wd, "get_trial_balance", {"asOfDate": as_of}), "get_trial_balance")
    row = next((e for e in tb["entries"] if e["account_number"] == "2200"), None)
    return round((row["credit_balance"] - row["debit_balance"]) if row else 0.0, 2)


def scenario(wd, shots):
    today = datetime.date.today()
    month_start = today.replace(day=1)
    month_end = today.replace(day=calendar.monthrange(today.year, today.month)[1])

    # --- the home page of a new company: where to start, no empty figures ----
    goto(wd, "/", "dashboard")
    steps = settle(wd, "const l = $('[data-test=start-here]'); return l ? $$('[data-step]').map(s => [s.dataset.step, s.classList.contains('done')]) : null;",
                   "the start-here list")
    check([k for k, _ in steps] == ["bank", "opening", "customers", "items"] and dict(steps)["customers"] is False,
          f"a new company's home page starts with its bank account, opening balances, customers and products ({steps})")
    empty = js(wd, "return [!!$('[data-chart=revenue] svg'), /-\\$0\\.00/.test($('[data-view=dashboard]').textContent),"
                   " !!$('[data-aging=receivables] .aging-bar')];")
    check(empty == [False, False, False], f"nor draws $0 charts or \"-$0.00\" ({empty})")
    screenshot(wd, shots, "start-here", "dashboard")

    # --- the first tax rate, with the dialog's defaults ----------------------
    goto(wd, "/settings?tab=taxes", "settings")
    settle(wd, "return !!$('[data-test=add-tax-rate]');", "the Tax Rates tab")
    js(wd, "$('[data-test=add-tax-rate]').click();")
    settle(wd, "return !!$('[data-test=tax-rate-dialog]');", "the Add Tax Rate dialog")
    offered = js(wd, "return [...$('[data-test=tax-jurisdiction]').options].map(o => o.textContent.trim());")
    check(offered == ["New jurisdiction…"] and not any("None" in o for o in offered),
          f"with no jurisdiction yet the dialog offers a new one and never None ({offered})")
    js(wd, "fill($('[data-test=tax-name]'), 'Bakery Tax'); fill($('[data-test=tax-rate]'), '8.25');")
    screenshot(wd, shots, "add-tax-rate", "settings")
    js(wd, "$('[data-test=save-tax-rate]').click();")
    settle(wd, "return !$('[data-test=tax-rate-dialog]') && !!$('[data-rate=\"Bakery Tax\"]');", "the saved rate")
    rate = next(r for r in ok(invoke(wd, "get_tax_rates", {}), "get_tax_rates") if r["name"] == "Bakery Tax")
    places = ok(invoke(wd, "get_tax_jurisdictions", {"filter": {}}), "get_tax_jurisdictions")
    check(rate.get("jurisdiction_id") is not None and [p["name"] for p in places] == ["Bakery Tax"],
          f"the rate reports to the jurisdiction made for it ({rate.get('jurisdiction_id')}, {places})")
    row = js(wd, "return $('[data-rate=\"Bakery Tax\"]').textContent;")
    check("Reports to no jurisdiction" not in row, f"the rate is not marked as reporting nowhere ({row})")

    # --- a taxable invoice this month -----------------------------------------
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    checking = next(a for a in accounts if a["account_number"] == "1010")
    ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Operating Checking", "account_type": "checking", "ledger_account_id": checking["id"],
        "current_balance": 0, "is_active": True}}), "create_bank_account")
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Corner Cafe", "is_active": True}}),
                  "create_customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    ok(invoke(wd, "create_invoice", {"invoice": {
        "invoice_number": "", "customer_id": customer_id, "invoice_date": today.isoformat(),
        "due_date": (today + datetime.timedelta(days=30)).isoformat(), "status": "sent",
        "line_items": [{"description": "Wedding cake", "quantity": 1, "unit_price": 150, "tax_rate_id": rate["id"],
                        "tax_amount": 12.38}]}}), "create_invoice")
    held = payable(wd)
    check(abs(held - 12.38) < 0.005, f"Sales Tax Payable holds the invoice's tax ({held})")

    # --- the month's report ----------------------------------------------------
    goto(wd, "/reports/sales-tax", "sales-tax-report")
    tax = settle(wd, "const t = $('[data-test=tax]'); return t ? t.textContent.trim() : null;", "the report's tax", timeout=15)
    check(tax == "$12.38", f"the report's Tax Collected is the month's tax ({tax})")
    line = js(wd, "const r = $('[data-line=\"Bakery Tax\"]'); return r ? [...r.cells].map(c => c.textContent.trim()) : null;")
    check(line is not None and line[-3] == "$12.38" and line[-2] == "1" and line[-1] == "0",
          f"the jurisdiction's line holds it, on one invoice and no sales receipt ({line})")
    check(not js(wd, "return !!$('[data-test=unreported-tax]');"), "no tax is left reporting nowhere")
    screenshot(wd, shots, "sales-tax-report", "sales-tax-report")

    # --- the month's filing, filed and paid ------------------------------------
    goto(wd, "/reports/sales-tax-filings", "sales-tax-filings")
    js(wd, "$('[data-test=create-filing]').click();")
    settle(wd, "return !!$('[data-test=filing-dialog]');", "the filing dialog")
    js(wd, "choose($('select[name=jurisdiction_id]'), 'Bakery Tax');"
           "typeDate($('[data-test=period-start]'), arguments[0]); typeDate($('[data-test=period-end]'), arguments[1]);",
       month_start.isoformat(), month_end.isoformat())
    due = settle(wd, "const d = $('[data-test=preview-due]'); return d && !$('[data-test=create-submit]').disabled ? "
                     "d.textContent.trim() : null;", "the filing preview")
    check(due == "$12.38", f"the month's filing owes the tax ({due})")
    screenshot(wd, shots, "filing-preview", "sales-tax-filings")
    js(wd, "$('[data-test=create-submit]').click();")
    settle(wd, "return !$('[data-test=filing-dialog]') && !!$('[data-test=mark-filed]');", "the draft filing")
    js(wd, "$('[data-test=mark-filed]').click();")
    settle(wd, "return !!$('[data-test=filed-dialog]');", "the Mark Filed dialog")
    js(wd, "byText('[data-test=filed-dialog] button', 'Mark as Filed').click();")
    settle(wd, "return !!$('[data-test=mark-paid]');", "the filed filing")
    js(wd, "$('[data-test=mark-paid]').click();")
    settle(wd, "return !!$('[data-test=paid-dialog]');", "the Mark Paid dialog")
    paid = js(wd, "const d = $('[data-test=paid-dialog]'); return [$('select[name=paid_from]', d).selectedOptions[0]"
                  ".textContent.trim(), $('input[name=amount]', d).value];")
    check(paid == ["Operating Checking", "12.38"], f"Mark Paid offers the checking account and the tax due ({paid})")
    js(wd, "$('[data-test=record-payment]').click();")
    settle(wd, "return !$('[data-test=paid-dialog]') && $('[data-test=status]').textContent === 'Paid';", "status Paid")
    held = payable(wd)
    check(abs(held) < 0.005, f"paying the return empties Sales Tax Payable ({held})")

    # --- nothing more is due for the month -------------------------------------
    js(wd, "$('[data-test=create-filing]').click();")
    settle(wd, "return !!$('[data-test=filing-dialog]');", "the filing dialog again")
    js(wd, "choose($('select[name=jurisdiction_id]'), 'Bakery Tax');"
           "typeDate($('[data-test=period-start]'), arguments[0]); typeDate($('[data-test=period-end]'), arguments[1]);",
       month_start.isoformat(), month_end.isoformat())
    again = settle(wd, "const d = $('[data-test=preview-due]'); return d && !$('[data-test=create-submit]').disabled ? "
                       "d.textContent.trim() : null;", "the second preview")
    check(again == "$0.00", f"a second filing of the month owes nothing more ({again})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
