#include "db/parked_triggers.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// A written table, the insert triggers it must have (no more, no fewer) to
// be parked, and the pause tables of the sets those triggers keep.
struct ParkableTable {
    std::string_view table;
    std::array<std::string_view, 4> triggers;  // empty names unused
    std::array<std::string_view, 4> paused;
};

constexpr ParkableTable kParkable[] = {
    {"journal_entries", {"qv_perf_ledger_entry_added", "qv_perf_cash_entry_added", "qv_perf_noncash_entry_added"},
     {"qv_perf_ledger_totals_pending", "qv_perf_cash_totals_pending", "qv_perf_noncash_pending"}},
    {"journal_entry_lines",
     {"qv_perf_ledger_line_added", "qv_perf_cash_line_added", "qv_perf_billpaid_posted_added",
      "qv_perf_noncash_line_added"},
     {"qv_perf_ledger_totals_pending", "qv_perf_cash_totals_pending", "qv_perf_billpaid_pending",
      "qv_perf_noncash_pending"}},
    {"invoices", {"qv_perf_receipt_invoice_added", "qv_perf_opendue_invoice_added", "qv_perf_orderleft_invoice_added"},
     {"qv_perf_receipt_pending", "qv_perf_opendue_pending", "qv_perf_orderleft_pending"}},
    {"invoice_line_items", {"qv_perf_receipt_line_added", "qv_perf_orderleft_invoice_line_added"},
     {"qv_perf_receipt_pending", "qv_perf_orderleft_pending"}},
    {"bills", {"qv_perf_billpaid_bill_added", "qv_perf_opendue_bill_added", "qv_perf_vendbal_bill_added"},
     {"qv_perf_billpaid_pending", "qv_perf_opendue_bill_pending", "qv_perf_vendbal_pending"}},
    {"bill_line_items", {"qv_perf_billpaid_line_added"}, {"qv_perf_billpaid_pending"}},
};

// True when the trigger's text says it fires on INSERT ("... AFTER INSERT ON t ...").
bool fires_on_insert(std::string_view sql) {
    const std::size_t on = sql.find(" ON ");
    if (on == std::string_view::npos) return false;
    std::string_view head = sql.substr(0, on);
    while (!head.empty() && (head.back() == ' ' || head.back() == '\n' || head.back() == '\t')) head.remove_suffix(1);
    return head.ends_with("INSERT");
}

// The table's insert triggers (name, text) in sqlite_schema order.
DbResult<std::vector<ParkedTriggers::Trigger>> insert_triggers_of(Connection& c, std::string_view table) {
    auto rows = c.query_all("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 ORDER BY rowid",
                            [](Stmt& s) { return ParkedTriggers::Trigger{s.get_text(0), s.get_text(1)}; }, table);
    if (!rows) return std::unexpected(rows.error());
    // The schema's own (an invoice's standing) stay: they only check what the
    // insert wrote.
    std::erase_if(*rows, [](const ParkedTriggers::Trigger& t) {
        return !fires_on_insert(t.sql) || !t.name.starts_with("qv_perf_");
    });
    return rows;
}

bool same_names(const std::vector<ParkedTriggers::Trigger>& have, const std::array<std::string_view, 4>& want) {
    std::size_t wanted = 0;
    for (const auto w : want) {
        if (w.empty()) continue;
        ++wanted;
        bool found = false;
        for (const auto& h : have) found = found || h.name == w;
        if (!found) return false;
    }
    return have.size() == wanted;
}

DbResult<bool> paused(Connection& c, std::string_view pending_table) {
    return c.query_row(fmt::format("SELECT EXISTS (SELECT 1 FROM {})", pending_table),
                       [](Stmt& s) { return s.get_int64(0) == 1; });
}

// The highest row id the table has used (its sequence or its largest id).
DbResult<std::int64_t> row_mark(Connection& c, std::string_view table) {
    return c.query_row(fmt::format("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = '{0}'), 0), "
                                   "COALESCE((SELECT MAX(id) FROM {0}), 0))",
                                   table),
                       [](Stmt& s) { return s.get_int64(0); });
}

bool parked_table(const ParkedTriggers& p, std::string_view trigger) {
    for (const auto& t : p.triggers)
        if (t.name == trigger) return true;
    return false;
}

