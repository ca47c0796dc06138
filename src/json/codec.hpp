// Field types of the JSON layer. Every type that can be a record field has a
// Codec<T>: a handful of functions that read it from a Source, write it with a
// Writer, build it into a Value and fill it with sample data. codec_ops<T>
// packs them into one table of function pointers, so the generic record code
// (record_io.cpp) handles any field without knowing its type.
//
// Supported field types and what a failed read names as expected:
//   bool "a boolean"; std::string "a string"; double "f64";
//   std::int8_t..std::int64_t "i8".."i64"; std::uint8_t..std::uint64_t "u8".."u64"
//   (a std::uint64_t field flagged `count` names "usize"; a double field,
//   or an optional, list or map of doubles, flagged `money` is written in
//   cents: MoneyCodec below);
//   std::optional<T> (null = absent); std::vector<T> "a sequence";
//   std::map<std::string, T> "a map"; json::Value (any JSON);
//   records declared with QV_JSON_RECORD; enumerations declared with QV_JSON_ENUM.
//
// A type of its own can be given a JSON form by specialising
// qv::json::Codec<T> with the same five static functions.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "json/sample.hpp"
#include "json/source.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace qv::json {

struct RecordDesc;
struct EnumDesc;

struct CodecOps {
    bool (*read)(Source&, void*);
    void (*write)(Writer&, const void*);
    void (*build)(Value&, const void*);
    void (*reset)(void*);  // optional types only: make absent; nullptr otherwise
    void (*sample)(Sampler&, void*);
};

template <class T>
struct Codec;  // specialised below for every field type

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

namespace detail {

template <class T>
void reset_optional(void* p) {
    static_cast<T*>(p)->reset();
}

// null -> absent; anything else is read by `inner` into the engaged value.
template <class T>
bool read_optional(Source& s, void* p, bool (*inner)(Source&, void*)) {
    auto& o = *static_cast<std::optional<T>*>(p);
    bool was_null = false;
    if (!s.take_null(was_null)) return false;
    if (was_null) {
        o.reset();
        return true;
    }
    o.emplace();
    return inner(s, &*o);
}

template <class T>
constexpr void (*reset_fn())(void*) {
    if constexpr (IsOptional<T>::value) return &reset_optional<T>;
    else return nullptr;
}

// Non-template implementations (codec.cpp, record_io.cpp).
bool read_bool(Source& s, bool& out);
bool read_double(Source& s, double& out);
bool read_string(Source& s, std::string& out);
bool read_signed(Source& s, std::int64_t min, std::int64_t max, const char* tag, std::int64_t& out);
bool read_unsigned(Source& s, std::uint64_t max, const char* tag, std::uint64_t& out);
// Checks for an array (else "invalid type: ..., expected {expected}") and enters it.
bool enter_list(Source& s, const char* expected);
bool enter_map(Source& s);

bool read_record(Source& s, const RecordDesc& d, void* obj);
void write_record(Writer& w, const RecordDesc& d, const void* obj);
void build_record(Value& out, const RecordDesc& d, const void* obj);
void sample_record(Sampler& sm, const RecordDesc& d, void* obj);

std::int64_t enum_value_at(const EnumDesc& e, std::size_t index);
std::string_view enum_name_of(const EnumDesc& e, std::int64_t value);
std::size_t enum_size(const EnumDesc& e);
int enum_find(const EnumDesc& e, std::string_view name);  // -1 when no value has that name

}  // namespace detail

template <class T>
inline constexpr CodecOps codec_ops{
    &Codec<T>::read,
    &Codec<T>::write,
    &Codec<T>::build,
    detail::reset_fn<T>(),
    &Codec<T>::sample,
};

// A value of T filled by a Sampler of `seed`: the same value for the same seed.
template <class T>
T sampled(std::uint64_t seed) {
    Sampler sampler(seed);
    T value{};
    codec_ops<T>.sample(sampler, &value);
    return value;
}

