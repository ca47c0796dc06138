/*
 * Converts between Area values and their names through one table indexed by the enum's number, so
 * the table's order must follow the enum.
 */
#include "boundary/session_actor.hpp"

#include <array>

namespace qv::boundary {

namespace {
constexpr std::array<std::string_view, kAreaCount> kAreaNames = {"sales", "purchasing", "banking", "payroll",
                                                                 "books"};
}

std::string_view area_name(Area a) {
    const auto i = static_cast<std::size_t>(a);
    // A number past the table, such as 7, gives an empty view.
    return i < kAreaNames.size() ? kAreaNames[i] : std::string_view{};
}

std::optional<Area> area_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kAreaNames.size(); ++i) {
        if (kAreaNames[i] == name) return static_cast<Area>(i);
    }
    return std::nullopt;
}

}  // namespace qv::boundary
