// Form 1099 figures: what was paid in a calendar year to each 1099-eligible
// vendor, split over the accounts the money paid for, and the report of the
// vendors that reach a threshold. Reads only.
//
// The payment set of a year ("{year}-01-01" to "{year}-12-31", dates as text,
// both ends included):
//   - bill payments on bills that are not void (a voiding row subtracts; a
//     row counts as one payment when its amount is above 0), leaving out
//     payments from a credit-card bank account or with the method
//     "credit_card", "debit_card", "card" or "paypal" (any case); for a
//     voiding row the voided payment's account and method decide;
//   - journal entries naming the vendor with source type "bank_register",
//     "bank_transaction" or "vendor_prepayment" that no entry reverses: the
//     money that left the bank (credit minus debit on Cash and Bank accounts),
//     one payment each.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/purchases/form_1099.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::purchases {

// What counts: "selected" only for the stored text exactly "selected" (any
// other text, no row or a failed read gives "all"); the counted accounts in
// ascending id. A failure reading the accounts fails the call.
Result<models::Form1099Settings> load_form_1099_settings(db::Database& db);

// (vendor id, account id) -> amount paid in the year, not rounded.
using Account1099Amounts = std::map<std::pair<std::int64_t, std::int64_t>, double>;

// The share of each account in a bill, in ascending account id: the debits
// above 0 of its posting per account, else its line totals per account; a
// bill with neither (or sums within 0.005 of zero) has one share of 1 on
// `payables_account_id`. The caller keeps the shares per bill for its call.
using AccountShares = std::vector<std::pair<std::int64_t, double>>;
Result<AccountShares> bill_expense_shares(db::Connection& conn, std::int64_t bill_id, std::int64_t payables_account_id);

// The payment set of the year split over accounts: a bill payment by its
// bill's shares; a bank posting over its other lines by their net debits (a
// prepayment first over the bills its credit was applied to).
Result<Account1099Amounts> collect_1099_account_amounts(db::Database& db, std::int32_t tax_year);

// The report of the year: every 1099-eligible vendor's total; with
// "selected" only the amounts on the selected accounts count (paid_total
// keeps everything, not_counted the rest); rows at or above `threshold` are
// listed by company name. All reads run in one read transaction. A year
// outside the tax tables' years is refused first: "Tax year must be from 2000
// to 2100, ..." (util/field_checks).
Result<models::Report1099> build_1099_report(db::Database& db, std::int32_t tax_year, double threshold);

}  // namespace qv::purchases