// --- scalars ---------------------------------------------------------------

template <>
struct Codec<bool> {
    static bool read(Source& s, void* p) { return detail::read_bool(s, *static_cast<bool*>(p)); }
    static void write(Writer& w, const void* p) { w.boolean(*static_cast<const bool*>(p)); }
    static void build(Value& v, const void* p) { v = Value(*static_cast<const bool*>(p)); }
    static void sample(Sampler& sm, void* p) { *static_cast<bool*>(p) = sm.coin(); }
};

template <>
struct Codec<double> {
    static bool read(Source& s, void* p) { return detail::read_double(s, *static_cast<double*>(p)); }
    static void write(Writer& w, const void* p) { w.f64(*static_cast<const double*>(p)); }
    static void build(Value& v, const void* p) { v = Value(*static_cast<const double*>(p)); }
    static void sample(Sampler& sm, void* p) { *static_cast<double*>(p) = sm.number(); }
};

template <>
struct Codec<std::string> {
    static bool read(Source& s, void* p) { return detail::read_string(s, *static_cast<std::string*>(p)); }
    static void write(Writer& w, const void* p) { w.string(*static_cast<const std::string*>(p)); }
    static void build(Value& v, const void* p) { v = Value(*static_cast<const std::string*>(p)); }
    static void sample(Sampler& sm, void* p) { *static_cast<std::string*>(p) = sm.text(); }
};

template <>
struct Codec<Value> {
    static bool read(Source& s, void* p) { return s.read_value(*static_cast<Value*>(p)); }
    static void write(Writer& w, const void* p);
    static void build(Value& v, const void* p) { v = *static_cast<const Value*>(p); }
    static void sample(Sampler& sm, void* p) { *static_cast<Value*>(p) = sm.value(2); }
};

namespace detail {
template <class I>
constexpr const char* int_tag() {
    if constexpr (std::is_signed_v<I>) {
        if constexpr (sizeof(I) == 1) return "i8";
        else if constexpr (sizeof(I) == 2) return "i16";
        else if constexpr (sizeof(I) == 4) return "i32";
        else return "i64";
    } else {
        if constexpr (sizeof(I) == 1) return "u8";
        else if constexpr (sizeof(I) == 2) return "u16";
        else if constexpr (sizeof(I) == 4) return "u32";
        else return "u64";
    }
}
}  // namespace detail

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct Codec<I> {
    static bool read(Source& s, void* p) {
        if constexpr (std::is_signed_v<I>) {
            std::int64_t n = 0;
            if (!detail::read_signed(s, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(),
                                     detail::int_tag<I>(), n))
                return false;
            *static_cast<I*>(p) = static_cast<I>(n);
        } else {
            std::uint64_t n = 0;
            if (!detail::read_unsigned(s, std::numeric_limits<I>::max(), detail::int_tag<I>(), n)) return false;
            *static_cast<I*>(p) = static_cast<I>(n);
        }
        return true;
    }
    static void write(Writer& w, const void* p) {
        if constexpr (std::is_signed_v<I>) w.i64(*static_cast<const I*>(p));
        else w.u64(*static_cast<const I*>(p));
    }
    static void build(Value& v, const void* p) { v = Value(*static_cast<const I*>(p)); }
    static void sample(Sampler& sm, void* p) {
        if constexpr (std::is_signed_v<I>)
            *static_cast<I*>(p) = static_cast<I>(sm.signed_in(std::numeric_limits<I>::min(), std::numeric_limits<I>::max()));
        else
            *static_cast<I*>(p) = static_cast<I>(sm.unsigned_in(std::numeric_limits<I>::max()));
    }
};

// The unsigned count ("usize"): a std::uint64_t field flagged `count`.
extern const CodecOps usize_ops;
extern const CodecOps optional_usize_ops;

// --- containers ------------------------------------------------------------

