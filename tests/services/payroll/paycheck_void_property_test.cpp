// Random runs taken back piece by piece: process, print some paychecks,
// reissue one, void a random few paychecks one at a time, then the run. Every
// account balance, the trial balance and every leave balance come back to
// what they were, the year-to-date figures drop the voided pay, and each
// step's entry balances to the cent. QV_PAY_RUN_SEED picks another sequence.
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "services/ledger/trial_balance.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "services/payroll/payroll_void_service.hpp"

namespace {

using namespace qv::payroll;

// Holds the random source and the readings that are compared before and after. Balances of leave
// and entries are turned into cents first, so equality can be exact.
class PaycheckVoidProperty : public qv::test::PaycheckCompanyTest {
protected:
    // Without the variable the seed is fixed, so an ordinary test run repeats the same sequence
    // and a failure can be reproduced. The generator belongs to the fixture, so its state carries
    // on through the rounds of a test.
    std::mt19937 rng{std::getenv("QV_PAY_RUN_SEED") ? std::uint32_t(std::atoi(std::getenv("QV_PAY_RUN_SEED")))
                                                    : 20261216u};
    // Both ends are included: pick(0, 4) can give 0 as well as 4.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // The pairs are vacation then sick leave, in the order of the staff list, so two readings
    // compare only when taken with the same list. An employee with no balance stored counts as 0.
    std::vector<std::pair<double, double>> leave_of(const std::vector<std::int64_t>& staff) {
        std::vector<std::pair<double, double>> out;
        for (const auto id : staff)
            out.emplace_back(
                qv::to_cents(real("SELECT COALESCE(pto_balance, 0) FROM employees WHERE id = " + std::to_string(id))),
                qv::to_cents(real("SELECT COALESCE(sick_balance, 0) FROM employees WHERE id = " + std::to_string(id))));
        return out;
    }
    // An entry without lines also sums to 0 and passes, so this checks balance only, not that
    // anything was posted.
    void expect_entry_balances(std::int64_t entry) {
        EXPECT_EQ(qv::to_cents(real("SELECT COALESCE(SUM(debit_amount) - SUM(credit_amount), 0) FROM "
                                    "journal_entry_lines WHERE journal_entry_id = " + std::to_string(entry))),
                  0);
    }
};

TEST_F(PaycheckVoidProperty, EveryVoidReturnsEveryBalance) {
    std::vector<std::int64_t> staff{ann, bob};
    for (int i = 0; i < 4; ++i) staff.push_back(hire("E" + std::to_string(i), "Staff" + std::to_string(i)));
    company.exec("INSERT INTO classes (name) VALUES ('Shop')");
    for (const auto id : staff) {
        // The salary is an odd amount that doesn't split into whole cents per pay period, which
        // puts rounding into the postings that the voids must undo.
        const std::string salaried = chance(0.4) ? ", pay_type = 'salary', pay_rate = 61234.57" : "";
        company.exec("UPDATE employees SET pto_accrual_rate = " + std::to_string(pick(0, 4)) + ", pto_balance = " +
                     std::to_string(pick(0, 40)) + ", sick_balance = " + std::to_string(pick(0, 20)) +
                     (chance(0.5) ? ", class_id = (SELECT MAX(id) FROM classes)" : "") + salaried +
                     " WHERE id = " + std::to_string(id));
    }
    for (int round = 0; round < 3; ++round) {
        // Read before the run exists. Since each round ends with its run voided, every round has
        // to start from and return to the same figures.
        const auto before = balances();
        const auto leave_before = leave_of(staff);
        const std::string date = "2026-0" + std::to_string(round + 3) + "-06";
        const auto run = create_run(run_args(date));
        for (const auto id : staff) {
            // Hours run from 0 to 45.99, so a paycheck with no worked hours can come up along with
            // the larger ones.
            auto in = hours(pick(0, 45) + pick(0, 99) / 100.0, chance(0.3) ? pick(1, 9) : 0);
            in.vacation_hours = chance(0.3) ? pick(1, 8) : 0;
            in.sick_hours = chance(0.2) ? pick(1, 4) : 0;
            in.bonus = chance(0.3) ? pick(1, 50000) / 100.0 : 0;
            in.reimbursements = chance(0.2) ? pick(1, 9999) / 100.0 : 0;
            ASSERT_TRUE(update_payroll_item(db(), run, id, in));
        }
        ASSERT_TRUE(approve_pay_run(db(), run));
        ASSERT_TRUE(process_pay_run(db(), run));
        // Has to be read before the first void, because a voided paycheck no longer counts under
        // this run's id.
        const double gross_run = real("SELECT SUM(gross_pay) FROM payroll_items WHERE pay_run_id = " + std::to_string(run));

        std::vector<std::int64_t> printed;
        for (const auto id : staff)
            if (chance(0.5) && real("SELECT net_pay FROM payroll_items WHERE pay_run_id = " + std::to_string(run) +
                                    " AND employee_id = " + std::to_string(id)) >= 0.005)
                printed.push_back(id);
        if (!printed.empty()) {
            // The starting number moves up by 100 each round (1000, 1100, 1200) and the reissues
            // use 5000 and up, since a number once used on the account stays used even after its
            // check is replaced.
            ASSERT_NE(print(run, printed, std::to_string(1000 + round * 100)).find_first_of("0123456789"), std::string::npos);
            ASSERT_TRUE(record_paycheck_reissue(db(), {run, printed.front(), std::to_string(5000 + round), date, "x"}));
        }
        const auto entry = scalar("SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run));
        expect_entry_balances(entry);

        double voided_gross = 0;
        std::vector<std::int64_t> order = staff;
        std::shuffle(order.begin(), order.end(), rng);
        // At most five of the six paychecks are voided one by one, because a run's last paycheck
        // can't be voided by itself. Zero is possible too, which covers voiding an untouched run.
        const int voids = pick(0, static_cast<int>(staff.size()) - 1);
        for (int v = 0; v < voids; ++v) {
            // The gross is added up first, since the void takes the paycheck off this run and the
            // query would then find nothing.
            voided_gross += real("SELECT gross_pay FROM payroll_items WHERE pay_run_id = " + std::to_string(run) +
                                 " AND employee_id = " + std::to_string(order[v]));
            auto e = void_paycheck(db(), run, order[v], "");
            ASSERT_TRUE(e) << format_app_error(e.error());
            expect_entry_balances(*e);
        }
        // The loop stops before the end of the shuffled list, so its last employee still has a
        // paycheck on the run when the whole run is voided.
        const auto survivor = order.back();
        EXPECT_EQ(qv::to_cents(real("SELECT COALESCE(SUM(gross_pay), 0) FROM payroll_items pi JOIN pay_runs pr ON "
                                    "pr.id = pi.pay_run_id WHERE pr.status = 'processed' AND pr.id = " +
                                    std::to_string(run))),
                  qv::to_cents(gross_run - voided_gross));
        // Has to reverse only what the single voids left. Reversing a voided paycheck again would
        // show up in the balances below.
        auto whole = void_pay_run(db(), run, "");
        ASSERT_TRUE(whole) << format_app_error(whole.error());
        expect_entry_balances(*whole);
        EXPECT_EQ(balances(), before) << "round " << round;
        EXPECT_EQ(leave_of(staff), leave_before) << "round " << round;
        // Runs of earlier rounds are void as well, so across all of them the survivor must have no
        // processed pay left.
        EXPECT_EQ(qv::to_cents(real("SELECT COALESCE(SUM(pi.gross_pay), 0) FROM payroll_items pi JOIN pay_runs pr ON "
                                    "pr.id = pi.pay_run_id WHERE pr.status = 'processed' AND pi.employee_id = " +
                                    std::to_string(survivor))),
                  0);
        // The date lies after every pay date used here, so the postings of all rounds so far are
        // taken in.
        auto tb = qv::ledger::compute_trial_balance(db(), "2026-12-31");
        ASSERT_TRUE(tb);
        EXPECT_TRUE(tb->is_balanced);
    }
}

}  // namespace
