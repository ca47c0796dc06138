/*
 * Maps the sales tax records and their status words to and from JSON, one table of key and member
 * pairs per record. The order of a table is the key order in written text and the position in the
 * array form, so moving a line changes both. Dollar amounts carry the money mark, while
 * percentages and counts do not. The period report needs more than its table: two functions at the
 * end add its optional parts, one to a JSON value and one to finished text, and the two must agree
 * on the key names.
 */
#include "models/sales_tax/sales_tax_filing.hpp"

#include "json/json.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace qv::models {

// These words are also what the stored rows hold, so changing one would leave existing filings
// unreadable; renaming an enumerator alone is harmless.
QV_JSON_ENUM(SalesTaxFilingStatus, {Self::Draft, "draft"}, {Self::Filed, "filed"}, {Self::Paid, "paid"});

QV_JSON_RECORD(SalesTaxCollected,
               field("id", &Self::id),
               field("invoice_id", &Self::invoice_id),
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("taxable_amount", &Self::taxable_amount, money),
               field("tax_amount", &Self::tax_amount, money),
               field("invoice_date", &Self::invoice_date),
               field("collected_at", &Self::collected_at),
               field("jurisdiction_name", &Self::jurisdiction_name),
               field("invoice_number", &Self::invoice_number));

// No field is marked defaulted, so the zero amounts and Draft in the struct are only C++
// initialisers: input that leaves out adjustments or status is refused, not filled in.
QV_JSON_RECORD(SalesTaxFiling,
               field("id", &Self::id),
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("gross_sales", &Self::gross_sales, money),
               field("taxable_sales", &Self::taxable_sales, money),
               field("exempt_sales", &Self::exempt_sales, money),
               field("tax_collected", &Self::tax_collected, money),
               field("tax_due", &Self::tax_due, money),
               field("adjustments", &Self::adjustments, money),
               field("status", &Self::status),
               field("filed_at", &Self::filed_at),
               field("paid_at", &Self::paid_at),
               field("confirmation_number", &Self::confirmation_number),
               field("notes", &Self::notes),
               field("created_at", &Self::created_at),
               field("jurisdiction_name", &Self::jurisdiction_name));

// The status is plain text here, not the enumeration, so an unlisted word is not refused on
// reading. "Draft" is accepted but matches no filing, since the stored word is "draft".
QV_JSON_RECORD(SalesTaxFilingFilter,
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("status", &Self::status),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end));

QV_JSON_RECORD(SalesTaxFilingRow,
               field("id", &Self::id),
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("jurisdiction_name", &Self::jurisdiction_name),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("gross_sales", &Self::gross_sales, money),
               field("taxable_sales", &Self::taxable_sales, money),
               field("tax_collected", &Self::tax_collected, money),
               field("tax_due", &Self::tax_due, money),
               field("status", &Self::status),
               field("filed_at", &Self::filed_at),
               field("paid_at", &Self::paid_at));

QV_JSON_RECORD(UpcomingSalesTaxFiling,
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("jurisdiction_name", &Self::jurisdiction_name),
               field("filing_frequency", &Self::filing_frequency),
               field("next_filing_date", &Self::next_filing_date),
               field("days_until_due", &Self::days_until_due),
               field("estimated_tax_due", &Self::estimated_tax_due, money));

// tax_rate and rates hold percentages, such as 7.25 for 7.25 %, and so go without the money mark
// that the dollar totals have.
QV_JSON_RECORD(SalesTaxReportLine,
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("jurisdiction_name", &Self::jurisdiction_name),
               field("jurisdiction_type", &Self::jurisdiction_type),
               field("state_code", &Self::state_code),
               field("tax_rate", &Self::tax_rate),
               field("rates", &Self::rates, defaulted),
               field("total_taxable_sales", &Self::total_taxable_sales, money),
               field("total_tax_collected", &Self::total_tax_collected, money),
               field("invoice_count", &Self::invoice_count),
               field("receipt_count", &Self::receipt_count),
               field("zero_rate", &Self::zero_rate),
               field("total_untaxed_sales", &Self::total_untaxed_sales, money),
               field("gross_sales", &Self::gross_sales, money),
               field("exempt_sales", &Self::exempt_sales, money));

// The last two fields are marked not_written because a plain write of the record must leave them
// out. The functions below add them only when they hold something, so a reader sees a missing key
// and not a null.
QV_JSON_RECORD(SalesTaxReport,
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("jurisdictions", &Self::jurisdictions),
               field("total_gross_sales", &Self::total_gross_sales, money),
               field("total_taxable_sales", &Self::total_taxable_sales, money),
               field("total_exempt_sales", &Self::total_exempt_sales, money),
               field("total_tax_collected", &Self::total_tax_collected, money),
               field("total_zero_rate_sales", &Self::total_zero_rate_sales, money),
               field("other_sales", &Self::other_sales, defaulted | not_written),
               field("unreported_tax", &Self::unreported_tax, defaulted | not_written));

// The rates here are names, unlike the numeric rates of a report line under the same key.
QV_JSON_RECORD(UnreportedSalesTax,
               field("taxable_sales", &Self::taxable_sales, money),
               field("tax_collected", &Self::tax_collected, money),
               field("rates", &Self::rates));

// Builds the record first, then sets the extra keys. As the value keeps its keys sorted, the order
// of the two calls does not show: other_sales lands between jurisdictions and period_end.
json::Value sales_tax_report_value(const SalesTaxReport& report) {
    json::Value out = json::build(report);
    if (report.other_sales) out.set("other_sales", json::build(*report.other_sales));
    if (report.unreported_tax) out.set("unreported_tax", json::build(*report.unreported_tax));
    return out;
}

// Extends the finished text so that the record's key order is kept, which going through a sorted
// value would lose. With only unreported_tax present, {"period_start":…} becomes
// {"period_start":…,"unreported_tax":{…}}.
std::string sales_tax_report_text(const SalesTaxReport& report) {
    std::string out = json::write(report);
    // Returns the text untouched when there is nothing to add, or when it does not end in the
    // brace that the next step removes.
    if ((!report.other_sales && !report.unreported_tax) || out.empty() || out.back() != '}') return out;
    out.pop_back();
    if (report.other_sales) {
        // The leading comma is right because the record has always written other keys before this
        // point.
        out += ",\"other_sales\":";
        out += json::write(*report.other_sales);
    }
    if (report.unreported_tax) {
        out += ",\"unreported_tax\":";
        out += json::write(*report.unreported_tax);
    }
    out += '}';
    return out;
}

// Being defaulted, the field lets an empty object through and stays absent; the 30 days are not
// filled in by this record.
QV_JSON_RECORD(DaysArgs, field("days_ahead", &Self::days_ahead, defaulted));

QV_JSON_RECORD(FilingReportArgs,
               field("jurisdiction_id", &Self::jurisdiction_id),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end));

namespace sales_tax {
// Stands inside sales_tax because the struct and its declaration do. Unlike in FilingReportArgs,
// the jurisdiction may be left off, which means every jurisdiction.
QV_JSON_RECORD(PeriodArgs,
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("jurisdiction_id", &Self::jurisdiction_id, defaulted));
}  // namespace sales_tax

}  // namespace qv::models
