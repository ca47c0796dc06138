"""End-to-end test of the fixed assets and opening balances screens in the
real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company and
works the two pages the way a person would, reading every result back from
the screen:
- an asset added with the form shows its schedule's first and last months;
- depreciation posted through a month end lowers its book value, and taking
  back the last month is reported;
- selling the asset above its book value takes it off the books (disposed),
  and undoing the disposal puts it back;
- on the opening-balances page a bank balance is saved, an opening invoice and
  an opening bill are added and listed, and moving Opening Balance Equity to
  Owner Capital leaves $0.00 in it.
The customer, vendor and bank account the page needs are made through the
command bridge (their own screens are tested elsewhere). A screenshot of each
screen is saved in the given folder.

    python3 opening_assets_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (check, goto, invoke, js, main, ok, screenshot, set_date, settle, take_message,  # noqa: E402
                     text_of)


def outcome(wd):
    """The success line, else the error line prefixed "error: ", else None."""
    return js(wd, "const m = $('[data-test=message]'); const e = $('[data-test=error]');"
                  "return m ? m.textContent.trim() : e ? 'error: ' + e.textContent.trim() : null;")


def asset_cells(wd, name):
    return js(wd, "const r = $(`[data-asset=\"${arguments[0]}\"]`); return r ? [...r.cells].map(c => c.textContent.trim()) : null;", name)


def scenario(wd, shots):

    goto(wd, "/ledger/fixed-assets", "fixed-assets")
    accounts = ok(invoke(wd, "get_accounts", None), "the accounts")
    by_number = {a["account_number"]: a["id"] for a in accounts}
    ok(invoke(wd, "create_bank_account", {"account": {"name": "Operating Checking", "account_type": "checking",
                                                        "ledger_account_id": by_number["1010"], "current_balance": 0}}),
         "a bank account")
    ok(invoke(wd, "create_customer", {"customer": {"company_name": "Acme Supply"}}), "a customer")
    ok(invoke(wd, "create_vendor", {"vendor": {"company_name": "Paper Mill", "is_active": True}}), "a vendor")

    # --- fixed assets: add an asset and read its schedule --------------
    goto(wd, "/ledger/fixed-assets", "fixed-assets")
    settle(wd, "return !!byText('p', 'No fixed assets yet.');", "the empty register")
    js(wd, "$('[data-test=add-asset]').click();")
    settle(wd, "return !!$('[data-test=asset-form]') && $$('[data-test=asset-form] select option').length > 3;", "the asset form")
    check(text_of(wd, "[data-test=asset-form] h2") == "New asset", "the form reads New asset")
    chosen = js(wd, "return $$('[data-test=asset-form] select').map(s => s.options[s.selectedIndex] ? s.options[s.selectedIndex].textContent.trim() : '');")
    check(chosen[1:] == ["1500 - Equipment", "1510 - Accumulated Depreciation", "6600 - Depreciation Expense"],
          f"a new asset starts on 1500, 1510 and 6600 ({chosen})")
    js(wd, "fill($(\"input[placeholder='Delivery van']\"), 'Delivery van');")
    set_date(wd, "[data-test=asset-form] label:nth-of-type(2) input", "01/15/2025")
    set_date(wd, "[data-test=asset-form] label:nth-of-type(3) input", "01/15/2025")
    js(wd, "fill($$('[data-test=asset-form] input[type=number]')[0], '24000');")
    preview = settle(wd, "const p = $('[data-test=preview]'); return p ? p.textContent.trim() : null;", "the preview")
    check(preview.startswith("$400.00 a month from 2025-01-31") and "at $0.00." in preview,
          f"the preview spreads 24,000 over 60 months ({preview})")
    screenshot(wd, shots, "fixed-asset-form", "fixed-assets")
    js(wd, "$('[data-test=save-asset]').click();")
    settle(wd, "return !$('[data-test=asset-form]') && !!$('[data-asset=\"Delivery van\"]');", "the saved asset")
    cells = asset_cells(wd, "Delivery van")
    check(cells[0].endswith("Straight line, 5 years") and cells[2] == "$24,000.00" and cells[4] == "$24,000.00"
          and cells[5] == "—", f"the asset is listed at cost, not yet depreciated ({cells})")
    js(wd, "$('[data-asset=\"Delivery van\"] [data-test=asset-name]').click();")
    settle(wd, "return $$('[data-test=schedule] tbody tr').length > 0;", "the schedule")
    rows = js(wd, "return $$('[data-test=schedule] tbody tr').map(r => [...r.cells].map(c => c.textContent.trim()));")
    check(len(rows) == 60 and rows[0][:4] == ["2025-01-31", "$400.00", "$400.00", "$23,600.00"]
          and rows[-1][:4] == ["2029-12-31", "$400.00", "$24,000.00", "$0.00"],
          f"the schedule runs Jan 2025 to Dec 2029 ({rows[0]} … {rows[-1]})")
    js(wd, "$('[data-asset=\"Delivery van\"] [data-test=asset-name]').click();")
    settle(wd, "return !$('[data-test=schedule]');", "the schedule to close")

    # --- post depreciation through a month end, then take one back -----
    set_date(wd, "[data-test=through] input", "03/31/2025")
    js(wd, "$('[data-test=post-depreciation]').click();")
    posted = settle(wd, "return (() => { const m = $('[data-test=message]'); const e = $('[data-test=error]'); return m ? m.textContent.trim() : e ? 'error: ' + e.textContent.trim() : null; })();", "the posting message")
    check(posted == "Posted $1,200.00 of depreciation for 3 months, through 2025-03-31.", f"three months are posted ({posted})")
    settle(wd, "return $('[data-asset=\"Delivery van\"] [data-test=book-value]').textContent.trim() === '$22,800.00';", "the book value to fall")
    cells = asset_cells(wd, "Delivery van")
    check(cells[3] == "$1,200.00" and cells[4] == "$22,800.00" and cells[5] == "2025-03-31" and "Delete" not in cells[6],
          f"the book value fell and Delete is gone ({cells})")
    screenshot(wd, shots, "fixed-assets", "fixed-assets")
    js(wd, "$('[data-test=undo-last]').click();")
    question = take_message(wd)
    check(question == "Take back the most recent month of depreciation, for every asset?", f"undo asks first ({question})")
    undone = settle(wd, "const m = $('[data-test=message]'); return m ? m.textContent.trim() : null;", "the undo message")
    check(undone == "Depreciation for the month ending 2025-03-31 was taken back.", f"the last month is taken back ({undone})")
    settle(wd, "return $('[data-asset=\"Delivery van\"] [data-test=book-value]').textContent.trim() === '$23,200.00';", "the book value after the undo")

    # --- sell it above book value, then undo the disposal -------------
    js(wd, "byText('[data-asset=\"Delivery van\"] button', 'Sell / dispose').click();")
    settle(wd, "return !!$('[data-test=dispose-dialog]');", "the disposal dialog")
    check(text_of(wd, "[data-test=dispose-dialog] h2") == "Sell or dispose of Delivery van", "the dialog names the asset")
    set_date(wd, "[data-test=dispose-dialog] label:nth-of-type(1) input", "03/01/2025")
    js(wd, "fill($('[data-test=dispose-dialog] input[type=number]'), '25000');")
    settle(wd, "return !!byText('[data-test=dispose-dialog] label', 'Money went into') && !$('[data-test=dispose]').disabled;",
           "the bank account choice")
    js(wd, "$('[data-test=dispose]').click();")
    gone = settle(wd, "const m = $('[data-test=message]'); const e = $('[data-test=error]'); return !$('[data-test=dispose-dialog]') && m ? m.textContent.trim() : e ? 'error: ' + e.textContent.trim() : null;", "the disposal")
    check(gone == "Delivery van was taken off the books.", f"the asset is disposed ({gone})")
    settle(wd, "return $('[data-asset=\"Delivery van\"] [data-test=through-cell]').textContent.trim().startsWith('Disposed');", "the disposed row")
    cells = asset_cells(wd, "Delivery van")
    check(cells[5] == "Disposed 2025-03-01" and cells[6] == "Undo disposal", f"a disposed asset offers only Undo disposal ({cells})")
    js(wd, "byText('[data-asset=\"Delivery van\"] button', 'Undo disposal').click();")
    question = take_message(wd)
    check(question == "Put Delivery van back in service? The disposal entry comes off.", f"undoing asks first ({question})")
    settle(wd, "return !$('[data-asset=\"Delivery van\"] [data-test=through-cell]').textContent.trim().startsWith('Disposed');", "the asset back in service")
    cells = asset_cells(wd, "Delivery van")
    check(cells[6].startswith("Edit") and "Sell / dispose" in cells[6], f"the asset is back in service ({cells})")

    # --- opening balances ---------------------------------------------
    goto(wd, "/settings/opening-balances", "opening-balances")
    settle(wd, "return !!$('[data-bank=\"Operating Checking\"]') && !!$('[data-step=\"6\"]');", "the page with its bank account")
    set_date(wd, "[data-test=start-date] input", "12/31/2024")
    js(wd, "fill($('[data-bank=\"Operating Checking\"] input'), '5000');"
           "byText('[data-bank=\"Operating Checking\"] button', 'Save').click();")
    settle(wd, "return !!byText('[data-bank=\"Operating Checking\"] span', 'Saved');", "the bank balance saved")

    js(wd, "choose($('[data-test=invoice-add] select'), 'Acme Supply'); fill($('[data-test=invoice-add] input[placeholder=\"Their number\"]'), ' OB-17 ');"
           "fill($('[data-test=invoice-add] input[type=number]'), '1250');")
    set_date(wd, "[data-test=invoice-add] .date-input input", "12/31/2024")
    settle(wd, "return !byText('[data-test=invoice-add] button', 'Add').disabled;", "Add to enable for the invoice")
    js(wd, "byText('[data-test=invoice-add] button', 'Add').click();")
    settle(wd, "return $$('[data-test=opening-invoices] tbody tr').length === 1;", "the opening invoice listed")
    inv = js(wd, "return [...$('[data-test=opening-invoices] tbody tr').cells].map(c => c.textContent.trim());")
    check(inv == ["OB-17", "Acme Supply", "Dec 31, 2024", "$1,250.00", "$1,250.00 still owed"], f"the opening invoice is listed ({inv})")

    js(wd, "choose($('[data-test=bill-add] select'), 'Paper Mill'); fill($('[data-test=bill-add] input[type=number]'), '800');")
    set_date(wd, "[data-test=bill-add] .date-input input", "12/31/2024")
    settle(wd, "return !byText('[data-test=bill-add] button', 'Add').disabled;", "Add to enable for the bill")
    js(wd, "byText('[data-test=bill-add] button', 'Add').click();")
    settle(wd, "return $$('[data-test=opening-bills] tbody tr').length === 1;", "the opening bill listed")
    bill = js(wd, "return [...$('[data-test=opening-bills] tbody tr').cells].map(c => c.textContent.trim());")
    check(bill[1:] == ["Paper Mill", "Dec 31, 2024", "$800.00", "$800.00 still owed"] and bill[0] != "",
          f"the opening bill is listed with the next bill number ({bill})")
    balance = settle(wd, "return (() => { const b = $('[data-test=equity-balance]'); return b && b.textContent.trim() === '$5,450.00' ? b.textContent.trim() : null; })();",
                     "the equity balance of 5,000 + 1,250 - 800")
    check(balance == "$5,450.00", f"Opening Balance Equity holds what was entered ({balance})")
    check(text_of(wd, "[data-test=error]") is None, "no error is shown")
    screenshot(wd, shots, "opening-balances", "opening-balances")

    js(wd, "choose($('[data-test=move-row] select'), '3000 - Owner Capital');")
    settle(wd, "return !byText('[data-test=move-row] button', 'Move it').disabled;", "Move it to enable")
    js(wd, "byText('[data-test=move-row] button', 'Move it').click();")
    question = take_message(wd)
    check(question.startswith("Move $5,450.00 out of Opening Balance Equity?"), f"moving asks first ({question})")
    final = settle(wd, "return (() => { const b = $('[data-test=equity-balance]'); return b && b.textContent.trim() === '$0.00' ? b.textContent.trim() : null; })();",
                   "the equity balance after the move")
    check(final == "$0.00" and not js(wd, "return !!$('[data-test=move-row]');"),
          f"Opening Balance Equity is empty and Move it is gone ({final})")
    screenshot(wd, shots, "opening-balances-done", "opening-balances")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
