// The JSON text tokenizer: RFC 8259 syntax, UTF-8 checked inside strings,
// nesting limited to TextSource::kMaxDepth, every failure with its position.
#include <array>
#include <charconv>
#include <cstring>

#include "json/record.hpp"
#include "json/sources.hpp"
#include "json/value.hpp"

namespace qv::json {

namespace {

constexpr const char* kControlChar = "control character (\\u0000-\\u001F) found while parsing a string";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends cp as one to four UTF-8 bytes, six bits in each byte after the first. For 0x20AC the
// third branch gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC. Surrogates are not
// tested here; escape() refuses or pairs them before it calls.
void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}


}  // namespace

// --- failures --------------------------------------------------------------

bool TextSource::fail_at(std::string message, std::size_t offset) {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (begin_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    message += " at line ";
    message += std::to_string(line);
    message += " column ";
    message += std::to_string(offset - line_start);
    error_ = std::move(message);
    return false;
}

bool TextSource::fail(std::string message) {
    return fail_at(std::move(message), static_cast<std::size_t>(p_ - begin_));
}

bool TextSource::syntax(const char* message) {
    const auto at = static_cast<std::size_t>(p_ - begin_);
    // The offending byte has not been consumed, so one is added to count it in the column. At the
    // end of the text there is no such byte, and the offset stays at the text's length.
    return fail_at(message, p_ < end_ ? at + 1 : at);
}

bool TextSource::eof(const char* message) { return fail_at(message, static_cast<std::size_t>(end_ - begin_)); }

// --- scalars ---------------------------------------------------------------

bool TextSource::ident(const char* rest) {
    // The caller has matched the first letter already. What follows the word is not looked at
    // here: the x of "nullx" is refused by whichever call reads on, such as next_element() or
    // finish().
    ++p_;
    for (; *rest; ++rest, ++p_) {
        if (p_ == end_) return eof("EOF while parsing a value");
        if (*p_ != *rest) return syntax("expected ident");
    }
    return true;
}

// Checks the JSON number syntax by hand while gathering the integer digits in mant, then picks the
// narrowest kind: Unsigned, Signed for negative integers that fit, otherwise Double converted from
// the same characters. p_ must be at a minus sign or a digit, and ends after the last character of
// the number.
bool TextSource::number(Token& t) {
    const char* start = p_;
    const bool neg = *p_ == '-';
    if (neg) ++p_;
    if (p_ == end_) return eof("EOF while parsing a value");
    std::uint64_t mant = 0;
    bool overflow = false;
    if (*p_ == '0') {
        ++p_;
        // A leading zero must stand alone: "0", "0.5" and "0e1" pass, "01" fails at the 1.
        if (p_ < end_ && is_digit(*p_)) return syntax("invalid number");
    } else if (is_digit(*p_)) {
        while (p_ < end_ && is_digit(*p_)) {
            const unsigned d = static_cast<unsigned>(*p_ - '0');
            // Tests before multiplying whether mant * 10 + d still fits. With mant at
            // 1844674407370955161 a 5 fits and gives UINT64_MAX, while a 6 does not. The flag is
            // never cleared, so mant no longer counts after that and the number is read as a
            // double.
            if (mant > (UINT64_MAX - d) / 10) overflow = true;
            else mant = mant * 10 + d;
            ++p_;
        }
    } else {
        return syntax("invalid number");
    }
    bool is_float = overflow;
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (p_ == end_) return eof("EOF while parsing a value");
        if (!is_digit(*p_)) return syntax("invalid number");
        while (p_ < end_ && is_digit(*p_)) ++p_;
        is_float = true;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == end_) return eof("EOF while parsing a value");
        if (!is_digit(*p_)) return syntax("invalid number");
        while (p_ < end_ && is_digit(*p_)) ++p_;
        is_float = true;
    }
    if (!is_float) {
        if (!neg) {
            t.kind = TokenKind::Unsigned;
            t.u = mant;
            return true;
        }
        // The limit is 2^63 and not 2^63 - 1, because INT64_MIN has that magnitude. Negating in
        // unsigned arithmetic keeps this case defined: 0 - 2^63 has the bit pattern of INT64_MIN.
        if (mant != 0 && mant <= (std::uint64_t{1} << 63)) {
            t.kind = TokenKind::Signed;
            t.i = static_cast<std::int64_t>(0 - mant);
            return true;
        }
        // -0 and integers below the signed range are doubles.
    }
    double d = 0;
    // The syntax from start to p_ has been checked, so the range is the one error left to handle.
    // from_chars reports it for values too large and too small alike and leaves d unchanged, hence
    // the work below.
    const auto r = std::from_chars(start, p_, d);
    if (r.ec == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the decimal exponent of the first
        // significant digit; an underflow reads as zero.
        const char* q = start + (neg ? 1 : 0);
        long lead = 0;  // exponent of the first significant digit without the e part
        bool seen_point = false, found = false;
        long int_digits = 0, zeros_after_point = 0;
        for (; q < p_ && *q != 'e' && *q != 'E'; ++q) {
            if (*q == '.') {
                seen_point = true;
                continue;
            }
            if (!found && *q == '0') {
                if (seen_point) ++zeros_after_point;
                continue;
            }
            if (!found) found = true;
            if (!seen_point) ++int_digits;
        }
        // Position of the first nonzero digit as a power of ten: "1234" has four integer digits
        // and gives 3, "0.00123" has two zeros after the point and gives -3.
        lead = int_digits > 0 ? int_digits - 1 : -(zeros_after_point + 1);
        long e = 0;
        if (q < p_) {
            ++q;
            const bool eneg = *q == '-';
            if (*q == '+' || *q == '-') ++q;
            for (; q < p_; ++q) {
                // Digits stop being added once e has reached 100000, so an exponent of any length
                // cannot overflow the long. Such a value is far outside the range of a double
                // already.
                if (e < 100000) e = e * 10 + (*q - '0');
            }
            if (eneg) e = -e;
        }
        // 1e400 gives 0 + 400 and fails, 1e-400 gives 0 - 400 and becomes zero. The sign is kept,
        // so -1e-400 reads as -0.0.
        if (lead + e > 0) return fail("number out of range");
        d = neg ? -0.0 : 0.0;
    }
    t.kind = TokenKind::Double;
    t.d = d;
    return true;
}

