/*
 * Keeps the recorded tax payments: adds them, lists them by filter, links them to their bank
 * account and journal entry, and deletes them. One text column holds both the kind of tax and whom
 * it was paid to; stored_tax_type builds that text for inserts, and the kind filter of
 * find_tax_payments relies on its colon. A payment is inserted without posting links, so
 * link_tax_payment_posting can only follow once the new id is known.
 */
#include "repositories/payroll_tax/tax_payment_rows.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/payroll_tax/payroll_tax_setting_rows.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"

namespace qv::repo {

std::string stored_tax_type(const models::TaxPayment& p) {
    // The local tax wins when both are set: kind "local_tax" with id 7 and state KY gives
    // "local_tax:7", and the state is not stored.
    if (p.local_tax_id) return p.tax_type + ":" + std::to_string(*p.local_tax_id);
    if (p.state_code) return p.tax_type + ":" + *p.state_code;
    return p.tax_type;
}

Result<std::vector<models::TaxPayment>> find_tax_payments(db::Database& db, const models::TaxPaymentFilter& f) {
    rows::BuiltQuery q(
        "SELECT id, tax_type, payment_date, amount, period_start, period_end, reference_number, notes,\n"
        "bank_account_id, journal_entry_id, created_at\n"
        "FROM tax_payments WHERE 1=1");
    // A kind matches its payments naming a state or a local tax too.
    if (f.tax_type) {
        // One bound value serves all three uses through its number. For "local_tax" the first 10
        // characters have to be "local_tax:", so a longer kind that merely starts alike does not
        // match. LIKE would treat the underscore as a wildcard.
        const std::string n = "?" + std::to_string(q.bind_next(*f.tax_type));
        q.append(" AND (tax_type = " + n + " OR substr(tax_type, 1, length(" + n + ") + 1) = " + n + " || ':')");
    }
    // strftime gives text, hence the year is bound as text. A payment without a period_start
    // yields NULL here and drops out of a year's list.
    if (f.year) q.add(" AND strftime('%Y', period_start) = ?", std::to_string(*f.year));
    q.append(" ORDER BY payment_date DESC");
    q.append(rows::pagination_clause(f.page, f.per_page));
    auto guard = db::lock_connection(db);
    return rows::mapped(q.query_all(guard.conn(), read_tax_payment_rows));
}

Result<std::int64_t> insert_tax_payment_row(db::Database& db, const models::TaxPayment& p) {
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end, reference_number, notes)\n"
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        stored_tax_type(p), p.payment_date, p.amount, p.period_start, p.period_end, p.reference_number, p.notes);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // Read under the guard that covered the insert, before another user of the lock can insert a
    // row.
    return guard->last_insert_rowid();
}

Status link_tax_payment_posting(db::Database& db, std::int64_t id, std::int64_t bank_account_id,
                                std::int64_t journal_entry_id) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute("UPDATE tax_payments SET bank_account_id = ?1, journal_entry_id = ?2 WHERE id = ?3",
                                        bank_account_id, journal_entry_id, id));
}

Status delete_tax_payment_row(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute("DELETE FROM tax_payments WHERE id = ?1", id));
}

}  // namespace qv::repo
