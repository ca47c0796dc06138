// Externally tagged variants: a std::variant of records whose JSON form is an
// object with exactly one member, the member's key naming the alternative and
// its value the alternative's record: {"pair":{"device_name":"..","proof":".."}}.
// Each alternative names its key with `static constexpr std::string_view
// json_tag`; the order of the alternatives is the order their keys are listed
// in failure messages.
//
// Failures (besides the alternative's own):
//   a key that names no alternative, or such a text
//     -> "unknown variant `{key}`, expected `a` or `b`"
//   an alternative's key given as a text     -> "invalid type: unit variant, expected struct variant"
//   an empty object, or a second member      -> "invalid length {n}, expected map with a single key"
//   any other kind of value                  -> "invalid type: {found}, expected map with a single key"
// Include in model .cpp files and in the headers of the types that hold one.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

#include "json/codec.hpp"
#include "json/record.hpp"

namespace qv::json {

template <class T>
concept TaggedAlternative = requires {
    { T::json_tag } -> std::convertible_to<std::string_view>;
};

template <TaggedAlternative... Alts>
struct Codec<std::variant<Alts...>> {
    using V = std::variant<Alts...>;
    static constexpr std::size_t kCount = sizeof...(Alts);

    static const EnumDesc& tags() {
        static const EnumDesc desc = [] {
            std::vector<std::pair<std::int64_t, std::string_view>> e;
            std::int64_t i = 0;
            ((e.emplace_back(i++, std::string_view(Alts::json_tag))), ...);
            return EnumDesc(std::move(e));
        }();
        return desc;
    }

    template <std::size_t I = 0>
    static bool read_alternative(Source& s, V& v, std::size_t index) {
        if constexpr (I < kCount) {
            if (index == I) {
                using A = std::variant_alternative_t<I, V>;
                v.template emplace<I>();
                return Codec<A>::read(s, &std::get<I>(v));
            }
            return read_alternative<I + 1>(s, v, index);
        } else {
            return false;
        }
    }

    template <std::size_t I = 0>
    static void sample_alternative(Sampler& sm, V& v, std::size_t index) {
        if constexpr (I < kCount) {
            if (index == I) {
                using A = std::variant_alternative_t<I, V>;
                v.template emplace<I>();
                Codec<A>::sample(sm, &std::get<I>(v));
                return;
            }
            sample_alternative<I + 1>(sm, v, index);
        }
    }

    static bool read(Source& s, void* p) {
        auto& v = *static_cast<V*>(p);
        const EnumDesc& d = tags();
        Token t;
        if (!s.next(t)) return false;
        if (t.kind == TokenKind::String) {
            if (d.find(t.str) < 0) return s.fail(d.unknown_variant(t.str));
            return s.fail("invalid type: unit variant, expected struct variant");
        }
        if (t.kind != TokenKind::Object) return s.invalid_type(t, "map with a single key");
        if (!s.enter_object()) return false;
        bool more = false;
        std::string_view key;
        if (!s.next_key(more, key)) return false;
        if (!more) return s.fail("invalid length 0, expected map with a single key");
        const int i = d.find(key);
        if (i < 0) return s.fail(d.unknown_variant(key));
        if (!read_alternative(s, v, static_cast<std::size_t>(i))) return false;
        if (!s.next_key(more, key)) return false;
        if (more) return s.fail("invalid length 2, expected map with a single key");
        return true;
    }
    static void write(Writer& w, const void* p) {
        const auto& v = *static_cast<const V*>(p);
        std::visit(
            [&](const auto& alt) {
                using A = std::decay_t<decltype(alt)>;
                w.begin_object();
                w.key(A::json_tag);
                Codec<A>::write(w, &alt);
                w.end_object();
            },
            v);
    }
    static void build(Value& out, const void* p) {
        const auto& v = *static_cast<const V*>(p);
        std::visit(
            [&](const auto& alt) {
                using A = std::decay_t<decltype(alt)>;
                Value inner;
                Codec<A>::build(inner, &alt);
                out = Value::object();
                out.set(A::json_tag, std::move(inner));
            },
            v);
    }
    static void sample(Sampler& sm, void* p) { sample_alternative(sm, *static_cast<V*>(p), sm.below(kCount)); }
};

}  // namespace qv::json
