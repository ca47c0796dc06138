// Random pay runs through the whole life: every stored money figure is whole
// cents, each paycheck nets to the cent (or approval refuses it), run totals
// are their paychecks' sums, and the posted entry moves each account by
// exactly its lines. QV_PAY_RUN_SEED picks another sequence.
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "models/ledger/journal_entry.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/trial_balance.hpp"
#include "services/payroll/item_splits.hpp"
#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll/w2_figures.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace {

using namespace qv::payroll;
using qv::to_cents;

bool whole_cents(double v) { return std::abs(v * 100.0 - std::round(v * 100.0)) < 1e-6; }

class PayRunProperty : public qv::test::PayRunCompanyTest {
protected:
    // The default seed is fixed, so runs repeat. Both tests start from the same seed because
    // GoogleTest builds a new fixture for each. The helpers share this generator, so adding or
    // moving one draw changes all the data after it.
    std::mt19937 rng{std::getenv("QV_PAY_RUN_SEED") ? std::uint32_t(std::atoi(std::getenv("QV_PAY_RUN_SEED")))
                                                    : 20260316u};
    double money(double lo, double hi) {
        return qv::round_cents(std::uniform_real_distribution<double>(lo, hi)(rng));
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    // Both ends are included, so an index into a vector needs size() - 1 as its upper end.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Filled by hire_staff, which must run before anything is picked from them.
    std::vector<std::int64_t> staff, classes;

    // Sets up employees with mixed pay types, frequencies, benefits, garnishments and local taxes,
    // so that random runs meet many combinations of deductions.
    void hire_staff(int n) {
        for (int i = 0; i < 2; ++i) classes.push_back(add_class("Class " + std::to_string(i)));
        // One tax is paid by the employer and one by the employee. They must be the first two rows
        // in the table, because employees are linked to them below by ids 1 and 2.
        company.exec("INSERT INTO local_tax_definitions (name, default_rate, is_employer_paid) VALUES "
                     "('Transit', 0.0123, 1), ('City', 0.0171, 0)");
        static const char* frequencies[] = {"weekly", "biweekly", "semimonthly", "monthly"};
        for (int i = 0; i < n; ++i) {
            const auto id = hire("E" + std::to_string(i), "Staff" + std::to_string(i));
            const bool salaried = chance(0.5);
            // pay_rate holds either a salary of 20,000 to 150,000 or an hourly rate of 7.25 to 80,
            // depending on pay_type.
            std::string set = "pay_frequency = '" + std::string(frequencies[pick(0, 3)]) + "', pay_type = '" +
                              (salaried ? "salary" : "hourly") + "', pay_rate = " +
                              std::to_string(salaried ? money(20000, 150000) : money(7.25, 80));
            // The extra 0.004 makes the premium a fraction of a cent off, such as 120.374. The
            // stored paycheck figure must still come out in whole cents.
            if (chance(0.5))
                set += ", health_insurance_premium = " + std::to_string(money(0, 300) + 0.004) +
                       ", dental_insurance_premium = " + std::to_string(money(0, 40)) +
                       ", health_insurance_pretax = " + std::to_string(pick(0, 1)) +
                       ", hsa_contribution = " + std::to_string(money(0, 100));
            // Contributions of 1 to 8 percent fall on both sides of the match limit of 6.
            if (chance(0.4))
                set += ", retirement_contribution_type = 'percent', retirement_contribution_value = " +
                       std::to_string(pick(1, 8)) + ", employer_match_percent = 50, employer_match_limit = 6";
            if (chance(0.5)) set += ", class_id = " + std::to_string(classes[pick(0, 1)]);
            company.exec("UPDATE employees SET " + set + " WHERE id = " + std::to_string(id));
            if (chance(0.2))
                company.exec("INSERT INTO garnishments (employee_id, garnishment_type, method, amount, percent, "
                             "max_percent, priority, is_active) VALUES (" + std::to_string(id) +
                             ", 'child_support', 'percent', 0, 10, 50, 1, 1)");
            if (chance(0.3))
                company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id) VALUES (" +
                             std::to_string(id) + ", " + std::to_string(pick(1, 2)) + ")");
            staff.push_back(id);
        }
    }

