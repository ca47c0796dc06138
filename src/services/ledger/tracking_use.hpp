// The steps shared by the class and location stores and by every record
// that names a class or a location: the delete, and the check of the ids a
// record names.
#pragma once

#include <cstdint>
#include <optional>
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

// The class and the location a record (or one of its lines) names exist:
// NotFound "Class {id} not found" / "Location {id} not found", or with
// `line` before them ("Line 2 class 9 not found"); an absent id passes. Run
// inside the write's transaction, before anything is stored.
Status require_class_and_location(db::Connection& c, std::optional<std::int64_t> class_id,
                                  std::optional<std::int64_t> location_id, std::string_view line = {});

}  // namespace qv::ledger
