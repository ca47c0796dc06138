// Field tables of records and value tables of enumerations: the definitions
// behind QV_JSON_RECORD_DECLARE / QV_JSON_ENUM_DECLARE (json/declare.hpp).
// Include this header in the model's .cpp file, not in headers.
//
//   // customer.cpp
//   #include "models/customer.hpp"
//   #include "json/record.hpp"
//   namespace qv::models {
//   QV_JSON_ENUM(CustomerKind, {Self::Person, "person"}, {Self::Business, "business"});
//   QV_JSON_RECORD(Customer,
//       field("id", &Self::id),
//       field("name", &Self::name),
//       field("kind", &Self::kind, defaulted),
//       field("balance-date", &Self::balance_date));
//   }
//
// Presence of a field, from its type unless flagged:
//   - a std::optional member is optional: a missing key or null is absent; in
//     the array form its element must still be there (null = absent);
//   - any other member is required: a missing key fails with
//     "missing field `{key}`", a short array with "invalid length ...";
//   - `defaulted`: a missing key (or a missing trailing array element) keeps
//     the value of the member initialiser; null is refused unless the member
//     is a std::optional ("defaults to absent").
// Other flags (combine with |): `not_written` (never written or built),
// `not_read` (never read: its key is skipped like an unknown one and the member
// keeps its initialiser), `omitted_when_absent` (a std::optional member
// whose key is left out of a written or built object while it is absent: a
// field added to an answer that callers compare as it was), `count` (a
// std::uint64_t unsigned count: its
// messages name "usize" instead of "u64"), `money` (a double amount, or an
// optional, list or map of them, written rounded to cents: json/codec.hpp).
//
// The record's name in messages ("struct Customer") is the type's name as
// written in the macro; QV_JSON_RECORD_NAMED(T, "Name", ...) gives another.
// Members may belong to the record itself or to a public base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/codec.hpp"
#include "json/declare.hpp"

namespace qv::json {

enum class Presence : std::uint8_t { Required, Optional, Defaulted };

struct FieldFlags {
    std::uint8_t bits = 0;
    constexpr FieldFlags operator|(FieldFlags o) const { return FieldFlags{static_cast<std::uint8_t>(bits | o.bits)}; }
    constexpr bool has(FieldFlags o) const { return (bits & o.bits) == o.bits; }
};

namespace fields {
inline constexpr FieldFlags defaulted{1};
inline constexpr FieldFlags not_written{2};
inline constexpr FieldFlags not_read{4};
inline constexpr FieldFlags count{8};
inline constexpr FieldFlags money{16};
inline constexpr FieldFlags omitted_when_absent{32};
}  // namespace fields

// One entry of a field table, made by field() and bound to its record type by
// QV_JSON_RECORD.
struct FieldDesc {
    std::string_view key;
    const CodecOps* codec = nullptr;
    void* (*access)(void* obj, const unsigned char* member) = nullptr;
    alignas(std::max_align_t) unsigned char member[16] = {};  // the member pointer's bytes
    Presence presence = Presence::Required;
    bool written = true;
    bool read = true;
    // Set for an `omitted_when_absent` field: whether its optional is empty.
    bool (*absent)(const void* member) = nullptr;

    void* in(void* obj) const { return access(obj, member); }
    const void* in(const void* obj) const { return access(const_cast<void*>(obj), member); }
};

struct RecordDesc {
    // Fails loudly (std::abort with a message on standard error) on a key used
    // twice: a field table with a repeated key is a programming error.
    RecordDesc(std::string_view name, std::vector<FieldDesc> fields);

    std::string name;
    std::vector<FieldDesc> fields;
    std::string expecting;      // "struct {Name}"
    std::string expecting_len;  // "struct {Name} with {N} elements"
    std::vector<std::string> quoted_keys;  // "\"key\"" per field
    std::size_t array_len = 0;  // fields that take an element in the array form
    // Indexes of the written fields in byte order of their keys: the order of
    // a built object's members, so that building one needs no sort.
    std::vector<std::size_t> built_order;

    // Index of the field named `key` (read fields only), or -1. `hint` is the
    // field expected next (keys usually come in declaration order).
    int find(std::string_view key, std::size_t hint) const;
};

struct EnumDesc {
    explicit EnumDesc(std::vector<std::pair<std::int64_t, std::string_view>> entries);

    std::vector<std::int64_t> values;
    std::vector<std::string_view> names;
    std::string expected;  // "`a`", "`a` or `b`", "one of `a`, `b`, `c`"
    bool dense = false;    // values[i] == i for every i