// Steps over one multi-byte character without copying it; string() takes the bytes along with the
// run around them. The first byte sets how many follow and narrows the range of the second: E0 and
// F0 raise its lower bound to refuse overlong forms, ED lowers the upper one to refuse surrogates,
// and F4 to stay within U+10FFFF. Stray continuation bytes, C0, C1 and F5 upwards reach the last
// branch.
bool TextSource::utf8_sequence() {
    const auto b0 = static_cast<unsigned char>(*p_);
    int extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
    } else if (b0 == 0xE0) {
        extra = 2;
        lo = 0xA0;
    } else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) {
        extra = 2;
    } else if (b0 == 0xED) {
        extra = 2;
        hi = 0x9F;
    } else if (b0 == 0xF0) {
        extra = 3;
        lo = 0x90;
    } else if (b0 >= 0xF1 && b0 <= 0xF3) {
        extra = 3;
    } else if (b0 == 0xF4) {
        extra = 3;
        hi = 0x8F;
    } else {
        return syntax("invalid unicode code point");
    }
    ++p_;
    for (int k = 0; k < extra; ++k, ++p_) {
        if (p_ == end_) return eof("EOF while parsing a string");
        const auto b = static_cast<unsigned char>(*p_);
        const unsigned char l = k == 0 ? lo : 0x80;
        const unsigned char h = k == 0 ? hi : 0xBF;
        if (b < l || b > h) return syntax("invalid unicode code point");
    }
    return true;
}

// Reads exactly four hex digits from p_ and leaves p_ after them. At a wrong digit p_ stays on it,
// so the failure names its column.
bool TextSource::hex4(unsigned& out) {
    out = 0;
    for (int k = 0; k < 4; ++k, ++p_) {
        if (p_ == end_) return eof("EOF while parsing a string");
        const int h = hex_value(*p_);
        if (h < 0) return syntax("invalid escape");
        out = out * 16 + static_cast<unsigned>(h);
    }
    return true;
}

