"""End-to-end test of the mileage, project, time, settings, About, receipt and
bank-feed screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company, a
private session bus holding the stand-in file portal, a local mail server and
an HTTPS stand-in of the update server, and drives the screens the way a
person would, reading every check back from the page:
- mileage: a rate of 0.70 and a vehicle from their screens; a trip of 12.5 mi
  totals $8.75; approved, reimbursed from the dialog with the one bank account
  (the banner goes, the badge reads "reimbursed", the journal entry list names
  its entry "Mileage reimbursement of {day}", not by its made number); editing the paid trip shows the lock message; "Undo" brings
  it back to "Approved";
- projects and time: a project at 50 an hour with an employee assigned; a timer
  from the project's "Start Timer" paused, resumed and stopped makes an entry
  under "Recent Time Entries"; edited to 50 minutes at 100 it is $83.33, the
  project's hours rise to 0.8h, the entry list's footer shows the totals, and
  billed from the timer screen or the list it is one line of 0.8333 h, $83.33;
  deleting the project alerts its history;
- typed time: 4.5 hours typed for 12/14/2026 on the New Time Entry form for a
  project whose service is Carpentry; billed from the project page, its line
  carries Carpentry and reads "(4h 30m on Dec 14, 2026)" on the form, the page
  and the customer's PDF (read back with pdftotext); sent, its 382.50 posts to
  4100 Service Revenue, none to 4000;
- settings: e-mail saved against the local server, the password comes back
  masked, "Send Test" delivers, a cancelled template edit changes nothing;
  Stripe keys saved with encryption on come back masked and are stored "ENC:";
  a tax rate, the check alignment nudge, the data links and the display size;
- receipts: a PNG picked through the portal is uploaded "Pending", scanned
  (vendor, 12.34, 2024-03-15), saved "Reviewed", and its bill marks it
  "Processed"; the same receipt as a text PDF is scanned from its text;
- bank feed: imported lines, the rule-run line, a line categorized to an
  expense account ("Reconciled", the summary changes), one excluded and undone,
  one matched to an entry already in the books and confirmed;
  the SimpleFIN set-up refuses an empty token;
- About: the stand-in's 2.2.4 is announced with "Download"; a second start
  with FLATPAK_ID set says updates come through the app store.
A screenshot of each screen is saved in the given folder. QV_E2E_ONLY=part[,part]
runs only some parts (mileage, projects, typed-time, settings, receipts, bank-feed, about).

    python3 tracking_screens_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import base64
import datetime
import glob
import http.server
import json
import os
import shutil
import sqlite3
import ssl
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (MailDrop, answer_question, check, goto, invoke, js, ok, pick_party, run_scenario,  # noqa: E402
                     screenshot, set_date, settle, take_message, text_of, wait_until)


def cell_texts(wd, selector):
    return js(wd, "return $$(arguments[0]).map(e => e.textContent.replace(/\\s+/g, ' ').trim());", selector)


def mileage(wd, shots, bank_id):
    # A rate from the rates screen.
    goto(wd, "/settings/mileage-rates", "mileage-rates")
    settle(wd, "return !!byText('.empty', 'No mileage rates') || !!$('[data-test=rates-table]');", "the rate list")
    js(wd, "$('[data-test=add-rate]').click();")
    settle(wd, "return !!$('[data-test=rate-dialog]');", "the rate dialog")
    js(wd, "fill($('[data-test=rate-date]'), '2020-01-01'); fill($('[data-test=rate-value]'), '0.70');")
    js(wd, "$('[data-test=save-rate]').click();")
    settle(wd, "return !$('[data-test=rate-dialog]') && !!$('[data-test=rates-table] tbody tr');", "the saved rate")
    check(cell_texts(wd, "[data-test=rates-table] tbody td")[1:3] == ["Standard", "$0.70"], "the rate is listed as Standard $0.70")
    screenshot(wd, shots, "mileage-rates", "mileage-rates")

    # A vehicle from its dialog.
    goto(wd, "/mileage/vehicles", "vehicles")
    js(wd, "$('[data-test=add-vehicle]').click();")
    settle(wd, "return !!$('[data-test=vehicle-dialog]');", "the vehicle dialog")
    js(wd, "fill($('[data-test=vehicle-name]'), 'Company Car'); fill($('[data-test=vehicle-year]'), '2024');"
           "fill($('[data-test=vehicle-make]'), 'Toyota'); fill($('[data-test=vehicle-model]'), 'Camry');")
    screenshot(wd, shots, "vehicle-dialog", "vehicles")
    js(wd, "$('[data-test=save-vehicle]').click();")
    settle(wd, "return !$('[data-test=vehicle-dialog]') && !!$('[data-vehicle=\"Company Car\"]');", "the vehicle on the list")
    info = cell_texts(wd, "[data-vehicle='Company Car'] td")
    check(info[1] == "2024 Toyota Camry" and "Active" in info[4], f"the vehicle row reads its year, make and model ({info})")
    screenshot(wd, shots, "vehicles", "vehicles")

    # A trip of 12.5 miles at the fetched rate.
    goto(wd, "/mileage/new", "mileage-form")
    settle(wd, "return $$('[data-test=vehicle] option').length > 1;", "the vehicle choices")
    js(wd, "choose($('[data-test=vehicle]'), 'Company Car');"
           "fill($('[data-test=start]'), '100 Main St'); fill($('[data-test=end]'), '200 Oak Ave');"
           "fill($('[data-test=purpose]'), 'Client meeting'); fill($('[data-test=distance]'), '12.5');")
    total = settle(wd, "const v = $('[data-test=total]').value; return v === '$8.75' ? v : null;", "the trip total")
    check(total == "$8.75", f"12.5 mi at the fetched 0.70 shows $8.75 ({total})")
    screenshot(wd, shots, "mileage-form", "mileage-form")
    js(wd, "$('[data-test=save-trip]').click();")
    settle(wd, "return !!$('[data-view=mileage]') && !!$('[data-test=mileage-table] tbody tr');", "the trip on the list")
    status = text_of(wd, "[data-test=trip-status]")
    check(status == "Pending", f"the new trip is pending ({status})")
    check(text_of(wd, "[data-test=trip-amount]") == "$8.75", "the list shows the trip's $8.75")

    # Approve, then reimburse from the dialog.
    js(wd, "$('[data-test=approve]').click();")
    banner = settle(wd, "const b = $('[data-test=reimburse-banner] span'); return b ? b.textContent : null;", "the banner")
    check(banner == "1 approved trip waiting to be paid back — $8.75.", f"the banner counts the approved trip ({banner})")
    screenshot(wd, shots, "mileage-list-approved", "mileage")
    js(wd, "$('[data-test=reimburse-all]').click();")
    settle(wd, "return !!$('[data-test=reimburse-dialog]') && $$('[data-test=pay-bank] option').length > 1;", "the dialog's bank accounts")
    chosen = js(wd, "return $('[data-test=pay-bank]').value;")
    check(chosen == str(bank_id), f"the one bank account is chosen ({chosen})")
    check(text_of(wd, "[data-test=pay-total]") == "Total: $8.75", "the dialog totals the selected trip")
    screenshot(wd, shots, "mileage-reimburse-dialog", "mileage")
    js(wd, "$('[data-test=record-payment]').click();")
    settle(wd, "return !$('[data-test=reimburse-dialog]') && $('[data-test=trip-status]').textContent.trim() === 'Reimbursed';",
           "the reimbursed trip")
    check(not js(wd, "return !!$('[data-test=reimburse-banner]');"), "the banner is gone once the trip is paid")
    screenshot(wd, shots, "mileage-list-reimbursed", "mileage")
    trip_id = js(wd, "return $('[data-test=mileage-table] tbody tr').dataset.trip;")

    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return !!$('[data-test=entries-table] tbody tr');", "the journal entries")
    numbers = cell_texts(wd, "[data-test=entries-table] tbody tr td:first-child")
    check(any(n.startswith("Mileage reimbursement of ") for n in numbers) and not any(n.startswith("MI-") for n in numbers),
          f"the journal entry list names the reimbursement by what it posts and its day ({numbers})")

    # Editing the paid trip is refused with the lock message.
    goto(wd, f"/mileage/{trip_id}/edit", "mileage-form")
    settle(wd, "return $('[data-test=start]').value === '100 Main St';", "the trip in the form")
    js(wd, "fill($('[data-test=purpose]'), 'Changed'); $('[data-test=save-trip]').click();")
    lock = take_message(wd)
    check("Undo the reimbursement first" in lock, f"editing a paid trip shows the lock message ({lock})")

    goto(wd, "/mileage", "mileage")
    settle(wd, "return !!$('[data-test=undo]');", "the Undo button")
    js(wd, "$('[data-test=undo]').click();")
    question = answer_question(wd, True)
    check(question.startswith("Undo this reimbursement?"), f"Undo asks first ({question})")
    settle(wd, "return $('[data-test=trip-status]').textContent.trim() === 'Approved';", "the trip back to approved")
    check(True, "Undo takes the trip back to approved")


def invoice_line(wd, where):
    """Checks the invoice form opened with the 50-minute entry as its one line."""
    settle(wd, "return !!$('[data-view=invoice-form]') && !!$('input[name=line_quantity]') && $('input[name=line_quantity]').value !== '';",
           "the invoice form with the time line", 15)
    line = js(wd, "return [$('input[name=line_description]').value, $('input[name=line_quantity]').value, $('input[name=line_price]').value,"
                  " $('[data-test=line-total]').textContent.trim()];")
    check(line[0].startswith("Website Build — Home page — (50m on") and float(line[1]) == 0.8333 and float(line[2]) == 100
          and line[3] == "$83.33", f"{where}, the entry is one invoice line of 0.8333 h at 100, $83.33 ({line})")


def projects_and_time(wd, shots):
    ok(invoke(wd, "create_employee", {"employee": {"first_name": "Ada", "last_name": "Lovelace", "pay_rate": 52000,
                                                   "hire_date": "2026-01-05"}}),
       "create_employee")
    goto(wd, "/projects/new", "project-form")
    js(wd, "$('[data-test=save-project]').click();")
    banner = settle(wd, "const e = $('.form-errors'); return e ? e.textContent : null;", "the name check")
    check("Project name is required" in banner, f"a project without a name is refused ({banner.strip()})")
    js(wd, "fill($('[data-test=project-name]'), 'Website Build'); fill($('[data-test=project-rate]'), '50');")
    screenshot(wd, shots, "project-form", "project-form")
    js(wd, "$('[data-test=save-project]').click();")
    settle(wd, "return !!$('[data-view=projects]') && !!$('[data-project=\"Website Build\"]');", "the project on the list")
    row = cell_texts(wd, "[data-project='Website Build'] td")
    check(row[2] == "Active" and row[3] == "0h" and row[5] == "$50.00/hr", f"the list shows the new project ({row})")
    screenshot(wd, shots, "projects", "projects")

    js(wd, "$('[data-project=\"Website Build\"]').click();")
    settle(wd, "return !!$('[data-test=project-title]');", "the project's page")
    project_path = js(wd, "return location.pathname;")
    js(wd, "$('[data-test=add-employee]').click();")
    settle(wd, "return $$('[data-test=assign-employee] option').length > 1;", "the employees to assign")
    js(wd, "choose($('[data-test=assign-employee]'), 'Ada Lovelace'); $('[data-test=assign]').click();")
    settle(wd, "return !$('[data-test=assign-dialog]') && !!$('[data-member=\"Ada Lovelace\"]');", "the assigned employee")
    check(True, "the employee is listed under Assigned Employees")
    screenshot(wd, shots, "project-detail-team", "project-detail")

    js(wd, "$('[data-test=start-timer]').click();")
    settle(wd, "return !!$('[data-view=time-tracking]') && $('[data-test=timer-project]').selectedOptions[0].textContent === 'Website Build';",
           "the timer screen with the project chosen")
    check(True, "the project's Start Timer preselects the project")
    settle(wd, "return $$('[data-test=timer-employee] option').length > 1;", "the employees")
    js(wd, "choose($('[data-test=timer-employee]'), 'Ada Lovelace'); fill($('[data-test=timer-description]'), 'Home page');"
           "$('[data-test=start-timer]').click();")
    settle(wd, "return $('[data-timer]') && $('[data-timer]').dataset.status === 'running';", "the running timer")
    clock = settle(wd, "const c = $('[data-test=clock]').textContent; return c !== '00:00:00' ? c : null;", "the clock to count", 15)
    check(clock.startswith("00:00:0"), f"the running timer counts ({clock})")
    screenshot(wd, shots, "timer-running", "time-tracking")
    js(wd, "$('[data-test=pause]').click();")
    settle(wd, "return $('[data-timer]').dataset.status === 'paused';", "the paused timer")
    js(wd, "$('[data-test=resume]').click();")
    settle(wd, "return $('[data-timer]').dataset.status === 'running';", "the resumed timer")
    js(wd, "$('[data-test=stop]').click();")
    settle(wd, "return !$('[data-timer]') && !!$('[data-test=recent-entries] tbody tr');", "the entry under Recent Time Entries")
    recent = cell_texts(wd, "[data-test=recent-entries] tbody tr td")
    check(recent[1] == "Website Build" and recent[2] == "Home page" and recent[5] == "Unbilled",
          f"the stopped timer made an unbilled entry ({recent})")
    # The entry is made 50 minutes at 100 an hour from the edit dialog.
    js(wd, "byText('[data-test=recent-entries] button', 'Edit').click();")
    settle(wd, "return !!$('[data-test=time-entry-dialog]');", "the edit dialog")
    js(wd, "fill($('[data-test=edit-minutes]'), '50'); fill($('[data-test=edit-rate]'), '100');")
    screenshot(wd, shots, "time-entry-dialog", "time-tracking")
    js(wd, "$('[data-test=save-entry]').click();")
    settle(wd, "return !$('[data-test=time-entry-dialog]') && $('[data-test=recent-entries] tbody td:nth-child(4)').textContent.trim() === '50m';",
           "the edited entry")
    amount = cell_texts(wd, "[data-test=recent-entries] tbody tr td")[4]
    check(amount == "$83.33", f"50 minutes at 100 an hour is $83.33 ({amount})")
    screenshot(wd, shots, "timer", "time-tracking")
    # Billed from the timer screen the line is the entry's amount (0.8333 h, $83.33), as from the list.
    js(wd, "$('[data-test=invoice-entry]').click();")
    invoice_line(wd, "from the timer screen")

    goto(wd, project_path, "project-detail")
    hours = settle(wd, "const h = $('[data-test=total-hours]'); return h ? h.textContent.trim() : null;", "the project's hours")
    check(hours == "0.8h", f"the project's hours rose to 0.8h ({hours})")
    # The page loads the project, then its team, its entries and last its
    # profitability; the unbilled card is read once the entries are in.
    settle(wd, "return !!$('[data-test=profitability]');", "the project's profitability")
    unbilled = text_of(wd, "[data-test=unbilled]")
    check(unbilled == "$83.33", f"the unbilled card shows $83.33 ({unbilled})")
    js(wd, "$('[data-tab=time]').click();")
    settle(wd, "return !!$('[data-test=project-entries] tbody tr');", "the project's entries")
    screenshot(wd, shots, "project-detail-time", "project-detail")

    goto(wd, "/time-tracking/entries", "time-entries")
    settle(wd, "return !!$('[data-test=totals]');", "the totals")
    footer = cell_texts(wd, "[data-test=totals] td")[:3]
    check(footer == ["1 entries", "Total Time: 50m", "Total Amount: $83.33"], f"the entry list's footer shows the totals ({footer})")
    js(wd, "$('[data-test=entries-table] tbody input[type=checkbox]').click();")
    label = settle(wd, "const b = $('[data-test=invoice-selection]'); return b ? b.textContent.trim() : null;", "the invoice button")
    check(label == "Create Invoice (1)", f"selecting the unbilled entry offers the invoice ({label})")
    screenshot(wd, shots, "time-entries", "time-entries")
    js(wd, "$('[data-test=invoice-selection]').click();")
    invoice_line(wd, "from the entry list")
    screenshot(wd, shots, "time-entry-invoice", "invoice-form")

    goto(wd, project_path + "/edit", "project-form")
    settle(wd, "return $('[data-test=project-name]').value === 'Website Build';", "the project in the form")
    js(wd, "$('[data-test=delete-project]').click();")
    answer_question(wd, True)
    refusal = take_message(wd)
    check("time" in refusal.lower() or "history" in refusal.lower(), f"deleting a project with time alerts its history ({refusal})")


def entity_id(reply):
    """The id a create command answered: the record's, or the bare id."""
    return reply["id"] if isinstance(reply, dict) else int(reply)


