"""End-to-end test of the company file screens in the real program.

Starts `quorvane --automation` under a private Xvfb with a fresh company, on
a private session bus whose desktop portal is the stand-in of
tests/support/fake_portal: each file dialog the program opens is answered
with the next path the test queued (or cancelled). A restart of the program
(switching company, opening an accountant's copy, a staged restore) is
followed by a new window on the same data folder. Every check is read from
the screen:
- Data Encryption: the form's checks, enable, change, disable;
- Export & Backup: data summary, JSON and CSV export, backup, the schedule
  card, restore (declined, a file that is no database, a backup that is then
  applied at the next start), the health check;
- Companies: create, rename, switch (with a restart) and back, delete;
- Accountant's copy: seal a copy, open it (a restart into it), an entry of
  the accountant's sent back, previewed and posted in the business's books;
- App Password: enable, lock, unlock, change form, disable;
- a company with a damaged index: the report, a rebuild, the index repair.

    python3 company_files_e2e.py PATH_TO_QUORVANE SCREENSHOT_DIR
"""
import csv
import json
import os
import re
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    TEST_COMPANY, HarnessError, answer_question, check, goto, invoke, js, main, screenshot, settle, take_message,
    text_of, wait_until)
from ledger_e2e import fill_entry  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FAKE_PORTAL = os.path.join(REPO, "tests", "support", "fake_portal", "fake_portal.py")

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

state = {}


class Portal:
    """The queue of answers the stand-in portal gives, one per dialog, in order."""

    def __init__(self, folder):
        self.folder = folder
        self.answers = []

    def _write(self):
        tmp = os.path.join(self.folder, "script.json.tmp")
        with open(tmp, "w") as f:
            json.dump(self.answers, f)
        os.replace(tmp, os.path.join(self.folder, "script.json"))

    def choose(self, path):
        self.answers.append({"code": 0, "uris": ["file://" + path]})
        self._write()

    def cancel(self):
        self.answers.append({"code": 1, "uris": []})
        self._write()

    def calls(self):
        try:
            with open(os.path.join(self.folder, "calls.jsonl")) as f:
                return [json.loads(line) for line in f if line.strip()]
        except OSError:
            return []


