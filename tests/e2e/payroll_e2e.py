"""End-to-end test of the employee and pay-run screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company (on
the print test's private bus with a recording stand-in PDF viewer, so checks
can print) and drives the payroll screens the way a person would, reading
every check back from the screen:
- the employee form refuses an empty last name and a zero pay rate with their
  messages and saves nothing; a wrong SSN shows "Failed to save employee:"
  with the command's sentence; the saved employee is in the roster with its
  pay type and rate; reopening shows the SSN placeholder with the last four;
- a time-off adjustment is listed as "Adjusted"; a garnishment order shows
  its cap;
- a pay run made through the four steps lists its paychecks; the pre-filled
  86.67 hours of the hourly employee without time entries say they are her
  schedule's; the gross follows each keystroke (4, then 40 hours) before the
  box loses focus; a changed hour updates the row's gross and net from the
  command; "Process Payroll" opens
  the detail whose figures match the run, and the run's journal entry
  balances in the ledger screens; the list shows it "Processed" without
  "Delete";
- printing the checks reports "Checks #1001 to #1002: …" and the numbers
  show under "Paid by";
- voiding one paycheck lists it under "Voided Paychecks" and takes its wages
  off the wage account; voiding the run shows the void banner and every
  account's balance returns to its value before the run.
Screenshots of each screen are saved in the given folder.

    python3 payroll_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (answer_question, check, goto, invoke, js, main, ok, screenshot, set_date, settle,  # noqa: E402
                     take_message, text_of)
from print_view_e2e import environment  # noqa: E402  (private bus, stand-in viewer)


# The run is paid today, so the chart's balances for this year and the year's
# payroll figures hold it whatever the year; its half-month period ends four days before.
PAY_DATE = datetime.date.today()
PERIOD_END = PAY_DATE - datetime.timedelta(days=4)
PERIOD_START = PERIOD_END - datetime.timedelta(days=14)


def balances(wd):
    """Every account's balance as the chart of accounts shows it."""
    goto(wd, "/ledger/accounts", "chart-of-accounts")
    settle(wd, "return $$('[data-account]').length > 5;", "the chart's accounts")
    return js(wd, "return Object.fromEntries($$('[data-account]').map(r => [r.dataset.account, $('[data-test=balance]', r).textContent.trim()]));")


def money(text):
    """A shown amount as a number; a credit ("Cr", "-" or parentheses) is negative."""
    digits = re.sub(r"[^0-9.]", "", text)
    value = float(digits) if digits else 0.0
    return -value if ("Cr" in text or "-" in text or "(" in text) else value


def form_error_items(wd):
    return js(wd, "return $$('.form-errors li').map(l => l.textContent.trim());")