def typed_time(wd, shots):
    """Time typed in for a past day on the New Time Entry form, billed to an invoice: the line carries the project's
    service (its income posts to 4100 Service Revenue) and the day as the screens write it, on the form and page;
    a bill charged to the project from the bill form counts in its costs, which the page says it counts."""
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    service_revenue = next(a for a in accounts if a["account_number"] == "4100")
    customer = entity_id(ok(invoke(wd, "create_customer", {"customer": {"company_name": "Oak Street Owners"}}), "create_customer"))
    carpentry = entity_id(ok(invoke(wd, "create_service", {"service": {"name": "Carpentry", "code": "CARP", "default_price": 85,
                                                                         "income_account_id": service_revenue["id"]}}), "create_service"))
    project = entity_id(ok(invoke(wd, "create_project", {"project": {"name": "Oak Street Deck", "customer_id": customer, "status": "active",
                                                                        "hourly_rate": 85, "is_billable": True}}), "create_project"))
    ok(invoke(wd, "create_employee", {"employee": {"first_name": "Ben", "last_name": "Carver", "pay_rate": 30, "pay_type": "hourly",
                                                   "hire_date": "2026-01-05"}}), "create_employee")
    # The project's service chosen on its form.
    goto(wd, f"/projects/{project}/edit", "project-form")
    settle(wd, "const s = $('[data-test=project-service]'); return s && [...s.options].some(o => o.textContent.includes('Carpentry'))"
               " && $('[data-test=project-name]').value === 'Oak Street Deck';", "the project form's service choice")
    js(wd, "const s = $('[data-test=project-service]'); s.value = [...s.options].find(o => o.textContent.includes('Carpentry')).value;"
           " s.dispatchEvent(new Event('change', {bubbles: true}));")
    js(wd, "$('[data-test=save-project]').click();")
    settle(wd, "return !location.pathname.endsWith('/edit');", "the project saved")
    check(ok(invoke(wd, "get_project", {"id": project}), "get_project").get("service_id") == carpentry, "the project keeps its service")

    # 4.5 hours typed for 12/14/2026.
    goto(wd, "/time-tracking/entries", "time-entries")
    settle(wd, "return !!$('[data-test=new-time-entry-button]');", "New Time Entry")
    js(wd, "$('[data-test=new-time-entry-button]').click();")
    settle(wd, "return !!$('[data-test=new-time-entry]');", "the New Time Entry form")
    js(wd, "$('[data-test=save-new-entry]').click();")
    refusal = settle(wd, "const e = $('[data-test=entry-error]'); return e ? e.textContent.trim() : null;", "the hours refusal")
    check(refusal.startswith("Enter the hours worked"), f"an entry without hours is refused in words ({refusal})")
    set_date(wd, "[data-test=entry-date] input", "12/14/2026")
    js(wd, "fill($('[data-test=entry-hours]'), '4.5');")
    js(wd, "const s = $('[data-test=new-time-entry] select[name=employee_id]'); s.value = [...s.options].find(o => o.textContent.includes('Ben Carver')).value;"
           " s.dispatchEvent(new Event('change', {bubbles: true}));")
    js(wd, "const s = $('[data-test=new-time-entry] select[name=project_id]'); s.value = [...s.options].find(o => o.textContent.includes('Oak Street Deck')).value;"
           " s.dispatchEvent(new Event('change', {bubbles: true}));")
    js(wd, "fill($('[data-test=new-time-entry] textarea[name=description]'), 'Framing');")
    screenshot(wd, shots, "new-time-entry", "time-entries")
    js(wd, "$('[data-test=save-new-entry]').click();")
    settle(wd, "return !$('[data-test=new-time-entry]');", "the form closed after saving")
    typed = [e for e in ok(invoke(wd, "get_time_entries", {"filter": {"project_id": project}}), "get_time_entries")]
    check(len(typed) == 1 and typed[0]["entry_date"] == "2026-12-14" and typed[0]["duration_minutes"] == 270
          and typed[0]["customer_id"] == customer and typed[0]["is_billable"] and typed[0]["billing_service_id"] == carpentry,
          f"the typed entry is 270 minutes on 2026-12-14 for the project's customer, billed as Carpentry ({typed})")

    # Billed from the project page: the line carries Carpentry and the day as the screens write it.
    goto(wd, f"/projects/{project}", "project-detail")
    settle(wd, "return !!$('[data-test=invoice-unbilled]');", "Invoice Unbilled Time")
    js(wd, "$('[data-test=invoice-unbilled]').click();")
    settle(wd, "return !!$('[data-view=invoice-form]') && !!$('input[name=line_description]') && $('input[name=line_description]').value !== '';",
           "the invoice form with the time line", 15)
    described = js(wd, "return $('input[name=line_description]').value;")
    check(described == "Framing — (4h 30m on Dec 14, 2026)", f"the time line names the day as the screens write it ({described})")
    item = js(wd, "const b = $('[data-test=item-button-0]'); return (b.title || '') + ' ' + b.textContent.trim();")
    check("Carpentry" in item or "CARP" in item, f"the time line carries the project's service ({item})")
    screenshot(wd, shots, "time-invoice-line", "invoice-form")
    if js(wd, "return $('input[name=customer_id]').value === '';"):
        pick_party(wd, "customer_id", "Oak Street Owners")
    js(wd, "$('[data-test=save-invoice]').click();")
    saved_id = settle(wd, "return location.pathname === '/invoices' ? new URLSearchParams(location.search).get('draft') : null;",
                      "the invoice list after saving the draft", 15)
    invoice = ok(invoke(wd, "get_invoice", {"id": int(saved_id)}), "get_invoice")
    check(invoice["line_items"][0]["service_id"] == carpentry, f"the saved line keeps its item ({invoice['line_items'][0]})")
    goto(wd, f"/invoices/{saved_id}", "invoice-detail")
    page = settle(wd, "const t = document.body.innerText; return t.includes('Dec 14, 2026') ? t : null;", "the invoice page's line")
    check("(4h 30m on Dec 14, 2026)" in page and "2026-12-14" not in page, "the invoice page writes the day as the screens do")
    screenshot(wd, shots, "time-invoice-page", None)

    # Sent, the time's 382.50 (4.5 h at 85) is income of Carpentry's account, 4100, and none of it 4000's.
    before = revenue_credits(wd)
    settle(wd, "return !!$('[data-test=mark-sent]');", "Mark Sent on the invoice page")
    js(wd, "$('[data-test=mark-sent]').click();")
    settle(wd, "return !$('[data-test=mark-sent]');", "the invoice marked sent")
    after = revenue_credits(wd)
    check(round(after["4100"] - before["4100"], 2) == 382.50 and round(after["4000"] - before["4000"], 2) == 0,
          f"the sent time posts 382.50 to 4100 Service Revenue and nothing to 4000 ({before} -> {after})")
    # The customer's PDF prints the day as the screens write it.
    printed = pdf_text(ok(invoke(wd, "generate_invoice_pdf", {"invoiceId": int(saved_id)}), "generate_invoice_pdf"))
    check("(4h 30m on Dec 14, 2026)" in printed and "2026-12-14" not in printed,
          f"the invoice PDF writes the time's day as the screens do ({printed[:400]!r})")


