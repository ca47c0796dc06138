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

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(bool b) noexcept : v_(b) {}
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    Value(I n) noexcept {
        if constexpr (std::is_signed_v<I>) {
            if (n < 0) {
                v_ = static_cast<std::int64_t>(n);
                return;
            }
        }
        v_ = static_cast<std::uint64_t>(n);
    }
    Value(double d) noexcept;  // NaN and infinities -> null
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(json::Array a) : v_(std::move(a)) {}
    // Sorts the members and keeps the last value of a repeated key.
    explicit Value(json::Object o);

    static Value array() { return Value(json::Array{}); }
    static Value object() { return Value(json::Object{}); }

    Kind kind() const noexcept;
    bool is_null() const noexcept { return v_.index() == 0; }
    bool is_bool() const noexcept { return v_.index() == 1; }
    bool is_number() const noexcept { return v_.index() >= 2 && v_.index() <= 4; }
    bool is_unsigned() const noexcept { return v_.index() == 2; }  // integer >= 0
    bool is_signed() const noexcept { return v_.index() == 3; }    // integer < 0
    bool is_double() const noexcept { return v_.index() == 4; }
    bool is_string() const noexcept { return v_.index() == 5; }
    bool is_array() const noexcept { return v_.index() == 6; }
    bool is_object() const noexcept { return v_.index() == 7; }

    // Checked accessors: nullptr when the value is of another kind.
    const bool* bool_if() const noexcept { return std::get_if<bool>(&v_); }
    const std::uint64_t* unsigned_if() const noexcept { return std::get_if<std::uint64_t>(&v_); }
    const std::int64_t* signed_if() const noexcept { return std::get_if<std::int64_t>(&v_); }
    const double* double_if() const noexcept { return std::get_if<double>(&v_); }
    const std::string* string_if() const noexcept { return std::get_if<std::string>(&v_); }
    std::string* string_if() noexcept { return std::get_if<std::string>(&v_); }
    const json::Array* array_if() const noexcept { return std::get_if<json::Array>(&v_); }
    json::Array* array_if() noexcept { return std::get_if<json::Array>(&v_); }
    const json::Object* object_if() const noexcept { return std::get_if<json::Object>(&v_); }
    json::Object* object_if() noexcept { return std::get_if<json::Object>(&v_); }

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

}  // namespace qv::json
