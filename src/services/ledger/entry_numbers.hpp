// Numbers of the entries the ledger's services make: a fixed prefix ("JE-",
// "REV-", "OB-", "ACC-", "DEP-", "FA-", "INV-") followed by the first 8
// characters of a new random version-4 UUID, upper-cased ("JE-3F9A01BC").
#pragma once

#include <string>
#include <string_view>

namespace qv::ledger {

// One draw; not checked against the store.
std::string new_entry_number(std::string_view prefix);

// True for a number of that shape (two or three capitals, "-", eight
// upper-case hexadecimal digits) or of the entry form's ("JE-" and eight or
// nine capitals and digits): a key the program made, which its words never
// name an entry by. Any other number is a person's and is said as it is.
bool is_made_entry_number(std::string_view number);

// How often a made number is drawn again while the store refuses it as one
// another entry carries (8 hex digits make more than a few clashes in a row
// practically impossible); then the posting fails.
inline constexpr int kMaxEntryNumberDraws = 32;

}  // namespace qv::ledger
