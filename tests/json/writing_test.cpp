// Writing: compact and indented text, number and string forms, the value
// builder's sorted keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/record.hpp"
#include "json/test_records.hpp"
#include "util/money.hpp"

namespace qv::json::test {
namespace {

// A finite double shows a point or an exponent, which keeps it apart from an integer when read
// again. Plain notation serves from 0.00001 up to just below 1e16: 1e15 gets all its zeros and
// 1e16 becomes 1e+16, while 0.000001 becomes 1e-6. 9999999999999998.0 is the last double below
// 1e16. NaN and the infinities have no JSON form and are written as null.
TEST(JsonWriting, Doubles) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double d;
        const char* want;
    } cases[] = {
        {100.0, "100.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {1234.56, "1234.56"},
        {1500.0, "1500.0"},
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1.5e16, "1.5e+16"},
        {0.00001, "0.00001"},
        {0.000025, "0.000025"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {123456789012345680000.0, "1.2345678901234568e+20"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {0.30000000000000004, "0.30000000000000004"},
        {std::nan(""), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write(c.d), c.want) << c.want;
        EXPECT_EQ(write(build(c.d)), c.want) << c.want;
        if (std::isfinite(c.d)) {
            auto back = read_text<double>(c.want);
            ASSERT_TRUE(back) << c.want;
            // 0.0 and -0.0 compare equal, so the equality check below would not notice a lost
            // sign.
            EXPECT_EQ(std::signbit(*back), std::signbit(c.d));
            EXPECT_EQ(*back, c.d) << c.want;
        }
    }
    // A NaN written as null does not read back into a number field.
    EXPECT_EQ(read_text<double>(write(std::nan(""))).error().message(), "invalid type: null, expected f64 at line 1 column 4");
}

// Amounts of whole cents (most figures a reply carries) and the doubles just
// beside them: each text is the shortest that reads back to the same double,
// and a whole number of cents reads as its cents (12.3, 12.0, 0.05), in
// every size a book's figures take.
TEST(JsonWriting, DoublesOfWholeCentsAndTheirNeighbours) {
    // The expected text keeps at least one digit after the point, so only one zero is dropped:
    // 12.30 gives 12.3, 12.00 gives 12.0 and 0.05 stays.
    const auto cents_text = [](std::int64_t k) {
        std::string t = format_cents(k);  // "-12.30"
        if (t.back() == '0') t.pop_back();
        return t;
    };
    // to_chars without a precision gives the fewest digits that read back to the same double. In
    // scientific form the digits before the e are the significant ones; the exponent is cut off so
    // that its digits are not counted.
    const auto shortest_digits = [](double d) {
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
        const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
        const std::string_view mantissa = sci.substr(0, sci.find('e'));
        return std::count_if(mantissa.begin(), mantissa.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Counts significant digits in either notation: 0.05 gives the digits 005 and then 5, so 1;
    // 100.0 gives 1000 and then 1, also 1. The result is ptrdiff_t to match what count_if returns
    // in shortest_digits.
    const auto written_digits = [](const std::string& t) {
        std::string_view m(t);
        if (m.find('e') != std::string_view::npos) m = m.substr(0, m.find('e'));
        std::string digits;
        for (char c : m)
            if (c >= '0' && c <= '9') digits.push_back(c);
        const auto first = digits.find_first_not_of('0');
        if (first == std::string::npos) return std::ptrdiff_t{0};
        digits = digits.substr(first);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        return static_cast<std::ptrdiff_t>(digits.size());
    };
    std::mt19937_64 rng(20240601);
    for (int i = 0; i < 200000; ++i) {
        // Cents of 1 to 15 digits, either sign; the edges of each size too.
        const int digits = 1 + i % 15;
        std::uint64_t top = 1;
        for (int d = 0; d < digits; ++d) top *= 10;
        // Every seventh round takes the largest figure of its size, such as 999 for three digits.
        // 7 and 15 share no factor, so each size gets its turn. The remainder of the other rounds
        // can also have fewer digits.
        std::int64_t k = static_cast<std::int64_t>(i % 7 == 0 ? top - 1 : rng() % top);
        if (k == 0) k = 1;
        if (i % 2) k = -k;
        // Up to 15 digits k is exact as a double, and so is 100, so the division gives the double
        // nearest to the decimal amount. That is why its shortest text must be the cents text.
        const double amount = static_cast<double>(k) / 100.0;
        const std::string text = write(amount);
        ASSERT_EQ(text, cents_text(k)) << k;
        // A neighbour is one double away, as 100.10000000000001 is from 100.1. Writing must not
        // pull it onto the cents: its text has to read back to itself and differ from the amount's
        // text. Only digit counts are compared with to_chars, since the notation may differ.
        for (const double beside : {std::nextafter(amount, 1e300), std::nextafter(amount, -1e300)}) {
            const std::string t = write(beside);
            auto back = read_text<double>(t);
            ASSERT_TRUE(back) << t;
            ASSERT_EQ(*back, beside) << t;
            ASSERT_EQ(written_digits(t), shortest_digits(beside)) << t;
            ASSERT_NE(t, text) << k;
        }
    }
    const struct {
        double d;
        const char* want;
    } edges[] = {
        {0.01, "0.01"},         {-0.01, "-0.01"},        {0.1, "0.1"},     {0.5, "0.5"},
        {9999999999999.99, "9999999999999.99"},         {1e13, "10000000000000.0"},
        {-9999999999999.99, "-9999999999999.99"},       {0.005, "0.005"}, {1e-300, "1e-300"},
        {12.345, "12.345"},     {100.10000000000001, "100.10000000000001"},
    };
    for (const auto& c : edges) EXPECT_EQ(write(c.d), c.want) << c.want;
}

TEST(JsonWriting, Strings) {
    EXPECT_EQ(write(std::string("a\"b\\c\n\t\x1f/\xc3\xa9\x7f\b\f\r")), "\"a\\\"b\\\\c\\n\\t\\u001f/\xc3\xa9\x7f\\b\\f\\r\"");
    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty.
    EXPECT_EQ(write(std::string("\x00\x01", 2)), "\"\\u0000\\u0001\"");
    EXPECT_EQ(write(std::string()), "\"\"");
}

TEST(JsonWriting, RecordsInDeclarationOrderValuesSorted) {
    Line line;
    line.id = 7;
    line.description = "Widget";
    line.quantity = 100;
    line.tags = {1, -2};
    const char* compact = R"({"id":7,"description":"Widget","memo":null,"quantity":100.0,"color":"green","tags":[1,-2]})";
    EXPECT_EQ(write(line), compact);
    // A Value sorts its keys, so color comes first here and id third, but the number kinds stay:
    // quantity remains a double and id an unsigned integer.
    const Value v = build(line);
    EXPECT_EQ(write(v), R"({"color":"green","description":"Widget","id":7,"memo":null,"quantity":100.0,"tags":[1,-2]})");
    EXPECT_TRUE(v.find("quantity")->is_double());
    EXPECT_TRUE(v.find("id")->is_unsigned());
    EXPECT_TRUE(v.find("memo")->is_null());

    std::string out = "[";
    write_to(out, line);
    EXPECT_EQ(out, std::string("[") + compact);

    EXPECT_EQ(write(Empty{}), "{}");
    EXPECT_EQ(write(std::vector<Line>{}), "[]");
    EXPECT_EQ(write(Value::object()), "{}");
    EXPECT_EQ(write_indented(std::vector<Line>{}), "[]");
    EXPECT_EQ(write_indented(Value::object()), "{}");

    Widths w;
    w.i64 = std::numeric_limits<std::int64_t>::min();
    w.u64 = std::numeric_limits<std::uint64_t>::max();
    w.f64 = std::nan("");
    EXPECT_EQ(write(w), R"({"i8":0,"i16":0,"i32":0,"i64":-9223372036854775808,"u8":0,"u16":0,"u32":0,)"
                        R"("u64":18446744073709551615,"usize":0,"f64":null,"flag":false,"maybe_count":null})");
    EXPECT_TRUE(build(w).find("f64")->is_null());
}

// Amounts are written in cents, both written and built; a rate keeps every
// digit, and an amount read back is the amount as sent.
TEST(JsonWriting, MoneyFieldsInCents) {
    // 2.675 and 1.005 lie just below the half cent as doubles, yet are written 2.68 and 1.01;
    // -1234.565 goes away from zero. -0.004 becomes 0.0 without a minus sign. At 1e13 + 0.125 no
    // rounding takes place and the third decimal is kept. The rate is one double above 0.0725 and
    // shows all its digits.
    const struct {
        double amount;
        std::optional<double> maybe;
        std::string written;
    } cases[] = {
        {93.1 + 93.1 + 93.1, std::nullopt, R"({"amount":279.3,"maybe_amount":null,"rate":0.07250000000000001})"},
        {-0.004, 0.1 + 0.2, R"({"amount":0.0,"maybe_amount":0.3,"rate":0.07250000000000001})"},
        {2.675, 1.005, R"({"amount":2.68,"maybe_amount":1.01,"rate":0.07250000000000001})"},
        {1e13 + 0.125, -1234.565, R"({"amount":10000000000000.125,"maybe_amount":-1234.57,"rate":0.07250000000000001})"},
    };
    for (const auto& c : cases) {
        const Figures f{c.amount, c.maybe, 0.0725 + 1e-17};
        EXPECT_EQ(write(f), c.written) << c.amount;
        EXPECT_EQ(write(build(f)), c.written) << c.amount;
    }
    // Reading does not round: the long decimal gives back the very double the sum produced, though
    // writing that double gives 279.3. The integer 1 is accepted for the double rate.
    auto read_back = read_text<Figures>(R"({"amount":279.29999999999995,"maybe_amount":null,"rate":1})");
    ASSERT_TRUE(read_back);
    EXPECT_EQ(read_back->amount, 93.1 + 93.1 + 93.1);
}

// Lists and maps of amounts are written in cents element by element.
TEST(JsonWriting, MoneyListsInCents) {
    const FigureLists f{{93.1 + 93.1 + 93.1, 2.675}, {{"a", {0.1 + 0.2}}}, {0.1 + 0.2}};
    const std::string written = R"({"amounts":[279.3,2.68],"by_key":{"a":[0.3]},"rates":[0.30000000000000004]})";
    EXPECT_EQ(write(f), written);
    EXPECT_EQ(write(build(f)), written);
}

// The registry file's exact form.
struct Entry {
    std::string id, name, created_at;
};
struct Registry {
    std::string active_id;
    std::vector<Entry> companies;
};
QV_JSON_RECORD_DECLARE(Entry);
QV_JSON_RECORD_DECLARE(Registry);

TEST(JsonWriting, IndentedRegistryFile) {
    Registry r{"b1", {{"a0", "Old \"Books\"", "2023-05-01T09:00:00"}, {"b1", "Zoë's Café", "2024-01-02T03:04:05"}}};
    const char* want =
        "{\n"
        "  \"active_id\": \"b1\",\n"
        "  \"companies\": [\n"
        "    {\n"
        "      \"id\": \"a0\",\n"
        "      \"name\": \"Old \\\"Books\\\"\",\n"
        "      \"created_at\": \"2023-05-01T09:00:00\"\n"
        "    },\n"
        "    {\n"
        "      \"id\": \"b1\",\n"
        "      \"name\": \"Zoë's Café\",\n"
        "      \"created_at\": \"2024-01-02T03:04:05\"\n"
        "    }\n"
        "  ]\n"
        "}";
    EXPECT_EQ(write_indented(r), want);
    EXPECT_EQ(write_indented(Registry{"x", {}}), "{\n  \"active_id\": \"x\",\n  \"companies\": []\n}");

    Value v = Value::object();
    v.set("z", Value::array());
    v.set("a", Value(Array{Value(1), Value(Object{}), Value(2.5)}));
    EXPECT_EQ(write_indented(v), "{\n  \"a\": [\n    1,\n    {},\n    2.5\n  ],\n  \"z\": []\n}");
}

TEST(JsonWriting, StrictRegistryReading) {
    auto msg = [](std::string_view text) {
        auto r = read_text<Registry>(text);
        return r ? std::string("ok") : r.error().message();
    };
    EXPECT_EQ(msg(write_indented(Registry{"x", {{"x", "n", "t"}}})), "ok");
    // A record may also be given as an array of its values in field order, and whitespace after
    // the text is allowed.
    EXPECT_EQ(msg("{\"active_id\":\"x\",\"companies\":[[\"x\",\"n\",\"t\"]]} \n"), "ok");
    // The position of a repeated key is that of the colon after it: byte 29 here, byte 58 inside
    // the nested entry below.
    EXPECT_EQ(msg("{\"active_id\":\"x\",\"active_id\":\"y\",\"companies\":[]}"), "duplicate field `active_id` at line 1 column 29");
    EXPECT_EQ(msg("{\"active_id\":\"x\",\"companies\":[{\"id\":\"x\",\"name\":\"n\",\"name\":\"m\",\"created_at\":\"t\"}]}"),
              "duplicate field `name` at line 1 column 58");
    EXPECT_EQ(msg("{\"active_id\":1,\"companies\":[]}"), "invalid type: integer `1`, expected a string at line 1 column 14");
    EXPECT_EQ(msg("{\"active_id\":\"x\",\"companies\":[{\"id\":\"x\",\"name\":\"n\"}]}"),
              "missing field `created_at` at line 1 column 51");
    EXPECT_EQ(msg("{\"active_id\":\"x\",\"companies\":[[\"x\",\"n\",\"t\",\"u\"]]}"), "trailing characters at line 1 column 44");
    EXPECT_EQ(msg("{\"active_id\":\"\xff\",\"companies\":[]}"), "invalid unicode code point at line 1 column 15");
    EXPECT_EQ(msg("{\"active_id\":\"x\",\"companies\":[]}\nx"), "trailing characters at line 2 column 1");
    // The length of 33 takes in the zero byte after the closing brace; it counts as a trailing
    // character and does not end the text.
    EXPECT_EQ(msg(std::string_view("{\"active_id\":\"x\",\"companies\":[]}\0", 33)), "trailing characters at line 1 column 33");
}

// The order of the fields here sets the order of the keys in the written text and the order of the
// values in the array form, so moving a line changes both.
QV_JSON_RECORD_NAMED(Entry, "CompanyEntry",
    field("id", &Self::id),
    field("name", &Self::name),
    field("created_at", &Self::created_at));
QV_JSON_RECORD_NAMED(Registry, "CompanyRegistry",
    field("active_id", &Self::active_id),
    field("companies", &Self::companies));

}  // namespace
}  // namespace qv::json::test
