// Sales tax records that cross the command boundary: the tax collected on one
// invoice for one jurisdiction, and one sales tax return with its status. No
// field is defaulted: the array forms need every element (null for none).
// Amounts are dollars; reading checks no dates or amounts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/sales_tax/tax_jurisdiction.hpp"

namespace qv::json {
class Value;
}

namespace qv::models {

// Where a filing stands; stored as "draft", "filed" or "paid" and read by
// exactly those names.
enum class SalesTaxFilingStatus { Draft, Filed, Paid };
QV_JSON_ENUM_DECLARE(SalesTaxFilingStatus);

// record_sales_tax_collected (argument key "collected").
struct SalesTaxCollected {
    std::optional<std::int64_t> id;
    std::int64_t invoice_id = 0;       // required
    std::int64_t jurisdiction_id = 0;  // required
    double taxable_amount = 0.0;       // required
    double tax_amount = 0.0;           // required
    std::string invoice_date;          // required
    std::optional<std::string> collected_at;
    std::optional<std::string> jurisdiction_name;  // filled when read back
    std::optional<std::string> invoice_number;     // filled when read back
};
QV_JSON_RECORD_DECLARE(SalesTaxCollected);

// One return for one jurisdiction and period (argument key "filing"; written
// by get_sales_tax_filing). Every amount and the status are required: the
// stored table's defaults do not apply here.
struct SalesTaxFiling {
    std::optional<std::int64_t> id;
    std::int64_t jurisdiction_id = 0;
    std::string period_start;
    std::string period_end;
    double gross_sales = 0.0;
    double taxable_sales = 0.0;
    double exempt_sales = 0.0;
    double tax_collected = 0.0;
    double tax_due = 0.0;
    double adjustments = 0.0;
    SalesTaxFilingStatus status = SalesTaxFilingStatus::Draft;
    std::optional<std::string> filed_at;
    std::optional<std::string> paid_at;
    std::optional<std::string> confirmation_number;
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
    std::optional<std::string> jurisdiction_name;  // filled when read back
};
QV_JSON_RECORD_DECLARE(SalesTaxFiling);

// The filing list filter; each present field adds one condition: jurisdiction
// and status equal (status compared as stored text, case included), period
// start on or after `period_start`, period end on or before `period_end`.
struct SalesTaxFilingFilter {
    std::optional<std::int64_t> jurisdiction_id;
    std::optional<std::string> status;
    std::optional<std::string> period_start;
    std::optional<std::string> period_end;
};
QV_JSON_RECORD_DECLARE(SalesTaxFilingFilter);

// One line of the filing list (written only).
struct SalesTaxFilingRow {
    std::int64_t id = 0;
    std::int64_t jurisdiction_id = 0;
    std::string jurisdiction_name;
    std::string period_start;
    std::string period_end;
    double gross_sales = 0.0;
    double taxable_sales = 0.0;
    double tax_collected = 0.0;
    double tax_due = 0.0;
    SalesTaxFilingStatus status = SalesTaxFilingStatus::Draft;
    std::optional<std::string> filed_at;
    std::optional<std::string> paid_at;
};
QV_JSON_RECORD_DECLARE(SalesTaxFilingRow);

// An active jurisdiction whose return falls due soon (written only).
// `days_until_due` counts whole local calendar days from today (due today 0,
// overdue negative); `estimated_tax_due` is the tax of the sales dated in the
// month before the due date.
struct UpcomingSalesTaxFiling {
    std::int64_t jurisdiction_id = 0;
    std::string jurisdiction_name;
    FilingFrequency filing_frequency = FilingFrequency::Monthly;
    std::string next_filing_date;
    std::int64_t days_until_due = 0;
    double estimated_tax_due = 0.0;
};
QV_JSON_RECORD_DECLARE(UpcomingSalesTaxFiling);

// One active jurisdiction's line of the sales tax report (written only). For
// a zero-rate jurisdiction (it has tax rates and none is above 0) the taxable
// amounts go to `total_untaxed_sales` and `total_taxable_sales` is 0.
struct SalesTaxReportLine {
    std::int64_t jurisdiction_id = 0;
    std::string jurisdiction_name;
    JurisdictionType jurisdiction_type = JurisdictionType::State;
    std::optional<std::string> state_code;
    double tax_rate = 0.0;                 // its one rate's percentage (the published one without rates)
    std::vector<double> rates;             // the percentages of its active rates; two or more: the rates are mixed
    double total_taxable_sales = 0.0;
    double total_tax_collected = 0.0;
    std::int64_t invoice_count = 0;        // distinct invoices with tax rows here
    std::int64_t receipt_count = 0;        // distinct sales receipts with tax rows here
    bool zero_rate = false;
    double total_untaxed_sales = 0.0;
    double gross_sales = 0.0;
    double exempt_sales = 0.0;             // gross - taxable, not below 0, in cents
};
QV_JSON_RECORD_DECLARE(SalesTaxReportLine);

// The tax of the period's sales documents that no report line carries: on
// rates without a jurisdiction, or whose jurisdiction (or the rate itself) is
// inactive. `rates` names those rates by name, each once.
struct UnreportedSalesTax {
    double taxable_sales = 0.0;
    double tax_collected = 0.0;
    std::vector<std::string> rates;
};
QV_JSON_RECORD_DECLARE(UnreportedSalesTax);

// The sales tax of a period, per active jurisdiction by name (written only;
// sales_tax_report_value gives the reply, `unreported_tax` its last key, only
// when present).
struct SalesTaxReport {
    std::string period_start;
    std::string period_end;
    std::vector<SalesTaxReportLine> jurisdictions;
    double total_gross_sales = 0.0;        // every sale, inactive jurisdictions and none included
    double total_taxable_sales = 0.0;
    double total_exempt_sales = 0.0;
    double total_tax_collected = 0.0;
    double total_zero_rate_sales = 0.0;
    // The sales no active jurisdiction's row holds (a home without a rate
    // or a jurisdiction, an inactive jurisdiction; the unreported tax), as a
    // row of its own, so every total is the sum of the rows; none when
    // there are none. Not written by the record itself.
    std::optional<SalesTaxReportLine> other_sales;
    std::optional<UnreportedSalesTax> unreported_tax;  // not written by the record itself
};
QV_JSON_RECORD_DECLARE(SalesTaxReport);

// The report's reply: the record, then "other_sales" and "unreported_tax" when there are some,
// as a value (its keys sorted, for the host) and as text in the record's key
// order (for the window).
json::Value sales_tax_report_value(const SalesTaxReport& report);
std::string sales_tax_report_text(const SalesTaxReport& report);

// Remote get_upcoming_sales_tax_filings: absent days look 30 days ahead.
struct DaysArgs {
    std::optional<std::int64_t> days_ahead;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(DaysArgs);

// Remote generate_sales_tax_filing_report: one jurisdiction's filing figures
// for a period ("%Y-%m-%d" days, not checked here); every field required.
struct FilingReportArgs {
    std::int64_t jurisdiction_id = 0;
    std::string period_start;
    std::string period_end;
};
QV_JSON_RECORD_DECLARE(FilingReportArgs);

// The sales tax period of the remote get_sales_tax_report and
// get_sales_tax_collected_by_period (not the date range of the reports,
// which has start_date and end_date).
namespace sales_tax {
struct PeriodArgs {
    std::string period_start;                   // required
    std::string period_end;                     // required
    std::optional<std::int64_t> jurisdiction_id;  // defaults to absent: every jurisdiction
};
QV_JSON_RECORD_DECLARE(PeriodArgs);
}  // namespace sales_tax

}  // namespace qv::models
