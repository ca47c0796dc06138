// The JSON value tree: what text parses into and what the value builder makes.
//
//  - A number is exactly one of: an unsigned 64-bit integer (every integer
//    >= 0), a signed 64-bit integer (only negative ones), or a finite double.
//    Constructing a Value from a signed integer >= 0 stores it unsigned, so two
//    equal integers always compare equal; a NaN or infinite double becomes null.
//  - An object holds each key once, its members kept in ascending byte order of
//    the keys (a key that is a prefix of another sorts first). Parsing text
//    keeps the last value of a repeated key.
//
// Writing a Value (json::write / json::write_indented in json/json.hpp) emits
// object members in that sorted order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <concepts>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::json {

class Value;
struct Member;

using Array = std::vector<Value>;
using Object = std::vector<Member>;  // sorted by key, unique keys

class Value {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Number, String, Array, Object };

    // (Bodies below, after Member: the variant needs Member complete.)
    Value() noexcept;
    Value(std::nullptr_t) noexcept;
    Value(bool b) noexcept;
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    Value(I n) noexcept;
    Value(double d) noexcept;  // NaN and infinities -> null
    Value(std::string s);
    Value(std::string_view s);
    Value(const char* s);
    Value(json::Array a);
    // Sorts the members and keeps the last value of a repeated key.
    explicit Value(json::Object o);

    static Value array();
    static Value object();

    Kind kind() const noexcept;
    bool is_null() const noexcept;
    bool is_bool() const noexcept;
    bool is_number() const noexcept;
    bool is_unsigned() const noexcept;  // integer >= 0
    bool is_signed() const noexcept;    // integer < 0
    bool is_double() const noexcept;
    bool is_string() const noexcept;
    bool is_array() const noexcept;
    bool is_object() const noexcept;

    // Checked accessors: nullptr when the value is of another kind.
    const bool* bool_if() const noexcept;
    const std::uint64_t* unsigned_if() const noexcept;
    const std::int64_t* signed_if() const noexcept;
    const double* double_if() const noexcept;
    const std::string* string_if() const noexcept;
    std::string* string_if() noexcept;
    const json::Array* array_if() const noexcept;
    json::Array* array_if() noexcept;
    const json::Object* object_if() const noexcept;
    json::Object* object_if() noexcept;

    // Object member lookup (binary search); nullptr when absent or not an object.
    const Value* find(std::string_view key) const noexcept;
    Value* find(std::string_view key) noexcept;
    // Inserts or replaces a member, keeping the order. A null value becomes an
    // empty object first; any other non-object kind is replaced by an object.
    Value& set(std::string_view key, Value v);
    // The member under `key`, inserted as null when absent (same conversion as set).
    Value& operator[](std::string_view key);
    // Removes a member; returns whether it was there.
    bool erase(std::string_view key);

    // Appends to an array (a null value becomes an empty array first).
    void push_back(Value v);

    // Number of elements or members; 0 for every other kind.
    std::size_t size() const noexcept;

    bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, json::Array, json::Object> v_;
};

struct Member {
    std::string key;
    Value value;
    bool operator==(const Member&) const = default;
};

// A money amount as a reply carries it: rounded to cents by the money helper
// (util/money.hpp), so a figure summed in binary (279.29999999999995) is the
// amount it is (279.3). Amounts of 1e13 or more, beyond any amount the books
// hold, are kept as they are. Record fields flagged `money` are written this
// way (json/record.hpp); money_value() builds the same for a value made by hand.
double money_figure(double amount);
Value money_value(double amount);

inline Value::Value() noexcept = default;
inline Value::Value(std::nullptr_t) noexcept {}
inline Value::Value(bool b) noexcept : v_(b) {}
template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
inline Value::Value(I n) noexcept {
    if constexpr (std::is_signed_v<I>) {
        if (n < 0) {
            v_ = static_cast<std::int64_t>(n);
            return;
        }
    }
    v_ = static_cast<std::uint64_t>(n);
}
inline Value::Value(std::string s) : v_(std::move(s)) {}
inline Value::Value(std::string_view s) : v_(std::string(s)) {}
inline Value::Value(const char* s) : v_(std::string(s)) {}
inline Value::Value(json::Array a) : v_(std::move(a)) {}
inline Value Value::array() { return Value(json::Array{}); }
inline Value Value::object() { return Value(json::Object{}); }

inline bool Value::is_null() const noexcept { return v_.index() == 0; }
inline bool Value::is_bool() const noexcept { return v_.index() == 1; }
inline bool Value::is_number() const noexcept { return v_.index() >= 2 && v_.index() <= 4; }
inline bool Value::is_unsigned() const noexcept { return v_.index() == 2; }
inline bool Value::is_signed() const noexcept { return v_.index() == 3; }
inline bool Value::is_double() const noexcept { return v_.index() == 4; }
inline bool Value::is_string() const noexcept { return v_.index() == 5; }
inline bool Value::is_array() const noexcept { return v_.index() == 6; }
inline bool Value::is_object() const noexcept { return v_.index() == 7; }

inline const bool* Value::bool_if() const noexcept { return std::get_if<bool>(&v_); }
inline const std::uint64_t* Value::unsigned_if() const noexcept { return std::get_if<std::uint64_t>(&v_); }
inline const std::int64_t* Value::signed_if() const noexcept { return std::get_if<std::int64_t>(&v_); }
inline const double* Value::double_if() const noexcept { return std::get_if<double>(&v_); }
inline const std::string* Value::string_if() const noexcept { return std::get_if<std::string>(&v_); }
inline std::string* Value::string_if() noexcept { return std::get_if<std::string>(&v_); }
inline const json::Array* Value::array_if() const noexcept { return std::get_if<json::Array>(&v_); }
inline json::Array* Value::array_if() noexcept { return std::get_if<json::Array>(&v_); }
inline const json::Object* Value::object_if() const noexcept { return std::get_if<json::Object>(&v_); }
inline json::Object* Value::object_if() noexcept { return std::get_if<json::Object>(&v_); }

}  // namespace qv::json
