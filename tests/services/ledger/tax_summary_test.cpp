// The tax summary on a small set of entries: the sign rule by line kind,
// what is left out, what is listed as unmapped, the "none" line, the basis
// choice, and the totals against the profit and loss of the same period.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/value.hpp"
#include "services/ledger/tax_line_mappings.hpp"
#include "services/ledger/tax_summary.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/profit_loss.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {
namespace {

class TaxSummaryTest : public ::testing::Test {
protected:
    LedgerCompany co;
    int entries = 0;

    // One entry of two lines: `debit` and `credit` are account numbers.
    void post(const std::string& date, const std::string& debit, const std::string& credit, double amount,
              const std::string& source = "NULL") {
        ++entries;
        co.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted, source_type) VALUES ('TS-" +
                std::to_string(entries) + "', '" + date + "', 1, " + source + ")");
        const std::string entry = "(SELECT MAX(id) FROM journal_entries)";
        co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) "
                "VALUES (" + entry + ", " + std::to_string(co.account(debit)) + ", " + std::to_string(amount) + ", 0, 0), (" +
                entry + ", " + std::to_string(co.account(credit)) + ", 0, " + std::to_string(amount) + ", 1)");
    }
    void map(const std::string& number, const std::string& line, const std::string& form = "schedule_c") {
        co.exec("INSERT OR REPLACE INTO account_tax_lines (account_id, form, line) VALUES (" +
                std::to_string(co.account(number)) + ", '" + form + "', '" + line + "')");
    }
    models::TaxSummary summary(const std::string& basis = "accrual", const std::string& form = "schedule_c") {
        auto s = ledger::compute_tax_summary(co.db(), form, "2025-01-01", "2025-12-31", basis);
        EXPECT_TRUE(s) << (s ? "" : format_app_error(s.error()));
        return s ? *s : models::TaxSummary{};
    }
    static const models::TaxSummaryLine* line_of(const models::TaxSummary& s, const std::string& code) {
        for (const auto& l : s.lines)
            if (l.code == code) return &l;
        return nullptr;
    }
    static double amount_at(const std::vector<json::Value>& entry, std::size_t i) {
        const double* d = entry.at(i).double_if();
        if (d) return *d;
        if (const auto* u = entry.at(i).unsigned_if()) return static_cast<double>(*u);
        if (const auto* n = entry.at(i).signed_if()) return static_cast<double>(*n);
        return NAN;
    }
};

TEST_F(TaxSummaryTest, SignRuleNoneLineAndUnmappedAccounts) {
    post("2025-02-01", "1100", "4000", 1000, "'invoice'");  // sales on line 1
    post("2025-02-02", "6400", "1010", 50);                  // an expense also put on line 1
    post("2025-02-03", "1100", "4100", 0.004, "'invoice'"); // too small to list anywhere
    post("2025-02-04", "6200", "1010", 300);                 // rent on "none"
    post("2025-02-05", "6300", "1010", 80);                  // utilities: no line, on the one suggested
    post("2025-02-06", "6500", "1010", 40);                  // insurance: a code the return lacks
    post("2025-02-07", "1010", "6600", 25);                  // a credit on an expense: a negative deduction
    post("2026-01-01", "1100", "4000", 9999, "'invoice'");  // after the period
    map("4000", "1");
    map("6400", "1");
    map("4100", "1");
    map("6200", "none");
    map("6500", "99");
    map("6600", "13");

    const auto s = summary();
    EXPECT_EQ(s.form, "schedule_c");
    EXPECT_EQ(s.form_name, "Schedule C (Form 1040)");
    ASSERT_EQ(s.lines.size(), 4u);
    EXPECT_EQ(s.lines[0].code, "1");  // in the return's order
    EXPECT_EQ(s.lines[1].code, "13");
    EXPECT_EQ(s.lines[2].code, "25");
    EXPECT_EQ(s.lines[3].code, "none");
    EXPECT_DOUBLE_EQ(s.lines[0].amount, 950.0);
    ASSERT_EQ(s.lines[0].accounts.size(), 2u);  // 4100's 0.004 is not there
    EXPECT_DOUBLE_EQ(amount_at(s.lines[0].accounts[1], 1) + amount_at(s.lines[0].accounts[0], 1), 950.0);
    EXPECT_DOUBLE_EQ(s.lines[1].amount, -25.0);
    // Utilities, with no line of its own, counts on the line suggested for it, marked so.
    EXPECT_DOUBLE_EQ(s.lines[2].amount, 80.0);
    ASSERT_EQ(s.lines[2].accounts.size(), 1u);
    EXPECT_EQ(*s.lines[2].accounts[0][0].string_if(), "6300 Utilities Expense (suggested)");
    ASSERT_EQ(s.suggested.size(), 1u);
    EXPECT_EQ(static_cast<std::int64_t>(*s.suggested[0][0].unsigned_if()), co.account("6300"));
    EXPECT_EQ(*s.suggested[0][2].string_if(), "25");
    EXPECT_EQ(s.lines[3].kind, models::TaxLineKind::Deduction);
    EXPECT_DOUBLE_EQ(s.lines[3].amount, 300.0);
    EXPECT_DOUBLE_EQ(s.total_income, 950.0);
    EXPECT_DOUBLE_EQ(s.total_deductions, 55.0);  // "none" counts in no total

    // Insurance (a code Schedule C does not have: a stored choice, never
    // replaced by a proposal) is listed, as [id, label, amount].
    ASSERT_EQ(s.unmapped.size(), 1u);
    ASSERT_EQ(s.unmapped[0].size(), 3u);
    EXPECT_EQ(static_cast<std::int64_t>(*s.unmapped[0][0].unsigned_if()), co.account("6500"));
    EXPECT_DOUBLE_EQ(amount_at(s.unmapped[0], 2), 40.0);
}

