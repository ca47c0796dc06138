// The vendor_payments table and the bill_payments rows of vendor payments.
// Every function runs on the caller's connection (the caller holds the
// connection lock and may be inside a transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/purchases/vendor_payment.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One vendor payment by position: 0 id, 1 payment_number, 2 vendor_id,
// 3 vendor name ("" for none), 4 payment_date, 5 amount, 6 discount_total,
// 7 payment_method, 8 check_number, 9 bank_account_id, 10 bank account name,
// 11 journal_entry_id, 12 memo, 13 printed_at, 14 created_at, 15 voided_at.
// `lines` is left empty.
DbResult<models::VendorPayment> read_vendor_payment_row(const db::Stmt& st);

// One bill paid by a vendor payment by position: 0 bill payment id, 1 bill,
// 2 bill number, 3 bill date, 4 the bill's reference (absent when blank after
// trimming, else kept as stored), 5 amount, 6 discount (NULL reads 0).
DbResult<models::VendorPaymentLine> read_vendor_payment_line_row(const db::Stmt& st);

// Payments of one vendor (or all), newest payment date first, then highest
// id, at most `limit` (raised to 1), each with its lines (bill date, then
// bill payment id; voiding rows left out). Two queries whatever the page size.
Result<std::vector<models::VendorPayment>> list_vendor_payments(db::Connection& conn,
                                                                std::optional<std::int64_t> vendor_id,
                                                                std::int64_t limit);

// One payment with its lines; no row (or an unreadable one): NotFound "Bill
// payment {id} not found".
Result<models::VendorPayment> load_vendor_payment(db::Connection& conn, std::int64_t id);
// The bills payment `id` paid (rows voiding another left out), by bill date
// then row id; a database error otherwise.
Result<std::vector<models::VendorPaymentLine>> load_vendor_payment_lines(db::Connection& conn, std::int64_t id);

// What payment `id`'s entry took out of its bank account's ledger account, in
// the home currency (the bank's): the amount its check is written for. None
// when the payment has no entry, no bank account or no line on it.
Result<std::optional<double>> vendor_payment_bank_amount(db::Connection& conn, std::int64_t id);

// The currency of each bill payment `id` paid, by bill payment row id: the
// bill's currency code when it is not the home currency (absent for a home
// bill) and the rate that brings the bill's amounts home (1 for a home bill or
// a rate not above 0).
struct PaidBillCurrency {
    std::int64_t bill_payment_id = 0;
    std::optional<std::string> foreign_code;
    double rate = 1.0;
};
Result<std::vector<PaidBillCurrency>> vendor_payment_bill_currencies(db::Connection& conn, std::int64_t id);

// The next number of the latest payment's "BP-" series
// (repositories/settings/series_numbers.hpp), "BP-1000" for the first.
Result<std::string> next_vendor_payment_number(db::Connection& conn);

// Uses of check `check_text` on bank account `bank_account_id`: paychecks,
// check bill payments (trimmed reference) and register entries described
// "Check #{text} ...".
Result<std::int64_t> count_check_number_uses(db::Connection& conn, std::int64_t bank_account_id,
                                             std::string_view check_text);

// The number of the first void bill a vendor payment paid, none when none.
Result<std::optional<std::string>> first_voided_bill_of(db::Connection& conn, std::int64_t vendor_payment_id);

struct NewVendorPayment {
    std::string payment_number;
    std::int64_t vendor_id = 0;
    std::string payment_date;
    double amount = 0.0;
    double discount_total = 0.0;
    std::string payment_method;
    std::optional<std::string> check_number;
    std::optional<std::int64_t> bank_account_id;
    std::int64_t journal_entry_id = 0;
    std::optional<std::string> memo;
};
// Inserts the row and names it as the source (and its vendor) of its entry;
// gives the new id.
Result<std::int64_t> insert_vendor_payment(db::Connection& conn, const NewVendorPayment& vp);

// One bill payment of vendor payment `vendor_payment_id` ("Part of {number}").
Status insert_vendor_payment_bill_row(db::Connection& conn, const NewVendorPayment& vp,
                                      std::int64_t vendor_payment_id, std::int64_t bill_id, double amount,
                                      double discount);

// Deletes its bill payments and unlinks its entry (the entry is removed by the
// caller), or deletes the row itself.
Status delete_vendor_payment_bill_rows(db::Connection& conn, std::int64_t vendor_payment_id);
Status delete_vendor_payment_row(db::Connection& conn, std::int64_t vendor_payment_id);
Status set_vendor_payment_voided(db::Connection& conn, std::int64_t vendor_payment_id, std::string_view void_date);

}  // namespace qv::repo
