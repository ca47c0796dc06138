// The ordered schema steps. Each step is SQL run as one batch and, for the few
// data backfills that need program logic, a function run right after it at its
// place in the order. The list is split in ranges, each in its own files;
// the runner joins them and checks that the numbers run 1, 2, 3 ... without gap.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace qv::db {

class Connection;

// A code step runs inside the runner's transaction; an error text rolls the
// whole upgrade back.
using CodeStep = std::expected<void, std::string> (*)(Connection& conn);

struct Step {
    int number = 0;            // 1-based; PRAGMA user_version once the step is applied
    std::string_view sql;      // statements run as one batch (may be empty for a pure code step)
    CodeStep code = nullptr;   // run after `sql` when set
};

// Steps 1 to 80, in order.
std::span<const Step> steps_001_080();
// Steps 81 to 155, in order.
std::span<const Step> steps_081_155();
// Steps 156 on, in order.
std::span<const Step> steps_156_on();

}  // namespace qv::db
