"""End-to-end test of the payroll tax screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company, on
a private session bus whose desktop portal answers each file dialog with the
path the test queued (tests/support/fake_portal), and drives the screens the
way a person would, reading every check back from the screen:
- State Tax Tables: a new company lists 51 tables; the flat-rate template is
  saved where the dialog says; a CSV with errors shows them and never reaches
  the preview; "State,Rate" / "KY,3.5%" for KY 2026 previews 3.50% and, once
  imported, the KY row shows 3.50%;
- Local Taxes: a tax typed at 3.8 is listed as "Rate: 3.800%" (stored 0.038);
  a graduated tax's second bracket starts at the first one's maximum;
- Direct Deposit: a bad routing number disables Save; settings saved with
  routing 021000021 show "Ready";
- Tax Liability: an empty payment is refused in the form; 1,500.00 of state
  withholding paid from a bank account is listed posted from it; one already
  in the register is "Not posted"; the total; delete asks first;
- Tax Forms: Form 940 shows zeros for an empty year; its official form
  without the f940.pdf blank gives the "isn't installed" notice and asks for
  no file; a negative line 8 reaches line 10; the summary PDF is saved; the
  official 941 of another year than the shipped blank's (2024) is refused,
  naming the blank and its folder; the 2024 one has three pages and no fields left;
- W-2: the page opens on the latest year that has pay (2025, then this year
  once it has a pay run); a 2025 employee without an SSN shows "XXX-XX-XXXX"
  and "Missing SSN"; the W-2 box view; the 2025 wage file is refused with the
  layout-year text and writes nothing; the card's state lines are the
  report's, and the states without the employer's ID for them are named.
A part whose commands this build lacks checks only that its page opens.
Screenshots of each screen are saved in the given folder.

    python3 payroll_tax_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import answer_question, check, drop_file, goto, invoke, js, main, ok, screenshot, settle, take_message, text_of, wait_until  # noqa: E402
from company_files_e2e import environment, out, state  # noqa: E402  (private bus, stand-in portal)


def has_command(wd, name):
    """Whether this build answers `name` (an unknown command is refused as such)."""
    answer = invoke(wd, name, {})
    return not ("err" in answer and answer["err"] == f"Command {name} not found")


FRONTEND = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "frontend")


def pdf_shape(path):
    """A PDF's page count and form field count, read with the front end's pdf-lib."""
    script = ("const { PDFDocument } = require('pdf-lib'); const fs = require('fs');"
              "PDFDocument.load(fs.readFileSync(process.argv[1])).then(d => "
              "console.log(JSON.stringify([d.getPageCount(), d.getForm().getFields().length])));")
    done = subprocess.run(["node", "-e", script, os.path.abspath(path)], capture_output=True, text=True, cwd=FRONTEND, check=False)
    line = next((l for l in done.stdout.splitlines() if l.startswith("[")), None)
    return tuple(json.loads(line)) if line else (None, done.stderr[-200:])


def cells(wd, selector):
    return js(wd, "return [...$(arguments[0]).cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim());", selector)


def state_tax_tables(wd, shots):
    goto(wd, "/settings/state-tax-tables", "state-tax-tables")
    count = settle(wd, "const n = $$('[data-test=tables] tbody tr').length; return n > 0 ? n : null;", "the state tax tables")
    check(count == 51, f"a new company lists 51 state tax tables ({count})")

    # the flat-rate template goes where the save dialog says
    path = out("template.csv")
    state["portal"].choose(path)
    js(wd, "$('[data-test=template-flat]').click();")
    wait_until("the template file", lambda: os.path.exists(path) and os.path.getsize(path) > 0, 10)
    calls = state["portal"].calls()
    check(calls and "state_tax_template_flat_rate.csv" in str(calls[-1]),
          f"the save dialog offers state_tax_template_flat_rate.csv ({calls[-1] if calls else None})")
    with open(path, encoding="utf-8") as f:
        template = f.read()
    check("," in template and len(template.splitlines()) >= 2, f"the template is a CSV text ({template[:60]!r})")

    # a file with errors never reaches the preview
    js(wd, "$('[data-test=import-file]').click();")
    settle(wd, "return !!$('[data-test=import-dialog]');", "the import dialog")
    drop_file(wd, "rates.csv", "State,Rate\nKY,3.5%\n")
    err = settle(wd, "const e = $('[data-test=import-error]'); return e ? e.textContent.trim() : null;", "the missing-state message")
    check(err == "Please select a state first", f"a file before a state is refused ({err})")
    js(wd, "choose($('select[name=import_state]'), 'Kentucky'); choose($('select[name=import_year]'), '2026');")
    drop_file(wd, "broken.csv", "State,Rate\nKY,abc\n")
    err = settle(wd, "const e = $('[data-test=import-error]'); return e && e.textContent.trim() !== 'Please select a state first' ? e.textContent.trim() : null;",
                 "the parse errors")
    check(not js(wd, "return !!$('[data-test=preview]');"), f"a file with errors stays on the first step ({err})")
    screenshot(wd, shots, "state-tax-import-errors", "state-tax-tables")

    # a good file: preview, import, the row
    drop_file(wd, "rates.csv", "State,Rate\nKY,3.5%\n")
    rate = settle(wd, "const r = $('[data-test=preview-rate]'); return r ? r.textContent.trim() : null;", "the preview")
    check(rate == "3.50%", f"the preview shows the 3.5 % rate ({rate})")
    screenshot(wd, shots, "state-tax-preview", "state-tax-tables")
    js(wd, "$('[data-test=run-import]').click();")
    done = settle(wd, "const d = $('[data-test=import-complete]'); return d ? d.textContent.replace(/\\s+/g, ' ').trim() : null;", "the import result")
    check(done.startswith("Successfully imported tax table for Kentucky 2026."), f"the import completes ({done})")
    check(text_of(wd, "[data-test=import-close]") == "Close", "the footer button reads Close after the import")
    js(wd, "$('[data-test=import-close]').click();")
    row = settle(wd, "const r = $('[data-table=\"KY-2026\"]'); return r && !$('[data-test=import-dialog]') ? [...r.cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim()) : null;",
                 "the KY row")
    check(row[2] == "Flat Rate" and row[3] == "3.50%", f"the KY 2026 row shows flat 3.50% ({row})")

    # editing keeps state and year locked
    js(wd, "$('[data-table=\"KY-2026\"] [data-test=edit]').click();")
    locked = settle(wd, "const d = $('[data-test=table-dialog]'); return d ? [$('select[name=state_code]', d).disabled, $('input[name=tax_year]', d).disabled] : null;", "the edit dialog")
    check(locked == [True, True], f"editing a table keeps its state and year locked ({locked})")
    screenshot(wd, shots, "state-tax-edit", "state-tax-tables")
    js(wd, "byText('[data-test=table-dialog] button', 'Cancel').click();")
    goto(wd, "/settings/state-tax-tables", "state-tax-tables")
    settle(wd, "return $$('[data-test=tables] tbody tr').length === 51;", "the list again")
    screenshot(wd, shots, "state-tax-tables", "state-tax-tables")


def local_taxes(wd, shots):
    goto(wd, "/settings/local-taxes", "local-taxes")
    settle(wd, "return !!$('[data-test=add-local-tax]') && !byText('.empty', 'Loading...');", "the local tax list")
    before = js(wd, "return $$('[data-local-tax]').length;")
    js(wd, "$('[data-test=add-local-tax]').click();")
    settle(wd, "return !!$('[data-test=local-tax-dialog]');", "the local tax dialog")
    js(wd, "fill($('input[name=name]'), 'Metro City Tax'); fill($('input[name=jurisdiction]'), 'Metro, KY'); fill($('input[name=rate]'), '3.8');")
    js(wd, "$('[data-test=save-local-tax]').click();")
    rate = settle(wd, "const r = $('[data-local-tax=\"Metro City Tax\"] [data-test=local-tax-rate]'); return r && !$('[data-test=local-tax-dialog]') ? r.textContent.replace(/\\s+/g, ' ').trim() : null;",
                  "the saved local tax")
    check(rate == "Rate: 3.800%", f"a local tax typed at 3.8 lists as Rate: 3.800% ({rate})")
    stored = ok(invoke(wd, "get_local_tax_definitions", {"filter": {}}), "get_local_tax_definitions")
    metro = next(t for t in stored if t["name"] == "Metro City Tax")
    check(abs(metro["default_rate"] - 0.038) < 1e-9 and len(stored) == before + 1, f"the rate is stored as 0.038 ({metro['default_rate']})")

    # a graduated tax: the second bracket starts at the first one's maximum
    js(wd, "$('[data-test=add-local-tax]').click();")
    settle(wd, "return !!$('[data-test=local-tax-dialog]');", "the local tax dialog")
    js(wd, "fill($('input[name=name]'), 'County School Tax'); choose($('select[name=tax_type]'), 'Graduated');")
    settle(wd, "return !!$('[data-test=add-bracket]');", "the brackets")
    js(wd, "$('[data-test=add-bracket]').click();")
    settle(wd, "return $$('[data-test=bracket]').length === 1;", "the first bracket")
    js(wd, "const b = $$('[data-test=bracket]')[0]; fill($('input[name=max_income]', b), '10000'); fill($('input[name=bracket_rate]', b), '1');")
    js(wd, "$('[data-test=add-bracket]').click();")
    second = settle(wd, "const b = $$('[data-test=bracket]'); return b.length === 2 ? $('input[name=min_income]', b[1]).value : null;", "the second bracket")
    check(second == "10000", f"the second bracket starts at 10,000 ({second})")
    js(wd, "fill($('input[name=bracket_rate]', $$('[data-test=bracket]')[1]), '2');")
    screenshot(wd, shots, "local-tax-brackets", "local-taxes")
    js(wd, "$('[data-test=save-local-tax]').click();")
    brackets = settle(wd, "const r = $('[data-local-tax=\"County School Tax\"] [data-test=local-tax-rate]'); return r && !$('[data-test=local-tax-dialog]') ? r.textContent.replace(/\\s+/g, ' ').trim() : null;",
                      "the graduated tax")
    check(brackets == "2 bracket(s)", f"the graduated tax lists its two brackets ({brackets})")

    # an unused tax is deleted after the dialog
    js(wd, "$('[data-local-tax=\"County School Tax\"] [data-test=delete]').click();")
    asked = settle(wd, "const d = $('[data-test=delete-dialog]'); return d ? d.textContent.replace(/\\s+/g, ' ').trim() : null;", "the delete dialog")
    check('"County School Tax"' in asked and "This will also remove it from all employee assignments." in asked, f"the delete dialog names the tax ({asked})")
    js(wd, "$('[data-test=confirm-delete]').click();")
    settle(wd, "return !$('[data-local-tax=\"County School Tax\"]') && !$('[data-test=delete-dialog]');", "the deleted tax to leave")
    screenshot(wd, shots, "local-taxes", "local-taxes")


def direct_deposit(wd, shots):
    goto(wd, "/payroll/direct-deposit", "direct-deposit")
    settle(wd, "return !!$('[data-test=no-bank-details]');", "the page's data")
    check(not js(wd, "return !!$('[data-test=ready]');"), "new settings are not ready")
    js(wd, "fill($('input[name=odfi_routing]'), '1234-5678-1');")
    refused = settle(wd, "return $('[data-test=save-settings]').disabled && !!$('[data-test=routing-error]') ? $('[data-test=routing-error]').textContent.trim() : null;",
                     "the routing refusal")
    check(refused == "That isn't a valid routing number.", f"a bad routing number disables Save ({refused})")
    js(wd, """
