// The profit and loss by location and the comparative statements: their
// columns, rounding and refusals, and that they add up to the plain
// statements of the same dates.
#include <gtest/gtest.h>

#include <algorithm>

#include "json/json.hpp"
#include "services/reports/balance_sheet.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/comparative_statements.hpp"
#include "services/reports/location_profit_loss.hpp"
#include "services/reports/profit_loss.hpp"
#include "support/statement_books.hpp"
#include "util/money.hpp"

using namespace qv;

namespace {

// Each column becomes one "label|start|end" string, such as "Jan 2026|2026-01-15|2026-01-31", so a
// single vector comparison checks the number of columns, their order, their labels and both dates.
std::vector<std::string> compare_labels(const models::ComparativeReport& r) {
    std::vector<std::string> out;
    for (const auto& c : r.columns) out.push_back(c.label + "|" + c.start + "|" + c.end);
    return out;
}

}  // namespace

TEST(ProfitLossByLocation, ColumnsRoundingAndNames) {
    test::StatementBooks books;
    // The ids run against the names on purpose for the order check below: Downtown is 2 and north
    // is 1. Quiet gets no lines and must get no column.
    books.exec("INSERT INTO locations (id, name) VALUES (1, 'north'), (2, 'Downtown'), (3, 'Annex'), (4, 'Quiet'), (9, 'Closed')");
    // The fifth value of a line is its location. Two credits of 10.006 make the rounding visible:
    // each location shows 10.01, while the unrounded sum of 20.012 would show 20.01.
    books.post("2025-03-01", {{"1010", 20.012, 0}, {"4000", 0, 10.006, 1}, {"4000", 0, 10.006, 2}});
    books.post("2025-03-02", {{"6200", 7, 0, 9}, {"1010", 0, 7}});  // location 9 is gone
    // The posted line still refers to location 9, so foreign keys must be off for the delete to go
    // through. They are switched on again for the later posts. The line keeps its id without a
    // name, which gives the "Location 9" column.
    books.exec("PRAGMA foreign_keys = OFF; DELETE FROM locations WHERE id = 9; PRAGMA foreign_keys = ON;");
    books.post("2025-03-03", {{"6300", 3, 0}, {"1010", 0, 3}});     // no location
    // An amount of 0.004 rounds to zero cents, so Annex has a posted line and still no column.
    books.post("2025-03-04", {{"6400", 0.004, 0, 3}, {"1010", 0, 0.004}});
    auto r = reports::compute_profit_loss_by_location(books.db(), "2025-01-01", "2025-12-31", false);
    ASSERT_TRUE(r) << r.error().message();
    std::vector<std::string> names;
    for (const auto& c : r->columns) names.push_back(c.name);
    // Columns are ordered by name, not by id. "No location" is put at the end rather than sorted
    // in, since by name it would come before "north". It is the column whose location_id is empty.
    EXPECT_EQ(names, (std::vector<std::string>{"Downtown", "Location 9", "north", "No location"}));
    EXPECT_FALSE(r->columns.back().location_id.has_value());
    ASSERT_EQ(r->revenue.size(), 1u);
    // Amounts line up with the columns by index, and a location without revenue holds 0, so a row
    // is as long as the column list.
    EXPECT_EQ(r->revenue[0].amounts, (std::vector<double>{10.01, 0, 10.01, 0}));
    // The total adds the rounded cells, 10.01 + 10.01, so the row adds up as printed.
    EXPECT_DOUBLE_EQ(r->revenue[0].total, 20.02);
    EXPECT_DOUBLE_EQ(r->grand_total_revenue, 20.02);
    // By column the net income is 10.01, -7, 10.01 and -3, which adds up to 10.02.
    EXPECT_DOUBLE_EQ(r->grand_net_income, 10.02);
    EXPECT_EQ(r->net_income.size(), 4u);
    EXPECT_EQ(r->basis, "accrual");

    auto pl = reports::compute_accrual_profit_loss(books.db(), "2025-01-01", "2025-12-31");
    ASSERT_TRUE(pl);
    // The plain statement works from 20.012 - 7 - 3 - 0.004 = 10.008 and shows 10.01, against
    // 10.02 here. One cent is the gap that rounding by location makes with these figures, so exact
    // equality would fail.
    EXPECT_LE(std::abs(to_cents(pl->net_income) - to_cents(r->grand_net_income)), 1);
    auto cash = reports::compute_profit_loss_by_location(books.db(), "2025-01-01", "2025-12-31", true);
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->basis, "cash");
}

