// The bank_register_details row of a register entry: what the ledger has no
// column for (entry type, payee, payee address, check number, memo, to-print).
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::models {
struct BankRegisterEntry;
}

namespace qv::repo {

// Inserts the details row of journal entry `journal_entry_id`, or updates it
// when the entry already has one (one statement, under the connection lock).
// Payee, payee address, reference (stored as check_number) and memo are stored
// trimmed, an absent or all-blank one as NULL; to_print is 1 only for a "check"
// marked to print. printed_at is never written, so an update keeps the time a
// check was printed. A database failure (e.g. an unknown bank account) is
// returned.
Status save_register_details(db::Database& db, std::int64_t journal_entry_id, const models::BankRegisterEntry& entry);

}  // namespace qv::repo
