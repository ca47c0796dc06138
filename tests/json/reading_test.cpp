// Record reading: object and array forms, presence rules, value rules and
// every failure text, from text and from a parsed value.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "json/test_records.hpp"

namespace qv::json::test {
namespace {

// "ok {compact text}" or "err {message}".
template <class T>
std::string from_text(std::string_view text) {
    // No value tree is built here, so a failure message ends with the line and column where the
    // read stopped, and rules that depend on seeing the raw text, such as refusing a repeated key,
    // apply.
    auto r = read_text<T>(text);
    // The "ok " and "err " prefixes keep a success and a failure apart even where the written
    // value and a message might look alike.
    return r ? "ok " + write(*r) : "err " + r.error().message();
}

// The counterpart of from_text with the same signature, so that run can take both as plain
// function pointers and put one input through the two paths.
template <class T>
std::string from_value(std::string_view text) {
    auto v = parse(text);
    if (!v) return "parse " + v.error().message();
    // The value holds no positions, so messages from here are the bare text without "at line ...
    // column ...".
    auto r = read<T>(*v);
    return r ? "ok " + write(*r) : "err " + r.error().message();
}

// The two outcomes are kept apart because the paths may differ in more than the position: some
// inputs are accepted by one and refused by the other.
struct Case {
    const char* input;
    const char* text;   // outcome read straight from text
    // Leaving this as nullptr suits successes, where both paths write the same record. A failure
    // met by the record reader needs its own text here, if only to drop the position.
    const char* value;  // outcome read from the parsed value; nullptr: same as text
};

// Both readers must be instantiated for the same record type; the signature does not enforce it,
// since T does not appear in it.
void run(const Case* cases, std::size_t n, std::string (*text)(std::string_view), std::string (*value)(std::string_view)) {
    for (std::size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(text(c.input), c.text) << "text input: " << c.input;
        // The fallback has to be chosen before the comparison, as a null pointer cannot be
        // compared with a std::string.
        EXPECT_EQ(value(c.input), c.value ? c.value : c.text) << "value input: " << c.input;
    }
}

// What the smallest accepted Line writes: id, description and quantity are given, memo is null,
// color and tags take their defaults, and the quantity 2 is written as 2.0 because the field is a
// double.
constexpr const char* kLineMin = R"(ok {"id":1,"description":"x","memo":null,"quantity":2.0,"color":"green","tags":[]})";

// The array form follows the field order id, description, memo, quantity, color, tags.
// [1,"x",null,2] is enough, since color and tags have defaults, but [1,"x",null] stops at quantity
// with "invalid length 3". For a surplus element the text read stops where it begins, column 24,
// while the value read knows the whole array and reports its length, 7. A repeated "id" is refused
// from text at column 44, the colon after the second key, yet the parsed value holds just the last
// one, 5.
TEST(JsonReading, LineObjectAndArrayForms) {
    const Case cases[] = {
        {R"({"id":1,"description":"x","quantity":2})", kLineMin, nullptr},
        {R"({"quantity":2,"description":"x","id":1})", kLineMin, nullptr},
        {R"( { "id" : 1 , "description" : "x" , "quantity" : 2 } )", kLineMin, nullptr},
        {R"({"id":1,"description":"x","memo":null,"quantity":2})", kLineMin, nullptr},
        {R"({"id":1,"description":"x","quantity":2,"zzz":{"a":[1,{"b":null}]},"n":null,"l":[[]],"t":true})", kLineMin, nullptr},
        {R"({"id":1,"description":"x","memo":"m","quantity":-0.5,"color":"blue","tags":[3,-4]})",
         R"(ok {"id":1,"description":"x","memo":"m","quantity":-0.5,"color":"blue","tags":[3,-4]})", nullptr},
        {R"([1,"x",null,2])", kLineMin, nullptr},
        {R"([1,"x",null,2,"red",[5]])", R"(ok {"id":1,"description":"x","memo":null,"quantity":2.0,"color":"red","tags":[5]})", nullptr},
        // Short arrays: an optional element must still be there.
        {R"([1,"x",null])", "err invalid length 3, expected struct Line with 6 elements at line 1 column 12",
         "err invalid length 3, expected struct Line with 6 elements"},
        {R"([1,"x"])", "err invalid length 2, expected struct Line with 6 elements at line 1 column 7",
         "err invalid length 2, expected struct Line with 6 elements"},
        {"[]", "err invalid length 0, expected struct Line with 6 elements at line 1 column 2",
         "err invalid length 0, expected struct Line with 6 elements"},
        // Long arrays: surplus elements.
        {R"([1,"x",null,2,"red",[],3])", "err trailing characters at line 1 column 24",
         "err invalid length 7, expected fewer elements in array"},
        {R"([1,"x",null,2,"red",[],])", "err trailing comma at line 1 column 24",
         "parse trailing comma at line 1 column 24"},
        // Repeated keys: refused from text, last wins in a parsed value.
        {R"({"id":1,"description":"x","quantity":2,"id":5})", "err duplicate field `id` at line 1 column 44",
         R"(ok {"id":5,"description":"x","memo":null,"quantity":2.0,"color":"green","tags":[]})"},
        {R"({"id":1,"description":"x","quantity":2,"zz":1,"zz":2})", kLineMin, nullptr},
        // Keys compare byte for byte.
        {R"({"ID":1,"description":"x","quantity":2})", "err missing field `id` at line 1 column 39",
         "err missing field `id`"},
        {"{}", "err missing field `id` at line 1 column 2", "err missing field `id`"},
        {R"({"id":1,"quantity":2})", "err missing field `description` at line 1 column 21",
         "err missing field `description`"},
        // Not a record.
        {R"("x")", R"(err invalid type: string "x", expected struct Line at line 1 column 3)",
         R"(err invalid type: string "x", expected struct Line)"},
        {"null", "err invalid type: null, expected struct Line at line 1 column 4", "err invalid type: null, expected struct Line"},
        {"5", "err invalid type: integer `5`, expected struct Line at line 1 column 1",
         "err invalid type: integer `5`, expected struct Line"},
        {"true", "err invalid type: boolean `true`, expected struct Line at line 1 column 4",
         "err invalid type: boolean `true`, expected struct Line"},
    };
    // The two instantiations must name the same record as the table was written for; here both
    // read Line.
    run(cases, std::size(cases), from_text<Line>, from_value<Line>);
}

// Numbers are judged by how they are written and by what holds them. 2.0, 1e3 and -0 count as
// floating point, so an i64 field refuses them although they are whole. 9223372036854775808 is one
// too large for i64 but still an integer, hence "invalid value"; -9223372036854775809 fits no
// 64-bit integer, becomes floating point and gives "invalid type". A double field takes
// 18446744073709551616 in rounded form. A null is fine for memo, which is optional, but not for
// tags, whose default covers an absent key.
TEST(JsonReading, FieldValueRules) {
    const Case cases[] = {
        {R"({"id":2.0,"description":"x","quantity":2})", "err invalid type: floating point `2.0`, expected i64 at line 1 column 9",
         "err invalid type: floating point `2.0`, expected i64"},
        {R"({"id":1e3,"description":"x","quantity":2})", "err invalid type: floating point `1000.0`, expected i64 at line 1 column 9",
         "err invalid type: floating point `1000.0`, expected i64"},
        {R"({"id":"7","description":"x","quantity":2})", R"(err invalid type: string "7", expected i64 at line 1 column 9)",
         R"(err invalid type: string "7", expected i64)"},
        {R"({"id":9223372036854775808,"description":"x","quantity":2})",
         "err invalid value: integer `9223372036854775808`, expected i64 at line 1 column 25",
         "err invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"id":-9223372036854775809,"description":"x","quantity":2})",
         "err invalid type: floating point `-9.223372036854776e+18`, expected i64 at line 1 column 26",
         "err invalid type: floating point `-9.223372036854776e+18`, expected i64"},
        {R"({"id":-9223372036854775808,"description":"x","quantity":2})",
         R"(ok {"id":-9223372036854775808,"description":"x","memo":null,"quantity":2.0,"color":"green","tags":[]})", nullptr},
        {R"({"id":-0,"description":"x","quantity":2})", "err invalid type: floating point `-0.0`, expected i64 at line 1 column 8",
         "err invalid type: floating point `-0.0`, expected i64"},
        {R"({"id":1,"description":5,"quantity":2})", "err invalid type: integer `5`, expected a string at line 1 column 23",
         "err invalid type: integer `5`, expected a string"},
        {R"({"id":1,"description":"x","quantity":null})", "err invalid type: null, expected f64 at line 1 column 41",
         "err invalid type: null, expected f64"},
        {R"({"id":1,"description":"x","quantity":"12.5"})", R"(err invalid type: string "12.5", expected f64 at line 1 column 43)",
         R"(err invalid type: string "12.5", expected f64)"},
        {R"({"id":1,"description":"x","quantity":18446744073709551616})",
         R"(ok {"id":1,"description":"x","memo":null,"quantity":1.8446744073709552e+19,"color":"green","tags":[]})", nullptr},
        {R"({"id":1,"description":"x","quantity":2,"memo":7})", "err invalid type: integer `7`, expected a string at line 1 column 47",
         "err invalid type: integer `7`, expected a string"},
        {R"({"id":1,"description":"x","quantity":2,"tags":null})", "err invalid type: null, expected a sequence at line 1 column 50",
         "err invalid type: null, expected a sequence"},
        {R"({"id":1,"description":"x","quantity":2,"tags":{}})", "err invalid type: map, expected a sequence at line 1 column 46",
         "err invalid type: map, expected a sequence"},
        {R"({"id":1,"description":"x","quantity":2,"tags":[1,2.5]})", "err invalid type: floating point `2.5`, expected i64 at line 1 column 52",
         "err invalid type: floating point `2.5`, expected i64"},
        {R"({"id":1,"description":"x","quantity":2,"color":null})", "err expected value at line 1 column 48",
         "err invalid type: null, expected string or map"},
        // Failure strings are shown escaped.
        {R"({"id":"a\"b\\c\n\u0001","description":"x","quantity":2})",
         R"(err invalid type: string "a\"b\\c\n\u{1}", expected i64 at line 1 column 23)",
         R"(err invalid type: string "a\"b\\c\n\u{1}", expected i64)"},
    };
    // For "color":null the two paths differ in wording as well as position: the text read says
    // "expected value", the value read "expected string or map".
    run(cases, std::size(cases), from_text<Line>, from_value<Line>);
}

