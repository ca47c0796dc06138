// The one paging rule of list queries, appended after their ORDER BY.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv::rows {

// The rows a list shows when nothing else is asked for a page size.
inline constexpr std::int64_t kDefaultPageSize = 50;

// The rows of a page when one is asked for: its first row's offset and its
// size, by the rule below.
struct PageWindow {
    std::int64_t offset = 0;
    std::int64_t limit = 0;
};
PageWindow page_window(std::optional<std::int64_t> page, std::optional<std::int64_t> per_page,
                       std::int64_t default_size = kDefaultPageSize);

// The rows up to the last of that page (offset + limit), or 0 when `page` and
// `per_page` are both absent (every row). Clamped to half the largest 64-bit
// value, so a caller may still add a row or two to it.
std::int64_t page_end(std::optional<std::int64_t> page, std::optional<std::int64_t> per_page,
                      std::int64_t default_size = kDefaultPageSize);

// " LIMIT {limit} OFFSET {offset}", or "" when `page` and `per_page` are both
// absent (every row). limit = per_page (0 or less counts as 1), or
// `default_size` when only `page` is given; offset = (page - 1) * limit for a
// page above 1, else 0. Worked in 64 bits and clamped to the largest 64-bit
// value, so no 32-bit page or size can wrap into a negative offset.
std::string pagination_clause(std::optional<std::int64_t> page, std::optional<std::int64_t> per_page,
                              std::int64_t default_size = kDefaultPageSize);

}  // namespace qv::rows