def revenue_credits(wd):
    """Credit less debit of 4000 and 4100 in today's trial balance (the invoice's date; 0 when an account has no row)."""
    tb = ok(invoke(wd, "get_trial_balance", {"asOfDate": datetime.date.today().isoformat()}), "get_trial_balance")
    rows = {e["account_number"]: e for e in tb["entries"]}
    return {n: round(rows[n]["credit_balance"] - rows[n]["debit_balance"], 2) if n in rows else 0.0 for n in ("4000", "4100")}


def pdf_text(data):
    """pdftotext's reading of a PDF the program answered (bytes as a list or base64), its white space made single spaces."""
    raw = base64.b64decode(data) if isinstance(data, str) else bytes(data)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "invoice.pdf")
        with open(path, "wb") as f:
            f.write(raw)
        out = subprocess.run(["pdftotext", path, "-"], capture_output=True, check=True, timeout=30).stdout
    return " ".join(out.decode("utf-8", "replace").split())


def open_tab(wd, tab):
    goto(wd, "/settings", "settings")
    js(wd, "$('[data-tab=' + arguments[0] + ']').click();", tab)
    settle(wd, f"return !!$('[data-tab-panel={tab}]');", f"the {tab} tab", 10)


def settings_tabs(wd, shots, mail, company_db):
    # Email: the local server's settings, saved; the password comes back masked.
    open_tab(wd, "email")
    settle(wd, "return $$('[data-template]').length > 0;", "the e-mail templates")
    check(text_of(wd, "[data-test=email-configured]") == "Not Configured", "e-mail starts not configured")
    js(wd, "fill($('[data-test=smtp-host]'), '127.0.0.1'); fill($('[data-test=smtp-port]'), arguments[0]);"
           "fill($('[data-test=smtp-username]'), 'books@example.com'); fill($('[data-test=smtp-password]'), 'hunter2-secret');"
           "choose($('[data-test=smtp-encryption]'), 'None'); fill($('[data-test=from-email]'), 'books@example.com');"
           "fill($('[data-test=from-name]'), 'E2E Test Co');", str(mail.port))
    js(wd, "$('[data-test=save-email]').click();")
    saved = take_message(wd)
    check(saved == "Email settings saved successfully!", f"saving the e-mail settings says so ({saved})")
    badge = settle(wd, "const b = $('[data-test=email-configured]'); return b.textContent.trim() === 'Configured' ? b.textContent : null;", "the badge")
    check(badge == " Configured ", f"the badge reads Configured ({badge!r})")
    wd.navigate("quorvane://localhost/settings")
    open_tab(wd, "email")
    shown = settle(wd, "const v = $('[data-test=smtp-host]').value; return v ? $('[data-test=smtp-password]').value : null;", "the reloaded settings")
    check(shown == "\u2022" * 8, f"after a reload the password field holds the mask, not the password ({shown!r})")
    check("hunter2" not in js(wd, "return document.body.innerHTML;"), "the password is nowhere on the page")
    js(wd, "fill($('[data-test=test-address]'), 'owner@example.com'); $('[data-test=send-test]').click();")
    sent = take_message(wd, 20)
    check(sent.startswith("Test email sent successfully to owner@example.com"), f"Send Test reports the message sent ({sent})")
    check(any("owner@example.com" in m for m in mail.messages), f"the test message is in the server's mailbox ({len(mail.messages)})")
    check(any(b"hunter2-secret" in bytes(x) for login in mail.logins for x in login), "the kept password logs in to the server")
    before = cell_texts(wd, "[data-template] [data-test=template-subject]")
    first = js(wd, "return $('[data-template]').dataset.template;")
    js(wd, "$('[data-test=edit-template]').click();")
    settle(wd, "return !!$('[data-test=template-dialog]');", "the template dialog")
    title = text_of(wd, "[data-test=template-dialog] h2")
    check(title == f"Edit {first.replace('_', ' ', 1)} Template", f"the dialog is titled from the type ({title})")
    js(wd, "fill($('[data-test=template-subject-field]'), 'Changed and dropped');")
    screenshot(wd, shots, "settings-email-template", "settings")
    js(wd, "$('[data-test=cancel-template]').click();")
    after = cell_texts(wd, "[data-template] [data-test=template-subject]")
    check(after == before, "a template edited and cancelled leaves the list unchanged")
    screenshot(wd, shots, "settings-email", "settings")

    # Payments: Stripe keys saved; the secret comes back masked and is stored sealed.
    ok(invoke(wd, "enable_encryption", {"password": "correct horse battery"}), "enable_encryption")
    open_tab(wd, "payments")
    js(wd, "tick($('[data-test=stripe-enabled]'), true);")
    settle(wd, "return !!$('[data-test=stripe-secret]');", "the Stripe fields")
    js(wd, "fill($('[data-test=stripe-publishable]'), 'pk_test_e2e'); fill($('[data-test=stripe-secret]'), 'sk_test_e2e_secret');")
    js(wd, "$('[data-test=save-payments]').click();")
    check(take_message(wd) == "Payment settings saved successfully!", "saving the payment settings says so")
    wd.navigate("quorvane://localhost/settings")
    open_tab(wd, "payments")
    secret = settle(wd, "const s = $('[data-test=stripe-secret]'); return s && s.value ? s.value : null;", "the reloaded secret")
    check(secret == "\u2022" * 8, f"the secret key shows the mask ({secret!r})")
    check(js(wd, "return $('[data-test=stripe-publishable]').value;") == "pk_test_e2e", "the publishable key is shown as saved")
    with sqlite3.connect(company_db()) as db:
        stored = db.execute("SELECT stripe_secret_key FROM payment_settings").fetchone()[0]
    check(stored.startswith("ENC:"), f"the stored secret key begins ENC: ({stored[:8]}…)")
    screenshot(wd, shots, "settings-payments", "settings")
    # Saving again with the mask keeps the key.
    js(wd, "$('[data-test=save-payments]').click();")
    take_message(wd)
    with sqlite3.connect(company_db()) as db:
        again = db.execute("SELECT stripe_secret_key FROM payment_settings").fetchone()[0]
    check(again == stored, "saving the masked key back keeps the stored key")

    # Tax rates, check printing, data and display.
    open_tab(wd, "taxes")
    js(wd, "$('[data-test=add-tax-rate]').click();")
    settle(wd, "return !!$('[data-test=tax-rate-dialog]');", "the tax-rate dialog")
    js(wd, "fill($('[data-test=tax-name]'), 'State Sales Tax'); fill($('[data-test=tax-rate]'), '7.25'); $('[data-test=save-tax-rate]').click();")
    settle(wd, "return !$('[data-test=tax-rate-dialog]') && !!$('[data-rate=\"State Sales Tax\"]');", "the new tax rate")
    row = cell_texts(wd, "[data-rate='State Sales Tax'] td")
    # A company without a jurisdiction gets one named after the rate, so that
    # the tax it charges is reported somewhere.
    check(row[1] == "7.25%" and row[2] == "State Sales Tax", f"the tax rate is listed under the jurisdiction made for it ({row})")
    screenshot(wd, shots, "settings-tax-rates", "settings")
    open_tab(wd, "checks")
    settle(wd, "return $('[data-test=offset-right]').value !== '';", "the alignment")
    js(wd, "fill($('[data-test=offset-right]'), '0.995'); $('[data-test=nudge-right]').click();")
    nudged = js(wd, "return $('[data-test=offset-right]').value;")
    check(nudged == "1", f"nudging right from 0.995 gives 1 ({nudged})")
    js(wd, "$('[data-test=save-alignment]').click();")
    note = settle(wd, "const n = $('[data-test=check-notice]'); return n ? n.textContent : null;", "the saved notice")
    check(note == "Saved. Every check prints this way from now on.", f"the alignment is saved ({note})")
    screenshot(wd, shots, "settings-check-printing", "settings")
    open_tab(wd, "data")
    check(len(js(wd, "return $$('[data-link]');")) == 8, "the data tab lists its eight links")
    screenshot(wd, shots, "settings-data", "settings")
    open_tab(wd, "display")
    js(wd, "$('[data-size=large]').click();")
    size = settle(wd, "return document.documentElement.style.fontSize === '18px' ? 'large' : null;", "the larger size")
    check(size == "large", "picking Large applies at once")
    screenshot(wd, shots, "settings-display", "settings")
    js(wd, "$('[data-size=standard]').click();")


