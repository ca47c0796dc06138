/*
 * Moves the closed-through date, forward only when closing and in either direction when reopening.
 * Both public moves check the text of the date first, then open one transaction, read the stored
 * date there and hand old and new to one shared helper. That helper writes the settings row and
 * then the audit row, so the audit's old value is the one the change replaced.
 */
#include "services/ledger/period_close.hpp"

#include "db/connection.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/period_guard.hpp"
#include "util/field_checks.hpp"

namespace qv::ledger {

namespace {

std::string audit_value(const std::optional<std::string>& date) {
    return "{\"period_closed_through\":" + closed_through_json_value(date) + "}";
}

Status store_with_audit(db::Database& db, const std::optional<std::string>& previous,
                        const std::optional<std::string>& date) {
    // The date is stored first, so a failed update returns before any audit row claims the change.
    if (auto s = store_period_closed_through(db, date); !s) return s;
    (void)write_audit_log(db, "company_settings", 1, kAuditUpdate, audit_value(previous), audit_value(date));
    return {};
}

}  // namespace

// The text goes between the quotes unescaped, so it must hold no quote or backslash; a parsed
// calendar date holds neither.
std::string closed_through_json_value(const std::optional<std::string>& date) {
    return date ? "\"" + *date + "\"" : std::string("null");
}

Status store_period_closed_through(db::Database& db, const std::optional<std::string>& date) {
    auto g = db::lock_connection(db);
    auto r = g->execute(
        "UPDATE company_settings SET period_closed_through = ?1, updated_at = datetime('now') WHERE id = 1", date);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

Status close_books_through(db::Database& db, std::string_view date) {
    if (auto r = parse_calendar_date_field(date, "Close-through date"); !r) return r;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        const auto current = load_period_closed_through(c);
        // Both texts are YYYY-MM-DD, so byte order is date order. With 2026-03-31 stored,
        // 2026-02-28 is refused, while 2026-03-31 passes and is written and audited again.
        if (current && date < std::string_view(*current))
            return fail(AppError::validation("The books are already closed through " + *current +
                                             ". To move the close date back to " + std::string(date) +
                                             ", reopen the period instead — that is a deliberate, logged action."));
        return store_with_audit(db, current, std::string(date));
    });
}

Status reopen_books_through(db::Database& db, const std::optional<std::string>& date) {
    // No date skips the check and goes on to store NULL.
    if (date)
        if (auto r = parse_calendar_date_field(*date, "Reopen-through date"); !r) return r;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        return store_with_audit(db, load_period_closed_through(c), date);
    });
}

}  // namespace qv::ledger
