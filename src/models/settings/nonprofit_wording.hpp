// The words a nonprofit reads where a business reads others: one table for
// the reports, the printed documents and (through the company settings reply)
// every screen. Matching is exact, case included; a label not in the table is
// shown as it is.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qv::json {
class Value;
}

namespace qv::models {

struct WordingPair {
    std::string_view business;   // as a business company reads it
    std::string_view nonprofit;  // as a nonprofit reads it
};

// The whole table, in a fixed order.
std::span<const WordingPair> nonprofit_wording();

// The table as one JSON object, business word → nonprofit word (keys sorted,
// as every JSON object): the "nonprofit_wording" member of the company
// settings reply, on this machine and from a LAN host alike.
json::Value nonprofit_wording_json();

// True for the entity type "nonprofit" (as stored, exactly).
bool is_nonprofit_entity(std::string_view entity_type);

// `label` as a company of `entity_type` reads it: the table's nonprofit word
// for a nonprofit when the label is in the table, else the label unchanged.
std::string entity_word(std::string_view entity_type, std::string_view label);

}  // namespace qv::models
