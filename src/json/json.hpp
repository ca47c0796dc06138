// The JSON layer: the one reader and writer of every record, command argument,
// reply, LAN frame and stored JSON text. Nothing else in the program parses or
// writes JSON.
//
// DECLARING A RECORD
//   A record is a plain struct with its defaults in member initialisers, plus
//   one field table (key, member, flags) that drives reading, writing and
//   building. In the model header (light: pulls in nothing heavy):
//
//     #include "json/declare.hpp"
//     namespace qv::models {
//     enum class PayFrequency { Weekly, Biweekly, Monthly };
//     QV_JSON_ENUM_DECLARE(PayFrequency);
//
//     struct PayLine {
//         std::int64_t id = 0;                       // required (no flag, not optional)
//         std::string description;                   // required
//         std::optional<std::string> memo;           // optional: missing or null = absent
//         double hours = 0.0;                        // required
//         PayFrequency frequency = PayFrequency::Monthly;  // defaulted below
//         std::vector<std::int64_t> tags;            // defaulted below: missing = empty
//     };
//     QV_JSON_RECORD_DECLARE(PayLine);
//     }
//
//   In the model's .cpp file:
//
//     #include "json/record.hpp"
//     namespace qv::models {
//     QV_JSON_ENUM(PayFrequency,
//         {Self::Weekly, "weekly"}, {Self::Biweekly, "biweekly"}, {Self::Monthly, "monthly"});
//     QV_JSON_RECORD(PayLine,
//         field("id", &Self::id),
//         field("description", &Self::description),
//         field("memo", &Self::memo),
//         field("hours", &Self::hours),
//         field("frequency", &Self::frequency, defaulted),
//         field("tags", &Self::tags, defaulted));
//     }
//
//   The table's order is the declaration order: the order of keys when
//   written and of elements in the array form. Keys are spelled out exactly
//   (snake_case, or whatever the stored format uses: "balance-date",
//   "template"). There is no limit on the number of fields. Flags and field
//   types: json/record.hpp and json/codec.hpp.
//
// USING IT
//   auto line = json::read<PayLine>(value);        // from a parsed Value
//   auto line = json::read_text<PayLine>(text);    // straight from text
//   std::string text = json::write(line);          // compact, declaration order
//   std::string file = json::write_indented(reg);  // files ("companies.json")
//   json::Value v = json::build(line);             // value tree, keys sorted
//   auto v = json::parse(text);                    // text -> Value
//   std::string t = json::write(v);                // Value -> compact text
//   Lists and other field types work the same: read_text<std::vector<PayLine>>.
//   Front-end command arguments by camelCase key, with the rejection texts:
//   json/command_args.hpp. The value tree's API: json/value.hpp.
//
// READING RULES (both inputs)
//   - An object is read by key: unknown keys are skipped whatever their value;
//     keys compare byte for byte (case matters). An array is read as the fields
//     in declaration order. Anything else fails with
//     "invalid type: {found}, expected struct {Name}".
//   - After an object's last member, the unseen fields in declaration order:
//     optional -> absent, defaulted -> initialiser, required ->
//     "missing field `{key}`".
//   - Array form: a short array gives trailing defaulted fields their
//     initialisers; the first other field fails with
//     "invalid length {i}, expected struct {Name} with {N} elements" ({i} its
//     position). Surplus elements fail with
//     "invalid length {len}, expected fewer elements in array" from a Value and
//     "trailing characters" from text.
//   - A key repeated in text fails with "duplicate field `{key}`"; a parsed
//     Value keeps the last value, so it cannot repeat.
//   - Values: no conversions between kinds ("12.5" is no number, 1 no boolean,
//     2.0 no integer); integers convert to double; out-of-range integers fail
//     with "invalid value: integer `{n}`, expected {tag}".
//   - Enumerations: the value string, or an object with that one key and null.
//     "unknown variant `{text}`, expected {list}".
// TEXT
//   Strict RFC 8259 in UTF-8 (strings are checked), one value with optional
//   white space around it, nesting at most 127 arrays/objects deep
//   ("recursion limit exceeded"). Failures carry " at line {L} column {C}"
//   ({C}: bytes from the start of the line up to where reading stopped).
//   Integers beyond 64 bits read as doubles; numbers beyond double range fail
//   with "number out of range".
//
// Everything here is a pure function of its input: no state, no locks, safe on
// any thread. Failures come back as AppError::json(message); its display text
// is the message unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "json/codec.hpp"
#include "json/declare.hpp"
#include "json/io.hpp"
#include "json/value.hpp"

namespace qv::json {

// Reads a T from a parsed value. The message has no position.
template <class T>
Result<T> read(const Value& v) {
    T out{};
    std::string error;
    if (!detail::read_from_value(v, codec_ops<T>, &out, error)) return fail(AppError::json(std::move(error)));
    return out;
}

// Reads a T straight from JSON text; the message ends with the position.
template <class T>
Result<T> read_text(std::string_view text) {
    T out{};
    std::string error;
    if (!detail::read_from_text(text, codec_ops<T>, &out, error)) return fail(AppError::json(std::move(error)));
    return out;
}

// Reads a T from JSON text that must name no key twice in any of its objects,
// nested values and skipped members included ("duplicate field `{key}`").
// For messages from peers (LAN frames).
template <class T>
Result<T> read_text_unique_keys(std::string_view text) {
    T out{};
    std::string error;
    if (!detail::read_from_text_unique_keys(text, codec_ops<T>, &out, error)) {
        return fail(AppError::json(std::move(error)));
    }
    return out;
}

// Parses JSON text into a value tree (last value of a repeated key wins).
Result<Value> parse(std::string_view text);

// Appends T's compact JSON text to `out`.
template <class T>
void write_to(std::string& out, const T& x) {
    detail::write_with(out, codec_ops<T>, &x, false);
}

// T's compact JSON text: records in declaration order, values in key order.
template <class T>
std::string write(const T& x) {
    std::string out;
    detail::write_with(out, codec_ops<T>, &x, false);
    return out;
}

// T's indented JSON text (two spaces a level, no newline at the end).
template <class T>
std::string write_indented(const T& x) {
    std::string out;
    detail::write_with(out, codec_ops<T>, &x, true);
    return out;
}

// T as a value tree: the same values as the compact form, object keys sorted.
template <class T>
Value build(const T& x) {
    Value v;
    codec_ops<T>.build(v, &x);
    return v;
}

// The value string of an enumeration value; empty for a value not in its table.
template <DeclaredEnum E>
std::string_view enum_name(E e) {
    return detail::enum_name_of(enum_desc<E>(), static_cast<std::int64_t>(e));
}

// The enumeration value whose value string is exactly `name`.
template <DeclaredEnum E>
std::optional<E> enum_from_name(std::string_view name) {
    const EnumDesc& d = enum_desc<E>();
    const int i = detail::enum_find(d, name);
    if (i < 0) return std::nullopt;
    return static_cast<E>(detail::enum_value_at(d, static_cast<std::size_t>(i)));
}

}  // namespace qv::json
