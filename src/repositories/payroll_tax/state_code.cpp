#include "repositories/payroll_tax/state_code.hpp"

#include "util/text.hpp"

namespace qv::repo {

std::string normalized_state_code(std::string_view code) {
    std::string out(util::trim_blanks(code));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

Result<std::string> checked_state_code(std::string_view code) {
    std::string out = normalized_state_code(code);
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (out.size() != 2 || !letter(out[0]) || !letter(out[1]))
        return fail(AppError::validation(std::string(kChooseStateMessage)));
    return out;
}

}  // namespace qv::repo
