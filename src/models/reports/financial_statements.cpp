/*
 * Maps the financial statements to JSON, one table of keys per record. No total is worked out
 * here: sums and net figures are members that have to be filled beforehand. A report's table names
 * its lists of rows, and the row type's own table supplies the keys inside them. The key strings
 * stand apart from the member pointers, so renaming a member leaves the JSON alone, while editing
 * a string changes it for its readers.
 */
#include "models/reports/financial_statements.hpp"

#include "json/record.hpp"

namespace qv::models {

// This row serves both the profit and loss and the balance sheet, so a key changed here changes
// five lists at once: revenue, expenses, assets, liabilities and equity.
QV_JSON_RECORD(AccountBalanceRow,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("balance", &Self::balance, money));

// The revenue and expenses lists carry no money tag because their amounts are tagged in the row's
// own record. The settlement count is a number of items, not an amount, hence its different tag.
QV_JSON_RECORD(ProfitLossReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("revenue", &Self::revenue),
               field("total_revenue", &Self::total_revenue, money),
               field("expenses", &Self::expenses),
               field("total_expenses", &Self::total_expenses, money),
               field("net_income", &Self::net_income, money),
               field("basis", &Self::basis),
               field("undated_settlement_count", &Self::undated_settlement_count, count));

QV_JSON_RECORD(BalanceSheetReport,
               field("as_of_date", &Self::as_of_date),
               field("assets", &Self::assets),
               field("total_assets", &Self::total_assets, money),
               field("liabilities", &Self::liabilities),
               field("total_liabilities", &Self::total_liabilities, money),
               field("equity", &Self::equity),
               field("total_equity", &Self::total_equity, money),
               field("basis", &Self::basis));

QV_JSON_RECORD(TrialBalanceRow,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("account_type", &Self::account_type),
               field("debit_balance", &Self::debit_balance, money),
               field("credit_balance", &Self::credit_balance, money));

QV_JSON_RECORD(TrialBalanceReport,
               field("as_of_date", &Self::as_of_date),
               field("accounts", &Self::accounts),
               field("total_debits", &Self::total_debits, money),
               field("total_credits", &Self::total_credits, money));

// The report's six totals repeat these six names behind "total_", so another debit and credit pair
// here needs its totals in AdjustedTrialBalanceReport too.
QV_JSON_RECORD(AdjustedTrialBalanceRow,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("account_type", &Self::account_type),
               field("unadjusted_debit", &Self::unadjusted_debit, money),
               field("unadjusted_credit", &Self::unadjusted_credit, money),
               field("adjustment_debit", &Self::adjustment_debit, money),
               field("adjustment_credit", &Self::adjustment_credit, money),
               field("adjusted_debit", &Self::adjusted_debit, money),
               field("adjusted_credit", &Self::adjusted_credit, money));

QV_JSON_RECORD(AdjustedTrialBalanceReport,
               field("as_of_date", &Self::as_of_date),
               field("fiscal_year_start", &Self::fiscal_year_start),
               field("accounts", &Self::accounts),
               field("adjusting_entry_count", &Self::adjusting_entry_count),
               field("total_unadjusted_debit", &Self::total_unadjusted_debit, money),
               field("total_unadjusted_credit", &Self::total_unadjusted_credit, money),
               field("total_adjustment_debit", &Self::total_adjustment_debit, money),
               field("total_adjustment_credit", &Self::total_adjustment_credit, money),
               field("total_adjusted_debit", &Self::total_adjusted_debit, money),
               field("total_adjusted_credit", &Self::total_adjusted_credit, money));

// The account is given by id, with no number or name. Debits minus credits makes a revenue account
// negative as a rule: debits of 100 and credits of 900 give -800.
QV_JSON_RECORD(AccountBalance, field("account_id", &Self::account_id), field("balance", &Self::balance, money));

QV_JSON_RECORD(FiscalYearBalances,
               field("fiscal_year_start", &Self::fiscal_year_start),
               field("as_of_date", &Self::as_of_date),
               field("balances", &Self::balances));

QV_JSON_RECORD(CashFlowLine, field("description", &Self::description), field("amount", &Self::amount, money));

// net_cash_change and ending_cash are stored figures like the rest, so whoever fills the record
// has to keep them in step: 500 at the beginning and a change of -120 need 380 at the end.
QV_JSON_RECORD(CashFlowReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("operating_activities", &Self::operating_activities),
               field("total_operating", &Self::total_operating, money),
               field("investing_activities", &Self::investing_activities),
               field("total_investing", &Self::total_investing, money),
               field("financing_activities", &Self::financing_activities),
               field("total_financing", &Self::total_financing, money),
               field("net_cash_change", &Self::net_cash_change, money),
               field("beginning_cash", &Self::beginning_cash, money),
               field("ending_cash", &Self::ending_cash, money),
               field("noncash_activities", &Self::noncash_activities));

// The strings are what JSON readers see; the enumerators can be renamed without touching them.
QV_JSON_ENUM(TaxLineKind, {Self::Income, "income"}, {Self::Deduction, "deduction"});

}  // namespace qv::models
