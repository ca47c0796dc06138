// Internal to the schema steps 81 to 155: the four files that hold them and
// the code step that runs after step 146.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "db/schema/step_list.hpp"

namespace qv::db {

std::span<const Step> steps_081_099();
std::span<const Step> steps_100_119();
std::span<const Step> steps_120_138();
std::span<const Step> steps_139_155();

// Gives every bank-register journal entry without one its bank_register_details
// row, read back from the entry's description. Runs inside the migration
// transaction; any database failure is returned as text and fails the step.
std::expected<void, std::string> backfill_register_details(Connection& conn);

}  // namespace qv::db
