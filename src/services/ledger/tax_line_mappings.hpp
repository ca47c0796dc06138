// Assigning revenue and expense accounts to the lines of a return: the list
// with proposals, storing or clearing one assignment, and accepting every
// proposal of a return at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/reports/tax_form.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::ledger {

// Every revenue and expense account (active or not) by account number, with
// its line on `form`, or a proposal when it has none. An unknown return
// fails with "Unknown tax form: {form}" before anything is read.
Result<std::vector<models::TaxLineMapping>> list_tax_line_mappings(db::Database& db, std::string_view form);
inline Result<std::vector<models::TaxLineMapping>> tax_line_mappings(db::Database& db, std::string_view form) {
    return list_tax_line_mappings(db, form);
}

// account id -> the proposed line on `form` of every revenue and expense
// account with no stored line there and a proposal (suggest_tax_line), on the
// caller's connection with the lock held. The form is not checked here.
Result<std::map<std::int64_t, std::string>> suggested_tax_lines(db::Connection& conn, std::string_view form);

// Stores the account's line on `form` (trimmed; it must be a line code of
// the return, else Validation "{line} isn't a line of this return"), or
// clears it when `line` is absent, empty or only white space. An id naming
// no account fails as a database error.
Status save_account_tax_line(db::Database& db, std::int64_t account_id, std::string_view form,
                             const std::optional<std::string>& line);

// Stores the proposal of every account without a line on `form`, in list
// order, and gives how many were stored. One transaction: a failure stores
// none of them.
Result<std::int64_t> apply_tax_line_suggestions(db::Database& db, std::string_view form);

}  // namespace qv::ledger
