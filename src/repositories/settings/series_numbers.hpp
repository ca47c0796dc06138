// The next number offered for a new document of a series kept in one column
// (purchase orders, bills, vendors, receipts): the series of the latest
// document whose number starts with the series' prefix and ends in digits,
// counted up by one past the largest number of that series (util/
// number_series.hpp). "PO-2026-0009" is followed by "PO-2026-0010" whatever
// the date; "PO-0010" after "PO-0009" by "PO-0011". No such document: the
// prefix and the first value at the given width ("PO-0001"). The prefix is
// matched without regard to ASCII case and written as given. Reads only;
// nothing is reserved. The caller holds the connection lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

struct NumberSeries {
    std::string_view table;   // fixed in the program, never from outside; rows have an `id`
    std::string_view column;  // fixed in the program
    std::string_view prefix;  // e.g. "PO-"
    std::size_t width = 4;    // digits of the first number
    std::uint64_t first = 1;  // the first number's value
};

Result<std::string> next_series_number(db::Connection& conn, const NumberSeries& series);

}  // namespace qv::repo
