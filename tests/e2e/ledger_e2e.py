"""End-to-end test of the ledger screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the chart of accounts, the journal entry form and list, the period
close and the recurring entries through the page, the way a person would:
- an account created in the chart is listed there;
- a balanced entry saved from the form is listed with its totals and moves
  the account's balance in the chart;
- an unbalanced entry shows the out-of-balance row, cannot be saved and is not
  listed;
- after closing the books through a date, an entry on that date is refused
  with the closed-period sentence and nothing is saved;
- reversing an entry lists the reversal and brings the balance back to zero;
- a recurring schedule made from the form is listed and generating it posts
  an entry that the list shows (when the program has the recurring commands).
A screenshot of each view is saved in the given folder.

    python3 ledger_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, screenshot, settle, take_message  # noqa: E402


def fill_entry(wd, date, description, lines):
    """Fills the open journal entry form: `lines` are (account text, debit, credit)."""
    js(wd, "fill($('input[name=entry_date]'), arguments[0]); fill($('input[name=description]'), arguments[1]);",
       date, description)
    for i in range(2, len(lines)):
        js(wd, "$('[data-test=add-line]').click();")
    settle(wd, f"return $$('[data-line]').length === {len(lines)};", "the entry lines")
    for i, (account, debit, credit) in enumerate(lines):
        js(wd, """
const row = $(`[data-line="${arguments[0]}"]`);
choose($('select[name=line_account]', row), arguments[1]);
if (arguments[2]) fill($('input[name=line_debit]', row), String(arguments[2]));
if (arguments[3]) fill($('input[name=line_credit]', row), String(arguments[3]));
""", i, account, debit, credit)


def entry_rows(wd):
    return js(wd, "return $$('[data-test=entries-table] tbody tr').map(r => [...r.cells].map(c => c.textContent.trim()));")


def account_balance(wd, number):
    goto(wd, "/ledger/accounts", "chart-of-accounts")
    settle(wd, f"return !!$('[data-account=\"{number}\"]');", f"account {number} in the chart")
    return js(wd, f"return $('[data-account=\"{number}\"] [data-test=balance]').textContent.trim();")


def scenario(wd, shots):

    # --- chart of accounts: create an account -------------------------
    goto(wd, "/ledger/accounts", "chart-of-accounts")
    settle(wd, "return $$('[data-test=accounts-table] tbody tr').length > 0;", "the seeded accounts")
    check(js(wd, "return document.title;") == "Chart of Accounts - Quorvane", "the chart has its page title")
    js(wd, "$('[data-test=add-account]').click();")
    settle(wd, "return !!$('[data-test=account-dialog]');", "the account dialog")
    check(js(wd, "return $('[data-test=account-dialog] h2').textContent;") == "Add Account", "the dialog reads Add Account")
    js(wd, """
