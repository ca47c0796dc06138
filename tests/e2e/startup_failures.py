"""Start-up failures of the desktop program stop it with their texts and touch
nothing else. Needs no display: the program stops before it opens a window.

    python3 startup_failures.py PATH_TO_QUORVANE
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Checks, Sandbox  # noqa: E402

check = Checks()


def snapshot(root):
    """Every path below root with its size and modification time."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            p = os.path.join(dirpath, name)
            st = os.lstat(p)
            out[os.path.relpath(p, root)] = (st.st_size, st.st_mtime_ns)
    return out


def start(binary, env):
    try:
        return subprocess.run([binary], env=env, capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired as e:
        return subprocess.CompletedProcess(e.cmd, -1, e.stdout or "", (e.stderr or "") + "\n(timed out)")


def main():
    if len(sys.argv) != 2:
        print("usage: startup_failures.py PATH_TO_QUORVANE", file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])

    # The data directory cannot be created: its parent is a plain file.
    sb = Sandbox()
    try:
        blocker = os.path.join(sb.root, "blocker")
        with open(blocker, "w") as f:
            f.write("not a folder")
        env = sb.env()
        env["XDG_DATA_HOME"] = os.path.join(blocker, "data")
        before = snapshot(sb.root)
        r = start(binary, env)
        check(r.returncode not in (0, -1), f"an uncreatable data dir stops the program (status {r.returncode})")
        check(r.stderr.startswith("Failed to create app data dir: ") and "(os error 20)" in r.stderr,
              f"... with \"Failed to create app data dir: {{os error}}\" ({r.stderr.strip()!r})")
        check(snapshot(sb.root) == before, "... and nothing else is touched")
    finally:
        sb.close()

    # The company folder cannot be created: "companies" is a plain file.
    sb = Sandbox()
    try:
        data_dir = os.path.join(sb.data_home, "quorvane")
        os.makedirs(data_dir)
        with open(os.path.join(data_dir, "companies"), "w") as f:
            f.write("not a folder")
        before = snapshot(sb.root)
        r = start(binary, sb.env())
        check(r.returncode not in (0, -1), f"an uncreatable company folder stops the program (status {r.returncode})")
        check(r.stderr.startswith("Failed to initialize company registry: "),
              f"... with \"Failed to initialize company registry: {{error}}\" ({r.stderr.strip()!r})")
        check(not os.path.exists(os.path.join(data_dir, "companies.json")), "... no registry is written")
        check(snapshot(sb.root) == before, "... and nothing else is touched")
    finally:
        sb.close()

    # No display: the company is set up, then the shell cannot start.
    sb = Sandbox()
    try:
        r = start(binary, sb.env(display=None))
        check(r.returncode not in (0, -1) and r.stderr.startswith("error while running the application: "),
              f"without a display the program stops with its text ({r.stderr.strip()!r})")
        # A second start with a valid registry opens the same company and
        # leaves the registry as it was.
        data_dir = os.path.join(sb.data_home, "quorvane")
        registry = os.path.join(data_dir, "companies.json")
        before = snapshot(data_dir)
        start(binary, sb.env(display=None))
        check(os.path.isfile(registry) and snapshot(data_dir) == before,
              "a second start keeps the registry and the company folder unchanged")
    finally:
        sb.close()

    return check.report()


if __name__ == "__main__":
    sys.exit(main())
