// Records of the financial statements: profit and loss, balance sheet, trial
// balances, fiscal-year balances and the statement of cash flows. Written
// only; keys in declaration order. Amounts are in dollars rounded to cents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One account of a statement section with its amount for the report.
struct AccountBalanceRow {
    std::string account_number;  // empty for computed lines ("Current Year Earnings")
    std::string account_name;
    double balance = 0.0;
};
QV_JSON_RECORD_DECLARE(AccountBalanceRow);
using ReportLine = AccountBalanceRow;

// The profit and loss of a period.
struct ProfitLossReport {
    std::string start_date;
    std::string end_date;
    std::vector<AccountBalanceRow> revenue;  // by account number
    double total_revenue = 0.0;
    std::vector<AccountBalanceRow> expenses;  // by account number
    double total_expenses = 0.0;
    double net_income = 0.0;
    std::string basis;                          // "cash" or "accrual"
    std::uint64_t undated_settlement_count = 0;  // cash basis only
};
QV_JSON_RECORD_DECLARE(ProfitLossReport);

// The balance sheet as of a day.
struct BalanceSheetReport {
    std::string as_of_date;
    std::vector<AccountBalanceRow> assets;
    double total_assets = 0.0;
    std::vector<AccountBalanceRow> liabilities;
    double total_liabilities = 0.0;
    std::vector<AccountBalanceRow> equity;  // accounts, then the computed lines
    double total_equity = 0.0;
    std::string basis;  // "cash" or "accrual"
};
QV_JSON_RECORD_DECLARE(BalanceSheetReport);

// One account of the trial balance; at most one side is non-zero.
struct TrialBalanceRow {
    std::string account_number;
    std::string account_name;
    std::string account_type;  // the account type's name
    double debit_balance = 0.0;
    double credit_balance = 0.0;
};
QV_JSON_RECORD_DECLARE(TrialBalanceRow);

// The trial balance with earlier fiscal years closed into retained earnings.
struct TrialBalanceReport {
    std::string as_of_date;
    std::vector<TrialBalanceRow> accounts;  // by account number
    double total_debits = 0.0;
    double total_credits = 0.0;
};
QV_JSON_RECORD_DECLARE(TrialBalanceReport);

struct AdjustedTrialBalanceRow {
    std::string account_number;
    std::string account_name;
    std::string account_type;
    double unadjusted_debit = 0.0;
    double unadjusted_credit = 0.0;
    double adjustment_debit = 0.0;
    double adjustment_credit = 0.0;
    double adjusted_debit = 0.0;
    double adjusted_credit = 0.0;
};
QV_JSON_RECORD_DECLARE(AdjustedTrialBalanceRow);

// The trial balance split into the figures before the fiscal year's posted
// adjusting entries, those entries, and the figures after them.
struct AdjustedTrialBalanceReport {
    std::string as_of_date;
    std::string fiscal_year_start;  // YYYY-MM-01
    std::vector<AdjustedTrialBalanceRow> accounts;
    std::int64_t adjusting_entry_count = 0;
    double total_unadjusted_debit = 0.0;
    double total_unadjusted_credit = 0.0;
    double total_adjustment_debit = 0.0;
    double total_adjustment_credit = 0.0;
    double total_adjusted_debit = 0.0;
    double total_adjusted_credit = 0.0;
};
QV_JSON_RECORD_DECLARE(AdjustedTrialBalanceReport);

// A revenue or expense account's fiscal-year-to-date debits minus credits.
struct AccountBalance {
    std::int64_t account_id = 0;
    double balance = 0.0;
};
QV_JSON_RECORD_DECLARE(AccountBalance);
using AccountPeriodBalance = AccountBalance;

struct FiscalYearBalances {
    std::string fiscal_year_start;  // YYYY-MM-01
    std::string as_of_date;
    std::vector<AccountBalance> balances;
};
QV_JSON_RECORD_DECLARE(FiscalYearBalances);

// One line of a cash-flow section: positive = cash in.
struct CashFlowLine {
    std::string description;
    double amount = 0.0;
};
QV_JSON_RECORD_DECLARE(CashFlowLine);

struct CashFlowReport {
    std::string start_date;
    std::string end_date;
    std::vector<CashFlowLine> operating_activities;
    double total_operating = 0.0;
    std::vector<CashFlowLine> investing_activities;
    double total_investing = 0.0;
    std::vector<CashFlowLine> financing_activities;
    double total_financing = 0.0;
    double net_cash_change = 0.0;
    double beginning_cash = 0.0;  // cash and bank before the period
    double ending_cash = 0.0;     // beginning_cash + net_cash_change
    // Investing and financing done without cash (not in the totals above).
    std::vector<CashFlowLine> noncash_activities;
};
QV_JSON_RECORD_DECLARE(CashFlowReport);

// Whether a line of the income tax form mapping counts as income or as a
// deduction; written "income" / "deduction".
enum class TaxLineKind { Income, Deduction };
QV_JSON_ENUM_DECLARE(TaxLineKind);

}  // namespace qv::models
