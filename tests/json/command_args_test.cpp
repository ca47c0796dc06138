// Reading front-end command arguments by camelCase key, with the rejection texts.
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "json/command_args.hpp"
#include "json/json.hpp"
#include "json/test_records.hpp"

namespace qv::json::test {
namespace {

TEST(JsonCommandArgs, RequiredAndOptionalArguments) {
    CommandArgs args("get_customer", R"({"customerId":5,"filter":null,"db":"ignored","line":{"id":1,"description":"d","quantity":1}})");
    EXPECT_EQ(args.required<std::int64_t>("customerId").value(), 5);
    EXPECT_EQ(args.optional<std::int64_t>("customerId").value(), 5);
    EXPECT_EQ(args.optional<Line>("filter").value().has_value(), false);
    EXPECT_EQ(args.optional<Line>("other").value().has_value(), false);
    EXPECT_EQ(args.required<Line>("line").value().description, "d");

    EXPECT_EQ(args.required<std::int64_t>("asOfDate").error().message(),
              "invalid args `asOfDate` for command `get_customer`: command get_customer missing required key asOfDate");
    EXPECT_EQ(format_app_error(args.required<std::string>("customerId").error()),
              "invalid args `customerId` for command `get_customer`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(args.optional<std::string>("customerId").error().message(),
              "invalid args `customerId` for command `get_customer`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(args.required<Line>("filter").error().message(),
              "invalid args `filter` for command `get_customer`: invalid type: null, expected struct Line");
    CommandArgs bad_line("save_line", R"({"line":{"id":1}})");
    EXPECT_EQ(bad_line.required<Line>("line").error().message(),
              "invalid args `line` for command `save_line`: missing field `description`");
}

TEST(JsonCommandArgs, ArgumentsThatAreNotAnObject) {
    for (const char* text : {"", "[1]", "7", "null"}) {
        CommandArgs args("get_customers", text);
        EXPECT_EQ(args.required<Line>("filter").error().message(),
                  "invalid args `filter` for command `get_customers`: command get_customers missing required key filter")
            << text;
        EXPECT_EQ(args.optional<Line>("filter").value(), std::nullopt) << text;
    }
    CommandArgs broken("get_customers", "{\"filter\":");
    EXPECT_EQ(broken.optional<Line>("filter").error().message(),
              "invalid args `filter` for command `get_customers`: EOF while parsing a value at line 1 column 10");
    EXPECT_EQ(bytes_payload_text("import_file", "data"),
              "invalid args `data` for command `import_file`: command import_file expected a value for key data but the "
              "IPC call used a bytes payload");
    // A parsed value keeps the last of repeated keys.
    CommandArgs repeated("x", R"({"id":1,"id":2})");
    EXPECT_EQ(repeated.required<int>("id").value(), 2);
    auto parsed = CommandArgs::from_value("x", Value(Object{Member{"tags", Value(Array{Value(1), Value(2)})}}));
    EXPECT_EQ(parsed.required<std::vector<std::int64_t>>("tags").value().size(), 2u);
}

// What a read gave: the value written back, or the rejection text.
template <class R>
std::string over_text_outcome(const R& r) {
    if (!r) return "refused: " + r.error().message();
    return "read: " + write(*r);
}

// Arguments read straight from the text give what the parsed tree gives, the
// value or the very message, whatever the text holds: repeated keys (the
// last wins at the top and inside a record), text that is no JSON or no
// object, a wrong type, a missing or null key, escapes in a key, a broken
// list.
TEST(JsonCommandArgs, ReadsStraightFromTheTextGiveWhatTheParsedTreeGives) {
    const char* texts[] = {
        R"({"line":{"id":1,"description":"d","quantity":1,"tags":[4,5]},"n":3,"tags":[1,2]})",
        R"({"n":1,"n":2,"line":{"id":1,"description":"a","description":"b","quantity":1}})",
        R"({"line":{"id":"x","description":"a","quantity":1,"id":2}})",
        R"({"line":{"id":2,"description":"a","quantity":1,"id":"x"}})",
        R"({"line":{"id":1,"quantity":1},"n":"three"})",
        R"({"n":1,})",
        R"({"n":1} x)",
        R"({"n":1,"line":{"id":1,"description":"d","quantity":1}])",
        R"( {"\u006e" : 7 , "line" : null , "tags" : [1,"a"]} )",
        "[1]", "", "  ", "null", "7", "{}",
        // A broken member the reads never ask for: bad UTF-8, nesting past
        // the reader's depth limit, a lone surrogate.
        "{\"n\":1,\"s\":\"\xff\"}",
        "{\"s\":\"\\ud800\",\"n\":1}",
        // Strings passed over on the way to another key are checked as a
        // read checks them: escapes of every kind, then a fault after one.
        "{\"s\":\"a\\tb\\\"c\\u00e9\\ud83d\\ude00 \\n\\/\",\"n\":4}",
        "{\"s\":\"a\\tb\\q\",\"n\":4}",
        "{\"s\":\"a\\tb\x01\",\"n\":4}",
        "{\"s\":\"a\\tb\xc3\",\"n\":4}",
        "{\"s\":\"a\\tb\xc3\xa9\\u12\",\"n\":4}",
        "{\"n\":4,\"s\":\"a\\tb",
        "{\"s\":[\"x\\ty\",{\"k\\u0041\":\"\\\\\"}],\"n\":5}",
    };
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    all.push_back("{\"n\":1,\"deep\":" + std::string(200, '[') + std::string(200, ']') + "}");
    for (const std::string& text_held : all) {
        const char* text = text_held.c_str();
        const CommandArgs tree("cmd", text);
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass asks again after every read was made once.
            const CommandArgs lazy = CommandArgs::over_text("cmd", text);
            const auto compare = [&](const char* key) {
                EXPECT_EQ(over_text_outcome(lazy.required<std::int64_t>(key)),
                          over_text_outcome(tree.required<std::int64_t>(key)))
                    << text << " " << key;
                EXPECT_EQ(over_text_outcome(lazy.optional<Line>(key)), over_text_outcome(tree.optional<Line>(key)))
                    << text << " " << key;
                EXPECT_EQ(over_text_outcome(lazy.required<Line>(key)), over_text_outcome(tree.required<Line>(key)))
                    << text << " " << key;
                EXPECT_EQ(over_text_outcome(lazy.optional<std::vector<std::int64_t>>(key)),
                          over_text_outcome(tree.optional<std::vector<std::int64_t>>(key)))
                    << text << " " << key;
                EXPECT_EQ(over_text_outcome(lazy.optional<std::string>(key)),
                          over_text_outcome(tree.optional<std::string>(key)))
                    << text << " " << key;
            };
            for (const char* key : {"n", "line", "tags", "s", "absent"}) compare(key);
            if (pass == 1) {
                ASSERT_EQ(lazy.find("n") != nullptr, tree.find("n") != nullptr) << text;
                EXPECT_EQ(write(lazy.value()), write(tree.value())) << text;
                for (const char* key : {"n", "line", "tags"}) compare(key);
            }
        }
    }
}

}  // namespace
}  // namespace qv::json::test