    // Snapshot of account balances in cents by account id, with a NULL balance read as 0. Taken
    // before and after processing, two of them show what the run moved. The guard holds the
    // connection until the function returns.
    std::map<std::int64_t, std::int64_t> balances() {
        std::map<std::int64_t, std::int64_t> out;
        auto g = qv::db::lock_connection(db());
        auto rows = g->query_all("SELECT id, current_balance FROM accounts", [](const qv::db::Stmt& st) {
            return qv::DbResult<std::pair<std::int64_t, double>>(
                std::pair{st.get_int64(0), st.get_optional_double(1).value_or(0.0)});
        });
        for (const auto& [id, b] : *rows) out[id] = to_cents(b);
        return out;
    }

    qv::models::PayrollInput random_input();
};

// Builds one paycheck's input, with most of the extras left at 0 so that they turn up in varying
// mixes. An amount is drawn just when its chance comes up, so the number of draws differs from
// call to call.
qv::models::PayrollInput PayRunProperty::random_input() {
    qv::models::PayrollInput in;
    in.regular_hours = std::round(std::uniform_real_distribution<double>(0, 90)(rng) * 100) / 100;
    in.overtime_hours = chance(0.4) ? pick(0, 15) + 0.25 * pick(0, 3) : 0;
    in.double_time_hours = chance(0.1) ? pick(0, 4) : 0;
    in.bonus = chance(0.2) ? money(0, 800) : 0;
    in.commission = chance(0.1) ? money(0, 500) : 0;
    in.tips = chance(0.2) ? money(0, 300) : 0;
    in.cash_tips = chance(0.2) ? money(0, 200) : 0;
    in.reimbursements = chance(0.2) ? money(0, 150) : 0;
    // The added half cent tests rounding: an advance of 100.005 has to be stored in whole cents.
    in.advance_amount = chance(0.1) ? money(0, 400) + 0.005 : 0;
    // Repayments of up to 3000 can exceed what a check pays, which produces runs that approval
    // must refuse.
    in.advance_repayment = chance(0.15) ? money(0, 3000) : 0;
    in.vacation_hours = chance(0.15) ? pick(0, 16) : 0;
    in.sick_hours = chance(0.1) ? pick(0, 8) : 0;
    in.supplemental_flat = chance(0.3);
    return in;
}

