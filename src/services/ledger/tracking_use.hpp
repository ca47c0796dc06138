// The step shared by every record that names a class or a location: the
// check of the ids it names. (A class or location is deleted by
// db::delete_row, which names what still holds it.)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::ledger {

// The class and the location a record (or one of its lines) names exist:
// NotFound "Class {id} not found" / "Location {id} not found", or with
// `line` before them ("Line 2 class 9 not found"); an absent id passes. Run
// inside the write's transaction, before anything is stored.
Status require_class_and_location(db::Connection& c, std::optional<std::int64_t> class_id,
                                  std::optional<std::int64_t> location_id, std::string_view line = {});

}  // namespace qv::ledger