// In Trio the last field has a default of 7: [1,"b"] gives c = 7, whereas [1] stops at b with
// "invalid length 1". An explicit null for c is refused, not replaced by the 7.
TEST(JsonReading, DefaultsInTheArrayForm) {
    const Case trio[] = {
        {"[1,\"b\"]", R"(ok {"a":1,"b":"b","c":7})", nullptr},
        {"[1,\"b\",3]", R"(ok {"a":1,"b":"b","c":3})", nullptr},
        {"[1]", "err invalid length 1, expected struct Trio with 3 elements at line 1 column 3",
         "err invalid length 1, expected struct Trio with 3 elements"},
        {"[1,\"b\",3,4]", "err trailing characters at line 1 column 10", "err invalid length 4, expected fewer elements in array"},
        {R"({"a":1,"b":"b","c":null})", "err invalid type: null, expected i32 at line 1 column 23",
         "err invalid type: null, expected i32"},
        {R"({"b":"b","a":1})", R"(ok {"a":1,"b":"b","c":7})", nullptr},
    };
    run(trio, std::size(trio), from_text<Trio>, from_value<Trio>);
    // Gap separates optional from defaulted. Its b may be absent from an object, yet in an array
    // it must be present, if only as null, so [1] fails; c may be left off in both forms, so
    // [1,null] passes.
    const Case gap[] = {
        {"[1,null]", R"(ok {"a":1,"b":null,"c":null})", nullptr},
        {"[1,2,\"c\"]", R"(ok {"a":1,"b":2,"c":"c"})", nullptr},
        {"[1]", "err invalid length 1, expected struct Gap with 3 elements at line 1 column 3",
         "err invalid length 1, expected struct Gap with 3 elements"},
        {R"({"a":1,"c":null})", R"(ok {"a":1,"b":null,"c":null})", nullptr},
    };
    run(gap, std::size(gap), from_text<Gap>, from_value<Gap>);
}

