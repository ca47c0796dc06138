"""Stop signals at random moments of a long command of the real program: a
verified backup and a restore's staging of a company of some 100 MiB, each
asked through the page's bridge and, while it runs, the program sent SIGTERM
or SIGINT. The program ends within 2 s, its books and their log closed
(no -wal left), nothing half-written (every backup kept has its digest, no
staging copy is left under a temporary name), and the books open whole.
Then the company hosted on the LAN, a LAN user saving customers as fast as
the host answers when SIGTERM comes: the program ends within 2 s as well,
and every save it answered is stored, once.

    python3 stop_signals_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR

QV_STOP_TRIALS sets the trials of each command (6; the first waits the command out).
"""
import contextlib
import os
import random
import signal
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import check, finish_first_run, invoke, main, ok, wait_until  # noqa: E402
import lan_client  # noqa: E402
import threading  # noqa: E402

state = {}
FILLER_ROWS = 25000  # some 100 MiB of 4 KB blobs


def environment(sandbox, env):
    state["data"] = os.path.join(sandbox.data_home, "quorvane")
    return None


def active_db():
    import json
    with open(os.path.join(state["data"], "companies.json")) as f:
        return os.path.join(state["data"], "companies", json.load(f)["active_id"], "accounting.db")


def program_pid(wd):
    """The program the web driver started (a child of its process)."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == wd.proc.pid and os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "quorvane":
                return int(pid)
        except (OSError, IndexError, ValueError):
            continue
    return None


def fire(wd, name, args):
    """Asks `name` through the bridge without waiting for its reply."""
    wd.execute("window.__QUORVANE__.invoke(arguments[0], arguments[1]).catch(() => {}); return true;", [name, args])


def gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def leftovers(folder):
    bad = []
    backups = os.path.join(folder, "backups")
    for name in os.listdir(backups) if os.path.isdir(backups) else []:
        p = os.path.join(backups, name)
        if name.endswith(".db") and not os.path.exists(p + ".sha256"):
            bad.append("unsealed " + name)
        if not (name.endswith(".db") or name.endswith(".db.sha256")):
            bad.append("stray " + name)
    for name in os.listdir(folder):
        if "restore-staging-" in name:
            bad.append("stray " + name)
        if name == "accounting.db.restore-staged" and not os.path.exists(os.path.join(folder, name + ".sha256")):
            bad.append("unsealed " + name)
    return bad


def scenario(wd, shots):
    finish_first_run(wd, wait=10)
    books = active_db()
    folder = os.path.dirname(books)
    with contextlib.closing(sqlite3.connect(books, timeout=30, isolation_level=None)) as c:
        c.execute("CREATE TABLE stop_filler (b BLOB)")
        c.execute(f"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {FILLER_ROWS}) "
                  "INSERT INTO stop_filler SELECT randomblob(4000) FROM n")
    chosen = os.path.join(os.path.dirname(state["data"]), "chosen.db")
    with contextlib.closing(sqlite3.connect(books, timeout=30, isolation_level=None)) as c:
        c.execute(f"VACUUM INTO '{chosen}'")
    trials = int(os.environ.get("QV_STOP_TRIALS", "6"))
    rng = random.Random(20270101)
    commands = [("create_verified_backup", {}, 1.5), ("restore_database_backup", {"backupPath": chosen}, 2.0)]
    for name, args, span in commands:
        for i in range(trials):
            signo = signal.SIGTERM if i % 2 == 0 else signal.SIGINT
            if wd.session is None:
                wd.start(state["binary"])
                wd.set_script_timeout(15000)
            wait_until("the window", lambda: wd.execute("return !!document.querySelector('#app main[data-route]');"),
                       60)
            pid = program_pid(wd)
            check(pid is not None, f"{name} trial {i}: the program's process is found")
            if pid is None:
                return
            fire(wd, name, args)
            # The first trial waits the command out: it runs, and ends whole.
            time.sleep(4 * span if i == 0 else rng.uniform(0.0, span))
            if i == 0:
                made = os.path.join(folder, "accounting.db.restore-staged") if name == "restore_database_backup" else \
                    next((os.path.join(folder, "backups", n) for n in os.listdir(os.path.join(folder, "backups"))
                          if n.endswith(".db")), "") if os.path.isdir(os.path.join(folder, "backups")) else ""
                check(bool(made) and os.path.exists(made + ".sha256"), f"{name} ran to its end, its copy sealed")
            t0 = time.monotonic()
            os.kill(pid, signo)
            while not gone(pid) and time.monotonic() - t0 < 10:
                time.sleep(0.005)
            took = time.monotonic() - t0
            try:
                wd.stop(timeout=10)
            except Exception:  # noqa: BLE001 - the program is gone with its page
                pass
            wd.session = None
            check(took < 2.0, f"{name} trial {i} ({signo.name}): the program ended in {took:.2f} s")
            let_go = time.monotonic() + 5
            while os.path.exists(books + "-wal") and time.monotonic() < let_go:
                time.sleep(0.05)
            check(not os.path.exists(books + "-wal"), f"{name} trial {i}: the books' log was closed")
            bad = leftovers(folder)
            check(not bad, f"{name} trial {i}: nothing half-written {bad}")
            with contextlib.closing(sqlite3.connect(books)) as c:
                whole = c.execute("PRAGMA quick_check").fetchone()[0] == "ok"
                rows = c.execute("SELECT COUNT(*) FROM stop_filler").fetchone()[0]
            check(whole and rows == FILLER_ROWS, f"{name} trial {i}: the books open whole")
            for p in (os.path.join(folder, "accounting.db.restore-staged"), os.path.join(folder, "accounting.db.restore-source"),
                      os.path.join(folder, "accounting.db.restore-staged.sha256")):
                if os.path.exists(p):
                    os.remove(p)

    hosted_sigterm(wd, books)


def hosted_sigterm(wd, books):
    if wd.session is None:
        wd.start(state["binary"])
        wd.set_script_timeout(15000)
    wait_until("the window", lambda: wd.execute("return !!document.querySelector('#app main[data-route]');"), 60)
    pid = program_pid(wd)
    answer = ok(invoke(wd, "start_hosting", {"port": 0}), "start_hosting")
    port = (answer or {}).get("port") or ok(invoke(wd, "hosting_status"), "hosting_status")["port"]
    ok(invoke(wd, "create_company_user", {"login": "bob", "displayName": "Bob", "password": "bob-password-1",
                                           "isAdmin": False,
                                           "grants": [{"area": "sales", "can_read": True, "can_write": True}]}),
       "create_company_user")
    token = lan_client.pair("127.0.0.1", port, ok(invoke(wd, "begin_pairing"), "begin_pairing"), "Bob's desk")
    bob = lan_client.Session("127.0.0.1", port, "bob", "bob-password-1", token)
    answered = []

    def save_on():
        try:
            for k in range(100000):
                name = f"Stop Test Customer {k}"
                bob.call("create_customer", {"customer": {"company_name": name, "is_active": True}})
                answered.append(name)
        except Exception:  # noqa: BLE001 - the host closed: refused or cut off
            pass

    saver = threading.Thread(target=save_on)
    saver.start()
    wait_until("Bob's saves", lambda: len(answered) >= 20, 30)
    t0 = time.monotonic()
    os.kill(pid, signal.SIGTERM)
    while not gone(pid) and time.monotonic() - t0 < 15:
        time.sleep(0.005)
    took = time.monotonic() - t0
    saver.join(15)
    try:
        wd.stop(timeout=10)
    except Exception:  # noqa: BLE001 - the program is gone with its page
        pass
    wd.session = None
    check(took < 2.0, f"hosted, Bob saving (SIGTERM): the program ended in {took:.2f} s")
    let_go = time.monotonic() + 5
    while os.path.exists(books + "-wal") and time.monotonic() < let_go:
        time.sleep(0.05)
    check(not os.path.exists(books + "-wal"), "hosted: the books' log was closed")
    with contextlib.closing(sqlite3.connect(books)) as c:
        counts = dict(c.execute("SELECT company_name, COUNT(*) FROM customers WHERE company_name LIKE "
                                "'Stop Test Customer %' GROUP BY company_name").fetchall())
    check(all(counts.get(n) == 1 for n in answered), f"each of Bob's {len(answered)} answered saves is stored once")
    check(all(v == 1 for v in counts.values()), "no save is stored twice")


if __name__ == "__main__":
    state["binary"] = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
    sys.exit(main(scenario, __doc__, environment))