// The containers take their element's codec as `E` (Codec<T>, or MoneyCodec<T>
// for amounts), so a list of amounts is written like a list of numbers.
template <class T, class E = Codec<T>>
struct OptionalCodec {
    static bool read(Source& s, void* p) { return detail::read_optional<T>(s, p, &E::read); }
    static void write(Writer& w, const void* p) {
        const auto& o = *static_cast<const std::optional<T>*>(p);
        if (o) E::write(w, &*o);
        else w.null();
    }
    static void build(Value& v, const void* p) {
        const auto& o = *static_cast<const std::optional<T>*>(p);
        if (o) E::build(v, &*o);
        else v = Value();
    }
    static void sample(Sampler& sm, void* p) {
        auto& o = *static_cast<std::optional<T>*>(p);
        if (sm.depth > 3 || sm.below(3) == 0) {
            o.reset();
        } else {
            o.emplace();
            E::sample(sm, &*o);
        }
    }
};

template <class T>
struct Codec<std::optional<T>> : OptionalCodec<T> {};

template <class T, class E = Codec<T>>
struct VectorCodec {
    static_assert(!std::is_same_v<T, bool>, "use std::vector<std::uint8_t> or a record list, not std::vector<bool>");
    static bool read(Source& s, void* p) {
        auto& v = *static_cast<std::vector<T>*>(p);
        if (!detail::enter_list(s, "a sequence")) return false;
        v.clear();
        for (;;) {
            bool more = false;
            if (!s.next_element(more)) return false;
            if (!more) return true;
            v.emplace_back();
            if (!E::read(s, &v.back())) return false;
        }
    }
    static void write(Writer& w, const void* p) {
        w.begin_array();
        for (const T& e : *static_cast<const std::vector<T>*>(p)) E::write(w, &e);
        w.end_array();
    }
    static void build(Value& out, const void* p) {
        const auto& v = *static_cast<const std::vector<T>*>(p);
        Array a(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) E::build(a[i], &v[i]);
        out = Value(std::move(a));
    }
    static void sample(Sampler& sm, void* p) {
        auto& v = *static_cast<std::vector<T>*>(p);
        v.clear();
        const std::size_t n = sm.depth > 3 ? 0 : sm.below(4);
        ++sm.depth;
        for (std::size_t i = 0; i < n; ++i) {
            v.emplace_back();
            E::sample(sm, &v.back());
        }
        --sm.depth;
    }
};

template <class T>
struct Codec<std::vector<T>> : VectorCodec<T> {};

template <class T, class E = Codec<T>>
struct MapCodec {
    using Map = std::map<std::string, T>;
    static bool read(Source& s, void* p) {
        auto& m = *static_cast<Map*>(p);
        if (!detail::enter_map(s)) return false;
        m.clear();
        for (;;) {
            bool more = false;
            std::string_view key;
            if (!s.next_key(more, key)) return false;
            if (!more) return true;
            // A repeated key in text keeps the last value.
            T& slot = m.insert_or_assign(std::string(key), T{}).first->second;
            if (!E::read(s, &slot)) return false;
        }
    }
    static void write(Writer& w, const void* p) {
        w.begin_object();
        for (const auto& [k, e] : *static_cast<const Map*>(p)) {
            w.key(k);
            E::write(w, &e);
        }
        w.end_object();
    }
    static void build(Value& out, const void* p) {
        Object o;
        for (const auto& [k, e] : *static_cast<const Map*>(p)) {
            o.push_back(Member{k, Value()});
            E::build(o.back().value, &e);
        }
        out = Value(std::move(o));
    }
    static void sample(Sampler& sm, void* p) {
        auto& m = *static_cast<Map*>(p);
        m.clear();
        const std::size_t n = sm.depth > 3 ? 0 : sm.below(3);
        ++sm.depth;
        for (std::size_t i = 0; i < n; ++i) E::sample(sm, &m[sm.text()]);
        --sm.depth;
    }
};

template <class T>
struct Codec<std::map<std::string, T>> : MapCodec<T> {};

