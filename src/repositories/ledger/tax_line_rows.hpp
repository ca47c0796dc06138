// The store of account-to-return-line assignments (account_tax_lines: one
// line per account and return code). Runs on the caller's connection with
// the connection lock held by the caller; the first failing row ends a
// query with its error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/reports/tax_form.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// A revenue or expense account (active or not) with its stored line for
// the return, and its type id for a proposal.
struct TaxLineMappingRow {
    models::TaxLineMapping mapping;  // `suggested` left empty
    std::int64_t account_type_id = 0;
};

// Every account whose type's category is 'revenue' or 'expense', by account
// number, with its line for `form` when it has one.
Result<std::vector<TaxLineMappingRow>> read_tax_line_mapping_rows(db::Connection& conn, std::string_view form);

// account id -> stored line for `form`, ascending by id.
Result<std::map<std::int64_t, std::string>> read_account_tax_lines(db::Connection& conn, std::string_view form);

// Inserts the account's line for `form` or replaces the one it has. An id
// naming no account fails on the foreign key (a database error).
Status upsert_account_tax_line(db::Connection& conn, std::int64_t account_id, std::string_view form,
                               std::string_view line);

// Removes the account's line for `form`; nothing stored is no error.
Status delete_account_tax_line(db::Connection& conn, std::int64_t account_id, std::string_view form);

}  // namespace qv::repo
