/*
 * Reads, adds and deletes single rows of bill_payments, and decodes the rows of two payment sum
 * queries that callers run. Each statement runs alone on the caller's connection and no
 * transaction is opened here, so grouping several writes is up to the caller. A void is a second
 * row with negated amounts that points back at the first, and loading a payment looks for such a
 * row.
 */
#include "repositories/purchases/bill_payment_rows.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

// The columns are read by position, so the SELECT list and the indexes 0 to 11 below must change
// together. A null discount reads as 0.
Result<models::BillPayment> load_bill_payment(db::Connection& conn, std::int64_t payment_id) {
    return rows::found_or(
        conn.query_optional(
            "SELECT id, bill_id, payment_date, amount, payment_method, reference_number, bank_account_id, notes, "
            "COALESCE(discount_amount, 0) AS discount_amount, vendor_payment_id, voids_payment_id, "
            "EXISTS (SELECT 1 FROM bill_payments v WHERE v.voids_payment_id = bill_payments.id) AS voided "
            "FROM bill_payments WHERE id = ?1",
            [](const db::Stmt& st) -> DbResult<models::BillPayment> {
                rows::RowReader r(st);
                models::BillPayment p;
                p.id = r.integer(0);
                p.bill_id = r.integer(1);
                p.payment_date = r.text(2);
                p.amount = r.real(3);
                p.payment_method = r.opt_text(4);
                p.reference_number = r.opt_text(5);
                p.bank_account_id = r.opt_integer(6);
                p.notes = r.opt_text(7);
                p.discount_amount = r.real(8);
                p.vendor_payment_id = r.opt_integer(9);
                p.voids_payment_id = r.opt_integer(10);
                // Computed by the EXISTS, not stored: it turns true once some row names this id in
                // voids_payment_id, and false again if that row is deleted.
                p.voided = r.nonzero_flag(11);
                return r.finish(std::move(p));
            },
            payment_id),
        "Bill payment " + std::to_string(payment_id) + " not found");
}

// Writes only the eight columns listed: the id, vendor_payment_id and voids_payment_id that p may
// carry are ignored.
Result<std::int64_t> insert_bill_payment(db::Connection& conn, const models::BillPayment& p) {
    if (auto w = rows::written(conn.execute(
            "INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, reference_number, "
            "bank_account_id, notes, discount_amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            p.bill_id, p.payment_date, p.amount, p.payment_method, p.reference_number, p.bank_account_id, p.notes,
            p.discount_amount));
        !w)
        return fail(w.error());
    // Read straight after the insert, since another insert on this connection would replace the
    // value.
    return conn.last_insert_rowid();
}

// The payment's own row stays as it is. A payment of 100.00 with a 2.00 discount gets a row of
// -100.00 and -2.00, so the pair sums to zero for the bill. The vendor payment id comes from the
// argument, not from p.
Status insert_void_bill_payment_row(db::Connection& conn, const models::BillPayment& p, std::string_view void_date,
                                    std::int64_t reversal_entry_id, std::optional<std::int64_t> vendor_payment_id) {
    return rows::written(conn.execute(
        "INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, reference_number, "
        "bank_account_id, notes, discount_amount, journal_entry_id, vendor_payment_id, voids_payment_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
        p.bill_id, void_date, -p.amount, p.payment_method, p.reference_number, p.bank_account_id,
        "Voided — payment of " + p.payment_date, -p.discount_amount, reversal_entry_id, vendor_payment_id, p.id));
}

Status delete_bill_payment_row(db::Connection& conn, std::int64_t payment_id) {
    return rows::written(conn.execute("DELETE FROM bill_payments WHERE id = ?1", payment_id));
}

DbResult<BillPaidAmount> read_bill_paid_amount_row(const db::Stmt& st) {
    rows::RowReader r(st);
    BillPaidAmount out;
    std::get<0>(out) = r.integer(0);
    std::get<1>(out) = r.real(1);
    std::get<2>(out) = r.real(2);
    return r.finish(out);
}

// Expects one integer, then three reals; swapping two of the reals in a query would still decode
// without an error.
DbResult<BillPaymentTotals> read_bill_payment_totals_row(const db::Stmt& st) {
    rows::RowReader r(st);
    BillPaymentTotals out;
    std::get<0>(out) = r.integer(0);
    std::get<1>(out) = r.real(1);
    std::get<2>(out) = r.real(2);
    std::get<3>(out) = r.real(3);
    return r.finish(out);
}

}  // namespace qv::repo