// The limits are tried at the edge and one past it. 255 fits u8 and 256 is an "invalid value"; -1
// is an "invalid value" for unsigned fields. 18446744073709551615 fits u64, but one more no longer
// fits an integer, so the message becomes "invalid type: floating point". Only maybe_count may be
// absent, and it is then written as null.
TEST(JsonReading, IntegerWidthsAndTags) {
    const Case cases[] = {
        {R"({"i8":-128,"i16":-32768,"i32":-2147483648,"i64":1,"u8":255,"u16":65535,"u32":4294967295,"u64":18446744073709551615,"usize":0,"f64":2,"flag":false})",
         R"(ok {"i8":-128,"i16":-32768,"i32":-2147483648,"i64":1,"u8":255,"u16":65535,"u32":4294967295,"u64":18446744073709551615,"usize":0,"f64":2.0,"flag":false,"maybe_count":null})",
         nullptr},
        {R"({"i32":2147483648})", "err invalid value: integer `2147483648`, expected i32 at line 1 column 17",
         "err invalid value: integer `2147483648`, expected i32"},
        {R"({"i32":3000000000})", "err invalid value: integer `3000000000`, expected i32 at line 1 column 17",
         "err invalid value: integer `3000000000`, expected i32"},
        {R"({"i32":-2147483649})", "err invalid value: integer `-2147483649`, expected i32 at line 1 column 18",
         "err invalid value: integer `-2147483649`, expected i32"},
        {R"({"i32":3.0})", "err invalid type: floating point `3.0`, expected i32 at line 1 column 10",
         "err invalid type: floating point `3.0`, expected i32"},
        {R"({"i8":128})", "err invalid value: integer `128`, expected i8 at line 1 column 9", "err invalid value: integer `128`, expected i8"},
        {R"({"u8":256})", "err invalid value: integer `256`, expected u8 at line 1 column 9", "err invalid value: integer `256`, expected u8"},
        {R"({"u16":-1})", "err invalid value: integer `-1`, expected u16 at line 1 column 9", "err invalid value: integer `-1`, expected u16"},
        {R"({"u64":-1})", "err invalid value: integer `-1`, expected u64 at line 1 column 9", "err invalid value: integer `-1`, expected u64"},
        {R"({"u64":18446744073709551616})", "err invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 27",
         "err invalid type: floating point `1.8446744073709552e+19`, expected u64"},
        {R"({"usize":-1})", "err invalid value: integer `-1`, expected usize at line 1 column 11",
         "err invalid value: integer `-1`, expected usize"},
        {R"({"usize":1.5})", "err invalid type: floating point `1.5`, expected usize at line 1 column 12",
         "err invalid type: floating point `1.5`, expected usize"},
        {R"({"maybe_count":-2})", "err invalid value: integer `-2`, expected usize at line 1 column 17",
         "err invalid value: integer `-2`, expected usize"},
        {R"({"flag":1})", "err invalid type: integer `1`, expected a boolean at line 1 column 9",
         "err invalid type: integer `1`, expected a boolean"},
        {R"({"flag":"true"})", R"(err invalid type: string "true", expected a boolean at line 1 column 14)",
         R"(err invalid type: string "true", expected a boolean)"},
        {R"({"f64":true})", "err invalid type: boolean `true`, expected f64 at line 1 column 11",
         "err invalid type: boolean `true`, expected f64"},
    };
    // Widths requires every key; fill the rest so the case isolates one field.
    auto complete = [](std::string_view in) {
        // Works on a copy, as the table's input is a view of a string literal.
        std::string s(in);
        // The eleven required members with harmless values. maybe_count is left out because Widths
        // reads without it; a new required field of Widths needs an entry here, or rows that
        // expect a success will fail with a missing field.
        const char* all[] = {R"("i8":0)", R"("i16":0)", R"("i32":0)", R"("i64":0)", R"("u8":0)", R"("u16":0)", R"("u32":0)",
                             R"("u64":0)", R"("usize":0)", R"("f64":0)", R"("flag":false)"};
        for (const char* m : all) {
            // The key is cut at the first colon with its quotes kept, so "i8":0 gives "i8" in
            // quotes.
            const std::string key(m, std::string_view(m).find(':'));
            // Searching with quotes and colon finds whole keys, provided the input has no space
            // before the colon. Skipping keys already present matters, since a duplicate would be
            // refused from text. The insertion goes before the last character, the closing brace,
            // and starts with a comma, so the input must already hold a member: {"i8":128} becomes
            // {"i8":128,"i16":0,...}, and an input of {} would become broken JSON.
            if (s.find(key + ":") == std::string::npos) s.insert(s.size() - 1, std::string(",") + m);
        }
        return s;
    };
    // The loop of run is repeated here because the input has to be completed before it is read.
    for (const Case& c : cases) {
        const std::string in = complete(c.input);
        // Positions refer to the input before completion: the completed part
        // comes after the failing member.
        EXPECT_EQ(from_text<Widths>(in), c.text) << in;
        // Both reads get the completed text, and the failure message shows it in full, not the
        // short input of the table.
        EXPECT_EQ(from_value<Widths>(in), c.value ? c.value : c.text) << in;
    }
}

