// Readers of the scalar field types and the failure texts they produce.
#include "json/codec.hpp"

#include <charconv>

namespace qv::json {

namespace {

// A string as a failure message shows it: between double quotes, with the
// quote, the backslash and control characters escaped by a backslash.
void append_debug_quoted(std::string& out, std::string_view s) {
    // Room for the text and its two quotes; each escape makes the result longer than this.
    out.reserve(out.size() + s.size() + 2);
    out.push_back('"');
    std::size_t plain = 0;  // start of the run of characters shown as they are
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Bytes from 0x80 up count as plain, so multi-byte UTF-8 characters are copied through
        // unbroken.
        if (c >= 0x20 && c != 0x7f && c != '"' && c != '\\') continue;
        out.append(s, plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            case '\0': out.append("\\0"); break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out.append("\\u{");
                if (c >= 16) out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
                out.push_back('}');
            }
        }
    }
    // The run after the last escaped character, or the whole string when nothing was escaped.
    out.append(s, plain, s.size() - plain);
    out.push_back('"');
}

template <class N>
void append_int(std::string& out, N n) {
    // 24 characters hold any 64-bit integer (20 at most, sign included), so to_chars cannot run
    // out of room and its error code is not looked at. It writes no terminator; the returned
    // pointer marks the end.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

}  // namespace

// Scalars are shown with their value, a string in full whatever its length; arrays and objects by
// kind alone, since only their opening token is known here.
std::string describe(const Token& t) {
    std::string out;
    switch (t.kind) {
        case TokenKind::Null: out = "null"; break;
        case TokenKind::Boolean: out = t.boolean ? "boolean `true`" : "boolean `false`"; break;
        case TokenKind::Unsigned:
            out = "integer `";
            append_int(out, t.u);
            out.push_back('`');
            break;
        case TokenKind::Signed:
            out = "integer `";
            append_int(out, t.i);
            out.push_back('`');
            break;
        case TokenKind::Double:
            out = "floating point `";
            append_double(out, t.d);
            out.push_back('`');
            break;
        case TokenKind::String:
            out = "string ";
            append_debug_quoted(out, t.str);
            break;
        case TokenKind::Array: out = "sequence"; break;
        case TokenKind::Object: out = "map"; break;
    }
    return out;
}

// For a token of the wrong kind. Hands back the result of fail, so a reader can report and return
// in one statement.
bool Source::invalid_type(const Token& found, std::string_view expected) {
    std::string m = "invalid type: ";
    m += describe(found);
    m += ", expected ";
    m += expected;
    return fail(std::move(m));
}

// For a token of an acceptable kind whose value does not fit, such as 300 where the limit is 255.
bool Source::invalid_value(const Token& found, std::string_view expected) {
    std::string m = "invalid value: ";
    m += describe(found);
    m += ", expected ";
    m += expected;
    return fail(std::move(m));
}

