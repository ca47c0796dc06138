// Proposals of a return line for an account without one, from its account
// type and the words of its name. Reads nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::ledger {

// The line of the five given for `form`, in the order Schedule C, 1120-S,
// 1065, 1120, other ("990" and any other text take the last). Exact match.
std::string pick_line_for_form(std::string_view form, std::string_view schedule_c, std::string_view s_corp,
                               std::string_view partnership, std::string_view c_corp, std::string_view other);

// The proposed line for an account of type `account_type_id` named `name`
// on `form`: sales revenue (12) and other revenue (13) by their words, cost
// of goods sold (14, or any type named with "cost of goods", "cogs" or
// "purchase discount"), operating (15) and payroll (16) expenses by the
// first matching row of the expense keyword table. Names are lower-cased
// (full Unicode) and searched for plain substrings. Other types: none.
std::optional<std::string> suggest_tax_line(std::string_view form, std::int64_t account_type_id,
                                            std::string_view name);

}  // namespace qv::ledger
