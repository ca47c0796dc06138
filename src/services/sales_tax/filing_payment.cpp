/*
 * Validates the payment's date and amount before it opens a transaction, then reads the filing
 * inside it and passes the rounded amount on to be posted and marked. One read supplies both the
 * paid check and the wording of the journal entry, so the two cannot disagree. The transaction
 * encloses the one record_sales_tax_filing_payment asks for, so entry and status are kept or
 * undone together.
 */
#include "services/sales_tax/filing_payment.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/sales_tax/tax_payment.hpp"
#include "services/sales_tax/filings.hpp"

namespace qv::sales_tax {

namespace {

struct FilingHead {
    std::string status;
    std::string jurisdiction_name;
    std::string period_start;
    std::string period_end;
};

// Columns are taken by position, so this order has to match the SELECT in record_filing_payment.
DbResult<FilingHead> read_head(const db::Stmt& st) {
    rows::RowReader r(st);
    FilingHead h;
    h.status = r.text(0);
    h.jurisdiction_name = r.text(1);
    h.period_start = r.text(2);
    h.period_end = r.text(3);
    return r.finish(std::move(h));
}

}  // namespace

Status record_filing_payment(db::Database& db, std::int64_t filing_id, std::optional<std::int64_t> bank_account_id,
                             std::string_view payment_date, double amount) {
    auto rounded = ledger::validate_tax_payment(payment_date, amount);
    if (!rounded) return fail(rounded.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto head = c.query_optional(
            "SELECT COALESCE(stf.status, ''), tj.name, stf.period_start, stf.period_end "
            "FROM sales_tax_filings stf JOIN tax_jurisdictions tj ON tj.id = stf.jurisdiction_id WHERE stf.id = ?1",
            read_head, filing_id);
        // Two layers are unpacked: the outer one is a failed read, the inner one a read that found
        // no row.
        if (!head) return fail(AppError::from_sqlite(head.error()));
        if (!*head) return fail(AppError::not_found("That sales tax filing no longer exists."));
        const FilingHead& h = **head;
        if (h.status == "paid") return fail(AppError::business_rule(kAlreadyPaid));
        return record_sales_tax_filing_payment(db, filing_id, payment_date, *rounded, bank_account_id,
                                               h.jurisdiction_name, h.period_start, h.period_end);
    });
}

}  // namespace qv::sales_tax
