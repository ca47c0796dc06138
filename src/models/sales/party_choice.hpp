// One party offered by a form's searching choice: its id and the name the
// choice shows (a customer's listed name, a vendor's company name).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct PartyChoice {
    std::int64_t id = 0;
    std::string name;
};
QV_JSON_RECORD_DECLARE(PartyChoice);

// The remote search's arguments: `text` (absent: empty), `limit` (absent:
// the default page), `id` (set: that one party).
struct PartyChoiceArgs {
    std::optional<std::string> text;
    std::optional<std::int32_t> limit;
    std::optional<std::int64_t> id;
};
QV_JSON_RECORD_DECLARE(PartyChoiceArgs);

}  // namespace qv::models
