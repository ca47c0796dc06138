// A nonprofit's statements in its own words: the year's change, the cash
// flow's first line and the comparative sheet's third section, beside the same
// books kept by a business.
#include <gtest/gtest.h>

#include <string>

#include "services/reports/balance_sheet.hpp"
#include "services/reports/cash_flow.hpp"
#include "services/reports/comparative_statements.hpp"
#include "support/statement_books.hpp"

using namespace qv;

// Posts a single receipt of 400 and runs it through the balance sheet, the cash flow and the
// comparative sheet, once per entity type. The books are rebuilt on each pass, so the entity type
// is the only input that differs. The amounts must stay at 400 while the wording moves, which
// separates a change of label from a change in the arithmetic.
TEST(NonprofitStatements, TheComputedLinesSpeakTheCompanysWords) {
    struct Case {
        const char* entity;
        const char* year_line;
        const char* flow_line;
        const char* section;
    };
    for (const Case& c : {Case{"llc", "Current Year Earnings", "Net Income", "Equity"},
                          Case{"nonprofit", "Current Year Change in Net Assets", "Change in Net Assets", "Net Assets"},
                          Case{"sole_proprietorship", "Current Year Earnings", "Net Income", "Equity"}}) {
        test::StatementBooks books;
        // The reports take no entity argument, so the type has to be in the settings row before
        // they run.
        books.exec(std::string("UPDATE company_settings SET entity_type = '") + c.entity + "' WHERE id = 1");
        books.post("2025-03-01", {{"1010", 400, 0}, {"4000", 0, 400}});

        auto sheet = reports::compute_balance_sheet(books.db(), "2025-12-31");
        ASSERT_TRUE(sheet) << c.entity << ": " << sheet.error().message();
        ASSERT_FALSE(sheet->equity.empty()) << c.entity;
        // The computed line is expected last in equity; the check above keeps back() off an empty
        // list.
        EXPECT_EQ(sheet->equity.back().account_name, c.year_line) << c.entity;
        EXPECT_DOUBLE_EQ(sheet->equity.back().balance, 400) << c.entity;

        auto flow = reports::compute_cash_flow(books.db(), "2025-01-01", "2025-12-31");
        ASSERT_TRUE(flow) << c.entity;
        ASSERT_FALSE(flow->operating_activities.empty()) << c.entity;
        EXPECT_EQ(flow->operating_activities.front().description, c.flow_line) << c.entity;
        EXPECT_DOUBLE_EQ(flow->operating_activities.front().amount, 400) << c.entity;

        auto compared = reports::compute_comparative_balance_sheet(books.db(), "2025-12-31", 1, "accrual");
        ASSERT_TRUE(compared) << c.entity;
        ASSERT_EQ(compared->sections.size(), 3u) << c.entity;
        // Sections are read by position, so the count of three is asserted before index 2 is used.
        EXPECT_EQ(compared->sections[2].title, c.section) << c.entity;
    }
}
