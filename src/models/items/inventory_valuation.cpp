#include "models/items/inventory_valuation.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(InventoryValuationLine,
               field("product_id", &Self::product_id),
               field("sku", &Self::sku),
               field("name", &Self::name),
               field("quantity", &Self::quantity),
               field("unit_cost", &Self::unit_cost),
               field("value", &Self::value, money));

QV_JSON_RECORD(InventoryValuation,
               field("as_of_date", &Self::as_of_date),
               field("lines", &Self::lines),
               field("total_value", &Self::total_value, money),
               field("inventory_account", &Self::inventory_account),
               field("ledger_balance", &Self::ledger_balance, money),
               field("difference", &Self::difference, money),
               field("last_valued_on", &Self::last_valued_on),
               field("warnings", &Self::warnings),
               field("blocked", &Self::blocked));

}  // namespace qv::models