    // Index of the value named exactly `name`, or -1.
    int find(std::string_view name) const;
    // "unknown variant `{text}`, expected {expected}"
    std::string unknown_variant(std::string_view text) const;
};

namespace detail {

[[noreturn]] void misplaced_flag(std::string_view flag, std::string_view key);

template <class C, class M>
struct FieldSpec {
    std::string_view key;
    M C::*member;
    FieldFlags flags;
};

template <class T, class M>
void* access_member(void* obj, const unsigned char* bytes) {
    M T::*mp;
    std::memcpy(&mp, bytes, sizeof mp);
    return &(static_cast<T*>(obj)->*mp);
}

template <class T, class C, class M>
FieldDesc bind_field(const FieldSpec<C, M>& spec) {
    static_assert(std::is_base_of_v<C, T>, "field() names a member of another record");
    M T::*mp = spec.member;
    static_assert(sizeof mp <= sizeof(FieldDesc::member));
    FieldDesc f;
    f.key = spec.key;
    f.codec = &codec_ops<M>;
    if (spec.flags.has(fields::count)) {
        if constexpr (std::is_same_v<M, std::uint64_t>) f.codec = &usize_ops;
        else if constexpr (std::is_same_v<M, std::optional<std::uint64_t>>) f.codec = &optional_usize_ops;
        else misplaced_flag("count", spec.key);  // only std::uint64_t fields are counts
    }
    if (spec.flags.has(fields::money)) {
        if constexpr (IsMoneyType<M>::value) f.codec = &money_codec_ops<M>;
        else misplaced_flag("money", spec.key);  // only doubles (and lists of them) are amounts
    }
    f.access = &access_member<T, M>;
    std::memcpy(f.member, &mp, sizeof mp);
    f.presence = spec.flags.has(fields::defaulted) ? Presence::Defaulted
                 : IsOptional<M>::value            ? Presence::Optional
                                                   : Presence::Required;
    f.written = !spec.flags.has(fields::not_written);
    f.read = !spec.flags.has(fields::not_read);
    if (spec.flags.has(fields::omitted_when_absent)) {
        if constexpr (IsOptional<M>::value) f.absent = [](const void* m) { return !static_cast<const M*>(m)->has_value(); };
        else misplaced_flag("omitted_when_absent", spec.key);  // only optionals can be absent
    }
    return f;
}

template <class T, class... Specs>
RecordDesc make_record_desc(std::string_view name, const Specs&... specs) {
    return RecordDesc(name, std::vector<FieldDesc>{bind_field<T>(specs)...});
}

template <class E>
EnumDesc make_enum_desc(std::initializer_list<std::pair<E, std::string_view>> entries) {
    std::vector<std::pair<std::int64_t, std::string_view>> v;
    v.reserve(entries.size());
    for (const auto& [e, name] : entries) v.emplace_back(static_cast<std::int64_t>(e), name);
    return EnumDesc(std::move(v));
}

// Every record type defined with QV_JSON_RECORD in the linked program, for the
// round-trip property tests.
struct RegisteredRecord {
    const RecordDesc& (*desc)();
    const CodecOps* ops;
    void* (*create)();
    void (*destroy)(void*);
};

template <class T>
RegisteredRecord registered_type() {
    return {&record_desc<T>, &codec_ops<T>, []() -> void* { return new T(); },
            [](void* p) { delete static_cast<T*>(p); }};
}

struct RecordRegistrar {
    explicit RecordRegistrar(RegisteredRecord r);
};

const std::vector<RegisteredRecord>& registered_records();

}  // namespace detail

namespace fields {
// A field of the table: its key (exactly as in JSON), the member, and flags.
template <class C, class M>
constexpr detail::FieldSpec<C, M> field(std::string_view key, M C::*member, FieldFlags flags = {}) {
    return {key, member, flags};
}
}  // namespace fields

}  // namespace qv::json

#define QV_JSON_CAT_(a, b) a##b
#define QV_JSON_CAT(a, b) QV_JSON_CAT_(a, b)

// Defines the field table of record T (declared with QV_JSON_RECORD_DECLARE).
// Stand in T's namespace; inside, `Self` names T and field(), defaulted,
// not_written, not_read, omitted_when_absent, count and money are in scope.
#define QV_JSON_RECORD(T, ...) QV_JSON_RECORD_NAMED(T, #T __VA_OPT__(, ) __VA_ARGS__)

#define QV_JSON_RECORD_NAMED(T, NAME, ...)                                                                 \
    const ::qv::json::RecordDesc& qv_json_record(const T*) {                                               \
        using Self [[maybe_unused]] = T;                                                                   \
        using namespace ::qv::json::fields;                                                                \
        static const ::qv::json::RecordDesc desc =                                                         \
            ::qv::json::detail::make_record_desc<T>(NAME __VA_OPT__(, ) __VA_ARGS__);                      \
        return desc;                                                                                       \
    }                                                                                                      \
    [[maybe_unused]] static const ::qv::json::detail::RecordRegistrar QV_JSON_CAT(qv_json_registrar_,      \
                                                                                  __COUNTER__){               \
        ::qv::json::detail::registered_type<T>()}

// Defines the value names of enumeration E (declared with QV_JSON_ENUM_DECLARE),
// in declaration order: QV_JSON_ENUM(E, {Self::A, "a"}, {Self::B, "b"}).
#define QV_JSON_ENUM(E, ...)                                                                         \
    const ::qv::json::EnumDesc& qv_json_enum(const E*) {                                             \
        using Self [[maybe_unused]] = E;                                                             \
        static const ::qv::json::EnumDesc desc = ::qv::json::detail::make_enum_desc<E>({__VA_ARGS__}); \
        return desc;                                                                                 \
    }                                                                                                \
    static_assert(true, "")
