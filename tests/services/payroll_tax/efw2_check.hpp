// An EFW2 reader for the tests, written from the published record layout and
// not from the program's writer: it splits a file into records, checks every
// record's fields by their kind, checks that every position the layout does
// not list is a space, checks the record order, and checks the RT, RU and RF
// counts and totals against the RW and RO fields read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

struct Efw2Read {
    std::vector<std::string> records;   // 512 characters each, without CR LF
    std::vector<std::string> problems;  // empty when the file passes

    // The records of a kind ("RW"), in file order.
    std::vector<std::string> of(std::string_view id) const;
    std::string kinds() const;  // "RA RE RW RT RF"
};

Efw2Read check_efw2(std::string_view file);

// Positions `first`..`last` (1-based, inclusive) of a record.
std::string efw2_field(const std::string& record, std::size_t first, std::size_t last);
// The digits of the positions as a number.
std::int64_t efw2_number(const std::string& record, std::size_t first, std::size_t last);

}  // namespace qv::test
