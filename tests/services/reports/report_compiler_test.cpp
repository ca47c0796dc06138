// The report query compiler without a database: statement text, parameters,
// output columns, the limit, and the refusals in their order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "models/reports/report_query.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "services/reports/report_compiler.hpp"
#include "support/time_bound.hpp"

namespace qv {
namespace {

using models::ReportQuery;

// Hands report queries, read from JSON or built in place, to compile_report_query and compares the
// SQL text, bound parameters, output columns and refusal it returns. A query that can't be
// compiled comes back with a message in refusal, so a refusal is usually ruled out before the rest
// is read. The statement is never run here, which makes the exact text the contract: a changed
// join, alias or order of conditions shows up as a failure. Unreadable JSON is recorded as a
// non-fatal failure and gives an empty query, so the calling test still runs on.
ReportQuery report_query_from(std::string_view text) {
    auto q = json::read_text<ReportQuery>(text);
    EXPECT_TRUE(q) << text << ": " << (q ? "" : q.error().message());
    return q ? *q : ReportQuery{};
}

// The sort names the output key total__sum, the second item of the select list, so it compiles to
// ORDER BY 2. That position holds only while group columns come before aggregates.
TEST(ReportCompiler, ThePartsInvoiceExampleGroupsSumsSortsAndAsksOneRowMore) {
    const auto q = reports::compile_report_query(report_query_from(
        R"({"data_source":"invoices","group_by":["customer"],"aggregates":[{"field":"total","func":"sum"}],)"
        R"("sorts":[{"column":"total__sum","dir":"desc"}],"limit":50})"));
    ASSERT_EQ(q.refusal, "");
    ASSERT_EQ(q.columns.size(), 2u);
    EXPECT_EQ(q.columns[0].key, "customer");
    EXPECT_EQ(q.columns[0].label, "Customer");
    EXPECT_EQ(q.columns[0].kind, models::ReportFieldKind::Text);
    EXPECT_EQ(q.columns[1].key, "total__sum");
    EXPECT_EQ(q.columns[1].label, "Sum of Total");
    EXPECT_EQ(q.columns[1].kind, models::ReportFieldKind::Currency);
    // A blank company name becomes NULL through NULLIF, so COALESCE moves on to the first and last
    // name: a blank company with Ann Lee gives 'Ann Lee'. The grouping repeats the whole
    // expression instead of the alias, hence one string used in both places.
    const std::string customer =
        "COALESCE(NULLIF(TRIM(c.company_name), ''), NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || "
        "COALESCE(c.last_name, '')), ''))";
    // Each invoice's total at its rate, rounded as posted; voids left out.
    EXPECT_EQ(q.sql, "SELECT " + customer + " AS c0, COALESCE(SUM(" QV_HOME_AMOUNT_SQL("i.total", "i") "), 0) AS c1 "
                     "FROM invoices i JOIN customers c ON c.id = i.customer_id LEFT JOIN projects p ON p.id = "
                     "i.project_id WHERE i.status <> 'void' GROUP BY " + customer + " ORDER BY 2 DESC LIMIT 51");
    EXPECT_TRUE(q.params.empty());
    // The reported limit stays at the 50 asked for while the SQL says LIMIT 51; a 51st row is what
    // can show that the result was cut.
    EXPECT_EQ(q.limit, 50);
}

// Parameters bind by position, so their order must follow the question marks from left to right.
// The base condition is_posted = 1 has none, then come the start date, the end date and the
// filters as given. A sort on the unknown column 'nope' is dropped without a refusal, which leaves
// ORDER BY 1 ASC.
TEST(ReportCompiler, ConditionsComeInOrderBaseStartEndFiltersWithTheirParameters) {
    const auto q = reports::compile_report_query(report_query_from(
        R"({"data_source":"transactions","columns":["date","debit"],"start_date":"2026-01-01","end_date":"2026-12-31",)"
        R"("filters":[{"field":"debit","op":"gt","value":" 12.5 "},{"field":"description","op":"contains","value":"10_%"},)"
        R"({"field":"account_name","op":"starts_with","value":"a\\b"},{"field":"date","op":"ne","value":"x"}],)"
        R"("sorts":[{"column":"nope","dir":"asc"},{"column":"date","dir":"asc"}]})"));
    ASSERT_EQ(q.refusal, "");
    EXPECT_EQ(q.sql,
              "SELECT je.entry_date AS c0, l.debit_amount AS c1 FROM journal_entry_lines l JOIN journal_entries je ON "
              "je.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id LEFT JOIN classes cl ON cl.id = "
              "l.class_id LEFT JOIN locations lo ON lo.id = l.location_id LEFT JOIN customers c ON c.id = "
              "je.customer_id LEFT JOIN vendors v ON v.id = je.vendor_id WHERE je.is_posted = 1 AND je.entry_date >= "
              "? AND je.entry_date <= ? AND l.debit_amount > ? AND COALESCE(NULLIF(l.description, ''), "
              "NULLIF(je.description, ''), '') LIKE ? ESCAPE '\\' AND a.name LIKE ? ESCAPE '\\' AND je.entry_date != "
              "? ORDER BY 1 ASC LIMIT 1001");
    // The number is trimmed and bound as a double. Pattern values get their %, _ and backslash
    // escaped before the wildcards are added, so 10_% is matched literally and binds as %10\_\%%.
    // The JSON text a\\b holds one backslash, which is bound as two. A date filter's value isn't
    // checked to be a date: 'x' binds as it stands.
    const std::vector<reports::ReportParam> want{std::string("2026-01-01"), std::string("2026-12-31"), 12.5,
                                                 std::string("%10\\_\\%%"), std::string("a\\\\b%"), std::string("x")};
    EXPECT_EQ(q.params, want);
}

// The query says avg, but the key spells it 'average', and anything that sorts by this column must
// use the key. Count turns any kind into Integer, so it works on the text field customer; the
// other functions here keep a number or currency kind. The 'description' column gives no output
// because aggregates are present.
TEST(ReportCompiler, AggregateKeysLabelsKindsAndColumnsIgnoredWhenGrouped) {
    const auto q = reports::compile_report_query(report_query_from(
        R"({"data_source":"time_entries","columns":["description"],"aggregates":[{"field":"hours","func":"avg"},)"
        R"({"field":"rate","func":"min"},{"field":"amount","func":"max"},{"field":"customer","func":"count"}]})"));
    ASSERT_EQ(q.refusal, "");
    struct AggregateColumnCase {
        const char* key;
        const char* label;
        models::ReportFieldKind kind;
    };
    const AggregateColumnCase want[] = {{"hours__average", "Average of Hours", models::ReportFieldKind::Number},
                                        {"rate__min", "Min of Rate", models::ReportFieldKind::Currency},
                                        {"amount__max", "Max of Amount", models::ReportFieldKind::Currency},
                                        {"customer__count", "Count of Customer", models::ReportFieldKind::Integer}};
    ASSERT_EQ(q.columns.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(q.columns[i].key, want[i].key);
        EXPECT_EQ(q.columns[i].label, want[i].label);
        EXPECT_EQ(q.columns[i].kind, want[i].kind);
    }
    EXPECT_EQ(q.sql.find("GROUP BY"), std::string::npos) << "aggregates alone give one summary row";
    // Hours are worked out from stored minutes inside the average, so an entry of 90 minutes
    // counts as 1.5.
    EXPECT_NE(q.sql.find("AVG((t.duration_minutes / 60.0)) AS c0"), std::string::npos) << q.sql;
}

TEST(ReportCompiler, LimitDefaultsAndClamps) {
    struct LimitCase {
        std::optional<std::int64_t> limit;
        std::int64_t effective;
    };
    // Limits outside 1 to 10000 are clamped, not refused. The clamp has to come before the extra
    // row is added: INT64_MAX becomes 10000 and then LIMIT 10001, where adding first would
    // overflow.
    const LimitCase cases[] = {{std::nullopt, 1000}, {0, 1}, {-5, 1}, {1, 1}, {50000, 10000}, {10000, 10000},
                               {INT64_MIN, 1},      {INT64_MAX, 10000}};
    for (const auto& c : cases) {
        ReportQuery query;
        query.data_source = "employees";
        query.columns = {"name"};
        query.limit = c.limit;
        const auto q = reports::compile_report_query(query);
        ASSERT_EQ(q.refusal, "");
        EXPECT_EQ(q.limit, c.effective);
        EXPECT_TRUE(q.sql.ends_with(" LIMIT " + std::to_string(c.effective + 1))) << q.sql;
    }
}

// Several cases hold two mistakes, and the message shows which check comes first: an unknown
// source hides the unknown column, missing columns hide a bad filter, and a bad group field hides
// a bad aggregate. Names are case-sensitive, so 'Invoices' and 'Total' are unknown. An unknown
// field is quoted as the query wrote it, a known one by its label, as 'Invoice #' for number.
TEST(ReportCompiler, RefusalsComeInTheOrderSourceColumnsConditions) {
    struct RefusalCase {
        const char* query;
        const char* message;
    };
    // A value compared with a numeric field must be a number as a whole: '1,000' is refused, not
    // read as 1, and '0x10' is not taken as hexadecimal.
    const RefusalCase cases[] = {
        {R"({"data_source":"ledger","columns":["nope"]})", "Unknown data source 'ledger'"},
        {R"({"data_source":"Invoices","columns":["number"]})", "Unknown data source 'Invoices'"},
        {R"({"data_source":"invoices"})", "Select at least one column"},
        {R"({"data_source":"invoices","filters":[{"field":"x","op":"eq","value":"1"}]})", "Select at least one column"},
        {R"({"data_source":"invoices","columns":["number","Total"]})", "Unknown field 'Total'"},
        {R"({"data_source":"invoices","group_by":["number"]})", "Field 'Invoice #' can't be grouped by"},
        {R"({"data_source":"invoices","group_by":["nope"],"aggregates":[{"field":"customer","func":"sum"}]})",
         "Unknown field 'nope'"},
        {R"({"data_source":"invoices","aggregates":[{"field":"customer","func":"sum"}]})",
         "Field 'Customer' can't be aggregated"},
        {R"({"data_source":"transactions","aggregates":[{"field":"account_name","func":"avg"}]})",
         "Field 'Account' can't be aggregated"},
        {R"({"data_source":"invoices","aggregates":[{"field":"nope","func":"count"}]})", "Unknown field 'nope'"},
        {R"({"data_source":"invoices","columns":["number"],"filters":[{"field":"nope","op":"eq","value":"1"}]})",
         "Unknown field 'nope'"},
        {R"({"data_source":"invoices","columns":["number"],"filters":[{"field":"total","op":"gt","value":"abc"}]})",
         "'abc' is not a number for field 'Total'"},
        {R"({"data_source":"invoices","columns":["number"],"filters":[{"field":"total","op":"eq","value":""}]})",
         "'' is not a number for field 'Total'"},
        {R"({"data_source":"invoices","columns":["number"],"filters":[{"field":"total","op":"eq","value":"1,000"}]})",
         "'1,000' is not a number for field 'Total'"},
        {R"({"data_source":"transactions","columns":["date"],"filters":[{"field":"debit","op":"lte","value":"0x10"}]})",
         "'0x10' is not a number for field 'Debit'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reports::compile_report_query(report_query_from(c.query)).refusal, c.message) << c.query;
    }
}

// The operator decides how a value is bound. Comparisons on total need a number and bind a double,
// while contains and starts_with bind text even on a currency field, so 'x' passes there although
// gt would refuse it.
TEST(ReportCompiler, NumericValuesAreTrimmedAndParsedPatternsWorkOnAnyKind) {
    struct NumericFilterCase {
        const char* op;
        const char* value;
        reports::ReportParam param;
    };
    const NumericFilterCase cases[] = {
        {"gt", " 12.5 ", 12.5},         {"eq", "-3", -3.0},       {"gte", "+4e2", 400.0},
        {"lt", "\t7\n", 7.0},           {"ne", ".5", 0.5},        {"contains", "12.5", std::string("%12.5%")},
        {"starts_with", "x", std::string("x%")},
    };
    for (const auto& c : cases) {
        models::ReportQuery query;
        query.data_source = "invoices";
        query.columns = {"number"};
        // Each op in the table must be a known enum name, as the result is dereferenced directly.
        query.filters.push_back({"total", *json::enum_from_name<models::ReportFilterOp>(c.op), c.value});
        const auto q = reports::compile_report_query(query);
        ASSERT_EQ(q.refusal, "") << c.value;
        ASSERT_EQ(q.params.size(), 1u);
        EXPECT_EQ(q.params[0], c.param) << c.op << " " << c.value;
    }
}

// An empty date counts as no date. Bound as text, an end date of '' would shut out every dated
// row, since no date sorts at or before it. With no base condition, filter or sort, the statement
// also has no WHERE or ORDER BY.
TEST(ReportCompiler, EmptyDatesAddNoBound) {
    ReportQuery query;
    query.data_source = "employees";
    query.columns = {"name"};
    query.start_date = "";
    query.end_date = "";
    const auto q = reports::compile_report_query(query);
    EXPECT_EQ(q.sql, "SELECT (e.first_name || ' ' || e.last_name) AS c0 FROM employees e LIMIT 1001");
    EXPECT_TRUE(q.params.empty());
}

// The two inputs are large in different ways: one has over 120000 short column entries, the other
// a single filter value of 1048576 percent signs, each of which needs escaping. Work that grows
// with the square of the input would break the bound.
TEST(ReportCompiler, AMegabyteOfInputReadsAndCompilesWellUnderASecond) {
    std::string many_columns = R"({"data_source":"invoices","columns":[)";
    while (many_columns.size() < (1u << 20)) many_columns += R"("number","total",)";
    // The loop leaves a trailing comma, so one last column is needed to keep the JSON valid.
    many_columns += R"("status"]})";
    const std::string long_value = R"({"data_source":"invoices","columns":["number"],"filters":[)"
                                   R"({"field":"number","op":"contains","value":")" +
                                   std::string(1u << 20, '%') + R"("}]})";
    for (const std::string* text : std::initializer_list<const std::string*>{&many_columns, &long_value}) {
        // The clock covers reading the JSON as well as compiling it.
        const auto start = std::chrono::steady_clock::now();
        const auto q = reports::compile_report_query(report_query_from(*text));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(q.refusal, "");
        EXPECT_LT(took, test::time_bound(std::chrono::seconds(1)));
    }
}

}  // namespace
}  // namespace qv
