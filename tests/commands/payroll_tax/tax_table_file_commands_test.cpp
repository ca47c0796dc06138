/*
 * Exercises reading state tax tables from files, importing the parsed result, the templates and
 * the built-in default tables. Parsing returns a JSON object with rows, errors and warnings, and
 * the import command takes that same object, so the template test can feed one straight into the
 * other. Imports write a table row for a state and year plus its brackets, and a repeat overwrites
 * instead of adding. Temporary triggers force failures midway to show that a failed import leaves
 * nothing half done.
 */
#include <gtest/gtest.h>

#include "db/plain_refusals.hpp"
#include "commands/payroll_tax/payroll_tax_support.hpp"
#include "support/tax_file_fixtures.hpp"
#include "util/base64.hpp"

using qv::test::PayrollTaxCommands;

namespace {

class TaxTableFileCommands : public PayrollTaxCommands {
protected:
    // Puts the outcome in front of the body, so one string comparison covers both. `content` is
    // pasted in as it is and must already be escaped for JSON. The state is sent in small letters
    // on purpose: replies should say KY.
    std::string parse(const std::string& content, const std::string& name) {
        auto r = call("parse_state_tax_file", "{\"content\":\"" + content + "\",\"filename\":\"" + name +
                                                   "\",\"stateCode\":\"ky\",\"taxYear\":2026}");
        return (r.ok ? "ok " : "refused ") + r.body;
    }
};

TEST_F(TaxTableFileCommands, FileNamesAndBase64) {
    const std::string kUnsupported = "refused Unsupported file format. Please use CSV, XLSX, XLS, ODS, or PDF.";
    // The extension is matched without regard to case, and an empty CSV still parses. rfind with
    // position 0 is a starts-with test.
    EXPECT_EQ(parse("", "RATES.CSV").rfind("ok {\"state_code\":\"KY\",\"tax_year\":2026,\"tax_type\":null", 0), 0u);
    EXPECT_EQ(parse("x", "rates.txt"), kUnsupported);
    EXPECT_EQ(parse("x", "a.c"), kUnsupported);
    // A blank inside the base64 text is refused, unlike the line break tried further down.
    EXPECT_EQ(parse("QUJD REVG", "table.pdf"), "refused Invalid file data: Invalid base64 character");
    const std::string xlsx = qv::util::base64_encode(
        qv::test::make_xlsx({{"flat rate"}, {"rate", "=0.035"}, {"deduction", "=3360"}, {"x"}}));
    // The doubled backslashes leave a JSON escape in the request, so the decoder receives a real
    // line break after 40 characters and has to skip it.
    const std::string split = xlsx.substr(0, 40) + "\\r\\n" + xlsx.substr(40);
    EXPECT_NE(parse(split, "Table.XLSX").find("\"flat_rate\":0.035,\"standard_deduction\":3360.0"), std::string::npos);
    std::string bytes = "[";
    // Each byte is followed by a comma, and the last comma is then overwritten with the bracket:
    // "[80,75," becomes "[80,75]". This relies on the file having at least one byte.
    for (std::uint8_t b : qv::test::make_ods({{"flat"}, {"rate", "=0.05"}})) bytes += std::to_string(b) + ",";
    bytes.back() = ']';
    EXPECT_NE(ok("parse_state_tax_excel_bytes", "{\"bytes\":" + bytes + ",\"stateCode\":\"oh\",\"taxYear\":2026}")
                  .find("\"flat_rate\":0.05"),
              std::string::npos);
    // Three bytes that are no PDF do not make the command fail; the problem is reported inside a
    // successful reply.
    EXPECT_NE(ok("parse_state_tax_pdf_bytes", "{\"bytes\":[1,2,3],\"stateCode\":\"oh\",\"taxYear\":2026}")
                  .find("Could not extract text from PDF: "),
              std::string::npos);
}

TEST_F(TaxTableFileCommands, ImportNumbersEachStatusAndReplacesBrackets) {
    // A row without a filing status takes the one above it, so the 10000 row becomes single:2. The
    // "Table C" row has no rate and is not imported, but its status still carries down, which
    // makes the last row table_c:1. Five rows therefore give four brackets.
    const std::string parsed =
        "{\"parsed\":{\"state_code\":\"ky\",\"tax_year\":null,\"tax_type\":\"bracketed\",\"rows\":["
        "{\"filing_status\":\"Single\",\"min_income\":0,\"rate\":0.02},{\"min_income\":10000,\"rate\":0.04},"
        "{\"filing_status\":\"Married Filing Jointly\",\"min_income\":0,\"rate\":0.02},"
        "{\"filing_status\":\"Table C\",\"min_income\":5},{\"min_income\":6,\"rate\":0.05}],"
        "\"errors\":[],\"warnings\":[]}}";
    const std::string first = ok("import_state_tax_table", parsed);
    EXPECT_NE(first.find("\"success\":true,\"state_code\":\"KY\",\"tax_year\":2026"), std::string::npos);
    EXPECT_NE(first.find("\"brackets_imported\":4"), std::string::npos);
    EXPECT_EQ(text("SELECT group_concat(filing_status || ':' || bracket_order) FROM (SELECT * FROM state_tax_brackets "
                   "ORDER BY id)"),
              "single:1,single:2,married_filing_jointly:1,table_c:1");
    const std::string again = ok("import_state_tax_table", parsed);
    EXPECT_EQ(first, again);  // same table_id
    // Still 4 and not 8: the second import replaces the brackets of the same table.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_brackets"), 4);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables"), 1);

    // Errors carried over from parsing stop the import, though the command itself succeeds and
    // reports success false. The usable row is ignored and no TX table is created.
    EXPECT_EQ(ok("import_state_tax_table", "{\"parsed\":{\"state_code\":\"TX\",\"rows\":[{\"rate\":0.1}],"
                                           "\"errors\":[\"Empty file\"],\"warnings\":[]}}"),
              "{\"success\":false,\"state_code\":\"TX\",\"tax_year\":2026,\"table_id\":null,\"brackets_imported\":0,"
              "\"errors\":[\"Empty file\"],\"warnings\":[]}");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables"), 1);
    EXPECT_EQ(refused("import_state_tax_table", "{\"parsed\":{\"state_code\":\"\",\"rows\":[],\"errors\":[],\"warnings\":[]}}"),
              "Validation error: State code is required");
    EXPECT_NE(refused("import_state_tax_table", "{\"parsed\":{\"state_code\":\"TX\",\"errors\":[],\"warnings\":[]}}")
                  .find("missing field `rows`"),
              std::string::npos);
    // A failing bracket write keeps the table as it was.
    company.exec("CREATE TEMP TRIGGER no_brackets BEFORE INSERT ON state_tax_brackets BEGIN SELECT RAISE(ABORT, 'x'); END");
    EXPECT_EQ(refused("import_state_tax_table",
                      "{\"parsed\":{\"state_code\":\"NM\",\"tax_type\":\"bracketed\",\"rows\":[{\"rate\":0.1}],"
                      "\"errors\":[],\"warnings\":[]}}"),
              qv::db::kBooksFaultText);
    // The table row and its brackets are written as one unit, so the bracket failure takes the new
    // NM row with it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM state_tax_tables WHERE state_code = 'NM'"), 0);
}

TEST_F(TaxTableFileCommands, TemplatesImportAsTheirOwnType) {
    for (const char* type : {"no_tax", "flat_rate", "BRACKETED", "federal_percentage"}) {
        const std::string tmpl = ok("get_tax_table_template", std::string("{\"taxType\":\"") + type + "\"}");
        const std::string content = tmpl.substr(1, tmpl.size() - 2);  // JSON string body, escapes kept
        // Drops the leading "ok " so that the bare JSON can be placed in the import request.
        const std::string parsed = parse(content, "t.csv").substr(3);
        const std::string reply = ok("import_state_tax_table", "{\"parsed\":" + parsed + "}");
        EXPECT_NE(reply.find("\"success\":true"), std::string::npos) << type << reply;
    }
    // The four imports go to the same KY 2026 table, so the type of the last one is what remains.
    EXPECT_EQ(text("SELECT tax_type FROM state_tax_tables"), "federal_percentage");
    // An unknown type gets the same template as an empty one instead of a refusal.
    EXPECT_EQ(ok("get_tax_table_template", "{\"taxType\":\"xyz\"}"), ok("get_tax_table_template", "{\"taxType\":\"\"}"));
}

TEST_F(TaxTableFileCommands, DefaultTablesOverwriteTheSameRows) {
    const std::string labels = ok("import_default_state_tables");
    EXPECT_EQ(labels, "[\"KY 2026\",\"AK 2026\",\"FL 2026\",\"NV 2026\",\"SD 2026\",\"TX 2026\",\"WA 2026\",\"WY 2026\","
                      "\"TN 2026\",\"NH 2026\"]");
    const std::string ids = text("SELECT group_concat(id) FROM state_tax_tables");
    EXPECT_EQ(ok("import_default_state_tables"), labels);
    // Unchanged ids show that the rows are updated in place, not deleted and inserted again.
    EXPECT_EQ(text("SELECT group_concat(id) FROM state_tax_tables"), ids);
    EXPECT_EQ(text("SELECT notes FROM state_tax_tables WHERE state_code = 'TN'"), "TN - No state income tax");
    company.exec("CREATE TEMP TRIGGER no_nh BEFORE UPDATE ON state_tax_tables WHEN NEW.state_code = 'NH' "
                 "BEGIN SELECT RAISE(ABORT, 'nh'); END;"
                 "UPDATE state_tax_tables SET notes = 'mine' WHERE state_code = 'KY'");
    // NH is last in the list and KY first, so KY has already been rewritten when the trigger
    // fires. Finding "mine" there afterwards shows that the whole batch is rolled back.
    EXPECT_EQ(refused("import_default_state_tables"), qv::db::kBooksFaultText);
    EXPECT_EQ(text("SELECT notes FROM state_tax_tables WHERE state_code = 'KY'"), "mine");
}

}  // namespace
