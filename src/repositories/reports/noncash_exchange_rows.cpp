#include "repositories/reports/noncash_exchange_rows.hpp"

#include "db/connection.hpp"
#include "db/noncash_entries.hpp"
#include "db/posted_lines.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// The period's rows of the kept list (db/noncash_entries.hpp) by its date
// index: only the entries that qualify, so what the read costs is what the
// period holds, whatever the years before it. The entry row's own date and
// posting are tested again (the list keeps no posting); each kept entry is
// then read in full: one row per entry and account, each account's lines
// summed through the entry index, by date, id and account.
constexpr std::string_view kKeptNoncashSql =
    "WITH picked AS MATERIALIZED (SELECT k.entry_id AS id FROM qv_perf_noncash_entries k "
    "WHERE k.entry_date >= ?1 AND k.entry_date <= ?2) "
    "SELECT je.id, je.entry_number, COALESCE(je.description, ''), a.account_type_id, "
    "TOTAL(l.debit_amount), TOTAL(l.credit_amount) "
    "FROM picked p CROSS JOIN journal_entries je ON je.id = p.id "
    "JOIN journal_entry_lines l ON l.journal_entry_id = je.id JOIN accounts a ON a.id = l.account_id "
    "WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND " QV_SQL_ENTRY_POSTED(je) " "
    "GROUP BY je.id, a.id ORDER BY je.entry_date, je.id, a.id";

// Without the kept list (a file that could not be written at open): the
// period's posted entries are read first, by date, from the posted
// entries' date index alone (qv_perf_journal_entries_posted_heads, which only
// the condition true of every entry lets a read use); each is kept when no
// line of it is on an account other than investing or financing (most
// entries stop at their first line) and some line is on a financing account.
// Only the few entries kept are then read in full, as above. The accounts
// other than investing or financing are listed once, before the entries, so
// that each entry's lines are tested against that short list (an in-memory
// lookup) rather than each line's account row read. A line whose account is
// missing is on no such account, as in the join before.
constexpr std::string_view kNoncashSql =
    "WITH other(id) AS MATERIALIZED (SELECT id FROM accounts "
    "WHERE account_type_id IS NULL OR account_type_id NOT IN (4, 9, 10, 11)), "
    "picked AS MATERIALIZED (SELECT pe.id FROM journal_entries pe "
    "WHERE pe.entry_date >= ?1 AND pe.entry_date <= ?2 AND " QV_SQL_ENTRY_POSTED(pe) " "
    "AND (pe.entry_date IS NULL OR pe.entry_date IS NOT NULL) "
    "AND NOT EXISTS (SELECT 1 FROM journal_entry_lines ol WHERE ol.journal_entry_id = pe.id AND ol.account_id IN other) "
    "AND EXISTS (SELECT 1 FROM journal_entry_lines fl JOIN accounts fa ON fa.id = fl.account_id "
    "WHERE fl.journal_entry_id = pe.id AND fa.account_type_id IN (9, 10, 11))) "
    "SELECT je.id, je.entry_number, COALESCE(je.description, ''), a.account_type_id, "
    "TOTAL(l.debit_amount), TOTAL(l.credit_amount) "
    "FROM picked p CROSS JOIN journal_entries je ON je.id = p.id "
    "JOIN journal_entry_lines l ON l.journal_entry_id = je.id JOIN accounts a ON a.id = l.account_id "
    "GROUP BY je.id, a.id ORDER BY je.entry_date, je.id, a.id";

struct NoncashLine {
    std::int64_t entry_id = 0;
    std::string entry_number;
    std::string description;
    std::int64_t type_id = 0;
    double debit = 0;
    double credit = 0;
};

}  // namespace

Result<std::vector<NoncashExchange>> read_noncash_exchanges(db::Connection& conn, std::string_view from,
                                                            std::string_view through) {
    auto lines = rows::mapped(conn.query_all(
        db::noncash_entries_ready(conn) ? kKeptNoncashSql : kNoncashSql,
        [](const db::Stmt& st) -> DbResult<NoncashLine> {
            rows::RowReader r(st);
            NoncashLine l;
            l.entry_id = r.integer(0);
            l.entry_number = r.text(1);
            l.description = r.text(2);
            l.type_id = r.integer(3);
            l.debit = r.real(4);
            l.credit = r.real(5);
            return r.finish(std::move(l));
        },
        from, through));
    if (!lines) return fail(lines.error());
    std::vector<NoncashExchange> out;
    for (const auto& l : *lines) {
        if (out.empty() || out.back().entry_id != l.entry_id)
            out.push_back(NoncashExchange{l.entry_id, l.entry_number, l.description, 0, {}});
        auto& e = out.back();
        e.value_cents += to_cents(l.debit);
        e.cents_by_type[l.type_id] += to_cents(l.debit) - to_cents(l.credit);
    }
    return out;
}

}  // namespace qv::repo
