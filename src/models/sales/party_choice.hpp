// One party offered by a form's searching choice: its id, the name the
// choice shows (a customer's listed name, a vendor's company name) and
// whether the party is active (a retired one is offered only where a form
// asks for it, marked as such).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct PartyChoice {
    std::int64_t id = 0;
    std::string name;
    bool is_active = true;
};
QV_JSON_RECORD_DECLARE(PartyChoice);

// The remote search's arguments: `text` (absent: empty), `limit` (absent:
// the default page), `id` (set: that one party), `owing` (true: retired
// customers who owe something are offered beside the active ones; absent:
// false; vendors ignore it).
struct PartyChoiceArgs {
    std::optional<std::string> text;
    std::optional<std::int32_t> limit;
    std::optional<std::int64_t> id;
    std::optional<bool> owing;
};
QV_JSON_RECORD_DECLARE(PartyChoiceArgs);

}  // namespace qv::models
