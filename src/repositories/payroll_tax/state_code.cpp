/*
 * Brings state codes to one spelling, " tx " becoming "TX", leniently for lookups and strictly for
 * writes.
 */
#include "repositories/payroll_tax/state_code.hpp"

#include "util/field_checks.hpp"
#include "util/text.hpp"

namespace qv::repo {

std::string normalized_state_code(std::string_view code) {
    std::string out(util::trim_blanks(code));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

Result<std::string> checked_state_code(std::string_view code) {
    auto out = us_state_code(code, "State");
    // The underlying reason is dropped, so every refusal reads the same to the user.
    if (!out) return fail(AppError::validation(std::string(kChooseStateMessage)));
    return out;
}

}  // namespace qv::repo
