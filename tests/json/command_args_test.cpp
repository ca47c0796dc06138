// Reading front-end command arguments by camelCase key, with the rejection texts.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv::json::test
