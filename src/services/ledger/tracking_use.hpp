// The delete step shared by the class and location stores.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::ledger {

// Runs `delete_sql` (one parameter: the id). A row that some other table
// still references (budget items, sales receipts, credit lines, employees,
// bank rules ...) fails on its foreign key; that failure is answered as
// Validation `in_use_message`, which tells the user to deactivate instead.
// Any other failure is the database error. Nothing is deleted on failure.
Status delete_tracking_row(db::Connection& c, std::string_view delete_sql, std::int64_t id,
                           std::string_view in_use_message);

}  // namespace qv::ledger
