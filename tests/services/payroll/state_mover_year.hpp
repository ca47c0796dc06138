// A short 2026 payroll of a New Jersey company with one employee who moved to
// Louisville, Kentucky on Aug 1 (paychecks up to Jul 24 worked in NJ, from
// Aug 7 in KY, where the city's 2.20 % occupational tax is withheld) and one
// who stayed in NJ. Four processed runs, one per quarter but Q3 has two:
//
//   run    day          Casey Mover (401k 150 a check)          Avery North (NJ)
//   1      2026-02-13   NJ 3000 gross, 104.25 tax, SUTA 85.50     2500, 80.10, SUTA 71.25
//   2      2026-07-24   NJ 3000, 104.25, SUTA 12.00               2500, 80.10, SUTA 10.00
//   3      2026-08-07   KY 3200, 111.20, SUTA 86.40, local 70.40  2500, 80.10, SUTA 10.00
//   4      2026-10-16   KY 3200, 111.20, local 70.40              2500, 80.10
#pragma once

#include <cstdint>
#include <string>

#include "services/payroll/payroll_year_company.hpp"

namespace qv::test {

class StateMoverYearTest : public PayrollYearTest {
protected:
    std::int64_t mover = 0;
    std::int64_t stayer = 0;
    std::int64_t louisville = 0;

    void SetUp() override {
        company.exec("UPDATE company_settings SET company_name = 'Garden Tools', state = 'NJ'");
        company.exec("INSERT INTO employer_tax_ids (state_code, employer_id) VALUES ('NJ', '0123456789')");
        company.exec("INSERT INTO local_tax_definitions (name, jurisdiction, default_rate) "
                     "VALUES ('Louisville Metro Occupational', 'Louisville, KY', 0.022)");
        louisville = scalar("SELECT MAX(id) FROM local_tax_definitions");
        mover = hire("Casey", "Mover", ", state, work_state, retirement_plan_type", ", 'KY', 'KY', '401k'");
        stayer = hire("Avery", "North", ", state", ", 'NJ'");
        const char* days[] = {"2026-02-13", "2026-07-24", "2026-08-07", "2026-10-16"};
        const char* mover_checks[] = {"'NJ', 3000, 104.25, 85.50", "'NJ', 3000, 104.25, 12.00",
                                      "'KY', 3200, 111.20, 86.40", "'KY', 3200, 111.20, 0"};
        const char* stayer_suta[] = {"71.25", "10.00", "10.00", "0"};
        for (int i = 0; i < 4; ++i) {
            const auto r = run(days[i]);
            const auto item = paycheck(r, mover, ", work_state, gross_pay, state_tax, employer_suta, retirement_employee",
                                       std::string(", ") + mover_checks[i] + ", 150");
            if (i >= 2)
                company.exec("INSERT INTO payroll_local_taxes (payroll_item_id, local_tax_id, taxable_wages, "
                             "tax_amount) VALUES (" + std::to_string(item) + ", " + std::to_string(louisville) +
                             ", 3200, 70.40)");
            paycheck(r, stayer, ", gross_pay, state_tax, employer_suta",
                     std::string(", 2500, 80.10, ") + stayer_suta[i]);
        }
    }
};

}  // namespace qv::test
