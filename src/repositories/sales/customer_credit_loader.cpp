#include "repositories/sales/customer_credit_loader.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/credit_rows.hpp"

namespace qv::repo {

namespace {

DbResult<models::CustomerCredit> read_customer_credit_header(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CustomerCredit c;
    c.id = r.integer(0);
    c.credit_number = r.text(1);
    c.customer_id = r.integer(2);
    c.customer_name = r.opt_text(3);
    c.credit_date = r.text(4);
    c.amount = r.real(5);
    c.applied_amount = r.real(6);
    c.income_account_id = r.opt_integer(7);
    c.location_id = r.opt_integer(8);
    c.status = r.opt_text(9).value_or("");
    c.notes = r.opt_text(10);
    c.refunded_amount = r.real(11);
    c.refund_account_id = r.opt_integer(12);
    c.refund_date = r.opt_text(13);
    c.refund_method = r.opt_text(14);
    c.refund_reference = r.opt_text(15);
    c.journal_entry_id = r.opt_integer(16);
    c.created_at = r.opt_text(17);
    c.updated_at = r.opt_text(18);
    c.is_write_off = r.nonzero_flag(19);
    c.tax_amount = r.real(20);
    c.voided_at = r.opt_text(21);
    return r.finish(std::move(c));
}

}  // namespace

Result<models::CustomerCredit> load_customer_credit(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    auto credit = rows::found_or(
        guard->query_optional(
            "SELECT cc.id, cc.credit_number, cc.customer_id, "
            "COALESCE(NULLIF(c.company_name, ''), TRIM(COALESCE(c.first_name, '') || ' ' || "
            "COALESCE(c.last_name, ''))), cc.credit_date, cc.amount, cc.applied_amount, cc.income_account_id, "
            "cc.location_id, cc.status, cc.notes, COALESCE(cc.refunded_amount, 0), cc.refund_account_id, "
            "cc.refund_date, cc.refund_method, cc.refund_reference, cc.journal_entry_id, cc.created_at, "
            "cc.updated_at, COALESCE(cc.is_write_off, 0), COALESCE(cc.tax_amount, 0), cc.voided_at "
            "FROM customer_credits cc JOIN customers c ON c.id = cc.customer_id WHERE cc.id = ?1",
            &read_customer_credit_header, id),
        "credit " + std::to_string(id) + " not found");
    if (!credit) return credit;
    auto lines = fetch_customer_credit_lines(guard.conn(), id);
    if (!lines) return fail(lines.error());
    credit->lines = std::move(*lines);
    return credit;
}

}  // namespace qv::repo
