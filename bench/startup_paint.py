"""Start-up benchmark: time from starting `quorvane` to the first frame drawn
with the front end mounted, under a private Xvfb.

    python3 bench/startup_paint.py [PATH_TO_QUORVANE] [RUNS]

Each run starts the program through WebKitWebDriver (the only way to read the
page's clock from outside) and reads the page's "quorvane:first-paint" mark. The
clock starts just before the driver is asked to launch the program, so the
figure includes the driver's launch and is an upper bound. The first run uses
a fresh data directory (first start: the company is created); later runs reuse
it. Goal: under 1000 ms.
"""
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import Sandbox, WebDriver, Xvfb, wait_until  # noqa: E402

MARK = ("const m = performance.getEntriesByName('quorvane:first-paint')[0];"
        "return m ? performance.timeOrigin + m.startTime : null;")


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/src/shell/quorvane"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sandbox = Sandbox()
    xvfb = Xvfb()
    times = []
    try:
        env = sandbox.env(xvfb.display)
        for i in range(runs):
            driver = WebDriver(env)
            try:
                t0 = time.time() * 1000.0
                driver.start(binary)
                painted = wait_until("the first-paint mark", lambda: driver.execute(MARK), 15)
                times.append(painted - t0)
                print(f"run {i + 1}: {painted - t0:7.1f} ms{'  (first start)' if i == 0 else ''}", flush=True)
            finally:
                driver.close()
    finally:
        xvfb.close()
        sandbox.close()
    later = times[1:] or times
    print(f"start to first paint: first start {times[0]:.1f} ms, later starts median {statistics.median(later):.1f} ms"
          f" (min {min(later):.1f}, max {max(later):.1f}); goal < 1000 ms")
    return 0 if max(times) < 1000.0 else 1


if __name__ == "__main__":
    sys.exit(main())
