// Estimates: the form checks, the line checks and totals, and the store
// (create, load with the expiry rule, list, change, delete) and the
// conversion into a draft invoice. Nothing here posts to the ledger; the
// invoice made by a conversion is posted by the invoice service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "services/sales_tax/line_taxes.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Estimate;
struct EstimateFilter;
struct EstimateListRow;
struct Invoice;
}  // namespace qv::models

namespace qv::sales {

// The form checks; none or the display text of the first refusal, in order:
// the number when required ("Validation error: Estimate number cannot be
// empty"); estimate_date, then a non-blank expiry_date, each a real day
// ("... cannot be empty", "... must be in YYYY-MM-DD format", "... must be a
// valid date in YYYY-MM-DD format", years 1900-2100); subtotal, tax amount,
// total, discount amount not below 0; discount percent within 0-100; the
// bare "Estimate must have at least one line item"; then per line n (from 1)
// its description and quantity (above 0). A negative unit price passes: it
// is an allowance line (the whole estimate's sign is the service's check).
std::optional<std::string> validate_estimate(const models::Estimate& estimate, bool number_required);

// The service's line checks (Validation): customer 0 "Customer is required";
// no lines "At least one line item is required"; per line an empty
// description "Line item description is required", a quantity not above 0
// "Line item quantity must be positive. To show an allowance, use a negative
// unit price."; lines summing below -0.005 "The allowances on this estimate
// come to more than the charges, so it totals less than nothing."
Status check_estimate_lines(const models::Estimate& estimate);

// Line totals (net + tax) and the estimate's subtotal, tax, discount amount
// and total, each rounded to cents (the invoice service recomputes its own on
// conversion).
void recalc_estimate_totals(models::Estimate& estimate);

// The checks, the rows it names ("Line item 2 tax rate 7 not found"), the line
// taxes by `taxes` (Checked: each line's tax must be within half a cent of the
// rule's, line_tax_charge with the customer's chain, else "Line item 2
// carries 8.24 of tax, but ..."; the lines take the rule's rate and tax;
// AsCharged: an import's figures kept), the totals, the next estimate number
// when the number is empty, the row and its lines, in one transaction
// (joining the caller's): after a failure nothing is stored and the counter
// is unchanged. Gives the record with its new id, number and amounts (not
// read back).
Result<models::Estimate> insert_estimate(db::Database& db, models::Estimate estimate,
                                         LineTaxes taxes = LineTaxes::Checked);

// The estimate with its lines, after the expiry of that estimate against the
// local date: NotFound "Estimate {id} not found".
Result<models::Estimate> load_estimate(db::Database& db, std::int64_t id);

// The estimate list after the expiry of every estimate (local date).
Result<std::vector<models::EstimateListRow>> query_estimate_list(db::Database& db,
                                                                 const models::EstimateFilter& filter);

// "DELETE FROM estimates WHERE id = ?1" (the lines cascade).
Status delete_estimate_row(db::Database& db, std::int64_t id);

// Saves changes: line checks, "Estimate ID required"; then in one
// transaction (joining the caller's) NotFound "Estimate {id} not found" when
// no row has the id, the line taxes checked as insert_estimate's Checked (a
// stored line sent back unchanged keeps its tax), the totals, the row
// overwritten (status as sent, conversion fields kept) and its lines
// replaced. Gives the record as saved (not read back).
Result<models::Estimate> update_existing_estimate(db::Database& db, models::Estimate estimate);

// A new draft invoice from the estimate (dated today, due by the customer's
// terms, its lines repriced by the tax rule as it stands today:
// reprice_line_taxes) and the estimate marked converted, in one transaction.
// Refused when
// the estimate was already converted to an invoice that still exists and is
// not void: "This estimate was already converted to invoice {n}. Open that
// invoice, or void it first if the estimate should be invoiced again."
Result<models::Invoice> convert_existing_estimate(db::Database& db, std::int64_t id);

// The commands' units of work, each with its audit row on "estimates"
// ({"estimate_number":..,"status":..}) in the same transaction. A failed
// audit insert is reported on standard error and the change stands.
Result<models::Estimate> add_estimate(db::Database& db, const models::Estimate& estimate);
Result<models::Estimate> change_estimate(db::Database& db, const models::Estimate& estimate);
// An unknown id deletes nothing and writes no audit row: NotFound "Estimate
// {id} not found".
Status remove_estimate(db::Database& db, std::int64_t id);
// Old values {"status":"<status before>"}, new {"status":"Converted"}.
Result<models::Invoice> convert_estimate_logged(db::Database& db, std::int64_t id);

}  // namespace qv::sales
