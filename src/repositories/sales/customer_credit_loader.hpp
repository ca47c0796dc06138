// Reading one customer credit with its lines.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/sales/customer_credit.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// The credit with its customer's display name (the trimmed company name, else
// first and last name), refunded_amount, is_write_off and tax_amount reading
// 0 when empty, and its lines by line_order, then id. No credit of that id
// (or no customer row: inner join): NotFound "credit {id} not found".
Result<models::CustomerCredit> load_customer_credit(db::Database& db, std::int64_t id);

}  // namespace qv::repo
