// The arithmetic every financial statement shares: an account's amount on
// its normal side in whole cents, the lines a section lists (an amount that
// rounds to 0.00 is left out, 0.01 is listed), section totals as sums of the
// listed lines, and net income (revenue minus expenses) over account totals.
// Working in whole cents keeps the statements tied to each other and to the
// ledger to the cent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "models/reports/financial_statements.hpp"
#include "repositories/ledger/account_totals_rows.hpp"

namespace qv::reports {

// Where an account stands on every profit and loss statement (the profit and
// loss on both bases, by location, comparative): each statement asks this one
// rule, so an account is in the same section on all of them. Income: every
// account of category "revenue" (sales, other revenue, the exchange gain or
// loss on 4900); cost of goods sold: accounts of type 14 ("Cost of Goods
// Sold", a part of the expenses); expenses: the other accounts of category
// "expense"; none: the balance sheet's accounts.
enum class StatementSection { None, Income, CostOfGoodsSold, Expenses };
StatementSection profit_loss_section(std::string_view category, std::int64_t account_type_id);
inline bool is_expense_section(StatementSection s) {
    return s == StatementSection::CostOfGoodsSold || s == StatementSection::Expenses;
}

// Debits minus credits for a debit-normal account, credits minus debits
// otherwise, rounded to cents (halves away from zero), in cents.
std::int64_t normal_side_cents(const repo::AccountTotals& t);

// Debits minus credits rounded to cents, in cents.
std::int64_t debit_minus_credit_cents(const repo::AccountTotals& t);

// Revenue minus expense over the accounts of those categories in `totals`,
// each account's amount rounded to cents first (so it equals the profit and
// loss's net income over the same totals), in cents.
std::int64_t net_income_cents(const std::vector<repo::AccountTotals>& totals);

// Each account's totals of `later` less its totals in `earlier` (an account
// of `earlier` missing from `later` is ignored): the lines from the end of
// the earlier range through the end of the later one, when both ranges start
// at the same place. Accounts left with no line are dropped. Two one-sided
// reads of the derived totals cost less than one two-sided read.
std::vector<repo::AccountTotals> totals_difference(const std::vector<repo::AccountTotals>& later,
                                                   const std::vector<repo::AccountTotals>& earlier);

// Appends {number, name, cents} unless `cents` is 0.
void append_statement_line(std::vector<models::AccountBalanceRow>& lines, const repo::AccountTotals& t,
                           std::int64_t cents);

// The sum of the lines' balances, each taken in cents.
double statement_lines_total(const std::vector<models::AccountBalanceRow>& lines);

// A negative zero becomes 0 (a sum of nothing is written 0, never -0).
double without_negative_zero(double amount);

}  // namespace qv::reports
