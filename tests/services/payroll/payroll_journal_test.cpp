/*
 * Checks the journal lines built for a pay run, first from runs made up in memory and then from
 * runs written to the company file. The in-memory tests go from paycheck to run_with to build, and
 * describe turns the resulting lines into short strings that can be compared whole. The stored
 * tests insert a run, one paycheck and its splits, load the run back and send it through the same
 * build. There the order of calls matters: stored_run sets the ids that add_split and built use.
 */
#include <gtest/gtest.h>

#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/payroll_journal.hpp"
#include "util/money.hpp"

namespace {

using qv::models::JournalEntryLine;
using qv::models::PayRun;
using qv::models::PayrollItem;
using qv::payroll::build_payroll_journal_lines;

class PayrollJournal : public qv::test::PayRunCompanyTest {
protected:
    // Id 999 is not inserted by the in-memory tests, so the lines come from the figures in the
    // struct. The number PR-TEST ends up in each description, which is why the expected texts
    // carry it.
    PayRun run_with(std::vector<PayrollItem> items) {
        PayRun run;
        run.id = 999;
        run.pay_run_number = "PR-TEST";
        run.items = std::move(items);
        return run;
    }

    // Splits one employer tax figure in the ratio 62 to 14.5. Medicare takes what is left after
    // Social Security is rounded, so the two parts add up to the figure passed in: 76.50 gives
    // 62.00 and 14.50, and 10.00 gives 8.10 and 1.90.
    PayrollItem paycheck(double gross, double employer_taxes, double net) {
        PayrollItem p;
        p.employee_id = employee_id;
        p.gross_pay = gross;
        p.employer_social_security = round2(employer_taxes * 62.0 / 76.5);
        p.employer_medicare = round2(employer_taxes - p.employer_social_security);
        p.net_pay = net;
        return p;
    }
    static double round2(double v) { return qv::round_cents(v); }

    // The builder takes pointers to the paychecks, and these point into run.items. The run must
    // therefore outlive the call and its items must not be resized meanwhile. A temporary run as
    // argument is fine, since it lives until the full expression ends.
    qv::Result<std::vector<JournalEntryLine>> build(const PayRun& run) {
        std::vector<const PayrollItem*> refs;
        for (const auto& i : run.items) refs.push_back(&i);
        return build_payroll_journal_lines(db(), run, refs);
    }

    // "account-number description debit/credit [class]" per line.
    std::vector<std::string> describe(const std::vector<JournalEntryLine>& lines) {
        // Amounts go through whole cents, so floating point noise cannot make two equal lines
        // differ. The class suffix appears only on lines that have a class, so a missing or
        // unexpected class changes the text. An account without a number shows as "?".
        std::vector<std::string> out;
        for (const auto& l : lines) {
            std::string s = text("SELECT account_number FROM accounts WHERE id = " + std::to_string(l.account_id))
                                .value_or("?") +
                            " " + l.description.value_or("") + " " +
                            qv::format_cents(qv::to_cents(l.debit_amount)) + "/" +
                            qv::format_cents(qv::to_cents(l.credit_amount));
            if (l.class_id) s += " c" + std::to_string(*l.class_id);
            out.push_back(s);
        }
        return out;
    }

