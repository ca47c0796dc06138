// What an employer owes for a period of processed payroll: the taxes withheld
// and its own share, by quarter and for the year, and the figures of the
// quarterly (941) and annual (944/943) federal returns. Dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/payroll/payroll_form_pieces.hpp"

namespace qv::models {

// One state's part of a period's state obligations, with what was paid for
// it: payments of state withholding and of SUTA naming that state (and
// those naming none, counted for the company's own state) whose period ends
// in the period. Dollars rounded to cents.
struct StateLiabilityLine {
    std::string state_code;  // two letters upper-cased; "" when no state is known
    double employee_state_tax = 0.0;
    double employee_county_tax = 0.0;  // local tax paid to the state with its withholding
    double suta = 0.0;
    double total = 0.0;  // the three together
    double paid_withholding = 0.0;
    double paid_suta = 0.0;
    double owed = 0.0;  // total less both payments; below 0 when overpaid
};
QV_JSON_RECORD_DECLARE(StateLiabilityLine);

// One local tax owed to its authority in a period (the figures of the local
// tax summary for the same days), with the payments of that local tax whose
// period ends in it. Dollars rounded to cents.
struct LocalLiabilityLine {
    std::int64_t local_tax_id = 0;
    std::string tax_name;
    std::optional<std::string> jurisdiction;
    bool is_employer_paid = false;
    double taxable_wages = 0.0;
    double tax = 0.0;  // withheld, or the employer's own when employer-paid
    double paid = 0.0;
    double owed = 0.0;  // tax less paid; below 0 when overpaid
};
QV_JSON_RECORD_DECLARE(LocalLiabilityLine);

// The sums of one period (unrounded, added in the order written).
struct TaxLiabilityPeriod {
    std::string period;        // "2026-Q1" .. "2026-Q4", or "2026 YTD"
    std::string period_start;  // "%Y-%m-%d"
    std::string period_end;
    double total_gross_wages = 0.0;
    double social_security = 0.0;  // employer share
    double medicare = 0.0;         // employer share
    double futa = 0.0;
    double suta = 0.0;
    double total_employer_taxes = 0.0;
    double employee_federal_tax = 0.0;
    double employee_state_tax = 0.0;
    double employee_social_security = 0.0;
    double employee_medicare = 0.0;  // additional Medicare included
    double total_federal_liability = 0.0;  // the 941 taxes + FUTA
    double total_state_liability = 0.0;  // state tax withheld + the county tax paid with it + SUTA
    double total_liability = 0.0;        // federal + state, SUTA included (local_tax apart)
    std::int32_t pay_run_count = 0;
    double tips = 0.0;
    double pretax_retirement = 0.0;
    double sec125 = 0.0;  // pre-tax health premiums and HSA
    double ss_taxable_wages = 0.0;
    double medicare_taxable_wages = 0.0;
    double employee_county_tax = 0.0;  // local tax withheld that is paid to the state with its withholding
    double local_tax = 0.0;  // the local lines' tax together (the county tax above is not among them)
    std::vector<StateLiabilityLine> state_lines;  // by state code; their totals add up to total_state_liability
    std::vector<LocalLiabilityLine> local_lines;  // taxes with a figure or a payment, in the summary's order
};
QV_JSON_RECORD_DECLARE(TaxLiabilityPeriod);

struct TaxLiabilitySummary {
    std::int32_t year = 0;
    std::vector<TaxLiabilityPeriod> quarters;  // Q1 to Q4
    TaxLiabilityPeriod ytd_totals;             // from its own query, not the quarters added
};
QV_JSON_RECORD_DECLARE(TaxLiabilitySummary);

// The figures of a quarterly (quarter 1..4) or annual (quarter 0) federal
// employer return; write with form_941_figures_json.
struct Form941Figures {
    std::int32_t year = 0;
    std::int32_t quarter = 0;
    std::string company_name;
    std::string ein;  // "" without a tax id
    std::int64_t employee_count = 0;
    double wages = 0.0;
    double federal_income_tax = 0.0;
    double ss_wages = 0.0;
    double ss_tax = 0.0;
    double ss_tips_wages = 0.0;
    double ss_tips_tax = 0.0;
    double medicare_wages = 0.0;
    double medicare_tax = 0.0;
    double addl_medicare_wages = 0.0;
    double addl_medicare_tax = 0.0;
    double total_ss_medicare = 0.0;
    double total_taxes_before = 0.0;
    double fractions_adjustment = 0.0;
    double sick_pay_adjustment = 0.0;
    double tips_gtl_adjustment = 0.0;
    std::optional<std::string> adjustment_note;
    double total_taxes_after = 0.0;
    double total_deposits = 0.0;
    double balance_due = 0.0;
    double overpayment = 0.0;
    std::optional<std::string> depositor_status;
    std::vector<double> monthly_liabilities;  // 3
    std::optional<std::string> prior_payroll_note;
    std::optional<ScheduleBEntry> schedule_b;  // none: null
};
QV_JSON_RECORD_DECLARE(Form941Figures);

// The figures as a JSON object in the record's key order, `schedule_b` null
// or shaped as schedule_b_entry shapes it (3 x 31 days, 3 month totals).
std::string form_941_figures_json(const Form941Figures& figures);

}  // namespace qv::models
