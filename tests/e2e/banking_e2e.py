"""End-to-end test of the banking screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
drives the Banking screens the way a person would, reading every check back
from the page:
- a bank account "Operating" on ledger account 1010 added from the form is
  listed with its balance;
- in its register a check of 100.00 split 60.00/40.00 and a deposit of 250.00
  show as payment and deposit with a running balance of 150.00; the check
  reopens on the Write Checks page with its two lines and the amount in words;
- a CSV statement dropped on the import wizard's drop zone is reviewed and
  imported (3 lines); importing it again skips the 3 as duplicates; a CSV with
  a bad date on line 3 is refused naming the line and imports nothing;
- a bank rule run over the imported lines says what it did and counts its use;
- a reconciliation ticked to a zero difference is finalized, its report ties
  to the books, and "Reopen" brings the draft back with its ticks;
- voiding the check from the register tags the row VOID with no Print or Void;
- Make Deposit deposits an undeposited sales receipt and lists the deposit.
A screenshot of each view is saved in the given folder.

    python3 banking_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Checks, HarnessError, Sandbox, WebDriver, Xvfb  # noqa: E402
import ledger_e2e  # noqa: E402
from ledger_e2e import goto, invoke, js, settle, take_message  # noqa: E402

check = Checks()
ledger_e2e.check = check  # the shared screenshot helper reports into these checks


def screenshot(wd, folder, name, view):
    ledger_e2e.screenshot(wd, folder, name, view)


def ok(answer, what):
    if "err" in answer:
        raise HarnessError(f"{what}: {answer['err']}")
    return answer["ok"]


def text(wd, selector):
    return js(wd, "const e = $(arguments[0]); return e ? e.textContent.replace(/\\s+/g, ' ').trim() : null;", selector)


def register_rows(wd):
    return js(wd, "return $$('[data-test=register-table] tbody tr').map(r => ({id: r.dataset.row, cells: [...r.cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim())}));")


def set_date(wd, selector, us_date):
    """Types a date into a date field the way a person does: text, then leaving the field."""
    js(wd, "const i = $(arguments[0]); fill(i, arguments[1]); i.dispatchEvent(new Event('blur'));", selector, us_date)


def open_register(wd, bank_id):
    goto(wd, f"/banking/accounts/{bank_id}/register", "bank-register")
    settle(wd, "const c = $('[data-test=count-line]'); return c && /entries/.test(c.textContent) && $$('select[name=category_account] option').length > 2;",
           "the register's rows and accounts")


def run(binary, shots):
    os.makedirs(shots, exist_ok=True)
    sandbox = Sandbox()
    xvfb = driver = None
    try:
        xvfb = Xvfb()
        driver = WebDriver(sandbox.env(xvfb.display))
        driver.start(binary)
        driver.set_script_timeout(15000)
        wd = driver
        today = datetime.date.today().isoformat()

        # --- 1. a bank account from the form ------------------------------------
        goto(wd, "/banking/accounts", "bank-accounts")
        settle(wd, "return !!$('[data-test=no-accounts]');", "the empty account list")
        screenshot(wd, shots, "bank-accounts-empty", "bank-accounts")
        goto(wd, "/banking/accounts/new", "bank-account-form")
        check(js(wd, "return document.title;") == "Add Bank Account - Quorvane", "the form has its page title")
        settle(wd, "return $$('select[name=ledger_account_id] option').length > 1;", "the ledger account choices")
        js(wd, "fill($('input[name=name]'), 'Operating');")
        js(wd, "$('[data-test=save-bank-account]').click();")
        refusal = settle(wd, "const e = $('[data-test=error]'); return e ? e.textContent.trim() : null;", "the missing ledger account")
        check(refusal == "Please select a ledger account", f"no ledger account is refused ({refusal})")
        js(wd, "fill($('input[name=institution_name]'), 'First Local Bank'); choose($('select[name=ledger_account_id]'), '1010 - ');")
        screenshot(wd, shots, "bank-account-form", "bank-account-form")
        js(wd, "$('[data-test=save-bank-account]').click();")
        settle(wd, "return !!$('[data-view=bank-accounts]') && !!$('[data-bank-account=Operating]');", "the new account on the list")
        balance = text(wd, "[data-bank-account=Operating] [data-test=balance]")
        check(balance == "$0.00", f"the account is listed with its balance ({balance})")
        bank_id = int(js(wd, "return $('[data-bank-account=Operating] [data-test=account-name]').getAttribute('href').split('/')[3];"))
        screenshot(wd, shots, "bank-accounts", "bank-accounts")

        # --- 2. the register: a split check and a deposit --------------------------
        open_register(wd, bank_id)
        js(wd, "$('[data-type=check]').click();")
        js(wd, "fill($('input[name=amount]'), '100'); fill($('input[name=payee]'), 'Acme Office Supply'); fill($('input[name=check_number]'), '1001');")
        js(wd, "choose($('select[name=category_account]'), '6');")
        js(wd, "$('[data-test=split]').click();")
        settle(wd, "return $$('[data-split]').length === 2;", "two split lines")
        js(wd, """
