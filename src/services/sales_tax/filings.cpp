/*
 * Stores filings and guards their move from draft through filed to paid. Changes to an existing
 * filing run in a transaction that first reads the stored status, so the decision and the write
 * see the same row; marking one paid is the exception and relies on its caller for that check.
 * Inserts and plain reads hold just the connection lock. Statuses from a record pass through
 * repo::filing_status_word, while the filed and paid steps write their words directly, and the
 * guards compare against those same lower-case words.
 */
#include "services/sales_tax/filings.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales_tax/sales_tax_rows.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/sales_tax/tax_payment.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"

namespace qv::sales_tax {

namespace {

// The stored status text of a filing; none when no filing has the id.
DbResult<std::optional<std::string>> stored_status(db::Connection& c, std::int64_t id) {
    // A NULL status becomes empty text, so callers can tell a filing without a status from an id
    // that has no filing.
    return c.query_optional("SELECT status FROM sales_tax_filings WHERE id = ?1",
                            [](db::Stmt& st) { return st.is_null(0) ? std::string() : st.get_text(0); }, id);
}

// Refuses a filing whose stored status is "paid".
Status refuse_paid(db::Connection& c, std::int64_t id) {
    auto status = stored_status(c, id);
    if (!status) return fail(AppError::from_sqlite(status.error()));
    // An id without a filing passes this check, as there is no status to compare. What happens to
    // it is left to the caller's own UPDATE.
    if (*status && **status == "paid") return fail(AppError::business_rule(kAlreadyPaid));
    return {};
}

// The filing's period: two real days, the end not before the start.
Status check_filing_period(const models::SalesTaxFiling& f) {
    // Each date is checked under its own field name before the two are compared, so a start of
    // 2024-02-30 is reported as a bad start and not as a period out of order.
    if (auto r = parse_calendar_date_field(f.period_start, "Period start"); !r) return r;
    if (auto r = parse_calendar_date_field(f.period_end, "Period end"); !r) return r;
    return require_dates_in_order(f.period_start, f.period_end, "The filing period");
}

}  // namespace

Result<std::int64_t> insert_sales_tax_filing(db::Database& db, const models::SalesTaxFiling& f) {
    // The period needs no database, so it is checked before the lock is taken. The lock then
    // covers the jurisdiction check, the INSERT and the reading of the new id.
    if (auto ok = check_filing_period(f); !ok) return fail(ok.error());
    auto g = db::lock_connection(db);
    if (auto r = db::require_row(g.conn(), "tax_jurisdictions", f.jurisdiction_id, "Tax jurisdiction"); !r)
        return fail(r.error());
    auto ins = g->execute(
        "INSERT INTO sales_tax_filings (jurisdiction_id, period_start, period_end, gross_sales, taxable_sales, "
        "exempt_sales, tax_collected, tax_due, adjustments, status, notes) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
        f.jurisdiction_id, f.period_start, f.period_end, f.gross_sales, f.taxable_sales, f.exempt_sales,
        f.tax_collected, f.tax_due, f.adjustments, repo::filing_status_word(f.status), f.notes);
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    // The last row id belongs to the connection, so it is read while the guard is still held;
    // another INSERT in between would make it some other row's id.
    return g->last_insert_rowid();
}

Status store_sales_tax_filing_changes(db::Database& db, const models::SalesTaxFiling& f) {
    if (!f.id) return fail(AppError::validation("Filing ID required"));
    if (auto ok = check_filing_period(f); !ok) return ok;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // The stored status decides here, not f.status, which is the new value about to be
        // written.
        if (auto p = refuse_paid(c, *f.id); !p) return p;
        // Each listed column is overwritten, so f has to carry the whole record: a field the
        // caller left at its default replaces the stored value.
        auto up = c.execute(
            "UPDATE sales_tax_filings SET jurisdiction_id = ?1, period_start = ?2, period_end = ?3, "
            "gross_sales = ?4, taxable_sales = ?5, exempt_sales = ?6, tax_collected = ?7, tax_due = ?8, "
            "adjustments = ?9, status = ?10, filed_at = ?11, paid_at = ?12, confirmation_number = ?13, notes = ?14 "
            "WHERE id = ?15",
            f.jurisdiction_id, f.period_start, f.period_end, f.gross_sales, f.taxable_sales, f.exempt_sales,
            f.tax_collected, f.tax_due, f.adjustments, repo::filing_status_word(f.status), f.filed_at, f.paid_at,
            f.confirmation_number, f.notes, *f.id);
        // Turns an UPDATE that matched no row into the NotFound for this id; refuse_paid let such
        // an id through.
        return rows::written_one(std::move(up), "Filing", *f.id);
    });
}