bool TextSource::escape() {
    if (p_ == end_) return eof("EOF while parsing a string");
    switch (*p_) {
        case '"': scratch_.push_back('"'); break;
        case '\\': scratch_.push_back('\\'); break;
        case '/': scratch_.push_back('/'); break;
        case 'b': scratch_.push_back('\b'); break;
        case 'f': scratch_.push_back('\f'); break;
        case 'n': scratch_.push_back('\n'); break;
        case 'r': scratch_.push_back('\r'); break;
        case 't': scratch_.push_back('\t'); break;
        case 'u': {
            ++p_;
            unsigned n1 = 0;
            if (!hex4(n1)) return false;
            if (n1 >= 0xDC00 && n1 <= 0xDFFF) {
                // hex4() has moved p_ past the four digits. One step back makes syntax() report
                // the last digit of the escape instead of the byte after it.
                --p_;
                return syntax("lone leading surrogate in hex escape");
            }
            if (n1 >= 0xD800 && n1 <= 0xDBFF) {
                if (p_ == end_) return eof("EOF while parsing a string");
                if (*p_ != '\\') return syntax("unexpected end of hex escape");
                ++p_;
                if (p_ == end_) return eof("EOF while parsing a string");
                if (*p_ != 'u') return syntax("unexpected end of hex escape");
                ++p_;
                unsigned n2 = 0;
                if (!hex4(n2)) return false;
                if (n2 < 0xDC00 || n2 > 0xDFFF) {
                    --p_;
                    return syntax("lone leading surrogate in hex escape");
                }
                append_utf8(scratch_, 0x10000 + ((n1 - 0xD800) << 10) + (n2 - 0xDC00));
            } else {
                append_utf8(scratch_, n1);
            }
            return true;  // p_ is already past the escape
        }
        default: return syntax("invalid escape");
    }
    ++p_;
    return true;
}

namespace {

// The bytes a string may hold as they are: printable ASCII but the quote and
// the backslash.
constexpr auto kPlainStringBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

}  // namespace

// Without an escape the result is a view straight into the text and nothing is copied. From the
// first escape on, the string is put together in scratch_, and the result points there, so a later
// string with an escape overwrites it.
bool TextSource::string(std::string_view& out, bool keep) {
    // Start of the bytes not yet copied to scratch_. It moves only after an escape, so plain bytes
    // and UTF-8 sequences are copied together in one append.
    const char* run = p_;
    bool escaped = false;
    for (;;) {
        // A run of plain bytes at a time: most of a long text is one.
        while (p_ != end_ && kPlainStringBytes[static_cast<unsigned char>(*p_)]) ++p_;
        if (p_ == end_) return eof("EOF while parsing a string");
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            if (!keep) {
                out = {};
            } else if (escaped) {
                scratch_.append(run, p_);
                out = scratch_;
            } else {
                out = std::string_view(run, static_cast<std::size_t>(p_ - run));
            }
            ++p_;
            return true;
        }
        if (c == '\\') {
            // Passed over (keep false): each escape is still checked, the
            // text is not put together.
            if (!escaped || !keep) {
                // The first escape drops what an earlier string left in scratch_. When nothing is
                // kept, each escape clears it again, so a long skipped string does not make it
                // grow.
                scratch_.clear();
                escaped = true;
            }
            if (keep) scratch_.append(run, p_);
            ++p_;
            if (!escape()) return false;
            run = p_;
        } else if (c < 0x20) {
            return syntax(kControlChar);
        } else {
            if (!utf8_sequence()) return false;
        }
    }
}

// --- values ----------------------------------------------------------------

bool TextSource::next(Token& t) {
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing a value");
    switch (*p_) {
        case 'n':
            t.kind = TokenKind::Null;
            return ident("ull");
        case 't':
            t.kind = TokenKind::Boolean;
            t.boolean = true;
            return ident("rue");
        case 'f':
            t.kind = TokenKind::Boolean;
            t.boolean = false;
            return ident("alse");
        case '"':
            ++p_;
            t.kind = TokenKind::String;
            return string(t.str);
        // The bracket stays at p_, so the caller must go on with enter_array() or enter_object().
        // Until then another next() reports the same container again.
        case '[': t.kind = TokenKind::Array; return true;
        case '{': t.kind = TokenKind::Object; return true;
        default:
            if (*p_ == '-' || is_digit(*p_)) return number(t);
            return syntax("expected value");
    }
}

