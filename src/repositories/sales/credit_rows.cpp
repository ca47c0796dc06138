/*
 * Loads the lines of one credit and the credits applied to one invoice. Each fetch binds one id,
 * runs its query with a row reader as the callback and returns the outcome through rows::mapped.
 * The readers take columns by position, so a SELECT list and its reader must be changed together.
 */
#include "repositories/sales/credit_rows.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

DbResult<models::CustomerCreditLine> read_customer_credit_line_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CustomerCreditLine l;
    l.id = r.integer(0);
    // The product, service, account, class, tax rate and location ids may be NULL; a NULL in
    // another column fails the row.
    l.product_id = r.opt_integer(1);
    l.service_id = r.opt_integer(2);
    l.description = r.text(3);
    l.quantity = r.real(4);
    l.unit_price = r.real(5);
    l.income_account_id = r.opt_integer(6);
    l.class_id = r.opt_integer(7);
    l.tax_rate_id = r.opt_integer(8);
    l.restock = r.nonzero_flag(9);
    l.amount = r.real(10);
    l.tax_amount = r.real(11);
    l.location_id = r.opt_integer(12);
    return r.finish(std::move(l));
}

Result<std::vector<models::CustomerCreditLine>> fetch_customer_credit_lines(db::Connection& conn,
                                                                            std::int64_t credit_id) {
    // Lines with the same line_order are settled by id, so their sequence is the same on each
    // call.
    return rows::mapped(conn.query_all(
        "SELECT id, product_id, service_id, description, quantity, unit_price, income_account_id, class_id, "
        "tax_rate_id, restock, amount, tax_amount, location_id FROM customer_credit_lines WHERE credit_id = ?1 "
        "ORDER BY line_order, id",
        &read_customer_credit_line_row, credit_id));
}

DbResult<models::InvoiceCreditRow> read_invoice_credit_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::InvoiceCreditRow row;
    row.credit_id = r.integer(0);
    row.credit_number = r.text(1);
    row.amount = r.real(2);
    row.applied_date = r.text(3);
    row.is_write_off = r.nonzero_flag(4);
    row.notes = r.opt_text(5);
    return r.finish(std::move(row));
}

Result<std::vector<models::InvoiceCreditRow>> fetch_invoice_credits(db::Connection& conn, std::int64_t invoice_id) {
    // COALESCE turns a NULL flag into 0; without it the comparison would give NULL, which
    // nonzero_flag rejects. A credit applied twice to the invoice gives two rows with the same
    // credit_id.
    return rows::mapped(conn.query_all(
        "SELECT cc.id, cc.credit_number, a.amount, a.applied_date, COALESCE(cc.is_write_off, 0) = 1, cc.notes "
        "FROM customer_credit_applications a JOIN customer_credits cc ON cc.id = a.credit_id "
        "WHERE a.invoice_id = ?1 ORDER BY a.applied_date, a.id",
        &read_invoice_credit_row, invoice_id));
}

}  // namespace qv::repo
