// Inventory valuation: the tracked stock as it stood at the end of a day,
// valued at each product's current cost price, beside the balance of the
// inventory account ("1200") on that day; and the posting of the difference
// as one adjusting journal entry against cost of goods sold ("5000"), source
// type "inventory_valuation".
//
// The quantity of a product on a day is its quantity on hand now, less every
// stock movement that takes effect after the day. A movement of the kinds
// "sale", "purchase", "return", "vendor_return" and "invoice_edit" takes
// effect on the date of the document it references (invoice, sales receipt,
// bill, customer or vendor credit, by its reference type); any other, and one
// whose document or date is missing, on the local calendar day of its time
// stamp (stored in UTC), so an evening count in the US stays on its own day.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct InventoryValuation;
}

namespace qv::items {

// The valuation of `as_of_date` ("YYYY-MM-DD", a real day; anything else is
// Validation "Choose the date to value the inventory on."). Read only: the
// inventory account is found without reactivating a retired one (missing:
// NotFound "Account 1200 not found"). Lines for tracked products whose
// quantity on the day is at least 1e-9 away from 0, by name (letter case
// ignored); warnings for a negative quantity and for a positive quantity
// without cost; `blocked` when a valuation entry is dated after the day
// ("Inventory was last valued on ...") or the books are closed through the
// day ("The books are closed through ...").
Result<models::InventoryValuation> compute_inventory_valuation(db::Database& db, std::string_view as_of_date);

// Values the day and books the difference, in one transaction with the
// computation: a blocked day is BusinessRule with the blocking text; a
// difference below half a cent posts nothing (none); otherwise one posted,
// adjusting entry "INV-" + 8 hex digits (drawn again on a clash) dated the
// day, with two lines: inventory debited and cost of goods sold credited by a
// positive difference, the other way round for a negative one. Gives the new
// entry's id. Two posts of one day started together book the difference once:
// the second computes after the first has committed and finds nothing to post.
Result<std::optional<std::int64_t>> post_inventory_valuation_entry(db::Database& db, std::string_view as_of_date);

}  // namespace qv::items
