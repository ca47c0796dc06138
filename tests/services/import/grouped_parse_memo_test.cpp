// The preview's reading kept for the run: given out once, and only for the
// same text read with the same mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"
#include "services/import/grouped_import.hpp"
#include "services/import/grouped_parse_memo.hpp"

namespace qv::imports {
namespace {

// Only the grouping column varies between calls, so two specs built here differ in that one field
// and a miss between them can come from nothing else.
models::GroupedImportSpec grouped_memo_spec(const char* group_by = "Order") {
    models::GroupedImportSpec spec;
    spec.group_by = group_by;
    spec.header_fields = {{"document_number", {"Order"}, " ", false},
                          {"document_date", {"Date"}, " ", false},
                          {"customer_name", {"Customer"}, " ", false}};
    spec.line_fields = {{"description", {"Item"}, " ", false}, {"quantity", {"Qty"}, " ", false}};
    return spec;
}

// Order 1 has the first and third data rows with order 2 between them, so the kept reading holds a
// document gathered from rows that are apart.
constexpr const char* kGroupedMemoText =
    "Order,Date,Customer,Item,Qty\n1,3/7/2024,Acme,Mug,2\n2,3/7/2024,Bolt,Cup,1\n1,3/7/2024,Acme,Lid,1\n";

TEST(GroupedParseMemo, GivesTheReadingOnceForTheSameTextAndMapping) {
    const std::string text = kGroupedMemoText;
    const auto spec = grouped_memo_spec();
    const auto parse = parse_grouped_file(text, spec);
    ASSERT_TRUE(parse);
    struct Case {
        const char* name;
        std::string text;
        models::GroupedImportSpec spec;
        bool given;
    };
    // The order of the cases matters: the three misses run first and must leave the kept reading
    // in place, or "the same file" would find nothing. The last case repeats that input to show
    // that the successful take emptied the memo.
    const std::vector<Case> cases = {
        {"one byte more", text + " ", spec, false},
        {"one byte less", text.substr(0, text.size() - 1), spec, false},
        {"another grouping column", text, grouped_memo_spec("Customer"), false},
        {"the same file", text, spec, true},
        {"taken already", text, spec, false},
    };
    GroupedParseMemo memo;
    EXPECT_FALSE(memo.take(text, spec)) << "nothing kept";
    memo.keep(text, spec, *parse);
    for (const auto& c : cases) {
        const auto got = memo.take(c.text, c.spec);
        ASSERT_EQ(got.has_value(), c.given) << c.name;
        if (got) {
            // Comparing the written JSON covers the documents, their lines and the counts in one
            // check.
            EXPECT_EQ(json::write(*got), json::write(*parse)) << c.name;
        }
    }
    // The loop has emptied the memo by now. Two readings are kept in a row with no take between
    // them, so the second keep has to overwrite the first rather than be ignored.
    memo.keep("Order\n9\n", spec, *parse);
    memo.keep(text, spec, *parse);
    EXPECT_TRUE(memo.take(text, spec)) << "the last kept reading replaces the one before";
}

}  // namespace
}  // namespace qv::imports
