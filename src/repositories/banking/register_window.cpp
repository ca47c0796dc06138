/*
 * Answers questions about an account's register (where a page lies, what balance precedes a day,
 * how many lines there are) by adding up stored month and day totals. The usual path is to check
 * that the totals are ready and hold no orphans, add whole months, then add the days of the one
 * month where the answer falls. Results are nested: an error is a database failure, while an empty
 * optional tells the caller to read the lines instead. Cents and rests are summed separately
 * throughout, so the integer part stays exact.
 */
#include "repositories/banking/register_window.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "db/connection.hpp"
#include "db/derived_objects.hpp"
#include "db/ledger_totals.hpp"
#include "db/posted_lines.hpp"

namespace qv::repo {

namespace {

// One month's or one day's totals of the account.
struct WindowPeriod {
    std::string key;  // "YYYY-MM" or the entry date
    std::int64_t lines = 0;
    std::int64_t cents = 0;  // debit minus credit, whole cents
    double rest = 0.0;       // debit minus credit beyond the cents
};

// The month and day queries here all select in this order: key, line count, debit minus credit in
// cents, debit minus credit in rests.
WindowPeriod read_window_period(db::Stmt& st) {
    return WindowPeriod{st.get_text(0), st.get_int64(1), st.get_int64(2), st.get_double(3)};
}

// Where one position falls: its day, the lines of that day before it, and
// the totals of every line on earlier days.
struct WindowPlace {
    std::string day;
    std::int64_t before_in_day = 0;
    std::int64_t cents_before = 0;
    double rest_before = 0.0;
};

// The smallest text above every text that starts with `prefix` (its last
// byte raised by one); none when that byte can't be raised.
std::optional<std::string> window_prefix_end(std::string prefix) {
    // Compared as unsigned char because plain char may be signed, and then would not equal 0xFF.
    if (prefix.empty() || static_cast<unsigned char>(prefix.back()) == 0xFF) return std::nullopt;
    // The result is an exclusive upper bound for text comparison, not a real month: "2024-12"
    // gives "2024-13", which sorts above "2024-12-31", and "2024-09" gives "2024-0:", as ':'
    // follows '9' in ASCII.
    prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

// Finds position `pos` (0 <= pos < the months' line count) by walking the
// months, then the days of its month. None when the day rows don't add up to
// their month (the caller falls back to the lines).
DbResult<std::optional<WindowPlace>> place_of_position(db::Connection& conn, std::int64_t account,
                                                           const std::vector<WindowPeriod>& months, std::int64_t pos) {
    WindowPlace place;
    std::int64_t seen = 0;
    const WindowPeriod* month = nullptr;
    for (const auto& m : months) {
        // With months of 3 and 5 lines, position 4 is not below 3, so the first month is added to
        // the totals and seen becomes 3; 4 is below 8, so the second month holds it. If that
        // month's days have 1 and 4 lines, the first day is passed as well, seen becomes 4, and
        // the position is the second day's first line, with before_in_day 0.
        if (pos < seen + m.lines) {
            month = &m;
            break;
        }
        seen += m.lines;
        place.cents_before += m.cents;
        place.rest_before += m.rest;
    }
    if (!month) return std::optional<WindowPlace>{};
    const auto end = window_prefix_end(month->key);
    if (!end) return std::optional<WindowPlace>{};
    auto days = conn.query_all(
        "SELECT entry_date, line_count, debit_cents - credit_cents, debit_rest - credit_rest FROM "
        "qv_perf_ledger_day_totals WHERE entry_date >= ?2 AND entry_date < ?3 AND account_id = ?1 ORDER BY entry_date",
        read_window_period, account, month->key, *end);
    if (!days) return std::unexpected(days.error());
    // seen and the running totals carry on from the month walk, so they cover the account's whole
    // history before the day found, not just this month.
    for (const auto& d : *days) {
        if (pos < seen + d.lines) {
            place.day = d.key;
            place.before_in_day = pos - seen;
            return std::optional<WindowPlace>(std::move(place));
        }
        seen += d.lines;
        place.cents_before += d.cents;
        place.rest_before += d.rest;
    }
    return std::optional<WindowPlace>{};
}

// True when the totals count lines of the account under the day '' (lines
// whose entry row is missing): they can't place the account's lines then.
DbResult<bool> totals_hold_orphans(db::Connection& conn, std::int64_t account) {
    return conn.query_row(
        "SELECT EXISTS (SELECT 1 FROM qv_perf_ledger_day_totals WHERE entry_date = '' AND account_id = ?1)",
        [](db::Stmt& st) { return st.get_int64(0) != 0; }, account);
}

}  // namespace

DbResult<std::optional<RegisterWindow>> locate_register_window(db::Connection& conn, std::int64_t ledger_account_id,
                                                                   std::int64_t limit, std::int64_t offset) {
    if (!db::ledger_totals_ready(conn)) return std::optional<RegisterWindow>{};
    auto orphans = totals_hold_orphans(conn, ledger_account_id);
    if (!orphans) return std::unexpected(orphans.error());
    if (*orphans) return std::optional<RegisterWindow>{};

    auto months = conn.query_all(
        "SELECT month, line_count, debit_cents - credit_cents, debit_rest - credit_rest FROM "
        "qv_perf_ledger_month_totals WHERE account_id = ?1 ORDER BY month",
        read_window_period, ledger_account_id);
    if (!months) return std::unexpected(months.error());

    RegisterWindow w;
    for (const auto& m : *months) w.line_count += m.lines;
    // With 100 lines, offset 10 and limit 25, newest_end is 90 and oldest is 65, so the page holds
    // positions 65 to 89. With offset 80, newest_end is 20, oldest stops at 0 and the page has 20
    // lines.
    const std::int64_t newest_end = w.line_count - std::max<std::int64_t>(offset, 0);  // one past the page
    // An account without lines, or an offset past the oldest one, is an answer and not a refusal:
    // the window goes back with take 0 and the true line_count, so the caller need not fall back
    // to the lines.
    if (newest_end <= 0) return std::optional<RegisterWindow>(std::move(w));
    const std::int64_t oldest = limit > 0 ? std::max<std::int64_t>(0, newest_end - limit) : 0;

    auto first = place_of_position(conn, ledger_account_id, *months, oldest);
    if (!first) return std::unexpected(first.error());
    // newest_end is one past the page, hence the minus one. Both positions lie from 0 to below
    // line_count, as place_of_position requires.
    auto last = place_of_position(conn, ledger_account_id, *months, newest_end - 1);
    if (!last) return std::unexpected(last.error());
    if (!*first || !*last) return std::optional<RegisterWindow>{};

    w.take = newest_end - oldest;
    w.first_day = std::move((*first)->day);
    w.last_day = std::move((*last)->day);
    // The opening stops where first_day begins, so a running balance has to take in these skipped
    // lines before it reaches the page's first line.
    w.skip = (*first)->before_in_day;
    w.opening_cents = (*first)->cents_before;
    w.opening_rest = (*first)->rest_before;
    // There is no account condition, since the cost covers the whole company. TOTAL returns a
    // floating-point number, and 0.0 instead of NULL when no row matches, which is why the value
    // is read as a double and cast. substr cuts each day to its "YYYY-MM".
    auto span = conn.query_row("SELECT TOTAL(line_count) FROM qv_perf_ledger_month_totals WHERE month >= "
                               "substr(?1, 1, 7) AND month <= substr(?2, 1, 7)",
                               [](db::Stmt& st) { return static_cast<std::int64_t>(st.get_double(0)); }, w.first_day,
                               w.last_day);
    if (!span) return std::unexpected(span.error());
    w.company_lines_in_span = *span;
    return std::optional<RegisterWindow>(std::move(w));
}

DbResult<std::optional<std::vector<RegisterOpening>>> register_openings_before(db::Connection& conn,
                                                                               std::int64_t ledger_account_id,
                                                                               const std::vector<std::string>& days) {
    using Openings = std::optional<std::vector<RegisterOpening>>;
    if (!db::ledger_totals_ready(conn)) return Openings{};
    auto orphans = totals_hold_orphans(conn, ledger_account_id);
    if (!orphans) return std::unexpected(orphans.error());
    if (*orphans) return Openings{};
    auto months = conn.query_all(
        "SELECT month, line_count, debit_cents - credit_cents, debit_rest - credit_rest FROM "
        "qv_perf_ledger_month_totals WHERE account_id = ?1 ORDER BY month",
        read_window_period, ledger_account_id);
    if (!months) return std::unexpected(months.error());
    // Each month's days, read when a day of it is first asked for.
    std::map<std::string, std::vector<WindowPeriod>> month_days;
    std::vector<RegisterOpening> out;
    out.reserve(days.size());
    for (const auto& day : days) {
        // A day too short to hold a month makes the whole call answer none, not just that day's
        // entry.
        if (day.size() < 7) return Openings{};
        const std::string month = day.substr(0, 7);
        RegisterOpening o;
        // Added in the order register_opening_before adds them.
        for (const auto& m : *months) {
            // Both lists are sorted by key, so the walk can stop at the first one not earlier. For
            // "2024-03-15" this adds the months up to "2024-02", and the day loop below adds
            // "2024-03-01" to "2024-03-14".
            if (m.key >= month) break;
            o.cents += m.cents;
            o.rest += m.rest;
        }
        auto at = month_days.find(month);
        // A month without day rows is cached too, as an empty list, so it is not queried again.
        if (at == month_days.end()) {
            const auto end = window_prefix_end(month);
            if (!end) return Openings{};
            auto read = conn.query_all(
                "SELECT entry_date, line_count, debit_cents - credit_cents, debit_rest - credit_rest FROM "
                "qv_perf_ledger_day_totals WHERE entry_date >= ?2 AND entry_date < ?3 AND account_id = ?1 ORDER BY "
                "entry_date",
                read_window_period, ledger_account_id, month, *end);
            if (!read) return std::unexpected(read.error());
            at = month_days.emplace(month, std::move(*read)).first;
        }
        for (const auto& d : at->second) {
            // Lines dated on the day itself stay out of its opening.
            if (d.key >= day) break;
            o.cents += d.cents;
            o.rest += d.rest;
        }
        // One opening is pushed per requested day, so out matches days by index, repeated days
        // included.
        out.push_back(o);
    }
    return Openings(std::move(out));
}

// The same sum for a single day, with the cut-offs made in SQL instead of in loops. The rests are
// doubles, whose sum can depend on the order of adding, so months go first and then days, both
// ascending, to agree with register_openings_before.
DbResult<std::optional<RegisterOpening>> register_opening_before(db::Connection& conn, std::int64_t ledger_account_id,
                                                                 const std::string& day) {
    if (!db::ledger_totals_ready(conn) || day.size() < 7) return std::optional<RegisterOpening>{};
    auto orphans = totals_hold_orphans(conn, ledger_account_id);
    if (!orphans) return std::unexpected(orphans.error());
    if (*orphans) return std::optional<RegisterOpening>{};
    const std::string month = day.substr(0, 7);
    RegisterOpening o;
    auto add = [&](const WindowPeriod& p) {
        o.cents += p.cents;
        o.rest += p.rest;
    };
    auto months = conn.query_all(
        "SELECT month, line_count, debit_cents - credit_cents, debit_rest - credit_rest FROM "
        "qv_perf_ledger_month_totals WHERE account_id = ?1 AND month < ?2 ORDER BY month",
        read_window_period, ledger_account_id, month);
    if (!months) return std::unexpected(months.error());
    for (const auto& m : *months) add(m);
    // The bare month works as the lower bound because "2024-03" sorts before "2024-03-01"; the
    // upper bound is the day itself, left out.
    auto days = conn.query_all(
        "SELECT entry_date, line_count, debit_cents - credit_cents, debit_rest - credit_rest FROM "
        "qv_perf_ledger_day_totals WHERE entry_date >= ?2 AND entry_date < ?3 AND account_id = ?1 ORDER BY entry_date",
        read_window_period, ledger_account_id, month, day);
    if (!days) return std::unexpected(days.error());
    for (const auto& d : *days) add(d);
    return std::optional<RegisterOpening>(o);
}

DbResult<std::int64_t> register_line_count(db::Connection& conn, std::int64_t ledger_account_id) {
    if (db::ledger_totals_ready(conn))
        return conn.query_row("SELECT COALESCE(SUM(line_count), 0) FROM qv_perf_ledger_month_totals WHERE account_id = ?1",
                              [](db::Stmt& st) { return st.get_int64(0); }, ledger_account_id);
    return conn.query_row("SELECT COUNT(*) FROM journal_entry_lines WHERE account_id = ?1 AND "
                          QV_SQL_NOT_DRAFT(journal_entry_id),
                          [](db::Stmt& st) { return st.get_int64(0); }, ledger_account_id);
}

DbResult<std::optional<RegisterLineSums>> register_line_sums(db::Connection& conn, std::int64_t ledger_account_id) {
    using Sums = std::optional<RegisterLineSums>;
    if (!db::ledger_totals_ready(conn)) return Sums{};
    auto orphans = totals_hold_orphans(conn, ledger_account_id);
    if (!orphans) return std::unexpected(orphans.error());
    if (*orphans) return Sums{};
    // Shared by both queries below, so their columns have to line up; the second one selects a
    // literal 0 where the line count goes.
    const auto read = [](db::Stmt& st) {
        return RegisterLineSums{st.get_int64(0), st.get_int64(1), st.get_double(2), st.get_int64(3), st.get_double(4)};
    };
    auto all = conn.query_row("SELECT COALESCE(SUM(line_count), 0), COALESCE(SUM(debit_cents), 0), "
                              "COALESCE(SUM(debit_rest), 0.0), COALESCE(SUM(credit_cents), 0), "
                              "COALESCE(SUM(credit_rest), 0.0) FROM qv_perf_ledger_month_totals WHERE account_id = ?1",
                              read, ledger_account_id);
    if (!all) return std::unexpected(all.error());
    // Sums the lines whose entry is named by some reversal. Drafts are left out here because the
    // month totals do not count them, and subtracting them would remove amounts that were not
    // added.
    auto voided = conn.query_row(
        "SELECT 0, COALESCE(SUM(" + db::derived_cents_of("jel.debit_amount") + "), 0), COALESCE(SUM(" +
            db::derived_rest_of("jel.debit_amount") + "), 0.0), COALESCE(SUM(" +
            db::derived_cents_of("jel.credit_amount") + "), 0), COALESCE(SUM(" +
            db::derived_rest_of("jel.credit_amount") +
            "), 0.0) FROM journal_entry_lines jel WHERE jel.account_id = ?1 AND jel.journal_entry_id IN (SELECT "
            "reverses_entry_id FROM journal_entries WHERE reverses_entry_id IS NOT NULL) AND "
            QV_SQL_NOT_DRAFT(jel.journal_entry_id),
        read, ledger_account_id);
    if (!voided) return std::unexpected(voided.error());
    // The line count is not reduced, just the amounts. Take debits of 100.00 and 40.00 where the
    // second entry is reversed by a credit of 40.00: lines is 3, debit_cents is 14000 - 4000 =
    // 10000, and credit_cents stays 4000, because the reversing entry is not itself named by a
    // reversal.
    return Sums(RegisterLineSums{all->lines, all->debit_cents - voided->debit_cents,
                                 all->debit_rest - voided->debit_rest, all->credit_cents - voided->credit_cents,
                                 all->credit_rest - voided->credit_rest});
}

}  // namespace qv::repo
