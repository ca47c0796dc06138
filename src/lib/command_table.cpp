/*
 * Finds a row by binary search over row indices sorted by name, so the table itself keeps its
 * order.
 */
#include "lib/command_table.hpp"

#include <algorithm>
#include <array>

namespace qv::lib {

namespace {

// Row indices sorted by name, built once on first use.
struct SortedIndex {
    // The largest index, 706, fits in 16 bits.
    std::array<std::uint16_t, kCommandCount> order{};

    SortedIndex() {
        const auto rows = command_table();
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
        std::sort(order.begin(), order.end(),
                  [&](std::uint16_t a, std::uint16_t b) { return rows[a].name < rows[b].name; });
    }
};

const SortedIndex& sorted_index() {
    static const SortedIndex index;  // thread-safe initialisation
    return index;
}

}  // namespace

std::optional<std::size_t> find_command(std::string_view name) {
    const auto rows = command_table();
    const auto& order = sorted_index().order;
    auto it = std::lower_bound(order.begin(), order.end(), name,
                               [&](std::uint16_t i, std::string_view n) { return rows[i].name < n; });
    // The search yields the first name not less than the wanted one, so equality still needs a
    // test: `get_bil` lands on `get_bill`.
    if (it == order.end() || rows[*it].name != name) return std::nullopt;
    return *it;
}

}  // namespace qv::lib
