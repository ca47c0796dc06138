#include "json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qv::json {

namespace {

// 0: copy as is; 1: needs an escape.
constexpr auto kEscape = [] {
    struct T {
        unsigned char v[256] = {};
    } t;
    for (int c = 0; c < 0x20; ++c) t.v[c] = 1;
    t.v[static_cast<unsigned char>('"')] = 1;
    t.v[static_cast<unsigned char>('\\')] = 1;
    return t;
}();

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out.append("\\\""); return;
        case '\\': out.append("\\\\"); return;
        case '\b': out.append("\\b"); return;
        case '\t': out.append("\\t"); return;
        case '\n': out.append("\\n"); return;
        case '\f': out.append("\\f"); return;
        case '\r': out.append("\\r"); return;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char e[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(e, 6);
        }
    }
}

}  // namespace

void append_quoted(std::string& out, std::string_view s) {
    out.push_back('"');
    const char* p = s.data();
    const char* end = p + s.size();
    const char* run = p;
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (kEscape.v[c]) {
            out.append(run, p);
            append_escape(out, c);
            run = ++p;
        } else {
            ++p;
        }
    }
    out.append(run, end);
    out.push_back('"');
}

namespace {

// A double that is exactly the one nearest some whole number of cents k/100,
// below 1e13 in size (every amount rounded to cents): its shortest
// round-trip form is that decimal with the fraction's trailing zeros dropped,
// since k/100 has at most 15 significant digits and no two decimals of at
// most 15 significant digits read back to the same double. Written here in
// the fixed form the rules give it (its exponent is -2 to 12), without the
// general search for the shortest digits. False, writing nothing, for any
// other double.
bool append_whole_cents(std::string& out, double d) {
    if (!(std::fabs(d) < 1e13)) return false;
    // Any k will do: the test below accepts it only when k/100 is d.
    const auto k = static_cast<std::int64_t>(d * 100.0 + (d < 0 ? -0.5 : 0.5));
    if (k == 0 || static_cast<double>(k) / 100.0 != d) return false;
    const std::uint64_t m = k < 0 ? static_cast<std::uint64_t>(-k) : static_cast<std::uint64_t>(k);
    char buf[32];
    char* o = buf;
    if (k < 0) *o++ = '-';
    o = std::to_chars(o, buf + sizeof buf, m / 100).ptr;
    *o++ = '.';
    const auto fraction = static_cast<unsigned>(m % 100);
    *o++ = static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) *o++ = static_cast<char>('0' + fraction % 10);
    out.append(buf, o);
    return true;
}

}  // namespace

void append_double(std::string& out, double d) {
    if (d == 0) {
        out.append(std::signbit(d) ? "-0.0" : "0.0");
        return;
    }
    if (append_whole_cents(out, d)) return;
    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+03".
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
    const char* p = sci;
    const char* end = r.ptr;
    char buf[48];
    char* o = buf;
    if (*p == '-') {
        *o++ = '-';
        ++p;
    }
    char digits[24];
    int nd = 0;
    while (p < end && *p != 'e') {
        if (*p != '.') digits[nd++] = *p;
        ++p;
    }
    ++p;  // 'e'
    int exp = 0;
    bool neg_exp = false;
    if (*p == '-' || *p == '+') neg_exp = (*p++ == '-');
    while (p < end) exp = exp * 10 + (*p++ - '0');
    if (neg_exp) exp = -exp;

    if (exp >= -5 && exp <= 15) {
        if (exp < 0) {
            *o++ = '0';
            *o++ = '.';
            for (int i = 0; i < -exp - 1; ++i) *o++ = '0';
            std::memcpy(o, digits, nd);
            o += nd;
        } else if (nd <= exp + 1) {
            std::memcpy(o, digits, nd);
            o += nd;
            for (int i = nd; i < exp + 1; ++i) *o++ = '0';
            *o++ = '.';
            *o++ = '0';
        } else {
            std::memcpy(o, digits, exp + 1);
            o += exp + 1;
            *o++ = '.';
            std::memcpy(o, digits + exp + 1, nd - exp - 1);
            o += nd - exp - 1;
        }
    } else {
        *o++ = digits[0];
        if (nd > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, nd - 1);
            o += nd - 1;
        }
        *o++ = 'e';
        *o++ = exp < 0 ? '-' : '+';
        o = std::to_chars(o, buf + sizeof buf, exp < 0 ? -exp : exp).ptr;
    }
    out.append(buf, o);
}

void Writer::newline() {
    out_.push_back('\n');
    out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (depth_ == 0) return;
    if (!first_) out_.push_back(',');
    first_ = false;
    if (indented_) newline();
}

void Writer::null() {
    before_value();
    out_.append("null", 4);
}

void Writer::boolean(bool b) {
    before_value();
    out_.append(b ? "true" : "false");
}

void Writer::i64(std::int64_t n) {
    before_value();
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

void Writer::u64(std::uint64_t n) {
    before_value();
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

void Writer::f64(double d) {
    before_value();
    if (!std::isfinite(d)) {
        out_.append("null");
        return;
    }
    append_double(out_, d);
}

void Writer::string(std::string_view s) {
    before_value();
    append_quoted(out_, s);
}

void Writer::raw_value(std::string_view json_text) {
    before_value();
    out_.append(json_text);
}

void Writer::begin_object() {
    before_value();
    out_.push_back('{');
    ++depth_;
    first_ = true;
}

void Writer::after_key() {
    if (indented_) out_.append(": ", 2);
    else out_.push_back(':');
    after_key_ = true;
}

void Writer::key(std::string_view k) {
    before_value();
    append_quoted(out_, k);
    after_key();
}

void Writer::quoted_key(std::string_view quoted) {
    before_value();
    out_.append(quoted);
    after_key();
}

void Writer::end_object() {
    --depth_;
    if (indented_ && !first_) newline();
    out_.push_back('}');
    first_ = false;
}

void Writer::begin_array() {
    before_value();
    out_.push_back('[');
    ++depth_;
    first_ = true;
}

void Writer::end_array() {
    --depth_;
    if (indented_ && !first_) newline();
    out_.push_back(']');
    first_ = false;
}

}  // namespace qv::json