def scenario(wd, shots):
    # --- the employee form: refusals, then a save -----------------------------
    goto(wd, "/payroll/employees", "employees")
    settle(wd, "return !!byText('[data-view=employees] .empty', 'No employees found.');", "the empty roster")
    goto(wd, "/payroll/employees/new", "employee-form")
    check(js(wd, "return document.title;") == "New Employee - Quorvane", "the form has its page title")
    js(wd, "fill($('input[name=first_name]'), 'Ada'); choose($('select[name=state]'), 'Texas');")
    set_date(wd, "[data-test=hire-date] input", "01/05/2026")
    js(wd, "$('[data-test=save-employee]').click();")
    errors = settle(wd, "const l = $$('.form-errors li').map(l => l.textContent.trim()); return l.length ? l : null;", "the form's messages")
    check(errors == ["Last name is required", "Pay rate must be greater than zero"],
          f"an empty last name and a zero pay rate are refused with their messages ({errors})")
    check(ok(invoke(wd, "get_employees", {"filter": {}}), "get_employees") == [], "the refused form saved nothing")

    js(wd, "fill($('input[name=last_name]'), '\u738b\u82b3');")
    warning = settle(wd, "const w = $('[data-test=name-outside-files]'); return w ? w.textContent.trim() : null;", "the name warning")
    check(warning.startswith("The last name can't go into the W-2 wage file for the SSA or a direct-deposit file for the bank"),
          f"the form says a name in another script can't go into the wage and bank files ({warning})")
    js(wd, """
fill($('input[name=last_name]'), 'Lovelace');
choose($('select[name=pay_type]'), 'Hourly');
fill($('input[name=pay_rate]'), '20');
choose($('select[name=pay_frequency]'), 'Semi-monthly');
fill($('input[name=ssn]'), '900123456');
""")
    settle(wd, "return !$('[data-test=name-outside-files]');", "the name warning to go with a Latin name")
    preview = settle(wd, "const p = $('[data-test=pay-preview]'); return p ? p.textContent.replace(/\\s+/g, ' ').trim() : null;", "the pay preview")
    check("$1,733.40" in preview and "$3,466.80" in preview and "$41,600.00" in preview,
          f"20.00 an hour semimonthly previews 1,733.40 / 3,466.80 / 41,600.00 ({preview})")
    check(form_error_items(wd) == [], "the messages leave once fixed")
    js(wd, "$('[data-test=save-employee]').click();")
    failure = settle(wd, "const b = $('[data-test=save-error]'); return b ? b.textContent.replace(/\\s+/g, ' ').trim() : null;", "the save failure")
    check(failure.startswith("Failed to save employee:") and "SSN must be 9 digits and cannot begin with 9, 000, or 666." in failure,
          f"a wrong SSN shows the command's sentence under the failure line ({failure})")
    check(js(wd, "return $('input[name=last_name]').value;") == "Lovelace", "the form keeps every entry after the failure")
    screenshot(wd, shots, "employee-form-failure", "employee-form")
    js(wd, "fill($('input[name=ssn]'), '123-45-6789'); $('[data-test=save-employee]').click();")
    settle(wd, "return !!$('[data-view=employees]') && !!$('[data-employee=\"Ada Lovelace\"]');", "the roster after saving")
    row = js(wd, "return [...$('[data-employee=\"Ada Lovelace\"]').cells].map(c => c.textContent.trim());")
    check(row[2] == "Hourly" and row[3] == "$20.00/hour" and row[4] == "Active",
          f"the new employee is listed as hourly at 20.00 an hour ({row})")

    # a second, salaried employee (set up through the command), then the roster figures
    ok(invoke(wd, "create_employee", {"employee": {
        "first_name": "Grace", "last_name": "Hopper", "state": "TX", "hire_date": "2026-01-05", "employment_type": "full_time",
        "pay_type": "salary", "pay_rate": 52000, "pay_frequency": "biweekly", "filing_status": "single", "is_active": True,
        "bank_account_type": "checking", "country": "USA", "work_country": "US"}}), "create_employee")
    goto(wd, "/payroll/pay-runs", "pay-runs")
    goto(wd, "/payroll/employees", "employees")
    settle(wd, "return $$('[data-test=employees-table] tbody tr').length === 2;", "both employees in the roster")
    figures = js(wd, "return ['total', 'active', 'full-time', 'monthly'].map(k => $(`[data-test=${k}]`).textContent.trim());")
    check(figures == ["2", "2", "2", "$7,799.93"], f"the roster figures add salary ÷ 12 and hourly × 173.33 ({figures})")
    screenshot(wd, shots, "employees", "employees")

    # --- reopening: the SSN placeholder; time off; a garnishment ---------------
    js(wd, "$('[data-employee=\"Ada Lovelace\"]').click();")
    settle(wd, "return !!$('[data-view=employee-form]') && $('input[name=last_name]').value === 'Lovelace';", "the saved employee's form")
    ssn = js(wd, "const i = $('input[name=ssn]'); return [i.placeholder, i.value];")
    check(ssn == ["on file (•••-••-6789) — type to replace", ""], f"the SSN shows only its last four, as a placeholder ({ssn})")
    js(wd, "$('[data-test=adjust-balance]').click();")
    settle(wd, "return !!$('[data-test=adjust-row]');", "the adjustment row")
    js(wd, "fill($('input[name=pto_new_balance]'), '16'); fill($('input[name=pto_note]'), 'Carried over'); $('[data-test=set-balance]').click();")
    pto = settle(wd, "const t = $('[data-test=pto-table]'); return t ? rows('[data-test=pto-table]') : null;", "the time-off history")
    check(len(pto) == 1 and pto[0][1] == "Vacation" and pto[0][2] == "Adjusted" and pto[0][4] == "16" and pto[0][5] == "Carried over",
          f"the adjustment is listed as Adjusted with its balance ({pto})")
    check(js(wd, "return $('input[name=pto_balance]').value;") == "16", "the form's PTO balance takes the new balance")
    js(wd, "$('[data-test=add-garnishment]').click();")
    settle(wd, "return !!$('[data-test=garnishment-editor]');", "the garnishment editor")
    js(wd, "choose($('select[name=garnishment_type]'), 'Tax levy');")
    levy = js(wd, "return [$('input[name=garnishment_max_percent]').value, $('input[name=garnishment_priority]').value];")
    check(levy == ["100", "2"], f"a tax levy sets the ceiling to 100 and the priority to 2 ({levy})")
    js(wd, """
choose($('select[name=garnishment_type]'), 'Creditor');
fill($('input[name=garnishment_description]'), 'Case 2026-CR-77');
fill($('input[name=garnishment_amount]'), '25');
$('[data-test=save-order]').click();
""")
    order = settle(wd, "const g = $('[data-test=garnishment-text]'); return g ? g.textContent.replace(/\\s+/g, ' ').trim() : null;", "the saved order")
    check(order.startswith("Creditor Case 2026-CR-77 $25.00/period, cap 25%"), f"the garnishment order shows its cap ({order})")
    screenshot(wd, shots, "employee-form", "employee-form", scroll_to="[data-test=garnishments]")

    # --- a pay run through the four steps --------------------------------------
    before = balances(wd)
    goto(wd, "/payroll/pay-runs/new", "pay-run-form")
    settle(wd, "return $$('[data-test=offered-employee]').length === 2;", "the offered employees")
    set_date(wd, "[data-test=period-start] input", f"{PERIOD_START:%m/%d/%Y}")
    set_date(wd, "[data-test=period-end] input", f"{PERIOD_END:%m/%d/%Y}")
    set_date(wd, "[data-test=pay-date] input", f"{PAY_DATE:%m/%d/%Y}")
    count = settle(wd, "const c = $('[data-test=selected-count]').textContent.trim(); return !$('[data-test=calculate]').disabled ? c : null;", "Calculate Payroll to enable")
    check(count == "2 of 2 employees on this run", f"everyone offered is selected ({count})")
    check(js(wd, "return $$('.chip').map(c => c.textContent.trim()).filter(t => t.endsWith(' only'));") == ["Biweekly only", "Semimonthly only"],
          "two pay frequencies offer their own buttons")
    screenshot(wd, shots, "pay-run-step1", "pay-run-form")
    js(wd, "$('[data-test=calculate]').click();")
    settle(wd, "return $$('[data-test=hours-table] tbody tr[data-item]').length === 2;", "the hours step with two paychecks")
    runs = ok(invoke(wd, "get_pay_runs", {"filter": {}}), "get_pay_runs")
    run_id = runs[0]["id"]
    # The pre-filled hours say where they came from: Ada has no time entries, so her schedule's usual hours.
    source = settle(wd, "const n = $('[data-item=\"Ada Lovelace\"] [data-test=hours-source]'); return n ? n.textContent.trim() : null;",
                    "the source of Ada's pre-filled hours")
    check(source == "Their full-time schedule's 86.67 h (no time entries in the period)",
          f"the pre-filled hours name their source ({source})")
    # The gross follows each keystroke, before the box loses focus: typed "4", then "40" (input events only).
    for typed, want in [("4", "$80.00"), ("40", "$800.00")]:
        js(wd, "const i = $('[data-item=\"Ada Lovelace\"] input[name=regular_hours]'); i.value = arguments[0];"
               " i.dispatchEvent(new Event('input', { bubbles: true }));", typed)
        shown = settle(wd, "const g = $('[data-item=\"Ada Lovelace\"] [data-test=gross]').textContent.trim(); return g === arguments[0] ? g : null;"
                       .replace("arguments[0]", repr(want)), f"the gross of {typed} hours while typing")
        check(shown == want, f"{typed} hours typed show a gross of {want} before the box loses focus ({shown})")
    js(wd, "const r = $('[data-item=\"Ada Lovelace\"]'); fill($('input[name=regular_hours]', r), '80');")
    gross = settle(wd, "const r = $('[data-item=\"Ada Lovelace\"]'); const g = $('[data-test=gross]', r).textContent.trim(); return g === '$1,600.00' ? [g, $('[data-test=net]', r).textContent.trim()] : null;",
                   "the row's gross after 80 hours")
    item = next(i for i in ok(invoke(wd, "get_pay_run", {"id": run_id}), "get_pay_run")["items"] if i["employee_name"] == "Ada Lovelace")
    check(abs(money(gross[1]) - item["net_pay"]) < 0.005 and item["gross_pay"] == 1600,
          f"80 hours at 20.00 recalculates the row's gross and net from the command ({gross}, {item['net_pay']})")
    screenshot(wd, shots, "pay-run-step2", "pay-run-form")
    js(wd, "$('[data-test=continue]').click();")
    settle(wd, "return !!$('[data-test=step-3]');", "the tax step")
    screenshot(wd, shots, "pay-run-step3", "pay-run-form")
    js(wd, "$('[data-test=continue]').click();")
    settle(wd, "return !!$('[data-test=step-4]');", "the confirm step")
    screenshot(wd, shots, "pay-run-step4", "pay-run-form")
    js(wd, "$('[data-test=process]').click();")
    settle(wd, "return !!$('[data-view=pay-run-detail]') && !!$('[data-test=breakdown]');", "the processed run's detail", 20)
    run = ok(invoke(wd, "get_pay_run", {"id": run_id}), "get_pay_run")
    shown = js(wd, "return ['gross', 'net', 'employer-total'].map(k => $(`[data-view=pay-run-detail] [data-test=${k}]`).textContent.trim());")
    check([money(s) for s in shown] == [round(run["total_gross_pay"], 2), round(run["total_net_pay"], 2), round(run["total_employer_taxes"], 2)],
          f"the detail's Gross Pay, Net Pay and employer taxes are the run's ({shown})")
    check(text_of(wd, "[data-test=status]") == "Processed", "the detail shows the run processed")
    # the run's whole cost is the program's one figure: gross pay, employer taxes and what goes to plans
    cost = money(js(wd, "return $('[data-view=pay-run-detail] [data-test=total-cost]').textContent.trim();"))
    plans = round(sum(i["retirement_employer"] + i["employer_fringe_cost"] for i in run["items"]), 2)
    check(cost == round(run["total_cost"], 2) == round(run["total_gross_pay"] + run["total_employer_taxes"] + plans, 2)
          and round(run["total_employer_contributions"], 2) == plans,
          f"the detail's Total Cost to Company counts the employer's plan contributions ({cost}, {plans})")
    screenshot(wd, shots, "pay-run-detail", "pay-run-detail")

    # the run's one journal entry: wages and the employer's taxes on the debit
    # side, net pay and what was withheld and is owed on the credit side
    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return !!$('[data-test=entries-table]');", "the journal entries")
    paid = datetime.date.fromisoformat(run["pay_date"])
    memo = f"Payroll - pay run of {paid:%b} {paid.day}, {paid.year}"
    mine = [r for r in js(wd, "return rows('[data-test=entries-table]');") if r[2].startswith(memo)]
    check(all(run["pay_run_number"] not in r[2] for r in mine), f"the entry's memo names the run by its pay day ({mine})")
    posted = round(run["total_gross_pay"] + run["total_employer_taxes"], 2)
    check(len(mine) == 1 and money(mine[0][4]) == posted and money(mine[0][5]) == posted,
          f"the run posts one entry of its gross pay and employer taxes, {posted:.2f} ({mine})")
    if mine:
        js(wd, "$$('[data-test=entries-table] tbody tr').find(r => r.cells[2].textContent.trim().startsWith(arguments[0])).click();", memo)
        totals = settle(wd, "const d = $('[data-test=entry-detail]'); return d ? [...byText('[data-test=entry-detail] tr', 'Totals:').cells].map(c => c.textContent.trim()) : null;", "the entry's detail")
        check(money(totals[1]) == posted and money(totals[2]) == posted,
              f"the entry opened from the ledger shows the same totals ({totals})")

    # the list: processed, no Delete
    goto(wd, "/payroll/pay-runs", "pay-runs")
    settle(wd, f"return !!$('[data-run=\"{run['pay_run_number']}\"]');", "the run in the list")
    listed = js(wd, f"const r = $('[data-run=\"{run['pay_run_number']}\"]'); return [$('[data-test=status]', r).textContent.trim(), $$('[data-test=actions] button', r).map(b => b.textContent.trim())];")
    check(listed == ["Processed", ["View"]], f"the list shows the run Processed with View only ({listed})")
    screenshot(wd, shots, "pay-runs", "pay-runs")
    after = balances(wd)
    wage_accounts = [n for n in after if abs(money(after[n]) - money(before[n]) - run["total_gross_pay"]) < 0.005]
    check(len(wage_accounts) >= 1, f"an account carries the run's gross wages ({wage_accounts})")

    # --- printing the checks ---------------------------------------------------
    ledger = next(a for a in ok(invoke(wd, "get_accounts", None), "get_accounts") if a["account_number"] == "1000")
    ok(invoke(wd, "create_bank_account", {"account": {"name": "Operating Checking", "account_type": "checking",
                                                       "ledger_account_id": ledger["id"], "current_balance": 0}}), "create_bank_account")
    goto(wd, f"/payroll/pay-runs/{run_id}", "pay-run-detail")
    settle(wd, "return !!$('[data-test=breakdown]');", "the detail")
    check(not js(wd, "return !!byText('[data-test=breakdown] th', 'Paid by');"), "no Paid by column before anything is paid out")
    js(wd, "$('[data-test=print-checks]').click();")
    settle(wd, "return !!$('[data-test=print-summary]') && !!$('select[name=print_bank_account]');", "the print dialog with its bank account")
    check(js(wd, "return $('input[name=first_check_number]').placeholder;") == "1001", "the first number's placeholder is 1001")
    js(wd, "const f = $('input[name=first_check_number]'); if (!f.value) fill(f, '1001');")
    summary = js(wd, "return [$('[data-test=print-summary]').textContent.trim(), $('input[name=first_check_number]').value];")
    numbers = js(wd, "return $$('[data-test=print-number]').map(c => c.textContent.trim());")
    check(summary[0] == f"2 checks · ${run['total_net_pay']:,.2f}" and numbers == [f"#{summary[1]}", f"#{int(summary[1]) + 1}"],
          f"the print dialog numbers both checks from the next number ({summary}, {numbers})")
    screenshot(wd, shots, "print-paychecks", "pay-run-detail")
    wd.set_script_timeout(90000)
    js(wd, "$('[data-test=print-submit]').click();")
    printed = settle(wd, "const m = $('[data-test=message]'); const e = $('[data-test=print-error]'); return m ? m.textContent.trim() : e ? 'error: ' + e.textContent.trim() : null;", "the printing message", 90)
    first = int(summary[1])
    check(printed.startswith(f"Checks #{first} to #{first + 1}: "), f"printing reports the check numbers ({printed})")
    paid_by = settle(wd, "const c = $$('[data-test=paid-by]').map(c => c.textContent.trim()); return c.length === 2 ? c : null;", "the Paid by column")
    check(sorted(paid_by) == [str(first), str(first + 1)], f"the numbers show under Paid by ({paid_by})")
    wd.set_script_timeout(15000)

    # a lost check reissued under the next number
    ada_check = js(wd, "return $('[data-item=\"Ada Lovelace\"] [data-test=paid-by]').textContent.trim();")
    js(wd, "byText('[data-item=\"Ada Lovelace\"] button', 'Reissue').click();")
    proposed = settle(wd, "const i = $('input[name=new_check_number]'); return i && i.value ? i.value : null;", "the reissue dialog's next number")
    check(text_of(wd, "[data-test=reissue-dialog] h2") == f"Reissue check #{ada_check} to Ada Lovelace" and proposed == str(first + 2),
          f"the reissue dialog proposes the next free number ({proposed})")
    js(wd, "fill($('input[name=reissue_reason]'), 'Lost in the mail'); byText('[data-test=reissue-dialog] button', 'Reissue').click();")
    said = settle(wd, "const m = $('[data-test=message]'); return !$('[data-test=reissue-dialog]') && m && m.textContent.includes('is void') ? m.textContent.trim() : null;", "the reissue message")
    check(said == f"Check #{ada_check} is void; Ada Lovelace's pay is now check #{first + 2}. Print it from Print Checks.", f"the reissue reports both numbers ({said})")
    # The new number shows first and the voided one once the paycheck's checks
    # are read again, so wait for both (a loaded machine shows the gap).
    now = settle(wd, f"const c = $('[data-item=\"Ada Lovelace\"] [data-test=paid-by]').textContent.replace(/\\s+/g, ' ').trim(); return c.startsWith('{first + 2} #{ada_check} void') ? c : null;",
                 "the new number and the voided one under Paid by")
    check(now.startswith(f"{first + 2} #{ada_check} void, reissued "), f"Paid by shows the new check and the voided one ({now})")

    # --- void one paycheck, then the run ---------------------------------------
    if js(wd, "return $$('[data-test=void-paycheck]').length;") == 2:
        js(wd, "$('[data-item=\"Grace Hopper\"] [data-test=void-paycheck]').click();")
        settle(wd, "return !!$('[data-test=void-dialog]');", "the paycheck void dialog")
        check(text_of(wd, "[data-test=void-dialog] h2") == "Void Grace Hopper's paycheck", "the dialog names the paycheck")
        js(wd, "fill($('input[name=void_reason]'), 'Wrong hours'); $('[data-test=void-submit]').click();")
        voided = settle(wd, "const v = $$('[data-test=voided-row]'); return !$('[data-test=void-dialog]') && v.length ? v.map(r => r.textContent.replace(/\\s+/g, ' ').trim()) : null;", "the voided paycheck")
        check(len(voided) == 1 and voided[0].startswith("Grace Hopper") and voided[0].endswith(": Wrong hours"),
              f"the voided paycheck is listed under Voided Paychecks ({voided})")
        screenshot(wd, shots, "pay-run-detail-voided-paycheck", "pay-run-detail", scroll_to="[data-test=voided-paychecks]")
        ada_gross = next(i for i in run["items"] if i["employee_name"] == "Ada Lovelace")["gross_pay"]
        partial = balances(wd)
        back = [n for n in wage_accounts if abs(money(partial[n]) - money(before[n]) - ada_gross) < 0.005]
        check(back == wage_accounts, f"the wage account drops by the voided paycheck's wages ({[partial[n] for n in wage_accounts]})")
    else:
        check(False, "the processed two-paycheck run offers Void per paycheck")

    goto(wd, f"/payroll/pay-runs/{run_id}", "pay-run-detail")
    settle(wd, "return !!$('[data-test=void-run]');", "the detail")
    js(wd, "$('[data-test=void-run]').click();")
    settle(wd, "return !!$('[data-test=void-dialog]');", "the run void dialog")
    js(wd, "fill($('input[name=void_reason]'), 'Test run'); $('[data-test=void-submit]').click();")
    banner = settle(wd, "const b = $('[data-test=void-banner]'); return b ? b.textContent.replace(/\\s+/g, ' ').trim() : null;", "the void banner")
    check(banner.startswith("This pay run was voided on ") and ": Test run. Its posting was reversed" in banner, f"the void banner shows ({banner})")
    screenshot(wd, shots, "pay-run-detail-void", "pay-run-detail")
    final = balances(wd)
    moved = {n: (before.get(n), final[n]) for n in final if final[n] != before.get(n, "$0.00")}
    check(moved == {}, f"every balance returns to its value before the run ({moved})")
    goto(wd, "/payroll/pay-runs", "pay-runs")
    listed = settle(wd, f"const r = $('[data-run=\"{run['pay_run_number']}\"]'); return r ? [$('[data-test=status]', r).textContent.trim(), $$('[data-test=actions] button', r).map(b => b.textContent.trim())] : null;", "the void run in the list")
    check(listed == ["Void", ["View", "Delete"]], f"a void run is listed Void with Delete ({listed})")
    ytd = text_of(wd, "[data-test=ytd]")
    check(ytd == "$0.00" and text_of(wd, "[data-test=runs-this-year]") == "1", f"a void run counts in the year's runs but not in YTD payroll ({ytd})")

    # --- a failed status action shows its line and the command's reason ---------
    draft = ok(invoke(wd, "create_pay_run", {"payPeriodStart": "2026-12-01", "payPeriodEnd": "2026-12-15", "payDate": "2026-12-18",
                                             "employeeIds": None, "offCycle": False}), "create_pay_run")
    goto(wd, "/payroll/employees", "employees")
    goto(wd, "/payroll/pay-runs", "pay-runs")
    settle(wd, f"return !!$('[data-run=\"{draft['pay_run_number']}\"]');", "the draft in the list")
    check(text_of(wd, "[data-test=pending]") == "1", "the draft counts as pending")
    ok(invoke(wd, "approve_pay_run", {"id": draft["id"]}), "approve_pay_run")  # approved elsewhere meanwhile
    js(wd, f"byText('[data-run=\"{draft['pay_run_number']}\"] button', 'Approve').click();")
    question = answer_question(wd, True)
    check(question == "Approve this pay run? This confirms all calculations are correct.", f"Approve asks first ({question})")
    refusal = take_message(wd)
    lines = refusal.split("\n")
    check(lines == ["Failed to approve pay run.", "Pay run must be in draft status to approve"],
          f"the failed approval shows the fixed line and the command's reason under it ({refusal!r})")
    listed = settle(wd, f"const r = $('[data-run=\"{draft['pay_run_number']}\"]'); const s = r && $('[data-test=status]', r).textContent.trim(); return s === 'Approved' ? $$('[data-test=actions] button', r).map(b => b.textContent.trim()) : null;", "the reloaded row")
    check(listed == ["Process", "View", "Delete"], f"the approved run offers Process ({listed})")
    js(wd, f"byText('[data-run=\"{draft['pay_run_number']}\"] button', 'Delete').click();")
    settle(wd, "return !!$('[data-test=delete-dialog]');", "the delete dialog")
    js(wd, "byText('[data-test=delete-dialog] button', 'Delete Pay Run').click();")
    settle(wd, f"return !$('[data-test=delete-dialog]') && !$('[data-run=\"{draft['pay_run_number']}\"]');", "the deleted run gone from the list")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