    // Runs before each test body, so paycheck and stored_run find a real employee id instead of
    // the initial 0.
    void SetUp() override { employee_id = hire("Ada", "Lovelace"); }
    std::int64_t employee_id = 0;
};

// Pins the exact lines, their order and their side for one paycheck in several shapes. Each case
// changes the same base paycheck of 1000 gross, 76.50 employer taxes and 800 net.
TEST_F(PayrollJournal, LinesOfOneRunByCase) {
    struct Case {
        const char* name;
        std::function<void(PayrollItem&)> shape;
        std::vector<std::string> lines;
    };
    // The liabilities line is what balances the entry: 1000.00 + 76.50 in debits less 800.00 net
    // pay leaves a credit of 276.50. Amounts that come to zero cents get no line, as the two cases
    // with 0.004 show.
    const Case cases[] = {
        {"plain paycheck", [](PayrollItem&) {},
         {"6000 Wages - Pay Run PR-TEST 1000.00/0.00", "6100 Employer Taxes - Pay Run PR-TEST 76.50/0.00",
          "1010 Net Pay - Pay Run PR-TEST 0.00/800.00",
          "2300 Payroll Tax Liabilities - Pay Run PR-TEST 0.00/276.50"}},
        {"cash tips leave the wage line",
         [](PayrollItem& p) {
             // Gross includes the 50 of cash tips, but the wage line is gross less cash tips: 1050
             // - 50 = 1000. Net pay and liabilities stay as in the plain case.
             p.gross_pay = 1050;
             p.cash_tips = 50;
         },
         {"6000 Wages - Pay Run PR-TEST 1000.00/0.00", "6100 Employer Taxes - Pay Run PR-TEST 76.50/0.00",
          "1010 Net Pay - Pay Run PR-TEST 0.00/800.00",
          "2300 Payroll Tax Liabilities - Pay Run PR-TEST 0.00/276.50"}},
        {"advance and repayment on 1310",
         [](PayrollItem& p) {
             // Net pay moves with the advance: 800 + 200 - 50 = 950. Debits of 1276.50 less
             // credits of 50 and 950 leave the same 276.50 of liabilities.
             p.advance_amount = 200;
             p.advance_repayment = 50;
             p.net_pay = 950;
         },
         {"6000 Wages - Pay Run PR-TEST 1000.00/0.00", "6100 Employer Taxes - Pay Run PR-TEST 76.50/0.00",
          "1310 Employee Advances - Pay Run PR-TEST 200.00/0.00",
          "1310 Advance Repayments - Pay Run PR-TEST 0.00/50.00", "1010 Net Pay - Pay Run PR-TEST 0.00/950.00",
          "2300 Payroll Tax Liabilities - Pay Run PR-TEST 0.00/276.50"}},
        {"a large repayment makes the liabilities line a debit",
         [](PayrollItem& p) {
             // Credits now exceed debits: 1076.50 - 1500 = -423.50. The line changes sides and
             // shows a positive debit instead of a negative credit. Net pay of 0 gives no line.
             p.advance_repayment = 1500;
             p.net_pay = 0;
         },
         {"6000 Wages - Pay Run PR-TEST 1000.00/0.00", "6100 Employer Taxes - Pay Run PR-TEST 76.50/0.00",
          "1310 Advance Repayments - Pay Run PR-TEST 0.00/1500.00",
          "2300 Payroll Tax Liabilities - Pay Run PR-TEST 423.50/0.00"}},
        {"benefits under half a cent give no line",
         [](PayrollItem& p) { p.retirement_employer = 0.004; },
         {"6000 Wages - Pay Run PR-TEST 1000.00/0.00", "6100 Employer Taxes - Pay Run PR-TEST 76.50/0.00",
          "1010 Net Pay - Pay Run PR-TEST 0.00/800.00",
          "2300 Payroll Tax Liabilities - Pay Run PR-TEST 0.00/276.50"}},
        {"reimbursements under half a cent give no line",
         [](PayrollItem& p) { p.reimbursements = 0.004; },
         {"6000 Wages - Pay Run PR-TEST 1000.00/0.00", "6100 Employer Taxes - Pay Run PR-TEST 76.50/0.00",
          "1010 Net Pay - Pay Run PR-TEST 0.00/800.00",
          "2300 Payroll Tax Liabilities - Pay Run PR-TEST 0.00/276.50"}},
    };
    // A company without a benefits account still posts a run without benefits.
    company.exec("UPDATE accounts SET account_number = '6155', system_role = NULL WHERE account_number = '6150'");
    for (const auto& c : cases) {
        // A new paycheck for each case keeps one case's changes out of the next.
        PayrollItem p = paycheck(1000, 76.50, 800);
        c.shape(p);
        auto lines = build(run_with({p}));
        ASSERT_TRUE(lines.has_value()) << c.name << ": " << error_text(lines);
        EXPECT_EQ(describe(*lines), c.lines) << c.name;
        // Line orders count from 1 without gaps, also when some groups were left out.
        for (std::size_t i = 0; i < lines->size(); ++i) EXPECT_EQ((*lines)[i].line_order, int(i + 1)) << c.name;
    }
}

TEST_F(PayrollJournal, MissingCheckingAccountIsNamed) {
    // Both the number and the system role are taken away, so the account can be found by neither.
    // The builder must then fail and name the account, not return lines without net pay.
    company.exec("UPDATE accounts SET account_number = '1019', system_role = NULL WHERE account_number = '1010'");
    auto lines = build(run_with({paycheck(1000, 76.50, 800)}));
    EXPECT_EQ(error_text(lines), "Not found: Account 1010 not found");
}

TEST_F(PayrollJournal, BucketSpreadPutsTheClasslessBucketLastWithTheRemainder) {
    const std::int64_t acct = account_id("6000");
    // Three equal weights over 100.00 give 33.33 each, and the last bucket takes the remaining
    // 33.34 so that the sum stays exact. The classless bucket is passed in first to show that it
    // is moved to the end.
    auto spread = qv::payroll::allocate_to_classes({{acct, std::nullopt, 1.0}, {acct, 7, 1.0}, {acct, 8, 1.0}}, 100.0,
                                                   acct);
    ASSERT_EQ(spread.size(), 3u);
    EXPECT_EQ(spread[0].class_id, std::optional<std::int64_t>(7));
    EXPECT_EQ(spread[1].class_id, std::optional<std::int64_t>(8));
    EXPECT_FALSE(spread[2].class_id.has_value());
    EXPECT_EQ(qv::to_cents(spread[0].amount), 3333);
    EXPECT_EQ(qv::to_cents(spread[1].amount), 3333);
    EXPECT_EQ(qv::to_cents(spread[2].amount), 3334);
    // Buckets that cancel out give the whole total to one classless bucket.
    auto cancelled = qv::payroll::allocate_to_classes({{acct, 7, 5.0}, {acct, 8, -5.0}}, 0.01, acct);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_FALSE(cancelled[0].class_id.has_value());
}

// A stored run: the split map and the stamped classes are read from the file.
class PayrollJournalStored : public PayrollJournal {
protected:
    // Writes a run and one paycheck with the same figures as the in-memory base case: 62 + 14.50 =
    // 76.50 of employer taxes. An empty version or class is stored as NULL. Each row id is read
    // straight after its insert, before another insert can replace it.
    std::int64_t stored_run(std::optional<int> version, std::optional<std::int64_t> stamped_class) {
        company.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status, "
                     "posting_version) VALUES ('PR-TEST', '2026-03-01', '2026-03-14', '2026-03-20', 'approved', " +
                     (version ? std::to_string(*version) : std::string("NULL")) + ")");
        run_id = last_rowid();
        company.exec("INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay, net_pay, "
                     "employer_social_security, employer_medicare, class_id) VALUES (" +
                     std::to_string(run_id) + ", " + std::to_string(employee_id) + ", 1000, 800, 62, 14.50, " +
                     (stamped_class ? std::to_string(*stamped_class) : std::string("NULL")) + ")");
        item_id = last_rowid();
        return run_id;
    }
    // Adds a split to the paycheck last written by stored_run, so that must be called first. An
    // empty class or account is stored as NULL.
    void add_split(std::optional<std::int64_t> cls, std::optional<std::int64_t> account, double hours, int order) {
        auto opt = [](std::optional<std::int64_t> v) { return v ? std::to_string(*v) : std::string("NULL"); };
        company.exec("INSERT INTO payroll_item_splits (payroll_item_id, class_id, account_id, hours, sort_order) "
                     "VALUES (" + std::to_string(item_id) + ", " + opt(cls) + ", " + opt(account) + ", " +
                     std::to_string(hours) + ", " + std::to_string(order) + ")");
    }
    // Loads the run from the tables, so stored version, stamped class and splits all take part.
    // When building fails it returns no lines, so callers check the size before they index.
    std::vector<JournalEntryLine> built() {
        auto run = qv::repo::load_pay_run(db(), run_id);
        EXPECT_TRUE(run.has_value());
        auto lines = build(*run);
        EXPECT_TRUE(lines.has_value()) << error_text(lines);
        return lines ? *lines : std::vector<JournalEntryLine>{};
    }
    std::int64_t run_id = 0, item_id = 0;
};

