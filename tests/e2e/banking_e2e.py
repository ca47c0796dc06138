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
  a bad date on line 3 is refused naming the line and imports nothing; a
  line without an amount is named as not imported; a Windows-1252 CSV keeps
  its accented letters; a CSV of lone-CR lines with two-digit years reads
  every line and says how its dates were read, its payee from "Merchant
  Name"; a CSV without a payee column says so and takes the column picked; an OFX download of two accounts is refused naming
  both;
- a bank rule run over the imported lines says what it did and counts its use;
- a reconciliation ticked to a zero difference is finalized, its report ties
  to the books, and "Reopen" brings the draft back with its ticks;
- voiding the check from the register tags the row VOID with no Print or Void;
- Make Deposit deposits an undeposited sales receipt and lists the deposit;
- a register of 230 lines opens with its newest 200 and, scrolled to the end,
  loads the next page down to the first line's balance; a search asked
  while its lines are kept says the register is being prepared, the newest
  page shown meanwhile, then shows its match;
- the first statement of an account with a 12,000.00 opening balance begins at
  12,000.00 with the two lines the bank feed reconciled already ticked, and
  finalizes as it opens.
A screenshot of each view is saved in the given folder.

    python3 banking_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import glob
import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (answer_question, check, drop_file, goto, invoke, js, main, ok, screenshot,  # noqa: E402
                     set_date, settle, take_message, text_of)



SANDBOX = {}


def environment(sandbox, env):
    """Notes the sandbox's data folder, where the company file is; a register
    of more than 40 lines is kept in steps, a line a step."""
    SANDBOX["data"] = sandbox.data_home
    env["QV_AUTOMATION_REGISTER_KEEPING"] = "40"


def company_db():
    """The company file the program opened in the test's data folder."""
    files = [f for f in glob.glob(os.path.join(SANDBOX["data"], "**", "*"), recursive=True)
             if os.path.isfile(f) and open(f, "rb").read(16) == b"SQLite format 3\x00"]
    return next(f for f in files if "qv_perf_regkeys_stale" in str(sqlite3.connect(f).execute(
        "SELECT group_concat(name) FROM sqlite_master WHERE type='table'").fetchone()[0]))


def register_rows(wd):
    return js(wd, "return $$('[data-test=register-table] tbody tr').map(r => ({id: r.dataset.row, cells: [...r.cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim())}));")


STATEMENT = "Date,Description,Amount\n12/01/2026,COFFEE SHOP,-4.50\n12/02/2026,RENT PAYMENT,-1200.00\n12/03/2026,CLIENT DEPOSIT,500.00\n"
BAD_STATEMENT = "Date,Description,Amount\n12/05/2026,BOOKS,-20.00\n13/45/2026,LUNCH,-12.00\n"
SKIPPING_STATEMENT = "Date,Description,Amount\n12/07/2026,PARKING,-6.00\n12/08/2026,CARD HOLD,\n"
WINDOWS_STATEMENT = "Date,Description,Amount\r\n12/09/2026,Gebühr Überweisung,-2.50\r\n".encode("cp1252")
# Lines ending in lone CRs, two-digit years, the payee under "Merchant Name" beside "Original Description".
CARD_STATEMENT = ("Transaction Date,Original Description,Merchant Name,Amount\r"
                  "6/12/26,SQ *BLUE BOTTLE 8842,Blue Bottle,-4.50\r6/13/26,AMZN MKTP US*2K4,Amazon,-23.99\r")
NO_PAYEE_STATEMENT = "Date,Reference,Amount\n12/10/2026,REF-1001,-4.50\n12/11/2026,REF-1002,-3.00\n"
# A bank export without a line of column names: date, reference, money out, money in, payee.
HEADERLESS_STATEMENT = ("14 Jan 2019,UMC-S,7.80,,MCDONALD'S (TAM KIOSK),SI SGP 14JAN\n"
                        "16 Jan 2019,ITR,,250.00,SALARY ACME PTE LTD,GIRO\n")
# Two filled amount columns: the screen asks which one is the amount.
TWO_AMOUNTS_STATEMENT = "Date,Description,Amount (total),Amount (fee)\n12/12/2026,Pizza,-12.50,-0.50\n12/13/2026,Rent,40.00,\n"
# A Russian bank's export in Windows-1251, cut by semicolons: refused naming its columns in Cyrillic.
CYRILLIC_STATEMENT = "Тип счёта;Номер счета;Дата операции;Сумма\r\nТекущий;40817810;05.03.2024;-350,00\r\n".encode("cp1251")
# An account-information reply: accounts, no transactions.
ACCOUNT_INFO = ("OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><SIGNUPMSGSRSV1><ACCTINFOTRNRS><ACCTINFORS><ACCTINFO><CCACCTINFO>"
                "<CCACCTFROM><ACCTID>4111222233338910</CCACCTFROM></CCACCTINFO></ACCTINFO></ACCTINFORS></ACCTINFOTRNRS>"
                "</SIGNUPMSGSRSV1></OFX>\n")


def ofx_account(acctid, kind, line):
    return (f"<STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>021000021<ACCTID>{acctid}<ACCTTYPE>{kind}"
            f"</BANKACCTFROM><BANKTRANLIST><DTSTART>20261201<DTEND>20261231{line}</BANKTRANLIST></STMTRS></STMTTRNRS>\n")


