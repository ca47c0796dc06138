// Sales tax collected and owed: the tax rows of invoices, and the figures
// built from the tax activity of every sales document (the view
// sales_tax_activity: invoices, sales receipts, and customer credits with
// their amounts negated). Periods are "YYYY-MM-DD" texts, both ends included,
// compared as text. Every operation holds the connection lock for its
// statements; nothing here but insert_sales_tax_collected writes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db
namespace qv::models {
struct SalesTaxCollected;
struct SalesTaxFiling;
struct SalesTaxReport;
struct UpcomingSalesTaxFiling;
}  // namespace qv::models

namespace qv::sales_tax {

// Writes one invoice's tax for one jurisdiction (invoice_id, jurisdiction_id,
// taxable_amount, tax_amount, invoice_date; the other fields are ignored) and
// gives the new id. An unknown invoice or jurisdiction fails on the foreign
// keys. Joins the caller's transaction: the invoice posting calls it after
// removing the invoice's earlier rows, so a failure rolls the posting back.
Result<std::int64_t> insert_sales_tax_collected(db::Database& db, const models::SalesTaxCollected& row);

// The invoice tax rows of the period (one jurisdiction when given) with
// jurisdiction name and invoice number, newest invoice date first.
Result<std::vector<models::SalesTaxCollected>> list_sales_tax_collected(db::Database& db, std::string_view start,
                                                                       std::string_view end,
                                                                       std::optional<std::int64_t> jurisdiction_id);

// Net sales of the period by home jurisdiction, in the home currency (an
// invoice's at its exchange rate, as its entry posts it). A document's home
// is the jurisdiction of one tax rate: for an invoice its own rate, else its
// customer's, else the active default rate the line-tax rule takes (first by
// name); for a receipt or a credit the customer's, else that default (the
// first rate id set counts, even when that rate has no jurisdiction: the
// home is then unknown). Posted invoices that are neither draft nor void,
// unvoided receipts, and credits that are neither write-offs nor void count;
// a credit's net counts negative. Each document's tax rows in other
// jurisdictions (all of them when the home is unknown) move their taxable
// amount there.
struct GrossSales {
    std::map<std::int64_t, double> by_jurisdiction;  // cents
    double total = 0.0;  // every group, the unknown home included; cents
};
Result<GrossSales> gross_sales_by_jurisdiction(db::Connection& conn, std::string_view start, std::string_view end);

// The sales tax report: one line per active jurisdiction by name, sales in
// the period or none (so a zero return can be filed from it), with its
// activity sums (in cents), its counts of invoices and of sales receipts,
// gross sales and exempt sales (gross - taxable, not below 0, in cents);
// then `other_sales`, the row of what no such line holds (sales whose home
// has no active jurisdiction, and the unreported tax with its taxable net),
// present when there is any, named "Untaxed sales (in no jurisdiction)", or
// "Sales in no active jurisdiction (untaxed, or taxed at a rate none
// reports)" when it carries unreported tax. Every total is the sum of the rows, that one
// included, in cents; so total gross is every sale of the period.
// `unreported_tax` when the tax the counted documents carry (invoices posted,
// receipts unvoided, credits neither write-offs nor void, negative) differs
// by half a cent or more from the lines' tax: that difference in cents, the
// net of the documents' taxed lines on rates no active jurisdiction reports,
// and those rates' names.
Result<models::SalesTaxReport> build_sales_tax_report(db::Database& db, std::string_view start,
                                                      std::string_view end);

// The figures of a new return for one jurisdiction and period, not stored:
// gross sales as in the report; taxable = its activity's taxable sum (0 for
// a zero-rate jurisdiction: it has tax rates and none above 0); exempt =
// gross - taxable, not below 0, in cents; tax collected = its tax sum in
// cents; tax due = that less what the jurisdiction's filed or paid returns
// wholly inside the period filed (each one's tax_due - adjustments);
// adjustments 0; status draft. NotFound "Tax jurisdiction {id} not found"
// for an unknown jurisdiction.
Result<models::SalesTaxFiling> draft_sales_tax_filing(db::Database& db, std::int64_t jurisdiction_id,
                                                      std::string_view start, std::string_view end);

// Active jurisdictions whose next filing date is on or before `today` +
// `days_ahead` days (overdue ones included), earliest first, with the whole
// days from `today` to the due date and the tax of the sales dated from one
// month before the due date up to the day before it. `today` is the local
// calendar date (the commands pass dates::local_today()).
Result<std::vector<models::UpcomingSalesTaxFiling>> list_upcoming_sales_tax_filings(db::Database& db,
                                                                                   std::int64_t days_ahead,
                                                                                   std::string_view today);

}  // namespace qv::sales_tax
