// Numbers of the entries the ledger's services make: a fixed prefix ("JE-",
// "REV-", "OB-", "ACC-", "DEP-", "FA-", "INV-") followed by the first 8
// characters of a new random version-4 UUID, upper-cased ("JE-3F9A01BC").
#pragma once

#include <string>
#include <string_view>

namespace qv::ledger {

// One draw; not checked against the store.
std::string new_entry_number(std::string_view prefix);

// How often a made number is drawn again while the store refuses it as one
// another entry carries (8 hex digits make more than a few clashes in a row
// practically impossible); then the posting fails.
inline constexpr int kMaxEntryNumberDraws = 32;

}  // namespace qv::ledger
