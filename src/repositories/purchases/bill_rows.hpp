// The bills and bill_line_items tables, and the reads of bill_payments that
// the bill services share. Every function runs on the caller's connection
// (the caller holds the connection lock and may be inside a transaction);
// failures come back through the database-error mapper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "repositories/rows/column.hpp"
#include "models/purchases/bill.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::rows {
class BuiltQuery;
}

namespace qv::repo {

// The bill with its vendor's company name, its purchase order's number and its
// lines (account names joined, in line_order, then id). NULL currency_code
// reads "USD", NULL exchange_rate 1.0, the status by parse_bill_status. No row
// (or no vendor row): NotFound "Bill {id} not found"; an unreadable column or
// a database failure stays a database error.
Result<models::Bill> load_bill(db::Connection& conn, std::int64_t id);

// One bill list row by position: 0 id, 1 bill_number, 2 vendor_id,
// 3 company_name (NULL fails), 4 bill_date, 5 due_date, 6 status (parsed),
// 7 total, 8 balance_due, 9 currency_code (NULL reads as empty), 10 the open
// amount at home (QV_BILL_HOME_OPEN_SQL).
DbResult<models::BillSummary> read_bill_list_row(const db::Stmt& st);

// The conditions on bills `b` of the filter's fields (page and per_page
// aside), each present field one condition, numbered in the order
// vendor_id, status, date_from, date_to, overdue_only: the bills the list,
// its count and its totals select. Overdue on local day `today`
// ("YYYY-MM-DD"; none is overdue when it is empty): a status (ASCII case
// ignored) neither "paid" nor "void", a balance due of half a cent or more,
// and a due date given and before today (texts compared).
void add_bill_filter(rows::BuiltQuery& q, const models::BillFilter& filter, std::string_view today);

// The bills of the filter (add_bill_filter), newest bill date first, then
// the highest id; paged by pagination_clause (every bill when page and
// per_page are both absent).
Result<std::vector<models::BillSummary>> list_bill_summaries(db::Connection& conn, const models::BillFilter& filter,
                                                             std::string_view today = {});

// How many bills the filter selects (add_bill_filter; its paging aside).
Result<std::int64_t> count_bills(db::Connection& conn, const models::BillFilter& filter, std::string_view today);

// The next number of the latest bill's "BILL-" series
// (repositories/settings/series_numbers.hpp), "BILL-0001" for the first.
// Nothing is reserved.
Result<std::string> compute_next_bill_number(db::Connection& conn);

// A new bill row's id chosen ahead (db::next_autoincrement_id) and the entry
// posted for it under that id; both unset: the next id, no entry yet.
struct BillLink {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> entry_id;
};

// Inserts the bill row (18 columns as the record has them) and its lines;
// gives the new id. With `import_key` the row also carries it in
// external_ref, one row_version step higher: as the row without it and then
// "UPDATE bills SET external_ref = key" (one update, updated_at untouched)
// would read. With `link.entry_id` the row is linked to that entry, one more
// step, as set_bill_journal_entry right after the insert would leave it.
Result<std::int64_t> insert_bill(db::Connection& conn, const models::Bill& bill,
                                 std::optional<std::string_view> import_key = std::nullopt,
                                 const BillLink& link = {});
// Inserts the lines of bill `bill_id` in list order, line_order = position.
Status insert_bill_lines(db::Connection& conn, std::int64_t bill_id, const std::vector<models::BillLineItem>& lines);
// Rewrites the changeable columns of the bill row (vendor, dates, status, the
// amounts but amount_paid, texts, currency and rate, project) and replaces
// its lines.
Status rewrite_bill(db::Connection& conn, const models::Bill& bill);

Status set_bill_journal_entry(db::Connection& conn, std::int64_t bill_id, std::int64_t entry_id);
Status clear_bill_journal_entry(db::Connection& conn, std::int64_t bill_id);
// status 'void', amount_paid and balance_due 0.
Status mark_bill_void(db::Connection& conn, std::int64_t bill_id);
// Writes the three figures refresh_bill_balance computed.
Status store_bill_balance(db::Connection& conn, std::int64_t bill_id, double amount_paid, double balance_due,
                          models::BillStatus status);

// Every payment row of the bill (voided ones and voiding rows included).
Result<std::int64_t> count_bill_payments(db::Connection& conn, std::int64_t bill_id);
// Refuses a bill with payment rows (Validation "Cannot delete bill with
// existing payments. Mark as void instead."), else deletes its lines and row.
Status delete_bill_rows(db::Connection& conn, std::int64_t bill_id);

// One bill_payments row read by column name (ASCII case ignored): id,
// bill_id, payment_date, amount, payment_method, reference_number,
// bank_account_id, notes, discount_amount (NULL reads 0), journal_entry_id,
// created_at, vendor_payment_id, voids_payment_id, voided (non-zero is true).
// `cols` comes from bill_payment_columns() and is kept for the statement.
DbResult<models::BillPayment> read_bill_payment_row(const db::Stmt& st, rows::ColumnLookup& cols);
rows::ColumnLookup bill_payment_columns();

// The bill's payment rows, newest payment date first, then highest id;
// `voided` is true when another row voids the payment.
Result<std::vector<models::BillPayment>> fetch_bill_payments(db::Connection& conn, std::int64_t bill_id);

// The vendor payment of a bill payment and its label ("check #{number}", else
// its payment number); none for a payment outside a vendor payment.
Result<std::optional<std::pair<std::int64_t, std::string>>> bill_payment_vendor_label(db::Connection& conn,
                                                                                      std::int64_t payment_id);

// Sum of the vendor credits applied to the bill.
Result<double> applied_credit_total(db::Connection& conn, std::int64_t bill_id);

}  // namespace qv::repo
