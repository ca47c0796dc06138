/*
 * Turns an optional page number and page size into row offsets; page_window does the arithmetic
 * and the other two functions build on its result.
 */
#include "repositories/rows/paging.hpp"

#include <algorithm>
#include <limits>

namespace qv::rows {

PageWindow page_window(std::optional<std::int64_t> page, std::optional<std::int64_t> per_page,
                       std::int64_t default_size) {
    const std::int64_t limit = std::max<std::int64_t>(1, per_page.value_or(default_size));
    std::int64_t offset = 0;
    if (const std::int64_t p = page.value_or(1); p > 1) {
        constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
        // Dividing first avoids overflow in the product: page 3 of 50 rows gives 2 * 50 = 100, and
        // a page too far out gives kMax.
        offset = (p - 1) > kMax / limit ? kMax : (p - 1) * limit;
    }
    return {offset, limit};
}

std::int64_t page_end(std::optional<std::int64_t> page, std::optional<std::int64_t> per_page,
                      std::int64_t default_size) {
    if (!page && !per_page) return 0;
    const PageWindow w = page_window(page, per_page, default_size);
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / 2;
    // Compares by subtraction so the sum cannot overflow; a limit above kMost makes the difference
    // negative, so even offset 0 is clamped.
    return w.offset > kMost - w.limit ? kMost : w.offset + w.limit;
}

std::string pagination_clause(std::optional<std::int64_t> page, std::optional<std::int64_t> per_page,
                              std::int64_t default_size) {
    if (!page && !per_page) return {};
    const PageWindow w = page_window(page, per_page, default_size);
    return " LIMIT " + std::to_string(w.limit) + " OFFSET " + std::to_string(w.offset);
}

}  // namespace qv::rows