Status remove_sales_tax_filing(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto status = stored_status(c, id);
        if (!status || !*status) return fail(AppError::not_found("Filing " + std::to_string(id) + " not found"));
        // A filing whose status is NULL arrives here as empty text, so it counts as not a draft
        // and is kept.
        if (**status != "draft") return fail(AppError::validation("Cannot delete a filed or paid tax filing"));
        if (auto d = c.execute("DELETE FROM sales_tax_filings WHERE id = ?1", id); !d)
            return fail(AppError::from_sqlite(d.error()));
        return {};
    });
}

Result<std::vector<models::SalesTaxFilingRow>> list_sales_tax_filings(db::Database& db,
                                                                     const models::SalesTaxFilingFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::query_sales_tax_filings(g.conn(), filter);
}

Result<models::SalesTaxFiling> load_sales_tax_filing(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::query_sales_tax_filing(g.conn(), id);
}

Status set_sales_tax_filing_filed(db::Database& db, std::int64_t id, const std::optional<std::string>& confirmation) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Only a paid filing is turned away. One already filed can be filed again, which stamps
        // filed_at afresh and replaces the confirmation number, clearing it when none is given.
        if (auto p = refuse_paid(c, id); !p) return p;
        auto up = c.execute(
            "UPDATE sales_tax_filings SET status = 'filed', filed_at = datetime('now'), confirmation_number = ?1 "
            "WHERE id = ?2",
            confirmation, id);
        if (!up) return fail(AppError::from_sqlite(up.error()));
        return {};
    });
}

Status record_sales_tax_filing_payment(db::Database& db, std::int64_t filing_id, std::string_view payment_date,
                                       double amount, std::optional<std::int64_t> bank_account_id,
                                       std::string_view jurisdiction_name, std::string_view period_start,
                                       std::string_view period_end) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Stays empty when no bank account is given, and the UPDATE below then stores NULL for the
        // entry.
        std::optional<std::int64_t> entry_id;
        if (bank_account_id) {
            const std::string description = "Sales tax payment — " + std::string(jurisdiction_name) + ", " +
                                            dates::display_date(period_start) + " to " + dates::display_date(period_end);
            // The liability account is looked up by its default number at each payment, and a
            // failed lookup returns before anything is posted.
            auto liability = ledger::account_id_for_default_number(db, "2200");
            if (!liability) return fail(liability.error());
            // The amount is posted as it comes, so the caller rounds it first:
            // record_filing_payment hands on 100.13 for an entered 100.126, and paid_amount gets
            // the same figure as the entry.
            auto posted = ledger::post_tax_payment_entry(db, "sales_tax_payment", filing_id, payment_date, amount,
                                                         *liability, *bank_account_id, description);
            if (!posted) return fail(posted.error());
            entry_id = *posted;
        }
        // Runs after the posting because the row records the entry's id. If this write fails, the
        // error undoes the entry as well.
        auto up = c.execute(
            "UPDATE sales_tax_filings SET status = 'paid', paid_at = ?1, paid_amount = ?2, paid_bank_account_id = ?3, "
            "payment_journal_entry_id = ?4 WHERE id = ?5",
            payment_date, amount, bank_account_id, entry_id, filing_id);
        if (!up) return fail(AppError::from_sqlite(up.error()));
        return {};
    });
}

}  // namespace qv::sales_tax