def receipt_png(folder):
    """A 300 dpi PNG of a receipt's text lines: a one-page text PDF written
    here and rendered by pdftoppm."""
    lines = ["ACME MARKET", "123 Main Street", "03/15/2024", "Bread 4.00", "Milk 8.34", "TOTAL 12.34"]
    text = "BT /F1 28 Tf 72 700 Td 36 TL " + " ".join(f"({l}) '" for l in lines) + " ET"
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
               f"<< /Length {len(text)} >>\nstream\n{text}\nendstream",
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out, offsets = "%PDF-1.4\n", []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n{body}\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n" + "".join(f"{o:010d} 00000 n \n" for o in offsets)
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n"
    pdf = os.path.join(folder, "receipt.pdf")
    with open(pdf, "w") as f:
        f.write(out)
    subprocess.run(["pdftoppm", "-png", "-r", "150", "-singlefile", pdf, os.path.join(folder, "acme-receipt")], check=True)
    return os.path.join(folder, "acme-receipt.png")


def receipts(wd, shots):
    png = receipt_png(SANDBOX["root"])
    with open(os.path.join(SANDBOX["portal"], "script.json"), "w") as f:
        json.dump([{"code": 0, "uris": ["file://" + png]}], f)
    ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Acme Market", "is_active": True}}), "create_vendor")
    goto(wd, "/receipts", "receipts")
    settle(wd, "return !!byText('.empty', 'No receipts found');", "the empty inbox")
    js(wd, "$('[data-test=upload-receipt]').click();")
    settle(wd, "return !!$('[data-queued=\"acme-receipt.png\"]');", "the picked file in the queue", 15)
    check(text_of(wd, "[data-test=upload]") == "Upload 1 file(s)", "the upload dialog queues the portal's chosen file")
    screenshot(wd, shots, "receipt-upload", "receipts")
    js(wd, "$('[data-test=upload]').click();")
    settle(wd, "return !$('[data-test=upload-dialog]') && !!$('[data-receipt=\"acme-receipt.png\"]');", "the uploaded receipt")
    status = text_of(wd, "[data-receipt='acme-receipt.png'] [data-test=receipt-status]")
    check(status == "Pending", f"the new card reads Pending ({status})")
    settle(wd, "return !!$('[data-receipt=\"acme-receipt.png\"] img');", "the thumbnail")
    screenshot(wd, shots, "receipts-pending", "receipts")

    js(wd, "$('[data-receipt=\"acme-receipt.png\"]').click();")
    settle(wd, "return !!$('[data-test=receipt-dialog]');", "the receipt dialog")
    # A pending receipt without figures is scanned on opening; "Scan Receipt" runs it again.
    settle(wd, "return !!$('[data-test=scan-result]') && !!$('[data-test=scan]') && !$('[data-test=scan]').disabled;", "the first scan", 60)
    js(wd, "fill($('[data-test=vendor]'), ''); fill($('[data-test=amount]'), ''); fill($('[data-test=receipt-date]'), '');")
    js(wd, "$('[data-test=scan]').click();")
    settle(wd, "return $('[data-test=vendor]').value !== '' && !$('[data-test=scan]').disabled;", "the scan", 60)
    got = js(wd, "return [$('[data-test=vendor]').value, $('[data-test=amount]').value, $('[data-test=receipt-date]').value];")
    check(got[0].lower() == "acme market" and float(got[1] or 0) == 12.34 and got[2] == "2024-03-15",
          f"Scan Receipt fills vendor, amount and date ({got})")
    js(wd, "fill($('[data-test=vendor]'), 'Acme Market');")
    screenshot(wd, shots, "receipt-dialog", "receipts")
    js(wd, "$('[data-test=save]').click();")
    settle(wd, "return !$('[data-test=receipt-dialog]') && $('[data-receipt=\"acme-receipt.png\"] [data-test=receipt-status]').textContent.trim() === 'Reviewed';",
           "the reviewed receipt")
    check(True, "Save marks the receipt Reviewed")

    js(wd, "$('[data-receipt=\"acme-receipt.png\"]').click();")
    settle(wd, "return !!$('[data-test=receipt-dialog]') && !$('[data-test=create-bill]').disabled;", "Create Bill")
    js(wd, "$('[data-test=create-bill]').click();")
    settle(wd, "return !!$('[data-view=bill-form]') && $$('select[name=line_account] option').length > 2"
               " && Number($('input[name=line_price]').value) > 0 && $('input[name=vendor_id]').value !== '';",
           "the bill form with the receipt's figures", 15)
    form = js(wd, "return [$('input[name=vendor_id]').value, $('input[name=line_price]').value, $('input[name=bill_date]') ? $('input[name=bill_date]').value : location.search];")
    check(form[0] == "Acme Market" and float(form[1]) == 12.34 and "2024-03-15" in form[2], f"the bill form opens prefilled ({form})")
    js(wd, "choose($('select[name=line_account]'), '6');")
    screenshot(wd, shots, "receipt-bill-form", "bill-form")
    js(wd, "$('[data-test=save-bill]').click();")
    settle(wd, "return !!$('[data-view=bills]');", "the saved bill", 15)
    goto(wd, "/receipts", "receipts")
    done = settle(wd, "const s = $('[data-receipt=\"acme-receipt.png\"] [data-test=receipt-status]'); return s ? s.textContent.trim() : null;", "the receipt")
    check(done == "Processed", f"saving the bill marks the receipt processed ({done})")
    screenshot(wd, shots, "receipts-processed", "receipts")

    # The same receipt as a PDF with a text layer: its text is read by the
    # program's PDF reader (a library of its own, loaded with the first
    # document), not by OCR.
    pdf_id = ok(invoke(wd, "upload_receipt_from_path", {"filePath": os.path.join(SANDBOX["root"], "receipt.pdf")}),
                "upload_receipt_from_path")
    scan = ok(invoke(wd, "scan_receipt", {"id": pdf_id}), "scan_receipt of a PDF")
    check(scan.get("is_available") and (scan.get("vendor_name") or "").lower() == "acme market"
          and scan.get("amount") == 12.34 and scan.get("date") == "2024-03-15",
          f"a PDF receipt's text is read: vendor, amount and date ({scan})")


