// The company's check print settings (row 1 of check_print_settings): read
// by every check page, written by the settings screen.
#pragma once

#include <string>

#include "app_error.hpp"
#include "models/banking/check_printing.hpp"

namespace qv::db {
class Database;
}

namespace qv::banking {

// Offsets as stored and print_labels (any non-zero integer); 0, 0, false
// while no row was saved. Fails only on a database error.
Result<models::CheckAlignment> load_check_alignment(db::Database& db);

// Checks offset_right ("right"), then offset_down ("down"): a value that is
// not finite or lies more than an inch either way is refused with
// "Move the printing {side} by at most 1.00 inch either way." and nothing is
// written. Offsets are rounded to hundredths (halves away from zero) and
// upserted into row 1 in one statement; gives what was stored.
Result<models::CheckAlignment> store_check_alignment(db::Database& db, const models::CheckAlignment& alignment);

// {"offset_right":…,"offset_down":…,"print_labels":…} in that order.
std::string check_alignment_json(const models::CheckAlignment& alignment);

}  // namespace qv::banking
