// The product list: its checks, the store operations on single products and
// the list, and the changes the product commands make (each one transaction
// with its audit row, table "products", values {"name","sku"}).
//
// Stock: a product's quantity_on_hand is moved only by adjust_product_stock
// (services/items/stock.hpp), which leaves a history row; the quantity given
// on create is the opening stock, written without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Product;
struct ProductFilter;
}  // namespace qv::models

namespace qv::items {

// The first rule the product breaks, as the Validation error's display text
// ("Validation error: ..."), or none: the name not empty after trimming
// ("Product name cannot be empty"), unit price and cost price not below 0
// ("Unit price cannot be negative", "Cost price cannot be negative"), a SKU
// of at most 50 characters, counted as code points ("SKU cannot exceed 50
// characters").
std::optional<std::string> validate_product(const models::Product& product);
// The same rules as the Validation error itself, for callers that word it
// into a longer sentence (the column-mapped import).
Status check_product_fields(const models::Product& product);

// The id of the product whose SKU is exactly `sku` (letter case counts);
// none when there is none. Never fails: a database failure also gives none
// (the importers then create the product, and its insert reports the fault).
std::optional<std::int64_t> find_product_id_by_sku(db::Database& db, std::string_view sku);

// Inserts the product's 19 stored fields as given (none as NULL; the table's
// defaults apply only to id, time stamps and row_version) and gives the new
// id. A duplicate SKU or an unknown reference is the database error.
Result<std::int64_t> insert_product(db::Database& db, const models::Product& product);

// The product of `id`: NotFound "Product {id} not found" only when no row has
// it; a row that cannot be read (a NULL cost price) or a damaged file is the
// database error.
Result<models::Product> load_product(db::Database& db, std::int64_t id);

// Overwrites the 19 stored fields of the row `product.id` from the record,
// updated_at now. No id: Validation "Product ID required". An unknown id
// changes nothing and succeeds. Writes quantity_on_hand as given: callers
// that change stock go through update_product_record.
Status update_product_row(db::Database& db, const models::Product& product);

// Deletes the product unless a record still names it (Validation "This
// product is in use by {kinds}, so it can't be deleted. Deactivate it
// instead.", db/row_holders.hpp). Check and delete are one transaction.
Status delete_product_row(db::Database& db, std::int64_t id);

// The filtered list (repo::query_products).
Result<std::vector<models::Product>> list_product_records(db::Database& db, const models::ProductFilter& filter);

// create_product: inserts the (already checked) product, writes the INSERT
// audit row and reads the stored product back, all in one transaction.
Result<models::Product> create_product_record(db::Database& db, const models::Product& product);

// update_product (record checked, id present): in one transaction reads the
// stored row (NotFound "Product {id} not found" when there is none; nothing
// is written), moves a changed quantity of a tracked product through
// adjust_product_stock (type "adjustment_set", reference "manual", notes
// "Quantity changed on the product form") so that a form opened before a sale
// cannot silently undo it in the history, overwrites the row, writes the
// UPDATE audit row and reads the product back.
Result<models::Product> update_product_record(db::Database& db, const models::Product& product);

// delete_product: in one transaction the delete and its DELETE audit row; an
// unknown id deletes nothing, writes no audit row and is NotFound "Product {id}
// not found".
Status delete_product_record(db::Database& db, std::int64_t id);

}  // namespace qv::items
