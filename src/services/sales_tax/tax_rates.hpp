// Sales tax rates: the active list, the unchecked store operations the
// importers use, the checked saves behind the tax rate commands, and a
// customer's default rate.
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
}

namespace qv::sales {

// The active rates (is_active = 1) by name in binary order; [] when none.
Result<std::vector<models::TaxRate>> list_active_tax_rates(db::Database& db);

// Inserts name, rate, description, is_default, is_active and jurisdiction_id
// as given (no checks); gives the new id. Other rates are left alone.
Result<std::int64_t> insert_tax_rate(db::Database& db, const models::TaxRate& rate);

// Sets the same six columns and updated_at on the row `rate.id` (no checks
// beyond Validation "Tax rate ID required" without an id); an unknown id
// changes nothing. Other rates are left alone.
Status update_tax_rate_row(db::Database& db, const models::TaxRate& rate);

// The checks of a rate a user saves, in this order (Validation):
//   name blank after trimming:      "Tax rate name cannot be empty"
//   rate not finite, below 0 or above 100: "Tax rate must be between 0 and 100"
Status validate_tax_rate(const models::TaxRate& rate);

// The tax rate commands' saves: insert (validate_tax_rate, then the insert,
// giving the new id) and update (the id check, validate_tax_rate, then the
// update). A rate saved as default clears
// is_default on every other rate in the same transaction, so one rate at most
// is the default. An update that changes the rate's jurisdiction re-records
// the collected tax of every sale the rate charged in the same transaction
// (sales_tax::rerecord_rate_sales_tax).
Result<std::int64_t> save_new_tax_rate(db::Database& db, const models::TaxRate& rate);
Status save_tax_rate(db::Database& db, const models::TaxRate& rate);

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
