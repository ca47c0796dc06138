/*
 * Checks how the parts of a posting's description are joined into one line. Each row of a table
 * gives the parts and the text expected, and a second test passes its own separator in place of
 * the default " - ".
 */
#include "util/posting_description.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using qv::util::posting_description;

// A part that is empty or only white space drops out together with its separator, wherever it
// stands, and the kept parts lose white space at their ends. So "Check #1042", "", "Prepayment
// VP-0003" has one separator, not two.
TEST(PostingDescription, NamesEachPartAndLeavesNoSeparatorHanging) {
    struct Case {
        std::vector<std::string_view> parts;
        std::string expected;
    };
    // Built with three parts at most, as postings give them.
    const std::vector<Case> cases = {
        {{"Bill BILL-0010", "Harbor Flour Co"}, "Bill BILL-0010 - Harbor Flour Co"},
        {{"Bill BILL-0010", ""}, "Bill BILL-0010"},
        {{"Bill V-70329-B", "   "}, "Bill V-70329-B"},
        {{"", "Harbor Flour Co"}, "Harbor Flour Co"},
        {{"Bill WA-31883", "\tFlour, 50 lb \n"}, "Bill WA-31883 - Flour, 50 lb"},
        {{"Check #1042", "", "Prepayment VP-0003"}, "Check #1042 - Prepayment VP-0003"},
        {{"", ""}, ""},
        {{"Bill Ü-1", "Müller & Söhne GmbH"}, "Bill Ü-1 - Müller & Söhne GmbH"},
    };
    // A row must hold two or three parts. Any other size goes to the else branch, which reads
    // parts[2]: one part would index past the end, and a fourth would be dropped.
    for (const auto& c : cases) {
        std::string got;
        if (c.parts.size() == 2) got = posting_description({c.parts[0], c.parts[1]});
        else got = posting_description({c.parts[0], c.parts[1], c.parts[2]});
        EXPECT_EQ(got, c.expected) << "parts: '" << c.parts[0] << "', '" << c.parts[1] << "'";
    }
}

TEST(PostingDescription, TakesTheSeparatorGiven) {
    EXPECT_EQ(posting_description({"Check #12", "Prepayment VP-1", "Mill Co"}, " — "), "Check #12 — Prepayment VP-1 — Mill Co");
    EXPECT_EQ(posting_description({"Check #12", "", "Mill Co"}, " — "), "Check #12 — Mill Co");
}

}  // namespace
