// A vendor's name by id (its company name): "" when it has none or is not
// there. The database's error when the read fails.
#pragma once

#include <cstdint>
#include <string>

#include "db/db_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

DbResult<std::string> vendor_listed_name(db::Connection& conn, std::int64_t vendor_id);

}  // namespace qv::repo
