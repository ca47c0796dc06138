// The small text rules the importers share: headers, IIF fields and amounts,
// the column-mapping suggestion, spreadsheet cells, day counts and versions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/import/import_text.hpp"
#include "services/import/spreadsheet_cells.hpp"
#include "util/workbook.hpp"

namespace qv::imports {
namespace {

// Checks the importers' text helpers on literal input, with no database. Most cases pair a text
// with the value it must give, where an empty optional means the text is refused or absent. The
// second test adds column suggestions, cell text, day counts and version numbers.
TEST(ImportText, HeadersAndIifFields) {
    EXPECT_EQ(normalise_import_header("  Due-Date "), "duedate");
    EXPECT_EQ(normalise_import_header("Customer_Name"), "customername");
    EXPECT_EQ(normalise_import_header(" _- "), "");

    // Keys must match in case, values come back trimmed, and a value of only spaces counts as
    // absent.
    const IifRow row = {{"NAME", "  Acme "}, {"ADDR2", "Suite 4"}, {"MEMO", "  "}};
    EXPECT_EQ(iif_row_field(row, "NAME"), "Acme");
    EXPECT_EQ(iif_row_field(row, "name"), std::nullopt);
    EXPECT_EQ(iif_row_field(row, "MEMO"), std::nullopt);
    EXPECT_EQ(iif_row_field_numbered(row, "ADDR", 2), "Suite 4");

    // Parentheses negate, so ($1,234.50) gives -1234.5; the dollar sign and commas are dropped.
    // Exponents and trailing letters refuse the whole text.
    const std::vector<std::pair<std::optional<std::string>, std::optional<double>>> amounts = {
        {"($1,234.50)", -1234.5}, {"$ 12.00", 12}, {"(-5)", -5}, {"1e5", std::nullopt}, {".5", 0.5},
        {"12abc", std::nullopt},  {"--1", std::nullopt}, {" 12.00 ", 12}, {"$1,234.50", 1234.5},
        {"", std::nullopt},        {"abc", std::nullopt}, {"-", std::nullopt}, {"1.2.3", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, want] : amounts) EXPECT_EQ(parse_iif_amount(text), want) << text.value_or("(none)");

    std::optional<std::string_view> rest = std::string_view("\"\"\t\"\t\"say \"\"hi\"\"\"\tend\r\r");
    std::vector<std::string> fields;
    while (auto f = unquote_iif_field(rest)) fields.push_back(*f);
    // A lone quote stays a literal quote, doubled quotes inside a quoted field become one, and
    // carriage returns at the end are dropped.
    EXPECT_EQ(fields, (std::vector<std::string>{"", "\"", "say \"hi\"", "end"}));
}

TEST(ImportText, SuggestionsCellsDaysAndVersions) {
    const std::vector<std::string> headers = {"Name", " E-Mail ", "Phone"};
    // Runs parallel to headers: the match is found here at index 1, and the header returned is the
    // original with its spaces.
    const std::vector<std::string> normalised = {"name", "e-mail", "phone"};
    const auto m = suggest_column_mapping(normalised, headers, "E-mail", "email");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->source_index, 1u);
    EXPECT_EQ(m->source_header, " E-Mail ");
    EXPECT_EQ(m->target_field, "email");
    EXPECT_FALSE(suggest_column_mapping(normalised, headers, "mobile", "mobile"));

    util::SheetCell number{util::CellKind::Number, 0, 1.0, "", false};
    EXPECT_EQ(spreadsheet_cell_text(number), "1");
    number.number = 0.05;
    EXPECT_EQ(spreadsheet_cell_text(number), "0.05");
    EXPECT_EQ(spreadsheet_cell_text(util::SheetCell{util::CellKind::Integer, -42, 0, "", false}), "-42");
    // The date's serial number isn't used as text; with its text empty, the cell reads as empty.
    EXPECT_EQ(spreadsheet_cell_text(util::SheetCell{util::CellKind::DateTime, 0, 45000.5, "", false}), "");
    EXPECT_EQ(spreadsheet_cell_text(util::SheetCell{}), "");

    // One sign at most and no fraction; the last value exceeds 32 bits and is refused rather than
    // cut down.
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> days = {
        {" 30 ", 30}, {"+7", 7}, {"-3", -3}, {"7.5", std::nullopt}, {"x", std::nullopt},
        {"", std::nullopt}, {"+-7", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& [text, want] : days) EXPECT_EQ(parse_day_count(text), want) << text;

    EXPECT_EQ(version_components("2.10.0-beta"), (std::vector<std::uint64_t>{2, 10, 0}));
    EXPECT_EQ(version_components("1..3"), (std::vector<std::uint64_t>{1, 0, 3}));
    // A component too large for 64 bits counts as 0, and the ones after it are still read.
    EXPECT_EQ(version_components("99999999999999999999999.1"), (std::vector<std::uint64_t>{0, 1}));
}

}  // namespace
}  // namespace qv::imports
