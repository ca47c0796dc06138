/*
 * Checks that an employee's leave balance and the pto_ledger rows behind it stay in step. The
 * fixture hires one employee with 10 sick hours; the tests then change balances through
 * set_pto_balance and record_pto_entry, or insert ledger rows directly, and read back balance,
 * newest row, listing and accrual check. For each leave type the row with the highest id holds the
 * current balance.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app_error.hpp"
#include "services/payroll/payroll_company.hpp"
#include "services/payroll/payroll_service.hpp"
#include "services/payroll/pto_ledger.hpp"

namespace {

class PtoLedger : public qv::test::PayrollCompanyTest {
protected:
    // The 10 sick hours make insert_employee write a "Starting balance" row, so the ledger counts
    // below begin at one, not zero.
    void SetUp() override {
        auto e = employee();
        e.sick_balance = 10;
        auto r = qv::payroll::insert_employee(db(), e);
        ASSERT_TRUE(r);
        id = *r;
    }
    std::int64_t id = 0;
};

TEST_F(PtoLedger, HandAdjustmentsWriteOneRowPerChange) {
    // The argument is the new balance, not the change: going from 10 to 12.5 writes a row of 2.5
    // hours. With no note given, the row gets the default one.
    ASSERT_TRUE(qv::payroll::set_pto_balance(db(), id, "sick", "2026-03-05", 12.5, std::nullopt));
    EXPECT_EQ(text("SELECT kind || '|' || hours || '|' || balance_after || '|' || note FROM pto_ledger "
                   "ORDER BY id DESC LIMIT 1"),
              "adjustment|2.5|12.5|Adjusted by hand");
    ASSERT_TRUE(qv::payroll::set_pto_balance(db(), id, "sick", "2026-03-05", 12.504, std::string("noted")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pto_ledger"), 2);  // within half a cent: nothing

    struct PtoRefusal {
        const char* leave;
        const char* date;
        const char* message;
    };
    // Leave names are matched exactly, so a capital letter is refused, and a date must exist in
    // the calendar and be zero-padded. The balance asked for is 20, away from the current 12.5, so
    // a call let through by mistake would add a row and break the count.
    const PtoRefusal refusals[] = {
        {"Vacation", "2026-03-05", "Validation error: Leave is vacation or sick"},
        {"sick", "2026-02-30", "Validation error: Date must be a valid date in YYYY-MM-DD format"},
        {"sick", "2026-3-5", "Validation error: Date must be a valid date in YYYY-MM-DD format"},
        {"sick", " ", "Validation error: Date cannot be empty"},
    };
    for (const PtoRefusal& c : refusals) {
        auto r = qv::payroll::set_pto_balance(db(), id, c.leave, c.date, 20, std::nullopt);
        ASSERT_FALSE(r) << c.leave << " " << c.date;
        EXPECT_EQ(qv::format_app_error(r.error()), c.message);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pto_ledger"), 2);
    EXPECT_FALSE(qv::payroll::set_pto_balance(db(), 9999, "sick", "2026-03-05", 1, std::nullopt));
}

TEST_F(PtoLedger, EveryBalanceMatchesItsNewestRow) {
    std::mt19937 rng(52);
    std::uniform_real_distribution<double> amount(-40.0, 40.0);
    // Gives vacation its first ledger row. Step 0 touches only sick leave, and the check after it
    // already needs a vacation row to read.
    ASSERT_TRUE(qv::payroll::set_pto_balance(db(), id, "vacation", "2026-04-01", 5, std::nullopt));
    for (int i = 0; i < 60; ++i) {
        // The remainders by 3 and by 2 cycle every six steps, so both leave types go through both
        // ways of writing.
        const char* leave = (i % 3 == 0) ? "sick" : "vacation";
        if (i % 2 == 0) {
            ASSERT_TRUE(qv::payroll::set_pto_balance(db(), id, leave, "2026-04-01", amount(rng), std::nullopt));
        } else {
            ASSERT_TRUE(qv::payroll::record_pto_entry(db(), id, std::nullopt, "2026-04-02", amount(rng), leave, "used",
                                                      std::nullopt));
        }
        for (const char* type : {"vacation", "sick"}) {
            auto balance = qv::payroll::pto_balance_of(db(), id, type);
            ASSERT_TRUE(balance);
            // Must pick by id, not by entry_date: hand changes dated April 1 are written after
            // entries dated April 2.
            EXPECT_DOUBLE_EQ(*balance, real(std::string("SELECT balance_after FROM pto_ledger WHERE leave_type = '") +
                                            type + "' ORDER BY id DESC LIMIT 1"))
                << "step " << i << " " << type;
        }
    }
}

TEST_F(PtoLedger, ListingHidesOnlyZeroHourReversalsAndAccrualsKnowTheirPeriod) {
    company.exec("INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status) "
                 "VALUES (1, 'PR-1', '2020-05-01', '2020-05-15', '2020-05-20', 'processed')");
    const std::string e = std::to_string(id);
    // These rows bypass the service, so each balance_after is worked out by hand: sick stays at 10
    // after the zero-hour reversal and falls to 8 after the one of -2.
    company.exec("INSERT INTO pto_ledger (employee_id, pay_run_id, entry_date, leave_type, kind, hours, balance_after) "
                 "VALUES (" + e + ", 1, '2020-05-20', 'vacation', 'accrual', 4, 4), (" + e +
                 ", 1, '2020-05-20', 'sick', 'reversal', 0, 10), (" + e +
                 ", 1, '2020-05-20', 'sick', 'reversal', -2, 8)");
    auto listed = qv::payroll::list_pto_ledger(db(), id);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3u);  // starting balance, accrual, the reversal with hours
    EXPECT_EQ((*listed)[0].note, "Starting balance");  // dated today, so newest
    // Reversal and accrual share a date, so the later id comes first.
    EXPECT_EQ((*listed)[1].kind, "reversal");
    EXPECT_EQ((*listed)[1].hours, -2);
    EXPECT_EQ((*listed)[2].kind, "accrual");
    EXPECT_TRUE(qv::payroll::list_pto_ledger(db(), 9999)->empty());

    EXPECT_TRUE(*qv::payroll::has_vacation_accrual_in_period(db(), id, std::string("2020-05")));
    EXPECT_FALSE(*qv::payroll::has_vacation_accrual_in_period(db(), id, std::string("2020-06")));
    EXPECT_FALSE(*qv::payroll::has_vacation_accrual_in_period(db(), id, std::nullopt));
    // Takes back the 4 vacation hours accrued on the same run, which leaves no accrual for the
    // check to find.
    company.exec("INSERT INTO pto_ledger (employee_id, pay_run_id, entry_date, leave_type, kind, hours, balance_after) "
                 "VALUES (" + e + ", 1, '2020-05-25', 'vacation', 'reversal', -4, 0)");
    EXPECT_FALSE(*qv::payroll::has_vacation_accrual_in_period(db(), id, std::string("2020")));
}

}  // namespace
