// The statement of cash flows on the worked cases of each section.
#include <gtest/gtest.h>

#include "services/reports/cash_flow.hpp"
#include "support/statement_books.hpp"

using namespace qv;

namespace {

// One set of entries with the lines expected from it, as pairs of description and amount in report
// order. An empty list means the section must have no lines; operating always expects Net Income,
// even at 0.
struct FlowCase {
    const char* name;
    std::vector<std::vector<test::BookLine>> entries;  // all dated 2025-03-01
    std::vector<std::pair<std::string, double>> operating, investing, financing;
    // The default lets a case leave this out, and it then expects no noncash exchange at all.
    std::vector<double> noncash = {};  // the values of the noncash exchanges listed beneath
};

// Reduces the lines to pairs, so that one comparison covers descriptions, amounts, order and any
// surplus line.
std::vector<std::pair<std::string, double>> flow_lines(const std::vector<models::CashFlowLine>& lines) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& l : lines) out.emplace_back(l.description, l.amount);
    return out;
}

}  // namespace

TEST(CashFlowStatement, WorkedCasesOfEachSection) {
    // Book lines read account, debit, credit. In the asset sale, 450 + 600 of debits meet 1000 +
    // 50 of credits; the statement takes the gain of 50 back out of operating and shows the full
    // 450 as investing, which is the cash received.
    const FlowCase cases[] = {
        {"no entries", {}, {{"Net Income", 0}}, {}, {}},
        {"unpaid invoice", {{{"1100", 500, 0}, {"4000", 0, 500}}},
         {{"Net Income", 500}, {"Change in Accounts Receivable", -500}}, {}, {}},
        {"bill paid by card", {{{"6300", 80, 0}, {"2100", 0, 80}}},
         {{"Net Income", -80}, {"Change in Credit Card Payable", 80}}, {}, {}},
        {"asset bought and depreciated",
         {{{"1500", 1000, 0}, {"1010", 0, 1000}}, {{"6600", 100, 0}, {"1510", 0, 100}}},
         {{"Net Income", -100}, {"Depreciation", 100}}, {{"Purchase/Sale of Fixed Assets", -1000}}, {}},
        {"asset of book value 400 sold for 450",
         {{{"1010", 450, 0}, {"1510", 600, 0}, {"1500", 0, 1000}, {"4950", 0, 50}}},
         {{"Net Income", 50}, {"Gain/Loss on Disposal of Fixed Assets", -50}},
         {{"Purchase/Sale of Fixed Assets", 450}}, {}},
        {"owner contribution and a loan", {{{"1010", 2000, 0}, {"3000", 0, 2000}}, {{"1010", 700, 0}, {"2500", 0, 700}}},
         {{"Net Income", 0}}, {}, {{"Change in Long-Term Liabilities", 700}, {"Owner Contributions / Draws", 2000}}},
        {"a cent of receivables is listed", {{{"1100", 0.01, 0}, {"4000", 0, 0.01}}},
         {{"Net Income", 0.01}, {"Change in Accounts Receivable", -0.01}}, {}, {}},
        // Moves no cash: neither investing nor financing, listed beneath.
        {"land bought for a note", {{{"1500", 20000, 0}, {"2500", 0, 20000}}}, {{"Net Income", 0}}, {}, {}, {20000}},
        {"a loan turned into capital", {{{"2500", 5000, 0}, {"3000", 0, 5000}}}, {{"Net Income", 0}}, {}, {}, {5000}},
        // The textbook year: equipment for cash, land for a note, a loan in cash.
        {"a year with a noncash exchange",
         {{{"1500", 25200, 0}, {"1010", 0, 25200}}, {{"1500", 20000, 0}, {"2500", 0, 20000}},
          {{"1010", 34560, 0}, {"2500", 0, 34560}}},
         {{"Net Income", 0}}, {{"Purchase/Sale of Fixed Assets", -25200}},
         {{"Change in Long-Term Liabilities", 34560}}, {20000}},
        // Cash on one line is a cash flow, however the rest is made up.
        {"a down payment with a note",
         {{{"1500", 30000, 0}, {"1010", 0, 5000}, {"2500", 0, 25000}}},
         {{"Net Income", 0}}, {{"Purchase/Sale of Fixed Assets", -30000}},
         {{"Change in Long-Term Liabilities", 25000}}},
    };
    for (const auto& c : cases) {
        test::StatementBooks books;
        // Dated the day before the period, so the 300 is beginning cash and the matching 3000 line
        // stays out of financing.
        books.post("2024-12-31", {{"1010", 300, 0}, {"3000", 0, 300}});
        for (const auto& e : c.entries) books.post("2025-03-01", e);
        auto cf = reports::compute_cash_flow(books.db(), "2025-01-01", "2025-12-31");
        ASSERT_TRUE(cf) << cf.error().message();
        EXPECT_EQ(flow_lines(cf->operating_activities), c.operating) << c.name;
        EXPECT_EQ(flow_lines(cf->investing_activities), c.investing) << c.name;
        EXPECT_EQ(flow_lines(cf->financing_activities), c.financing) << c.name;
        std::vector<double> noncash;
        // Only the values are compared, not the descriptions of the exchanges.
        for (const auto& l : cf->noncash_activities) noncash.push_back(l.amount);
        EXPECT_EQ(noncash, c.noncash) << c.name;
        EXPECT_DOUBLE_EQ(cf->beginning_cash, 300) << c.name;
        // Checks ending cash against a balance read from the books, independently of the
        // statement's own sections.
        EXPECT_DOUBLE_EQ(cf->ending_cash, books.type_balance(1, "2025-12-31")) << c.name;
        // The noncash values take no part in this sum. For the down payment it is 0 - 30000 +
        // 25000 = -5000, exactly the entry's cash line.
        EXPECT_DOUBLE_EQ(cf->net_cash_change, cf->total_operating + cf->total_investing + cf->total_financing) << c.name;
    }
}
