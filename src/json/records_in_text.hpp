// One more member at the end of the records inside a JSON text, every other
// byte of the text kept as it was (keys in their order, numbers and strings
// as written): for a figure worked out after a reply was written, such as a
// record's edit version. Two steps, so that the figures of all the records
// can be worked out at once: find_records reads the text once and says where
// each record ends, with_member_at_end writes the text again with the
// figures. No value tree of the text is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace qv::json {

// A record (an object) find_records found.
struct FoundRecord {
    std::size_t place = 0;           // index of the member it was found under (0 for the whole text)
    std::size_t close = 0;           // byte offset of its closing brace in the text
    bool empty = true;               // it has no members
    bool has_key = false;            // it holds the key already (and is left as it is)
    std::optional<std::int64_t> id;  // its id member, when that is an integer of 64 bits
};

// The records of `text`, in the order they are written. Where they are:
//  - no `members`: the text itself, a record or an array of them;
//  - otherwise every member of the top-level object named in `members`
//    (by the key's value, escapes read), each a record or an array of them.
// An array's elements that are no objects, and every other value at those
// places, hold no record; objects inside a record are part of it. A record's
// `key` and `id_key` members are compared by their read keys too; for one
// written twice the last counts, as when the text is parsed.
// None for text that is not one JSON value (as json::parse would refuse it).
std::optional<std::vector<FoundRecord>> find_records(std::string_view text, std::span<const std::string_view> members,
                                                     std::string_view key, std::string_view id_key);

// `text` with `"key":value` (the value compact, as json::write gives it)
// added as the last member of each record that has a value: values[i] for
// records[i], where `records` are find_records' records of this same text.
// A record without a value, or holding the key already, stays as it is.
std::string with_member_at_end(std::string_view text, std::span<const FoundRecord> records,
                               std::span<const std::optional<Value>> values, std::string_view key);

}  // namespace qv::json
