// Choosing what counts toward vendors' 1099 totals: the account picker of a
// tax year and saving the choice ("all", or "selected" with its accounts).
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/purchases/form_1099.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// The stored mode and the accounts to choose from, by account number: each
// with what 1099-eligible vendors were paid through it in the year (to
// cents) and whether it is chosen. Listed: accounts paid through (more than
// half a cent either way), active expense accounts, chosen accounts. One
// read transaction. A year outside the tax tables' years is refused first:
// "Tax year must be from 2000 to 2100, ..." (util/field_checks).
Result<models::Form1099AccountList> list_1099_accounts(db::Database& db, std::int32_t tax_year);

// Saves the choice and gives it as stored afterwards (ids ascending, no
// duplicates). `counts` must be exactly "all" or "selected" (Validation
// "Unknown 1099 setting '{counts}'."); "selected" needs an account
// (Validation "Choose at least one account to count, or count everything
// paid to 1099 vendors."); an id naming no account is NotFound "account
// {id} not found". One transaction: a refusal leaves the earlier choice.
// The ids are stored in both modes.
Result<models::Form1099Settings> update_1099_settings(db::Database& db, const models::Form1099Settings& settings);
inline Result<models::Form1099Settings> save_form_1099_settings(db::Database& db,
                                                                const models::Form1099Settings& settings) {
    return update_1099_settings(db, settings);
}

}  // namespace qv::purchases
