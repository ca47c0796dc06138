"""End-to-end test: the window keeps answering while a long paycheck print runs.

Starts `quorvane --automation` under a private Xvfb with a fresh company (on
the print test's private bus with a recording stand-in PDF viewer), writes 500
hourly employees straight into the company file, and makes, approves and
processes one pay run of them all through the page's bridge. It then starts
`print_paychecks` of every paycheck through the bridge without waiting for it,
and while the print runs asks `get_company_settings` and `get_pay_run` again
and again from the page:
- several answers come back before the print ends, and each of them in well
  under half of the print's time (the company is held only to number and keep
  the paychecks, not while the pages are laid out);
- the print then ends with 500 checks numbered 1001 to 1500 in order, and the
  run read back has each paycheck under its own number.

    python3 paycheck_print_answers_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import glob
import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, goto, invoke, js, main, ok  # noqa: E402
import print_view_e2e  # noqa: E402  (private bus, stand-in viewer)

PAYCHECKS = 500
FIRST_CHECK = 1001

SANDBOX = {}


def environment(sandbox, env):
    """The print test's bus and viewer; notes the data folder, where the company file is."""
    SANDBOX["data"] = sandbox.data_home
    return print_view_e2e.environment(sandbox, env)


def company_db():
    """The company file the program opened in the test's data folder."""
    files = [f for f in glob.glob(os.path.join(SANDBOX["data"], "**", "*"), recursive=True)
             if os.path.isfile(f) and open(f, "rb").read(16) == b"SQLite format 3\x00"]
    return next(f for f in files if "payroll_items" in str(sqlite3.connect(f).execute(
        "SELECT group_concat(name) FROM sqlite_master WHERE type='table'").fetchone()[0]))


# Starts the print and keeps its outcome in the page (window.__qvPrint); the
# script itself returns at once.
START_PRINT = """
const [args] = arguments;
const started = performance.now();
window.__qvPrint = null;
window.__QUORVANE__.invoke('print_paychecks', args).then(
  r => { window.__qvPrint = {ok: r, ms: performance.now() - started, ended: performance.now()}; },
  e => { window.__qvPrint = {err: String(e), ms: performance.now() - started, ended: performance.now()}; });
window.__qvPrintStarted = started;
return true;
"""

# Asks the cheap commands one after the other until the print has ended:
# each answer's time in ms, and whether it came back while the print ran.
ASK_WHILE_PRINTING = """
const [runId, done] = arguments;
const answers = [];
const ask = async () => {
  while (!window.__qvPrint && answers.length < 200) {
    const name = answers.length % 2 ? 'get_pay_run' : 'get_company_settings';
    const at = performance.now();
    try {
      await window.__QUORVANE__.invoke(name, name === 'get_pay_run' ? {id: runId} : undefined);
    } catch (e) {
      answers.push({name, err: String(e)});
      continue;
    }
    const end = performance.now();
    answers.push({name, ms: end - at, during: !window.__qvPrint});
    await new Promise(r => setTimeout(r, 20));
  }
  while (!window.__qvPrint) await new Promise(r => setTimeout(r, 50));
  done({answers, print: window.__qvPrint});
};
ask();
"""


def scenario(wd, shots):
    goto(wd, "/payroll/pay-runs", "pay-runs")
    started = time.monotonic()
    with sqlite3.connect(company_db(), timeout=30) as db:
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency, address_line1, city, "
            "state, postal_code, hire_date, is_active) SELECT 'Worker ' || i, 'Nguyễn', 'hourly', 25, 'weekly', "
            "i || ' Elm St', 'Austin', 'TX', '78701', '2026-01-05', 1 FROM n", (PAYCHECKS,))
    run = ok(invoke(wd, "create_pay_run", {"payPeriodStart": "2026-02-28", "payPeriodEnd": "2026-03-06",
                                           "payDate": "2026-03-06", "employeeIds": None, "offCycle": False}),
             "create_pay_run")
    ok(invoke(wd, "approve_pay_run", {"id": run["id"]}), "approve_pay_run")
    wd.set_script_timeout(60000)
    ok(invoke(wd, "process_pay_run", {"id": run["id"]}), "process_pay_run")
    items = ok(invoke(wd, "get_pay_run", {"id": run["id"]}), "get_pay_run")["items"]
    check(len(items) == PAYCHECKS, f"the processed run has {PAYCHECKS} paychecks ({len(items)})")
    ledger = next(a for a in ok(invoke(wd, "get_accounts", None), "get_accounts") if a["account_number"] == "1000")
    bank = ok(invoke(wd, "create_bank_account", {"account": {"name": "Operating Checking", "account_type": "checking",
                                                              "ledger_account_id": ledger["id"],
                                                              "current_balance": 0}}), "create_bank_account")
    bank_id = bank["id"] if isinstance(bank, dict) else bank
    path = ok(invoke(wd, "temp_print_path", {"name": f"Paychecks-{run['pay_run_number']}.pdf"}), "temp_print_path")
    print(f"     seeded and processed {PAYCHECKS} paychecks in {time.monotonic() - started:.1f} s", flush=True)

    request = {"pay_run_id": run["id"], "bank_account_id": bank_id, "first_check_number": str(FIRST_CHECK),
               "employee_ids": [i["employee_id"] for i in items], "renumber": False}
    js(wd, START_PRINT, {"request": request, "filePath": path, "recordPrinted": True})
    seen = wd.execute_async(ASK_WHILE_PRINTING, [run["id"]], timeout=120)
    answers, printed = seen["answers"], seen["print"]
    during = [a for a in answers if a.get("during")]
    longest = max((a["ms"] for a in during), default=None)
    print(f"     the print took {printed['ms']:.0f} ms; {len(during)} answers came while it ran, the longest in "
          f"{longest if longest is None else round(longest)} ms", flush=True)
    check(all("err" not in a for a in answers), f"every command asked during the print is answered "
                                                f"({[a for a in answers if 'err' in a][:3]})")
    check(len(during) >= 3, f"at least three answers come back while the print runs ({len(during)})")
    check(longest is not None and longest < 0.5 * printed["ms"],
          f"each answer comes in well under half of the print's {printed['ms']:.0f} ms (longest {longest})")

    check("err" not in printed, f"the print completes ({printed.get('err')})")
    numbers = [str(p["check_number"]) for p in (printed.get("ok") or {}).get("checks") or []]
    check(numbers == [str(n) for n in range(FIRST_CHECK, FIRST_CHECK + PAYCHECKS)],
          f"the print numbers all {PAYCHECKS} checks {FIRST_CHECK} to {FIRST_CHECK + PAYCHECKS - 1} "
          f"({numbers[:2]} … {numbers[-2:]}, {len(numbers)})")
    kept = ok(invoke(wd, "get_pay_run", {"id": run["id"]}), "get_pay_run")["items"]
    stored = sorted(int(i["check_number"]) for i in kept if i.get("check_number"))
    check(stored == list(range(FIRST_CHECK, FIRST_CHECK + PAYCHECKS)),
          f"the run keeps each paycheck under its own number ({len(stored)} numbered)")
    check(os.path.getsize(path) > 0 if os.path.exists(path) else False, "the print wrote its PDF")
    wd.set_script_timeout(15000)


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