fill($('input[name=odfi_routing]'), '021000021');
fill($('input[name=odfi_name]'), 'FIRST NATIONAL BANK');
fill($('input[name=company_identification]'), '1123456789');
fill($('input[name=immediate_origin]'), '1123456789');
fill($('input[name=company_name]'), 'E2E TEST CO');
fill($('input[name=entry_description]'), 'PAYROLL');
fill($('input[name=immediate_origin_name]'), 'E2E TEST CO');
""")
    settle(wd, "return !$('[data-test=save-settings]').disabled;", "Save to enable")
    js(wd, "$('[data-test=save-settings]').click();")
    saved = settle(wd, "const m = $('[data-test=message]'); const e = $('[data-test=error]'); return e ? 'ERR ' + e.textContent : (m ? m.textContent.trim() : null);", "the save")
    check(saved == "Saved.", f"the settings save ({saved})")
    ready = settle(wd, "const r = $('[data-test=ready]'); return r ? r.textContent.trim() : null;", "the Ready badge")
    check(ready == "Ready", f"settings with routing 021000021 show complete ({ready})")
    stored = ok(invoke(wd, "get_direct_deposit_settings"), "get_direct_deposit_settings")
    check(stored["odfi_routing"] == "021000021" and stored["complete"], f"the stored settings are complete ({stored.get('odfi_routing')})")
    screenshot(wd, shots, "direct-deposit", "direct-deposit")


def next_due_period(today=None):
    """The year and quarter whose returns fall due next: in a quarter's first
    month the quarter before (in January, last year's fourth), else the
    quarter under way."""
    today = today or datetime.date.today()
    quarter = (today.month - 1) // 3 + 1
    if today.month % 3 != 1:
        return today.year, quarter
    return (today.year - 1, 4) if quarter == 1 else (today.year, quarter - 1)


def tax_liability(wd, shots):
    if not has_command(wd, "create_tax_payment"):
        goto(wd, "/payroll/tax-liability", "tax-liability")
        shown = settle(wd, "const n = $('[data-test=no-data]'); return n ? n.textContent.trim() : null;", "the page without figures")
        check(shown == "No data available", f"without the liability commands the page says so ({shown})")
        screenshot(wd, shots, "tax-liability", "tax-liability")
        print("     SKIP recording a payment: create_tax_payment is not in this build")
        return
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    checking = next(a for a in accounts if a["account_number"] == "1010")
    ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Operating Checking", "account_type": "checking", "ledger_account_id": checking["id"],
        "current_balance": 0, "is_active": True}}), "create_bank_account")
    goto(wd, "/payroll/tax-liability", "tax-liability")
    settle(wd, "return !!$('[data-test=no-payments]');", "the empty payment list")
    opened = js(wd, "return $('select[name=year]').value;")
    check(opened == str(next_due_period()[0]), f"the liability screen opens on the year whose returns are next due ({opened})")
    card = text_of(wd, "[data-test=federal-figure-parts]")
    check(card.startswith("941 taxes as booked") and "Form 941" not in card,
          f"the card names the booked figure for what it is, not as the form's total ({card})")
    js(wd, "$('[data-test=record-payment]').click();")
    settle(wd, "return !!$('[data-test=payment-dialog]');", "the payment dialog")
    js(wd, "$('[data-test=save-payment]').click();")
    refusal = take_message(wd)
    check(refusal == "Enter the Amount paid (more than $0.00).", f"an empty payment is refused in the form, naming the field ({refusal})")
    js(wd, """
choose($('select[name=tax_type]'), 'State Withholding');
fill($('input[name=amount]'), '1500.00');
choose($('select[name=bank_account_id]'), 'Operating Checking');
""")
    year = js(wd, "return $('select[name=year]').value;")
    js(wd, "typeDate($('[data-test=period-start]'), arguments[0]); typeDate($('[data-test=period-end]'), arguments[1]);", f"{year}-01-01", f"{year}-03-31")
    js(wd, "$('[data-test=save-payment]').click();")
    row = settle(wd, "const t = $('[data-test=payments]'); return t && !$('[data-test=payment-dialog]') ? rows('[data-test=payments]')[0] : null;", "the recorded payment")
    check(row[1] == "State Withholding" and row[3] == "$1,500.00" and row[5] == "Operating Checking",
          f"the 1,500.00 state withholding payment is listed as posted from the account ({row})")
    screenshot(wd, shots, "tax-liability", "tax-liability")

    # one already entered in the register is not posted; deleting asks first
    js(wd, "$('[data-test=record-payment]').click();")
    settle(wd, "return !!$('[data-test=payment-dialog]');", "the payment dialog")
    check(js(wd, "return $('input[name=amount]').value;") == "0", "the dialog is reset after a save")
    js(wd, "choose($('select[name=tax_type]'), 'FUTA 940'); fill($('input[name=amount]'), '42'); choose($('select[name=bank_account_id]'), 'Already entered');")
    js(wd, "typeDate($('[data-test=period-start]'), arguments[0]); typeDate($('[data-test=period-end]'), arguments[1]);", f"{year}-01-01", f"{year}-12-31")
    js(wd, "$('[data-test=save-payment]').click();")
    listed = settle(wd, "const r = rows('[data-test=payments]'); return r.length === 2 && !$('[data-test=payment-dialog]') ? r : null;", "the second payment")
    futa = next(r for r in listed if r[1] == "FUTA 940")
    check(futa[5] == "Not posted", f"a payment already in the register lists as Not posted ({futa})")
    foot = js(wd, "return [...$('[data-test=payments] tfoot tr').cells].map(c => c.textContent.trim());")
    check(foot[0] == "Total Payments" and foot[1] == "$1,542.00", f"the payments add up ({foot})")
    js(wd, "const r = $$('[data-test=payments] tbody tr').find(r => r.cells[1].textContent.trim() === 'FUTA 940'); $('[data-test=delete-payment]', r).click();")
    asked = answer_question(wd, True)
    check(asked == "Delete this payment? Its posting to the bank is removed too.", f"deleting a payment asks first ({asked})")
    settle(wd, "return rows('[data-test=payments]').length === 1;", "the payment to leave")


def tax_forms(wd, shots):
    goto(wd, "/payroll/tax-forms", "tax-forms")
    settle(wd, "return !!$('[data-test=form-941]');", "the Form 941 tab")
    opened = js(wd, "return [$('select[name=year]').value, $('[data-quarter].active')?.dataset.quarter];")
    want = [str(n) for n in next_due_period()]
    check(opened == want, f"the tax forms open on the returns next due, {want} ({opened})")
    screenshot(wd, shots, "tax-forms-941", "tax-forms")
    js(wd, "$('[data-tab=\"940\"]').click();")
    lines = settle(wd, "const f = $('[data-test=form-940]'); return f ? ['line-3', 'line-5', 'line-7', 'line-8'].map(k => $(`[data-test=${k}]`, f).textContent.trim()) : null;",
                   "the Form 940 tab")
    check(lines == ["0.00", "0.00", "0.00", "0.00"], f"Form 940 shows zeros for an empty year ({lines})")
    order = js(wd, "return $$('[data-test=form-940] dd[data-test^=line-]').map(d => d.dataset.test.slice(5));")
    check(order == ["3", "4", "5", "6", "7", "8"], f"the 940 screen lists its lines in the form's order ({order})")
    screenshot(wd, shots, "tax-forms-940", "tax-forms")
    if not has_command(wd, "get_form_941"):
        print("     SKIP the official forms: get_form_941 is not in this build")
        return
    if has_command(wd, "get_form_940"):
        dialogs = len(state["portal"].calls())
        js(wd, "$('[data-test=official]').click();")
        notice = take_message(wd)
        check(notice.startswith("The blank IRS form f940.pdf isn't installed."), f"Form 940 without its blank names f940.pdf ({notice})")
        check(len(state["portal"].calls()) == dialogs, "the missing blank asks for no file and writes nothing")
    js(wd, "$('[data-tab=\"941\"]').click();")
    settle(wd, "return !!$('[data-test=adjustments]');", "the Form 941 adjustment lines")
    js(wd, "fill($('input[name=sick_pay]'), '-12.34'); fill($('input[name=adjustment_note]'), 'Insurer statement'); $('[data-test=save-adjustments]').click();")
    line10 = settle(wd, "const t = $('[data-test=line-10]').textContent.trim(); return t !== '$0.00' ? t : null;", "line 10 after the adjustment")
    check(line10 == "-$12.34", f"a negative line 8 is accepted and carried to line 10 ({line10})")
    check(js(wd, "return $('input[name=sick_pay]').value;") == "-12.34", "line 8 is refilled from the stored adjustment")
    order = js(wd, "return $$('[data-test=form-941] dd[data-test^=line-]').map(d => d.dataset.test.slice(5));")
    check(order == ["1", "2", "3", "8", "9", "10", "11", "12", "13", "14", "15"],
          f"the 941 screen lists its numbered lines in the form's order, through line 15 ({order})")
    figures = js(wd, "return ['line-8', 'line-12'].map(k => $(`[data-test=${k}]`).textContent.trim());")
    check(figures == ["-$12.34", "-$12.34"], f"lines 8 and 12 show the return's own figures ({figures})")
    screenshot(wd, shots, "tax-forms-941", "tax-forms")
    summary = out("Form941_summary.pdf")
    state["portal"].choose(summary)
    js(wd, "$('[data-test=download-summary]').click();")
    wait_until("the 941 summary PDF", lambda: os.path.exists(summary) and os.path.getsize(summary) > 500, 20)
    # The shipped blank is the 2024 form: a return of another year is refused,
    # naming the blank it needs and the folder it goes in, and nothing is asked or written.
    year = int(js(wd, "return $('select[name=year]').value;"))
    if year != 2024:
        dialogs = len(state["portal"].calls())
        js(wd, "$('[data-test=official]').click();")
        notice = take_message(wd, 30)
        check(notice.startswith("The blank Form 941 in the forms folder is the 2024 form")
              and f"f941_{year}.pdf" in notice and "/forms " in notice,
              f"Form 941 for {year} is not filled on the 2024 blank, and the notice names the blank and folder ({notice})")
        check(len(state["portal"].calls()) == dialogs, "the refused 941 asks for no file and writes nothing")
        js(wd, "choose($('select[name=year]'), '2024');")
        settle(wd, "return !!$('[data-test=adjustments]') && $('select[name=year]').value === '2024';", "the 2024 Form 941")
    path = out("Form941.pdf")
    state["portal"].choose(path)
    js(wd, "$('[data-test=official]').click();")
    # The page fills the blank's fields and flattens them itself: seconds of
    # script on a quiet machine, several times that on a busy one, so the bound
    # only catches a fill that never ends.
    wait_until("the filled Form 941", lambda: os.path.exists(path) and os.path.getsize(path) > 1000, 90)
    pages, fields = pdf_shape(path)
    check(pages == 3 and fields == 0, f"the official Form 941 on disk has three pages and no fields left ({pages}, {fields})")
    msg = take_message(wd, 15)
    print(f"     after the 941: {msg[:100]}")


def w2(wd, shots):
    if not has_command(wd, "get_w2_report"):
        print("     SKIP W-2: get_w2_report is not in this build")
        return
    # a 2025 paycheck for an employee without an SSN, through the commands
    employee = ok(invoke(wd, "create_employee", {"employee": {
        "first_name": "Grace", "last_name": "Hopper", "state": "TX", "hire_date": "2025-01-06", "employment_type": "full_time",
        "pay_type": "salary", "pay_rate": 52000, "pay_frequency": "biweekly", "filing_status": "single", "is_active": True,
        "bank_account_type": "checking", "country": "USA", "work_country": "US"}}), "create_employee")
    run = ok(invoke(wd, "create_pay_run", {"payPeriodStart": "2025-06-01", "payPeriodEnd": "2025-06-14", "payDate": "2025-06-20",
                                           "employeeIds": [employee["id"] if isinstance(employee, dict) else employee], "offCycle": False}), "create_pay_run")
    ok(invoke(wd, "approve_pay_run", {"id": run["id"]}), "approve_pay_run")
    ok(invoke(wd, "process_pay_run", {"id": run["id"]}), "process_pay_run")

    goto(wd, "/payroll/w2", "w2-forms")
    this_year = int(js(wd, "return new Date().getFullYear();"))
    year = settle(wd, "return $('[data-test=figures]') && $('[data-w2]') ? $('select[name=year]').value : null;", "the W-2 page")
    check(year == "2025", f"the W-2 page opens on the latest year that has pay, 2025, not an empty {this_year} ({year})")
    js(wd, "choose($('select[name=year]'), '2025');")
    card = settle(wd, "const c = $('[data-w2]'); return c ? c.textContent.replace(/\\s+/g, ' ').trim() : null;", "the employee's W-2 card")
    check(card.startswith("Hopper, Grace") and "SSN: XXX-XX-XXXX" in card and "Missing SSN" in card,
          f"an employee without an SSN shows XXX-XX-XXXX and Missing SSN ({card})")
    js(wd, "byText('[data-w2] button', 'View W-2').click();")
    box = settle(wd, "const d = $('[data-test=w2-dialog]'); return d ? d.textContent.replace(/\\s+/g, ' ').trim() : null;", "the W-2 dialog")
    check("Form W-2 Wage and Tax Statement 2025" in box and "8. Allocated tips$0.00" in box, f"View W-2 shows the form's boxes ({box[:120]})")
    screenshot(wd, shots, "w2-dialog", "w2-forms")
    js(wd, "byText('[data-test=w2-dialog] button', 'Close').click();")

    # the wage file for a year the layout does not cover is refused with the command's text
    js(wd, "$('[data-test=efile]').click();")
    settle(wd, "return !!$('[data-test=efile-dialog]');", "the EFW2 dialog")
    js(wd, "fill($('input[name=user_id]'), 'abcd1234'); fill($('input[name=contact_name]'), 'Ada Lovelace');")
    path = out("EFW2_2025.txt")
    state["portal"].choose(path)
    js(wd, "$('[data-test=generate-efw2]').click();")
    refusal = take_message(wd, 15)
    check(refusal.startswith("EFW2 generation failed: This version implements the EFW2 layout for tax year 2026 only")
          and "Requested year: 2025." in refusal, f"the 2025 wage file is refused with the layout year text ({refusal})")
    check(not os.path.exists(path), "the refused wage file writes nothing")
    check(js(wd, "return !!$('[data-test=efile-dialog]');") and js(wd, "return $('input[name=user_id]').value;") == "abcd1234",
          "the dialog stays open with its values")
    screenshot(wd, shots, "w2-efile", "w2-forms")
    js(wd, "byText('[data-test=efile-dialog] button', 'Cancel').click();")
    screenshot(wd, shots, "w2", "w2-forms")

    # once this year has pay, the page opens on this year
    run = ok(invoke(wd, "create_pay_run", {"payPeriodStart": f"{this_year}-01-01", "payPeriodEnd": f"{this_year}-01-14",
                                           "payDate": f"{this_year}-01-16", "employeeIds": [employee["id"] if isinstance(employee, dict) else employee],
                                           "offCycle": False}), "create_pay_run")
    ok(invoke(wd, "approve_pay_run", {"id": run["id"]}), "approve_pay_run")
    ok(invoke(wd, "process_pay_run", {"id": run["id"]}), "process_pay_run")
    goto(wd, "/payroll/w2", "w2-forms")
    year = settle(wd, "return $('[data-test=figures]') && $('[data-w2]') ? $('select[name=year]').value : null;", "the W-2 page again")
    check(year == str(this_year), f"with pay this year the W-2 page opens on {this_year} ({year})")

    # the card's state lines are the report's, each state with its wages and tax, and a state without the
    # employer's ID for it is said before filing
    report = ok(invoke(wd, "get_w2_report", {"taxYear": this_year}), "get_w2_report")
    grace = next(e for e in report["employees"] if e["employee_last_name"] == "Hopper")
    want = [f"{l['state_code']} ${l['state_wages']:,.2f} / ${l['state_tax']:,.2f}" for l in grace["state_lines"]]
    shown = settle(wd, "const s = $$('[data-w2] .state-line').map(s => s.textContent.replace(/\\s+/g, ' ').trim()); return s.length ? s : null;",
                   "the card's state lines")
    check(want and shown == want, f"the W-2 card shows each state line of the report ({shown} vs {want})")
    missing = js(wd, "const w = $('[data-test=missing-state-ids]'); return w ? w.textContent.trim() : '';")
    without = report.get("states_without_employer_id") or []
    check(bool(missing) == bool(without) and all(s in missing for s in without),
          f"the page names the states printed without an employer ID ({without}: {missing[:90]})")

    # each state has the employer's own ID: entered under the company's settings, it is on that state's lines
    if without:
        code = without[0]
        goto(wd, "/settings", "settings")
        settle(wd, "return $('input[name=company_name]').value !== '';", "the stored company settings")
        js(wd, "$('[data-tab=company]').click();")
        settle(wd, f"return !!$('[data-id-row=\"state:{code}\"]');", f"the {code} employer ID row")
        js(wd, f"const r = $('[data-id-row=\"state:{code}\"]'); fill($('input', r), 'ST-{code}-77'); $('[data-test=save-employer-id]', r).click();")
        settle(wd, f"const r = $('[data-id-row=\"state:{code}\"]'); return r && !r.querySelector('.badge.red');", "the saved ID")
        js(wd, "$('[data-test=employer-tax-ids]').scrollIntoView();")
        screenshot(wd, shots, "employer-tax-ids", "settings")
        report = ok(invoke(wd, "get_w2_report", {"taxYear": this_year}), "get_w2_report")
        ids = {l["state_code"]: l.get("employer_state_id") for e in report["employees"] for l in e.get("state_lines") or []}
        check(ids.get(code) == f"ST-{code}-77" and code not in (report.get("states_without_employer_id") or []),
              f"the {code} lines carry the employer's {code} ID once it is saved ({ids})")
        goto(wd, "/payroll/w2", "w2-forms")
        settle(wd, "return $('[data-test=figures]') && $('[data-w2]') ? true : null;", "the W-2 page once more")
        missing = js(wd, "const w = $('[data-test=missing-state-ids]'); return w ? w.textContent.trim() : '';")
        check(f"{code}," not in missing and not missing.startswith(f"No employer state ID is set for {code}:"),
              f"the page no longer names {code} ({missing[:90]})")

    # the Tax Liability screen shows each state's own figures of the year, as the summary has them
    summary = ok(invoke(wd, "get_tax_liability_summary", {"year": this_year}), "get_tax_liability_summary")
    lines = summary["ytd_totals"]["state_lines"]
    goto(wd, "/payroll/tax-liability", "tax-liability")
    js(wd, "choose($('select[name=year]'), arguments[0]);", str(this_year))
    cents = lambda v: ("-" if round(v, 2) < 0 else "") + f"${abs(v):,.2f}"
    for line in lines:
        want = [line["state_code"] or "No state", cents(line["employee_state_tax"] + line["employee_county_tax"]), cents(line["suta"]),
                cents(line["total"]), cents(line["paid_withholding"] + line["paid_suta"]), cents(line["owed"])]
        row = settle(wd, f"const r = $('[data-test=state-lines] tr[data-state=\"{line['state_code']}\"]'); "
                         "return r ? [...r.cells].slice(0, 6).map(c => c.textContent.replace(/\\s+/g, ' ').trim()) : null;",
                     f"the {line['state_code']} line")
        check(row == want, f"the {line['state_code']} line of the year shows the summary's figures ({row} vs {want})")
    check(len(lines) >= 1, f"the year's pay has its state lines ({len(lines)})")
    screenshot(wd, shots, "tax-liability-states", "tax-liability")


def scenario(wd, shots):
    only = [p for p in os.environ.get("QV_E2E_ONLY", "").split(",") if p]
    for part in (state_tax_tables, local_taxes, direct_deposit, tax_liability, tax_forms, w2):
        if not only or part.__name__ in only:
            part(wd, shots)


def unused(wd, shots):
    state_tax_tables(wd, shots)
    local_taxes(wd, shots)
    direct_deposit(wd, shots)
    tax_liability(wd, shots)
    tax_forms(wd, shots)
    w2(wd, shots)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
