// The input side of the JSON layer: one interface over the two inputs a record
// is read from, a parsed Value and JSON text. Field readers (json/codec.hpp)
// pull tokens from a Source and report the first failure through it; the two
// implementations (value_source.cpp, text_source.cpp) differ only where the
// rules for the two inputs differ (positions, repeated keys, surplus array
// elements, enumerations in text).
//
// Every call that returns bool returns false after a failure has been
// recorded; the caller then stops and returns false as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::json {

class Value;
struct EnumDesc;

enum class TokenKind : std::uint8_t { Null, Boolean, Unsigned, Signed, Double, String, Array, Object };

// The next value as seen by Source::next. Scalars are consumed; for an array
// or an object only the kind is reported and nothing is consumed.
struct Token {
    TokenKind kind = TokenKind::Null;
    bool boolean = false;
    std::uint64_t u = 0;  // Unsigned: the integer (>= 0)
    std::int64_t i = 0;   // Signed: the integer (< 0)
    double d = 0;         // Double
    std::string_view str; // String: valid until the next call on the source
};

class Source {
public:
    virtual ~Source() = default;

    virtual bool next(Token& t) = 0;
    // If the next value is null, consumes it and sets was_null.
    virtual bool take_null(bool& was_null) = 0;
    // After next() reported Array: consumes the opening bracket.
    virtual bool enter_array() = 0;
    // more=false when the array has ended (its end is consumed); otherwise the
    // next element is ready to be read.
    virtual bool next_element(bool& more) = 0;
    // After the last field of a record read in array form: succeeds if the
    // array ends here, fails if elements are left.
    virtual bool end_record_array() = 0;
    // After next() reported Object: consumes the opening brace.
    virtual bool enter_object() = 0;
    // more=false when the object has ended; otherwise `key` names the next
    // member, whose value is ready to be read (or skipped).
    virtual bool next_key(bool& more, std::string_view& key) = 0;
    // Skips the next value, whatever its kind (text must still be well formed).
    virtual bool skip() = 0;
    // Reads an enumeration value: its index in `e`.
    virtual bool read_enum(const EnumDesc& e, std::size_t& index) = 0;
    // Reads the next value whole.
    virtual bool read_value(Value& out) = 0;

    // Records a failure (text sources add the position) and returns false.
    virtual bool fail(std::string message) = 0;
    // "invalid type: {found}, expected {expected}"
    bool invalid_type(const Token& found, std::string_view expected);
    // "invalid value: {found}, expected {expected}"
    bool invalid_value(const Token& found, std::string_view expected);

    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

// How a token is named in failure messages: null, boolean `true`,
// integer `5`, floating point `5.0`, string "text", sequence, map.
std::string describe(const Token& t);

}  // namespace qv::json