// A company on the program's own chart that mapped nothing gets a summary
// with figures on every return: each account on its suggested line, income
// less deductions the profit and loss's net income, nothing unmapped; a line
// the user stores wins over the proposal, and an account of a type the
// program proposes nothing for is still named as unmapped.
TEST_F(TaxSummaryTest, TheProgramsOwnChartHasFiguresBeforeAnyMapping) {
    post("2025-05-01", "1100", "4000", 10019.67, "'invoice'");
    post("2025-05-02", "1010", "4900", 6.11);
    post("2025-05-03", "5000", "2000", 3000.00, "'bill'");
    post("2025-05-04", "6000", "1010", 1500.00);
    post("2025-05-05", "6100", "1010", 250.00);
    post("2025-05-06", "6400", "1010", 99.99);
    for (const char* form : {"schedule_c", "1120s", "1065", "1120", "990"}) {
        const auto s = summary("accrual", form);
        EXPECT_TRUE(s.unmapped.empty()) << form;
        EXPECT_EQ(s.suggested.size(), 6u) << form;
        auto pl = reports::compute_accrual_profit_loss(co.db(), "2025-01-01", "2025-12-31");
        ASSERT_TRUE(pl);
        EXPECT_DOUBLE_EQ(s.total_income, pl->total_revenue) << form;
        EXPECT_NEAR(s.total_income - s.total_deductions, pl->net_income, 0.001) << form;
    }
    map("6400", "27a");
    auto s = summary();
    EXPECT_EQ(s.suggested.size(), 5u);
    ASSERT_NE(line_of(s, "27a"), nullptr);
    EXPECT_EQ(*line_of(s, "27a")->accounts[0][0].string_if(), co.scalar_text("SELECT account_number || ' ' || name "
                                                                             "FROM accounts WHERE account_number = '6400'"));
    co.exec("INSERT INTO account_types (id, name, category, normal_balance) VALUES (90, 'Odd Costs', 'expense', 'debit');"
            "UPDATE accounts SET account_type_id = 90 WHERE account_number = '6100'");
    s = summary();
    ASSERT_EQ(s.unmapped.size(), 1u);
    EXPECT_EQ(static_cast<std::int64_t>(*s.unmapped[0][0].unsigned_if()), co.account("6100"));
}

TEST_F(TaxSummaryTest, BasisIsCashOnlyWhenExactlyCash) {
    post("2025-03-01", "1100", "4000", 500, "'invoice'");  // unpaid: income on the accrual basis only
    post("2025-03-02", "1010", "4100", 200);                // cash received
    map("4000", "1");
    map("4100", "1");
    const auto upper = summary("Cash");
    EXPECT_EQ(upper.basis, "Cash");
    EXPECT_DOUBLE_EQ(upper.total_income, 700.0);
    const auto cash = summary("cash");
    EXPECT_EQ(cash.basis, "cash");
    EXPECT_DOUBLE_EQ(cash.total_income, 200.0);

    auto unknown = ledger::compute_tax_summary(co.db(), "SCHEDULE_C", "2025-01-01", "2025-12-31", "accrual");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(format_app_error(unknown.error()), "Validation error: Unknown tax form: SCHEDULE_C");
}

// With every account on a line of its own kind's direction and none on
// "none", income less deductions is the period's net income on both bases.
TEST_F(TaxSummaryTest, TotalsMatchNetIncomeWhenEveryAccountIsMapped) {
    post("2025-04-01", "1100", "4000", 1234.56, "'invoice'");
    post("2025-04-02", "1010", "4100", 410.10);
    post("2025-04-03", "1010", "4200", 33.33);
    post("2025-04-04", "6000", "1010", 700.01);
    post("2025-04-05", "6200", "1010", 120.00);
    post("2025-04-06", "5000", "2000", 300.00, "'bill'");
    post("2025-04-07", "1010", "6400", 10.00);
    for (const char* form : {"schedule_c", "1120s", "1065", "1120", "990"}) {
        ASSERT_TRUE(ledger::apply_tax_line_suggestions(co.db(), form)) << form;
        ASSERT_EQ(co.scalar_int(std::string("SELECT COUNT(*) FROM account_tax_lines WHERE form = '") + form +
                                "' AND line = 'none'"),
                  0);
        for (const std::string basis : {"accrual", "cash"}) {
            const auto s = summary(basis, form);
            EXPECT_TRUE(s.unmapped.empty()) << form << " " << basis;
            auto pl = basis == "cash" ? reports::compute_profit_loss(co.db(), "2025-01-01", "2025-12-31")
                                      : reports::compute_accrual_profit_loss(co.db(), "2025-01-01", "2025-12-31");
            ASSERT_TRUE(pl);
            EXPECT_NE(pl->net_income, 0.0);
            EXPECT_NEAR(s.total_income - s.total_deductions, pl->net_income, 0.001) << form << " " << basis;
        }
    }
}

}  // namespace
}  // namespace qv::test