namespace detail {

bool read_bool(Source& s, bool& out) {
    Token t;
    if (!s.next(t)) return false;
    if (t.kind != TokenKind::Boolean) return s.invalid_type(t, "a boolean");
    out = t.boolean;
    return true;
}

// Integers are taken too, so 3 reads as 3.0. Beyond 2^53 the conversion rounds: 9007199254740993
// becomes 9007199254740992.
bool read_double(Source& s, double& out) {
    Token t;
    if (!s.next(t)) return false;
    switch (t.kind) {
        case TokenKind::Unsigned: out = static_cast<double>(t.u); return true;
        case TokenKind::Signed: out = static_cast<double>(t.i); return true;
        case TokenKind::Double: out = t.d; return true;
        default: return s.invalid_type(t, "f64");
    }
}

bool read_string(Source& s, std::string& out) {
    Token t;
    if (!s.next(t)) return false;
    if (t.kind != TokenKind::String) return s.invalid_type(t, "a string");
    out.assign(t.str);
    return true;
}

// An Unsigned token is tested against max alone and a Signed one against min alone. With min -128
// and max 127, 200 fails the first test and -129 the second. max must not be negative: the cast to
// unsigned would turn it into a huge limit. out is written only on success.
bool read_signed(Source& s, std::int64_t min, std::int64_t max, const char* tag, std::int64_t& out) {
    Token t;
    if (!s.next(t)) return false;
    if (t.kind == TokenKind::Unsigned) {
        if (t.u > static_cast<std::uint64_t>(max)) return s.invalid_value(t, tag);
        out = static_cast<std::int64_t>(t.u);
        return true;
    }
    if (t.kind == TokenKind::Signed) {
        if (t.i < min) return s.invalid_value(t, tag);
        out = t.i;
        return true;
    }
    return s.invalid_type(t, tag);
}

bool read_unsigned(Source& s, std::uint64_t max, const char* tag, std::uint64_t& out) {
    Token t;
    if (!s.next(t)) return false;
    if (t.kind == TokenKind::Unsigned) {
        if (t.u > max) return s.invalid_value(t, tag);
        out = t.u;
        return true;
    }
    // A Signed token is still an integer, so it is reported as a bad value, not a bad type.
    if (t.kind == TokenKind::Signed) return s.invalid_value(t, tag);
    return s.invalid_type(t, tag);
}

// Checks the kind before entering, so a mismatch is reported with the caller's own wording. On
// success the elements are still unread.
bool enter_list(Source& s, const char* expected) {
    Token t;
    if (!s.next(t)) return false;
    if (t.kind != TokenKind::Array) return s.invalid_type(t, expected);
    return s.enter_array();
}

bool enter_map(Source& s) {
    Token t;
    if (!s.next(t)) return false;
    if (t.kind != TokenKind::Object) return s.invalid_type(t, "a map");
    return s.enter_object();
}

}  // namespace detail

namespace {

// Calls itself for nested arrays and objects, so stack use grows with the depth of the value.
// Members go out in the order they are stored.
void write_value(Writer& w, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: w.null(); return;
        case Value::Kind::Boolean: w.boolean(*v.bool_if()); return;
        case Value::Kind::Number:
            // The integer forms are tried first, so a whole number is not written by way of a
            // double. The last branch dereferences unchecked: a Number must hold one of the three.
            if (const auto* u = v.unsigned_if()) w.u64(*u);
            else if (const auto* i = v.signed_if()) w.i64(*i);
            else w.f64(*v.double_if());
            return;
        case Value::Kind::String: w.string(*v.string_if()); return;
        case Value::Kind::Array:
            w.begin_array();
            for (const Value& e : *v.array_if()) write_value(w, e);
            w.end_array();
            return;
        case Value::Kind::Object:
            w.begin_object();
            for (const Member& m : *v.object_if()) {
                w.key(m.key);
                write_value(w, m.value);
            }
            w.end_object();
            return;
    }
}

// Same range as a 64-bit unsigned field; only the type name in the failure text differs. p must
// point to a std::uint64_t.
bool read_usize(Source& s, void* p) {
    return detail::read_unsigned(s, UINT64_MAX, "usize", *static_cast<std::uint64_t*>(p));
}

bool read_optional_usize(Source& s, void* p) { return detail::read_optional<std::uint64_t>(s, p, &read_usize); }

}  // namespace

void Codec<Value>::write(Writer& w, const void* p) { write_value(w, *static_cast<const Value*>(p)); }

// Borrows everything but the reader from the std::uint64_t codec, so both write alike. The null
// entry is the reset slot, which the optional table below fills.
const CodecOps usize_ops{
    &read_usize,
    &Codec<std::uint64_t>::write,
    &Codec<std::uint64_t>::build,
    nullptr,
    &Codec<std::uint64_t>::sample,
};

const CodecOps optional_usize_ops{
    &read_optional_usize,
    &Codec<std::optional<std::uint64_t>>::write,
    &Codec<std::optional<std::uint64_t>>::build,
    &detail::reset_optional<std::optional<std::uint64_t>>,
    &Codec<std::optional<std::uint64_t>>::sample,
};

}  // namespace qv::json
