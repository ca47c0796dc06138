/*
 * Runs the deposit queries and turns each row into a model by column position, so a SELECT list
 * and its reader have to change together. The list and the single header share one SELECT head and
 * one reader; they differ in the text appended after the JOIN. A reader pulls its columns through
 * a RowReader and ends with finish, and rows::mapped turns the query's outcome into the Result
 * that callers see.
 */
#include "repositories/banking/deposit_rows.hpp"

#include <string>
#include <utility>

#include "repositories/ledger/home_amount_sql.hpp"
#include "db/connection.hpp"
#include "models/banking/deposit.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The inner JOIN leaves out a deposit whose bank account row is gone. Items are counted in a
// subquery, so a deposit without items still appears, with 0, and one with several is not
// repeated. The trailing space lets a tail be appended as it is.
constexpr std::string_view kDepositHeadSql =
    "SELECT d.id, d.deposit_number, d.bank_account_id, b.name, d.deposit_date, d.memo, d.total, "
    "(SELECT COUNT(*) FROM deposit_items i WHERE i.deposit_id = d.id), d.journal_entry_id, d.created_at, "
    "COALESCE(d.fee_total, 0) FROM deposits d JOIN bank_accounts b ON b.id = d.bank_account_id ";

std::string deposit_head_sql(std::string_view tail) {
    std::string s(kDepositHeadSql);
    s += tail;
    return s;
}

}  // namespace

DbResult<models::Deposit> read_deposit_list_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::Deposit d;
    d.id = r.integer(0);
    d.deposit_number = r.text(1);
    d.bank_account_id = r.integer(2);
    d.bank_account_name = r.opt_text(3);
    d.deposit_date = r.text(4);
    d.memo = r.opt_text(5);
    d.total = r.real(6);
    d.item_count = r.integer(7);
    d.journal_entry_id = r.opt_integer(8);
    d.created_at = r.opt_text(9);
    // COALESCE in the head turns a NULL fee_total into 0, so such a deposit reads as having no
    // fees.
    d.fee_total = r.real(10);
    return r.finish(std::move(d));
}

DbResult<models::DepositFee> read_deposit_fee_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::DepositFee f;
    f.account_id = r.integer(0);
    f.amount = r.real(1);
    f.memo = r.opt_text(2);
    // In SQLite || gives NULL when either side is NULL, so a missing account, number or name
    // leaves the whole label absent instead of a partial one.
    f.account_name = r.opt_text(3);
    return r.finish(std::move(f));
}

DbResult<models::DepositItem> read_deposit_item_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::DepositItem i;
    i.id = r.integer(0);
    i.source_type = r.text(1);
    i.source_id = r.integer(2);
    i.amount = r.real(3);
    i.payer = r.opt_text(4);
    i.reference = r.opt_text(5);
    i.currency_code = r.opt_text(6);
    // Without a currency code foreign_amount keeps its default and column 7 is not read. The LEFT
    // JOIN leaves that column NULL for an item that is not a payment.
    if (i.currency_code) i.foreign_amount = r.real(7);
    return r.finish(std::move(i));
}

Result<std::vector<models::Deposit>> fetch_deposit_list(db::Connection& conn, std::int64_t limit) {
    // The id settles ties between deposits of one date, so LIMIT cuts the list at a definite
    // place.
    return rows::mapped(conn.query_all(deposit_head_sql("ORDER BY d.deposit_date DESC, d.id DESC LIMIT ?1"),
                                       &read_deposit_list_rows, limit));
}

Result<std::optional<models::Deposit>> fetch_deposit_header(db::Connection& conn, std::int64_t deposit_id) {
    return rows::mapped(conn.query_optional(deposit_head_sql("WHERE d.id = ?1"), &read_deposit_list_rows, deposit_id));
}

// The LEFT JOIN keeps a fee whose account row is gone; just its label is then absent.
Result<std::vector<models::DepositFee>> fetch_deposit_fees(db::Connection& conn, std::int64_t deposit_id) {
    return rows::mapped(conn.query_all("SELECT f.account_id, f.amount, f.memo, a.account_number || ' - ' || a.name "
                                       "FROM deposit_fees f LEFT JOIN accounts a ON a.id = f.account_id "
                                       "WHERE f.deposit_id = ?1 ORDER BY f.id",
                                       &read_deposit_fee_rows, deposit_id));
}

// The source_type test belongs in the ON clause: an item of another type whose source_id equals
// some payment's id then gets no payment columns but is still listed. As a WHERE condition it
// would drop those items.
Result<std::vector<models::DepositItem>> fetch_deposit_items(db::Connection& conn, std::int64_t deposit_id) {
    // An invoice payment in another currency shows its own amount beside
    // the home amount the deposit moved.
    return rows::mapped(conn.query_all("SELECT di.id, di.source_type, di.source_id, di.amount, di.payer, di.reference, "
                                       QV_FOREIGN_CODE_SQL("i") ", p.amount FROM deposit_items di "
                                       "LEFT JOIN payments p ON di.source_type = 'payment' AND p.id = di.source_id "
                                       "LEFT JOIN invoices i ON i.id = p.invoice_id "
                                       "WHERE di.deposit_id = ?1 ORDER BY di.id",
                                       &read_deposit_item_rows, deposit_id));
}

}  // namespace qv::repo
