#include "models/items/product.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Product,
               field("id", &Self::id),
               field("sku", &Self::sku),
               field("name", &Self::name),
               field("description", &Self::description),
               field("category_id", &Self::category_id),
               field("unit_price", &Self::unit_price, defaulted),
               field("cost_price", &Self::cost_price, defaulted),
               field("track_inventory", &Self::track_inventory, defaulted),
               field("quantity_on_hand", &Self::quantity_on_hand, defaulted),
               field("reorder_point", &Self::reorder_point, defaulted),
               field("reorder_quantity", &Self::reorder_quantity, defaulted),
               field("unit_of_measure", &Self::unit_of_measure, defaulted),
               field("income_account_id", &Self::income_account_id),
               field("expense_account_id", &Self::expense_account_id),
               field("asset_account_id", &Self::asset_account_id),
               field("tax_rate_id", &Self::tax_rate_id),
               field("vendor_id", &Self::vendor_id),
               field("is_taxable", &Self::is_taxable, defaulted),
               field("is_service", &Self::is_service, defaulted),
               field("is_active", &Self::is_active, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(ProductArgs,
               field("product", &Self::product),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(ProductFilter,
               field("search", &Self::search),
               field("category_id", &Self::category_id),
               field("is_active", &Self::is_active),
               field("low_stock", &Self::low_stock),
               field("page", &Self::page),
               field("per_page", &Self::per_page));

QV_JSON_RECORD(ProductListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(AdjustStockArgs,
               field("product_id", &Self::product_id),
               field("quantity_change", &Self::quantity_change),
               field("adjustment_type", &Self::adjustment_type),
               field("notes", &Self::notes, defaulted));

QV_JSON_RECORD(ProductIdArgs, field("product_id", &Self::product_id));

QV_JSON_RECORD(StockAdjustment,
               field("id", &Self::id),
               field("product_id", &Self::product_id),
               field("adjustment_type", &Self::adjustment_type),
               field("quantity_change", &Self::quantity_change),
               field("quantity_before", &Self::quantity_before),
               field("quantity_after", &Self::quantity_after),
               field("unit_cost", &Self::unit_cost),
               field("reference_type", &Self::reference_type),
               field("reference_id", &Self::reference_id),
               field("notes", &Self::notes),
               field("adjusted_by", &Self::adjusted_by),
               field("adjusted_at", &Self::adjusted_at));

}  // namespace qv::models
