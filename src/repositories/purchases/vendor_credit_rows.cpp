/*
 * Reads and writes vendor credits, their lines and their applications to bills. Full credit rows
 * come from one shared SELECT, read by position, and the list adds the lines with a further query
 * per credit. Writing is split into separate inserts: the credit comes first, because its new row
 * id is what the line and application inserts take as credit_id. No function here opens a
 * transaction, so a caller that needs several inserts to stand or fall together must provide one.
 */
#include "repositories/purchases/vendor_credit_rows.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Positions 0 to 20 are fixed by read_vendor_credit_row. COALESCE lets a NULL refunded amount read
// as 0 and a NULL prepayment flag as false. The inner join hides a credit whose vendor row is
// missing, from the list and the single load alike.
constexpr std::string_view kVendorCreditSelectSql =
    "SELECT vc.id, vc.credit_number, vc.vendor_id, v.company_name, vc.credit_date, vc.amount, vc.applied_amount, "
    "vc.expense_account_id, vc.status, vc.notes, vc.journal_entry_id, vc.created_at, vc.updated_at, "
    "COALESCE(vc.refunded_amount, 0), vc.refund_account_id, vc.refund_date, COALESCE(vc.is_prepayment, 0), "
    "vc.paid_from_bank_account_id, vc.payment_method, vc.reference_number, vc.voided_at "
    "FROM vendor_credits vc JOIN vendors v ON v.id = vc.vendor_id";

}  // namespace

// Fills the credit's own columns only; its lines stay empty until the list function adds them.
DbResult<models::VendorCredit> read_vendor_credit_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::VendorCredit c;
    c.id = r.opt_integer(0);
    c.credit_number = r.text(1);
    c.vendor_id = r.integer(2);
    c.vendor_name = r.opt_text(3);
    c.credit_date = r.text(4);
    c.amount = r.real(5);
    c.applied_amount = r.real(6);
    c.expense_account_id = r.opt_integer(7);
    c.status = r.text(8);
    c.notes = r.opt_text(9);
    c.journal_entry_id = r.opt_integer(10);
    c.created_at = r.opt_text(11);
    c.updated_at = r.opt_text(12);
    c.refunded_amount = r.real(13);
    c.refund_account_id = r.opt_integer(14);
    c.refund_date = r.opt_text(15);
    c.is_prepayment = r.nonzero_flag(16);
    c.paid_from_bank_account_id = r.opt_integer(17);
    c.payment_method = r.opt_text(18);
    c.reference_number = r.opt_text(19);
    c.voided_at = r.opt_text(20);
    return r.finish(std::move(c));
}

DbResult<models::VendorCreditLine> read_vendor_credit_line_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::VendorCreditLine l;
    l.id = r.opt_integer(0);
    l.product_id = r.opt_integer(1);
    l.description = r.text(2);
    l.quantity = r.real(3);
    l.unit_cost = r.real(4);
    l.account_id = r.opt_integer(5);
    l.amount = r.real(6);
    return r.finish(std::move(l));
}

Result<std::vector<models::VendorCredit>> list_vendor_credit_records(db::Connection& conn,
                                                                     std::optional<std::int64_t> vendor_id) {
    std::string sql(kVendorCreditSelectSql);
    // Only the filtered text contains ?1, so the choice made here must match the one below, which
    // binds a vendor id in that case alone. The id breaks ties between credits of the same date.
    sql += vendor_id ? " WHERE vc.vendor_id = ?1 ORDER BY vc.credit_date DESC, vc.id DESC"
                     : " ORDER BY vc.credit_date DESC, vc.id DESC";
    auto credits = vendor_id ? rows::mapped(conn.query_all(
                                   sql, [](const db::Stmt& st) { return read_vendor_credit_row(st); }, *vendor_id))
                             : rows::mapped(conn.query_all(
                                   sql, [](const db::Stmt& st) { return read_vendor_credit_row(st); }));
    if (!credits) return credits;
    // One prepared statement for the lines, run once per credit (the
    // connection's statement cache keeps it).
    for (auto& c : *credits) {
        // The model's id is optional, and the query below dereferences it.
        if (!c.id) continue;
        auto lines = rows::mapped(conn.query_all(
            "SELECT id, product_id, description, quantity, unit_cost, account_id, amount FROM vendor_credit_lines "
            "WHERE credit_id = ?1 ORDER BY id",
            [](const db::Stmt& st) { return read_vendor_credit_line_row(st); }, *c.id));
        // A failure in any credit's lines fails the whole list, so a credit is not returned
        // looking as if it had no lines.
        if (!lines) return fail(lines.error());
        c.lines = std::move(*lines);
    }
    return credits;
}

