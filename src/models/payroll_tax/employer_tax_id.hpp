// The employer's own ID with a state or a locality it withholds for: a
// state's withholding account number (W-2 box 15, the W-3, the state's
// records), a locality's beside its W-2 lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One jurisdiction the company withholds for, with its ID when one is kept.
// Exactly one of `state_code` (upper case) and `local_tax_id` is set; `name`
// is the state code or the local tax's name. Written only.
struct EmployerTaxId {
    std::optional<std::string> state_code;
    std::optional<std::int64_t> local_tax_id;
    std::string name;
    std::optional<std::string> employer_id;  // none when not kept
};
QV_JSON_RECORD_DECLARE(EmployerTaxId);

// The argument of save_employer_tax_id: the jurisdiction (one of the two) and
// the ID; a blank ID removes the one kept.
struct EmployerTaxIdArgs {
    std::optional<std::string> state_code;
    std::optional<std::int64_t> local_tax_id;
    std::string employer_id;
};
QV_JSON_RECORD_DECLARE(EmployerTaxIdArgs);

}  // namespace qv::models