TEST(ComparativeStatements, ColumnTables) {
    // Nothing is posted in these books: the columns come from the dates and the mode alone.
    test::StatementBooks books;
    // Months and quarters are cut to the report's own dates at both ends. A quarter is three
    // months counted from the starting month, not a calendar quarter: a start on 2026-02-10 gives
    // Feb to Apr, and the last column stops at 2026-12-20. A prior year moves 2024-02-29 to
    // 2023-02-28. A prior period has as many days as the period itself: 90 days from 2026-01-01
    // lead back to 2025-10-03.
    const struct {
        const char* from;
        const char* to;
        const char* mode;
        // The last case spells its mode "Months". Modes are matched exactly, and an unknown one is
        // no error but gives a single column over the whole period.
        std::vector<std::string> columns;
    } cases[] = {
        {"2026-01-15", "2026-03-10", "months",
         {"Jan 2026|2026-01-15|2026-01-31", "Feb 2026|2026-02-01|2026-02-28", "Mar 2026|2026-03-01|2026-03-10"}},
        {"2026-02-10", "2026-12-20", "quarters",
         {"Feb \xE2\x80\x93 Apr 2026|2026-02-10|2026-04-30", "May \xE2\x80\x93 Jul 2026|2026-05-01|2026-07-31",
          "Aug \xE2\x80\x93 Oct 2026|2026-08-01|2026-10-31", "Nov \xE2\x80\x93 Dec 2026|2026-11-01|2026-12-20"}},
        {"2025-12-01", "2026-02-28", "quarters", {"Dec \xE2\x80\x93 Feb 2026|2025-12-01|2026-02-28"}},
        {"2024-02-29", "2024-03-31", "prior_year",
         {"2024-02-29 \xE2\x80\x93 2024-03-31|2024-02-29|2024-03-31", "2023-02-28 \xE2\x80\x93 2023-03-31|2023-02-28|2023-03-31"}},
        {"2026-01-01", "2026-03-31", "prior_period",
         {"2026-01-01 \xE2\x80\x93 2026-03-31|2026-01-01|2026-03-31", "2025-10-03 \xE2\x80\x93 2025-12-31|2025-10-03|2025-12-31"}},
        {"2026-01-01", "2026-01-01", "Months", {"2026-01-01 \xE2\x80\x93 2026-01-01|2026-01-01|2026-01-01"}},
    };
    for (const auto& c : cases) {
        auto r = reports::compute_comparative_profit_loss(books.db(), c.from, c.to, c.mode, "accrual", std::nullopt);
        ASSERT_TRUE(r) << c.mode << ": " << r.error().message();
        EXPECT_EQ(compare_labels(*r), c.columns) << c.mode << " " << c.from;
        // The four sections are present even when no account has an amount, so a reader of the
        // report can rely on them.
        EXPECT_EQ(r->sections.size(), 4u);
    }
    // Six years are 72 months, but the columns stop at 60. The request still succeeds rather than
    // being refused.
    auto six_years = reports::compute_comparative_profit_loss(books.db(), "2020-01-01", "2025-12-31", "months", "accrual", std::nullopt);
    ASSERT_TRUE(six_years);
    EXPECT_EQ(six_years->columns.size(), 60u);
    // The number of earlier years is held to a range: 0 and -3 count as 1, and 9 counts as 4. With
    // the column of the date itself that makes 2 and 5 columns.
    for (const auto& [years, columns] : std::vector<std::pair<int, std::size_t>>{{0, 2}, {-3, 2}, {1, 2}, {9, 5}}) {
        auto bs = reports::compute_comparative_balance_sheet(books.db(), "2024-02-29", years, "accrual");
        ASSERT_TRUE(bs);
        EXPECT_EQ(bs->columns.size(), columns) << years;
        EXPECT_FALSE(bs->class_id.has_value());
    }
}

