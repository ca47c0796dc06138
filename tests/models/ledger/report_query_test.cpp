// Reading report builder queries and the saved-report argument records.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "models/reports/report_builder.hpp"
#include "models/reports/report_query.hpp"
#include "support/record_checks.hpp"

namespace qv {
namespace {

using models::ReportQuery;

// A query needs only its data source: reading one key gives the same record as a default-built
// ReportQuery with that one member set. The comparisons below rely on its equality operator, so a
// default that differs between the reader and the struct fails here.
TEST(ReportQueryRecord, ReadsWithDefaultsAndTheSameFromObjectArrayAndText) {
    auto only = json::read_text<ReportQuery>(R"({"data_source":"payroll"})");
    ASSERT_TRUE(only);
    ReportQuery payroll_only;
    payroll_only.data_source = "payroll";
    EXPECT_EQ(*only, payroll_only);
    // A one-element array is enough, because the elements after the first have defaults and may be
    // cut off the end.
    auto array = json::read_text<ReportQuery>(R"(["payroll"])");
    ASSERT_TRUE(array);
    EXPECT_EQ(*array, *only);

    // Holds an unknown key, an explicit null and a zero limit on purpose: the unknown key has to
    // be skipped, since the array form below has no place for it and must still compare equal.
    const std::string full =
        R"({"data_source":"invoices","columns":["number"],"filters":[{"field":"total","op":"gte","value":"5"}],)"
        R"("group_by":["customer"],"aggregates":[{"field":"total","func":"count"}],"sorts":[{"column":"x","dir":"desc"}],)"
        R"("start_date":"2026-01-01","end_date":null,"limit":0,"extra":{"ignored":true}})";
    // The same query by position, nested records included. A filter is field, op, value in that
    // order, and {"desc":null} is the second accepted spelling of the plain string "desc".
    const std::string as_array =
        R"(["invoices",["number"],[["total","gte","5"]],["customer"],[["total","count"]],[["x",{"desc":null}]],)"
        R"("2026-01-01",null,0])";
    auto from_text = json::read_text<ReportQuery>(full);
    auto from_value = json::read<ReportQuery>(*json::parse(full));
    auto from_array = json::read_text<ReportQuery>(as_array);
    ASSERT_TRUE(from_text && from_value && from_array) << test::text_error<ReportQuery>(as_array);
    EXPECT_EQ(*from_text, *from_value);
    EXPECT_EQ(*from_text, *from_array);
    // A zero limit is kept as a value.
    EXPECT_EQ(from_text->limit, 0);
    EXPECT_FALSE(from_text->end_date);
    EXPECT_EQ(from_text->sorts.at(0).dir, models::ReportSortDir::Desc);
}

TEST(ReportQueryRecord, RefusalsCarryTheReadersTexts) {
    struct QueryReadCase {
        const char* text;
        const char* message;
    };
    // The rows pair a text with the start of its refusal. Leaving columns out is allowed but null
    // for it is not, variant names must match in case ("Sum" and "DESC" are refused), and numbers
    // and strings are not converted into one another in either direction.
    const QueryReadCase cases[] = {
        {R"({"columns":[]})", "missing field `data_source`"},
        {R"([])", "invalid length 0, expected struct ReportQuery with 9 elements"},
        {R"({"data_source":"x","columns":null})", "invalid type: null, expected a sequence"},
        {R"({"data_source":"x","filters":[{"field":"a","op":"eq"}]})", "missing field `value`"},
        {R"({"data_source":"x","filters":[{"field":"a","value":"1"}]})", "missing field `op`"},
        {R"({"data_source":"x","filters":[{"field":"a","op":"eq","value":5}]})", "invalid type: integer `5`, expected a string"},
        {R"({"data_source":"x","filters":[["a","eq"]]})", "invalid length 2, expected struct ReportFilter with 3 elements"},
        {R"({"data_source":"x","filters":[{"field":"a","op":"ge","value":"1"}]})",
         "unknown variant `ge`, expected one of `eq`, `ne`, `gt`, `lt`, `gte`, `lte`, `contains`, `starts_with`"},
        {R"({"data_source":"x","aggregates":[{"field":"a","func":"Sum"}]})",
         "unknown variant `Sum`, expected one of `sum`, `avg`, `min`, `max`, `count`"},
        {R"({"data_source":"x","aggregates":[{"field":"a"}]})", "missing field `func`"},
        {R"({"data_source":"x","sorts":[{"column":"a","dir":"DESC"}]})", "unknown variant `DESC`, expected `asc` or `desc`"},
        {R"({"data_source":"x","data_source":"y"})", "duplicate field `data_source`"},
        {R"({"data_source":"x","limit":"5"})", "invalid type: string \"5\", expected i64"},
    };
    for (const auto& c : cases) {
        const std::string err = test::text_error<ReportQuery>(c.text);
        // Only the start is compared, because a message from reading text can go on with the line
        // and column.
        EXPECT_TRUE(err.starts_with(c.message)) << c.text << " -> " << err;
    }
}

TEST(ReportQueryRecord, SavedReportArgumentsReadAndWrite) {
    // Two elements are given, yet the length reported is 3. The third element may be left out, so
    // reading carries on to the fourth, the first one that must be present, and reports how many
    // come before it.
    EXPECT_EQ(test::value_error<models::UpdateReportArgs>(R"([1,"n"])"),
              "invalid length 3, expected struct UpdateReportArgs with 5 elements");
    EXPECT_EQ(test::value_error<models::UpdateReportArgs>(R"({"id":"1","name":"n","definition":"{}"})"),
              "invalid type: string \"1\", expected i64");
    auto save = json::read_text<models::SaveReportArgs>(R"({"name":"n","description":null,"definition":"{}"})");
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->description);
    // The description lists the keys in the order in which they are written, as the text expected
    // further down shows.
    EXPECT_EQ(test::keys_of(json::record_desc<models::SavedReport>()),
              (std::vector<std::string_view>{"id", "name", "description", "definition", "on_dashboard", "created_at",
                                             "updated_at", "row_version"}));
    models::SavedReport row;
    row.id = 3;
    row.name = "A";
    row.definition = "{\"data_source\":\"bills\"}";
    // Unset members are written as null and not dropped, and the definition goes out as an escaped
    // string, not as a nested object.
    EXPECT_EQ(json::write(row), R"({"id":3,"name":"A","description":null,"definition":"{\"data_source\":\"bills\"}",)"
                                R"("on_dashboard":false,"created_at":null,"updated_at":null,"row_version":0})");
}

}  // namespace
}  // namespace qv
