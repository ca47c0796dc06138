// The tax_rates table: its row reader and store operations. The store
// operations check no values (the importers call them directly); the tax
// rate commands check before they store. Every function runs on the caller's
// connection under its lock.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The tax rate columns by name ("SELECT * FROM tax_rates").
class TaxRateColumns : public rows::ColumnLookup {
public:
    TaxRateColumns();
};

// One rate by column name: id, name (NULL fails), rate (real; an integer is
// converted), description, is_default and is_active (32-bit, true only for
// 1), created_at, updated_at, jurisdiction_id. Other columns are ignored.
DbResult<models::TaxRate> read_tax_rate_row(const db::Stmt& st, TaxRateColumns& cols);

// "SELECT * FROM tax_rates WHERE is_active = 1 ORDER BY name": binary name
// order, upper-case initials first.
Result<std::vector<models::TaxRate>> list_active_tax_rates(db::Connection& conn);

// Inserts name, rate, description, is_default, is_active (flags as 1/0) and
// jurisdiction_id; the id and time stamps come from the database. Gives the
// new id. An unknown jurisdiction fails on the foreign key.
Result<std::int64_t> insert_tax_rate(db::Connection& conn, const models::TaxRate& rate);

// Sets the same six columns and updated_at = datetime('now') on the row
// `rate.id`. No id: Validation "Tax rate ID required". An unknown id changes
// nothing.
Status update_tax_rate_row(db::Connection& conn, const models::TaxRate& rate);

// Clears is_default on every rate except `keep_id`.
Status clear_other_default_tax_rates(db::Connection& conn, std::int64_t keep_id);

}  // namespace qv::repo
