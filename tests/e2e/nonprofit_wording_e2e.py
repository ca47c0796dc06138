"""End-to-end test of a nonprofit's words in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company, makes
it a nonprofit with the nonprofit chart, records a donor's gift so that the
statements have a change in net assets, and walks the screens a nonprofit
reads most: the dashboard, the donor list, the statement of activities, the
statement of financial position, income by donor, giving statements and the
company settings. On each, no word a business reads in its place (Customer,
Net Income, Equity, Current Year Earnings, "Balance sheet is balanced", "for
your business", …) may be shown, and the nonprofit word is there instead.
The chart keeps no active Owner Draws account. A screenshot of each screen is
saved in the given folder.

    python3 nonprofit_wording_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import datetime
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok, screenshot, settle  # noqa: E402

TODAY = datetime.date.today().isoformat()

# A business's words that a nonprofit reads otherwise (whole words, case kept).
BUSINESS_WORDS = [
    "Customer", "Customers", "customer", "customers", "Net Income", "Equity", "equity", "Current Year Earnings",
    "Retained Earnings", "Balance Sheet", "Balance sheet", "Profit & Loss", "Profit and Loss", "for your business",
    "Income by Customer", "Owner Draws", "Sales Receipt", "Sales Receipts",
]
PATTERN = re.compile(r"\b(" + "|".join(re.escape(w) for w in BUSINESS_WORDS) + r")\b")


def page_text(wd, view):
    """What a person reads of the screen `view` and of the page's title."""
    return js(wd, "const v = $(`[data-view=\"${arguments[0]}\"]`);"
                  " return document.title + '\\n' + (v ? v.innerText : '');", view)


def prepare(wd):
    settings = ok(invoke(wd, "get_company_settings", {}), "get_company_settings")
    check(isinstance(settings.get("nonprofit_wording"), dict)
          and settings["nonprofit_wording"].get("Net Income") == "Change in Net Assets",
          "the company settings carry the nonprofit words")
    settings["entity_type"] = "nonprofit"
    ok(invoke(wd, "update_company_settings", {"settings": settings}), "update_company_settings")
    ok(invoke(wd, "apply_nonprofit_chart", None), "apply_nonprofit_chart")
    accounts = ok(invoke(wd, "get_accounts", {}), "get_accounts")
    draws = [a for a in accounts if a["name"] == "Owner Draws"]
    check(all(not a.get("is_active", True) for a in draws), f"the nonprofit chart keeps no active Owner Draws ({draws})")
    income = next(a for a in accounts if a["name"] == "Contributions")
    donor = ok(invoke(wd, "create_customer", {"customer": {"company_name": "Rivera Family", "is_active": True}}),
               "create_customer")
    donor_id = donor["id"] if isinstance(donor, dict) else donor
    ok(invoke(wd, "create_sales_receipt", {"receipt": {
        "customer_id": donor_id, "receipt_date": TODAY, "amount": 250, "income_account_id": income["id"],
        "payment_method": "check", "reference_number": "1207", "memo": "Year-end gift"}}), "create_sales_receipt")


def walk(wd, shots, path, view, ready_js, wanted):
    goto(wd, path, view)
    settle(wd, ready_js, f"the {view} screen")
    # The words arrive with the settings; wait until the screen reads the nonprofit word.
    settle(wd, f"const v = $('[data-view={json.dumps(view)}]'); return !!v && v.innerText.includes({json.dumps(wanted)});",
           f"the nonprofit word {wanted!r} on {view}")
    text = page_text(wd, view)
    found = sorted({text[max(0, m.start() - 30):m.end() + 30].replace("\n", " | ") for m in PATTERN.finditer(text)})
    check(not found, f"{path} shows no business words ({found})")
    screenshot(wd, shots, f"nonprofit-{view}", view)


def scenario(wd, shots):
    goto(wd, "/", "dashboard")
    prepare(wd)
    walk(wd, shots, "/", "dashboard", "return !!$('[data-test=subtitle]');", "for your organization")
    text = page_text(wd, "dashboard")
    check("Change in Net Assets (YTD)" in text and "Donors" in text and "Add Donor" in text,
          "the dashboard reads Change in Net Assets, Donors and Add Donor")
    walk(wd, shots, "/customers", "customers", "return !!$('[data-test=customer-count]');", "Donors")
    check(re.search(r"\b1 donors\b", page_text(wd, "customers")) is not None, "the donor list counts donors")
    walk(wd, shots, "/reports/profit-loss", "profit-loss", "return !!$('[data-test=basis-line]');",
         "Change in Net Assets")
    walk(wd, shots, "/reports/balance-sheet", "balance-sheet", "return !!$('[data-test=balance-status]');",
         "Statement of financial position is balanced")
    check("Current Year Change in Net Assets" in page_text(wd, "balance-sheet"),
          "the year's change is a change in net assets")
    walk(wd, shots, "/reports/income-by-customer", "income-by-customer", "return !!$('h2');", "Income by Donor")
    walk(wd, shots, "/sales/giving-statements", "giving-statements", "return !!$('[data-test=show-donors]');", "donor")
    walk(wd, shots, "/settings", "settings", "return !!$('[data-test=nonprofit-box]');",
         "Statement of Financial Position")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__))
