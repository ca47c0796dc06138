// The report builder's commands through the dispatch: the schema, a run,
// and the saved reports with their refusals.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/reports/report_catalog.hpp"
#include "support/dispatch_call.hpp"
#include "support/table_digest.hpp"

namespace qv {
namespace {

// Drives the report builder's commands with JSON text and compares the replies with the catalogue
// in memory, with exact texts and with the saved_reports table. ok_body and refusal each run one
// command, check that it succeeded or failed as the test expects, and hand back the body for
// closer checks. Where a reply cannot show what was stored, the tests read the database
// themselves, under the connection lock. The id that a save returns is kept as reply text and
// spliced into the arguments of later commands.
class ReportBuilderCommands : public test::CompanyCommandsTest {
protected:
    // Uses EXPECT and not ASSERT, since a failing ASSERT returns without a value and does not
    // compile in a function that returns a string. After a failure the test goes on with the error
    // text as its body.
    std::string ok_body(std::string_view name, std::string_view args) {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
    std::string refusal(std::string_view name, std::string_view args) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " " << args;
        return r.body;
    }
    // Falls back to -1 when the query yields no value, so a failed read cannot pass for an empty
    // table. The lock is held until the function returns.
    std::int64_t saved_report_count() {
        auto g = db::lock_connection(company.db());
        return g->query_row("SELECT COUNT(*) FROM saved_reports", [](db::Stmt& st) { return st.get_int64(0); })
            .value_or(-1);
    }
};

TEST_F(ReportBuilderCommands, SchemaListsTheCatalogueWithLookupsOnlyWhereSet) {
    const auto body = ok_body("get_report_builder_schema", "{}");
    auto v = json::parse(body);
    ASSERT_TRUE(v && v->is_array());
    // Runs parallel to keys below: index i is one source in both, so invoices has 14 fields and
    // time_entries 9. A field added to the catalogue needs its count raised here.
    const std::size_t field_counts[] = {12, 14, 14, 9, 16, 11};
    const char* keys[] = {"transactions", "invoices", "bills", "time_entries", "payroll", "employees"};
    // An ASSERT, because the loop indexes all six sources.
    ASSERT_EQ(v->size(), 6u);
    const auto& sources = *v->array_if();
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(*sources[i].find("key")->string_if(), keys[i]);
        const auto& fields = *sources[i].find("fields")->array_if();
        EXPECT_EQ(fields.size(), field_counts[i]) << keys[i];
        // Matched by position, so the reply has to keep the catalogue's order of sources and,
        // further down, of fields.
        const auto& catalogue = reports::report_sources()[i];
        EXPECT_EQ(*sources[i].find("label")->string_if(), catalogue.label);
        EXPECT_EQ(*sources[i].find("description")->string_if(), catalogue.description);
        EXPECT_EQ(*sources[i].find("date_field")->string_if(), catalogue.date_field);
        // The date field has to be one of the source's own fields, or a date range would name a
        // field that the source does not have.
        EXPECT_NE(reports::find_field_by_key(catalogue, catalogue.date_field), nullptr) << keys[i];
        // Bounded by both sizes so that a differing count, already reported above, does not run
        // past the shorter list.
        for (std::size_t j = 0; j < fields.size() && j < catalogue.fields.size(); ++j) {
            const auto& f = fields[j];
            const auto& cf = catalogue.fields[j];
            EXPECT_EQ(*f.find("key")->string_if(), cf.key);
            EXPECT_EQ(*f.find("label")->string_if(), cf.label);
            EXPECT_EQ(*f.find("kind")->string_if(), json::enum_name(cf.kind));
            EXPECT_EQ(*f.find("groupable")->bool_if(), cf.groupable);
            EXPECT_EQ(*f.find("aggregatable")->bool_if(), cf.aggregatable);
            const std::string key = *f.find("key")->string_if();
            const std::string kind = *f.find("kind")->string_if();
            // Only these two keys carry a lookup. On the other fields the key has to be absent,
            // not null.
            const bool lookup_expected = key == "customer" || key == "vendor";
            EXPECT_EQ(f.find("lookup") != nullptr, lookup_expected) << keys[i] << "." << key;
            EXPECT_TRUE(*f.find("filterable")->bool_if());
            // Fields that can be summed up have to be amounts or numbers, and a field is never
            // both groupable and aggregatable, though it may be neither.
            if (*f.find("aggregatable")->bool_if()) {
                EXPECT_TRUE(kind == "currency" || kind == "number") << key;
            }
            EXPECT_FALSE(*f.find("groupable")->bool_if() && *f.find("aggregatable")->bool_if()) << key;
        }
    }
    // Key order and the written form of one field with and one without a lookup.
    EXPECT_TRUE(body.starts_with(R"j([{"key":"transactions","label":"Transactions (General Ledger)","description":)j"
                                 R"("Every posted journal line — the raw double-entry ledger.","date_field":"date",)"
                                 R"("fields":[{"key":"date","label":"Date","kind":"date","filterable":true,)"
                                 R"("groupable":true,"aggregatable":false},)"))
        << body.substr(0, 300);
    // Shows a field with a lookup, which is written last, after "aggregatable".
    EXPECT_NE(body.find(R"({"key":"vendor","label":"Vendor","kind":"text","filterable":true,"groupable":true,)"
                        R"("aggregatable":false,"lookup":"vendors"})"),
              std::string::npos);
    // Only the transactions source has a base condition; no SQL leaves the program.
    for (const auto& s : reports::report_sources()) EXPECT_EQ(s.base_condition.empty(), s.key != "transactions");
    // Searches the whole reply, labels and descriptions included, for a table alias and a join.
    EXPECT_EQ(body.find("je."), std::string::npos);
    EXPECT_EQ(body.find("JOIN"), std::string::npos);
}

TEST_F(ReportBuilderCommands, RunAnswersTheResultOrTheValidationText) {
    // Compares the full body. There are no bills, so the rows are empty, but the columns are still
    // described with label and kind, in the order asked for.
    EXPECT_EQ(ok_body("run_custom_report", R"({"query":{"data_source":"bills","columns":["number","total"]}})"),
              R"({"columns":[{"key":"number","label":"Bill #","kind":"text"},{"key":"total","label":"Total",)"
              R"("kind":"currency"}],"rows":[],"row_count":0,"truncated":false})");
    // Left-out columns are read as none chosen and refused by the validation, not by the parser.
    EXPECT_EQ(refusal("run_custom_report", R"({"query":{"data_source":"bills"}})"),
              "Validation error: Select at least one column");
    // The columns are empty here as well, yet the missing data source is what gets reported:
    // reading the query comes before validating it.
    EXPECT_NE(refusal("run_custom_report", R"({"query":{"columns":[]}})").find("missing field `data_source`"),
              std::string::npos);
}

TEST_F(ReportBuilderCommands, SavesListsInByteOrderAndRefusesBadDefinitionsWritingNothing) {
    struct BadDefinitionCase {
        const char* definition;
        const char* message_start;
    };
    // A definition is JSON text inside a string. "[]" is taken as the positional form of the
    // record and so fails on its length; the filter without "op" fails before anyone looks at the
    // source "x"; "ledger" reads well and fails on the source name.
    const BadDefinitionCase bad[] = {
        {"hello", "Validation error: Invalid report definition: expected value at line 1 column 1"},
        {"{}", "Validation error: Invalid report definition: missing field `data_source`"},
        {"[]", "Validation error: Invalid report definition: invalid length 0"},
        {R"({"data_source":"x","filters":[{"field":"a","value":"1"}]})",
         "Validation error: Invalid report definition: missing field `op`"},
        {R"({"data_source":"ledger"})", "Validation error: Unknown data source 'ledger'"},
    };
    for (const auto& c : bad) {
        // Built as a value and then written, so that the quotes inside the definitions get
        // escaped.
        json::Value args = json::Value::object();
        args.set("name", json::Value("x"));
        args.set("definition", json::Value(c.definition));
        const auto text = refusal("save_custom_report", json::write(args));
        EXPECT_TRUE(text.starts_with(c.message_start)) << c.definition << " -> " << text;
    }
    // Counted once after all the refusals, so a row left by any one of them would show.
    EXPECT_EQ(saved_report_count(), 0);

    // The column "nope" does not exist, but saving accepts it. The end of this test runs the same
    // query and gets the refusal.
    const auto id_b = ok_body("save_custom_report",
                              R"({"name":"b","definition":"{\"data_source\":\"bills\",\"columns\":[\"nope\"]}"})");
    // The positional form with just the data source is enough to save.
    const auto id_a = ok_body("save_custom_report",
                              R"({"name":"A","description":"d","definition":"[\"invoices\"]"})");
    EXPECT_NE(id_a, id_b);
    const auto list = json::parse(ok_body("list_custom_reports", "{}"));
    ASSERT_TRUE(list && list->size() == 2);
    const auto& rows = *list->array_if();
    // "A" is byte 65 and "b" is 98, and they were saved the other way round, so the order cannot
    // be that of insertion.
    EXPECT_EQ(*rows[0].find("name")->string_if(), "A");
    EXPECT_EQ(*rows[0].find("description")->string_if(), "d");
    EXPECT_EQ(*rows[1].find("name")->string_if(), "b");
    EXPECT_TRUE(rows[1].find("description")->is_null());
    // The definition comes back as the text that was saved, not as a nested object.
    EXPECT_EQ(*rows[1].find("definition")->string_if(), R"({"data_source":"bills","columns":["nope"]})");
    EXPECT_FALSE(*rows[1].find("on_dashboard")->bool_if());
    // id_b is the raw reply of the save, so the listed id is written as JSON again before the two
    // are compared.
    EXPECT_EQ(json::write(*rows[1].find("id")), id_b);

    // A saved unknown field fails only when run.
    EXPECT_EQ(refusal("run_custom_report", R"({"query":{"data_source":"bills","columns":["nope"]}})"),
              "Validation error: Unknown field 'nope'");
}

TEST_F(ReportBuilderCommands, UpdateDeleteAndPinChangeTheRowOrSayItIsGone) {
    const auto id = ok_body("save_custom_report", R"({"name":"r","definition":"{\"data_source\":\"payroll\"}"})");
    // Moves both times far back, so that the change of updated_at shows even when the save and the
    // update fall within the same second.
    company.exec("UPDATE saved_reports SET updated_at = '2000-01-01 00:00:00', created_at = '2000-01-01 00:00:00'");
    EXPECT_EQ(ok_body("set_report_dashboard", "{\"id\":" + id + ",\"onDashboard\":true}"), "null");
    {
        // The lock lives in its own block and is released before the next command runs.
        auto g = db::lock_connection(company.db());
        // SQL does the time comparison and gives 1 for later. The expected row is pinned 1,
        // updated 1 and created_at unchanged.
        auto row = g->query_row("SELECT on_dashboard, updated_at > '2000-01-01 00:00:00', created_at FROM saved_reports",
                                [](db::Stmt& st) {
                                    return std::tuple(st.get_int64(0), st.get_int64(1), st.get_text(2));
                                });
        ASSERT_TRUE(row);
        EXPECT_EQ(*row, std::tuple(std::int64_t{1}, std::int64_t{1}, std::string("2000-01-01 00:00:00")));
    }
    EXPECT_EQ(ok_body("update_custom_report",
                      "{\"id\":" + id + R"(,"name":"s","definition":"{\"data_source\":\"employees\"}"})"),
              "null");
    // rfind from position 0 gives 0 only if the text starts with the message. The row exists, so
    // the definition alone causes this refusal.
    EXPECT_EQ(refusal("update_custom_report", "{\"id\":" + id + R"(,"name":"s","definition":"{}"})")
                  .rfind("Validation error: Invalid report definition: missing field `data_source`", 0),
              0u);
    // Still shows "employees", so the refused update above left the row as the earlier one wrote
    // it.
    const auto list = ok_body("list_custom_reports", "{}");
    EXPECT_NE(list.find(R"("name":"s","description":null,"definition":"{\"data_source\":\"employees\"}")"),
              std::string::npos)
        << list;
    EXPECT_EQ(ok_body("delete_custom_report", "{\"id\":" + id + "}"), "null");
    // Taken after the delete, so that it is the baseline for the three refusals below.
    const auto tables = test::table_digest(company.db());
    const std::string gone = "Not found: Saved report " + id + " not found";
    // The definition is valid here, which leaves the missing row as the only ground for refusal.
    EXPECT_EQ(refusal("update_custom_report", "{\"id\":" + id + R"(,"name":"s","definition":"[\"bills\"]"})"), gone);
    EXPECT_EQ(refusal("delete_custom_report", "{\"id\":" + id + "}"), gone);
    EXPECT_EQ(refusal("set_report_dashboard", "{\"id\":" + id + ",\"onDashboard\":false}"), gone);
    EXPECT_EQ(test::table_digest(company.db()), tables);
}

}  // namespace
}  // namespace qv
