// The register's pages: the account's lines in register order (entry date,
// then entry id, then line id) read from the page's first day to its last,
// with the running balance at the page's start taken from the ledger's
// per-account totals and that day's earlier lines. When the totals can't
// answer, every line of the account is read and the page cut from them; both
// ways give the same lines and balances. The whole register is written here
// too; a searched, filtered or reordered page is register_scan.cpp's.
#include <algorithm>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "repositories/banking/register_window.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/register_rows.hpp"
#include "services/banking/register_view.hpp"

namespace qv::banking {

namespace {

// Steps through `st` in register order: the first `skip` rows only move the
// running balance, the next `take` (all when negative) are finished into
// `out`, oldest first. Returns the rows seen.
DbResult<std::int64_t> walk_register_rows(db::Stmt& st, std::int64_t bank_account_id, RegisterRunning running,
                                          std::int64_t skip, std::int64_t take,
                                          std::vector<models::BankRegisterLine>& out) {
    std::int64_t seen = 0;
    for (;;) {
        if (take >= 0 && seen >= skip + take) break;
        auto has = st.step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        running.add(register_row_amount(st));
        if (seen++ < skip) continue;
        auto row = read_register_row(st);
        out.push_back(finish_register_row(row, bank_account_id, running.rounded()));
    }
    return seen;
}

// The page through the day totals: none when they can't answer (or disagree
// with the lines they stand for), and the caller reads every line instead.
Result<std::optional<std::vector<models::BankRegisterLine>>> register_page_by_days(db::Connection& conn,
                                                                                    std::int64_t bank_account_id,
                                                                                    std::int64_t ledger,
                                                                                    std::int64_t limit,
                                                                                    std::int64_t offset) {
    using Page = std::optional<std::vector<models::BankRegisterLine>>;
    auto window = repo::locate_register_window(conn, ledger, limit, offset);
    if (!window) return fail(AppError::from_sqlite(window.error()));
    if (!*window) return Page{};
    const auto& w = **window;
    std::vector<models::BankRegisterLine> out;
    if (w.take == 0) return Page(std::move(out));
    // Entry by entry through the page's days, unless the company has more
    // lines in those months than the account has in all.
    auto st = conn.prepare(w.company_lines_in_span > w.line_count ? register_all_sql(true) : register_days_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger, w.first_day, w.last_day); !b) return fail(AppError::from_sqlite(b.error()));
    out.reserve(static_cast<std::size_t>(w.take));
    auto seen = walk_register_rows(*st, bank_account_id, RegisterRunning{w.opening_cents, w.opening_rest}, w.skip,
                                   w.take, out);
    if (!seen) return fail(AppError::from_sqlite(seen.error()));
    if (*seen != w.skip + w.take) return Page{};
    return Page(std::move(out));
}

// The page cut from every line of the account, read in register order.
Result<std::vector<models::BankRegisterLine>> register_page_from_lines(db::Connection& conn,
                                                                      std::int64_t bank_account_id,
                                                                      std::int64_t ledger, std::int64_t limit,
                                                                      std::int64_t offset) {
    auto count = conn.query_row("SELECT COUNT(*) FROM journal_entry_lines jel CROSS JOIN journal_entries je ON "
                                "je.id = jel.journal_entry_id WHERE jel.account_id = ?1 AND " QV_SQL_ENTRY_POSTED(je),
                                [](db::Stmt& s) { return s.get_int64(0); }, ledger);
    if (!count) return fail(AppError::from_sqlite(count.error()));
    const std::int64_t end = *count - std::max<std::int64_t>(offset, 0);
    std::vector<models::BankRegisterLine> out;
    if (end <= 0) return out;
    const std::int64_t start = limit > 0 ? std::max<std::int64_t>(0, end - limit) : 0;
    auto st = conn.prepare(register_all_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger); !b) return fail(AppError::from_sqlite(b.error()));
    out.reserve(static_cast<std::size_t>(end - start));
    auto seen = walk_register_rows(*st, bank_account_id, RegisterRunning{}, start, end - start, out);
    if (!seen) return fail(AppError::from_sqlite(seen.error()));
    return out;
}

}  // namespace

Result<std::vector<models::BankRegisterLine>> register_page_oldest_first(db::Connection& conn,
                                                                        std::int64_t bank_account_id,
                                                                        std::int64_t ledger, std::int64_t limit,
                                                                        std::int64_t offset) {
    // A page through the day totals where they can answer; else (and for the
    // whole register) cut from every line.
    if (limit > 0) {
        auto by_days = register_page_by_days(conn, bank_account_id, ledger, limit, offset);
        if (!by_days) return fail(by_days.error());
        if (*by_days) return std::move(**by_days);
    }
    return register_page_from_lines(conn, bank_account_id, ledger, limit, offset);
}

Result<std::vector<models::BankRegisterLine>> list_bank_register(db::Database& db, std::int64_t bank_account_id,
                                                                 std::int64_t limit, std::int64_t offset) {
    auto ledger = bank_ledger_account_id(db, bank_account_id);
    if (!ledger) return fail(ledger.error());
    auto g = db::lock_connection(db);
    auto page = register_page_oldest_first(g.conn(), bank_account_id, *ledger, limit, offset);
    if (!page) return fail(page.error());
    std::reverse(page->begin(), page->end());
    return std::move(*page);
}

Result<std::string> bank_register_json(db::Database& db, std::int64_t bank_account_id) {
    auto ledger = bank_ledger_account_id(db, bank_account_id);
    if (!ledger) return fail(ledger.error());
    auto g = db::lock_connection(db);
    auto st = g.conn().prepare(register_all_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(*ledger); !b) return fail(AppError::from_sqlite(b.error()));
    // The lines come oldest first (the running balance needs them so) and
    // are written one by one as the oldest line, then each newer one
    // followed by a comma. Turning the whole text round and then each line's
    // text back gives the newest line first and the commas between lines,
    // without a second copy of the reply.
    std::string out = "[";
    std::vector<std::size_t> starts;  // where each line's text starts, oldest first
    RegisterRunning running;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        running.add(register_row_amount(*st));
        auto row = read_register_row(*st);
        const auto line = finish_register_row(row, bank_account_id, running.rounded());
        starts.push_back(out.size());
        out += json::write(line);
        if (starts.size() > 1) out += ',';
    }
    const std::size_t end = out.size();
    std::reverse(out.begin() + 1, out.end());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t piece_end = i + 1 < starts.size() ? starts[i + 1] : end;
        // The piece [starts[i], piece_end) now lies mirrored at the other end.
        const std::size_t from = 1 + (end - piece_end), to = 1 + (end - starts[i]);
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(to));
    }
    out += ']';
    return out;
}

}  // namespace qv::banking
