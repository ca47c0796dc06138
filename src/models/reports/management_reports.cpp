#include "models/reports/management_reports.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(PayrollSummaryEmployee,
               field("employee_id", &Self::employee_id),
               field("employee_name", &Self::employee_name),
               field("regular_hours", &Self::regular_hours),
               field("overtime_hours", &Self::overtime_hours),
               field("gross_pay", &Self::gross_pay),
               field("federal_tax", &Self::federal_tax),
               field("state_tax", &Self::state_tax),
               field("social_security", &Self::social_security),
               field("medicare", &Self::medicare),
               field("other_deductions", &Self::other_deductions),
               field("total_deductions", &Self::total_deductions),
               field("net_pay", &Self::net_pay),
               field("employer_taxes", &Self::employer_taxes),
               field("retirement", &Self::retirement),
               field("employer_retirement", &Self::employer_retirement),
               field("benefits", &Self::benefits),
               field("garnishments", &Self::garnishments));

QV_JSON_RECORD(PayrollSummaryTotals,
               field("regular_hours", &Self::regular_hours),
               field("overtime_hours", &Self::overtime_hours),
               field("gross_pay", &Self::gross_pay),
               field("federal_tax", &Self::federal_tax),
               field("state_tax", &Self::state_tax),
               field("social_security", &Self::social_security),
               field("medicare", &Self::medicare),
               field("other_deductions", &Self::other_deductions),
               field("total_deductions", &Self::total_deductions),
               field("net_pay", &Self::net_pay),
               field("employer_taxes", &Self::employer_taxes),
               field("retirement", &Self::retirement),
               field("employer_retirement", &Self::employer_retirement),
               field("benefits", &Self::benefits),
               field("garnishments", &Self::garnishments));

QV_JSON_RECORD(PayrollPaycheckRow,
               field("payroll_item_id", &Self::payroll_item_id),
               field("pay_run_id", &Self::pay_run_id),
               field("pay_run_number", &Self::pay_run_number),
               field("pay_date", &Self::pay_date),
               field("employee_name", &Self::employee_name),
               field("paid_by", &Self::paid_by),
               field("check_number", &Self::check_number),
               field("bank_account", &Self::bank_account),
               field("gross_pay", &Self::gross_pay),
               field("total_deductions", &Self::total_deductions),
               field("net_pay", &Self::net_pay));

QV_JSON_RECORD(PayrollSummaryReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("employees", &Self::employees),
               field("totals", &Self::totals),
               field("paychecks", &Self::paychecks));

QV_JSON_RECORD(CustomTransactionRow,
               field("entry_date", &Self::entry_date),
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("description", &Self::description),
               field("source_type", &Self::source_type),
               field("debit", &Self::debit),
               field("credit", &Self::credit),
               field("class_name", &Self::class_name),
               field("group", &Self::group));

QV_JSON_RECORD(CustomTransactionReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("rows", &Self::rows),
               field("total_debit", &Self::total_debit),
               field("total_credit", &Self::total_credit));

QV_JSON_RECORD(ProjectProfitability,
               field("project_id", &Self::project_id),
               field("project_name", &Self::project_name),
               field("income", &Self::income),
               field("costs", &Self::costs),
               field("profit", &Self::profit),
               field("invoice_count", &Self::invoice_count),
               field("bill_count", &Self::bill_count),
               field("unbilled_time", &Self::unbilled_time));

QV_JSON_RECORD(MarginLine,
               field("id", &Self::id),
               field("sku_or_code", &Self::sku_or_code),
               field("name", &Self::name),
               field("unit_cost", &Self::unit_cost),
               field("units_sold", &Self::units_sold),
               field("total_revenue", &Self::total_revenue),
               field("total_cost", &Self::total_cost),
               field("gross_profit", &Self::gross_profit),
               field("profit_margin_pct", &Self::profit_margin_pct),
               field("item_type", &Self::item_type));

QV_JSON_RECORD(ProfitMarginReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("products", &Self::products),
               field("services", &Self::services),
               field("total_revenue", &Self::total_revenue),
               field("total_cost", &Self::total_cost),
               field("total_profit", &Self::total_profit),
               field("overall_margin_pct", &Self::overall_margin_pct));

}  // namespace qv::models