// The rows the batch inserted for which a parked trigger would have done
// something; any one of them loses the batch.
DbResult<bool> batch_left_the_parked_rows(Connection& c, const ParkedTriggers& p) {
    struct Check {
        std::string_view trigger;  // checked when this one is parked
        std::string_view sql;      // ?1 (if any): the mark, ?2 the entry lines'; true when a row breaks the rule
        std::int64_t mark;
    };
    // Each reads only the batch's rows: the `+` keeps SQLite on the row id
    // range (or the entry index) instead of an index over the older rows.
    const Check checks[] = {
        // A line not past the totals' marks, or of an entry from before the pause.
        {"qv_perf_ledger_line_added",
         "SELECT EXISTS (SELECT 1 FROM journal_entry_lines l WHERE l.id > ?1 AND ("
         "+l.id <= (SELECT MIN(after_line_id) FROM qv_perf_ledger_totals_pending) OR "
         "+l.id <= (SELECT MIN(after_line_id) FROM qv_perf_cash_totals_pending) OR "
         "+l.journal_entry_id <= (SELECT MIN(after_id) FROM qv_perf_noncash_pending)))",
         p.entry_lines_mark},
        // A bill from before the pause on an entry of the batch (whose lines it would count).
        {"qv_perf_billpaid_posted_added",
         "SELECT EXISTS (SELECT 1 FROM bills b WHERE b.journal_entry_id > (SELECT MIN(after_id) FROM "
         "qv_perf_noncash_pending) AND +b.id <= (SELECT MIN(after_id) FROM qv_perf_billpaid_pending))",
         0},
        // An entry of the batch that a line or a reversal from before the batch names.
        {"qv_perf_ledger_entry_added",
         "SELECT EXISTS (SELECT 1 FROM journal_entry_lines l WHERE l.journal_entry_id > ?1 AND +l.id <= ?2) OR "
         "EXISTS (SELECT 1 FROM journal_entries e WHERE e.reverses_entry_id > ?1 AND +e.id <= ?1)",
         p.entries_mark},
        {"qv_perf_receipt_line_added",
         "SELECT EXISTS (SELECT 1 FROM invoice_line_items WHERE id > ?1 AND +invoice_id <= "
         "(SELECT MIN(after_id) FROM qv_perf_receipt_pending))",
         p.invoice_lines_mark},
        {"qv_perf_billpaid_line_added",
         "SELECT EXISTS (SELECT 1 FROM bill_line_items WHERE id > ?1 AND +bill_id <= "
         "(SELECT MIN(after_id) FROM qv_perf_billpaid_pending))",
         p.bill_lines_mark},
    };
    for (const auto& k : checks) {
        if (!parked_table(p, k.trigger)) continue;
        const auto read = [](Stmt& s) { return s.get_int64(0) == 1; };
        const bool one = k.sql.find("?1") != std::string_view::npos, two = k.sql.find("?2") != std::string_view::npos;
        auto broke = two ? c.query_row(k.sql, read, k.mark, p.entry_lines_mark)
                         : one ? c.query_row(k.sql, read, k.mark) : c.query_row(k.sql, read);
        if (!broke) return std::unexpected(broke.error());
        if (*broke) return true;
    }
    return false;
}

}  // namespace

ParkedTriggers park_insert_triggers(Connection& c) {
    ParkedTriggers out;
    if (c.autocommit()) return out;
    for (const auto& t : kParkable) {
        auto have = insert_triggers_of(c, t.table);
        if (!have || have->empty() || !same_names(*have, t.triggers)) continue;
        bool all_paused = true;
        for (const auto pending : t.paused) {
            if (pending.empty()) continue;
            auto p = paused(c, pending);
            all_paused = all_paused && p && *p;
        }
        if (!all_paused) continue;
        for (auto& h : *have) out.triggers.push_back(std::move(h));
    }
    if (!out.any()) return out;
    const auto mark_of = [&](std::string_view table, std::int64_t& mark) {
        auto m = row_mark(c, table);
        if (m) mark = *m;
        return m.has_value();
    };
    bool ok = mark_of("journal_entries", out.entries_mark) && mark_of("journal_entry_lines", out.entry_lines_mark) &&
              mark_of("invoice_line_items", out.invoice_lines_mark) && mark_of("bill_line_items", out.bill_lines_mark);
    ok = ok && c.exec_batch("SAVEPOINT qv_park_triggers").has_value();
    if (!ok) return {};
    for (const auto& t : out.triggers)
        if (!c.exec_batch(fmt::format("DROP TRIGGER {}", t.name))) {
            (void)c.exec_batch("ROLLBACK TO qv_park_triggers");
            (void)c.exec_batch("RELEASE qv_park_triggers");
            return {};
        }
    if (!c.exec_batch("RELEASE qv_park_triggers")) {
        (void)c.exec_batch("ROLLBACK TO qv_park_triggers");
        (void)c.exec_batch("RELEASE qv_park_triggers");
        return {};
    }
    return out;
}

DbResult<void> restore_insert_triggers(Connection& c, const ParkedTriggers& parked) {
    if (!parked.any()) return {};
    auto broke = batch_left_the_parked_rows(c, parked);
    if (!broke) return std::unexpected(broke.error());
    if (*broke)
        return std::unexpected(DbError{1, "a row of this batch needed a derived-table trigger that was parked", false});
    for (const auto& t : parked.triggers)
        if (auto r = c.exec_batch(t.sql); !r) return r;
    return {};
}

}  // namespace qv::db
