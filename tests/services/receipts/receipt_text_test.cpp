// The receipt text parsers: amounts in a line, the total by keyword, dates
// in three forms and the vendor line. Tables of cases, each named when it
// fails.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/receipts/receipt_text.hpp"

namespace qv::receipts {
namespace {

struct ReceiptAmountCase {
    const char* text;
    std::optional<double> amount;
};

TEST(ReceiptTextParsers, AmountInLineNeedsAPointThreeCharactersAndARange) {
    const std::vector<ReceiptAmountCase> cases = {
        {"12", std::nullopt},           {".50", std::nullopt},       {"0.00", std::nullopt},
        {"1000000.00", std::nullopt},   {"5.5", 5.5},                {"$ 1,234.56", 1234.56},
        {"-12.50", -12.5},              {"999999.99", 999999.99},    {"Qty 2 @ 3.25", 3.25},
        {"$", std::nullopt},            {"12.34.56 7.00", 12.34},    {"x 1. 2", std::nullopt},
        {"Total: $  9.99 USD", 9.99},   {"", std::nullopt},          {"TOTAL\xff 4.20", 4.2},
    };
    for (const auto& c : cases) {
        const auto got = amount_in_line(c.text);
        ASSERT_EQ(got.has_value(), c.amount.has_value()) << "'" << c.text << "'";
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.amount) << "'" << c.text << "'";
        }
    }
}

TEST(ReceiptTextParsers, TotalFollowsKeywordOrderThenTheLargestAmount) {
    const std::vector<ReceiptAmountCase> cases = {
        {"Subtotal 10.00\nTax 0.80\nGrand Total 10.80\nTotal 99.00", 10.80},
        {"Total 10.80\nSubtotal 10.00", 10.80},
        {"Subtotal 10.00\nTotal 10.80", 10.00},  // "total " also matches inside "subtotal "
        {"Coffee 3.50\nLunch 12.00\nTip 7.25", 12.00},
        {"AMOUNT DUE\r\nBalance due $4.50\r\n", 4.50},  // the keyword line without an amount is passed over
        {"TOTAL: 8.00\nTotal due 9.00", 9.00},
        {"no amounts here\n12 items", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parse_receipt_amount(c.text);
        ASSERT_EQ(got.has_value(), c.amount.has_value()) << "'" << c.text << "'";
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.amount) << "'" << c.text << "'";
        }
    }
}

struct ReceiptTextCase {
    const char* text;
    std::optional<std::string> expected;
};

TEST(ReceiptTextParsers, DatesInSlashDashAndMonthNameForms) {
    const std::vector<ReceiptTextCase> cases = {
        {"Date: 1/5/24", "2024-01-05"},
        {"12-31-99", "2099-12-31"},
        {"15/01/2024", std::nullopt},
        {"2024-01-15", std::nullopt},
        {"Jan 15, 2024", "2024-01-15"},
        {"15 Jan 2024", std::nullopt},
        {"Summary 12 2023", "2023-03-12"},
        {"02/30/2024", "2024-02-30"},  // the day is not checked against the month
        {"1/5/1999", std::nullopt},
        {"99999999999/1/2024 then 3/4/2025", "2025-03-04"},
        {"ACME\nno date\n  07/04/2026 10:15  \n08/01/2026", "2026-07-04"},
        {"DECEMBER 3 2025", "2025-12-03"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_receipt_date(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(ReceiptTextParsers, VendorIsTheFirstLineOfMostlyLetters) {
    const std::vector<ReceiptTextCase> cases = {
        {"|| ACME MARKET ||\nTOTAL 1.00", "ACME MARKET"},
        {"12/01/2024 14:32\nCorner Cafe", "Corner Cafe"},
        {"ab\nAB12\nabc1", "abc1"},    // too short; exactly half letters; then 3 of 4
        {"a|b\nMain St Deli", "Main St Deli"},  // "ab" is too short once the bar goes
        {"  \t  \n\r\nZürich Bäckerei\r\n", "Zürich Bäckerei"},
        {"123\n$$$\n", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_receipt_vendor(c.text), c.expected) << "'" << c.text << "'";
    }
}

}  // namespace
}  // namespace qv::receipts
