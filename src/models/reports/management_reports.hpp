// Records of the management reports: the payroll summary, the custom
// transaction report, project profitability and the profit margin report.
// Nothing here is rounded: figures are sums of the stored doubles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One employee's sums over the paychecks of processed pay runs in a period.
struct PayrollSummaryEmployee {
    std::int64_t employee_id = 0;
    std::string employee_name;  // first name, a blank, last name
    double regular_hours = 0.0;
    double overtime_hours = 0.0;
    double gross_pay = 0.0;
    double federal_tax = 0.0;
    double state_tax = 0.0;
    double social_security = 0.0;
    double medicare = 0.0;
    double other_deductions = 0.0;
    double total_deductions = 0.0;
    double net_pay = 0.0;
    double employer_taxes = 0.0;  // employer Social Security + Medicare + FUTA + SUTA
    double retirement = 0.0;
    double employer_retirement = 0.0;
    double benefits = 0.0;  // health, dental, vision insurance and HSA
    double garnishments = 0.0;
};
QV_JSON_RECORD_DECLARE(PayrollSummaryEmployee);
using PayrollSummaryLine = PayrollSummaryEmployee;

// The fifteen figures of a line, summed over the lines without rounding.
struct PayrollSummaryTotals {
    double regular_hours = 0.0;
    double overtime_hours = 0.0;
    double gross_pay = 0.0;
    double federal_tax = 0.0;
    double state_tax = 0.0;
    double social_security = 0.0;
    double medicare = 0.0;
    double other_deductions = 0.0;
    double total_deductions = 0.0;
    double net_pay = 0.0;
    double employer_taxes = 0.0;
    double retirement = 0.0;
    double employer_retirement = 0.0;
    double benefits = 0.0;
    double garnishments = 0.0;
};
QV_JSON_RECORD_DECLARE(PayrollSummaryTotals);

// One paycheck. `paid_by`: "check" with a check number, else
// "direct_deposit" when it went into a direct-deposit file, else "not_printed".
struct PayrollPaycheckRow {
    std::int64_t payroll_item_id = 0;
    std::int64_t pay_run_id = 0;
    std::string pay_run_number;
    std::string pay_date;
    std::string employee_name;
    std::string paid_by;
    std::optional<std::string> check_number;
    std::optional<std::string> bank_account;  // name of the bank account the check is drawn on
    double gross_pay = 0.0;
    double total_deductions = 0.0;
    double net_pay = 0.0;
};
QV_JSON_RECORD_DECLARE(PayrollPaycheckRow);
using PayrollSummaryPaycheck = PayrollPaycheckRow;

struct PayrollSummaryReport {
    std::string start_date;
    std::string end_date;
    std::vector<PayrollSummaryEmployee> employees;  // by name
    PayrollSummaryTotals totals;
    std::vector<PayrollPaycheckRow> paychecks;  // by pay date, pay run, last name, first name
};
QV_JSON_RECORD_DECLARE(PayrollSummaryReport);

// One journal line of the custom transaction report.
struct CustomTransactionRow {
    std::string entry_date;
    std::string account_number;
    std::string account_name;
    std::string description;  // the line's, else the entry's, else empty
    std::string source_type;  // "manual" when the entry has none
    double debit = 0.0;
    double credit = 0.0;
    std::optional<std::string> class_name;
    std::string group;  // "YYYY-MM", "{number} {name}" or empty
};
QV_JSON_RECORD_DECLARE(CustomTransactionRow);

struct CustomTransactionReport {
    std::string start_date;
    std::string end_date;
    std::vector<CustomTransactionRow> rows;  // by entry date, entry, line order
    double total_debit = 0.0;
    double total_credit = 0.0;
};
QV_JSON_RECORD_DECLARE(CustomTransactionReport);

struct ProjectProfitability {
    std::int64_t project_id = 0;
    std::string project_name;
    double income = 0.0;  // home dollars its invoices (not draft, not void) posted to income accounts, cents
    double costs = 0.0;   // its bills' (not draft, not void) totals at their rates, as posted, cents
    double profit = 0.0;  // income − costs; unbilled time is not part of it
    std::int64_t invoice_count = 0;
    std::int64_t bill_count = 0;
    double unbilled_time = 0.0;  // billable, unbilled minutes ÷ 60 × the entry's own rate
    // Its draft invoices (not on the books until sent, so in neither income
    // nor unbilled time): how many, and what their lines sell for net of tax
    // and discount in home dollars, cents.
    std::int64_t draft_invoice_count = 0;
    double draft_invoices = 0.0;
};
QV_JSON_RECORD_DECLARE(ProjectProfitability);

// One product or service sold in the period.
struct MarginLine {
    std::int64_t id = 0;
    std::optional<std::string> sku_or_code;
    std::string name;
    double unit_cost = 0.0;  // services: 0
    double units_sold = 0.0;
    double total_revenue = 0.0;
    double total_cost = 0.0;
    double gross_profit = 0.0;
    double profit_margin_pct = 0.0;  // services: 100
    std::string item_type;           // "product" or "service"
};
QV_JSON_RECORD_DECLARE(MarginLine);
using ProfitMarginLine = MarginLine;

struct ProfitMarginReport {
    std::string start_date;
    std::string end_date;
    std::vector<MarginLine> products;  // by gross profit, largest first
    std::vector<MarginLine> services;
    double total_revenue = 0.0;
    double total_cost = 0.0;
    double total_profit = 0.0;
    double overall_margin_pct = 0.0;  // 0 when there is no revenue
};
QV_JSON_RECORD_DECLARE(ProfitMarginReport);

}  // namespace qv::models
