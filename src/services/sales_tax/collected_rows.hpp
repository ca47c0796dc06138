// The collected-tax rows of sales receipts and credit memos, and their
// re-recording (with invoices') when a rate's jurisdiction changes. Every row
// follows the jurisdiction of the rate that charged its lines as that rate
// stands now (retired rates included), so a rate given a jurisdiction after
// its sales brings them into that jurisdiction's report and filing, and each
// document's rows are rewritten whole: counted once.
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::sales_tax {

// Rewrites a receipt's sales_receipt_tax rows from its lines: one row per
// jurisdiction of the lines' rates (taxable = the lines' amounts, tax their
// taxes, each summed to cents), none for a voided receipt. A line of a
// tax-exempt customer counts only when it carries tax. Runs in the caller's
// transaction.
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
