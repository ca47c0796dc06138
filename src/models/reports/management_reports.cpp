/*
 * Maps the payroll summary, custom transaction, project profitability and profit margin records to
 * JSON. Each table pairs a key with a member, and the reports reach their rows through the row
 * types' own tables. Sums, profits and percentages are read from members as they stand, so they
 * have to be filled before a record is written. Amounts mostly carry the money tag, while hours,
 * units and percentages go without it.
 */
#include "models/reports/management_reports.hpp"

#include "json/record.hpp"

namespace qv::models {

// Hours are quantities, not dollars, so the first two figures are left without the money tag. The
// fifteen figures from regular_hours on have to match PayrollSummaryTotals.
QV_JSON_RECORD(PayrollSummaryEmployee,
               field("employee_id", &Self::employee_id),
               field("employee_name", &Self::employee_name),
               field("regular_hours", &Self::regular_hours),
               field("overtime_hours", &Self::overtime_hours),
               field("gross_pay", &Self::gross_pay, money),
               field("federal_tax", &Self::federal_tax, money),
               field("state_tax", &Self::state_tax, money),
               field("social_security", &Self::social_security, money),
               field("medicare", &Self::medicare, money),
               field("other_deductions", &Self::other_deductions, money),
               field("total_deductions", &Self::total_deductions, money),
               field("net_pay", &Self::net_pay, money),
               field("employer_taxes", &Self::employer_taxes, money),
               field("retirement", &Self::retirement, money),
               field("employer_retirement", &Self::employer_retirement, money),
               field("benefits", &Self::benefits, money),
               field("garnishments", &Self::garnishments, money));

// The same fifteen keys in the same order as an employee's line, less the id and name, so a reader
// can lay the totals under the lines. A figure added to one table belongs in the other as well.
QV_JSON_RECORD(PayrollSummaryTotals,
               field("regular_hours", &Self::regular_hours),
               field("overtime_hours", &Self::overtime_hours),
               field("gross_pay", &Self::gross_pay, money),
               field("federal_tax", &Self::federal_tax, money),
               field("state_tax", &Self::state_tax, money),
               field("social_security", &Self::social_security, money),
               field("medicare", &Self::medicare, money),
               field("other_deductions", &Self::other_deductions, money),
               field("total_deductions", &Self::total_deductions, money),
               field("net_pay", &Self::net_pay, money),
               field("employer_taxes", &Self::employer_taxes, money),
               field("retirement", &Self::retirement, money),
               field("employer_retirement", &Self::employer_retirement, money),
               field("benefits", &Self::benefits, money),
               field("garnishments", &Self::garnishments, money));

// The row carries the employee's name but no employee id, so payroll_item_id is what tells apart
// two paychecks of people with the same name.
QV_JSON_RECORD(PayrollPaycheckRow,
               field("payroll_item_id", &Self::payroll_item_id),
               field("pay_run_id", &Self::pay_run_id),
               field("pay_run_number", &Self::pay_run_number),
               field("pay_date", &Self::pay_date),
               field("employee_name", &Self::employee_name),
               field("paid_by", &Self::paid_by),
               field("check_number", &Self::check_number),
               field("bank_account", &Self::bank_account),
               field("gross_pay", &Self::gross_pay, money),
               field("total_deductions", &Self::total_deductions, money),
               field("net_pay", &Self::net_pay, money));

// Here totals is a single nested object, while employees and paychecks are two independent lists:
// one sums by employee, the other has one row per paycheck.
QV_JSON_RECORD(PayrollSummaryReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("employees", &Self::employees),
               field("totals", &Self::totals),
               field("paychecks", &Self::paychecks));

// The rows stay one flat list, with the group repeated as text on each row, so a reader who wants
// groups has to gather rows with equal text.
QV_JSON_RECORD(CustomTransactionRow,
               field("entry_date", &Self::entry_date),
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("description", &Self::description),
               field("source_type", &Self::source_type),
               field("debit", &Self::debit, money),
               field("credit", &Self::credit, money),
               field("class_name", &Self::class_name),
               field("group", &Self::group));

QV_JSON_RECORD(CustomTransactionReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("rows", &Self::rows),
               field("total_debit", &Self::total_debit, money),
               field("total_credit", &Self::total_credit, money));

// The unbilled and draft figures stand beside the profit and do not enter it: income of 1000,
// costs of 600 and unbilled time of 200 give a profit of 400.
QV_JSON_RECORD(ProjectProfitability,
               field("project_id", &Self::project_id),
               field("project_name", &Self::project_name),
               field("income", &Self::income, money),
               field("costs", &Self::costs, money),
               field("profit", &Self::profit, money),
               field("invoice_count", &Self::invoice_count),
               field("bill_count", &Self::bill_count),
               field("unbilled_time", &Self::unbilled_time, money),
               field("draft_invoice_count", &Self::draft_invoice_count),
               field("draft_invoices", &Self::draft_invoices, money));

// Products and services share this record, and item_type tells them apart. The margin is a
// percentage, not a fraction: revenue of 200 and cost of 150 give a gross profit of 50 and a
// margin of 25. It is therefore left without the money tag.
QV_JSON_RECORD(MarginLine,
               field("id", &Self::id),
               field("sku_or_code", &Self::sku_or_code),
               field("name", &Self::name),
               field("unit_cost", &Self::unit_cost),
               field("units_sold", &Self::units_sold),
               field("total_revenue", &Self::total_revenue, money),
               field("total_cost", &Self::total_cost, money),
               field("gross_profit", &Self::gross_profit, money),
               field("profit_margin_pct", &Self::profit_margin_pct),
               field("item_type", &Self::item_type));

// Both lists use MarginLine, so a key changed there changes products and services together. The
// totals span the two lists, which is why they sit here and not inside either one.
QV_JSON_RECORD(ProfitMarginReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("products", &Self::products),
               field("services", &Self::services),
               field("total_revenue", &Self::total_revenue, money),
               field("total_cost", &Self::total_cost, money),
               field("total_profit", &Self::total_profit, money),
               field("overall_margin_pct", &Self::overall_margin_pct));

}  // namespace qv::models
