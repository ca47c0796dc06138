// What the window says once about how the books were opened: a restore that
// was applied or could not be, or books that can be read but not changed.
#pragma once

#include <string>

#include "json/declare.hpp"

namespace qv::models {

// Written only. `kind` is "restored", "restore_not_applied", "read_only",
// "hold_taken_over" or "leftover_removed";
// `can_cancel_restore` is true while a staged backup waits for the next start
// and the user may discard it instead.
struct StartNotice {
    std::string kind;
    std::string text;
    bool can_cancel_restore = false;
    bool operator==(const StartNotice&) const = default;
};
QV_JSON_RECORD_DECLARE(StartNotice);

}  // namespace qv::models
