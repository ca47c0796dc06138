"""Start-up benchmark: time from starting `quorvane` to the first frame drawn
with the front end mounted, under a private Xvfb.

    python3 bench/startup_paint.py [PATH_TO_QUORVANE] [RUNS]

Each run starts the program through WebKitWebDriver (the only way to read the
page's clock from outside) and reads the page's "quorvane:first-paint" mark.
Two figures per run:

- "from driver": the clock starts just before the driver is asked to launch
  the program, so it includes the driver's own work and is an upper bound;
- "from exec": the clock starts when the driver created the program's process
  (its start time in /proc/<pid>/stat; the exec follows at once), which is
  what a user starting the program waits for. The kernel keeps that time in
  clock ticks (10 ms) and rounds it down, so this figure can be up to one tick
  high, and the driver's share printed per run can show a few ms below zero.

The first run uses a fresh data directory (first start: the company is
created); later runs reuse it. Goals: a first start under 1000 ms,
later starts under 700 ms.
"""
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import Sandbox, WebDriver, Xvfb, wait_until  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

MARK = ("const m = performance.getEntriesByName('quorvane:first-paint')[0];"
        "return m ? performance.timeOrigin + m.startTime : null;")


def _stat_fields(pid):
    """The fields of /proc/<pid>/stat after the command name (field 3 on)."""
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    return text[text.rindex(")") + 2:].split()


def program_pid(driver_pid, binary):
    """The process of `binary` the driver started (a child of the driver)."""
    name = os.path.basename(binary)[:15]  # the kernel keeps 15 characters of it
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                comm = f.read().strip()
            if comm == name and int(_stat_fields(entry)[1]) == driver_pid:
                return int(entry)
        except (OSError, IndexError, ValueError):
            continue  # ended, or not readable: not ours
    raise RuntimeError(f"no {name} process under WebKitWebDriver ({driver_pid})")


def process_start_ms(pid):
    """When `pid` started, in ms of the wall clock: its start in clock ticks
    since boot (field 22), against the boot-time clock now."""
    ticks = int(_stat_fields(pid)[19])
    since_start = time.clock_gettime(time.CLOCK_BOOTTIME) - ticks / CLOCK_TICKS
    return (time.time() - since_start) * 1000.0


def summary(label, values):
    later = values[1:] or values
    return (f"{label}: first start {values[0]:.1f} ms, later starts median {statistics.median(later):.1f} ms"
            f" (min {min(later):.1f}, max {max(later):.1f})")


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/src/shell/quorvane"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sandbox = Sandbox()
    xvfb = Xvfb()
    from_driver = []
    from_exec = []
    try:
        env = sandbox.env(xvfb.display)
        for i in range(runs):
            driver = WebDriver(env)
            try:
                t0 = time.time() * 1000.0
                driver.start(binary)
                started = process_start_ms(program_pid(driver.proc.pid, binary))
                painted = wait_until("the first-paint mark", lambda: driver.execute(MARK), 15)
                from_driver.append(painted - t0)
                from_exec.append(painted - started)
                print(f"run {i + 1}: from driver {painted - t0:7.1f} ms, from exec {painted - started:7.1f} ms"
                      f" (driver's launch {started - t0:5.1f} ms, in 10 ms ticks){'  (first start)' if i == 0 else ''}", flush=True)
            finally:
                driver.close()
    finally:
        xvfb.close()
        sandbox.close()
    print(summary("start to first paint, from driver (upper bound)", from_driver))
    print(summary("start to first paint, from exec (the program's own start)", from_exec) + "; goals: first start < 1000 ms, later starts < 700 ms")
    return 0 if max(from_driver) < 1000.0 else 1


if __name__ == "__main__":
    sys.exit(main())
