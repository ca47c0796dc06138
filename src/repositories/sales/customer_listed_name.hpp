// A customer's display name by id, as every list writes it (the company
// name, else the first and last names): "" when the customer has none or
// is not there. The database's error when the read fails.
#pragma once

#include <cstdint>
#include <string>

#include "db/db_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

DbResult<std::string> customer_listed_name(db::Connection& conn, std::int64_t customer_id);

}  // namespace qv::repo
