// A list in the natural order of its document numbers (the NATURALSORT
// collation) walks the index on each number's key (natural_number_key.hpp)
// for the numbers of that shape, up to its page's last row, and merges in the
// few numbers of another shape ("2024-0007", "SO-10005-CANCELLED"), read
// apart in the collation from a partial index holding those alone. Past
// kMostUnkeyedNumbers of them a list sorts every row instead, as its general
// read does. Both parts and the merge order ties by id in the list's
// direction, so the merge gives exactly the general read's rows and order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/paging.hpp"

namespace qv::rows {

// The most rows of another number shape a list by number merges in.
inline constexpr std::int64_t kMostUnkeyedNumbers = 200;

// How many rows of `table` have a number in `column` that is not keyed,
// counted in `index` (a partial index on the table holding those rows alone,
// named: with the table's statistics the planner may take that index, empty,
// for an unknown and scan another) up to kMostUnkeyedNumbers. None when there
// are more, or when the count fails (that index missing, as a bulk write
// holds it back): the list then takes its general read. The three names are
// the program's own, never input.
std::optional<std::int64_t> count_unkeyed_numbers(db::Connection& conn, std::string_view table,
                                                  std::string_view column, std::string_view index);

// A row's place in a list by number.
struct NumberPlace {
    std::string_view number;
    std::int64_t id = 0;
};

// `keyed` (the rows of keyed numbers in their key's order) and `unkeyed`
// (the others in the collation's order), each with ties by id and in the
// list's direction (`ascending` or not), merged into the list's order and cut
// to `window` (none: every row). `place` gives a row's NumberPlace. The list's
// rows when `keyed` holds every keyed row up to the window's end.
template <class Row, class Place>
std::vector<Row> merge_in_number_order(std::vector<Row> keyed, std::vector<Row> unkeyed, bool ascending,
                                       std::optional<PageWindow> window, Place place) {
    std::vector<Row> merged;
    merged.reserve(keyed.size() + unkeyed.size());
    std::merge(std::make_move_iterator(keyed.begin()), std::make_move_iterator(keyed.end()),
               std::make_move_iterator(unkeyed.begin()), std::make_move_iterator(unkeyed.end()),
               std::back_inserter(merged), [&](const Row& a, const Row& b) {
                   const NumberPlace pa = place(a);
                   const NumberPlace pb = place(b);
                   const int c = db::natural_sort_compare(pa.number, pb.number);
                   if (c != 0) return ascending ? c < 0 : c > 0;
                   return ascending ? pa.id < pb.id : pa.id > pb.id;
               });
    if (!window) return merged;
    const auto size = static_cast<std::int64_t>(merged.size());
    merged.erase(merged.begin(), merged.begin() + std::min(window->offset, size));
    if (static_cast<std::int64_t>(merged.size()) > window->limit)
        merged.resize(static_cast<std::size_t>(window->limit));
    return merged;
}

}  // namespace qv::rows
