// Products (the stock items of invoice, estimate, bill and purchase-order
// lines), the product list filter, and the records of stock movements.
// Prices are dollars as doubles, quantities doubles in the product's unit;
// time stamps are text as stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One product (23 fields). Only `name` is required; the defaulted fields take
// the values below when their key is missing (null is refused for them).
// `created_at` and `updated_at` are output only.
struct Product {
    std::optional<std::int64_t> id;
    std::optional<std::string> sku;            // unique among products when present
    std::string name;                          // required
    std::optional<std::string> description;
    std::optional<std::int64_t> category_id;
    double unit_price = 0.0;                   // defaults to 0
    double cost_price = 0.0;                   // defaults to 0
    bool track_inventory = true;               // defaults to true
    double quantity_on_hand = 0.0;             // defaults to 0
    double reorder_point = 0.0;                // defaults to 0
    double reorder_quantity = 0.0;             // defaults to 0
    std::string unit_of_measure = "each";      // defaults to "each"
    std::optional<std::int64_t> income_account_id;
    std::optional<std::int64_t> expense_account_id;
    std::optional<std::int64_t> asset_account_id;
    std::optional<std::int64_t> tax_rate_id;
    std::optional<std::int64_t> vendor_id;
    bool is_taxable = true;                    // defaults to true
    bool is_service = false;                   // defaults to false
    bool is_active = true;                     // defaults to true
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single product read
    // (get_product) so that an edit form can send it back as
    // expected_row_version; never stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(Product);

// Remote create_product / update_product: the product and the row version
// its editor read (ignored on create).
struct ProductArgs {
    Product product;                                   // required
    std::optional<std::int64_t> expected_row_version;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(ProductArgs);

// The product list filter; every field optional. `search` matches name, SKU
// or description anywhere (LIKE, ASCII case ignored); `low_stock` true keeps
// tracked products at or below their reorder point (false adds nothing).
// Paging applies when `page` or `per_page` is given.
struct ProductFilter {
    std::optional<std::string> search;
    std::optional<std::int64_t> category_id;
    std::optional<bool> is_active;
    std::optional<bool> low_stock;
    std::optional<std::int32_t> page;          // from 1
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(ProductFilter);

// Remote list_products: no filter lists every product.
struct ProductListArgs {
    std::optional<ProductFilter> filter;
};
QV_JSON_RECORD_DECLARE(ProductListArgs);

// A manual stock change (remote adjust_stock). `quantity_change` is signed:
// positive adds stock.
struct AdjustStockArgs {
    std::int64_t product_id = 0;        // required
    double quantity_change = 0.0;       // required
    std::string adjustment_type;        // required: "adjustment_add", "adjustment_remove", "adjustment_set", "manual" ...
    std::optional<std::string> notes;
};
QV_JSON_RECORD_DECLARE(AdjustStockArgs);

// Remote get_stock_history.
struct ProductIdArgs {
    std::int64_t product_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(ProductIdArgs);

// One stock movement as stored (the twelve columns of stock_adjustments):
// quantities before and after the signed change, and the document behind it
// ("invoice", "bill" ... or "manual" for a hand adjustment).
struct StockAdjustment {
    std::optional<std::int64_t> id;
    std::int64_t product_id = 0;
    std::string adjustment_type;
    double quantity_change = 0.0;
    double quantity_before = 0.0;
    double quantity_after = 0.0;
    std::optional<double> unit_cost;
    std::optional<std::string> reference_type;
    std::optional<std::int64_t> reference_id;
    std::optional<std::string> notes;
    std::optional<std::string> adjusted_by;
    std::optional<std::string> adjusted_at;    // UTC "YYYY-MM-DD HH:MM:SS"
};
QV_JSON_RECORD_DECLARE(StockAdjustment);

}  // namespace qv::models