// The inputs here are often wrong in more than one way, so the text that comes back shows which
// check runs first: the class filter on the cash basis, then the start date, the end date, the
// order of the two, and last the reach of the earlier period.
TEST(ComparativeStatements, RefusalsInTheirOrder) {
    test::StatementBooks books;
    const struct {
        const char* from;
        const char* to;
        const char* mode;
        const char* basis;
        // The third case pairs class 3 with the basis "Cash" and gets past the class check to the
        // bad end date. The basis is compared exactly, and only the lower-case "cash" sets off
        // that refusal.
        std::optional<std::int64_t> class_id;
        const char* text;
    } cases[] = {
        {"junk", "2026-02-30", "months", "cash", 3, "Validation error: A class filter works on the accrual basis, where every line carries its class."},
        {"2026-02-30", "junk", "months", "accrual", std::nullopt, "Validation error: 2026-02-30 is not a date"},
        {"2026-02-01", "junk", "months", "Cash", 3, "Validation error: junk is not a date"},
        {"2026-03-01", "2026-02-01", "months", "accrual", std::nullopt, "Validation error: The report starts after it ends"},
        {"0001-01-01", "0001-03-01", "prior_period", "accrual", std::nullopt,
         "Validation error: The earlier period would start before the year 1"},
        {"0001-05-01", "0001-06-01", "prior_year", "accrual", std::nullopt,
         "Validation error: The earlier period would start before the year 1"},
    };
    for (const auto& c : cases) {
        auto r = reports::compute_comparative_profit_loss(books.db(), c.from, c.to, c.mode, c.basis, c.class_id);
        ASSERT_FALSE(r) << c.text;
        // The formatted text is compared whole, with its "Validation error: " prefix, so a change
        // of wording or of error kind fails here.
        EXPECT_EQ(format_app_error(r.error()), c.text);
    }
    // The balance sheet checks its date in the same words. 2026-02-30 has the right shape but is
    // no day of the calendar.
    auto bs = reports::compute_comparative_balance_sheet(books.db(), "2026-02-30", 1, "accrual");
    ASSERT_FALSE(bs);
    EXPECT_EQ(format_app_error(bs.error()), "Validation error: 2026-02-30 is not a date");
}

TEST(ComparativeStatements, EveryColumnIsThePlainStatementOfItsDates) {
    test::StatementBooks books;
    books.exec("INSERT INTO classes (id, name) VALUES (1, 'Retail')");
    // The sixth value of a line is its class. Only this revenue line carries one, and the bank
    // line opposite has none, which the class filter further down depends on.
    books.post("2025-01-10", {{"1010", 100, 0}, {"4000", 0, 100, std::nullopt, 1}});
    books.post("2025-02-11", {{"5000", 40, 0}, {"1010", 0, 40}});
    books.post("2025-02-12", {{"6200", 25.5, 0}, {"1010", 0, 25.5}});
    books.post("2025-03-13", {{"1010", 9, 0}, {"4200", 0, 9}});
    // This sale stands on receivables with no money received, so the loop below takes its expected
    // figure from the plain statement of the same basis instead of a fixed number.
    books.post("2025-03-14", {{"1100", 300, 0}, {"4000", 0, 300}});
    for (const char* basis : {"accrual", "cash"}) {
        auto cmp = reports::compute_comparative_profit_loss(books.db(), "2025-01-01", "2025-03-31", "months", basis, std::nullopt);
        ASSERT_TRUE(cmp) << cmp.error().message();
        for (std::size_t j = 0; j < cmp->columns.size(); ++j) {
            const auto& col = cmp->columns[j];
            // compute_profit_loss is the cash version in spite of its plain name; the accrual one
            // has a function of its own.
            auto pl = std::string(basis) == "cash" ? reports::compute_profit_loss(books.db(), col.start, col.end)
                                                   : reports::compute_accrual_profit_loss(books.db(), col.start, col.end);
            ASSERT_TRUE(pl);
            EXPECT_DOUBLE_EQ(cmp->subtotals.at("net_income")[j], pl->net_income) << basis << " " << col.label;
        }
    }
    // The mode "other" is unknown, so there is one column from January to March. With class 1 as
    // the filter only the 100 of revenue is left, and the costs without a class drop out.
    auto retail = reports::compute_comparative_profit_loss(books.db(), "2025-01-01", "2025-03-31", "other", "accrual", 1);
    ASSERT_TRUE(retail);
    EXPECT_DOUBLE_EQ(retail->subtotals.at("net_income")[0], 100);
    // This pins the end of the JSON: the subtotals in alphabetical order, whole amounts written as
    // 100.0, then the basis and the class. A change of key order or number format breaks the match
    // even when the figures are right.
    EXPECT_NE(reports::serialize_comparative_report(*retail).find(R"("subtotals":{"gross_profit":[100.0],"net_income":[100.0],"net_operating_income":[100.0]},"basis":"accrual","class_id":1})"),
              std::string::npos);

    // One earlier year gives two columns, and both dates lie after the last posting of 2025-03-14.
    auto sheets = reports::compute_comparative_balance_sheet(books.db(), "2026-03-31", 1, "accrual");
    ASSERT_TRUE(sheets);
    for (std::size_t j = 0; j < sheets->columns.size(); ++j) {
        auto bs = reports::compute_balance_sheet(books.db(), sheets->columns[j].end);
        ASSERT_TRUE(bs);
        // The assets are read by position, so they have to stay the first section.
        EXPECT_DOUBLE_EQ(sheets->sections[0].totals[j], bs->total_assets);
        EXPECT_DOUBLE_EQ(sheets->subtotals.at("liabilities_and_equity")[j], bs->total_liabilities + bs->total_equity);
    }
}

