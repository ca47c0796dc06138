// Numbers of the entries the ledger's services make: a fixed prefix ("JE-",
// "REV-", "OB-", "ACC-", "DEP-", "FA-", "INV-") followed by the first 8
// characters of a new random version-4 UUID, upper-cased ("JE-3F9A01BC").
#pragma once

#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::ledger {

// One draw; not checked against the store.
std::string new_entry_number(std::string_view prefix);

// True when some journal entry already carries `number`.
Result<bool> entry_number_taken(db::Connection& conn, std::string_view number);

// A number with `prefix` that no stored entry carries: draws again on a clash
// (up to 32 draws; 8 hex digits make more than a few clashes in a row
// practically impossible). Call it inside the transaction that inserts the
// entry, so that nobody takes the number in between.
Result<std::string> draw_free_entry_number(db::Connection& conn, std::string_view prefix);

}  // namespace qv::ledger
