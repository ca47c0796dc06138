// JSON text: strict RFC 8259 syntax, UTF-8, numbers, nesting, positions.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"

namespace qv::json {
namespace {

// "ok {compact text}" or "err {message}".
std::string outcome(std::string_view text) {
    // Accepted text comes back as the compact text written from the parsed value, not as the
    // input, so one string comparison covers both reading and writing. A refusal keeps the
    // reader's message with its position.
    auto v = parse(text);
    return v ? "ok " + write(*v) : "err " + v.error().message();
}

TEST(JsonText, SyntaxFailures) {
    const struct {
        // The input is a view with a length, which lets a case hold a zero byte. As a plain C
        // string the case with the zero byte would end after the comma and fail as text cut short,
        // instead of at column 4.
        std::string_view in;
        const char* want;
    } cases[] = {
        {"", "err EOF while parsing a value at line 1 column 0"},
        {"   ", "err EOF while parsing a value at line 1 column 3"},
        {"[1,]", "err trailing comma at line 1 column 4"},
        {R"({"a":1,})", "err trailing comma at line 1 column 8"},
        {"[1 2]", "err expected `,` or `]` at line 1 column 4"},
        {R"({"a" 1})", "err expected `:` at line 1 column 6"},
        {R"({"a":1 "b":2})", "err expected `,` or `}` at line 1 column 8"},
        {"{1:2}", "err key must be a string at line 1 column 2"},
        {"[,1]", "err expected value at line 1 column 2"},
        {"tru", "err EOF while parsing a value at line 1 column 3"},
        {"trux", "err expected ident at line 1 column 4"},
        {"nul", "err EOF while parsing a value at line 1 column 3"},
        {"nulL", "err expected ident at line 1 column 4"},
        {"[1,", "err EOF while parsing a value at line 1 column 3"},
        {"[1", "err EOF while parsing a list at line 1 column 2"},
        {R"({"a":1)", "err EOF while parsing an object at line 1 column 6"},
        {R"({"a")", "err EOF while parsing an object at line 1 column 4"},
        {R"({"a":)", "err EOF while parsing a value at line 1 column 5"},
        {"\"abc", "err EOF while parsing a string at line 1 column 4"},
        {R"("\x")", "err invalid escape at line 1 column 3"},
        {R"("\u12G4")", "err invalid escape at line 1 column 6"},
        {R"("\uDC00")", "err lone leading surrogate in hex escape at line 1 column 7"},
        {R"("\uD800x")", "err unexpected end of hex escape at line 1 column 8"},
        {R"("\uD800\u0041")", "err lone leading surrogate in hex escape at line 1 column 13"},
        {"\"a\x01\"", "err control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"a\nb\"", "err control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"\"\xff\"", "err invalid unicode code point at line 1 column 2"},
        {"\"\xc0\xaf\"", "err invalid unicode code point at line 1 column 2"},
        {"\"\xe0\x80\xaf\"", "err invalid unicode code point at line 1 column 3"},
        {"\"\xed\xa0\x80\"", "err invalid unicode code point at line 1 column 3"},
        {"\"\xf4\x90\x80\x80\"", "err invalid unicode code point at line 1 column 3"},
        {"\"\xe2\x82\"", "err invalid unicode code point at line 1 column 4"},
        {"01", "err invalid number at line 1 column 2"},
        {"-", "err EOF while parsing a value at line 1 column 1"},
        {"-a", "err invalid number at line 1 column 2"},
        {"1.", "err EOF while parsing a value at line 1 column 2"},
        {"1.e5", "err invalid number at line 1 column 3"},
        {"1e", "err EOF while parsing a value at line 1 column 2"},
        {"1e+", "err EOF while parsing a value at line 1 column 3"},
        {".5", "err expected value at line 1 column 1"},
        {"+1", "err expected value at line 1 column 1"},
        {"NaN", "err expected value at line 1 column 1"},
        {"Infinity", "err expected value at line 1 column 1"},
        {"-Infinity", "err invalid number at line 1 column 2"},
        {"1e400", "err number out of range at line 1 column 5"},
        {"-1.5e309", "err number out of range at line 1 column 8"},
        {"[] x", "err trailing characters at line 1 column 4"},
        {"{}{}", "err trailing characters at line 1 column 3"},
        {"1 2", "err trailing characters at line 1 column 3"},
        {"// c\n1", "err expected value at line 1 column 1"},
        {"\n\n  [1,\n  ]", "err trailing comma at line 4 column 3"},
        {"\xef\xbb\xbf{}", "err expected value at line 1 column 1"},
        {"'a'", "err expected value at line 1 column 1"},
        {std::string_view("[1,\0]", 5), "err expected value at line 1 column 4"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.in), c.want) << "input: " << c.in;
}

// Integers stay exact from -9223372036854775808 to 18446744073709551615; one step beyond either
// end becomes a double. Minus zero becomes the double -0.0, which keeps its sign. A number too
// small for a double reads as zero, unlike 1e400 above, which is an error. Keys come out in byte
// order, Total before total, and of a repeated key the last value stays.
TEST(JsonText, AcceptedForms) {
    const struct {
        std::string_view in;
        const char* want;
    } cases[] = {
        {" \t\r\n{} \t\r\n", "ok {}"},
        {"[]", "ok []"},
        {R"("\"\\\/\b\f\n\r\t")", R"(ok "\"\\/\b\f\n\r\t")"},
        {R"("\u00e9\u20AC\uD83D\uDE00\u0000")", "ok \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\\u0000\""},
        {"\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", "ok \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"18446744073709551615", "ok 18446744073709551615"},
        {"18446744073709551616", "ok 1.8446744073709552e+19"},
        {"-9223372036854775808", "ok -9223372036854775808"},
        {"-9223372036854775809", "ok -9.223372036854776e+18"},
        {"-0", "ok -0.0"},
        {"0", "ok 0"},
        {"5e0", "ok 5.0"},
        {"1E2", "ok 100.0"},
        {"1e-400", "ok 0.0"},
        {"-1e-400", "ok -0.0"},
        {"0.000000000000000000000000000001e-400", "ok 0.0"},
        {"100000000000000000000000000000000000000000e-30", "ok 100000000000.0"},
        {"1.7976931348623157e308", "ok 1.7976931348623157e+308"},
        {"2.2250738585072014e-308", "ok 2.2250738585072014e-308"},
        {"0.1", "ok 0.1"},
        {R"({"b":1,"a":2,"b":3})", R"(ok {"a":2,"b":3})"},
        {R"({"total_amount":1,"total":2,"Total":3})", R"(ok {"Total":3,"total":2,"total_amount":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.in), c.want) << "input: " << c.in;
}

TEST(JsonText, NestingLimit) {
    // Builds depth opening marks followed by depth closing ones, so the text nests exactly depth
    // levels.
    auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
    };
    EXPECT_TRUE(parse(nested(127, '[', ']')));
    // 127 levels are the deepest accepted; the 128th opening bracket fails as it is read, hence
    // column 128.
    EXPECT_EQ(outcome(nested(128, '[', ']')), "err recursion limit exceeded at line 1 column 128");
    // Objects count like arrays. One level is five bytes, from the brace to the colon, so 127
    // levels take 635 bytes and the brace of the 128th is byte 636. The 1 and the closing braces
    // are never reached.
    std::string objects;
    for (int i = 0; i < 128; ++i) objects += "{\"a\":";
    objects += "1";
    for (int i = 0; i < 128; ++i) objects += "}";
    EXPECT_EQ(outcome(objects), "err recursion limit exceeded at line 1 column 636");
    // Skipped values count too.
    EXPECT_EQ(outcome("{\"x\":" + nested(127, '[', ']') + "}"), "err recursion limit exceeded at line 1 column 132");
    // A deep document that fails early is not a stack problem either.
    EXPECT_EQ(outcome(std::string(100000, '[')), "err recursion limit exceeded at line 1 column 128");
}

TEST(JsonText, PositionsCountBytesOnTheLine) {
    EXPECT_EQ(outcome("{\n  \"a\": 1,\n  \"b\": x\n}"), "err expected value at line 3 column 8");
    EXPECT_EQ(outcome("[\"\xc3\xa9\", x]"), "err expected value at line 1 column 8");
}

}  // namespace
}  // namespace qv::json
