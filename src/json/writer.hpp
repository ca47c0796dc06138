// The output side of the JSON layer: appends JSON text to a string.
//
// Compact style: no white space at all. Indented style (files): after "{" or
// "[" every member or element starts on a new line indented by two spaces per
// level, a key is followed by ": ", the closing bracket stands on its own line
// at the indentation of the line that opened it, an empty object or array
// stays "{}" / "[]", and nothing follows the last closing bracket.
//
// Numbers: integers in decimal; doubles in the shortest form that reads back
// to the same double, always with a fraction or an exponent (100.0, -0.0,
// 0.00001, 1e-6, 1.5e-7, 1e+16); NaN and infinities as null. Strings: the
// quotation mark, the reverse solidus and the control characters below U+0020
// are escaped (\b \t \n \f \r, others \u00xx); everything else is copied as is.
//
// The writer does not check that the calls make well-formed JSON; it only
// places commas, colons and indentation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::json {

class Writer {
public:
    explicit Writer(std::string& out, bool indented = false) : out_(out), indented_(indented) {}

    void null();
    void boolean(bool b);
    void i64(std::int64_t n);
    void u64(std::uint64_t n);
    void f64(double d);
    void string(std::string_view s);
    // A value already written as complete JSON text (trusted, not checked).
    void raw_value(std::string_view json_text);

    void begin_object();
    // A member key (escaped as a string); the next call writes its value.
    void key(std::string_view k);
    // A member key already written as a JSON string with its quotes.
    void quoted_key(std::string_view quoted);
    void end_object();

    void begin_array();
    void end_array();

    bool indented() const { return indented_; }

private:
    void before_value();
    // The colon after a key (and its space when indented).
    void after_key();
    void newline();

    std::string& out_;
    bool indented_;
    bool first_ = true;      // nothing written yet in the current container
    bool after_key_ = false; // the next value follows a key
    int depth_ = 0;
};

// Appends the shortest round-trip form of a finite double (rules above).
void append_double(std::string& out, double d);
// Appends `s` as a JSON string with its quotes.
void append_quoted(std::string& out, std::string_view s);

}  // namespace qv::json
