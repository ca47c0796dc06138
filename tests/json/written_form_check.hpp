// Checking a record's written form against a table of its keys: the exact key
// list in order, the JSON type of each value, optional values as null, and
// enumeration values among their texts. The compact text is read with each
// object's members kept in the order written (a parsed json::Value sorts
// them), and numbers keep whether they were written as integers or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/source.hpp"

namespace qv::json::test {

// The JSON type a key's value must have.
enum class Shape : std::uint8_t {
    Integer,      // a 64-bit integer: written as an integer
    Int32,        // a 32-bit integer: an integer in the signed 32-bit range
    Count,        // an unsigned count: an integer from 0
    Number,       // a double: written with a point or an exponent
    Text,         // a string
    Boolean,      // true or false
    List,         // an array of the records named by `of`
    Enumeration,  // a string among the texts of the enumeration named by `of`
};

struct KeyForm {
    std::string_view key;
    Shape shape;
    bool optional = false;
    std::string_view of = {};  // List: the element record; Enumeration: the enumeration
};

struct RecordForm {
    std::string_view name;
    std::size_t count = 0;  // the number of keys the record has, a guard on the table itself
    std::vector<KeyForm> keys;
};

struct EnumForm {
    std::string_view name;
    std::vector<std::string_view> texts;  // in the order of the values
    bool read = true;                     // false: only ever written
};

// The tables looked up by name for nested lines and enumeration texts.
struct FormBook {
    std::map<std::string_view, const RecordForm*> records;
    std::map<std::string_view, const EnumForm*> enums;
};

// A value of JSON text with the members of each object in written order.
struct OrderedNode {
    TokenKind kind = TokenKind::Null;
    bool boolean = false;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double d = 0;
    std::string str;
    std::vector<std::pair<std::string, OrderedNode>> members;
    std::vector<OrderedNode> elements;
};

// Reads one whole JSON text; on failure `error` holds the reader's message.
bool read_ordered(std::string_view text, OrderedNode& out, std::string& error);

// How the value under check was filled: every field set, or every optional
// field empty and every list empty.
enum class Filling : std::uint8_t { Full, Empty };

// Appends one line per difference between `node` and `form` to `problems`,
// each starting with `path` (e.g. "RecurringBill.lines[0].account_id").
void check_written_form(const OrderedNode& node, const RecordForm& form, const FormBook& book, Filling filling,
                        const std::string& path, std::vector<std::string>& problems);

}  // namespace qv::json::test