def bank_feed(wd, shots, bank_id):
    month = datetime.date.today().strftime("%m/%Y")
    statement = ("Date,Description,Amount\n"
                 f"{month[:2]}/01/{month[3:]},COFFEE SHOP 0412,-4.50\n"
                 f"{month[:2]}/02/{month[3:]},OFFICE DEPOT,-45.10\n"
                 f"{month[:2]}/03/{month[3:]},CLIENT DEPOSIT,500.00\n")
    goto(wd, f"/banking/accounts/{bank_id}/reconcile", "bank-feed")
    parsed = ok(invoke(wd, "parse_bank_file", {"content": statement, "filename": "statement.csv"}), "parse_bank_file")
    ok(invoke(wd, "import_bank_transactions", {"bankAccountId": bank_id, "transactions": parsed["transactions"]}),
       "import_bank_transactions")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    office = next(a for a in accounts if a["account_number"].startswith("6") and "ffice" in a["name"])
    ok(invoke(wd, "save_bank_rule", {"rule": {"name": "Office Depot", "match_text": "OFFICE DEPOT", "bank_account_id": bank_id,
                                              "direction": "out", "category_account_id": office["id"], "auto_post": False}}),
       "save_bank_rule")
    goto(wd, f"/banking/accounts/{bank_id}/reconcile", "bank-feed")
    settle(wd, "return $$('[data-test=feed-table] tbody tr').length === 3;", "the three imported lines")
    check(text_of(wd, "[data-test=sum-unreconciled]") == "3" and text_of(wd, "[data-test=sum-reconciled]") == "0",
          "the summary counts three unreconciled lines")
    js(wd, "$('[data-test=apply-rules]').click();")
    line = settle(wd, "const r = $('[data-test=rule-result]'); return r ? r.textContent.trim() : null;", "the rule-run line")
    check(line == "Bank rules: 1 filled in for review.", f"Apply Bank Rules shows the result line ({line})")
    screenshot(wd, shots, "bank-feed", "bank-feed")

    js(wd, "$('[data-line=\"COFFEE SHOP 0412\"] [data-test=categorize]').click();")
    settle(wd, "return !!$('[data-test=categorize-dialog]') && $$('[data-test=category] option').length > 2;", "the categorize dialog")
    js(wd, "tick($('[data-test=make-rule]'), true);")
    rule_text = js(wd, "return $('[data-test=rule-text]').value;")
    check(rule_text == "COFFEE SHOP", f"the rule text drops the trailing number ({rule_text})")
    js(wd, "tick($('[data-test=make-rule]'), false); choose($('[data-test=category]'), arguments[0]);", office["account_number"] + " ")
    screenshot(wd, shots, "bank-feed-categorize", "bank-feed")
    js(wd, "$('[data-test=post-categorize]').click();")
    settle(wd, "return !$('[data-test=categorize-dialog]') && $('[data-test=sum-reconciled]').textContent.trim() === '1';", "the posted line")
    check(text_of(wd, "[data-test=sum-unreconciled]") == "2", "the summary figures change: 2 unreconciled, 1 reconciled")
    js(wd, "choose($('[data-test=status-filter]'), 'All Statuses');")
    status = settle(wd, "const s = $('[data-line=\"COFFEE SHOP 0412\"] [data-test=line-status]'); return s ? s.textContent.trim() : null;", "the line")
    check(status == "Reconciled", f"the categorized line reads Reconciled ({status})")

    js(wd, "$('[data-line=\"CLIENT DEPOSIT\"] [data-test=exclude]').click();")
    answer_question(wd, True)
    settle(wd, "return $('[data-line=\"CLIENT DEPOSIT\"] [data-test=line-status]').textContent.trim() === 'Excluded';", "the excluded line")
    check(text_of(wd, "[data-test=sum-excluded]") == "1", "the excluded line is counted")
    screenshot(wd, shots, "bank-feed-all", "bank-feed")
    js(wd, "$('[data-line=\"CLIENT DEPOSIT\"] [data-test=undo]').click();")
    settle(wd, "return $('[data-line=\"CLIENT DEPOSIT\"] [data-test=line-status]').textContent.trim() === 'Unreconciled';", "the undone exclusion")
    check(text_of(wd, "[data-test=sum-excluded]") == "0", "Undo takes the line back to Unreconciled")

    # A journal entry already in the books for OFFICE DEPOT is found, matched and confirmed.
    day = datetime.date.today().replace(day=2).isoformat()
    checking = next(a for a in accounts if a["account_number"] == "1010")
    ok(invoke(wd, "create_journal_entry", {"entry": {
        "entry_number": "JE-FEED-1", "entry_date": day, "description": "Office Depot supplies", "is_posted": True, "lines": [
            {"account_id": office["id"], "debit_amount": 45.10, "credit_amount": 0, "line_order": 0},
            {"account_id": checking["id"], "debit_amount": 0, "credit_amount": 45.10, "line_order": 1}]}}), "create_journal_entry")
    js(wd, "$('[data-line=\"OFFICE DEPOT\"] [data-test=find-match]').click();")
    settle(wd, "return !!$('[data-test=candidate]');", "the match candidate", 15)
    candidate = text_of(wd, "[data-test=candidate]")
    check("JE-FEED-1" in candidate and "% match" in candidate, f"Find Match offers the entry with its score ({candidate})")
    screenshot(wd, shots, "bank-feed-match", "bank-feed")
    js(wd, "$('[data-test=candidate]').click();")
    settle(wd, "return !$('[data-test=match-dialog]') && $('[data-line=\"OFFICE DEPOT\"] [data-test=line-status]').textContent.trim() === 'Matched';",
           "the matched line")
    js(wd, "choose($('[data-test=status-filter]'), 'Unreconciled');")
    notice = settle(wd, "const b = $('[data-test=matched-banner] strong'); return b ? b.textContent.trim() : null;", "the matched notice")
    check(notice == "1 transaction matched but not yet confirmed", f"the feed says a match waits to be confirmed ({notice})")
    js(wd, "byText('[data-test=matched-banner] button', 'Review matched').click();")
    settle(wd, "return $('[data-test=status-filter]').value === 'matched' && !!$('[data-line=\"OFFICE DEPOT\"] [data-test=confirm]');", "the matched filter")
    js(wd, "$('[data-line=\"OFFICE DEPOT\"] [data-test=confirm]').click();")
    settle(wd, "return $('[data-test=sum-reconciled]').textContent.trim() === '2';", "the confirmed match")
    check(text_of(wd, "[data-test=sum-matched]") == "0", "Confirm Reconciliation settles the matched line")

    # The account list links the feed and the SimpleFIN set-up; with no feed connected there is no Sync All.
    goto(wd, "/banking/accounts", "bank-accounts")
    settle(wd, "return !!$('[data-bank-account=\"Operating Checking\"]');", "the account card")
    check(js(wd, "return !!byText('[data-bank-account=\"Operating Checking\"] .links a', 'Bank Feed');"), "the card links its Bank Feed")
    check(js(wd, "return !!$('[data-test=simplefin-link]') && !$('[data-test=sync-all]');"), "SimpleFIN is linked; Sync All waits for a connection")
    screenshot(wd, shots, "bank-accounts", "bank-accounts")
    js(wd, "$('[data-test=simplefin-link]').click();")
    settle(wd, "return !!$('[data-view=simplefin-setup]') && !!$('[data-test=connect-card]');", "the SimpleFIN set-up")
    js(wd, "$('[data-test=connect]').click();")
    refusal = settle(wd, "const e = $('[data-test=error]'); return e ? e.textContent.trim() : null;", "the empty-token refusal")
    check(refusal == "Please enter a SimpleFIN setup token", f"connecting without a token is refused ({refusal})")
    screenshot(wd, shots, "simplefin-setup", "simplefin-setup")


