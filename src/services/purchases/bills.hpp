// The bill services: checks, currency, creating a bill with its posting and
// stock, updating it with the decision whether its posting must be replaced,
// deleting an unposted bill, the refresh of its paid figures, its stock, the
// bill list, and the front end's changes with their audit rows. Voiding is in
// bill_void.hpp.
//
// Transactions: every service that writes runs in one db::with_transaction
// (joining a caller's), so a failed step leaves the books as they were. The
// exchange-rate lookup runs before it and writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/purchases/bill.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::purchases {

// Nothing when the bill may be stored; otherwise the first Validation refusal:
//   "Bill number cannot be empty" (blank after trimming)
//   the bill date, then the due date, as real "YYYY-MM-DD" days
//       ("Bill date must be a valid date in YYYY-MM-DD format" ...)
//   subtotal, tax amount, total, amount paid, balance due below 0:
//       "{Label} cannot be negative"
//   no line: "Bill must have at least one line item"
Status validate_bill(const models::Bill& bill);

// Settles the bill's currency: blank becomes the home currency (the company's
// currency_code, "USD" when unreadable); the home currency in any ASCII case
// gets rate 1.0; another currency the rate on file to the home currency on
// bill_date, else Validation "No exchange rate on file for {cur} to {home} on
// {date}. Add one under Settings → Currencies before entering a bill in
// {cur}." (a rate of 0 or less: "The {cur} to {home} exchange rate on file is
// {rate}, which cannot be used."). The rate sent is never kept.
Status resolve_bill_exchange_rate(db::Database& db, models::Bill& bill);

// Stores a new bill (its number as sent; a used number fails on the unique
// column), posts it unless it is void or its total is within 0.005 of zero,
// and brings its stock in. Gives the new id.
Result<std::int64_t> create_bill_tx(db::Database& db, models::Bill bill);
// create_bill_tx for a bill an import makes, its import key stored in
// external_ref by the INSERT: the row reads exactly as create_bill_tx and then
// "UPDATE bills SET external_ref = key" left it (row_version one higher,
// updated_at as the create left it). A key another bill carries fails on the
// unique index, as that update did.
Result<std::int64_t> create_imported_bill_tx(db::Database& db, models::Bill bill, std::string_view import_key);

// Stores the changes of bill `bill.id` (bill number, amount paid, related
// invoice, project and purchase order stay), replaces its lines, brings its
// posting in line (kept when date and keys are the same; else reversed
// "Reversal of Bill {n}" and posted anew; reversed and unlinked when its total
// is within 0.005 of zero and it has no payment rows), then its stock and
// paid figures. The void state never changes here: a void bill may be
// updated only as void ("Validation error: Bill {n} is void and can't be made
// an ordinary bill again. Enter a new bill instead."), and a bill that is not
// void cannot be voided by an update ("Validation error: Use Void to void bill
// {n} — that reverses its posting and refunds its payments."). No id:
// Validation "Bill ID required".
Status update_bill_tx(db::Database& db, models::Bill bill);

// Deletes a bill without posting and without payment rows (voided ones
// count): a posted bill is refused (Business rule "This bill is posted to your
// books and can't be deleted. Void it instead — that reverses its accounting
// entries."), one with payment rows with Validation "Cannot delete bill with
// existing payments. Mark as void instead.". Its stock is taken back first.
Status delete_bill_tx(db::Database& db, std::int64_t bill_id);

// Recomputes amount_paid (payments and discounts, voiding rows subtract),
// balance_due (total less payments less applied vendor credits) and the
// status (void stays; paid at a balance of 0.01 or less; partial when more
// than 0.01 was paid or credited; else unpaid). Inside the caller's work.
Status refresh_bill_balance(db::Database& db, std::int64_t bill_id);

// Brings the stock of the bill's products in line with the bill: per product
// the sum of its lines' quantities (0 for every product when the bill is void
// or has a purchase order) against the stock movements already referring to
// the bill; each difference above 0.00005 is one movement ("purchase" or
// "purchase_reversal", reference ("bill", id), notes "Bill {n}").
Status sync_bill_stock(db::Database& db, std::int64_t bill_id);
// The same for `bill` as it stands stored (its id, status, purchase order,
// number and lines), without reading it back.
Status sync_bill_stock(db::Database& db, const models::Bill& bill);

// Reads under the connection lock (repositories/purchases/bill_rows.hpp).
Result<models::Bill> load_bill(db::Database& db, std::int64_t bill_id);
Result<std::string> compute_next_bill_number(db::Database& db);
// The list, and how many bills its filter selects, on the local date.
Result<std::vector<models::BillSummary>> list_bill_summaries(db::Database& db, const models::BillFilter& filter);
Result<std::int64_t> count_bill_list(db::Database& db, const models::BillFilter& filter);
// The list's figures on local day `today` (repositories/purchases/bill_list_totals.hpp).
Result<models::BillListTotals> bill_list_totals(db::Database& db, const models::BillFilter& filter,
                                                std::string_view today);
Result<std::vector<models::BillPayment>> fetch_bill_payments(db::Database& db, std::int64_t bill_id);
Result<std::optional<std::pair<std::int64_t, std::string>>> bill_payment_vendor_label(db::Database& db,
                                                                                      std::int64_t payment_id);

// A bill for an outside request (the Web Connector): the next bill number,
// the home currency, subtotal = total = balance due = `amount`, unpaid, the
// memo as notes, the lines as given; create_bill_tx, then the outside id in
// external_ref when given. One transaction; gives the new id.
Result<std::int64_t> import_bill_tx(db::Database& db, std::int64_t vendor_id, const std::string& bill_date,
                                    const std::string& due_date, double amount,
                                    const std::optional<std::string>& reference_number,
                                    const std::optional<std::string>& memo,
                                    const std::vector<models::BillLineItem>& lines,
                                    const std::optional<std::string>& external_id);

// The front end's changes, each in one transaction with its audit row in
// table "bills" (old values read inside it; the empty text when unreadable):
//   new bill   "INSERT", new {"bill_number","total"} as sent
//   update     "UPDATE", old {"status","total"} stored, new the same as sent
//   delete     "DELETE", old {"bill_number","total"}
// Checked first by validate_bill; a bill dated in the closed period is refused
// for that ahead of anything else it lacks (ledger::closed_period_first).
Result<std::int64_t> save_new_bill(db::Database& db, models::Bill bill);
Status save_bill_changes(db::Database& db, models::Bill bill);
Status remove_bill(db::Database& db, std::int64_t bill_id);

namespace detail {
// The steps of create_bill_tx and update_bill_tx for a bill whose rate is
// resolved, inside the caller's transaction.
// `import_key`: see create_imported_bill_tx.
Result<std::int64_t> insert_and_post_bill(db::Database& db, db::Connection& conn, const models::Bill& bill,
                                          std::optional<std::string_view> import_key = std::nullopt);
Status apply_bill_update(db::Database& db, db::Connection& conn, const models::Bill& bill);
}  // namespace detail

}  // namespace qv::purchases