// Hours of 30 and 10 give weights of 3/4 and 1/4. Wages split into 750 and 250, and employer taxes
// into 57.38 (57.375 rounded) and the remaining 19.12. A split's account redirects only its wages:
// the taxes of class A stay on 6100. Net pay and liabilities are neither split nor given a class.
TEST_F(PayrollJournalStored, SplitsRedirectWagesAndSpreadEveryGroup) {
    const auto a = add_class("A"), b = add_class("B");
    const auto x = account_id("6200");
    const std::string x_number = "6200";
    stored_run(3, std::nullopt);
    add_split(a, x, 30, 0);
    add_split(b, std::nullopt, 10, 1);
    const std::string ca = " c" + std::to_string(a), cb = " c" + std::to_string(b);
    EXPECT_EQ(describe(built()), (std::vector<std::string>{
                                     x_number + " Wages - Pay Run PR-TEST 750.00/0.00" + ca,
                                     "6000 Wages - Pay Run PR-TEST 250.00/0.00" + cb,
                                     "6100 Employer Taxes - Pay Run PR-TEST 57.38/0.00" + ca,
                                     "6100 Employer Taxes - Pay Run PR-TEST 19.12/0.00" + cb,
                                     "1010 Net Pay - Pay Run PR-TEST 0.00/800.00",
                                     "2300 Payroll Tax Liabilities - Pay Run PR-TEST 0.00/276.50",
                                 }));
}

TEST_F(PayrollJournalStored, ZeroSplitHoursWeighEachSplitTheSame) {
    const auto a = add_class("A"), b = add_class("B");
    stored_run(3, std::nullopt);
    add_split(a, std::nullopt, 0, 0);
    add_split(b, std::nullopt, 0, 1);
    auto lines = built();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(qv::to_cents(lines[0].debit_amount), 50000);
    EXPECT_EQ(qv::to_cents(lines[1].debit_amount), 50000);
}

// The employee, the paycheck and the split each carry a different class, so the class on the wage
// line shows which source was used. No version and version 1 read the employee's present class,
// version 2 the class stamped on the paycheck, version 3 the splits.
TEST_F(PayrollJournalStored, PostingVersionPicksTheClassRule) {
    const auto current = add_class("Current"), stamped = add_class("Stamped"), split = add_class("Split");
    company.exec("UPDATE employees SET class_id = " + std::to_string(current));
    const struct {
        std::optional<int> version;
        std::int64_t wage_class;
    } cases[] = {{std::nullopt, current}, {1, current}, {2, stamped}, {3, split}};
    for (const auto& c : cases) {
        // Every pass stores a run under the same number, so the one before is removed first.
        company.exec("DELETE FROM pay_runs");
        stored_run(c.version, stamped);
        add_split(split, std::nullopt, 8, 0);
        auto lines = built();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].class_id, std::optional<std::int64_t>(c.wage_class)) << c.version.value_or(0);
    }
}

}  // namespace