def environment(sandbox, env):
    busdir = os.path.join(sandbox.root, "bus")
    portal_dir = os.path.join(sandbox.root, "portal")
    files = os.path.join(sandbox.root, "files")
    for d in (busdir, portal_dir, files):
        os.makedirs(d)
    config = os.path.join(sandbox.root, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(dir=busdir))
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    address = bus.stdout.readline().decode().strip()
    if not address:
        bus.kill()
        bus.wait()
        raise HarnessError("the private session bus did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    portal_env = dict(env)
    portal = subprocess.Popen(["/usr/bin/python3", FAKE_PORTAL, portal_dir], env=portal_env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        wait_until("the stand-in portal", lambda: os.path.exists(os.path.join(portal_dir, "ready")), 15)
    except HarnessError:
        portal.kill()
        bus.kill()
        raise
    state.update(portal=Portal(portal_dir), files=files, data=os.path.join(sandbox.data_home, "quorvane"))

    def stop():
        for p in (portal, bus):
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
    return stop


# --- small helpers ---------------------------------------------------------------

def out(name):
    return os.path.join(state["files"], name)


def registry():
    with open(os.path.join(state["data"], "companies.json")) as f:
        return json.load(f)


def active_db():
    return os.path.join(state["data"], "companies", registry()["active_id"], "accounting.db")


def restart(wd, changed=None):
    """Ends this run of the program and starts it again on the same data.
    `changed`, when given, is waited for first (the registry's new state)."""
    if changed is not None:
        wait_until("the switch to reach the registry", changed, 20)
    try:
        wd.stop(timeout=30)
    except HarnessError as e:
        print(f"     (the old session ended with: {e})")
        wd.session = None
    wd.start(state["binary"])
    wd.set_script_timeout(15000)
    wait_until("the new window", lambda: js(wd, "return !!document.querySelector('#app main[data-route]');"), 30)


def click(wd, selector):
    js(wd, "const e = $(arguments[0]); if (!e) throw new Error('no ' + arguments[0]); e.click();", selector)


def click_text(wd, selector, text):
    js(wd, "const e = byText(arguments[0], arguments[1]); if (!e) throw new Error('no ' + arguments[1]); e.click();",
       selector, text)


def type_into(wd, selector, value):
    js(wd, "fill($(arguments[0]), arguments[1]);", selector, value)


def wait_text(wd, selector, what, timeout=15, contains=None):
    """The text of `selector` once it shows (and holds `contains`, when given)."""
    def probe():
        t = text_of(wd, selector)
        if t and (contains is None or contains in t):
            return t
        return None
    try:
        return wait_until(what, probe, timeout)
    except HarnessError:
        return text_of(wd, selector)


def confirm_dialog(wd, label):
    settle(wd, "return !!$('.confirm-box');", "the confirmation")
    text = text_of(wd, ".confirm-box")
    click_text(wd, ".confirm-box button", label)
    return text


def company_rows(wd):
    return js(wd, "return $$('[data-test=company-list] .company-row').map(r => ({name: r.dataset.company,"
                  " text: r.textContent.replace(/\\s+/g, ' ').trim(),"
                  " buttons: $$('button', r).map(b => b.textContent.trim())}));")


def open_companies(wd):
    goto(wd, "/settings/companies", "companies")
    settle(wd, "return $$('[data-test=company-list] .company-row').length > 0;", "the company list")


def switch_to(wd, name, shots=None, shot=None):
    open_companies(wd)
    before = registry()["active_id"]
    js(wd, "const r = $$('[data-test=company-list] .company-row').find(r => r.dataset.company === arguments[0]);"
           "byText('button', 'Switch to', r).click();", name)
    settle(wd, "return !!$('.confirm-box');", "the confirmation")
    question = text_of(wd, ".confirm-box")
    check(f"Quorvane will restart and open {name}." in question, f"the switch asks before restarting ({question[:80]})")
    confirm_and_restart(wd, "Switch & Restart", before)


def click_confirm_busy(wd, label):
    """Clicks the confirmation's `label` and answers whether, once the page has
    updated (before any reply can arrive), every button of the dialog is
    disabled: a second click is impossible while the call runs."""
    return wd.execute_async(
        "const [label, done] = arguments;"
        "const b = [...document.querySelectorAll('.confirm-box button')].find(b => b.textContent.trim() === label);"
        "b.click(); Promise.resolve().then(() => Promise.resolve()).then(() =>"
        " done([...document.querySelectorAll('.confirm-box button')].every(b => b.disabled)));", [label])


def confirm_and_restart(wd, label, before):
    """Confirms a question that restarts the program into another company. The
    program may end before the click's script call is answered."""
    try:
        click_text(wd, ".confirm-box button", label)
    except HarnessError as e:
        print(f"     (the click's answer was lost in the restart: {e})")
    restart(wd, lambda: registry()["active_id"] != before)


# --- the scenarios -------------------------------------------------------------

def encryption(wd, shots):
    goto(wd, "/settings/encryption", "encryption-settings")
    settle(wd, "return !!$('[data-test=encryption-status]');", "the encryption status")
    check(text_of(wd, "[data-test=encryption-status] h2") == "Encryption Disabled", "encryption starts off")
    check(text_of(wd, "[data-test=encryption-badge]") == "Inactive", "the badge reads Inactive")

    def enable(p, c):
        type_into(wd, "[data-test=enable-password]", p)
        type_into(wd, "[data-test=enable-confirm]", c)
        js(wd, "$('[data-test=enable-form]').requestSubmit();")

    enable("secret-one", "secret-two")
    check(wait_text(wd, "[data-test=enable-error]", "the mismatch") == "Passwords do not match", "mismatched entries are refused")
    enable("short12", "short12")
    check(wait_text(wd, "[data-test=enable-error]", "the length", contains="at least") ==
          "Password must be at least 8 characters", "7 characters are refused")
    enable("crypt123", "crypt123")
    check(wait_text(wd, "[data-test=encryption-status] h2", "encryption on", contains="Enabled") == "Encryption Enabled",
          "8 characters turn encryption on")
    check(text_of(wd, "[data-test=encryption-badge]") == "Active", "the badge reads Active")
    check("employees' Social Security and bank numbers are encrypted" in text_of(wd, "[data-test=encryption-status]"),
          "the status names what is protected")
    check(js(wd, "return !$('[data-test=encryption-unlock]');") is True, "the password set in this run is held: no Unlock")
    screenshot(wd, shots, "encryption", "encryption-settings")

    type_into(wd, "[data-test=change-current]", "wrong-pass")
    type_into(wd, "[data-test=change-new]", "crypt456")
    type_into(wd, "[data-test=change-confirm]", "crypt456")
    js(wd, "$('[data-test=change-form]').requestSubmit();")
    check(wait_text(wd, "[data-test=change-error]", "the refusal") == "Invalid password",
          "a wrong current password shows Invalid password under the form")
    type_into(wd, "[data-test=change-current]", "crypt123")
    js(wd, "$('[data-test=change-form]').requestSubmit();")
    check(take_message(wd) == "Password changed successfully!", "the change is reported")

    # A new run holds no password: the screen offers Unlock.
    restart(wd)
    goto(wd, "/settings/encryption", "encryption-settings")
    settle(wd, "return !!$('[data-test=encryption-unlock]');", "the Unlock form of a new run")
    type_into(wd, "[data-test=unlock-password]", "crypt123")
    js(wd, "$('[data-test=encryption-unlock] form').requestSubmit();")
    check(wait_text(wd, "[data-test=unlock-error]", "the unlock refusal") == "Invalid password",
          "Unlock with the old password shows the command's error under the field")
    type_into(wd, "[data-test=unlock-password]", "crypt456")
    js(wd, "$('[data-test=encryption-unlock] form').requestSubmit();")
    check(wait_text(wd, "[data-test=unlock-ok]", "the unlocked note") is not None
          and js(wd, "return !$('[data-test=encryption-unlock]');") is True, "Unlock with the password holds it for the run")

    type_into(wd, "[data-test=disable-password]", "crypt456")
    js(wd, "$('[data-test=disable-form]').requestSubmit();")
    q = answer_question(wd, True)
    check(q == "Are you sure you want to disable encryption? Your saved credentials will be stored in plain text again.",
          "disabling asks first")
    check(wait_text(wd, "[data-test=encryption-status] h2", "encryption off", contains="Disabled") == "Encryption Disabled",
          "disabling turns encryption off")
    check(text_of(wd, "[data-test=encryption-badge]") == "Inactive", "the badge reads Inactive again")


def export_backup(wd, shots):
    portal = state["portal"]
    goto(wd, "/settings/export", "export-backup")
    settle(wd, "return !!$('[data-test=data-summary] .summary-cell');", "the data summary")
    accounts = len(ok_list(invoke(wd, "get_accounts_including_inactive", {})))
    shown = js(wd, "const c = $('[data-test=data-summary] [data-table=accounts] .summary-count');"
                   "return c ? c.textContent.trim() : null;")
    check(shown == str(accounts), f"the data summary shows the chart's {accounts} accounts ({shown})")

    # JSON export.
    portal.choose(out("export.json"))
    click(wd, "[data-test=export-json]")
    note = wait_text(wd, "[data-test=json-note]", "the JSON note")
    check(note == f"Exported to {out('export.json')}", f"the JSON export names its file ({note})")
    with open(out("export.json")) as f:
        check(json.load(f).get("version") == "2.0", "the JSON export parses with version 2.0")
    calls = portal.calls()
    check(calls and calls[-1]["method"] == "SaveFile" and calls[-1]["options"].get("current_name", "").startswith("quorvane-export-"),
          "the save dialog offers quorvane-export-{date}.json")

    # A cancelled dialog sends nothing.
    portal.cancel()
    click(wd, "[data-export-table=accounts]")
    wait_until("the cancelled dialog", lambda: len(portal.calls()) == 2, 10)
    time.sleep(0.3)
    check(text_of(wd, "[data-test=table-note]") is None, "a cancelled save dialog leaves no note")

    label = text_of(wd, "[data-export-table=accounts]")
    check(label == f"Accounts ({accounts})", f"the CSV button reads Accounts ({accounts}) ({label})")
    check(js(wd, "return !$('[data-export-table=users]');") is True, "no Users button that always fails")
    portal.choose(out("accounts.csv"))
    click(wd, "[data-export-table=accounts]")
    note = wait_text(wd, "[data-test=table-note]", "the CSV note")
    check(note == f"Accounts exported to {out('accounts.csv')}", f"the CSV export names its file ({note})")
    with open(out("accounts.csv"), newline="") as f:
        header = next(csv.reader(f))
    check("name" in header and "account_number" in header, f"the CSV's header line names the columns ({header[:5]})")

    # Backup on demand.
    portal.choose(out("backup.db"))
    click(wd, "[data-test=create-backup]")
    box = wait_text(wd, "[data-test=backup-result]", "the backup result")
    check(box is not None and box.startswith("Backup created & verified ✓") and out("backup.db") in box,
          f"the backup is created and verified ({box})")

    # The schedule card.
    settle(wd, "return !!$('[data-test=schedule-save]');", "the schedule card")
    type_into(wd, "[data-test=schedule-keep]", "400")
    click(wd, "[data-test=schedule-save]")
    err = wait_text(wd, "[data-test=schedule-error]", "the keep refusal")
    check(err is not None and "Keep between 1 and 365 backups." in err, f"keeping 400 is refused ({err})")
    check(js(wd, "return $('[data-test=schedule-keep]').value;") == "400", "the form is kept as it was")
    js(wd, "tick($('[data-test=schedule-enabled]'), true); choose($('[data-test=schedule-frequency]'), 'Every week');")
    type_into(wd, "[data-test=schedule-keep]", "3")
    click(wd, "[data-test=schedule-save]")
    note = wait_text(wd, "[data-test=schedule-note]", "the saved note")
    check(note == "Saved. The next backup is made when it comes due.", f"the schedule is saved ({note})")
    click(wd, "[data-test=schedule-now]")
    note = wait_text(wd, "[data-test=schedule-note]", "the backup now note", contains="Backed up")
    check(note is not None and note.startswith("Backed up and verified: "), f"Back up now reports its file ({note})")
    made = os.path.basename(note.split(": ", 1)[1]) if note and ": " in note else "?"
    listed = wait_text(wd, "[data-test=schedule-backups]", "the backups listed", contains=made)
    check(listed is not None and listed.startswith("This company's backups there") and made in listed,
          f"the new file is listed under the folder's backups ({listed})")
    status = js(wd, "return $$('[data-test=schedule-status]').map(p => p.textContent.trim());")
    check(any(s.startswith("Last backup: ") for s in status) and any(s.startswith("Next due: ") for s in status),
          f"the card shows the last backup and the next one due ({status})")
    screenshot(wd, shots, "export-backup", "export-backup", scroll_to="[data-test=backup-schedule]")

    # Restore: declined, a file that is no database, then the backup.
    dialogs = len(portal.calls())
    click(wd, "[data-test=restore-backup]")
    q = answer_question(wd, False)
    check(q.startswith("Restore from backup?\n\nThis will REPLACE all current data"), f"restoring asks first ({q[:40]})")
    time.sleep(0.3)
    check(len(portal.calls()) == dialogs, "declining the question opens no file dialog")
    portal.choose(out("export.json"))
    click(wd, "[data-test=restore-backup]")
    answer_question(wd, True)
    note = wait_text(wd, "[data-test=restore-note]", "the refusal")
    check(note is not None and note.startswith("This file is not a database"), f"a JSON file is refused ({note})")

    # The health check of a sound file.
    click(wd, "[data-test=run-check]")
    check(wait_text(wd, "[data-test=health-ok]", "the health report", timeout=60) ==
          "No damage found. Your data file is sound.", "the check finds a sound file")

    # An entry after the backup, then the restore.
    goto(wd, "/ledger/journal-entries/new", "journal-entry-form")
    settle(wd, "return $$('select[name=line_account] option').length > 2;", "the form's accounts")
    fill_entry(wd, "2026-01-15", "Made after the backup", [("1", 0, 75), ("6", 75, 0)])
    settle(wd, "return !$('[data-test=save-entry]').disabled;", "the save button to enable")
    click(wd, "[data-test=save-entry]")
    settle(wd, "return !!$('[data-view=journal-entries]');", "the journal list")
    settle(wd, "return $$('[data-test=entries-table] tbody tr').some(r => r.textContent.includes('Made after the backup'));",
           "the new entry listed")
    goto(wd, "/settings/export", "export-backup")
    portal.choose(out("backup.db"))
    click(wd, "[data-test=restore-backup]")
    answer_question(wd, True)
    note = wait_text(wd, "[data-test=restore-note]", "the staged restore")
    check(note == "Backup verified and ready. Restart the app to complete the restore — your current books are kept "
          "alongside until then.", f"the backup is staged ({note})")
    restart(wd)
    notice = wait_text(wd, "[data-test=restore-notice]", "the restore notice")
    check(notice is not None and re.fullmatch(r"Restored the backup of [A-Z][a-z]{2} \d{1,2}, \d{4}\. The books as they were "
                                              r"before it are kept in the company's folder, /.+, as the file "
                                              r"accounting\.db\.pre-restore\. To go back to them, choose Restore Backup "
                                              r"in Settings → Export & Backup and pick that file\.\s*Dismiss",
                                              notice) is not None,
          f"the start after the restore says which backup came back and where the books before it are ({notice})")
    goto(wd, "/customers", "customers")  # a page load: the notice was taken by the first page
    time.sleep(0.5)
    check(js(wd, "return !$('[data-test=restore-notice]');"), "the restore notice is said once")
    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return !!$('[data-test=entries-table]') || !!$('[data-view=journal-entries] .empty');", "the journal list")
    time.sleep(0.5)
    listed = js(wd, "return $('[data-view=journal-entries]').textContent.includes('Made after the backup');")
    check(listed is False, "after the restart the entry made after the backup is gone")
    check(os.path.exists(active_db() + ".pre-restore"), "the previous file is kept as accounting.db.pre-restore")


def ok_list(answer):
    v = answer.get("ok")
    return v if isinstance(v, list) else []


def companies(wd, shots):
    open_companies(wd)
    rows = company_rows(wd)
    check([r["name"] for r in rows] == [TEST_COMPANY], f"one company to begin with ({[r['name'] for r in rows]})")
    check(rows[0]["buttons"] == ["Rename"], f"the only, open company offers only Rename ({rows[0]['buttons']})")

    def create(name):
        if not js(wd, "return !!$('[data-test=create-row]');"):
            click(wd, "[data-test=create-company]")
        settle(wd, "return !!$('[data-test=create-row] input');", "the name field")
        type_into(wd, "[data-test=create-row] input", name)
        js(wd, "$('[data-test=create-row] input').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));")
        settle(wd, f"return $$('[data-test=company-list] .company-row').some(r => r.dataset.company === {json.dumps(name)});",
               f"{name} listed")

    create("Second Co")
    row = next(r for r in company_rows(wd) if r["name"] == "Second Co")
    check(re.search(r"Created [A-Z][a-z]{2} \d{1,2}, \d{4}$", row["text"].replace("Switch toRenameDelete", "")) is not None,
          f"the new company shows its creation day ({row['text']})")
    check(row["buttons"] == ["Switch to", "Rename", "Delete"], f"another company offers all three ({row['buttons']})")
    js(wd, "const r = $$('[data-test=company-list] .company-row').find(r => r.dataset.company === 'Second Co');"
           "byText('button', 'Rename', r).click();")
    settle(wd, "return !!$('.rename-input');", "the rename field")
    type_into(wd, ".rename-input", "Second Company")
    js(wd, "$('.rename-input').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));")
    settle(wd, "return $$('[data-test=company-list] .company-row').some(r => r.dataset.company === 'Second Company');",
           "the new name listed")
    check("Second Co" not in [r["name"] for r in company_rows(wd)], "the rename shows the new name")
    click(wd, ".company-card")
    menu = "return $$('.company-menu .menu-item span').map(e => e.textContent.trim());"
    names = wait_until("the company menu", lambda: (lambda n: n if "Second Company" in n else None)(js(wd, menu)), 10)
    check("Second Company" in names and "Second Co" not in names,
          f"the sidebar's company menu follows the rename without a reload ({names})")
    click(wd, ".company-card")
    create("Third Co")
    screenshot(wd, shots, "companies", "companies")

    switch_to(wd, "Third Co")
    card = wait_until("the company card", lambda: text_of(wd, ".company-name"), 15)
    check(card == "Third Co", f"after the restart the company card names Third Co ({card})")
    open_companies(wd)
    row = next(r for r in company_rows(wd) if r["name"] == "Third Co")
    check("Current" in row["text"] and "Switch to" not in row["buttons"] and "Delete" not in row["buttons"],
          f"the list marks Third Co Current, without Switch to or Delete ({row})")

    switch_to(wd, TEST_COMPANY)
    open_companies(wd)
    js(wd, "const r = $$('[data-test=company-list] .company-row').find(r => r.dataset.company === 'Second Company');"
           "byText('button', 'Delete', r).click();")
    q = confirm_dialog(wd, "Delete")
    check("Permanently delete 'Second Company' and all of its data" in q, f"deleting asks first ({q[:60]})")
    settle(wd, "return !$$('[data-test=company-list] .company-row').some(r => r.dataset.company === 'Second Company');",
           "Second Company gone")
    rows = company_rows(wd)
    current = next(r for r in rows if r["name"] == TEST_COMPANY)
    check([r["name"] for r in rows] == [TEST_COMPANY, "Third Co"], f"Second Company is gone ({[r['name'] for r in rows]})")
    check(current["buttons"] == ["Rename"], f"the open company offers neither Switch to nor Delete ({current['buttons']})")


def accountant(wd, shots):
    portal = state["portal"]
    goto(wd, "/settings/accountant-copy", "accountant-copy")
    phrase = settle(wd, "const i = $('[data-test=seal-passphrase]'); return i && i.value ? i.value : null;",
                    "the suggested passphrase")
    check(len(phrase) == 23, f"the passphrase arrives filled with 23 characters ({len(phrase)})")
    type_into(wd, "[data-test=seal-passphrase]", phrase[:11])
    check(js(wd, "return $('[data-test=seal-button]').disabled;") is True, "11 characters disable the button")
    type_into(wd, "[data-test=seal-passphrase]", phrase)
    check(js(wd, "return $('[data-test=seal-button]').disabled;") is False, "the full passphrase enables it")
    portal.choose(out("copy.quoraccountant"))
    click(wd, "[data-test=seal-button]")
    box = wait_text(wd, "[data-test=seal-result]", "the sealed copy", timeout=30)
    check(box is not None and box.startswith("Sealed ✓") and out("copy.quoraccountant") in box
          and f"{TEST_COMPANY}, exported " in box, f"the copy is sealed ({box})")
    screenshot(wd, shots, "accountant-copy", "accountant-copy")

    portal.choose(out("copy.quoraccountant"))
    click(wd, "[data-test=choose-copy]")
    peek = wait_text(wd, "[data-test=copy-peek]", "the peek line")
    check(peek is not None and peek.startswith(f"{TEST_COMPANY}, exported ") and " by Quorvane " in peek,
          f"the chosen copy is described ({peek})")
    type_into(wd, "[data-test=open-passphrase]", "not-the-passphrase")
    click(wd, "[data-test=open-button]")
    settle(wd, "return !!$('.confirm-box');", "the confirmation")
    question = text_of(wd, ".confirm-box")
    check(f"Quorvane will restart and open {TEST_COMPANY} as a review-only company." in question,
          f"opening the copy asks first ({question[:90]})")
    check(click_confirm_busy(wd, "Open & Restart") is True, "the dialog turns busy while the copy is opened")
    err = wait_text(wd, "[data-test=open-error]", "the wrong passphrase", timeout=30)
    check(js(wd, "return !$('.confirm-box');") is True, "a refused open closes the dialog")
    check(err is not None and err.startswith("That passphrase doesn't open this copy."),
          f"a wrong passphrase is refused ({err})")
    type_into(wd, "[data-test=open-passphrase]", phrase)
    before = registry()["active_id"]
    click(wd, "[data-test=open-button]")
    settle(wd, "return !!$('.confirm-box');", "the confirmation")
    confirm_and_restart(wd, "Open & Restart", before)

    # Inside the copy.
    goto(wd, "/settings/accountant-copy", "accountant-copy")
    banner = wait_text(wd, ".banner-navy", "the accountant's copy banner")
    check(banner is not None and banner.startswith("Accountant's copy"), f"the banner shows inside the copy ({banner})")
    check(wait_text(wd, "[data-test=no-entries]", "the empty table") == "No journal entries of yours yet.",
          "the send-back section has no entries yet")
    goto(wd, "/ledger/journal-entries/new", "journal-entry-form")
    settle(wd, "return $$('select[name=line_account] option').length > 2;", "the form's accounts")
    fill_entry(wd, "2026-01-31", "Accrued audit fee", [("6", 250, 0), ("2", 0, 250)])
    settle(wd, "return !$('[data-test=save-entry]').disabled;", "the save button to enable")
    click(wd, "[data-test=save-entry]")
    settle(wd, "return !!$('[data-view=journal-entries]');", "the journal list")
    goto(wd, "/settings/accountant-copy", "accountant-copy")
    settle(wd, "return $$('[data-test=accountant-entries] tbody tr').length === 1;", "the entry in the table")
    row = js(wd, "return $('[data-test=accountant-entries] tbody tr').textContent.replace(/\\s+/g, ' ');")
    check("Accrued audit fee" in row and "$250.00" in row, f"the entry is listed with its amount ({row})")
    type_into(wd, "[data-test=send-passphrase]", phrase)
    portal.choose(out("entries.quorchanges"))
    click(wd, "[data-test=send-back-button]")
    sent = wait_text(wd, "[data-test=send-result]", "the sealed entries", timeout=30)
    check(sent == f"Sealed ✓ {out('entries.quorchanges')} — 1 entry. The business imports it under Settings → "
          "Accountant's Copy.", f"the entries are sealed ({sent})")
    screenshot(wd, shots, "accountant-send-back", "accountant-copy")

    # Back in the business's books.
    open_companies(wd)
    business = next(r for r in company_rows(wd) if r["name"] == TEST_COMPANY and "Current" not in r["text"])
    check("Accountant's copy" not in business["text"], "the business is listed apart from the copy")
    before = registry()["active_id"]
    js(wd, "const r = $$('[data-test=company-list] .company-row').find(r => r.dataset.company === arguments[0]"
           " && !r.textContent.includes('Current'));"
           "byText('button', 'Switch to', r).click();", TEST_COMPANY)
    settle(wd, "return !!$('.confirm-box');", "the confirmation")
    confirm_and_restart(wd, "Switch & Restart", before)

    goto(wd, "/settings/accountant-copy", "accountant-copy")
    portal.choose(out("entries.quorchanges"))
    click(wd, "[data-test=choose-changes]")
    peek = wait_text(wd, "[data-test=changes-peek]", "the changes peek")
    check(peek is not None and peek.startswith(f"1 entry for {TEST_COMPANY}, sent "), f"the changes file is described ({peek})")
    type_into(wd, "[data-test=changes-passphrase]", phrase)
    click(wd, "[data-test=look-over]")
    entry = wait_text(wd, "[data-test=preview-entry]", "the preview", timeout=30)
    check(entry is not None and "Accrued audit fee" in entry and "$250.00" in entry, f"the preview shows the entry ({entry})")
    lines = js(wd, "return $$('[data-test=preview-entry] tbody tr').length;")
    check(lines == 2, f"the preview lists the entry's two lines ({lines})")
    check(text_of(wd, "[data-test=post-changes]") == "Post 1 entry", "the post button counts one entry")
    screenshot(wd, shots, "accountant-import-preview", "accountant-copy", scroll_to="[data-test=changes-import]")
    click(wd, "[data-test=post-changes]")
    check(wait_text(wd, "[data-test=changes-result]", "the posted note") == "Posted 1 entry from your accountant.",
          "the entry is posted")
    settle(wd, "return !!$('[data-test=already-imported]');", "the repeated preview")
    check(js(wd, "return $('[data-test=post-changes]').disabled;") is True, "the repeated preview keeps Post disabled")
    goto(wd, "/ledger/journal-entries", "journal-entries")
    settle(wd, "return $$('[data-test=entries-table] tbody tr').length > 0;", "the journal list")
    text = js(wd, "return $('[data-test=entries-table]').textContent;")
    check("From your accountant" in text, "the journal list shows the entry from the accountant")


def app_password(wd, shots):
    goto(wd, "/settings/password", "password-settings")
    check(wait_text(wd, "[data-test=password-state]", "the status") ==
          "Disabled - Anyone with access to this computer can open the app.", "the app password starts off")
    click(wd, "[data-test=open-enable]")
    type_into(wd, "[data-test=new-password]", "abc")
    type_into(wd, "[data-test=confirm-password]", "abd")
    js(wd, "$('[data-test=enable-password-form]').requestSubmit();")
    check(wait_text(wd, "[data-test=password-error]", "the length") == "Password must be at least 4 characters",
          "3 characters are refused before the mismatch")
    type_into(wd, "[data-test=new-password]", "open-sesame")
    type_into(wd, "[data-test=confirm-password]", "open-sesame")
    type_into(wd, "[data-test=password-hint]", "the cave")
    js(wd, "$('[data-test=enable-password-form]').requestSubmit();")
    check(wait_text(wd, "[data-test=password-state]", "enabled", contains="Enabled") ==
          "Enabled - Password required each time the app is opened.", "the app password is enabled")
    screenshot(wd, shots, "app-password", "password-settings")
    click(wd, "[data-test=lock-now]")
    check(wait_until("the lock screen", lambda: js(wd, "return !!$('[data-view=login]');"), 15) is True,
          "Lock Now shows the lock screen")
    type_into(wd, "#app-password", "open-sesame")
    js(wd, "$('.login-card button[type=submit]').click();")
    wait_until("the frame again", lambda: js(wd, "return !$('[data-view=login]') && !!$('#app main[data-route]');"), 15)
    goto(wd, "/settings/password", "password-settings")
    settle(wd, "return !!$('[data-test=open-change]');", "the change button")
    click(wd, "[data-test=open-change]")
    hint = wait_until("the stored hint in the change form",
                      lambda: js(wd, "const v = $('[data-test=password-hint]').value; return v === 'the cave' ? v : null;"), 10)
    check(hint == "the cave", f"the change form starts with the stored hint ({hint})")
    click_text(wd, "[data-test=change-password-form] button", "Cancel")
    click(wd, "[data-test=open-disable]")
    type_into(wd, "[data-test=current-password]", "open-sesame")
    js(wd, "$('[data-test=disable-password-form]').requestSubmit();")
    check(wait_text(wd, "[data-test=password-state]", "disabled", contains="Disabled") ==
          "Disabled - Anyone with access to this computer can open the app.", "the app password is disabled")


def damaged(wd, shots):
    """Skews an index of the stopped program's file, then repairs it from the screen."""
    db = active_db()
    wd.stop()
    con = sqlite3.connect(db)
    name, table, column = None, None, None
    for n, t, sql in con.execute("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"
                                 " AND sql NOT LIKE '%UNIQUE%' AND tbl_name = 'accounts'"):
        name, table = n, t
        break
    cols = [r[1] for r in con.execute(f"PRAGMA table_info({table})")]
    column = "name" if "name" in cols else cols[1]
    con.executescript("PRAGMA writable_schema = ON;"
                      f"UPDATE sqlite_master SET sql = 'CREATE INDEX {name} ON {table}({column})' WHERE name = '{name}';"
                      "PRAGMA writable_schema = OFF;")
    con.close()
    print(f"     skewed index {name} of {table} onto {column}")
    restart(wd)
    portal = state["portal"]
    goto(wd, "/settings/export", "export-backup")
    click(wd, "[data-test=run-check]")
    found = wait_text(wd, "[data-test=health-problems]", "the damage report", timeout=60)
    check(found is not None and found.startswith("SQLite reported ") and found.endswith("with this file."),
          f"the check reports the damage ({found})")
    check(js(wd, "return !!$('[data-test=repair-indexes]') && !!$('[data-test=rebuild]');") is True,
          "both repairs are offered")
    screenshot(wd, shots, "damaged-file", "export-backup", scroll_to="[data-test=database-health]")
    portal.choose(out("rebuilt.db"))
    click(wd, "[data-test=rebuild]")
    sentence = wait_text(wd, "[data-test=rebuild-sentence]", "the rebuild", timeout=60)
    check(sentence is not None and sentence.startswith("Rebuilt with nothing lost — ") and " records across " in sentence,
          f"the rebuild loses nothing ({sentence})")
    click(wd, "[data-test=repair-indexes]")
    check(wait_text(wd, "[data-test=health-ok]", "the repaired report", timeout=60) ==
          "No damage found. Your data file is sound.", "the index repair makes the file sound")
    check(js(wd, "return !$('[data-test=repair-indexes]') && !$('[data-test=rebuild]');") is True,
          "the repair sections are gone")


def scenario(wd, shots):
    state["binary"] = os.path.abspath(sys.argv[1])
    for part in (encryption, export_backup, companies, accountant, app_password, damaged):
        print(f"--- {part.__name__}")
        try:
            part(wd, shots)
        except HarnessError as e:
            check(False, f"{part.__name__}: {e}")
            restart(wd)
    errors = [e for e in (js(wd, "return window.__frameErrors || [];") or [])]
    print(f"     console errors of the last run: {errors[:5]}")


if __name__ == "__main__":
    sys.exit(main(scenario, __doc__, environment))