TWO_ACCOUNTS = ("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1>\n"
                + ofx_account("00991234", "CHECKING", "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261210<TRNAMT>-8.00<FITID>C1<NAME>CAFE</STMTTRN>")
                + ofx_account("00995678", "SAVINGS", "<STMTTRN><TRNTYPE>INT<DTPOSTED>20261231<TRNAMT>1.25<FITID>S1<NAME>INTEREST</STMTTRN>")
                + "</BANKMSGSRSV1></OFX>\n")


def import_statement(wd, bank_id, name, content):
    goto(wd, f"/banking/accounts/{bank_id}/import", "bank-import")
    settle(wd, "return !!$('[data-test=drop-zone]');", "the drop zone")
    drop_file(wd, name, content)


def open_register(wd, bank_id):
    goto(wd, f"/banking/accounts/{bank_id}/register", "bank-register")
    settle(wd, "return (!!$('[data-test=register-table] tbody tr') || !!byText('.empty', 'No activity yet')) && $$('select[name=category_account] option').length > 2;",
           "the register's rows and accounts")


def scenario(wd, shots):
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
    balance = text_of(wd, "[data-bank-account=Operating] [data-test=balance]")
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
    status = text_of(wd, "[data-test=split-status]")
    disabled = js(wd, "return $('[data-test=record]').disabled;")
    check(status == "0.01 left to assign" and disabled, f"60.00 + 39.99 leaves 0.01 and blocks recording ({status}, {disabled})")
    js(wd, "fill($('input[name=split_amount]', $('[data-split=\"1\"]')), '40');")
    status = text_of(wd, "[data-test=split-status]")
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
    js(wd, "$('[data-test=register-table]').scrollIntoView();")
    screenshot(wd, shots, "register", "bank-register")
    fits = js(wd, "const t = $('[data-test=register-table]'); const card = t.closest('.card'); const row = t.tBodies[0].rows[0];"
                  "return {page: document.documentElement.scrollWidth <= window.innerWidth, card: getComputedStyle(card).overflowX,"
                  " date: getComputedStyle(row.cells[0]).whiteSpace, number: getComputedStyle(row.cells[1]).whiteSpace,"
                  " amount: getComputedStyle(row.cells[8]).whiteSpace};")
    check(fits == {"page": True, "card": "auto", "date": "nowrap", "number": "nowrap", "amount": "nowrap"},
          f"the register fits the window: it scrolls inside its card and dates, numbers and amounts stay on one line ({fits})")
    check_id = check_row["id"]
    js(wd, f"$('[data-row=\"{check_id}\"]').click();")
    settle(wd, "return !!$('[data-view=register-check]') && $$('[data-split]').length === 2;", "the check on the Write Checks page")
    page = js(wd, "return [$('[data-test=check-heading]').textContent.trim(), $('[data-test=amount-words]').textContent.trim(), $$('input[name=split_amount]').map(i => i.value)];")
    check(page[0] == "Check #1001" and page[1] == "One Hundred and 00/100 Dollars" and page[2] == ["60", "40"],
          f"the check reopens with its two lines and the amount in words ({page})")
    screenshot(wd, shots, "write-checks", "register-check")

    # the print dialog over the one check (cancelled: nothing is printed)
    open_register(wd, bank_id)
    js(wd, f"$('[data-row=\"{check_id}\"] [data-test=print-row]').click();")
    summary = settle(wd, "const s = $('[data-test=print-summary]'); return s ? s.textContent.trim() : null;", "the print dialog")
    check(summary == "1 check, $100.00", f"the print dialog counts the ticked check ({summary})")
    js(wd, "$('input[name=print_check]').click();")
    check(js(wd, "return $('[data-test=print-checks]').disabled;"), "with nothing ticked Print is disabled")
    screenshot(wd, shots, "print-checks", "bank-register")
    js(wd, "byText('[data-test=print-checks-dialog] button', 'Cancel').click();")
    # sorting by Payment hides the balance and says so
    js(wd, "byText('[data-test=register-table] th button', 'Payment').click();")
    line = settle(wd, "const c = $('[data-test=count-line]').textContent.trim(); return c.includes('sorted') ? c : null;", "the sorted count line")
    check(line == "2 entries · sorted by payment, so the running balance is hidden" and not js(wd, "return !!byText('[data-test=register-table] th', 'Balance');"),
          f"sorting by Payment hides the Balance column and says so ({line})")
    js(wd, "fill($('input[name=register_search]'), '$250.00');")
    found = settle(wd, "const r = $$('[data-test=register-table] tbody tr'); return r.length === 1 ? r[0].cells[2].textContent.trim() : null;", "the amount search")
    check(found == "Walk-in sale", f"searching $250.00 finds the deposit by its amount ({found})")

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
    fits = js(wd, "const t = $('[data-test=worksheet-table]'); const row = t.tBodies[0].rows[0];"
                  "return [getComputedStyle(t.closest('.card')).overflowX, getComputedStyle(row.cells[1]).whiteSpace,"
                  " getComputedStyle(row.cells[2]).whiteSpace, document.documentElement.scrollWidth <= window.innerWidth];")
    check(fits == ["auto", "nowrap", "nowrap", True], f"the statement worksheet scrolls inside its card and keeps dates and numbers on one line ({fits})")
    diff = text_of(wd, "[data-test=difference]")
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
    js(wd, "$('[data-test=register-table]').scrollIntoView();")
    screenshot(wd, shots, "register-voided", "bank-register")

    # --- 3. statement import through the wizard ---------------------------------------
    import_statement(wd, bank_id, "statement.csv", STATEMENT)
    settle(wd, "return !!$('[data-test=review]');", "the Review step")
    review = js(wd, "return [$('[data-test=found]').textContent.trim(), $('[data-test=net]').textContent.trim(), $$('[data-test=parsed-line]').length];")
    check(review == ["Found 3 transactions", "Net: -$704.50", 3], f"Review shows the lines and the net ({review})")
    screenshot(wd, shots, "import-review", "bank-import")
    js(wd, "$('[data-test=import]').click();")
    imported = settle(wd, "const e = $('[data-test=imported]'); return e ? e.textContent.trim() : null;", "the Complete step")
    check(imported == "3", f"Complete shows Successfully imported: 3 ({imported})")
    screenshot(wd, shots, "import-complete", "bank-import")
    js(wd, "$('[data-test=import-more]').click();")
    drop_file(wd, "statement.csv", STATEMENT)
    settle(wd, "return !!$('[data-test=review]');", "the Review step again")
    js(wd, "$('[data-test=import]').click();")
    dups = settle(wd, "const e = $('[data-test=duplicates]'); return e ? [e.textContent.trim(), $('[data-test=imported]').textContent.trim()] : null;", "the duplicates line")
    check(dups == ["3", "0"], f"importing it again skips the 3 as duplicates ({dups})")
    js(wd, "$('[data-test=import-more]').click();")
    drop_file(wd, "pending.csv", SKIPPING_STATEMENT)
    review = settle(wd, "const s = $('[data-test=skipped]'); return s ? [$('[data-test=found]').textContent.trim(), s.textContent.trim()] : null;",
                    "the Review step naming the line passed over")
    check(review == ["Found 1 transaction", "1 line was not imported: line 3 has no amount."],
          f"a line without an amount is named as not imported ({review})")
    screenshot(wd, shots, "import-skipped-line", "bank-import")
    js(wd, "byText('[data-test=review] button', 'Upload Different File').click();")
    drop_file(wd, "windows.csv", WINDOWS_STATEMENT)
    described = settle(wd, "const r = $('[data-test=parsed-line]'); return r ? r.cells[2].textContent.trim() : null;", "the Windows-1252 line")
    check(described == "Gebühr Überweisung", f"a Windows-1252 CSV keeps its accented letters ({described})")
    js(wd, "byText('[data-test=review] button', 'Upload Different File').click();")
    drop_file(wd, "card.csv", CARD_STATEMENT)
    card = settle(wd, "const d = $('[data-test=date-reading]'); return d ? [$('[data-test=found]').textContent.trim(), d.textContent.trim(), "
                      "$$('[data-test=parsed-line]').map(r => r.cells[2].textContent.trim()), !!$('[data-test=no-payee]')] : null;",
                  "the CR-only file with two-digit years")
    check(card == ["Found 2 transactions", "Dates read month first: \"6/12/26\" is 2026-06-12. Two-digit years read "
                   "00\u201369 as 2000\u20132069, 70\u201399 as 1970\u20131999.", ["Blue Bottle", "Amazon"], False],
          f"a CR-only CSV with two-digit years reads every line, says how its dates were read and takes the merchant as payee ({card})")
    screenshot(wd, shots, "import-date-reading", "bank-import")
    js(wd, "byText('[data-test=review] button', 'Upload Different File').click();")
    drop_file(wd, "ledger.csv", NO_PAYEE_STATEMENT)
    blank = settle(wd, "const n = $('[data-test=no-payee]'); return n ? $$('[data-test=parsed-line]').map(r => r.cells[2].textContent.trim()) : null;",
                   "the notice of no payee column")
    check(blank == ["", ""], f"a CSV without a payee column says so, with blank descriptions, never Unknown ({blank})")
    screenshot(wd, shots, "import-no-payee", "bank-import")
    js(wd, "const s = $('[data-test=payee-column]'); s.value = '1'; s.dispatchEvent(new Event('change'));")
    picked = settle(wd, "const l = $$('[data-test=parsed-line]').map(r => r.cells[2].textContent.trim()); return !$('[data-test=no-payee]') && l[0] === 'REF-1001' ? l : null;",
                    "the picked payee column")
    check(picked == ["REF-1001", "REF-1002"], f"picking the payee column reads the payees from it ({picked})")
    js(wd, "byText('[data-test=review] button', 'Upload Different File').click();")
    drop_file(wd, "posb.csv", HEADERLESS_STATEMENT)
    assumed = settle(wd, "const a = $('[data-test=columns-assumed]'); return a ? [a.textContent.trim(), "
                         "$$('[data-test=parsed-line]').map(r => [r.cells[2].textContent.trim(), r.cells[3].textContent.trim()])] : null;",
                     "the notice of columns taken by their places")
    check(assumed and assumed[0].startswith("This file has no line of column names, so its columns were taken by their places: "
                                            "the date from Column 1 (\u201c14 Jan 2019\u201d), the payee from Column 2 (\u201cUMC-S\u201d) "
                                            "and the amount from Column 3 (\u201c7.80\u201d).")
          and assumed[1] == [["UMC-S", "$7.80"]],
          f"a file without a header says which column it took for what before the import ({assumed})")
    screenshot(wd, shots, "import-columns-assumed", "bank-import")
    for test_id, value, want in (("payee-column", "4", "MCDONALD"), ("column-withdrawal", "2", "-$7.80"), ("column-deposit", "3", "$250.00")):
        js(wd, f"const s = $('[data-test={test_id}]'); s.value = '{value}'; s.dispatchEvent(new Event('change'));")
        settle(wd, f"return $$('[data-test=parsed-line]').some(r => r.textContent.includes('{want}')) || null;", f"the pick of {test_id}")
    mapped = js(wd, "return $$('[data-test=parsed-line]').map(r => [r.cells[2].textContent.trim(), r.cells[3].textContent.trim()]);")
    check(mapped == [["MCDONALD'S (TAM KIOSK)", "-$7.80"], ["SALARY ACME PTE LTD", "$250.00"]],
          f"the columns picked by the bank's layout read a 7.80 outflow to the restaurant ({mapped})")
    js(wd, "byText('[data-test=review] button', 'Upload Different File').click();")
    drop_file(wd, "two-amounts.csv", TWO_AMOUNTS_STATEMENT)
    asked = settle(wd, "const q = $('[data-test=column-question]'); return q ? [q.textContent.trim(), $('[data-test=import]').disabled] : null;",
                   "the question of two amount columns")
    check(asked and asked[0].startswith("Two columns could be the amount: \u201cAmount (total)\u201d and \u201cAmount (fee)\u201d.")
          and asked[1] is True, f"two filled amount columns: the screen asks which, and imports nothing before the answer ({asked})")
    screenshot(wd, shots, "import-column-question", "bank-import")
    js(wd, "const s = $('[data-test=column-answer-amount]'); s.value = '2'; s.dispatchEvent(new Event('change'));")
    answered = settle(wd, "return !$('[data-test=column-question]') && !$('[data-test=import]').disabled ? "
                          "$$('[data-test=parsed-line]').map(r => r.cells[3].textContent.trim()) : null;", "the answered question")
    check(answered == ["-$12.50", "$40.00"], f"the answer is read and the import offered ({answered})")
    js(wd, "byText('[data-test=review] button', 'Upload Different File').click();")
    drop_file(wd, "vypiska.csv", CYRILLIC_STATEMENT)
    refusal = settle(wd, "const e = $('[data-test=error]'); return e ? e.textContent.trim() : null;", "the refusal of the Cyrillic file")
    check(refusal and "\"Тип счёта;Номер счета;Дата операции;Сумма\"" in refusal,
          f"a Windows-1251 CSV's refusal names its columns in Cyrillic ({refusal})")
    drop_file(wd, "accounts.ofx", ACCOUNT_INFO)
    refusal = settle(wd, "const e = $('[data-test=error]'); return e && e.textContent.includes('list of accounts') ? e.textContent.trim() : null;",
                     "the refusal of an account-information reply")
    check(refusal and "no transactions" in refusal and not js(wd, "return !!$('[data-test=import]');"),
          f"an account-information reply says it holds no transactions and offers no import ({refusal})")
    drop_file(wd, "download.qfx", TWO_ACCOUNTS)
    refusal = settle(wd, "const e = $('[data-test=error]'); return e ? e.textContent.trim() : null;", "the refusal of two accounts")
    check(refusal == "This file holds statements for 2 accounts: account …1234 (checking), "
                     "account …5678 (savings). Download one account at a time, then import it."
          and not js(wd, "return !!$('[data-test=review]');"),
          f"a download of two accounts is refused naming both and stays on Upload ({refusal})")
    screenshot(wd, shots, "import-two-accounts", "bank-import")
    import_statement(wd, bank_id, "bad.csv", BAD_STATEMENT)
    refusal = settle(wd, "const e = $('[data-test=error]'); return e ? e.textContent.trim() : null;", "the refusal of the bad file")
    check("Line 3" in refusal and not refusal.startswith(("Failed", "Validation error")) and not js(wd, "return !!$('[data-test=review]');"),
          f"a bad date on line 3 is refused naming the line and stays on Upload ({refusal})")
    screenshot(wd, shots, "import-refused", "bank-import")
    drop_file(wd, "notes.txt", "hello")
    refusal = settle(wd, "const e = $('[data-test=error]'); return e && e.textContent.includes('OFX') ? e.textContent.trim() : null;", "the refusal of a text file")
    check(refusal == "Please upload an OFX, QFX, or CSV file", f"a .txt file is refused before anything is sent ({refusal})")
    goto(wd, f"/banking/accounts/{bank_id}/transactions", "bank-transactions")
    count = settle(wd, "const c = $('[data-test=line-count]'); return c && $$('[data-test=bank-line]').length ? [c.textContent.trim(), $$('[data-test=bank-line]').length] : null;", "the account's lines")
    check(count == ["3", 3], f"the transactions page lists only the 3 imported lines ({count})")
    screenshot(wd, shots, "bank-transactions", "bank-transactions")

    # --- 4. a bank rule, run now -------------------------------------------------------
    goto(wd, "/banking/rules", "bank-rules")
    settle(wd, "return !!byText('.empty', 'No rules yet');", "the empty rules table")
    js(wd, "$('[data-test=new-rule]').click();")
    settle(wd, "return $$('select[name=rule_account] option').length > 1;", "the rule editor's accounts")
    js(wd, """
fill($('input[name=rule_name]'), 'Office rent'); fill($('input[name=match_text]'), 'RENT');
choose($('select[name=rule_account]'), '6200 - '); $('input[name=auto_post]').click();
""")
    screenshot(wd, shots, "bank-rule-editor", "bank-rules")
    js(wd, "$('[data-test=save-rule]').click();")
    settle(wd, "return !$('[data-test=rule-editor]') && !!$('[data-rule=\"Office rent\"]');", "the rule in the table")
    when = js(wd, "return $('[data-rule=\"Office rent\"]').cells[2].textContent.trim();")
    check(when == "Money out whose description contains “RENT”", f"the rule reads in words ({when})")
    js(wd, "$('[data-test=run-rules]').click();")
    line = settle(wd, "const e = $('[data-test=run-result]'); return e ? e.textContent.trim() : null;", "the run's result line")
    check(line == "1 line categorized.", f"the run says what it did ({line})")
    used = settle(wd, "const u = $('[data-rule=\"Office rent\"] [data-test=used]').textContent.trim(); return u !== '0' ? u : null;", "the use count")
    check(used == "1", f"the rules table shows Used 1 ({used})")
    screenshot(wd, shots, "bank-rules", "bank-rules")
    # The line the rule categorized names its category on the account's transactions, not "-".
    goto(wd, f"/banking/accounts/{bank_id}/transactions", "bank-transactions")
    category = settle(wd, """
const heads = $$('table th').map(h => h.textContent.trim().toLowerCase());
const at = heads.indexOf('category');
const row = $$('[data-test=bank-line]').find(r => /RENT/i.test(r.textContent));
return at >= 0 && row ? row.cells[at].textContent.trim() : null;""", "the rent line's category")
    rent_name = next(a["name"] for a in ok(invoke(wd, "get_accounts", {}), "get_accounts") if a["account_number"] == "6200")
    check(category == rent_name, f"the categorized line shows its category ({category})")

    # --- 7. Make Deposit from Undeposited Funds ----------------------------------------
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    income = next(a for a in accounts if a["account_number"].startswith("4"))
    customer = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Hillside Church", "is_active": True}}), "create_customer")
    customer_id = customer["id"] if isinstance(customer, dict) else customer
    ok(invoke(wd, "create_sales_receipt", {"receipt": {
        "customer_id": customer_id, "receipt_date": today, "amount": 300, "income_account_id": income["id"],
        "payment_method": "check", "reference_number": "5521",
        "lines": [{"description": "Event tickets", "quantity": 1, "unit_price": 300, "amount": 300}]}}), "create_sales_receipt")
    goto(wd, "/banking/deposits", "deposits")
    settle(wd, "return $$('[data-test=items-table] tbody tr').length === 1;", "the undeposited receipt")
    js(wd, "$('[data-test=add-fee]').click();")
    settle(wd, "return !!$('[data-test=fee-line]');", "the fee line")
    fee_account = js(wd, "const s = $('select[name=fee_account]'); return s.options[s.selectedIndex].textContent.trim();")
    check(fee_account == "6700 - Bank Fees", f"a new fee line offers the bank-fee account by its name ({fee_account})")
    js(wd, "fill($('input[name=fee_amount]'), '300');")
    check(js(wd, "return $('[data-test=record-deposit]').disabled;"), "a fee of the whole 300.00 disables Record Deposit")
    js(wd, "fill($('input[name=fee_amount]'), '9');")
    net = js(wd, "return [$('[data-test=net]').textContent.trim(), $('[data-test=record-deposit]').disabled];")
    check(net == ["$291.00", False], f"300.00 less a 9.00 fee nets 291.00 ({net})")
    screenshot(wd, shots, "make-deposit", "deposits")
    js(wd, "$('[data-test=record-deposit]').click();")
    asked = answer_question(wd, accept=False)
    check(" recorded: $291.00 to Operating. Open the deposit slip?" in asked, f"the deposit is recorded and the slip offered ({asked})")
    row = settle(wd, "const r = $('[data-test=deposits-table] tbody tr'); return r ? [...r.cells].map(c => c.textContent.replace(/\\s+/g, ' ').trim()) : null;", "the deposit in the table")
    check(row[2] == "Operating" and row[4] == "1" and row[5].startswith("$291.00") and "after $9.00 fees" in row[5],
          f"the Deposits table lists it ({row})")
    check(js(wd, "return !!$('[data-test=no-items]');"), "the receipt left Undeposited Funds")
    screenshot(wd, shots, "deposits", "deposits")

    # --- the shortcuts and a new check on the check face ------------------------------
    goto(wd, "/banking/register", "bank-register")
    check(js(wd, "return location.pathname;") == f"/banking/accounts/{bank_id}/register", "the Register shortcut opens the remembered account's register")
    goto(wd, f"/banking/accounts/{bank_id}/checks", "register-check")
    settle(wd, "return $('[data-test=check-heading]').textContent.trim() === 'Write a check';", "a new check")
    # The heading shows at once; the blank form is set (amount 0, the next
    # number) only once the page's lists have loaded, so wait for the number.
    settle(wd, "return $('input[name=check_number]').value !== '';", "the next check number on the new check")
    js(wd, "fill($('input[name=amount]'), '1234.56');")
    words = settle(wd, "const w = $('[data-test=amount-words]').textContent.trim(); return w ? w : null;", "the amount in words")
    check(words == "One Thousand Two Hundred Thirty-Four and 56/100 Dollars" and text_of(wd, "[data-test=position]") == "New",
          f"a new check reads its amount in words ({words})")
    screenshot(wd, shots, "write-checks-new", "register-check")
    # An amount typed while the page's lists are still loading stays when they arrive:
    # typed the moment the check face appears, before any of its lists has answered.
    goto(wd, f"/banking/accounts/{bank_id}/register", "bank-register")
    js(wd, "window.__early = null;"
           "const watcher = new MutationObserver(() => {"
           "  const input = document.querySelector('[data-view=register-check] input[name=amount]');"
           "  if (!input || window.__early !== null) return;"
           "  window.__early = document.querySelector('input[name=check_number]').value;"
           "  fill(input, '250.75'); watcher.disconnect(); });"
           "watcher.observe(document.body, { childList: true, subtree: true });")
    js(wd, "document.getElementById('app').__vue_app__.config.globalProperties.$router.push(arguments[0]);",
       f"/banking/accounts/{bank_id}/checks")
    settle(wd, "return $('input[name=check_number]').value !== '';", "the lists and the next check number")
    early = js(wd, "return window.__early;")
    kept = js(wd, "return $('input[name=amount]').value;")
    check(early == "" and kept == "250.75", f"an amount typed before the lists load is kept (typed with number {early!r}, then {kept!r})")
    goto(wd, "/banking/reconcile", "statement-reconciliation")
    check(js(wd, "return location.pathname;") == f"/banking/accounts/{bank_id}/statement-reconciliation", "the Reconcile shortcut opens the account's reconciliation")

    # --- 8. a long register loads its next page as it scrolls ------------------------
    savings = next(a for a in accounts if a["account_number"] == "1020")
    savings_bank = ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Savings", "account_type": "savings", "ledger_account_id": savings["id"], "current_balance": 0}}),
        "create_bank_account")
    savings_id = savings_bank["id"]
    count = 230
    for n in range(count):  # deposits of 1.00, 2.00, ... one a day, oldest first
        day = (datetime.date(2026, 1, 1) + datetime.timedelta(days=n // 2)).isoformat()
        ok(invoke(wd, "create_bank_register_entry", {"entry": {
            "bank_account_id": savings_id, "entry_type": "deposit", "date": day, "amount": n + 1,
            "category_account_id": income["id"]}}), "create_bank_register_entry")
    open_register(wd, savings_id)
    first = settle(wd, "const r = $$('[data-test=register-table] tbody tr'); const c = $('[data-test=count-line]').textContent.trim();"
                       "return r.length && c.startsWith('230 ') ? [r.length, c] : null;",
                   "the register's first page and its line count")
    check(first == [200, "230 entries · newest 200 loaded, more as you scroll"],
          f"the register opens with its newest page of 200 and counts all its lines ({first})")
    newest = js(wd, "return $('[data-test=register-table] tbody tr [data-test=running-balance]').textContent.trim();")
    check(newest == "$26,565.00", f"the newest line's balance counts every deposit ({newest})")
    js(wd, "$('[data-test=register-more]').scrollIntoView();")
    settle(wd, f"return $$('[data-test=register-table] tbody tr').length === {count};", "the next page after scrolling")
    oldest = js(wd, "const r = $$('[data-test=register-table] tbody tr'); return [r[r.length - 1].querySelector('[data-test=running-balance]').textContent.trim(), $('[data-test=count-line]').textContent.trim(), !!$('[data-test=register-more]')];")
    check(oldest == ["$1.00", f"{count} entries", False],
          f"scrolling past the first page loads the rest, down to the first deposit ({oldest})")
    screenshot(wd, shots, "register-next-page", "bank-register")

    # --- 9. a search and an order of a long register come from the program -----------
    open_register(wd, savings_id)
    settle(wd, "return $$('[data-test=register-table] tbody tr').length === 200;", "the first page again")
    js(wd, "fill($('input[name=register_search]'), '$3.00');")
    found = settle(wd, "const r = $$('[data-test=register-table] tbody tr'); const c = $('[data-test=count-line]').textContent.trim();"
                       "return r.length === 1 && c.startsWith('1 of') ? [r[0].querySelector('[data-test=running-balance]').textContent.trim(), c] : null;",
                   "the search's one match")
    check(found == ["$6.00", "1 of 230 entries · payments $0.00 · deposits $3.00"],
          f"a search finds a line older than the first page, with its running balance ({found})")
    js(wd, "fill($('input[name=register_search]'), '');")
    settle(wd, "return $$('[data-test=register-table] tbody tr').length === 200;", "the register after the search is cleared")
    # a search asked while the account's lines are kept anew (their account
    # row gone from the file, as before the first search after an open; the
    # program here keeps them a line a step from 40 lines on): no failure,
    # the newest page stays until the match shows, and the window says the
    # register is being prepared whenever the answer takes a moment (here a
    # few tenths of a second, so the note may or may not be seen)
    with sqlite3.connect(company_db(), timeout=10) as other:
        other.execute("DELETE FROM qv_perf_regkeys_accounts WHERE account_id = (SELECT ledger_account_id FROM "
                      "bank_accounts WHERE id = ?)", (savings_id,))
    js(wd, "window.qvSeen = []; window.qvWatch = new MutationObserver(() => {"
           "  const n = $('[data-test=register-preparing]'); const r = $$('[data-test=register-table] tbody tr').length;"
           "  if (n) window.qvSeen.push([n.textContent.trim(), r]); });"
           "window.qvWatch.observe(document.body, {childList: true, subtree: true, characterData: true});")
    js(wd, "fill($('input[name=register_search]'), '$4.00');")
    shown = settle(wd, "const r = $$('[data-test=register-table] tbody tr');"
                       "return r.length === 1 && !$('[data-test=register-preparing]') ? r[0].querySelector('[data-test=running-balance]').textContent.trim() : null;",
                   "the search's page once the register is prepared")
    seen = js(wd, "window.qvWatch.disconnect(); return window.qvSeen;")
    failure = js(wd, "const e = $('[data-test=error]'); return e ? e.textContent : '';")
    check(shown == "$10.00" and failure == "", f"a search asked while the lines are kept shows its match, no failure ({shown}, {failure!r})")
    check(all("being prepared" in text and rows == 200 for text, rows in seen),
          f"while it waited the window said the register is being prepared, the newest page shown meanwhile ({len(seen)} looks: {seen[:1]})")
    with sqlite3.connect(company_db(), timeout=10) as other:
        held = other.execute("SELECT held_through FROM qv_perf_regkeys_accounts WHERE account_id = (SELECT "
                             "ledger_account_id FROM bank_accounts WHERE id = ?)", (savings_id,)).fetchall()
    check(held == [(None,)], f"the search kept the account's lines whole before it answered ({held})")
    js(wd, "fill($('input[name=register_search]'), '');")
    settle(wd, "return $$('[data-test=register-table] tbody tr').length === 200;", "the register after the search is cleared")
    # a filter with more matches than a page: its first page, its totals over every match, the rest as it scrolls
    js(wd, "typeDate(byText('.filters label', 'From'), '2026-01-06');")
    paged = settle(wd, "const c = $('[data-test=count-line]').textContent.trim(); const r = $$('[data-test=register-table] tbody tr');"
                       "const m = $('[data-test=show-more]'); return c.startsWith('220 of') && r.length === 200 ? [c, m ? m.textContent.trim() : null] : null;",
                   "the range's first page and its totals")
    check(paged == ["220 of 230 entries · payments $0.00 · deposits $26,510.00 · newest 200 loaded, more as you scroll", "Show more (20 more)"],
          f"a date range shows its first page of 200 and counts and sums all its 220 matches ({paged})")
    js(wd, "$('[data-test=register-more]').scrollIntoView();")
    rest = settle(wd, "const r = $$('[data-test=register-table] tbody tr'); return r.length === 220 ? [$('[data-test=count-line]').textContent.trim(),"
                      " r[r.length - 1].querySelector('[data-test=running-balance]').textContent.trim(), !!$('[data-test=register-more]')] : null;",
                  "the range's next page after scrolling")
    check(rest == ["220 of 230 entries · payments $0.00 · deposits $26,510.00", "$66.00", False],
          f"scrolling loads the range's last 20 matches, down to its first day ({rest})")
    js(wd, "byText('.filters button', 'Clear').click();")
    # The window is still scrolled to the end of the range, so the register's
    # next page may follow its first at once: either count is the whole register.
    settle(wd, "const c = $('[data-test=count-line]').textContent.trim(); const r = $$('[data-test=register-table] tbody tr').length;"
               "return (c === '230 entries · newest 200 loaded, more as you scroll' && r === 200) || (c === '230 entries' && r === 230);",
           "the register after the filters are cleared")
    js(wd, "byText('[data-test=register-table] th button', 'Deposit').click();")
    top = settle(wd, "const c = $('[data-test=count-line]').textContent.trim(); const r = $$('[data-test=register-table] tbody tr');"
                     "return c.includes('sorted by deposit') && r.length >= 200 && r[1].textContent.includes('$229.00')"
                     " ? [r[0].textContent.includes('$230.00'), r[2].textContent.includes('$228.00')] : null;",
                 "the register sorted by deposit")
    check(top == [True, True], f"sorting asks for the pages of that order, largest deposit first ({top})")
    counted = settle(wd, "const c = $('[data-test=count-line]').textContent.trim(); return c.startsWith('230 ') ? c : null;",
                     "the sorted register's line count")
    check(counted.startswith("230 entries · sorted by deposit, so the running balance is hidden"),
          f"the sorted register counts all its lines ({counted})")
    js(wd, "byText('[data-test=register-table] th button', 'Deposit').click();")
    low = settle(wd, "const r = $$('[data-test=register-table] tbody tr'); return r.length >= 200 && r[0].textContent.includes('$1.00')"
                     " ? r[1].textContent.includes('$2.00') : null;",
                 "the register sorted by deposit, smallest first")
    check(low is True, "the other way round, the smallest deposit comes first, from the program's order")

    # --- 10. the first reconciliation begins at the opening balance, feed lines cleared ---
    cash = next(a for a in accounts if a["account_number"] == "1000")
    reserve = ok(invoke(wd, "create_bank_account", {"account": {
        "name": "Reserve", "account_type": "checking", "ledger_account_id": cash["id"], "current_balance": 0}}),
        "create_bank_account")["id"]
    ok(invoke(wd, "set_opening_balance", {"accountId": cash["id"], "date": "2025-12-31", "amount": 12000}), "set_opening_balance")
    fed = [("2026-01-10", 200.00), ("2026-01-20", 63.68)]
    entries = [ok(invoke(wd, "create_bank_register_entry", {"entry": {
        "bank_account_id": reserve, "entry_type": "deposit", "date": day, "amount": amount,
        "category_account_id": income["id"]}}), "create_bank_register_entry") for day, amount in fed]
    ok(invoke(wd, "create_bank_register_entry", {"entry": {
        "bank_account_id": reserve, "entry_type": "deposit", "date": "2026-01-28", "amount": 75,
        "category_account_id": income["id"]}}), "create_bank_register_entry")  # not on the statement
    ok(invoke(wd, "import_bank_transactions", {"bankAccountId": reserve, "transactions": [
        {"transaction_id": f"R{n}", "date": day, "description": f"DEPOSIT {n}", "amount": amount}
        for n, (day, amount) in enumerate(fed)]}), "import_bank_transactions")
    lines = ok(invoke(wd, "get_bank_transactions", {"filter": {"bank_account_id": reserve}}), "get_bank_transactions")
    for line in lines:
        entry = entries[int(line["transaction_id"][1:])]
        ok(invoke(wd, "match_bank_transaction", {"transactionId": line["id"], "journalEntryId": entry}), "match_bank_transaction")
        ok(invoke(wd, "reconcile_bank_transaction", {"transactionId": line["id"]}), "reconcile_bank_transaction")
    goto(wd, f"/banking/accounts/{reserve}/reconcile", "bank-feed")
    feed = settle(wd, "const r = $('[data-test=sum-reconciled]'); return r && r.textContent.trim() !== '0' ? r.textContent.trim() : null;",
                  "the bank feed's reconciled count")
    check(feed == "2", f"the bank feed reconciled both lines ({feed})")
    goto(wd, f"/banking/accounts/{reserve}/statement-reconciliation", "statement-reconciliation")
    settle(wd, "return !!$('[data-test=start-reconciliation]');", "the Start Reconciliation button")
    js(wd, "$('[data-test=start-reconciliation]').click();")
    set_date(wd, "[data-test=new-reconciliation] .date-input input", "01/31/2026")
    js(wd, "fill($('input[name=ending_balance]'), '12263.68');")
    js(wd, "$('[data-test=begin]').click();")
    first = settle(wd, "const t = $$('[data-test=worksheet-table] tbody tr'); return t.length ? {"
                       " beginning: $('[data-test=beginning]').textContent.trim(),"
                       " deposits: $('[data-test=cleared-deposits]').textContent.trim(),"
                       " difference: $('[data-test=difference]').textContent.trim(),"
                       " line: $('[data-test=worksheet-line]').textContent.replace(/\\s+/g, ' ').trim(),"
                       " ticked: t.filter(r => r.querySelector('input[name=cleared]').checked).length,"
                       " opening: t.some(r => r.textContent.includes('$12,000.00')) } : null;",
                   "the first worksheet")
    check(first["beginning"] == "$12,000.00" and first["deposits"] == "$263.68" and first["difference"] == "$0.00"
          and first["line"].endswith("2 of 3 items cleared") and first["ticked"] == 2 and not first["opening"],
          f"the first statement begins at the opening balance, the feed's lines ticked, no opening deposit to tick ({first})")
    check(not js(wd, "return $('[data-test=finalize]').disabled;"), "the first statement finalizes as it opens")
    screenshot(wd, shots, "reconciliation-first-statement", "statement-reconciliation")
    js(wd, "$('[data-test=finalize]').click();")
    tie = settle(wd, "const t = $('[data-test=tie-line]'); return t ? t.textContent.trim() : null;", "the first statement's report")
    check(tie == "Adjusted bank balance ties to the book balance.", f"the first statement's report ties to the books ({tie})")

    # --- 11. a bank line is matched only to an entry of its own amount -----------
    short = ok(invoke(wd, "create_bank_register_entry", {"entry": {
        "bank_account_id": reserve, "entry_type": "deposit", "date": "2026-02-10", "amount": 184.95,
        "category_account_id": income["id"]}}), "create_bank_register_entry")
    ok(invoke(wd, "import_bank_transactions", {"bankAccountId": reserve, "transactions": [
        {"transaction_id": "R9", "date": "2026-02-10", "description": "DEPOSIT 262", "amount": 262.43}]}),
        "import_bank_transactions")
    goto(wd, f"/banking/accounts/{reserve}/reconcile", "bank-feed")
    settle(wd, "return $$('tr').some(r => r.textContent.includes('DEPOSIT 262') && r.querySelector('[data-test=find-match]'));",
           "the new bank line in the feed")
    js(wd, "$$('tr').find(r => r.textContent.includes('DEPOSIT 262')).querySelector('[data-test=find-match]').click();")
    offered = settle(wd, "const c = $$('[data-test=match-dialog] [data-test=candidate]'); return c.length ? c.map(b => ["
                         " b.querySelector('[data-test=candidate-amount]').textContent.trim(), b.disabled,"
                         " (b.querySelector('[data-test=candidate-differs]') || {textContent: ''}).textContent.replace(/\\s+/g, ' ').trim()]) : null;",
                     "the match candidates")
    check(len(offered) == 1 and offered[0][0] == "$184.95" and offered[0][1] is True
          and offered[0][2].startswith("$77.48 apart from this bank line"),
          f"the candidate shows its amount, its difference, and is not offered as a match ({offered})")
    screenshot(wd, shots, "match-of-another-amount", "bank-feed")
    line = next(t for t in ok(invoke(wd, "get_bank_transactions", {"filter": {"bank_account_id": reserve}}),
                              "get_bank_transactions") if t["transaction_id"] == "R9")
    refused = invoke(wd, "match_bank_transaction", {"transactionId": line["id"], "journalEntryId": short})
    check("they differ by $77.48" in refused.get("err", ""), f"the program refuses a match of another amount ({refused})")
    again = next(t for t in ok(invoke(wd, "get_bank_transactions", {"filter": {"bank_account_id": reserve}}),
                               "get_bank_transactions") if t["transaction_id"] == "R9")
    check(again["reconciliation_status"] == "unreconciled", f"the line stays unreconciled ({again['reconciliation_status']})")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment=environment))