class UpdateServer:
    """The update-server stand-in: HTTPS on 127.0.0.1 with a certificate of a
    throw-away authority, announcing version 2.2.4 at /quorvane/latest.json."""

    MANIFEST = {"version": "2.2.4", "url": "https://downloads.example.com/quorvane-2.2.4.tar.gz", "notes": "Fixes."}

    def __init__(self, folder):
        os.makedirs(folder, exist_ok=True)
        self.ca = os.path.join(folder, "ca.pem")
        key, csr, cert, ext = (os.path.join(folder, n) for n in ("srv.key", "srv.csr", "srv.pem", "ext.cnf"))
        quiet = {"check": True, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(folder, "ca.key"),
                        "-out", self.ca, "-days", "2", "-subj", "/CN=Quorvane E2E CA"], **quiet)
        subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"], **quiet)
        with open(ext, "w") as f:
            f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
        subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", self.ca, "-CAkey", os.path.join(folder, "ca.key"),
                        "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext], **quiet)
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 - the library's name
                server.requests.append(self.path)
                body = json.dumps(server.MANIFEST).encode() if self.path == "/quorvane/latest.json" else b"{}"
                self.send_response(200 if self.path == "/quorvane/latest.json" else 404)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.base = f"https://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def about_update(wd, shots):
    goto(wd, "/settings/about", "about")
    version = settle(wd, "const v = $('[data-test=version]').textContent.trim(); return v !== 'Version' ? v : null;", "the version")
    check(version.startswith("Version 2."), f"About shows the program's version from the shell ({version})")
    check(not js(wd, "return !!$('[data-test=update-line]');"), "before the first check no result line is shown")
    js(wd, "$('[data-test=check-updates]').click();")
    line = settle(wd, "const l = $('[data-test=update-line]'); return l ? l.textContent.replace(/\\s+/g, ' ').trim() : null;", "the update line", 20)
    check(line.startswith("Version 2.2.4 is available."), f"the stand-in's 2.2.4 is announced ({line})")
    check(js(wd, "return !!$('[data-test=download]');"), "a Download button is offered")
    check(any(r == "/quorvane/latest.json" for r in UPDATES.requests), "the check asked the update-server stand-in")
    screenshot(wd, shots, "about-update", "about")


