// Checks of a register entry made before it is posted, beside the type and
// amount rules of build_register_journal_entry: the rows it names, a check's
// category and a check's number. Each reads only.
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::models {
struct BankRegisterEntry;
}

namespace qv::banking {

// The amount inside the amount limit ("Amount must be an amount between ...")
// and every row the entry names found: NotFound "Vendor 9 not found",
// "Customer 9 not found", "Category account 9 not found", "Class 9 not
// found", "Location 9 not found", "Split 2 account 9 not found".
Status check_register_entry_rows(db::Database& db, const models::BankRegisterEntry& entry);

// For an entry of type "check" on a bank account that exists: refuses a
// category or split on the bank account's own ledger account (Validation "A
// check can't be categorized to the account it is written from."), and a
// check number (the reference, trimmed) already a check of the same bank
// account other than entry `except_entry_id` (0 on a new entry): Validation
// "Check #{n} has already been written on this account. Start from a
// different number.". Other types, and a check without a number, pass.
Status check_register_check(db::Database& db, const models::BankRegisterEntry& entry, std::int64_t except_entry_id);

}  // namespace qv::banking