// The wording depends on the number of variants: three give "expected one of" and a list, two are
// joined by "or", and a single one stands alone. Names compare with case, so "Red" is no Color.
TEST(JsonReading, Enumerations) {
    EXPECT_EQ(from_value<Color>(R"("Red")"), "err unknown variant `Red`, expected one of `red`, `green`, `blue`");
    EXPECT_EQ(from_value<Two>(R"("up")"), "err unknown variant `up`, expected `left` or `right`");
    EXPECT_EQ(from_value<One>(R"("x")"), "err unknown variant `x`, expected `only`");
    EXPECT_EQ(from_text<Color>(R"("Red")"), "err unknown variant `Red`, expected one of `red`, `green`, `blue` at line 1 column 5");
    EXPECT_EQ(from_text<Two>(R"("up")"), "err unknown variant `up`, expected `left` or `right` at line 1 column 4");
    EXPECT_EQ(from_text<One>(R"("only")"), R"(ok "only")");
    EXPECT_EQ(from_text<Sparse>(R"("low")"), R"(ok "low")");
    EXPECT_EQ(from_value<Sparse>(R"({"high":null})"), R"(ok "high")");

    // An enumeration may also be sent as an object with one key, the variant name, and a null
    // value. With two keys the text read stops at the comma, column 12, while the value read sees
    // the whole map and asks for a single key. A value other than null is refused as "expected
    // unit", and an unknown name gives the same message as in string form.
    const Case cases[] = {
        {R"({"blue":null})", R"(ok "blue")", nullptr},
        {R"( { "blue" : null } )", R"(ok "blue")", nullptr},
        {"{}", "err expected value at line 1 column 2", "err invalid value: map, expected map with a single key"},
        {R"({"red":null,"blue":null})", "err expected value at line 1 column 12",
         "err invalid value: map, expected map with a single key"},
        {R"({"blue":1})", "err invalid type: integer `1`, expected unit at line 1 column 9",
         "err invalid type: integer `1`, expected unit"},
        {R"({"Blue":null})", "err unknown variant `Blue`, expected one of `red`, `green`, `blue` at line 1 column 7",
         "err unknown variant `Blue`, expected one of `red`, `green`, `blue`"},
        {"7", "err expected value at line 1 column 1", "err invalid type: integer `7`, expected string or map"},
        {"[\"red\"]", "err expected value at line 1 column 1", "err invalid type: sequence, expected string or map"},
        {R"({"blue":null)", "err EOF while parsing an object at line 1 column 12", "parse EOF while parsing an object at line 1 column 12"},
    };
    // The last row ends inside the object, so its value outcome begins with "parse": the failure
    // comes from parse and the enumeration reader is not reached.
    run(cases, std::size(cases), from_text<Color>, from_value<Color>);

    // These conversions work on bare names, without JSON quotes.
    EXPECT_EQ(enum_name(Color::Blue), "blue");
    EXPECT_EQ(enum_name(Sparse::Low), "low");
    EXPECT_EQ(enum_from_name<Color>("green"), Color::Green);
    // An unknown name gives an empty optional and no message; "Green" differs from "green" in case
    // alone.
    EXPECT_EQ(enum_from_name<Color>("Green"), std::nullopt);
}