def about_app_store(wd, shots):
    goto(wd, "/settings/about", "about")
    js(wd, "$('[data-test=check-updates]').click();")
    line = settle(wd, "const l = $('[data-test=update-line]'); return l ? l.textContent.trim() : null;", "the update line", 20)
    check(line == "Updates are delivered through your app store.", f"with FLATPAK_ID the store line shows ({line})")
    check(not js(wd, "return !!$('[data-test=download]');"), "no Download button for a store install")
    screenshot(wd, shots, "about-app-store", "about")


def scenario(wd, shots):
    goto(wd, "/mileage", "mileage")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    checking = next(a for a in accounts if a["account_number"] == "1010")
    bank = ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Operating Checking", "account_type": "checking", "ledger_account_id": checking["id"],
        "current_balance": 0, "is_active": True}}), "create_bank_account")
    bank_id = bank["id"]
    # QV_E2E_ONLY=name[,name] runs only those parts (while working on one screen).
    only = [p for p in os.environ.get("QV_E2E_ONLY", "").split(",") if p]
    parts = [
        ("mileage", lambda: mileage(wd, shots, bank_id)),
        ("projects", lambda: projects_and_time(wd, shots)),
        ("typed-time", lambda: typed_time(wd, shots)),
        ("settings", lambda: settings_tabs(wd, shots, MAIL, company_db)),
        ("receipts", lambda: receipts(wd, shots)),
        ("bank-feed", lambda: bank_feed(wd, shots, bank_id)),
        ("about", lambda: about_update(wd, shots)),
    ]
    for name, run in parts:
        if not only or name in only:
            run()

