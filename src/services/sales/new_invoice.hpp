// Creating an invoice: the checks of its lines, its currency and freight tax,
// the recomputed totals, a free number, and then in one transaction (joining
// the caller's) its number, row, lines, stock, posting and collected tax.
// Also the helpers other invoice paths share: the due date from the
// customer's terms, the freight tax rate, and the stored form of line
// attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "services/sales_tax/line_taxes.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db
namespace qv::models {
struct Invoice;
struct InvoiceLineItem;
struct LineAttribute;
}  // namespace qv::models

namespace qv::sales {

// In order, each a validation error: no customer "Customer is required"; no
// lines "At least one line item is required"; the freight amount and, per
// line, its quantity, unit price and tax amount within the amount limit
// ("Line item 2 unit price must be an amount between ..."); per line a
// discount percent from 0 to 100 ("Line item 2 discount percent must be
// between 0 and 100"), the description
// (empty) "Line item description is required", then the quantity (0 or less)
// "Line item quantity must be positive. To credit an amount back, use a
// negative unit price."; lines summing below -0.005 "The credit lines on this
// invoice come to more than the charges, so the invoice totals less than
// nothing. Issue a credit memo instead."
Status validate_invoice_lines(const models::Invoice& invoice);

// The guard of a new invoice's date for ledger::closed_period_first: the
// refusal of ledger::ensure_document_date_open ("an invoice") when `date` is a
// real day in the closed period, else nothing. Reads only.
Status new_invoice_date_open(db::Database& db, std::string_view date);

// Blank currency: the home currency (settings, "USD" when unreadable); the
// home currency in any ASCII case: rate 1.0; another: the rate on file for
// invoice_date ("No exchange rate on file for {cur} to {home} on {date}. Add
// one under Settings → Currencies before invoicing in {cur}."; a rate of 0 or
// less "The {cur} to {home} exchange rate on file is {rate}, which cannot be
// used."). The rate sent is always replaced.
Status resolve_invoice_currency(db::Database& db, models::Invoice& invoice);

// Every row the invoice and its lines name found: else NotFound "Customer 9
// not found", "Line item 2 tax rate 7 not found" (customer, tax rate,
// estimate, sales order, project; a line's product, service, tax rate, class,
// location). Reads only.
Status require_invoice_rows(db::Database& db, const models::Invoice& invoice);

// The tax on the freight (to cents): 0 without freight or without a rate
// (freight_tax_rate: the chain's rate where its jurisdiction taxes delivery).
// When freight is taxed, the invoice's tax_rate_id becomes the rate that
// taxed it, which its collected-tax row follows.
Result<double> invoice_freight_tax(db::Database& db, models::Invoice& invoice);

// The rate (percent) that taxes the customer's freight: the rate the sales-tax
// chain gives the document's taxable lines (none for a tax-exempt customer;
// sales_line_tax_rate), when it has a jurisdiction and that jurisdiction taxes
// freight; none otherwise. A customer that does not exist has no rate; a
// failing read is the error.
Result<std::optional<double>> freight_tax_rate_for_customer(db::Database& db, std::int64_t customer_id,
                                                            std::optional<std::int64_t> tax_rate_id);

// Rounds each line (net, tax, line_total) and recomputes subtotal, tax,
// discount, total and balance_due (total less amount_paid) in place.
void recalculate_invoice_totals(models::Invoice& invoice, double freight_tax);

// A blank number passes (one is assigned); otherwise another invoice with
// exactly this number (other than `exclude_id`) gives Validation "Invoice
// number {n} is already used by another invoice. Invoice numbers must be
// unique." Letter case counts. A failing count is the database error.
Status ensure_invoice_number_unique(db::Database& db, std::string_view number,
                                    std::optional<std::int64_t> exclude_id);

// The store half of a new invoice, inside the caller's transaction: numbers
// it when the number is empty, posts it (under the id its row is about to
// take), inserts the row linked to that entry and the lines with their stock,
// and records its tax; sets the record's id, number, the lines' invoice_id
// and journal_entry_id. A failure leaves writes the caller must roll back. An open invoice already past due is stored
// overdue (row_version 1, as the overdue rule's mark on reading it left it);
// the posting and the tax work from the row as inserted, not read back. The
// record handed back keeps the status it was sent with.
Status insert_invoice(db::Database& db, models::Invoice& invoice);

// One invoice_line_items row; its new id.
Result<std::int64_t> insert_invoice_line(db::Database& db, const models::InvoiceLineItem& line);

// The stored form of line attributes: compact [{"label":..,"value":..}] of
// those whose label or value is not blank; none when nothing is left.
std::optional<std::string> line_attributes_json(const std::vector<models::LineAttribute>& attributes);

// The due date: `invoice_date` ("%Y-%m-%d", else today) plus the customer's
// payment terms in days (30 without terms). The customer's load error
// (NotFound for an unknown id) is returned.
Result<std::string> invoice_due_date(db::Database& db, std::int64_t customer_id, std::string_view invoice_date);
// The same from payment terms already read (none: 30 days).
Result<std::string> invoice_due_date_after_terms(std::optional<std::int32_t> payment_terms,
                                                 std::string_view invoice_date);

// Invoices numbered exactly `number`. The caller holds the connection lock.
Result<std::int64_t> count_invoices_with_number(db::Connection& conn, std::string_view number);


// A line's net: quantity x unit price less its discount, to cents.
double invoice_line_net(const models::InvoiceLineItem& line);

// Applies `taxes` to the invoice's lines (for Checked, the first refusal is
// the error). `stored`: the invoice as stored before an edit; its lines
// that the edit leaves as they were keep their tax.
Status charge_invoice_line_taxes(db::Database& db, models::Invoice& invoice, LineTaxes taxes,
                                 const models::Invoice* stored);

// Creates the invoice: the checks above (and invoice_date a real day
// "Invoice date ..."), the line taxes by `taxes`, then insert_invoice in one
// transaction. A new
// invoice has no payments: it is stored with amount_paid 0 and balance_due =
// total, and a paid or partial status sent is settled from the (absent)
// payments in the same transaction. After a failure nothing is stored, the
// invoice counter included. Gives the stored record.
Result<models::Invoice> save_new_invoice(db::Database& db, models::Invoice invoice,
                                         LineTaxes taxes = LineTaxes::AsCharged);

// save_new_invoice (AsCharged) for a record an import makes, its import key stored in
// external_ref by the INSERT. The row reads exactly as save_new_invoice and
// then "UPDATE invoices SET external_ref = key" left it: row_version one
// higher for that update, updated_at as the save left it (the stamp did not
// set it). A key another invoice carries fails on the unique index, as the
// stamp did, and nothing of the invoice is stored.
Result<models::Invoice> save_new_imported_invoice(db::Database& db, models::Invoice invoice,
                                                  std::string_view import_key);

// save_new_invoice inside the estimate conversion's transaction, then the
// estimate marked converted to it.
Result<models::Invoice> create_invoice_from_estimate_tx(db::Database& db, std::int64_t estimate_id,
                                                        models::Invoice invoice);

}  // namespace qv::sales
