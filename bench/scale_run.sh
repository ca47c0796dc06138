#!/usr/bin/env bash
# What a screen asks for at ten years of books, beside the same at a tenth of
# them and beside the trial balance, in one run: runs the benchmarks below one
# after another from a build folder made with -DQV_BUILD_BENCH=ON (it builds
# nothing), keeps their output, and prints one table of each figure at the
# small and the large size, the ratio it is judged by, its target and
# pass/fail.
#
#   bench_cash_flow_bench               books of 100,000 and 1,000,000 lines
#   bench_list_pages_bench              20,000 and 200,000 invoices (4,000 and
#                                       40,000 customers, 6,000 and 60,000 bills)
#   bench_register_pages_bench          20,000 and 200,000 bank register lines
#   bench_general_ledger_pages_bench    100,000 and 1,000,000 lines (two runs)
#   bench_reports_bench                 the statements on 1,000,000 lines only
#   bench_iif_import_bench              10,000 and 100,000 IIF blocks
#   bench_mapped_import_bench           10,000 and 100,000 CSV rows
#
# Usage: bench/scale_run.sh BUILD_DIR [quick]
#        bench/scale_run.sh --table LOG_DIR     (the table again from kept logs)
# The logs go to $QV_SCALE_LOGS, or a new folder under the temporary folder
# (its name is printed). The benchmarks keep their books under the temporary
# folder between runs (built on the first run: several minutes more).
# quick (or QV_SCALE_QUICK=1): the same sizes with fewer rounds (5 for the
# cash flow and the lists, 3 for the register) and 10 s of back-to-back
# searches instead of 30.
#
# Thresholds that the figures are judged by and that are not a ratio of two
# measured figures: "few ms" for a kept register page ($QV_SCALE_FEW_MS, 15),
# "flat" for a fixed period or a reply at ten times the history
# ($QV_SCALE_FLAT, 1.5x its tenth).
set -u

table_only=""
if [ "${1:-}" = "--table" ]; then
    table_only=1
    logs="${2:?usage: $0 --table LOG_DIR}"
else
    build="${1:?usage: $0 BUILD_DIR [quick]}"
    bin="$build/bench"
    quick="${QV_SCALE_QUICK:-}"
    [ "${2:-}" = "quick" ] && quick=1
    for b in cash_flow_bench list_pages_bench register_pages_bench general_ledger_pages_bench reports_bench \
             iif_import_bench mapped_import_bench; do
        if [ ! -x "$bin/bench_$b" ]; then
            echo "$bin/bench_$b is missing: build the folder with -DQV_BUILD_BENCH=ON first" >&2
            exit 2
        fi
    done
    logs="${QV_SCALE_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/quorvane-scale-run-XXXXXX")}"
    mkdir -p "$logs"
    : > "$logs/times.txt"
    if [ -n "$quick" ]; then
        rounds=5 register_rounds=3 hold=10
    else
        rounds=15 register_rounds=7 hold=30
    fi
    echo "logs in $logs${quick:+ (quick)}" >&2
    run_start=$(date +%s)
    # One benchmark: its output (stdout and stderr) to LOG.log, its time and
    # the load average at its end to times.txt.
    run() {
        local name=$1 t0 rc
        shift
        t0=$(date +%s)
        echo "$(date -u +%H:%M:%S) $name ..." >&2
        "$@" > "$logs/$name.log" 2>&1
        rc=$?
        echo "$name exit $rc, $(( $(date +%s) - t0 )) s, load $(cut -d' ' -f1-3 /proc/loadavg)" >> "$logs/times.txt"
        [ $rc -eq 0 ] || echo "$name failed (exit $rc): see $logs/$name.log" >&2
    }
    run cash_flow env QV_BENCH_ROUNDS=$rounds "$bin/bench_cash_flow_bench"
    run gl_small env QV_BENCH_GL_ENTRIES=30000 "$bin/bench_general_ledger_pages_bench"
    run gl_large "$bin/bench_general_ledger_pages_bench"
    run statements env QV_BENCH_STATEMENTS_ONLY=1 QV_BENCH_WARM_CALLS=$rounds "$bin/bench_reports_bench"
    run list_pages env QV_BENCH_SMALL=20000 QV_BENCH_LARGE=200000 QV_BENCH_ROUNDS=$rounds \
        "$bin/bench_list_pages_bench"
    run register env QV_BENCH_SMALL=20000 QV_BENCH_LARGE=200000 QV_BENCH_ROUNDS=$register_rounds \
        QV_BENCH_HOLD_SECONDS=$hold "$bin/bench_register_pages_bench"
    run iif "$bin/bench_iif_import_bench" 10000 100000
    run mapped "$bin/bench_mapped_import_bench" 10000 100000
    echo "whole run $(( $(date +%s) - run_start )) s, load at its end $(cut -d' ' -f1-3 /proc/loadavg)" \
        >> "$logs/times.txt"