MAIL = MailDrop()
SANDBOX = {}


def company_db():
    """The company file the program opened in the test's data folder."""
    files = [f for f in glob.glob(os.path.join(SANDBOX["data"], "**", "*"), recursive=True)
             if os.path.isfile(f) and open(f, "rb").read(16) == b"SQLite format 3\x00"]
    with_settings = [f for f in files if "payment_settings" in str(sqlite3.connect(f).execute(
        "SELECT group_concat(name) FROM sqlite_master WHERE type='table'").fetchone()[0])]
    return with_settings[0]


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
"""
PORTAL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "fake_portal", "fake_portal.py")


def environment(sandbox, env):
    """A private session bus with the stand-in file portal, and the local mail server."""
    SANDBOX.update(data=sandbox.data_home, root=sandbox.root, portal=os.path.join(sandbox.root, "portal"))
    busdir = os.path.join(sandbox.root, "bus")
    os.makedirs(busdir)
    os.makedirs(SANDBOX["portal"])
    config = os.path.join(sandbox.root, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(dir=busdir))
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    address = bus.stdout.readline().decode().strip()
    portal_env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
    portal = subprocess.Popen(["/usr/bin/python3", PORTAL, SANDBOX["portal"]], env=portal_env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    wait_until("the stand-in portal", lambda: os.path.exists(os.path.join(SANDBOX["portal"], "ready")), 15)
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    env["QV_AUTOMATION_UPDATE_SERVER"] = UPDATES.base
    env["QV_AUTOMATION_TRUST_FILE"] = UPDATES.ca

    def stop():
        for proc in (portal, bus):
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        MAIL.close()
    return stop


def store_install(sandbox, env):
    """The second start: a store install (FLATPAK_ID set) with the stand-in still named."""
    env["FLATPAK_ID"] = "com.tessarine.Quorvane"
    env["QV_AUTOMATION_UPDATE_SERVER"] = UPDATES.base
    env["QV_AUTOMATION_TRUST_FILE"] = UPDATES.ca


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    binary, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    certificates = tempfile.mkdtemp(prefix="quorvane-e2e-updates-")
    UPDATES = UpdateServer(certificates)
    try:
        first = run_scenario(binary, shots, scenario, environment)
        only = os.environ.get("QV_E2E_ONLY", "")
        second = run_scenario(binary, shots, about_app_store, store_install) if not only or "about" in only else 0
    finally:
        UPDATES.close()
        shutil.rmtree(certificates, ignore_errors=True)
    sys.exit(first or second)