// An account stands in one section on every profit and loss statement: the
// exchange gain on 4900 and other revenue on 4200 are income on the profit
// and loss and on the comparative (both bases, every column), and by
// location; cost of goods sold is an expense on all of them. So the income
// of one statement is the income of the others.
TEST(ComparativeStatements, EveryAccountIsInTheSameSectionOnEveryStatement) {
    test::StatementBooks books;
    // Each entry here runs through the bank account, so cash and accrual must give the same
    // figures: income of 1000 + 115.07 + 9 = 1124.07 and costs of 40 + 25.5.
    books.post("2025-10-10", {{"1010", 1000, 0}, {"4000", 0, 1000}});
    books.post("2025-11-11", {{"1010", 115.07, 0}, {"4900", 0, 115.07}});
    books.post("2025-11-12", {{"1010", 9, 0}, {"4200", 0, 9}});
    books.post("2025-12-13", {{"5000", 40, 0}, {"1010", 0, 40}});
    books.post("2025-12-14", {{"6200", 25.5, 0}, {"1010", 0, 25.5}});
    struct SectionCase {
        const char* account;
        const char* comparative_section;
        bool income;  // on the profit and loss and by location: revenue, else expenses
    } cases[] = {
        {"4000", "income", true}, {"4900", "income", true}, {"4200", "income", true},
        {"5000", "cogs", false},  {"6200", "expenses", false},
    };
    auto has = [](const std::vector<models::AccountBalanceRow>& lines, const std::string& number) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.account_number == number; });
    };
    for (const char* basis : {"accrual", "cash"}) {
        SCOPED_TRACE(basis);
        const bool cash = std::string(basis) == "cash";
        auto pl = cash ? reports::compute_profit_loss(books.db(), "2025-10-01", "2025-12-31")
                       : reports::compute_accrual_profit_loss(books.db(), "2025-10-01", "2025-12-31");
        ASSERT_TRUE(pl) << pl.error().message();
        // October to December is one block of three months, so the comparative has one column over
        // the same dates as the plain statement and index 0 can be held against it.
        auto cmp = reports::compute_comparative_profit_loss(books.db(), "2025-10-01", "2025-12-31", "quarters", basis,
                                                            std::nullopt);
        ASSERT_TRUE(cmp) << cmp.error().message();
        auto by_location = reports::compute_profit_loss_by_location(books.db(), "2025-10-01", "2025-12-31", cash);
        ASSERT_TRUE(by_location) << by_location.error().message();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.account);
            EXPECT_EQ(has(pl->revenue, c.account), c.income);
            EXPECT_EQ(has(pl->expenses, c.account), !c.income);
            bool on_location_revenue = false;
            // The rows by location are not AccountBalanceRow, so the helper above can't search
            // them and the loop does it by hand.
            for (const auto& l : by_location->revenue) on_location_revenue |= l.account_number == c.account;
            EXPECT_EQ(on_location_revenue, c.income);
            std::string found;
            // The keys are joined rather than overwritten: an account listed in two sections would
            // give "incomeexpenses" and one in none an empty string, and both fail the comparison.
            for (const auto& s : cmp->sections)
                for (const auto& l : s.lines)
                    if (l.account_number == c.account) found += s.key;
            EXPECT_EQ(found, c.comparative_section);
        }
        ASSERT_EQ(cmp->columns.size(), 1u);
        const auto income = std::find_if(cmp->sections.begin(), cmp->sections.end(),
                                         [](const auto& s) { return s.key == "income"; });
        // This has to be an ASSERT, because the next line reads through the iterator.
        ASSERT_NE(income, cmp->sections.end());
        // Sums of doubles can differ in their last bits, so the amounts are compared as whole
        // cents.
        EXPECT_EQ(to_cents(income->totals[0]), to_cents(pl->total_revenue));
        EXPECT_EQ(to_cents(pl->total_revenue), to_cents(1124.07));
        EXPECT_EQ(to_cents(cmp->subtotals.at("net_income")[0]), to_cents(pl->net_income));
    }
}