fill($('input[name=account_number]'), '1150');
fill($('input[name=name]'), 'Petty Cash Drawer');
const types = $('select[name=account_type_id]');
const asset = [...types.options].find(o => o.textContent.includes('(Asset)'));
types.value = asset.value; types.dispatchEvent(new Event('change', { bubbles: true }));
fill($('textarea[name=description]'), 'Cash kept at the front desk');
byText('[data-test=account-dialog] button', 'Save').click();
""")
    settle(wd, "return !!$('[data-account=\"1150\"]') && !$('[data-test=account-dialog]');", "the new account row")
    row = js(wd, "return [...$('[data-account=\"1150\"]').cells].map(c => c.textContent.trim());")
    check(row[0] == "1150" and row[1].startswith("Petty Cash Drawer") and row[3] == "Asset" and row[4] == "$0.00",
          f"the new account is listed with a zero balance ({row})")
    screenshot(wd, shots, "chart-of-accounts", "chart-of-accounts")

    # --- a balanced entry ---------------------------------------------
    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return !!$('[data-test=closing-card] [data-test=closed-text]');", "the closing card")
    js(wd, "$('[data-test=new-entry]').click();")
    settle(wd, "return !!$('[data-view=journal-entry-form]') && $$('select[name=line_account] option').length > 2;",
           "the entry form with its accounts")
    fill_entry(wd, "2025-06-15", "Float for the front desk",
               [("1150 - Petty Cash Drawer", 125.5, 0), ("1000 - ", 0, 125.5)])
    settle(wd, "return !$('[data-test=save-entry]').disabled;", "the save button to enable")
    totals = js(wd, "return [$('[data-test=total-debits]').textContent.trim(), $('[data-test=total-credits]').textContent.trim(), !!$('[data-test=out-of-balance]')];")
    check(totals == ["$125.50", "$125.50", False], f"the balanced form shows equal totals and no balance error ({totals})")
    screenshot(wd, shots, "journal-entry-form", "journal-entry-form")
    js(wd, "$('[data-test=save-entry]').click();")
    settle(wd, "return !!$('[data-view=journal-entries]') && !!$('[data-test=entries-table]');", "the list after saving")
    rows = entry_rows(wd)
    mine = [r for r in rows if r[2] == "Float for the front desk"]
    check(len(mine) == 1 and mine[0][1] == "Jun 15, 2025" and mine[0][4] == "$125.50" and mine[0][5] == "$125.50"
          and mine[0][3] == "Manual" and mine[0][6] == "Posted", f"the saved entry is listed with its date and totals ({rows})")
    check(account_balance(wd, "1150") == "$125.50", "the account's balance in the chart shows the posting")

    # --- an untouched form, then 250.00 against 249.99 ---------------
    goto(wd, "/ledger/journal-entries/new", "journal-entry-form")
    settle(wd, "return $$('select[name=line_account] option').length > 2;", "the form's accounts")
    red = js(wd, "return [!!$('[data-test=out-of-balance]'), $$('[data-view=journal-entry-form] .unbalanced').length];")
    check(red == [False, 0], f"an untouched form shows nothing out of balance ({red})")
    check(js(wd, "return $('[data-test=save-entry]').disabled;") is True, "an untouched form cannot be saved")
    fill_entry(wd, "2025-07-01", "One cent short", [("1150 - ", 250, 0), ("1000 - ", 0, 249.99)])
    msg = settle(wd, "const e = $('[data-test=out-of-balance]'); return e ? e.textContent.trim() : null;",
                 "the out-of-balance row for 250.00 against 249.99")
    check(msg == "Entry is out of balance by $0.01", f"250.00 against 249.99 is out of balance by a cent ({msg})")
    check(js(wd, "return $('[data-test=save-entry]').disabled;") is True, "saving is disabled for 250.00 against 249.99")

    # --- an unbalanced entry ------------------------------------------
    goto(wd, "/ledger/journal-entries", "journal-entries")
    goto(wd, "/ledger/journal-entries/new", "journal-entry-form")
    settle(wd, "return $$('select[name=line_account] option').length > 2;", "the form's accounts")
    fill_entry(wd, "2025-07-01", "Lopsided entry", [("1150 - ", 100, 0), ("1000 - ", 0, 99.99)])
    msg = settle(wd, "const e = $('[data-test=out-of-balance]'); return e ? e.textContent.trim() : null;",
                 "the out-of-balance row")
    check(msg == "Entry is out of balance by $0.01", f"the unbalanced form shows the balance error ({msg})")
    check(js(wd, "return $('[data-test=save-entry]').disabled && $('[data-test=make-recurring]').disabled;") is True,
          "saving and making recurring are disabled while unbalanced")
    js(wd, "$('[data-test=entry-form]').requestSubmit();")
    time.sleep(0.5)
    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return !!$('[data-test=entries-table]');", "the list")
    check(not [r for r in entry_rows(wd) if r[2] == "Lopsided entry"], "the unbalanced entry was not saved")

    # --- close the books, then a posting in the closed period ---------
    js(wd, "$('[data-test=close-through]').click();")
    settle(wd, "return !!$('[data-test=close-period-dialog]');", "the close dialog")
    js(wd, "fill($('input[name=close_through]'), '2025-06-30'); byText('[data-test=close-period-dialog] button', 'Close the books').click();")
    text = settle(wd, "const t = $('[data-test=closed-text]'); return !$('[data-test=close-period-dialog]') && t.textContent.includes('Jun 30, 2025') ? t.textContent.trim() : null;",
                  "the closed-through date on the card")
    check(text.startswith("Closed through Jun 30, 2025. Entries and documents on or before that date are frozen"),
          f"the card reads the closed-through date ({text[:60]})")
    check(js(wd, "return !!byText('button', 'Reopen…');") is True, "reopening is offered once the books are closed")
    screenshot(wd, shots, "journal-entries", "journal-entries")

    goto(wd, "/ledger/journal-entries/new", "journal-entry-form")
    settle(wd, "return $$('select[name=line_account] option').length > 2;", "the form's accounts")
    fill_entry(wd, "2025-06-30", "Late June accrual", [("1150 - ", 40, 0), ("1000 - ", 0, 40)])
    settle(wd, "return !$('[data-test=save-entry]').disabled;", "the save button to enable")
    js(wd, "$('[data-test=save-entry]').click();")
    refusal = take_message(wd)
    check("The books are closed through Jun 30, 2025, so a new journal entry" in refusal and "dated Jun 30, 2025 is not allowed." in refusal,
          f"the closed-period posting is refused with the closed-period sentence ({refusal[:120]})")
    check(js(wd, "return !!$('[data-view=journal-entry-form]');") is True, "the form stays open after the refusal")
    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return !!$('[data-test=entries-table]');", "the list")
    check(not [r for r in entry_rows(wd) if r[2] == "Late June accrual"], "the refused entry was not saved")

    # --- reverse the entry --------------------------------------------
    before = len(entry_rows(wd))
    js(wd, "$$('[data-test=entries-table] tbody tr').find(r => r.cells[2].textContent.trim() === 'Float for the front desk').click();")
    settle(wd, "return !!$('[data-test=entry-detail]');", "the entry's detail")
    detail = js(wd, "return $('[data-test=entry-detail]').textContent;")
    check("Petty Cash Drawer" in detail and "Totals:" in detail, "the detail lists the entry's lines")
    js(wd, "$('[data-test=reverse-entry]').click();")
    settle(wd, "return !!$('[data-test=reverse-dialog]');", "the reverse dialog")
    screenshot(wd, shots, "reverse-dialog", "journal-entries")
    js(wd, "fill($('input[name=reason]'), 'Float returned'); byText('[data-test=reverse-dialog] button', 'Reverse').click();")
    settle(wd, f"return !$('[data-test=reverse-dialog]') && $$('[data-test=entries-table] tbody tr').length === {before + 1};",
           "the reversal in the list")
    rows = entry_rows(wd)
    reversals = [r for r in rows if r[3].startswith("Reversal")]
    check(len(reversals) == 1 and reversals[0][4] == "$125.50", f"the reversal is listed with the same totals ({rows})")
    check(account_balance(wd, "1150") == "$0.00", "the reversal brings the account's balance back to zero")

    # --- recurring: make a schedule from the form and generate it -----
    probe = invoke(wd, "list_recurring_journal_entries", {})
    if "err" in probe and "not found" in probe["err"]:
        print("skip recurring entries: the program has no recurring journal commands yet")
        goto(wd, "/ledger/recurring-entries", "recurring-journal-entries")
        screenshot(wd, shots, "recurring-entries", "recurring-journal-entries")
    else:
        goto(wd, "/ledger/journal-entries/new", "journal-entry-form")
        settle(wd, "return $$('select[name=line_account] option').length > 2;", "the form's accounts")
        fill_entry(wd, "2026-01-31", "Monthly desk float", [("1150 - ", 20, 0), ("1000 - ", 0, 20)])
        settle(wd, "return !$('[data-test=make-recurring]').disabled;", "Make recurring to enable")
        js(wd, "$('[data-test=make-recurring]').click();")
        settle(wd, "return !!$('[data-test=recurring-dialog]');", "the recurring dialog")
        proposed = js(wd, "return $('input[name=next_run_date]').value;")
        check(proposed == "2026-02-28", f"a monthly schedule from Jan 31 proposes Feb 28 ({proposed})")
        js(wd, "byText('[data-test=recurring-dialog] button', 'Make recurring').click();")
        made = take_message(wd)
        check(made.startswith("“Monthly desk float” will post monthly, next on Feb 28, 2026."), f"the schedule is confirmed ({made})")
        goto(wd, "/ledger/recurring-entries", "recurring-journal-entries")
        settle(wd, "return !!$('[data-schedule=\"Monthly desk float\"]');", "the schedule in the list")
        sched = js(wd, "return [...$('[data-schedule=\"Monthly desk float\"]').cells].map(c => c.textContent.trim());")
        check(sched[1] == "Every month" and "1150 Petty Cash Drawer Dr $20.00" in sched[3],
              f"the schedule is listed with its lines ({sched})")
        check("Feb 28, 2026" in sched and "2026-02-28" not in sched,
              f"the next date is written in the shared date format ({sched})")
        screenshot(wd, shots, "recurring-entries", "recurring-journal-entries")
        js(wd, "$('[data-schedule=\"Monthly desk float\"] [data-test=post-next]').click();")
        posted = settle(wd, "const m = $('[data-test=message]'); const e = $('[data-test=error]'); return m ? m.textContent.trim() : e ? 'error: ' + e.textContent.trim() : null;",
                        "the posting message")
        check(posted.startswith("Posted Monthly desk float dated Feb 28, 2026"), f"posting the next entry reports it ({posted})")
        goto(wd, "/ledger/journal-entries", "journal-entries")
        settle(wd, "return !!$('[data-test=entries-table]');", "the list")
        gen = [r for r in entry_rows(wd) if r[1] == "Feb 28, 2026"]
        check(len(gen) == 1 and gen[0][4] == "$20.00", f"the generated entry is listed ({gen})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
