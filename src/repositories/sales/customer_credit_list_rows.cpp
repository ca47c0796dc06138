/*
 * Turns one row of the credit list's SELECT into a CustomerCredit by position, so the indexes here
 * and the column order of kCustomerCreditSelectSql have to change together.
 */
#include "repositories/sales/customer_credit_list_rows.hpp"

#include <utility>

#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

DbResult<models::CustomerCredit> read_customer_credit_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CustomerCredit c;
    c.id = r.opt_integer(0);
    c.credit_number = r.text(1);
    c.customer_id = r.integer(2);
    c.customer_name = r.opt_text(3);
    c.credit_date = r.text(4);
    c.amount = r.real(5);
    c.applied_amount = r.real(6);
    c.income_account_id = r.opt_integer(7);
    c.status = r.text(8);
    c.notes = r.opt_text(9);
    c.journal_entry_id = r.opt_integer(10);
    c.created_at = r.opt_text(11);
    c.updated_at = r.opt_text(12);
    // The SELECT wraps refunded_amount, the write-off flag and tax_amount in COALESCE(..., 0), so
    // a NULL in those columns arrives as 0 and the non-optional reads at 13, 18 and 19 suffice.
    c.refunded_amount = r.real(13);
    c.refund_account_id = r.opt_integer(14);
    c.refund_date = r.opt_text(15);
    c.refund_method = r.opt_text(16);
    c.refund_reference = r.opt_text(17);
    c.is_write_off = r.int64_is_one(18);
    c.tax_amount = r.real(19);
    c.voided_at = r.opt_text(20);
    c.location_id = r.opt_integer(21);
    return r.finish(std::move(c));
}

}  // namespace qv::repo
