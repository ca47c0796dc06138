// The inventory valuation of one day: the tracked stock valued at each
// product's current cost, beside the balance of the inventory account.
// Amounts are dollars rounded to cents; quantities are not rounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One tracked product with a non-zero quantity at the end of the day.
struct InventoryValuationLine {
    std::int64_t product_id = 0;
    std::optional<std::string> sku;
    std::string name;
    double quantity = 0.0;    // on hand at the end of the day
    double unit_cost = 0.0;   // the current cost price, 0 when unset
    double value = 0.0;       // unit_cost x quantity, to cents (negative for a negative quantity)
};
QV_JSON_RECORD_DECLARE(InventoryValuationLine);

// Written only.
struct InventoryValuation {
    std::string as_of_date;                        // as given
    std::vector<InventoryValuationLine> lines;     // by product name, letter case ignored
    double total_value = 0.0;
    std::string inventory_account;                 // "{number} {name}"
    double ledger_balance = 0.0;                   // posted lines dated on or before the day
    double difference = 0.0;                       // total_value - ledger_balance
    std::optional<std::string> last_valued_on;     // latest valuation entry's date
    std::vector<std::string> warnings;             // in line order
    std::optional<std::string> blocked;            // why the day cannot be posted
};
QV_JSON_RECORD_DECLARE(InventoryValuation);

}  // namespace qv::models
