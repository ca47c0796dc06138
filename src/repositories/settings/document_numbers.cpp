/*
 * Hands out invoice and estimate numbers from the counters in row 1 of company_settings. The kind
 * selects three statements, which run in a fixed order under one lock: read prefix and counter,
 * probe candidates until one is free, store the counter. An error at any step returns without a
 * number.
 */
#include "repositories/settings/document_numbers.hpp"

#include <cstdint>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"

namespace qv::settings {

namespace {

// The statements of one kind. read_counter must select the prefix first and the counter second,
// because next_document_number reads them by position.
struct NumberingSql {
    const char* read_counter;
    const char* number_taken;
    const char* store_counter;
};

// Fixed SQL per kind: the column and table names never come from outside.
const NumberingSql& sql_for(DocumentKind kind) {
    static const NumberingSql invoice{
        "SELECT invoice_prefix, next_invoice_number FROM company_settings WHERE id = 1",
        "SELECT EXISTS(SELECT 1 FROM invoices WHERE invoice_number = ?1)",
        "UPDATE company_settings SET next_invoice_number = ?1, updated_at = datetime('now') WHERE id = 1",
    };
    static const NumberingSql estimate{
        "SELECT estimate_prefix, next_estimate_number FROM company_settings WHERE id = 1",
        "SELECT EXISTS(SELECT 1 FROM estimates WHERE estimate_number = ?1)",
        "UPDATE company_settings SET next_estimate_number = ?1, updated_at = datetime('now') WHERE id = 1",
    };
    // Every kind other than Invoice gets the estimate statements, so a new kind needs its own case
    // here.
    return kind == DocumentKind::Invoice ? invoice : estimate;
}

struct Counter {
    std::string prefix;
    std::int32_t next = 0;
};

}  // namespace

Result<std::string> next_document_number(db::Database& db, DocumentKind kind) {
    const NumberingSql& sql = sql_for(kind);
    auto guard = db::lock_connection(db);
    db::Connection& c = guard.conn();

    auto counter = c.query_row(sql.read_counter, [](db::Stmt& st) -> DbResult<Counter> {
        auto prefix = db::read_text(st, 0);
        if (!prefix) return std::unexpected(prefix.error());
        auto next = db::read_int32(st, 1);
        if (!next) return std::unexpected(next.error());
        return Counter{std::move(*prefix), *next};
    });
    if (!counter) return fail(AppError::from_sqlite(counter.error()));

    // 64-bit so that a counter at the top of the 32-bit range cannot wrap; a
    // stored counter beyond it then fails to read on the next call.
    std::int64_t n = counter->next;
    std::string candidate;
    // With prefix "INV-", counter 1001, and both INV-1001 and INV-1002 in use, n stops at 1003:
    // INV-1003 is returned and 1004 stored.
    for (;;) {
        candidate = counter->prefix + std::to_string(n);
        auto taken = c.query_row(sql.number_taken, [](db::Stmt& st) { return st.get_int64(0) != 0; }, candidate);
        if (!taken) return fail(AppError::from_sqlite(taken.error()));
        if (!*taken) break;
        ++n;
    }
    // Storing n + 1 rather than the old counter plus one also moves past the skipped numbers, so
    // the next call does not probe them again.
    if (auto u = c.execute(sql.store_counter, n + 1); !u) return fail(AppError::from_sqlite(u.error()));
    return candidate;
}

}  // namespace qv::settings