// A money amount: a field flagged `money` of type double, or an optional, list
// or map of them. Read as any f64; written and built rounded to cents
// (json::money_figure, json/value.hpp), so a figure summed in binary
// (279.29999999999995) is carried as the amount it is (279.3).
template <class T>
struct MoneyCodec;  // only for the types below: others have no money form

template <>
struct MoneyCodec<double> {
    static bool read(Source& s, void* p) { return Codec<double>::read(s, p); }
    static void write(Writer& w, const void* p) { w.f64(money_figure(*static_cast<const double*>(p))); }
    static void build(Value& v, const void* p) { v = money_value(*static_cast<const double*>(p)); }
    static void sample(Sampler& sm, void* p) { *static_cast<double*>(p) = money_figure(sm.number()); }
};
template <class T>
struct MoneyCodec<std::optional<T>> : OptionalCodec<T, MoneyCodec<T>> {};
template <class T>
struct MoneyCodec<std::vector<T>> : VectorCodec<T, MoneyCodec<T>> {};
template <class T>
struct MoneyCodec<std::map<std::string, T>> : MapCodec<T, MoneyCodec<T>> {};

template <class T>
struct IsMoneyType : std::false_type {};
template <>
struct IsMoneyType<double> : std::true_type {};
template <class T>
struct IsMoneyType<std::optional<T>> : IsMoneyType<T> {};
template <class T>
struct IsMoneyType<std::vector<T>> : IsMoneyType<T> {};
template <class T>
struct IsMoneyType<std::map<std::string, T>> : IsMoneyType<T> {};

template <class T>
inline constexpr CodecOps money_codec_ops{
    &MoneyCodec<T>::read, &MoneyCodec<T>::write, &MoneyCodec<T>::build, detail::reset_fn<T>(), &MoneyCodec<T>::sample,
};

// --- records and enumerations ----------------------------------------------

template <class T>
concept DeclaredRecord = requires(const T* p) {
    { qv_json_record(p) } -> std::same_as<const RecordDesc&>;
};

template <class T>
concept DeclaredEnum = std::is_enum_v<T> && requires(const T* p) {
    { qv_json_enum(p) } -> std::same_as<const EnumDesc&>;
};

template <class T>
const RecordDesc& record_desc() {
    return qv_json_record(static_cast<const T*>(nullptr));
}

template <class E>
const EnumDesc& enum_desc() {
    return qv_json_enum(static_cast<const E*>(nullptr));
}

template <DeclaredRecord T>
struct Codec<T> {
    static bool read(Source& s, void* p) { return detail::read_record(s, record_desc<T>(), p); }
    static void write(Writer& w, const void* p) { detail::write_record(w, record_desc<T>(), p); }
    static void build(Value& v, const void* p) { detail::build_record(v, record_desc<T>(), p); }
    static void sample(Sampler& sm, void* p) { detail::sample_record(sm, record_desc<T>(), p); }
};

template <DeclaredEnum E>
struct Codec<E> {
    static bool read(Source& s, void* p) {
        const EnumDesc& d = enum_desc<E>();
        std::size_t index = 0;
        if (!s.read_enum(d, index)) return false;
        *static_cast<E*>(p) = static_cast<E>(detail::enum_value_at(d, index));
        return true;
    }
    static void write(Writer& w, const void* p) {
        w.string(detail::enum_name_of(enum_desc<E>(), static_cast<std::int64_t>(*static_cast<const E*>(p))));
    }
    static void build(Value& v, const void* p) {
        v = Value(detail::enum_name_of(enum_desc<E>(), static_cast<std::int64_t>(*static_cast<const E*>(p))));
    }
    static void sample(Sampler& sm, void* p) {
        const EnumDesc& d = enum_desc<E>();
        *static_cast<E*>(p) = static_cast<E>(detail::enum_value_at(d, sm.below(detail::enum_size(d))));
    }
};

}  // namespace qv::json
