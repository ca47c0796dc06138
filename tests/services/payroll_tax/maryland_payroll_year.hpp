// A 2026 payroll year of a Maryland company through the pay-run services:
// 24 semi-monthly runs (the 1st-15th paid on the 15th, the 16th-last paid
// on the last day), single W-4s with nothing else claimed.
//   A  salaried 240,000 (10,000.00 a paycheck), a 123.45 bonus on November 30;
//      past the Social Security base 184,500 on October 15 and the 200,000
//      Additional Medicare threshold on October 31.
//   B  hourly 23.15, 80 hours a run and 7.5 hours of overtime on each 15th,
//      a 5 % 401(k) deferral.
//   C  salaried 52,000 (2,166.67 a paycheck), hired July 1, let go October 31.
// Each quarter's deposit is what the books owe: the income tax, the shares
// withheld and the employer's shares as each paycheck booked them.
//
// The paychecks, by the 2026 percentage method (annual wages less 16,100):
//   A      10,000.00: (240,000 - 16,100 - 201,775) x 32 % + 41,024 = 48,104 / 24 = 2,004.33;
//          SS 620.00, Medicare 145.00.
//   A bonus 10,123.45: (242,962.80 - 16,100 - 201,775) x 32 % + 41,024 = 49,052.096 / 24 = 2,043.84;
//          Medicare 146.79.
//   B OT   80 x 23.15 + 7.5 x 34.725 = 1,852.00 + 260.44 = 2,112.44, 401(k) 105.62, wages 2,006.82:
//          (48,163.68 - 16,100 - 12,400) x 12 % + 1,240 = 3,599.6416 / 24 = 149.99; SS 130.97, Med 30.63.
//   B      1,852.00, 401(k) 92.60, wages 1,759.40:
//          (42,225.60 - 16,100 - 12,400) x 12 % + 1,240 = 2,887.072 / 24 = 120.29; SS 114.82, Med 26.85.
//   C      2,166.67: (52,000.08 - 16,100 - 12,400) x 12 % + 1,240 = 4,060.0096 / 24 = 169.17;
//          SS 134.33, Med 31.42.
// B's quarter: gross 3 x 2,112.44 + 3 x 1,852.00 = 11,893.32, 401(k) 594.66, income tax 810.84,
// SS 737.37, Medicare 172.44.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/termination_service.hpp"
#include "services/payroll_tax/builtin_state_tables.hpp"
#include "services/payroll_tax/default_tax_tables.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "services/payroll_tax/tax_payments.hpp"

namespace qv::test {

class MarylandPayrollYear : public PayRunCompanyTest {
protected:
    std::int64_t a = 0, b = 0, c = 0;

    std::int64_t maryland(const std::string& first, const std::string& type, double rate,
                          const std::string& columns = "", const std::string& values = "") {
        const auto id = hire(first, "Year", ", state, work_state, hire_date" + columns,
                             ", 'MD', 'MD', '2026-01-01'" + values);
        company.exec("UPDATE employees SET pay_type = '" + type + "', pay_frequency = 'semimonthly', pay_rate = " +
                     std::to_string(rate) + " WHERE id = " + std::to_string(id));
        company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id, rate_override) SELECT " +
                     std::to_string(id) + ", id, 0.032 FROM local_tax_definitions WHERE name = '" +
                     std::string(payroll_tax::kMarylandCountyTaxName) + "'");
        return id;
    }

    void pay(int month, bool second_half) {
        static constexpr std::array<int, 12> kLast = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        char start[16], end[16];
        std::snprintf(start, sizeof start, "2026-%02d-%02d", month, second_half ? 16 : 1);
        std::snprintf(end, sizeof end, "2026-%02d-%02d", month, second_half ? kLast[month - 1] : 15);
        auto args = run_args(end);
        args.pay_period_start = start;
        const auto id = create_run(args);
        ASSERT_TRUE(payroll::update_payroll_item(db(), id, b, hours(80, second_half ? 0 : 7.5)));
        if (month == 11 && second_half) {
            models::PayrollInput bonus;
            bonus.bonus = 123.45;
            ASSERT_TRUE(payroll::update_payroll_item(db(), id, a, bonus));
        }
        ASSERT_TRUE(payroll::approve_pay_run(db(), id));
        ASSERT_TRUE(payroll::process_pay_run(db(), id));
    }

    // The quarter's federal deposit: what its paychecks booked for the return.
    void deposit(int quarter) {
        const auto [first, last] = payroll_tax::quarter_dates(2026, quarter);
        models::TaxPayment p;
        p.tax_type = "federal_941";
        p.payment_date = last;
        p.period_start = first;
        p.period_end = last;
        p.amount = real("SELECT ROUND(SUM(pi.federal_tax + pi.social_security + pi.medicare + "
                        "pi.employer_social_security + pi.employer_medicare), 2) FROM payroll_items pi JOIN "
                        "pay_runs pr ON pr.id = pi.pay_run_id WHERE pr.pay_date BETWEEN '" + first + "' AND '" +
                        last + "'");
        ASSERT_TRUE(payroll_tax::create_tax_payment_checked(db(), p));
    }

    void SetUp() override {
        ASSERT_TRUE(payroll_tax::seed_builtin_tax_tables(db()));
        a = maryland("A", "salary", 240000);
        b = maryland("B", "hourly", 23.15, ", retirement_plan_type, retirement_contribution_type, "
                     "retirement_contribution_value", ", '401k', 'percent', 5");
        for (int month = 1; month <= 12; ++month) {
            if (month == 7) {
                c = maryland("C", "salary", 52000);
                company.exec("UPDATE employees SET hire_date = '2026-07-01' WHERE id = " + std::to_string(c));
            }
            pay(month, false);
            pay(month, true);
            if (month == 10) {
                models::TerminationRequest leave;
                leave.employee_id = c;
                leave.termination_date = "2026-10-31";
                ASSERT_TRUE(payroll::terminate_employee(db(), leave));
            }
            if (month % 3 == 0) deposit(month / 3);
        }
    }
};

}  // namespace qv::test
