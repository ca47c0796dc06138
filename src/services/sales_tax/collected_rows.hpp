// The collected-tax rows of sales receipts and credit memos, and their
// re-recording (with invoices') when a rate's jurisdiction changes. Every row
// follows the jurisdiction of the rate that charged its lines as that rate
// stands now (retired rates included), so a rate given a jurisdiction after
// its sales brings them into that jurisdiction's report and filing, and each
// document's rows are rewritten whole: counted once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::sales_tax {

// A document line as the collected-tax rows count it: the rate that charged
// it (none: not counted), its net amount, signed (a taxable credit line
// lowers the taxable sales), and the tax it was charged. Dollars.
struct TaxedLine {
    std::optional<std::int64_t> rate_id;
    double net = 0.0;
    double tax = 0.0;
};

// One collected-tax row: a jurisdiction's taxable sales and tax, in cents.
struct JurisdictionTax {
    std::int64_t jurisdiction_id = 0;
    double taxable = 0.0;
    double tax = 0.0;
};

// The jurisdiction of every rate that has one (retired rates included), by
// rate id. A failed read is the database error.
Result<std::map<std::int64_t, std::int64_t>> rate_jurisdictions(db::Connection& conn);

// The one meaning of taxable for every writer of collected tax (invoices,
// receipts, credit memos): each line with a rate in a jurisdiction adds its
// signed net and its tax there, except a tax-exempt customer's line charged
// nothing (below half a cent), which is no taxable sale. One row per
// jurisdiction, in the order of its first line, each sum rounded to cents.
std::vector<JurisdictionTax> collected_tax_by_jurisdiction(
    const std::vector<TaxedLine>& lines, bool customer_exempt,
    const std::map<std::int64_t, std::int64_t>& jurisdiction_of);

// Rewrites a receipt's sales_receipt_tax rows from its lines by
// collected_tax_by_jurisdiction (a line's net is its amount), none for a
// voided receipt. Runs in the caller's transaction.
Status rewrite_receipt_tax_rows(db::Connection& conn, std::int64_t receipt_id);

// The same for a credit memo's customer_credit_tax rows (none for a void
// credit).
Status rewrite_credit_tax_rows(db::Connection& conn, std::int64_t credit_id);

// Rewrites the collected-tax rows of every document rate `rate_id` charged:
// posted invoices with a line of that rate or with freight, receipts and
// credits with a line of that rate. In the caller's transaction; the first
// failure is the error.
Status rerecord_rate_sales_tax(db::Database& db, std::int64_t rate_id);

}  // namespace qv::sales_tax