bool TextSource::take_null(bool& was_null) {
    skip_ws();
    // At the end of the text this succeeds with was_null false, and the read that follows reports
    // the failure. A value that starts with n but is not null fails in ident().
    was_null = p_ < end_ && *p_ == 'n';
    return !was_null || ident("ull");
}

// Shared start of arrays and objects. depth_ is 0 outside any container and 1 to kMaxDepth inside,
// which keeps the index into first_ within its bounds; the limit is tested before depth_ grows. It
// also bounds the recursion of skip() and read_value(), which go deeper only through here.
bool TextSource::open(char bracket) {
    ++p_;
    if (depth_ >= kMaxDepth) return fail("recursion limit exceeded");
    ++depth_;
    first_[depth_] = true;
    if (unique_keys_ && bracket == '{') {
        if (keys_.size() <= static_cast<std::size_t>(depth_)) keys_.resize(static_cast<std::size_t>(depth_) + 1);
        // An object that closed earlier at this depth may have left its keys in the set. Without
        // clearing, {"a":1} twice in one array would count as a repeated field.
        keys_[static_cast<std::size_t>(depth_)].clear();
    }
    return true;
}

bool TextSource::note_key(std::string_view key) {
    // The set stores its own string, since key may point into scratch_, which later strings reuse.
    // The set for depth_ exists only if open() ran in unique-keys mode, so the mode must be on
    // before the object is entered.
    if (keys_[static_cast<std::size_t>(depth_)].emplace(key).second) return true;
    std::string m = "duplicate field `";
    m += key;
    m += '`';
    return fail(std::move(m));
}

bool TextSource::enter_array() { return open('['); }

bool TextSource::enter_object() { return open('{'); }

bool TextSource::next_element(bool& more) {
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing a list");
    if (*p_ == ']') {
        ++p_;
        --depth_;
        more = false;
        return true;
    }
    // Only the first element comes without a comma. For "[1,2]" the first call just clears the
    // flag, the second consumes the comma, and the third consumes the bracket and ends the array.
    // In "[,1]" the comma is left for next(), which refuses it as a value.
    if (first_[depth_]) {
        first_[depth_] = false;
        more = true;
        return true;
    }
    if (*p_ != ',') return syntax("expected `,` or `]`");
    ++p_;
    skip_ws();
    if (p_ < end_ && *p_ == ']') return syntax("trailing comma");
    more = true;
    return true;
}

bool TextSource::end_record_array() {
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing a list");
    if (*p_ == ']') {
        ++p_;
        --depth_;
        return true;
    }
    // Stepping over the comma places the failure at the surplus element: for "[1,2,3]" read into
    // two fields it is reported at the 3. If no element was read yet, a comma is itself the wrong
    // byte and is not passed.
    if (*p_ == ',' && !first_[depth_]) {
        ++p_;
        skip_ws();
        if (p_ < end_ && *p_ == ']') return syntax("trailing comma");
    }
    return syntax("trailing characters");
}

bool TextSource::next_key(bool& more, std::string_view& key) {
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing an object");
    if (*p_ == '}') {
        ++p_;
        --depth_;
        more = false;
        return true;
    }
    if (!first_[depth_]) {
        if (*p_ != ',') return syntax("expected `,` or `}`");
        ++p_;
        skip_ws();
        if (p_ == end_) return eof("EOF while parsing a value");
        if (*p_ == '}') return syntax("trailing comma");
    }
    first_[depth_] = false;
    if (*p_ != '"') return syntax("key must be a string");
    ++p_;
    if (!string(key)) return false;
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing an object");
    if (*p_ != ':') return syntax("expected `:`");
    ++p_;
    // Noted only after the colon, so a syntax error in the member is reported before a repeated
    // key. The position given for a repeated key is therefore just after its colon.
    if (unique_keys_ && !note_key(key)) return false;
    more = true;
    return true;
}