// Returns the credit without its lines, unlike the list. An unknown id gives an empty optional,
// leaving it to the caller whether that is an error.
Result<std::optional<models::VendorCredit>> load_vendor_credit(db::Connection& conn, std::int64_t credit_id) {
    return rows::mapped(conn.query_optional(std::string(kVendorCreditSelectSql) + " WHERE vc.id = ?1",
                                            [](const db::Stmt& st) { return read_vendor_credit_row(st); },
                                            credit_id));
}

// Reads vendor_credits alone, so it finds a credit even when its vendor row is gone, which
// load_vendor_credit does not. A NULL status comes back as an empty string.
Result<std::optional<VendorCreditFigures>> read_vendor_credit_figures(db::Connection& conn, std::int64_t credit_id) {
    return rows::mapped(conn.query_optional(
        "SELECT credit_number, vendor_id, credit_date, amount, applied_amount, COALESCE(refunded_amount, 0), "
        "COALESCE(status, '') FROM vendor_credits WHERE id = ?1",
        [](const db::Stmt& st) -> DbResult<VendorCreditFigures> {
            rows::RowReader r(st);
            VendorCreditFigures f;
            f.credit_number = r.text(0);
            f.vendor_id = r.integer(1);
            f.credit_date = r.text(2);
            f.amount = r.real(3);
            f.applied_amount = r.real(4);
            f.refunded_amount = r.real(5);
            f.status = r.text(6);
            return r.finish(std::move(f));
        },
        credit_id));
}

// A new credit starts with nothing applied and the status open, whatever the passed model holds in
// those fields. Its lines are not written here either. With an import key, the key goes into
// external_ref and row_version starts at 1; without one, external_ref is NULL and row_version is
// 0.
Result<std::int64_t> insert_vendor_credit(db::Connection& conn, const models::VendorCredit& c,
                                          std::optional<std::string_view> import_key) {
    if (auto w = rows::written(conn.execute(
            "INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, applied_amount, "
            "expense_account_id, status, notes, journal_entry_id, external_ref, row_version) "
            "VALUES (?1, ?2, ?3, ?4, 0, ?5, 'open', ?6, ?7, ?8, ?9)",
            c.credit_number, c.vendor_id, c.credit_date, c.amount, c.expense_account_id, c.notes,
            c.journal_entry_id, import_key, std::int64_t{import_key ? 1 : 0}));
        !w)
        return fail(w.error());
    // SQLite keeps the last row id per connection, so it has to be read before another insert runs
    // on this one.
    return conn.last_insert_rowid();
}

// The id in the passed line is not used; the table assigns the new one.
Status insert_vendor_credit_line(db::Connection& conn, std::int64_t credit_id, const models::VendorCreditLine& l) {
    return rows::written(conn.execute(
        "INSERT INTO vendor_credit_lines (credit_id, product_id, description, quantity, unit_cost, account_id, amount) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        credit_id, l.product_id, l.description, l.quantity, l.unit_cost, l.account_id, l.amount));
}

// Selecting from the credit and the bill yields one row when both exist and none otherwise, so an
// unknown id inserts nothing. Two-argument MAX is SQLite's scalar form and picks the later date: a
// credit of 2026-03-10 applied to a bill of 2026-03-02 is dated 2026-03-10. The credit's
// applied_amount is not changed here.
Status insert_vendor_credit_application(db::Connection& conn, std::int64_t credit_id, std::int64_t bill_id,
                                        double amount) {
    return rows::written(conn.execute(
        "INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) "
        "SELECT ?1, ?2, ?3, MAX(vc.credit_date, b.bill_date) FROM vendor_credits vc, bills b "
        "WHERE vc.id = ?1 AND b.id = ?2",
        credit_id, bill_id, amount));
}

}  // namespace qv::repo
