// Names run together as a sentence says them: "A", "A and B", "A, B and C".
#pragma once

#include <span>
#include <string>

namespace qv::util {

// The names in their order, the last two joined by " and ", the others by
// ", "; empty for none.
std::string word_list(std::span<const std::string> names);

}  // namespace qv::util