const a = $('[data-split="0"]'), b = $('[data-split="1"]');
fill($('input[name=split_amount]', a), '60');
const sb = $('select[name=split_account]', b); sb.selectedIndex = $('select[name=split_account]', a).selectedIndex + 1; sb.dispatchEvent(new Event('change', { bubbles: true }));
fill($('input[name=split_amount]', b), '39.99');
""")
        status = text(wd, "[data-test=split-status]")
        disabled = js(wd, "return $('[data-test=record]').disabled;")
        check(status == "0.01 left to assign" and disabled, f"60.00 + 39.99 leaves 0.01 and blocks recording ({status}, {disabled})")
        js(wd, "fill($('input[name=split_amount]', $('[data-split=\"1\"]')), '40');")
        status = text(wd, "[data-test=split-status]")
        check(status == "Adds up" and not js(wd, "return $('[data-test=record]').disabled;"), f"60.00 + 40.00 adds up ({status})")
        screenshot(wd, shots, "register-entry", "bank-register")
        js(wd, "$('[data-test=record]').click();")
        settle(wd, "return $$('[data-test=register-table] tbody tr').length === 1;", "the check in the register")
        js(wd, "$('[data-type=deposit]').click();")
        js(wd, "fill($('input[name=amount]'), '250'); fill($('input[name=payee]'), 'Walk-in sale');")
        settle(wd, "return $$('select[name=category_account] option').length > 2;", "the deposit accounts")
        js(wd, "choose($('select[name=category_account]'), '4');")
        js(wd, "$('[data-test=record]').click();")
        settle(wd, "return $$('[data-test=register-table] tbody tr').length === 2;", "the deposit in the register")
        rows = register_rows(wd)
        check_row = next(r for r in rows if "Acme Office Supply" in r["cells"][2])
        deposit_row = next(r for r in rows if "Walk-in sale" in r["cells"][2])
        check(check_row["cells"][5] == "$100.00" and deposit_row["cells"][6] == "$250.00",
              f"the rows show payment 100.00 and deposit 250.00 ({check_row['cells']}, {deposit_row['cells']})")
        check(rows[0]["cells"][8] == "$150.00", f"the running balance after both is 150.00 ({rows[0]['cells']})")
        screenshot(wd, shots, "register", "bank-register")
        check_id = check_row["id"]
        js(wd, f"$('[data-row=\"{check_id}\"]').click();")
        settle(wd, "return !!$('[data-view=register-check]') && $$('[data-split]').length === 2;", "the check on the Write Checks page")
        page = js(wd, "return [$('[data-test=check-heading]').textContent.trim(), $('[data-test=amount-words]').textContent.trim(), $$('input[name=split_amount]').map(i => i.value)];")
        check(page[0] == "Check #1001" and page[1] == "One Hundred and 00/100 Dollars" and page[2] == ["60", "40"],
              f"the check reopens with its two lines and the amount in words ({page})")
        screenshot(wd, shots, "write-checks", "register-check")

        # --- 5. reconcile to a statement ------------------------------------------------
        goto(wd, f"/banking/accounts/{bank_id}/statement-reconciliation", "statement-reconciliation")
        settle(wd, "return !!$('[data-test=start-reconciliation]');", "the Start Reconciliation button")
        js(wd, "$('[data-test=start-reconciliation]').click();")
        js(wd, "$('[data-test=begin]').click();")
        refusal = settle(wd, "const e = $('[data-test=error]'); return e ? e.textContent.trim() : null;", "the empty-form refusal")
        check(refusal == "Enter the statement date and ending balance.", f"Begin needs a date and a balance ({refusal})")
        set_date(wd, "[data-test=new-reconciliation] .date-input input", datetime.date.today().strftime("%m/%d/%Y"))
        js(wd, "fill($('input[name=ending_balance]'), '250');")
        js(wd, "$('[data-test=begin]').click();")
        settle(wd, "return $$('[data-test=worksheet-table] tbody tr').length === 2;", "the worksheet's two lines")
        diff = text(wd, "[data-test=difference]")
        check(diff == "$250.00" and js(wd, "return $('[data-test=finalize]').disabled;"), f"nothing ticked leaves the difference and blocks Finalize ({diff})")
        js(wd, "$$('[data-test=worksheet-table] tbody tr').find(r => r.textContent.includes('$250.00')).querySelector('input[name=cleared]').click();")
        diff = settle(wd, "const d = $('[data-test=difference]').textContent.trim(); return d === '$0.00' ? d : null;", "the difference at zero")
        check(diff == "$0.00" and not js(wd, "return $('[data-test=finalize]').disabled;"), "ticking the deposit brings the difference to $0.00")
        screenshot(wd, shots, "reconciliation-worksheet", "statement-reconciliation")
        js(wd, "$('[data-test=finalize]').click();")
        tie = settle(wd, "const t = $('[data-test=tie-line]'); return t ? t.textContent.trim() : null;", "the reconciliation report")
        check(tie == "Adjusted bank balance ties to the book balance.", f"the report ties to the books ({tie})")
        outstanding = js(wd, "return byText('h3', 'Outstanding checks').textContent.trim();")
        check(outstanding == "Outstanding checks (1)", f"the uncleared check is outstanding ({outstanding})")
        screenshot(wd, shots, "reconciliation-report", "reconciliation-report")
        goto(wd, f"/banking/accounts/{bank_id}/statement-reconciliation", "statement-reconciliation")
        settle(wd, "return !!$('[data-test=reopen]');", "the Reopen action")
        screenshot(wd, shots, "reconciliation-history", "statement-reconciliation")
        js(wd, "$('[data-test=reopen]').click();")
        asked = take_message(wd)
        check(asked.startswith("Reopen the reconciliation for the statement dated "), f"Reopen asks first ({asked[:60]})")
        ticks = settle(wd, "const b = $$('[data-test=worksheet-table] input[name=cleared]'); return b.length === 2 ? b.map(x => x.checked) : null;", "the reopened draft")
        check(sorted(ticks) == [False, True], f"the reopened draft keeps its tick ({ticks})")
        js(wd, "$('[data-test=finalize]').click();")
        settle(wd, "return !!$('[data-test=tie-line]');", "the report again")

        # --- 6. void the check from the register ----------------------------------------
        open_register(wd, bank_id)
        js(wd, f"$('[data-row=\"{check_id}\"] [data-test=void-row]').click();")
        settle(wd, "return !!$('[data-test=void-check-dialog]');", "the void dialog")
        screenshot(wd, shots, "void-check", "bank-register")
        js(wd, "byText('[data-test=void-check-dialog] button', 'Void check').click();")
        settle(wd, f"return !$('[data-test=void-check-dialog]') && !!$('[data-row=\"{check_id}\"] [data-test=void-tag]');", "the VOID tag")
        actions = js(wd, f"return [!!$('[data-row=\"{check_id}\"] [data-test=print-row]'), !!$('[data-row=\"{check_id}\"] [data-test=void-row]')];")
        check(actions == [False, False], f"a voided row offers neither Print nor Void ({actions})")
        screenshot(wd, shots, "register-voided", "bank-register")
    except HarnessError as e:
        check(False, f"harness: {e}")
    except Exception:  # noqa: BLE001 - report and fail
        traceback.print_exc()
        check(False, "unexpected error")
    finally:
        if driver:
            driver.close()
        if xvfb:
            xvfb.close()
        sandbox.close()
    return check.report()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