// Holder puts the forms together: enumerations as a string and as an object, a record in array
// form, a list of records, a null for an optional record, maps, nested lists and free-form values.
TEST(JsonReading, NestingMapsRawValuesAndOddKeys) {
    // The keys balance-date and template cannot be C++ member names, one for its hyphen and the
    // other as a keyword, so reading them shows that a JSON key may differ from its member.
    const std::string in =
        R"({"one":"only","two":{"right":null},"color":"blue","sparse":"low",)"
        R"("line":[1,"x",null,2],"lines":[{"id":2,"description":"y","quantity":1.5}],"trio":null,)"
        R"("counts":{"b":2,"a":1},"extra":{"z":[1,-2,3.5,"s",null,true],"a":{}},)"
        R"("balance-date":"2024-01-31","template":"t","grid":[[1,2.5],[]],"maybe_color":{"red":null}})";
    // The output is normalised, not an echo. Map keys come out sorted, so counts goes from b, a to
    // a, b, and the keys of extra from z, a to a, z. Integers in extra stay integers, while the 1
    // in grid becomes 1.0 because grid holds doubles. The array form of line is written as an
    // object with its defaults filled in.
    const std::string want =
        R"(ok {"one":"only","two":"right","color":"blue","sparse":"low",)"
        R"("line":{"id":1,"description":"x","memo":null,"quantity":2.0,"color":"green","tags":[]},)"
        R"("lines":[{"id":2,"description":"y","memo":null,"quantity":1.5,"color":"green","tags":[]}],"trio":null,)"
        R"("counts":{"a":1,"b":2},"extra":{"a":{},"z":[1,-2,3.5,"s",null,true]},)"
        R"("balance-date":"2024-01-31","template":"t","grid":[[1.0,2.5],[]],"maybe_color":"red"})";
    EXPECT_EQ(from_text<Holder>(in), want);
    // A success carries no position, so both paths must give exactly the same text.
    EXPECT_EQ(from_value<Holder>(in), want);

    // The first failing element of a nested list ends the read with its message.
    EXPECT_EQ(from_value<std::vector<Line>>(R"([{"id":1,"description":"x","quantity":2},{"id":1}])"),
              "err missing field `description`");
    // A list does not accept a lone record in place of a one-element array.
    EXPECT_EQ(from_value<std::vector<Line>>(R"({"id":1})"), "err invalid type: map, expected a sequence");
    using Counts = std::map<std::string, std::int64_t>;
    // An empty array is not taken for an empty map.
    EXPECT_EQ(from_value<Counts>("[]"), "err invalid type: sequence, expected a map");
    // Map keys are data and not fields, so a repeat is no error even straight from text: the last
    // value, 2, wins, whereas a record read from text refuses a repeated field.
    EXPECT_EQ(from_text<Counts>(R"({"a":1,"a":2})"), R"(ok {"a":2})");
}