fi

QV_SCALE_FEW_MS="${QV_SCALE_FEW_MS:-15}" QV_SCALE_FLAT="${QV_SCALE_FLAT:-1.5}" python3 - "$logs" <<'PY'
import os, re, sys

logs = sys.argv[1]
few_ms = float(os.environ["QV_SCALE_FEW_MS"])
flat = float(os.environ["QV_SCALE_FLAT"])
NUM = r"(-?[\d.]+)"


def read(name):
    try:
        with open(os.path.join(logs, name + ".log"), encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def sections(lines, titles):
    """The lines under each title (a line equal to it) until the next title."""
    out, cur = {}, None
    for line in lines:
        if line.strip() in titles:
            cur = line.strip()
            out[cur] = []
        elif cur is not None:
            out[cur].append(line)
    return out


def rows_of(lines, columns, rest=None):
    """Rows "name  n1 n2 ...  rest" of a table: name -> its `columns` numbers
    (a number may end in "x"); `rest`, when given, gets name -> what follows."""
    pat = re.compile(r"^(\S.*)\s+" + r"\s+".join([NUM + "x?"] * columns) + r"(?:\s(.*))?$")
    out = {}
    for line in lines:
        m = pat.match(line)
        if m:
            name = m.group(1).strip()
            out[name] = [float(v) for v in m.groups()[1:-1]]
            if rest is not None:
                rest[name] = m.group(columns + 2) or ""
    return out


def rows_column(rest):
    """name -> (small rows, large rows) from the "(s / l rows)" column."""
    out = {}
    for name, text in rest.items():
        m = re.search(r"\((\d+) / (\d+) rows\)", text)
        if m:
            out[name] = (int(m.group(1)), int(m.group(2)))
    return out


table = []  # item, figure, small, large, ratio, target, verdict


def add(item, figure, small, large, ratio, target, ok):
    verdict = "n/a" if ok is None else ("pass" if ok else "FAIL")
    table.append((item, figure, small, large, ratio, target, verdict))


def ms(v):
    return "—" if v is None else ("%.2f" % v if v < 100 else "%.0f" % v)


def x(v):
    return "—" if v is None else "%.2fx" % v


def missing(item, what):
    add(item, what + ": not in the logs", "—", "—", "—", "—", False)


# The trial balance and the cash flow (small warm, large warm columns).
cf = rows_of(read("cash_flow"), 6)
tb_cf = cf.get("trial balance")
if tb_cf:
    add("ref", "trial balance, cash-flow run (ms)", ms(tb_cf[1]), ms(tb_cf[3]), x(tb_cf[3] / tb_cf[1]), "reference",
        None)
c24, c25 = cf.get("cash flow 2024"), cf.get("cash flow 2,500 entries")
if tb_cf and c24 and c25:
    r = c24[3] / tb_cf[3]
    add("1", "cash flow 2024 (ms) ÷ TB", ms(c24[1]), ms(c24[3]), x(r), "≤2× TB", r <= 2)
    r = c25[3] / c25[1]
    add("1", "cash flow, 2,500 entries (ms), large ÷ small", ms(c25[1]), ms(c25[3]), x(r),
        "flat ≤%gx" % flat, r <= flat)
else:
    missing("1", "cash flow")

# The lists: the "after" table of the list benchmark (and "before" for what was).
lp = sections(read("list_pages"), {"before", "after"})
after_rest, before_rest = {}, {}
after, before = rows_of(lp.get("after", []), 5, after_rest), rows_of(lp.get("before", []), 5, before_rest)
after_rows, before_rows = rows_column(after_rest), rows_column(before_rest)


def growth(item, name, figure, target_x=2.0):
    f = after.get(name)
    if not f:
        missing(item, name)
        return
    r = f[3] / f[1]
    add(item, figure, ms(f[1]), ms(f[3]), x(r), "≤%gx its tenth" % target_x, r <= target_x)


def reply(item, figure, name, was=None):
    got = after_rows.get(name)
    if not got:
        missing(item, name)
        return
    s, l = got
    r = l / s
    target = "flat ≤%gx" % flat
    if was and before_rows.get(was):
        target += " (was %.1f MB)" % (before_rows[was][1] / 1e6)
    add(item, figure, str(s), str(l), x(r), target, r <= flat)
    f = after.get(name)
    if f:
        add(item, figure.replace("bytes", "ms"), ms(f[1]), ms(f[3]), x(f[3] / f[1]), "shown", None)


reply("2", "bell, four calls (reply bytes)", "bell, dispatch (bytes)", "bell, dispatch (bytes)")
f = after.get("bell: the two counts")
if f:
    add("2", "bell: the two counts (ms)", ms(f[1]), ms(f[3]), x(f[3] / f[1]), "shown", None)
reply("2", "customer choice, first 20 (reply bytes)", "choice, first 20 (bytes)", "choice, all active (bytes)")
reply("2", "customer choice, typed (reply bytes)", 'choice, "Customer 12" (bytes)')
for name in ("active customers page 1", "active customers page 15", "unpaid bills page 1", "unpaid bills page 15"):
    growth("3", name, name + " (ms)")

# The register.
reg = read("register")
kept = {int(m.group(1)): (float(m.group(2)), float(m.group(3)))
        for m in (re.match(r"^(\d+) lines: \d+ kept lines, " + NUM + r" bytes a kept line; a journal line " + NUM,
                           line) for line in reg) if m}
held = {int(m.group(1)): (float(m.group(2)), float(m.group(3)))
        for m in (re.match(r"^(\d+) lines: kept lines held in the background in " + NUM +
                           r" ms; \d+ date pages meanwhile, median " + NUM, line) for line in reg) if m}
holds = {(int(m.group(1)), m.group(2)): (m.group(3) == "held", float(m.group(4)), int(m.group(5)),
                                         int(m.group(6)), float(m.group(7)))
         for m in (re.match(r"^(\d+) lines, searches back to back, (before|after): (held|NOT held) in " + NUM +
                            r" ms \(held through entry (\d+) of (\d+)\), \d+ searches meanwhile, median " + NUM,
                            line) for line in reg) if m}
hold = {n: h for (n, way), h in holds.items() if way == "after"}
worst_held = {int(m.group(1)): float(m.group(2))
              for m in (re.match(r"^(\d+) lines: kept lines held .* worst " + NUM + " ms", line) for line in reg) if m}
sizes = sorted(kept)
if len(sizes) == 2:
    (sk, sj), (lk, lj) = kept[sizes[0]], kept[sizes[1]]
    add("4", "bytes a kept line, ÷ a journal line's", "%.0f / %.0f" % (sk, sj), "%.0f / %.0f" % (lk, lj),
        x(lk / lj), "≤1× the journal line", lk <= lj)
else:
    missing("4", "kept line bytes")
rt = sections(reg, {"the register's own order", "while half held, before (the one pass)",
                    "while half held, after (held lines and the rest)", "before (the one pass)",
                    "after (the kept keys)"})
own = rows_of(rt.get("the register's own order", []), 6)
kept_pages = rows_of(rt.get("after (the kept keys)", []), 6)
half_after = rows_of(rt.get("while half held, after (held lines and the rest)", []), 6)
half_before = rows_of(rt.get("while half held, before (the one pass)", []), 6)
if kept_pages:
    pages = {n: f for n, f in kept_pages.items() if not n.endswith(", all")}
    worst = max(pages, key=lambda n: pages[n][3])
    add("4", "kept searched/reordered pages, worst (%s, ms)" % worst, ms(pages[worst][1]), ms(pages[worst][3]),
        x(pages[worst][3] / pages[worst][1]), "few ms (≤%g)" % few_ms, pages[worst][3] <= few_ms)
    s = kept_pages.get('search "vendor 1"')
    if s and worst != 'search "vendor 1"':
        add("4", 'kept search "vendor 1" page (ms)', ms(s[1]), ms(s[3]), x(s[3] / s[1]), "few ms (≤%g)" % few_ms,
            s[3] <= few_ms)
else:
    missing("4", "kept register pages")
whole = kept_pages.get('search "vendor 1", all')
if whole:
    add("4", 'kept search "vendor 1", every match (ms)', ms(whole[1]), ms(whole[3]), x(whole[3] / whole[1]),
        "shown", None)
# While partly kept, a page reads the kept lines (a few ms) and the lines not
# yet kept the long way: it is judged against the one pass's figure for the
# same page times the share of the account's entries not yet kept, plus the
# few ms of the kept lines' read.
half_share = {int(m.group(1)): 1.0 - int(m.group(2)) / max(int(m.group(3)), 1)
              for m in (re.match(r"^(\d+) lines: half held: through entry (\d+) of (\d+)", line) for line in reg) if m}
if half_after:
    half_pages = {n: f for n, f in half_after.items() if not n.endswith(", all")}
    worst = max(half_pages, key=lambda n: half_pages[n][3])
    was = half_before.get(worst)
    share = half_share.get(max(half_share)) if half_share else None
    if was and share is not None:
        bound = was[3] * share + few_ms
        add("4", "while half kept, worst page (%s, ms)" % worst, ms(half_pages[worst][1]), ms(half_pages[worst][3]),
            x(half_pages[worst][3] / was[3]) + " pass",
            "≤ one pass × %.0f%% not kept + %g (%s of %s)" % (100 * share, few_ms, ms(bound), ms(was[3])),
            half_pages[worst][3] <= bound)
    else:
        missing("4", "pages while half kept")
if len(held) == 2:
    (s_total, s_med), (l_total, l_med) = held[sizes[0]], held[sizes[1]]
    date = own.get("date page, newest")
    add("4", "date page while keeping, median (ms)", ms(s_med), ms(l_med),
        x(l_med / date[3]) + " date pg" if date else "—", "few ms (≤%g)" % few_ms, l_med <= few_ms)
    if len(worst_held) == 2:
        add("4", "date page while keeping, worst (ms)", ms(worst_held[sizes[0]]), ms(worst_held[sizes[1]]),
            x(worst_held[sizes[1]] / worst_held[sizes[0]]), "shown", None)
    add("4", "keeping with a date page every 20 ms (s)", "%.1f" % (s_total / 1e3), "%.1f" % (l_total / 1e3),
        x(l_total / s_total), "shown", None)
if len(hold) == 2:
    s, l = hold[sizes[0]], hold[sizes[1]]
    def held_text(h):
        return ("kept in %.1f s" % (h[1] / 1e3)) if h[0] else ("%d of %d" % (h[2], h[3]))
    add("4", "keeping under back-to-back searches", held_text(s), held_text(l),
        "%.0f%%" % (100.0 * (l[3] if l[0] else l[2]) / max(l[3], 1)), "kept whole in the time", l[0])
    sb, lb = holds.get((sizes[0], "before")), holds.get((sizes[1], "before"))
    add("4", "a search during that keeping, median (ms)", ms(s[4]), ms(l[4]), x(l[4] / s[4]),
        "shown" + (" (one pass: %s / %s)" % (ms(sb[4]), ms(lb[4])) if sb and lb else ""), None)
elif reg:
    missing("4", "keeping under searches")

# The general ledger beside the trial balance (best of 15 in turns).
def gl(name):
    for line in read(name):
        m = re.match(r"^in turns, best of \d+: trial balance " + NUM + r" ms, June page of 2,000 " + NUM +
                     r" ms \(.*\), whole June " + NUM + r" ms \(.*\), whole March 2019 " + NUM, line)
        if m:
            year = re.search(r"2024 page of 2,000 " + NUM + r" ms", line)
            return [float(v) for v in m.groups()] + ([float(year.group(1))] if year else [])
    return None


gs, gll = gl("gl_small"), gl("gl_large")
if gs and gll:
    add("ref", "trial balance, ledger run (ms)", ms(gs[0]), ms(gll[0]), x(gll[0] / gs[0]), "reference", None)
    for k, figure in ((1, "GL June 2024, 2,000-line page"), (2, "GL whole June 2024"), (3, "GL whole March 2019")):
        r = gll[k] / gll[0]
        add("5", figure + " (ms) ÷ TB", ms(gs[k]), ms(gll[k]), x(r), "≤2× TB", r <= 2)
    if len(gs) > 4 and len(gll) > 4:
        r = gll[4] / gll[0]
        add("5", "GL 2024, 2,000-line page (ms) ÷ TB", ms(gs[4]), ms(gll[4]), x(r), "≤2× TB", r <= 2)
else:
    missing("5", "general ledger")

# Cash basis against accrual (the statements on the large book only).
stm = {}
for line in read("statements"):
    m = re.match(r"^(\S+)\s+(\{.*?\})\s+" + NUM + r"\s+" + NUM + r"(.*)$", line)
    if m and not m.group(5).strip():
        stm[(m.group(1), m.group(2))] = float(m.group(4))
year = '"startDate":"2024-01-01","endDate":"2024-12-31"'
for cmd, what in (("get_profit_loss", "P&L 2024"), ("get_profit_loss_by_location", "P&L by location 2024")):
    acc, cash = stm.get((cmd, "{%s}" % year)), stm.get((cmd, '{%s,"basis":"cash"}' % year))
    if acc and cash:
        add("5", "cash-basis %s (ms) ÷ accrual" % what, "—", "%s / %s" % (ms(cash), ms(acc)), x(cash / acc),
            "≤2× accrual", cash / acc <= 2)
    else:
        missing("5", "cash-basis " + what)

# The invoice page after a long absence (statuses at read time, marks after).
first, again = after.get("first invoice list"), after.get("invoice list again")
was = before.get("list again, marks in it")
if first and again:
    r = first[3] / first[1]
    add("6", "first invoice page after a long absence (ms)", ms(first[1]), ms(first[3]), x(r),
        "≤2x its tenth" + (" (marks in it: %s)" % ms(was[3]) if was else ""), r <= 2)
    r = again[3] / again[1]
    add("6", "the next pages, marks going on (ms)", ms(again[1]), ms(again[3]), x(r), "≤2x its tenth", r <= 2)
else:
    missing("6", "invoice list")

# The imports.
iif, cur = {}, None
for line in read("iif"):
    m = re.match(r"^(\d+) blocks", line)
    if m:
        cur = int(m.group(1))
        iif[cur] = {}
        continue
    if cur is None:
        continue
    m = re.match(r"^\s+preview_iif_import \(warm\)\s+" + NUM + " s", line)
    if m:
        iif[cur]["preview"] = float(m.group(1))
    m = re.match(r"^\s+run_iif_import \(fresh\)\s+" + NUM + " s", line)
    if m:
        iif[cur]["run"] = float(m.group(1))
    m = re.search(r"the import at " + NUM + r" of its rate; the run " + NUM + "x the warm preview", line)
    if m:
        iif[cur]["share"], iif[cur]["times"] = float(m.group(1)), float(m.group(2))
isz = sorted(iif)
if len(isz) == 2 and all(k in iif[n] for n in isz for k in ("run", "share", "times")):
    s, l = iif[isz[0]], iif[isz[1]]
    add("7", "IIF run ÷ warm preview (%d / %d blocks)" % (isz[0], isz[1]), x(s["times"]), x(l["times"]),
        x(l["times"]), "≤5× preview", l["times"] <= 5)
    add("7", "IIF run's share of SQLite's insert rate", "%.2f" % s["share"], "%.2f" % l["share"],
        "%.2f" % l["share"], "≥0.25", l["share"] >= 0.25)
    add("7", "IIF run (s)", "%.2f" % s["run"], "%.2f" % l["run"], x(l["run"] / s["run"]), "shown", None)
else:
    missing("7", "IIF import")
mapped, cur, label = {}, None, None
for line in read("mapped"):
    m = re.match(r"^(\d+) rows, company", line)
    if m:
        cur = int(m.group(1))
        mapped[cur] = {}
        continue
    if cur is None:
        continue
    m = re.match(r"^  (\S.*?)\s{2,}" + NUM + " s  peak", line)
    if m:
        label = m.group(1).strip()
        mapped[cur].setdefault(label, {})["s"] = float(m.group(2))
        continue
    m = re.search(r"the import at " + NUM + " of its rate", line)
    if m and label:
        mapped[cur].setdefault(label, {})["share"] = float(m.group(1))
msz = sorted(mapped)
if len(msz) == 2:
    for kind in ("customers", "products", "invoices"):
        s, l = mapped[msz[0]].get(kind, {}), mapped[msz[1]].get(kind, {})
        if "share" in s and "share" in l:
            add("7", "mapped %s: share of SQLite's rate (%d / %d rows)" % (kind, msz[0], msz[1]),
                "%.2f (%.2f s)" % (s["share"], s["s"]), "%.2f (%.2f s)" % (l["share"], l["s"]), "%.2f" % l["share"],
                "≥0.25", l["share"] >= 0.25)
        else:
            missing("7", "mapped " + kind)
else:
    missing("7", "mapped import")

heads = ("item", "figure", "small", "large", "ratio", "target", "")
widths = [max(len(str(r[i])) for r in table + [heads]) for i in range(7)]
print("  ".join(h.ljust(w) for h, w in zip(heads, widths)).rstrip())
for r in table:
    print("  ".join(str(v).ljust(w) for v, w in zip(r, widths)).rstrip())
fails = sum(1 for r in table if r[6] == "FAIL")
judged = sum(1 for r in table if r[6] in ("pass", "FAIL"))
print("\n%d of %d judged figures pass; logs in %s" % (judged - fails, judged, logs))
try:
    with open(os.path.join(logs, "times.txt")) as f:
        print(f.read().rstrip())
except OSError:
    pass
sys.exit(1 if fails else 0)
PY
