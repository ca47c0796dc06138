#include "models/reports/financial_statements.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(AccountBalanceRow,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("balance", &Self::balance));

QV_JSON_RECORD(ProfitLossReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("revenue", &Self::revenue),
               field("total_revenue", &Self::total_revenue),
               field("expenses", &Self::expenses),
               field("total_expenses", &Self::total_expenses),
               field("net_income", &Self::net_income),
               field("basis", &Self::basis),
               field("undated_settlement_count", &Self::undated_settlement_count, count));

QV_JSON_RECORD(BalanceSheetReport,
               field("as_of_date", &Self::as_of_date),
               field("assets", &Self::assets),
               field("total_assets", &Self::total_assets),
               field("liabilities", &Self::liabilities),
               field("total_liabilities", &Self::total_liabilities),
               field("equity", &Self::equity),
               field("total_equity", &Self::total_equity),
               field("basis", &Self::basis));

QV_JSON_RECORD(TrialBalanceRow,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("account_type", &Self::account_type),
               field("debit_balance", &Self::debit_balance),
               field("credit_balance", &Self::credit_balance));

QV_JSON_RECORD(TrialBalanceReport,
               field("as_of_date", &Self::as_of_date),
               field("accounts", &Self::accounts),
               field("total_debits", &Self::total_debits),
               field("total_credits", &Self::total_credits));

QV_JSON_RECORD(AdjustedTrialBalanceRow,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("account_type", &Self::account_type),
               field("unadjusted_debit", &Self::unadjusted_debit),
               field("unadjusted_credit", &Self::unadjusted_credit),
               field("adjustment_debit", &Self::adjustment_debit),
               field("adjustment_credit", &Self::adjustment_credit),
               field("adjusted_debit", &Self::adjusted_debit),
               field("adjusted_credit", &Self::adjusted_credit));

QV_JSON_RECORD(AdjustedTrialBalanceReport,
               field("as_of_date", &Self::as_of_date),
               field("fiscal_year_start", &Self::fiscal_year_start),
               field("accounts", &Self::accounts),
               field("adjusting_entry_count", &Self::adjusting_entry_count),
               field("total_unadjusted_debit", &Self::total_unadjusted_debit),
               field("total_unadjusted_credit", &Self::total_unadjusted_credit),
               field("total_adjustment_debit", &Self::total_adjustment_debit),
               field("total_adjustment_credit", &Self::total_adjustment_credit),
               field("total_adjusted_debit", &Self::total_adjusted_debit),
               field("total_adjusted_credit", &Self::total_adjusted_credit));

QV_JSON_RECORD(AccountBalance, field("account_id", &Self::account_id), field("balance", &Self::balance));

QV_JSON_RECORD(FiscalYearBalances,
               field("fiscal_year_start", &Self::fiscal_year_start),
               field("as_of_date", &Self::as_of_date),
               field("balances", &Self::balances));

QV_JSON_RECORD(CashFlowLine, field("description", &Self::description), field("amount", &Self::amount));

QV_JSON_RECORD(CashFlowReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("operating_activities", &Self::operating_activities),
               field("total_operating", &Self::total_operating),
               field("investing_activities", &Self::investing_activities),
               field("total_investing", &Self::total_investing),
               field("financing_activities", &Self::financing_activities),
               field("total_financing", &Self::total_financing),
               field("net_cash_change", &Self::net_cash_change),
               field("beginning_cash", &Self::beginning_cash),
               field("ending_cash", &Self::ending_cash),
               field("noncash_activities", &Self::noncash_activities));

QV_JSON_ENUM(TaxLineKind, {Self::Income, "income"}, {Self::Deduction, "deduction"});

}  // namespace qv::models
