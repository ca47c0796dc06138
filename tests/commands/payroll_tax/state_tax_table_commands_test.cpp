/*
 * Covers the commands that create, read, change, import and delete state tax tables and their
 * brackets. Arguments are built as JSON from a valid base table, with one part changed or cut out
 * for each refusal. Creating refuses a second table for the same state and year, whereas importing
 * updates the one that is there. The later tests fix which states and years are accepted, and that
 * this is checked before a file is parsed.
 */
#include <gtest/gtest.h>

#include "commands/payroll_tax/payroll_tax_support.hpp"

using qv::test::PayrollTaxCommands;
using qv::test::table_json;

namespace {

class StateTaxTableCommands : public PayrollTaxCommands {};

TEST_F(StateTaxTableCommands, CreateReadUpsertAndDelete) {
    // The reply is the bare id, so it can be put straight into the JSON of later calls.
    const std::string id = ok("create_state_tax_table", "{\"table\":" + table_json(" ky", 2026) + "}");
    EXPECT_EQ(text("SELECT state_code FROM state_tax_tables"), "KY");  // trimmed and upper-cased
    const std::string got = ok("get_state_tax_table", "{\"stateCode\":\"ky\",\"taxYear\":2026}");
    // rfind with position 0 matches only at the start of the reply, so this also fixes the order
    // of the first fields.
    EXPECT_EQ(got.rfind("{\"id\":" + id + ",\"state_code\":\"KY\",\"tax_year\":2026,\"tax_type\":\"flat_rate\"", 0), 0u);
    EXPECT_NE(got.find("\"additional_allowance_value\":0"), std::string::npos);  // absent reads 0
    // A valid state and year without a table answers null; it is not a refusal.
    EXPECT_EQ(ok("get_state_tax_table", "{\"stateCode\":\"KY\",\"taxYear\":2025}"), "null");
    EXPECT_EQ(ok("get_tax_years_for_state", "{\"stateCode\":\"ky\"}"), "[2026]");

    EXPECT_EQ(refused("create_state_tax_table", "{\"table\":" + table_json("KY", 2026) + "}"),
              "Validation error: There is already a KY tax table for 2026. Open that table and change it instead.");
    EXPECT_EQ(text("SELECT COUNT(*) FROM state_tax_tables"), "1");
    EXPECT_EQ(refused("create_state_tax_table", "{\"table\":" + table_json("K1", 2026) + "}"),
              "Validation error: Choose the state (two letters, e.g. TX).");
    std::string missing = table_json("TX", 2026);
    // The 34 characters are the comma, the quoted key, the colon and the 0. A change to how
    // table_json writes this field must change the count too.
    missing.replace(missing.find(",\"minimum_withholding_threshold\":0"), 34, "");
    EXPECT_EQ(refused("create_state_tax_table", "{\"table\":" + missing + "}"),
              "invalid args `table` for command `create_state_tax_table`: missing field `minimum_withholding_threshold`");
    std::string no_active = table_json("TX", 2026);
    // Here 17 characters go, from the comma through true.
    no_active.replace(no_active.find(",\"is_active\":true"), 17, "");
    EXPECT_NE(refused("create_state_tax_table", "{\"table\":" + no_active + "}").find("missing field `is_active`"),
              std::string::npos);
    // The appended tax_type comes after the valid one and wins, so the refusal is about
    // "Bracketed".
    EXPECT_NE(refused("create_state_tax_table", "{\"table\":" + table_json("TX", 2026, ",\"tax_type\":\"Bracketed\"") +
                                                    "}")
                  .find("unknown variant `Bracketed`"),
              std::string::npos);

    // Brackets: the list files under tableId, a repeated order keeps the old list.
    ok("save_state_tax_brackets",
       "{\"tableId\":" + id +
           ",\"brackets\":[{\"state_tax_table_id\":999,\"filing_status\":\"single\",\"threshold\":0,\"rate\":0.02,"
           "\"base_tax\":0,\"bracket_order\":1},{\"state_tax_table_id\":999,\"filing_status\":"
           "\"married_filing_jointly\",\"threshold\":0,\"rate\":0.03,\"base_tax\":0,\"bracket_order\":1}]}");
    // The single bracket was sent first but married_filing_jointly comes back first, so the reply
    // doesn't follow the order of sending.
    const std::string brackets = ok("get_state_tax_brackets", "{\"tableId\":" + id + "}");
    EXPECT_LT(brackets.find("married_filing_jointly"), brackets.find("\"single\""));
    // Both rows were sent with table id 999 and are still found under the real id.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_brackets WHERE state_tax_table_id = " + id), 2);
    // Order 1 was accepted twice above because the filing statuses differed. Here it appears twice
    // for single, which is a conflict.
    EXPECT_EQ(refused("save_state_tax_brackets",
                      "{\"tableId\":" + id +
                          ",\"brackets\":[{\"state_tax_table_id\":1,\"filing_status\":\"single\",\"threshold\":0,"
                          "\"rate\":0.05,\"base_tax\":0,\"bracket_order\":1},{\"state_tax_table_id\":1,"
                          "\"filing_status\":\"single\",\"threshold\":9,\"rate\":0.06,\"base_tax\":0,"
                          "\"bracket_order\":1}]}")
                  .rfind("Validation error: Another record already holds the same values.", 0),
              0u);
    // The old 0.02 bracket is still there, so the refused save did not clear the list it was meant
    // to replace.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_brackets WHERE state_tax_table_id = " + id + " AND rate = 0.02"), 1);
    const std::string single = ok("get_state_tax_brackets_by_status", "{\"tableId\":" + id + ",\"filingStatus\":\"single\"}");
    EXPECT_NE(single.find("\"rate\":0.02"), std::string::npos);
    EXPECT_EQ(single.find("married"), std::string::npos);

    // Update keeps created_at, overwrites is_active; an unknown id answers null.
    company.exec("UPDATE state_tax_tables SET created_at = '2020-01-01 00:00:00', updated_at = '2020-01-01 00:00:00'");
    // The dates were set back to 2020 because an update within the same second as the creation
    // could leave both times equal. The table is sent with is_active twice, and the false at the
    // end counts.
    EXPECT_EQ(ok("update_state_tax_table",
                 "{\"table\":" + table_json("KY", 2026, ",\"id\":" + id + ",\"is_active\":false") + "}"),
              "null");
    // The 1 says that updated_at moved past created_at, and the 0 is the new is_active.
    EXPECT_EQ(text("SELECT created_at || ' ' || (updated_at > created_at) || ' ' || is_active FROM state_tax_tables"),
              "2020-01-01 00:00:00 1 0");
    // Unlike deletion, which refuses an id it can't find, an update of unknown id 777 answers
    // null.
    EXPECT_EQ(ok("update_state_tax_table", "{\"table\":" + table_json("KY", 2026, ",\"id\":777") + "}"), "null");
    EXPECT_EQ(ok("delete_state_tax_table", "{\"id\":" + id + "}"), "null");
    // The brackets go with their table.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_brackets"), 0);
    EXPECT_EQ(refused("delete_state_tax_table", "{\"id\":" + id + "}"), "Not found: State tax table " + id + " not found");
}

TEST_F(StateTaxTableCommands, ActiveTableIsTheNewestActiveYear) {
    ok("create_state_tax_table", "{\"table\":" + table_json("OH", 2025) + "}");
    ok("create_state_tax_table", "{\"table\":" + table_json("OH", 2026) + "}");
    // Both years are active, so the newer one wins. The code is trimmed and upper-cased here as
    // well.
    EXPECT_NE(ok("get_active_state_tax_table", "{\"stateCode\":\"oh \"}").find("\"tax_year\":2026"), std::string::npos);
    company.exec("UPDATE state_tax_tables SET is_active = 0 WHERE tax_year = 2026");
    // With 2026 switched off the lookup falls back to 2025, and with both off it answers null.
    EXPECT_NE(ok("get_active_state_tax_table", "{\"stateCode\":\"OH\"}").find("\"tax_year\":2025"), std::string::npos);
    company.exec("UPDATE state_tax_tables SET is_active = 0");
    EXPECT_EQ(ok("get_active_state_tax_table", "{\"stateCode\":\"OH\"}"), "null");
    // The list of states ignores is_active, and two tables for Ohio give one entry.
    EXPECT_EQ(ok("get_states_with_tax_tables"), "[\"OH\"]");
    // Stored kinds read leniently.
    company.exec("UPDATE state_tax_tables SET tax_type = 'Bracketed' WHERE tax_year = 2025;"
                 "UPDATE state_tax_tables SET tax_type = 'graduated' WHERE tax_year = 2026");
    const std::string all = ok("get_state_tax_tables");
    // A stored 'Bracketed' is read as bracketed and the unknown 'graduated' as flat_rate, although
    // create refuses such a spelling. The newer year is listed first.
    EXPECT_LT(all.find("\"tax_year\":2026,\"tax_type\":\"flat_rate\""), all.find("\"tax_year\":2025,\"tax_type\":\"bracketed\""));
}

TEST_F(StateTaxTableCommands, UpsertKeepsIdAndBrackets) {
    // Through the import path: the second import of a state and year keeps the id.
    ok("create_state_tax_table", "{\"table\":" + table_json("KY", 2026) + "}");
    const auto id = scalar("SELECT id FROM state_tax_tables");
    // This bracket is the witness for the import below, which brings no rows of its own.
    company.exec("INSERT INTO state_tax_brackets (state_tax_table_id, filing_status, threshold, rate, base_tax, "
                 "bracket_order) VALUES (" + std::to_string(id) + ", 'single', 0, 0.01, 0, 1)");
    const std::string reply = ok("import_state_tax_table",
                                 "{\"parsed\":{\"state_code\":\"ky\",\"tax_year\":2026,\"tax_type\":\"flat_rate\","
                                 "\"flat_rate\":0.04,\"standard_deduction\":3360,\"rows\":[],\"errors\":[],"
                                 "\"warnings\":[\"w\"]}}");
    // The id in the reply is the one from before the import, and zero imported brackets is still a
    // success.
    EXPECT_EQ(reply, "{\"success\":true,\"state_code\":\"KY\",\"tax_year\":2026,\"table_id\":" + std::to_string(id) +
                         ",\"brackets_imported\":0,\"errors\":[],\"warnings\":[\"w\"]}");
    // An import with an empty row list leaves the stored brackets alone.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_brackets"), 1);
    // The single deduction figure of 3360 also fills the head of household column. COALESCE is
    // needed because joining with a NULL note would make the whole text NULL.
    EXPECT_EQ(text("SELECT flat_rate || ' ' || standard_deduction_head_of_household || ' ' || COALESCE(notes, '-') "
                   "FROM state_tax_tables"),
              "0.04 3360.0 -");
}

// Every lookup and file read by state and year names one of the states and a
// year the program has tables for, before anything is read: the words are
// the service's, the same for each command.
TEST_F(StateTaxTableCommands, LookupsAndFileReadsNameARealStateAndYear) {
    const std::string state = "Validation error: State code must be the two-letter code of a US state (such as TX)";
    const std::string year =
        "Validation error: Tax year must be from 2000 to 2100, the years the program has tax tables for";
    struct Case {
        const char* command;
        std::string args;
        std::string refusal;
    };
    // Where both are wrong, as with "../../etc" and year 0, the state is named. The bytes [1] are
    // no real workbook or PDF, yet the refusal is about the year or state, which shows that this
    // check comes before parsing. "C A" fails because only outer spaces are trimmed.
    const Case cases[] = {
        {"get_state_tax_table", R"({"stateCode":"ZZ","taxYear":2026})", state},
        {"get_state_tax_table", R"({"stateCode":"../../etc","taxYear":0})", state},
        {"get_state_tax_table", R"({"stateCode":"CA","taxYear":0})", year},
        {"get_state_tax_table", R"({"stateCode":"CA","taxYear":2101})", year},
        {"get_active_state_tax_table", R"({"stateCode":""})", state},
        {"get_tax_years_for_state", R"({"stateCode":"C A"})", state},
        {"get_active_state_suta", R"({"stateCode":"XX"})", state},
        {"get_states_missing_suta_rate", R"({"taxYear":-1})", year},
        {"parse_state_tax_file", R"({"content":"","filename":"t.csv","stateCode":"ZZ","taxYear":2026})", state},
        {"parse_state_tax_file", R"({"content":"","filename":"t.txt","stateCode":"CA","taxYear":1999})", year},
        {"parse_state_tax_excel_bytes", R"({"bytes":[1],"stateCode":"CA","taxYear":99999})", year},
        {"parse_state_tax_pdf_bytes", R"({"bytes":[1],"stateCode":"KYY","taxYear":2026})", state},
    };
    for (const Case& c : cases) EXPECT_EQ(refused(c.command, c.args), c.refusal) << c.command << " " << c.args;
    // The accepted edges: 2100 and 2000 are valid, and spaces and lower case around a real code
    // are forgiven.
    EXPECT_EQ(ok("get_state_tax_table", R"({"stateCode":" dc ","taxYear":2100})"), "null");
    EXPECT_EQ(ok("parse_state_tax_file", R"({"content":"","filename":"t.csv","stateCode":" wy","taxYear":2000})")
                  .rfind(R"({"state_code":"WY","tax_year":2000)", 0),
              0u);
}

// A table is kept for a year the program has tables for.
TEST_F(StateTaxTableCommands, TablesAreSavedOnlyForTheTablesYears) {
    // The years on either side of the range and two far outside it. Saving uses its own wording,
    // unlike the lookups above.
    for (int year : {0, 1999, 2101, 99999})
        EXPECT_EQ(refused("create_state_tax_table", "{\"table\":" + table_json("KY", year) + "}"),
                  "Validation error: Enter the year the table is for.")
            << year;
    const std::string id = ok("create_state_tax_table", "{\"table\":" + table_json("KY", 2100) + "}");
    std::string moved = table_json("KY", 1999);
    // Position 1 is just after the opening brace, so the id becomes the first field.
    moved.insert(1, "\"id\":" + id + ",");
    EXPECT_EQ(refused("update_state_tax_table", "{\"table\":" + moved + "}"),
              "Validation error: Enter the year the table is for.");
    // A single 2100 shows that no refused create left a row and that the refused update did not
    // move the year.
    EXPECT_EQ(text("SELECT group_concat(tax_year) FROM state_tax_tables"), "2100");
}

}  // namespace
