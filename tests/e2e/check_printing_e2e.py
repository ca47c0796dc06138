"""End-to-end test of a check print that fails after its file was written.

Starts `quorvane --automation` under a private Xvfb with a fresh company, on
the print test's private session bus (no print portal answers), with a
stand-in "xdg-open" first on the PATH that fails while a flag file exists and
otherwise takes the PDF. A check queued in the register goes through "Print
Checks (1)" and the dialog's Print:
- while the viewer fails, the dialog says "Could not print" in the words that
  name a way the program has (Settings, Check Printing) and not "Download
  PDF"; the check still reads "To print", the queue still counts it, and the
  next check number is the one it was before: nothing was recorded;
- with the viewer back the same print goes through: the dialog closes, the
  row carries the number the check was printed with, and the queue is gone;
- a check to a payee whose name holds U+E000 (private use: no installed font
  has it) prints, and the screen says which letter the check lacks and what
  to do, before the viewer's note.
Screenshots of the refused print and of the missing-letter notice are saved in
the given folder.

    python3 check_printing_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok, screenshot, settle, take_message  # noqa: E402
from print_view_e2e import environment as print_environment  # noqa: E402  (private bus, stand-in viewer)

# The stand-in viewer: refuses while the flag file is there, else takes the file.
FLAKY_OPENER = """#!/bin/sh
[ -e "{flag}" ] && exit 3
exit 0
"""

flags = {}

LETTERS_NOTICE = ("This document has letters no installed font can draw: \uE000 (U+E000). Install a font that has them "
                  "(for example a Noto font for that script) and make the document again.")


def environment(sandbox, env):
    stop = print_environment(sandbox, env)
    flag = os.path.join(sandbox.root, "viewer-fails")
    with open(os.path.join(sandbox.root, "bin", "xdg-open"), "w") as f:
        f.write(FLAKY_OPENER.format(flag=flag))
    open(flag, "w").close()
    flags["viewer_fails"] = flag
    return stop


def queue_state(wd, bank_id, check_id):
    """What the register says of the check, with the queue and the next check number."""
    goto(wd, f"/banking/accounts/{bank_id}/register", "bank-register")
    number = settle(wd, f"const r = $('[data-row=\"{check_id}\"]'); return r ? r.cells[1].textContent.trim() : null;",
                    "the queued check's row")
    queue = js(wd, "const b = $('[data-test=print-queue]'); return b ? b.textContent.trim() : '';")
    following = ok(invoke(wd, "get_next_check_number", {"bankAccountId": bank_id}), "get_next_check_number")
    return [number, queue, following]


def print_queue(wd):
    js(wd, "$('[data-test=print-queue]').click();")
    settle(wd, "return !!$('[data-test=print-checks-dialog]');", "the print dialog")
    js(wd, "$('[data-test=print-checks]').click();")


def scenario(wd, shots):
    today = datetime.date.today().isoformat()
    goto(wd, "/banking/accounts", "bank-accounts")
    accounts = ok(invoke(wd, "get_accounts"), "get_accounts")
    checking = next(a for a in accounts if a["account_number"] == "1010")
    rent = next(a for a in accounts if a["account_number"].startswith("6"))
    bank_id = ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Operating", "account_type": "checking", "ledger_account_id": checking["id"], "current_balance": 0}}),
        "create_bank_account")["id"]
    check_id = ok(invoke(wd, "create_bank_register_entry", {"entry": {
        "bank_account_id": bank_id, "entry_type": "check", "date": today, "amount": 120,
        "category_account_id": rent["id"], "payee": "Dana Lopez", "to_print": True}}), "create_bank_register_entry")
    before = queue_state(wd, bank_id, check_id)
    check(before[0] == "To print" and before[1] == "Print Checks (1)", f"the check waits to be printed ({before})")

    # The print fails after the file was written: nothing is recorded.
    print_queue(wd)
    refusal = settle(wd, "const e = $('[data-test=print-error]'); return e ? e.textContent.trim() : null;",
                     "the print's refusal", 30)
    check(refusal.startswith("This desktop has neither a print service nor a PDF viewer, so nothing was printed.")
          and "Check Printing" in refusal and "Download PDF" not in refusal,
          f"the refusal names a way the program has ({refusal})")
    screenshot(wd, shots, "check-print-failed", "bank-register")
    js(wd, "byText('[data-test=print-checks-dialog] button', 'Cancel').click();")
    after = queue_state(wd, bank_id, check_id)
    check(after == before, f"a failed print leaves the check unprinted and its number free ({after} against {before})")

    # The viewer is back: the same print goes through and is recorded.
    os.remove(flags["viewer_fails"])
    print_queue(wd)
    take_message(wd, 30)  # the viewer's note: print from there at actual size
    settle(wd, "return !$('[data-test=print-checks-dialog]');", "the dialog closed after printing", 30)
    printed = queue_state(wd, bank_id, check_id)
    check(printed[0] == "1001" and printed[1] == "" and printed[2] == "1002",
          f"the printed check carries its number and the queue is empty ({printed})")

    # A payee's letter no installed font has: the check prints, and says so.
    lacking_id = ok(invoke(wd, "create_bank_register_entry", {"entry": {
        "bank_account_id": bank_id, "entry_type": "check", "date": today, "amount": 80,
        "category_account_id": rent["id"], "payee": "Dana \uE000 Lopez", "to_print": True}}),
        "create_bank_register_entry")
    queue_state(wd, bank_id, lacking_id)
    print_queue(wd)
    settle(wd, "const d = $('[data-dialog] .dialog-message'); return d && d.textContent.includes('U+E000');",
           "the missing-letter notice", 30)
    screenshot(wd, shots, "check-missing-letters", "bank-register")
    said = take_message(wd, 30)
    check(said.strip() == LETTERS_NOTICE, f"the check print says which letter is missing ({said!r})")
    take_message(wd, 30)  # the viewer's note
    settle(wd, "return !$('[data-test=print-checks-dialog]');", "the dialog closed after printing", 30)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