bool TextSource::skip() {
    // A string value is checked as next() would read it, but not kept.
    skip_ws();
    if (p_ != end_ && *p_ == '"') {
        ++p_;
        std::string_view passed;
        return string(passed, false);
    }
    // Scalars are done once next() returns. Containers are walked with the same calls a reader
    // would use, so their syntax, nesting and, in unique-keys mode, their keys are checked as
    // well.
    Token t;
    if (!next(t)) return false;
    if (t.kind == TokenKind::Array) {
        if (!enter_array()) return false;
        for (;;) {
            bool more = false;
            if (!next_element(more)) return false;
            if (!more) return true;
            if (!skip()) return false;
        }
    }
    if (t.kind == TokenKind::Object) {
        if (!enter_object()) return false;
        for (;;) {
            bool more = false;
            std::string_view key;
            if (!next_key(more, key)) return false;
            if (!more) return true;
            if (!skip()) return false;
        }
    }
    return true;
}

bool TextSource::read_value(Value& out) {
    Token t;
    if (!next(t)) return false;
    switch (t.kind) {
        case TokenKind::Null: out = Value(); return true;
        case TokenKind::Boolean: out = Value(t.boolean); return true;
        case TokenKind::Unsigned: out = Value(t.u); return true;
        case TokenKind::Signed: out = Value(t.i); return true;
        case TokenKind::Double: out = Value(t.d); return true;
        case TokenKind::String: out = Value(t.str); return true;
        case TokenKind::Array: {
            if (!enter_array()) return false;
            Array a;
            for (;;) {
                bool more = false;
                if (!next_element(more)) return false;
                if (!more) break;
                a.emplace_back();
                // The element is read in place, at the back of the array, which saves moving a
                // finished subtree. The nested call works on its own containers, so the reference
                // stays valid while it runs.
                if (!read_value(a.back())) return false;
            }
            out = Value(std::move(a));
            return true;
        }
        case TokenKind::Object: {
            if (!enter_object()) return false;
            Object o;
            for (;;) {
                bool more = false;
                std::string_view key;
                if (!next_key(more, key)) return false;
                if (!more) break;
                // The key is copied before the value is read, because a string with an escape
                // inside the value would overwrite scratch_, where the key may lie.
                o.push_back(Member{std::string(key), Value()});
                if (!read_value(o.back().value)) return false;
            }
            out = Value(std::move(o));
            return true;
        }
    }
    return true;
}

// Accepts the name as a string or as the single key of an object whose value is null: "a" and
// {"a":null} give the same index. index is set only on success.
bool TextSource::read_enum(const EnumDesc& e, std::size_t& index) {
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing a value");
    if (*p_ == '"') {
        ++p_;
        std::string_view s;
        if (!string(s)) return false;
        const int i = e.find(s);
        if (i < 0) return fail(e.unknown_variant(s));
        index = static_cast<std::size_t>(i);
        return true;
    }
    if (*p_ != '{') return syntax("expected value");
    // Only the opening goes through the shared code. The one member and the closing brace are read
    // by hand below, so depth_ has to be lowered here too.
    if (!enter_object()) return false;
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing an object");
    if (*p_ == '}') return syntax("expected value");
    if (*p_ != '"') return syntax("key must be a string");
    ++p_;
    std::string_view key;
    if (!string(key)) return false;
    const int i = e.find(key);
    if (i < 0) return fail(e.unknown_variant(key));
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing an object");
    if (*p_ != ':') return syntax("expected `:`");
    ++p_;
    Token t;
    if (!next(t)) return false;
    if (t.kind != TokenKind::Null) return invalid_type(t, "unit");
    skip_ws();
    if (p_ == end_) return eof("EOF while parsing an object");
    // A comma fails here as well, which is how a second member is refused.
    if (*p_ != '}') return syntax("expected value");
    ++p_;
    --depth_;
    index = static_cast<std::size_t>(i);
    return true;
}

bool TextSource::finish() {
    skip_ws();
    // Reading a value stops right after it, so without this call "1 2" would pass as 1.
    if (p_ != end_) return syntax("trailing characters");
    return true;
}

}  // namespace qv::json
