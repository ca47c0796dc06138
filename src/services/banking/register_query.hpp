// The register screen's search, date range, kind of line and column order,
// applied to the register's finished lines on the program's side so that the
// screen never needs the whole register to filter or sort it.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "app_error.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"

namespace qv::banking {

// Validation error for a view, order or direction that is not one of the
// query's words, or a bound that is not a calendar date.
Status check_register_query(const models::RegisterQuery& query);

// True when the query asks for nothing beyond the register's own order,
// newest first (the paged path answers it).
bool register_query_is_plain(const models::RegisterQuery& query);

// True when the query's filter or order reads a line's finished texts
// (reference, payee, memo, category, description, party names, entry type or
// the document it opens); false when the line's date, amounts, cleared mark
// and to-print mark are all it reads.
bool register_query_reads_texts(const models::RegisterQuery& query);

// True when the line is within the date range, of the kind asked for, and
// matches the search.
bool register_line_shown(const models::BankRegisterLine& line, const models::RegisterQuery& query);

// A line's value in the query's column order: a number (num, payment,
// deposit) or a lowered text; 0 in the register's own order.
using RegisterSortKey = std::variant<double, std::string>;
RegisterSortKey register_sort_key(const models::BankRegisterLine& line, const models::RegisterQuery& query);

// The positions of lines given newest first, as their keys, in the order the
// query asks. By date: kept, or reversed for ascending. By a column: a
// stable sort on it, so lines with the same value keep the register's order.
std::vector<std::size_t> register_key_order(const std::vector<RegisterSortKey>& keys,
                                            const models::RegisterQuery& query);

// register_key_order of the lines' keys.
std::vector<std::size_t> register_line_order(const std::vector<models::BankRegisterLine>& lines,
                                             const models::RegisterQuery& query);

// Orders lines given newest first as register_line_order says.
void sort_register_lines(std::vector<models::BankRegisterLine>& lines, const models::RegisterQuery& query);

}  // namespace qv::banking
