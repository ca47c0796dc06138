/*
 * Checks how amounts typed in different national styles are read. Each text becomes a number, a
 * pair of possible numbers or unreadable, and a number may also show which decimal mark it uses. A
 * vote over a column's cells then settles the ones that read two ways, or reports that the column
 * mixes both marks. The helper reading() turns a result into one string, so that a table row can
 * check value and mark together.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "util/written_amounts.hpp"

using qv::util::DecimalMark;
using qv::util::DecimalMarkVote;
using qv::util::read_written_amount;
using qv::util::WrittenAmount;

namespace {

// "12.5 point", "12.5", "two ways 1234 1.234", "unreadable".
std::string reading(const WrittenAmount& a) {
    // With 17 significant digits two different doubles cannot print alike, so the comparison is
    // exact. That is why 8.78 appears as 8.7799999999999994 in the table.
    char buf[96];
    switch (a.reading) {
        case WrittenAmount::Reading::Number:
            std::snprintf(buf, sizeof buf, "%.17g%s", a.value,
                          !a.shows ? "" : *a.shows == DecimalMark::Point ? " point" : " comma");
            return buf;
        case WrittenAmount::Reading::TwoWays:
            std::snprintf(buf, sizeof buf, "two ways %.17g %.17g", a.with_point, a.with_comma);
            return buf;
        case WrittenAmount::Reading::Unreadable: return "unreadable";
    }
    // Reached only if the reading holds none of the listed values.
    return {};
}

}  // namespace

// Each written form alone: what it reads as, and the decimal mark it shows
// beyond doubt; the forms that read two ways say both.
TEST(WrittenAmounts, FormsOfOtherCountriesAndPrograms) {
    // One mark followed by exactly three digits is the doubtful case: "1.250" may be 1.25 or 1250.
    // "0.250" and "1234.567" are not in doubt, since a thousands group does not follow a lone zero
    // or four digits. A mark that repeats must separate thousands, so "1.234.567" shows a decimal
    // comma without having one. Groups parted by blanks, as in "1 234", show no mark.
    const std::pair<const char*, const char*> cases[] = {
        {"-8,78", "-8.7799999999999994 comma"},
        {"-7,08", "-7.0800000000000001 comma"},
        {"-1234,56", "-1234.5599999999999 comma"},
        {"1.234,56", "1234.5599999999999 comma"},
        {"1 234,56", "1234.5599999999999 comma"},
        {"1\xC2\xA0" "234,56", "1234.5599999999999 comma"},     // no-break space
        {"1\xE2\x80\xAF" "234,56", "1234.5599999999999 comma"},  // narrow no-break space
        {"1.234.567", "1234567 comma"},
        {"0,123", "0.123 comma"},
        {"1234,567", "1234.567 comma"},
        {",50", "0.5 comma"},
        {"1,234.56", "1234.5599999999999 point"},
        {"1,234,567", "1234567 point"},
        {"12.50", "12.5 point"},
        {"1'234.50", "1234.5 point"},
        {"$1,234.50", "1234.5 point"},
        {"\xE2\x82\xAC 12,50", "12.5 comma"},
        {"(12.50)", "-12.5 point"},
        {"12.50-", "-12.5 point"},
        {"8,78-", "-8.7799999999999994 comma"},
        {"(1.234,56)", "-1234.5599999999999 comma"},
        {"\xE2\x88\x92" "5", "-5"},
        {"+7", "7"},
        {"1 234", "1234"},
        {"123", "123"},
        {"007", "7"},
        {"3.25", "3.25 point"},
        {"-3.25", "-3.25 point"},
        {"0.250", "0.25 point"},
        {"1234.567", "1234.567 point"},
        {"12.3456", "12.345599999999999 point"},
        {"1.250", "two ways 1.25 1250"},
        {"999.001", "two ways 999.00099999999998 999001"},
        {"-0", "-0"},
        {"1.2.3", "unreadable"},
        {"1e2", "100"},
        {"5.", "5 point"},
        {"1,234", "two ways 1234 1.234"},
        {"-1.234", "two ways -1.234 -1234"},
        {"12,345,6", "unreadable"},
        {"1,23,456", "unreadable"},
        {"1.234.56", "unreadable"},
        {"1.234,567.8", "unreadable"},
        {"12 34", "unreadable"},
        {"abc", "unreadable"},
        {"1O.00", "unreadable"},
        {"-", "unreadable"},
        {"-5-", "unreadable"},
        {"1,2e3", "unreadable"},
        {"10000000000000", "10000000000000"},
        {"inf", "unreadable"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(reading(read_written_amount(text)), want) << text;
    // A currency sign with blanks but no digits counts as blank.
    EXPECT_TRUE(read_written_amount("  $ ").blank);
}

// A column's cells decide what its two-way cells are; a column showing both
// marks, or none, decides nothing.
TEST(WrittenAmounts, ColumnDecidesTheTwoWayCells) {
    const auto mark_of = [](std::initializer_list<const char*> cells) {
        DecimalMarkVote vote;
        std::size_t line = 1;
        for (const char* c : cells) vote.add(c, read_written_amount(c), ++line);
        return vote.mark();
    };
    // "1,234" reads two ways and so decides nothing; "-8,78" alone makes the column a comma
    // column. In the fourth call the two cells show different marks, and no mark wins.
    EXPECT_EQ(mark_of({"1,234", "-8,78"}), DecimalMark::Comma);
    EXPECT_EQ(mark_of({"1,234", "12.50"}), DecimalMark::Point);
    EXPECT_EQ(mark_of({"1,234", "100"}), std::nullopt);
    EXPECT_EQ(mark_of({"1,234.00", "-8,78"}), std::nullopt);
    DecimalMarkVote mixed;
    for (const auto& [line, text] : {std::pair{2, "100"}, {3, " -8,78 "}, {4, "1,234.00"}, {5, "2.5"}, {6, "1,5"}})
        mixed.add(text, read_written_amount(text), line);
    EXPECT_TRUE(mixed.mixed());
    EXPECT_EQ(mixed.mixed_words("the \"Amount\" column"),
              "the \"Amount\" column writes its amounts with both decimal marks: \"1,234.00\" on line 4 has a "
              "decimal point and \"-8,78\" on line 3 a decimal comma");
    // Without votes there is no conflict, and the words are empty.
    EXPECT_EQ(DecimalMarkVote{}.mixed_words("x"), "");
    // A given mark settles only a text that reads two ways. "-8,78" shows its own comma, so it
    // stays -8.78 although a point was given.
    EXPECT_EQ(reading(read_written_amount("1,234", DecimalMark::Comma)), "1.234");
    EXPECT_EQ(reading(read_written_amount("1,234", DecimalMark::Point)), "1234");
    EXPECT_EQ(reading(read_written_amount("-8,78", DecimalMark::Point)), "-8.7799999999999994 comma");
    // The decimal-point reading comes first in both messages, so 1234 leads for "1,234" and 1.234
    // leads for "1.234".
    EXPECT_EQ(qv::util::two_readings_words(" 1,234 ", read_written_amount("1,234")),
              "\"1,234\" could be 1234 (a comma between thousands) or 1.234 (a decimal comma)");
    EXPECT_EQ(qv::util::two_readings_words("1.234", read_written_amount("1.234")),
              "\"1.234\" could be 1.234 (a decimal point) or 1234 (a point between thousands)");
}
