// Sales tax queries and their row readers (by position): jurisdictions, the
// filing list and one filing, the collected tax of a period, the per
// jurisdiction report totals and the filings coming due. Functions run on the
// caller's connection (lock held by the caller); every list collects all rows
// or fails whole with the first failing row, through the database-error
// mapper. Stored type, frequency and status words never fail a read: they go
// through the lenient parsers below.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "models/sales_tax/tax_jurisdiction.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The stored word, lower-cased whole (Unicode case mapping, no trimming), then
// compared exactly with the enumeration's words; anything else gives the first
// value (state, monthly, draft). Never fail: "COUNTY" is county, " county"
// is state, "annually" is monthly, "void" is draft.
models::JurisdictionType parse_jurisdiction_type(std::string_view text);
models::FilingFrequency parse_filing_frequency(std::string_view text);
models::SalesTaxFilingStatus parse_filing_status(std::string_view text);

// The stored word of each value ("state", "quarterly", "paid" ...).
std::string_view jurisdiction_type_word(models::JurisdictionType t);
std::string_view filing_frequency_word(models::FilingFrequency f);
std::string_view filing_status_word(models::SalesTaxFilingStatus s);

// id, name, jurisdiction_type, state_code, tax_rate, is_active (only 1 is
// true), filing_frequency, next_filing_date, rate_updated_at,
// COALESCE(freight_taxable, 0) (only 1 is true).
DbResult<models::TaxJurisdictionRow> read_tax_jurisdiction_list_row(const db::Stmt& st);
// The list columns with created_at at 8, rate_updated_at at 9, freight at 10.
DbResult<models::TaxJurisdiction> read_tax_jurisdiction_row(const db::Stmt& st);

// Jurisdictions matching every present filter field exactly (is_active, then
// jurisdiction_type, then state_code: ?1.. in that order), by name.
Result<std::vector<models::TaxJurisdictionRow>> query_tax_jurisdictions(db::Connection& conn,
                                                                       const models::TaxJurisdictionFilter& filter);
// One jurisdiction; no row is NotFound "Tax jurisdiction {id} not found".
Result<models::TaxJurisdiction> query_tax_jurisdiction(db::Connection& conn, std::int64_t id);

// Filings with their jurisdiction's name, matching every present filter field
// (jurisdiction, status, start on or after, end on or before), newest period
// end first, then by jurisdiction name.
Result<std::vector<models::SalesTaxFilingRow>> query_sales_tax_filings(db::Connection& conn,
                                                                      const models::SalesTaxFilingFilter& filter);
// One filing (payment columns left out) with its jurisdiction's name; no row
// is NotFound "Sales tax filing {id} not found".
Result<models::SalesTaxFiling> query_sales_tax_filing(db::Connection& conn, std::int64_t id);

// The invoice tax rows dated from `start` to `end` (inclusive; only one
// jurisdiction when given), each with its jurisdiction's name and invoice
// number (absent when NULL), newest invoice date first. Rows whose invoice
// or jurisdiction no longer exists are not listed.
Result<std::vector<models::SalesTaxCollected>> query_sales_tax_collected(db::Connection& conn,
                                                                        std::string_view start,
                                                                        std::string_view end,
                                                                        std::optional<std::int64_t> jurisdiction_id);

// One line per active jurisdiction by name with the sums of its tax activity
// (invoices, receipts, less credits) dated `start` to `end`. A zero-rate
// jurisdiction has its taxable sum under total_untaxed_sales and 0 taxable;
// gross_sales and exempt_sales are 0 (the report builder fills them).
Result<std::vector<models::SalesTaxReportLine>> query_sales_tax_report_lines(db::Connection& conn,
                                                                            std::string_view start,
                                                                            std::string_view end);

// The tax rates that report to each jurisdiction: whether it has any, the
// distinct percentages of its active ones, ascending, and whether a return
// was ever made for it (a jurisdiction with neither is absent).
struct JurisdictionRates {
    bool any = false;
    std::vector<double> active;
    bool filed = false;
};
Result<std::map<std::int64_t, JurisdictionRates>> query_jurisdiction_rates(db::Connection& conn);

// The SQL of one jurisdiction's collected `column` (tax_amount or
// taxable_amount) on the sales dated from `from` up to `to` (`before_or_to`
// "<" or "<="): the invoices' and receipts' rows less the credit memos',
// each table read by its jurisdiction and date index, so the cost is the
// period's rows. The arguments are SQL expressions of the caller's code
// (columns, parameters), never outside text. The sum is 0 without rows.
std::string jurisdiction_tax_sum(std::string_view jurisdiction, std::string_view from, std::string_view before_or_to,
                                 std::string_view to, std::string_view column = "tax_amount");

// Active jurisdictions with a next filing date on or before `today` plus
// `days_ahead` days (overdue ones included), earliest first. `today` is the
// caller's local date; days_until_due is whole calendar days from it. A due
// date SQLite cannot read as a date fails the list.
Result<std::vector<models::UpcomingSalesTaxFiling>> query_upcoming_filings(db::Connection& conn,
                                                                          std::int64_t days_ahead,
                                                                          std::string_view today);

}  // namespace qv::repo