// Wide has fields f0 to f69, and the checks on f65, f66 and f67 lie beyond the 64th field, so
// tracking of which fields were seen has to hold for records of that width.
TEST(JsonReading, WideRecordsAndRules) {
    std::string in = "{";
    // Builds {"f69":690,"f68":680,...,"f0":0}, last field first, so the keys arrive in the reverse
    // of their numbering. The value is ten times the number, which would expose a value stored in
    // the wrong field. The closing brace replaces the comma once i reaches 0.
    for (int i = 69; i >= 0; --i) in += "\"f" + std::to_string(i) + "\":" + std::to_string(i * 10) + (i ? "," : "}");
    auto r = read_text<Wide>(in);
    // ASSERT is used, not EXPECT, because the lines below dereference r, which holds no record
    // after a failure.
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->f0, 0);
    EXPECT_EQ(r->f65, 650);
    std::string dup = in;
    // Inserted before the closing brace, so f66 comes a second time after all seventy fields have
    // been read.
    dup.insert(dup.size() - 1, ",\"f66\":1");
    // The first 21 characters are exactly the message with its field name; the cut drops the
    // position, which depends on the length of the built text.
    EXPECT_EQ(read_text<Wide>(dup).error().message().substr(0, 21), "duplicate field `f66`");
    std::string missing = in;
    // The five characters replaced are the quoted key. As "x67" is an unknown key it is passed
    // over, and the failure that remains is the missing f67. Every other field is present, so the
    // message can name no other.
    missing.replace(missing.find("\"f67\""), 5, "\"x67\"");
    // Read from the parsed value, so the message has no position and can be compared whole.
    EXPECT_EQ(read<Wide>(*parse(missing)).error().message(), "missing field `f67`");

    // A record without fields takes both empty forms and is written as an object either way.
    EXPECT_EQ(from_text<Empty>("{}"), "ok {}");
    EXPECT_EQ(from_text<Empty>("[]"), "ok {}");
    // The surplus rule holds with no fields at all: one element is already one too many.
    EXPECT_EQ(from_value<Empty>("[1]"), "err invalid length 1, expected fewer elements in array");

    // Fields not read keep their initialiser; fields not written are left out.
    EXPECT_EQ(from_text<Partial>(R"({"id":3,"computed":"x","secret":"y"})"), R"(ok {"id":3,"computed":"derived"})");
    // One element is enough in the array form; the rest of Partial keeps its initialisers.
    EXPECT_EQ(from_text<Partial>("[4]"), R"(ok {"id":4,"computed":"derived"})");
    // The field is checked directly because writing leaves secret out, so the text from from_text
    // could not show that it was read.
    EXPECT_EQ(read_text<Partial>(R"({"id":3,"secret":"y"})")->secret, "y");
    // Without the key the initialiser "keep" stays, which also proves that the "y" above came from
    // the input.
    EXPECT_EQ(read_text<Partial>(R"({"id":3})")->secret, "keep");

    // Tree contains a list of its own type, so its reader calls itself, here three levels deep.
    // The innermost record omits children and is written with an empty list, which shows that the
    // default applies at depth too.
    EXPECT_EQ(from_text<Tree>(R"({"name":"a","children":[{"name":"b","children":[{"name":"c"}]}]})"),
              R"(ok {"name":"a","children":[{"name":"b","children":[{"name":"c","children":[]}]}]})");
}

}  // namespace
}  // namespace qv::json::test
