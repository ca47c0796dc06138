// The cell readers and the account-type guess of the column-mapped import.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "services/import/mapped_documents.hpp"
#include "services/import/mapped_values.hpp"

namespace qv::imports {
namespace {

// A label often holds words of several rules, so the numbers pin the order in which keywords are
// tried as well as the keywords. "Payroll Expenses" gives 16 while "Payroll Liabilities" gives 8,
// and the upper-case label shows that case doesn't matter. The empty label gives 15, the answer
// when no keyword matches.
TEST(MappedImportValues, GuessAccountTypeTakesTheFirstKeywordInOrder) {
    const struct {
        const char* text;
        std::int64_t type;
    } cases[] = {
        {"Bank", 1},
        {"Sales Tax Payable", 8},       // "tax payable" before "payable" and "sales"
        {"Accounts Payable", 6},
        {"Long Term Loan", 9},
        {"Long-term note payable", 15}, // "payable" needs no "long"; "long term" needs the blank
        {"Other Income", 13},
        {"Interest Income", 13},
        {"Payroll Expenses", 16},
        {"Payroll Liabilities", 8},
        {"Owner's Draw", 10},
        {"Utilities", 15},
        {"", 15},
        {"COST OF GOODS SOLD", 14},
        {"Prepaid Insurance", 5},
        {"Petty cash", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(guess_account_type(c.text), c.type) << c.text;
}

// The whole text has to be the number: "5 units" isn't cut down to 5, nor "1,000" to 1. "inf" and
// "nan" are refused although common library parsers take them. The doubles can be compared exactly
// because each expected value has an exact binary form.
TEST(MappedImportValues, PlainNumbersAcceptOnlyTheUsualFloatingPointForm) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12.0}, {"+3", 3.0},         {"-2.5", -2.5},          {"1e3", 1000.0},
        {".5", 0.5},  {"1,000", std::nullopt}, {"5 units", std::nullopt}, {"+-1", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt}, {"$5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_plain_number_text(c.text), c.value) << c.text;
}

// 2147483648 is one past the largest 32-bit value and is refused, not wrapped round, while the
// smallest value still reads. That one is written as -2147483647 - 1 because 2147483648 alone
// doesn't fit an int literal. "3.0" is refused although its value is whole.
TEST(MappedImportValues, DayCountsAreWholeNumbersWithinThirtyTwoBits) {
    const struct {
        const char* text;
        std::optional<std::int32_t> days;
    } cases[] = {
        {"30", 30}, {"+30", 30}, {"-5", -5}, {"Net 30", std::nullopt}, {"3.0", std::nullopt},
        {"2147483648", std::nullopt}, {"-2147483648", -2147483647 - 1}, {"+", std::nullopt}, {"--5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_day_count(c.text), c.days) << c.text;
}

TEST(MappedImportValues, UnreadableCellsAreRefusedWithTheirLabelAndText) {
    // 2024 is a leap year, so 29 February exists and 30 February doesn't; a check of the date's
    // shape alone would let both through.
    const MappedValues row{{"a", "1,200"}, {"b", "abc"}, {"c", "(75.00)"}, {"d", "2024-02-30"}, {"e", "2024-02-29"}};
    MappedColumnMarks marks;
    // The marks are gathered before any amount is read. The number is the cell's line in the file,
    // which a refusal can quote.
    marks.add(row, 2);
    EXPECT_EQ(read_mapped_plain_number(row, "a", "Quantity on hand").error().message(),
              "the Quantity on hand \"1,200\" can't be read as a number");
    EXPECT_EQ(read_mapped_money(row, "b", "Sales price", marks).error().message(),
              "the Sales price \"abc\" can't be read as a number");
    // Parentheses mark a negative, as in every reader.
    EXPECT_EQ(read_mapped_money(row, "c", "Amount", marks).value(), -75.0);
    // The plain number reader above refuses this same cell for having a comma at all; the money
    // reader refuses it because it has two possible values.
    EXPECT_EQ(read_mapped_money(row, "a", "Amount", marks).error().message(),
              "the Amount \"1,200\" could be 1200 (a comma between thousands) or 1.2 (a decimal comma), and no other "
              "amount in its column shows which mark the file uses; write it with its decimals (1,234.00 or 1.234,00)");
    // With both marks in one cell the last one is the decimal mark, so the cell needs no help from
    // its column.
    EXPECT_EQ(read_mapped_money(MappedValues{{"f", "1.234,56"}}, "f", "Amount", marks).value(), 1234.56);
    // A field the row doesn't have is a success without a value, not an error.
    EXPECT_EQ(read_mapped_money(row, "missing", "Amount", marks).value(), std::nullopt);
    EXPECT_EQ(read_mapped_date(row, "d", "Bill date").error().message(),
              "the Bill date \"2024-02-30\" isn't a date in YYYY-MM-DD form");
    EXPECT_EQ(read_mapped_date(row, "e", "Bill date").value(), "2024-02-29");
}

// Every money field's column decides its mark over the file: "1,200" reads
// by the mark another cell of its column shows; a column that shows both is
// refused, named by its label.
TEST(MappedImportValues, EachMoneyColumnDecidesItsMarkOverTheFile) {
    for (const std::string_view field : kMappedMoneyFields) {
        const std::string f(field);
        const struct {
            const char* other;  // another cell of the column
            std::optional<double> reads;
        } cases[] = {{"12.50", 1200.0}, {"8,78", 1.2}, {"7", std::nullopt}};
        // "12.50" shows a decimal point, so the comma in "1,200" separates thousands and gives
        // 1200. "8,78" has two digits after its comma, which makes it a decimal comma and gives
        // 1.2. "7" shows no mark, so the cell stays undecided and is refused.
        for (const auto& c : cases) {
            MappedColumnMarks marks;
            // The name cells, "1,5" here and "3.25" in the next row, show opposite marks. They
            // must not influence the money column.
            const MappedValues two_ways{{f, "1,200"}, {"name", "1,5"}};
            marks.add(two_ways, 2);
            marks.add(MappedValues{{f, c.other}, {"name", "3.25"}}, 3);
            const auto read = read_mapped_money(two_ways, f, "Price", marks);
            if (c.reads) {
                ASSERT_TRUE(read) << f << " " << c.other;
                EXPECT_EQ(*read, c.reads) << f << " " << c.other;
            } else {
                EXPECT_FALSE(read) << f << " " << c.other;
            }
        }
        MappedColumnMarks mixed;
        mixed.add(MappedValues{{f, "1,200.50"}}, 2);
        mixed.add(MappedValues{{f, "8,78"}}, 4);
        // Even "5", which has the same value under either mark, is refused once its column is
        // mixed.
        EXPECT_EQ(read_mapped_money(MappedValues{{f, "5"}}, f, "Price", mixed).error().message(),
                  "the Price column writes its amounts with both decimal marks: \"1,200.50\" on line 2 has a decimal "
                  "point and \"8,78\" on line 4 a decimal comma; write every amount of the column with the same "
                  "decimal mark")
            << f;
    }
}

// The inner message loses its own full stop before the closing sentence is joined on. A validation
// error gives its bare message, while another kind keeps its prefix, as in "Not found: ".
TEST(MappedImportValues, RefusalNamesTheLineWithoutASecondFullStop) {
    EXPECT_EQ(format_app_error(mapped_import_refusal(3, AppError::validation("Customer name is required"))),
              "Validation error: Line 3: Customer name is required. Nothing was imported.");
    EXPECT_EQ(format_app_error(mapped_import_refusal(7, AppError::validation("Use a date."))),
              "Validation error: Line 7: Use a date. Nothing was imported.");
    EXPECT_EQ(format_app_error(mapped_import_refusal(2, AppError::not_found("Customer 9 not found"))),
              "Validation error: Line 2: Not found: Customer 9 not found. Nothing was imported.");
}

// The bar stays when a part is empty. The Bills row holds only invoice fields, which aren't read
// for a bill, so both of its parts are empty and the key is "|".
TEST(MappedImportValues, DocumentKeyIsTheNumberElsePartyAndDate) {
    EXPECT_EQ(document_group_key(MappedDocumentKind::Invoices, {{"invoice_number", "INV-1"}, {"customer_name", "A"}}),
              "INV-1");
    EXPECT_EQ(document_group_key(MappedDocumentKind::Invoices,
                                 {{"customer_name", "Acme"}, {"invoice_date", "2024-03-01"}}),
              "Acme|2024-03-01");
    EXPECT_EQ(document_group_key(MappedDocumentKind::Bills, {{"invoice_number", "INV-1"}, {"customer_name", "A"}}),
              "|");
    EXPECT_EQ(document_group_key(MappedDocumentKind::Estimates, {{"estimate_date", "2024-01-02"}}), "|2024-01-02");
}

}  // namespace
}  // namespace qv::imports
