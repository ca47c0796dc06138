// The store of tax jurisdictions. Every operation holds the connection lock
// for its statements; the delete runs its two counts, the unlinking of the
// jurisdiction's tax rates and the delete in one transaction (joining the
// caller's when one is open). No audit rows are written here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct TaxJurisdiction;
struct TaxJurisdictionFilter;
struct TaxJurisdictionRow;
}  // namespace qv::models

namespace qv::sales_tax {

// Inserts name, type, state code, rate, is_active, frequency, next filing
// date and freight_taxable, stamping rate_updated_at now (UTC); the record's
// id, created_at and rate_updated_at are ignored. Gives the new id.
Result<std::int64_t> insert_tax_jurisdiction(db::Database& db, const models::TaxJurisdiction& j);

// Overwrites the eight stored fields of `j.id`; rate_updated_at becomes now
// when the stored rate differs from `j.tax_rate` by more than 1e-9 or cannot
// be read, and stays otherwise. Validation "Jurisdiction ID required" without
// id; an id no jurisdiction has changes nothing and succeeds.
Status store_tax_jurisdiction_changes(db::Database& db, const models::TaxJurisdiction& j);

// Deletes a jurisdiction nothing refers to, refusing (Validation, nothing
// changed) one with filings ("Cannot delete jurisdiction with existing
// filings. Deactivate it instead."), with tax activity on invoices,
// receipts or credits ("Cannot delete jurisdiction with collected taxes.
// Deactivate it instead.") or that active tax rates report to (the refusal
// names them: their tax would report nowhere). Retired rates that point at
// it (they hold no collected tax, or the second check refused) lose their
// jurisdiction. An unknown id: NotFound "Tax jurisdiction {id} not found".
Status remove_tax_jurisdiction(db::Database& db, std::int64_t id);

// The jurisdictions matching every present filter field exactly (is_active,
// jurisdiction_type, state_code), by name. Used by the tax rate and invoice
// screens' pickers.
Result<std::vector<models::TaxJurisdictionRow>> list_tax_jurisdictions(db::Database& db,
                                                                      const models::TaxJurisdictionFilter& filter);

// The jurisdiction a tax rate being saved reports to: the one rule behind
// every save of a rate (the desktop and LAN commands, and the Add Tax Rate
// dialog, which relies on it), so that no rate's tax reports nowhere.
//   `given` present: that jurisdiction; an unknown id is NotFound
//     "Tax jurisdiction {id} not found".
//   none given while the rate reports to `stored` (an update clearing it):
//     Validation (a rate's jurisdiction is changed, never cleared).
//   none given otherwise (a new rate, or an old one that reports nowhere):
//     while the company has an active jurisdiction, Validation
//     kRateJurisdictionMissing (the user chooses which one files the tax);
//     with none, a new active one named after the rate (`rate_name` trimmed;
//     type state, `rate_percent`, filed monthly, delivery untaxed): `made`
//     is then true.
// Joins the caller's transaction (the rate's save), so a failed save leaves
// no jurisdiction made for it.
inline constexpr std::string_view kRateJurisdictionMissing = "Choose the tax jurisdiction this rate belongs to.";
struct RateJurisdiction {
    std::int64_t id = 0;
    bool made = false;
};
Result<RateJurisdiction> settle_rate_jurisdiction(db::Database& db, std::optional<std::int64_t> given,
                                                  std::optional<std::int64_t> stored, std::string_view rate_name,
                                                  double rate_percent);

// One jurisdiction; NotFound "Tax jurisdiction {id} not found".
Result<models::TaxJurisdiction> load_tax_jurisdiction(db::Database& db, std::int64_t id);

// Whether delivery charges are taxed in the jurisdiction: true only when its
// stored flag is exactly 1; false for any other value or an unknown id. A
// failing read is the error (taking it as "not taxable" would under-charge
// tax). The one read behind charging freight tax and recording it.
Result<bool> jurisdiction_freight_taxable(db::Database& db, std::int64_t id);

}  // namespace qv::sales_tax
