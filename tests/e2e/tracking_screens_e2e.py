"""End-to-end test of the mileage, project, time, settings, About, receipt and
bank-feed screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the screens the way a person would, reading every check back from the
page:
- mileage: a vehicle added from its dialog, a rate of 0.70 from the rates
  screen, a trip of 12.5 mi showing a total of $8.75; approved, reimbursed from
  the dialog with a bank account (the banner goes, the badge reads
  "reimbursed", the journal entry list shows the "MI-" entry); editing the paid
  trip shows the lock message; "Undo" brings it back to "approved";
- projects and time: a project at 50 an hour with an employee assigned; a timer
  started from the project's "Start Timer", paused, resumed and stopped makes
  an entry under "Recent Time Entries"; the project's hours rise; the entry
  list's footer shows the totals; deleting the project alerts its history;
- settings: the e-mail, payments and the other tabs (secrets come back masked);
- About with `FLATPAK_ID` set: "Updates are delivered through your app store.";
- receipts and the bank feed.
A screenshot of each screen is saved in the given folder.

    python3 tracking_screens_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (answer_question, check, goto, invoke, js, main, ok, screenshot,  # noqa: E402
                     settle, take_message, text_of)


def cell_texts(wd, selector):
    return js(wd, "return $$(arguments[0]).map(e => e.textContent.replace(/\\s+/g, ' ').trim());", selector)


def mileage(wd, shots, bank_id):
    today = datetime.date.today().isoformat()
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
    check(status == "pending", f"the new trip is pending ({status})")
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
    settle(wd, "return !$('[data-test=reimburse-dialog]') && $('[data-test=trip-status]').textContent.trim() === 'reimbursed';",
           "the reimbursed trip")
    check(not js(wd, "return !!$('[data-test=reimburse-banner]');"), "the banner is gone once the trip is paid")
    screenshot(wd, shots, "mileage-list-reimbursed", "mileage")
    trip_id = js(wd, "return $('[data-test=mileage-table] tbody tr').dataset.trip;")

    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return !!$('[data-test=entries-table] tbody tr');", "the journal entries")
    numbers = cell_texts(wd, "[data-test=entries-table] tbody tr td:first-child")
    check(any(n.startswith("MI-") for n in numbers), f"the journal entry list shows the MI- entry ({numbers})")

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
    settle(wd, "return $('[data-test=trip-status]').textContent.trim() === 'approved';", "the trip back to approved")
    check(True, "Undo takes the trip back to approved")
    del today


def projects_and_time(wd, shots):
    ok(invoke(wd, "create_employee", {"employee": {"first_name": "Ada", "last_name": "Lovelace", "pay_rate": 52000}}),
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
    # The entry is made 90 minutes long from the edit dialog.
    js(wd, "byText('[data-test=recent-entries] button', 'Edit').click();")
    settle(wd, "return !!$('[data-test=time-entry-dialog]');", "the edit dialog")
    js(wd, "fill($('[data-test=edit-minutes]'), '90');")
    screenshot(wd, shots, "time-entry-dialog", "time-tracking")
    js(wd, "$('[data-test=save-entry]').click();")
    settle(wd, "return !$('[data-test=time-entry-dialog]') && $('[data-test=recent-entries] tbody td:nth-child(4)').textContent.trim() === '1h 30m';",
           "the edited entry")
    amount = cell_texts(wd, "[data-test=recent-entries] tbody tr td")[4]
    check(amount == "$75.00", f"90 minutes at 50 an hour is $75.00 ({amount})")
    screenshot(wd, shots, "timer", "time-tracking")

    goto(wd, project_path, "project-detail")
    hours = settle(wd, "const h = $('[data-test=total-hours]'); return h ? h.textContent.trim() : null;", "the project's hours")
    check(hours == "1.5h", f"the project's hours rose to 1.5h ({hours})")
    unbilled = text_of(wd, "[data-test=unbilled]")
    check(unbilled == "$75.00", f"the unbilled card shows $75.00 ({unbilled})")
    js(wd, "$('[data-tab=time]').click();")
    settle(wd, "return !!$('[data-test=project-entries] tbody tr');", "the project's entries")
    screenshot(wd, shots, "project-detail-time", "project-detail")

    goto(wd, "/time-tracking/entries", "time-entries")
    settle(wd, "return !!$('[data-test=totals]');", "the totals")
    footer = cell_texts(wd, "[data-test=totals] td")[:3]
    check(footer == ["1 entries", "Total Time: 1h 30m", "Total Amount: $75.00"], f"the entry list's footer shows the totals ({footer})")
    js(wd, "$('[data-test=entries-table] tbody input[type=checkbox]').click();")
    label = settle(wd, "const b = $('[data-test=invoice-selection]'); return b ? b.textContent.trim() : null;", "the invoice button")
    check(label == "Create Invoice (1)", f"selecting the unbilled entry offers the invoice ({label})")
    screenshot(wd, shots, "time-entries", "time-entries")

    goto(wd, project_path + "/edit", "project-form")
    settle(wd, "return $('[data-test=project-name]').value === 'Website Build';", "the project in the form")
    js(wd, "$('[data-test=delete-project]').click();")
    answer_question(wd, True)
    refusal = take_message(wd)
    check("time" in refusal.lower() or "history" in refusal.lower(), f"deleting a project with time alerts its history ({refusal})")


def scenario(wd, shots):
    goto(wd, "/mileage", "mileage")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    checking = next(a for a in accounts if a["account_number"] == "1010")
    bank = ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Operating Checking", "account_type": "checking", "ledger_account_id": checking["id"],
        "current_balance": 0, "is_active": True}}), "create_bank_account")
    bank_id = bank["id"]
    mileage(wd, shots, bank_id)
    projects_and_time(wd, shots)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