// Each round creates a run, edits some paychecks, checks the stored figures against each other,
// then approves and processes it or expects the refusal. Runs build up in one database, so later
// rounds work with the year figures left by earlier ones.
TEST_F(PayRunProperty, RandomRunsStayExactToTheCent) {
    hire_staff(30);
    auto date = *qv::dates::parse_civil_date("2026-01-02");
    int processed = 0, refused = 0;
    for (int r = 0; r < 200; ++r) {
        // 200 steps of two days lead from January 2, 2026 to February 6, 2027, so the sequence
        // crosses a year end.
        date = *qv::dates::add_days(date, 2);
        std::vector<std::int64_t> chosen;
        const int n = pick(1, 30);
        // Employees are drawn with replacement, so one may be listed twice. The checks therefore
        // go through the stored items and not this list.
        for (int i = 0; i < n; ++i) chosen.push_back(staff[pick(0, int(staff.size()) - 1)]);
        const auto run = create_run(run_args(qv::dates::format_civil_date(date), chosen));
        ASSERT_NE(run, 0);
        auto loaded = qv::repo::load_pay_run(db(), run);
        ASSERT_TRUE(loaded.has_value());
        for (const auto& item : loaded->items) {
            if (chance(0.8)) {
                ASSERT_TRUE(update_payroll_item(db(), run, item.employee_id, random_input()));
            }
            if (chance(0.3)) {
                std::vector<qv::models::PayrollItemSplit> splits;
                // One to three splits, some with 0 hours and the others with unrounded hours that
                // needn't add up to the paycheck's own. Saving and posting have to cope with that.
                for (int s = pick(1, 3); s > 0; --s)
                    splits.push_back({classes[pick(0, 1)], chance(0.5) ? std::optional(account_id("6200")) : std::nullopt,
                                      chance(0.2) ? 0.0 : std::uniform_real_distribution<double>(0, 40)(rng)});
                ASSERT_TRUE(save_item_splits(db(), *item.id, splits));
            }
        }
        // Loaded again because the first copy holds the figures from before the edits.
        loaded = qv::repo::load_pay_run(db(), run);
        ASSERT_TRUE(loaded.has_value());
        std::int64_t gross = 0, deductions = 0, net = 0, employer = 0;
        bool breaks = false;
        for (const auto& p : loaded->items) {
            const double figures[] = {p.regular_pay, p.overtime_pay, p.gross_pay, p.federal_tax, p.state_tax,
                                      p.social_security, p.medicare, p.total_deductions, p.net_pay,
                                      p.employer_social_security, p.employer_medicare, p.employer_futa,
                                      p.employer_suta, p.retirement_employee, p.retirement_employer,
                                      p.health_insurance, p.dental_insurance, p.vision_insurance,
                                      p.hsa_contribution, p.double_time_pay, p.vacation_pay, p.sick_pay, p.bonus_pay,
                                      p.commission_pay, p.tips, p.cash_tips, p.reimbursements, p.advance_amount,
                                      p.advance_repayment, p.garnishment_amount, p.employer_fringe_cost,
                                      p.ss_taxable_wages, p.medicare_taxable_wages, p.shareholder_health};
            for (double f : figures) {
                ASSERT_TRUE(whole_cents(f)) << "run " << r << " employee " << p.employee_id << " " << f;
            }
            // What the check has to pay out. Cash tips and shareholder health are counted in gross
            // but not paid by the check, while reimbursements and advances are paid but not in
            // gross. Gross of 1000.00 with 50.00 cash tips and a 20.00 reimbursement gives 970.00.
            const std::int64_t pays = to_cents(p.gross_pay) - to_cents(p.cash_tips) - to_cents(p.shareholder_health) +
                                      to_cents(p.reimbursements) + to_cents(p.advance_amount);
            const std::int64_t withheld =
                to_cents(p.total_deductions) + to_cents(p.garnishment_amount) + to_cents(p.advance_repayment);
            // Withholding equal to the pay is allowed and nets to 0. Above that, net pay isn't
            // checked, because approval must refuse the run.
            if (withheld > pays) {
                breaks = true;
            } else {
                EXPECT_EQ(to_cents(p.net_pay), pays - withheld) << "run " << r << " employee " << p.employee_id;
            }
            gross += to_cents(p.gross_pay);
            deductions += to_cents(p.total_deductions);
            net += to_cents(p.net_pay);
            employer += to_cents(p.employer_social_security) + to_cents(p.employer_medicare) +
                        to_cents(p.employer_futa) + to_cents(p.employer_suta);
        }
        // Employer-paid local taxes have a table of their own, so they are added to the four taxes
        // on the paycheck. COALESCE gives 0 for a run without them.
        employer += to_cents(real("SELECT COALESCE(SUM(lt.tax_amount), 0) FROM payroll_local_taxes lt JOIN "
                                  "payroll_items i ON i.id = lt.payroll_item_id WHERE lt.is_employer_paid = 1 AND "
                                  "i.pay_run_id = " + std::to_string(run)));
        EXPECT_EQ(to_cents(loaded->total_gross_pay), gross);
        EXPECT_EQ(to_cents(loaded->total_deductions), deductions);
        EXPECT_EQ(to_cents(loaded->total_net_pay), net);
        EXPECT_EQ(to_cents(loaded->total_employer_taxes), employer);
        for (double t : {loaded->total_gross_pay, loaded->total_deductions, loaded->total_net_pay,
                         loaded->total_employer_taxes})
            EXPECT_TRUE(whole_cents(t));

        auto approved = approve_pay_run(db(), run);
        // One paycheck that falls short refuses the whole run. It is still a draft then, so it can
        // be deleted.
        if (breaks) {
            ASSERT_FALSE(approved) << "run " << r;
            EXPECT_NE(error_text(approved).find("deductions come to more than this check pays"), std::string::npos);
            ASSERT_TRUE(delete_pay_run(db(), run));
            ++refused;
            continue;
        }
        ASSERT_TRUE(approved) << error_text(approved);
        // Taken right before processing, so that the differences come from this run's posting
        // alone.
        const auto before = balances();
        auto done = process_pay_run(db(), run);
        ASSERT_TRUE(done) << "run " << r << ": " << error_text(done);
        ++processed;
        EXPECT_EQ(count("journal_entries WHERE source_type = 'payroll' AND source_id = " + std::to_string(run)), 1);
        auto entry = qv::ledger::load_journal_entry(
            db(), scalar("SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run)));
        ASSERT_TRUE(entry.has_value());
        std::int64_t debits = 0, credits = 0;
        std::map<std::int64_t, std::int64_t> moved;
        for (const auto& l : entry->lines) {
            debits += to_cents(l.debit_amount);
            credits += to_cents(l.credit_amount);
            moved[l.account_id] += to_cents(l.debit_amount) - to_cents(l.credit_amount);
        }
        EXPECT_EQ(debits, credits) << "run " << r;
        const auto after = balances();
        // Goes through all accounts, not just those in the entry, so a balance that moved without
        // a line is caught too. An account missing from the first snapshot counts as 0 before.
        // Debits raise a balance and credits lower it, whatever the type of account.
        for (const auto& [account, cents] : after) {
            const auto it = before.find(account);
            const std::int64_t was = it == before.end() ? 0 : it->second;
            const std::int64_t expected = moved.count(account) ? moved[account] : 0;
            EXPECT_EQ(cents - was, expected) << "run " << r << " account " << account;
        }
    }
    // Keeps the test from passing with little tested: more than half of the 200 runs must have
    // been posted.
    EXPECT_GT(processed, 100);
    auto tb = qv::ledger::compute_trial_balance(db(), "2026-12-31");
    ASSERT_TRUE(tb.has_value());
    EXPECT_TRUE(tb->is_balanced);
    // Writes the number of refused runs to the test report without making it a condition.
    RecordProperty("refused", refused);
}

// The year figures tie to the stored paychecks of processed runs paid in the
// year: the W-2 totals of boxes 1, 2, 4 and 6, the liability year, and the
// quarters adding up to the year, each to the cent.
TEST_F(PayRunProperty, YearFiguresTieToTheStoredPaychecks) {
    hire_staff(12);
    auto date = *qv::dates::parse_civil_date("2025-12-05");
    int processed = 0;
    for (int r = 0; r < 60; ++r) {
        // Weekly dates from December 12, 2025 to January 29, 2027 put three runs before 2026 and
        // five after it, so figures that ignore the year would come out too high.
        date = *qv::dates::add_days(date, 7);
        std::vector<std::int64_t> chosen;
        for (int i = pick(1, 8); i > 0; --i) chosen.push_back(staff[pick(0, int(staff.size()) - 1)]);
        const auto run = create_run(run_args(qv::dates::format_civil_date(date), chosen));
        ASSERT_NE(run, 0);
        auto loaded = qv::repo::load_pay_run(db(), run);
        ASSERT_TRUE(loaded.has_value());
        for (const auto& item : loaded->items) {
            if (chance(0.8)) {
                ASSERT_TRUE(update_payroll_item(db(), run, item.employee_id, random_input()));
            }
        }
        if (chance(0.1)) continue;  // stays a draft: counted nowhere
        // A refusal is a normal result of the random input here, so the run is dropped and the
        // loop goes on.
        if (!approve_pay_run(db(), run)) {
            ASSERT_TRUE(delete_pay_run(db(), run));
            continue;
        }
        ASSERT_TRUE(process_pay_run(db(), run));
        ++processed;
    }
    ASSERT_GT(processed, 20);
    // Shared by the expected sums, so they count the same rows: processed runs by pay date, not by
    // pay period. It ends inside the WHERE clause, so a GROUP BY can be added after it.
    const std::string paid_2026 =
        " FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
        "WHERE pr.status = 'processed' AND pr.pay_date BETWEEN '2026-01-01' AND '2026-12-31'";
    // Pass an aggregate such as SUM(...); with no matching rows it is NULL and becomes 0.
    auto cents_of = [&](const std::string& sum) { return to_cents(real("SELECT COALESCE(" + sum + ", 0)" + paid_2026)); };

    auto w2 = build_w2_data(db(), 2026, nullptr);
    ASSERT_TRUE(w2) << qv::format_app_error(w2.error());
    // Box 1 per employee: gross less deferrals, HSA and (unless pretax is 0) premiums, never below 0.
    const std::int64_t box1 = to_cents(real(
        "SELECT COALESCE(SUM(w), 0) FROM (SELECT MAX(0, SUM(pi.gross_pay) - SUM(pi.retirement_employee) - "
        "SUM(pi.hsa_contribution) - CASE WHEN e.health_insurance_pretax = 0 THEN 0 ELSE "
        "SUM(pi.health_insurance + pi.dental_insurance + pi.vision_insurance) END) AS w" + paid_2026 +
        " GROUP BY e.id)"));
    // The floor of 0 applies to an employee's whole year, not to single checks. An employee with
    // 500.00 gross and 600.00 of deductions adds 0, not -100.00, to the total.
    EXPECT_EQ(to_cents(w2->total_wages), box1);
    EXPECT_EQ(to_cents(w2->total_federal_tax), cents_of("SUM(pi.federal_tax)"));
    EXPECT_EQ(to_cents(w2->total_ss_tax), cents_of("SUM(pi.social_security)"));
    EXPECT_EQ(to_cents(w2->total_medicare_tax), cents_of("SUM(pi.medicare)"));
    // One form for each employee paid in the year, however many checks they had; staff without a
    // processed 2026 paycheck get none.
    EXPECT_EQ(std::int64_t(w2->employees.size()), scalar("SELECT COUNT(DISTINCT pi.employee_id)" + paid_2026));

    auto summary = compute_tax_liability_summary(db(), 2026);
    ASSERT_TRUE(summary);
    const auto& y = summary->ytd_totals;
    EXPECT_EQ(to_cents(y.total_gross_wages), cents_of("SUM(pi.gross_pay)"));
    EXPECT_EQ(to_cents(y.employee_federal_tax), cents_of("SUM(pi.federal_tax)"));
    // These are the four taxes stored on the paycheck. Employer-paid local taxes are left out
    // here, although a pay run's own total_employer_taxes includes them.
    EXPECT_EQ(to_cents(y.total_employer_taxes),
              cents_of("SUM(pi.employer_social_security + pi.employer_medicare + pi.employer_futa + "
                       "pi.employer_suta)"));
    // The join gives one row per paycheck, so runs have to be counted as distinct ids.
    EXPECT_EQ(y.pay_run_count, scalar("SELECT COUNT(DISTINCT pr.id)" + paid_2026));
    // The liability is every tax withheld and every employer tax, SUTA included.
    EXPECT_EQ(to_cents(y.total_liability),
              cents_of("SUM(pi.federal_tax + pi.state_tax + pi.social_security + pi.medicare + "
                       "pi.employer_social_security + pi.employer_medicare + pi.employer_futa + pi.employer_suta)"));
    // Quarters are added as integer cents, so a paycheck counted in two quarters or in none shows
    // as an exact difference from the year.
    std::int64_t gross = 0, liability = 0, runs = 0;
    for (const auto& q : summary->quarters) {
        gross += to_cents(q.total_gross_wages);
        liability += to_cents(q.total_liability);
        runs += q.pay_run_count;
    }
    EXPECT_EQ(gross, to_cents(y.total_gross_wages));
    EXPECT_EQ(liability, to_cents(y.total_liability));
    EXPECT_EQ(runs, y.pay_run_count);
}

}  // namespace
