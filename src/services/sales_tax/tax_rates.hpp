// Sales tax rates: the active list, the unchecked row operations, the
// checked saves behind the tax rate commands (desktop and LAN), the rates
// whose tax reports nowhere, and a customer's default rate.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct TaxRate;
struct UnreportedTaxRate;
}

namespace qv::sales {

// The active rates (is_active = 1) by name in binary order; [] when none.
Result<std::vector<models::TaxRate>> list_active_tax_rates(db::Database& db);

// Inserts name, rate, description, is_default, is_active and jurisdiction_id
// as given (no checks, no jurisdiction settled: for callers that copy rows
// already settled); gives the new id. Other rates are left alone. Every save
// of a rate a person or a peer asks for goes through save_new_tax_rate.
Result<std::int64_t> insert_tax_rate(db::Database& db, const models::TaxRate& rate);

// Sets the same six columns and updated_at on the row `rate.id` (no checks
// beyond Validation "Tax rate ID required" without an id); an unknown id
// changes nothing. Other rates are left alone.
Status update_tax_rate_row(db::Database& db, const models::TaxRate& rate);

// The checks of a rate a user saves, in this order (Validation):
//   name blank after trimming:      "Tax rate name cannot be empty"
//   rate not finite, below 0 or above 100: "Tax rate must be between 0 and 100"
Status validate_tax_rate(const models::TaxRate& rate);

// The tax rate commands' saves: insert (validate_tax_rate, then the insert)
// and update (the id check, validate_tax_rate, then the update), each in one
// transaction. The stored jurisdiction is the one
// sales_tax::settle_rate_jurisdiction settles from `rate.jurisdiction_id`:
// none given for a new rate (or an old one without a jurisdiction) is refused
// while the company has an active jurisdiction ("Choose the tax jurisdiction
// this rate belongs to."), else one is made for it; an update that
// sends none for a rate that has one is refused, nothing changed. A rate
// saved as default clears is_default on every other rate, so one rate at
// most is the default. An update that changes the rate's jurisdiction
// re-records the collected tax of every sale the rate charged
// (sales_tax::rerecord_rate_sales_tax). An update of an id no rate has
// changes nothing and gives that id with no jurisdiction made.
struct SavedTaxRate {
    std::int64_t id = 0;
    std::int64_t jurisdiction_id = 0;                   // what the rate now reports to
    std::optional<std::int64_t> made_jurisdiction_id;   // the jurisdiction made for it, if any
};
Result<SavedTaxRate> save_new_tax_rate(db::Database& db, const models::TaxRate& rate);
Result<SavedTaxRate> save_tax_rate(db::Database& db, const models::TaxRate& rate);

// A rate (active or retired) that reports to no jurisdiction, as old books
// may hold, with the sales tax the books hold on it: the tax on its lines of
// the documents the sales tax report counts (posted invoices that are
// neither draft nor void, unvoided receipts, credit memos that are neither
// write-offs nor void, negative), with the freight tax of the invoices it is
// the rate of, in cents. That tax is in the report's Tax Collected and in no
// return until the rate is given a jurisdiction. By name; [] when every rate
// reports somewhere.
Result<std::vector<models::UnreportedTaxRate>> list_unreported_tax_rates(db::Database& db);

// A customer's own tax rate, for the documents made for it.
struct CustomerTaxRate {
    std::int64_t id = 0;
    double rate = 0.0;  // percent
};

// Loads the customer (its failure is the error: NotFound for an unknown id).
// None when the customer is tax exempt or names no rate; otherwise the active
// rate with the customer's tax_rate_id, none when that rate is missing or
// retired, or when the active rates cannot be read.
Result<std::optional<CustomerTaxRate>> customer_default_tax_rate(db::Database& db, std::int64_t customer_id);

}  // namespace qv::sales
