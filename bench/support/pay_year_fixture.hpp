// A company of 500 employees paid every other Friday for one year: mixed
// salaried and hourly people on all four pay frequencies, benefits, 50 with a
// garnishment, 20 with local taxes (half paid by the employer), and 100 whose
// paychecks are split over two classes. The runs themselves are made by the
// benchmark through the dispatch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "bench_fixture.hpp"
#include "bench_statistics.hpp"

namespace qv::bench {

// Builds one company database in a temporary folder on the first call and hands that same company
// to every later caller in the process. The setup inserts two classes and two local taxes, then
// the employees in a single transaction, collecting on the way the ids a benchmark needs
// afterwards. Which traits an employee gets depends only on the loop index, so each build yields
// the same mix. Pay runs or other changes made through the shared state are seen by later callers.
struct PayYearFixture {
    static constexpr int kEmployees = 500;
    std::filesystem::path dir;
    lib::AppState state;
    std::vector<std::int64_t> split_employees;  // their paychecks get two class splits
    std::int64_t sample_employee = 0;
    std::int64_t class_a = 0, class_b = 0;
};

// The static's initializer runs once, even with concurrent first calls. The object is never
// deleted, so references to it stay valid until the process ends.
inline PayYearFixture& pay_year_fixture() {
    static PayYearFixture* f = [] {
        auto* fx = new PayYearFixture;
        // The process id keeps benchmarks running at the same time out of each other's folder.
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-pay-year-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = db::open_company_database((fx->dir / "accounting.db").string());
        fixture_check(db.has_value(), "open pay-year company");
        fx->state.database = *db;
        auto g = db::lock_connection(**db);
        auto& c = g.conn();
        // One transaction around all the inserts spares a commit per row.
        fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        fixture_check(c.exec_batch("INSERT INTO classes (name) VALUES ('Field'), ('Office');"
                                   "INSERT INTO local_tax_definitions (name, default_rate, is_employer_paid) VALUES "
                                   "('City wage tax', 0.0185, 0), ('Transit tax', 0.0057, 1)")
                          .has_value(),
                      "classes and local taxes");
        // These ids are written out, not read back: they rely on both classes getting rowids 1 and
        // 2 in insert order. The employees' class_id and the local tax rows below rely on the same
        // numbering.
        fx->class_a = 1;
        fx->class_b = 2;
        static const char* frequencies[] = {"weekly", "biweekly", "semimonthly", "monthly"};
        for (int i = 0; i < PayYearFixture::kEmployees; ++i) {
            // Parity ties several traits together: even indexes are salaried, weekly or
            // semimonthly, in class 1; odd ones are hourly, biweekly or monthly, in class 2, and
            // accrue PTO. Changing one modulus shifts these pairings.
            const bool salaried = i % 2 == 0;
            // The rate is yearly pay or an hourly wage by pay type: index 250 gets 42000 + 97 *
            // 250 = 66250, index 3 gets 16 + 3 * 0.75 = 18.25.
            fixture_check(
                c.execute("INSERT INTO employees (employee_number, first_name, last_name, pay_type, pay_rate, "
                          "pay_frequency, filing_status, health_insurance_premium, dental_insurance_premium, "
                          "retirement_contribution_type, retirement_contribution_value, employer_match_percent, "
                          "employer_match_limit, hsa_contribution, pto_accrual_rate, class_id, state) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, 'TX')",
                          "PY-" + std::to_string(i), "First" + std::to_string(i % 89), "Last" + std::to_string(i),
                          salaried ? "salary" : "hourly", salaried ? 42000.0 + 97 * i : 16.0 + (i % 40) * 0.75,
                          frequencies[i % 4], i % 3 == 0 ? "married_filing_jointly" : "single",
                          i % 4 == 0 ? 125.37 : 0.0, i % 5 == 0 ? 18.5 : 0.0, i % 3 == 1 ? "percent" : "none",
                          i % 3 == 1 ? 5.0 : 0.0, 50.0, 6.0, i % 7 == 0 ? 40.0 : 0.0, i % 2 ? 3.08 : 0.0,
                          std::int64_t{1 + i % 2})
                    .has_value(),
                "employee");
            // Read before the inserts below, which would change the last rowid.
            const std::int64_t id = c.last_insert_rowid();
            // Index 250 is salaried and semimonthly, with dental and a 5 percent retirement
            // contribution, but no garnishment, local tax or class split.
            if (i == PayYearFixture::kEmployees / 2) fx->sample_employee = id;
            // Indexes ending in 3, so all hourly: 3, 23, 43 get child support by percent, 13, 33,
            // 53 a fixed creditor amount.
            if (i % 10 == 3)
                fixture_check(c.execute("INSERT INTO garnishments (employee_id, garnishment_type, method, amount, "
                                        "percent, max_percent, priority, is_active) VALUES (?1, ?2, ?3, 75, 10, 50, "
                                        "1, 1)",
                                        id, i % 20 == 3 ? "child_support" : "creditor", i % 20 == 3 ? "percent" : "fixed")
                                  .has_value(),
                              "garnishment");
            if (i % 25 == 7)
                fixture_check(c.execute("INSERT INTO employee_local_taxes (employee_id, local_tax_id) VALUES (?1, 1), "
                                        "(?1, 2)",
                                        id)
                                  .has_value(),
                              "local taxes");
            // Only the id is noted here; no split is stored in the database.
            if (i % 5 == 1) fx->split_employees.push_back(id);
        }
        fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        statistics_if_asked(**db);
        return fx;
    }();
    return *f;
}

}  // namespace qv::bench
