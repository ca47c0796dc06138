/*
 * Joins the names in one pass, choosing each separator by whether the name after it is last.
 */
#include "util/word_list.hpp"

namespace qv::util {

std::string word_list(std::span<const std::string> names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace qv::util
