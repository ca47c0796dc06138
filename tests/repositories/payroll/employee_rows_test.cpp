/*
 * Checks how employee rows are read, listed, paged and picked for direct deposit, using a payroll
 * company database. Each test adds employees through the fixture's add helper, sometimes alters
 * columns with direct SQL, and then calls the repository functions. Some columns fall back to a
 * default when their value is unknown, while others make the whole read fail, and the tests fix
 * which is which.
 */
#include <gtest/gtest.h>

#include <string>

#include "app_error.hpp"
#include "json/json.hpp"
#include "models/payroll/employee.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "services/payroll/payroll_company.hpp"
#include "support/record_checks.hpp"

namespace {

using qv::models::EmployeeFilter;

class EmployeeRows : public qv::test::PayrollCompanyTest {
protected:
    // The extra columns and values are pasted straight into the SQL, so both must start with a
    // comma and list their items in the same order. The new row's id is taken as the highest in
    // the table, which relies on ids growing with each insert.
    std::int64_t add(const std::string& first, const std::string& last, const std::string& extra_cols = "",
                     const std::string& extra_vals = "") {
        company.exec("INSERT INTO employees (first_name, last_name, pay_rate" + extra_cols + ") VALUES ('" + first +
                     "', '" + last + "', 10" + extra_vals + ")");
        return scalar("SELECT MAX(id) FROM employees");
    }
};

// Choices are matched exactly and fall back quietly: 'Hourly' with a capital reads as Salary, and
// 'fortnightly' as Biweekly. The flags differ in their defaults: an is_active of 2 is false, but a
// NULL health_insurance_pretax is true.
TEST_F(EmployeeRows, StoredTextsReadByTheLenientRules) {
    const std::int64_t id = add("Ann", "Bee", ", pay_type, pay_frequency, employment_type, is_active, "
                                              "health_insurance_pretax, overtime_rule",
                                ", 'Hourly', 'fortnightly', NULL, 2, NULL, NULL");
    auto e = qv::repo::load_employee(db(), id);
    ASSERT_TRUE(e) << qv::format_app_error(e.error());
    EXPECT_EQ(e->pay_type, qv::models::PayType::Salary);
    EXPECT_EQ(e->pay_frequency, qv::models::PayFrequency::Biweekly);
    EXPECT_EQ(e->employment_type, qv::models::EmploymentType::FullTime);
    EXPECT_FALSE(e->is_active);
    EXPECT_TRUE(e->health_insurance_pretax);
    EXPECT_EQ(e->overtime_rule, "weekly_40");

    company.exec("UPDATE employees SET bank_routing_number = '021000021', bank_account_last_four = '1234'");
    // The stored routing number must not reach the JSON: its key is written with null, and of the
    // bank details only the last four digits show. The ssn key is left out altogether.
    const std::string written = qv::json::write(*qv::repo::load_employee(db(), id));
    EXPECT_EQ(written.find("\"ssn\""), std::string::npos);
    EXPECT_NE(written.find("\"bank_routing_number\":null,\"bank_account_number\":null,\"bank_account_last_four\":"
                           "\"1234\""),
              std::string::npos);
    // Adding or removing a field of the JSON record changes this count, which prompts a look at
    // whether the new field may be written out.
    EXPECT_EQ(qv::test::keys_of(qv::json::record_desc<qv::models::Employee>()).size(), 79u);

    auto missing = qv::repo::load_employee(db(), 999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(qv::format_app_error(missing.error()), "Not found: Employee 999 not found");

    // There is no fallback for this column, so a NULL fails the read.
    company.exec("UPDATE employees SET federal_allowances = NULL");
    auto bad = qv::repo::load_employee(db(), id);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), qv::AppError::Kind::Database);
}

TEST_F(EmployeeRows, ListFiltersInOrderAndPagesOnlyWhenAsked) {
    add("Zed", "Alpha", ", email, is_active", ", 'zed@x.test', 0");
    add("Amy", "Alpha", ", email, is_active, department", ", 'amy@x.test', 1, 'Ops'");
    add("Bob", "Carter", ", email, is_active", ", 'bob@alpha.test', 0");
    struct ListCase {
        EmployeeFilter filter;
        const char* names;
    };
    // Order is by last name, then first name. The search "alpha" finds Zed by last name and Bob by
    // email address; Amy matches as well but is active, and the filter asks for inactive
    // employees.
    const ListCase cases[] = {
        {{}, "Amy Alpha,Zed Alpha,Bob Carter"},
        {{"alpha", std::nullopt, false, std::nullopt, std::nullopt}, "Zed Alpha,Bob Carter"},
        {{std::nullopt, "Ops", true, std::nullopt, std::nullopt}, "Amy Alpha"},
        {{"", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "Amy Alpha,Zed Alpha,Bob Carter"},
    };
    for (const ListCase& c : cases) {
        auto rows = qv::repo::query_employees(db(), c.filter);
        ASSERT_TRUE(rows);
        std::string names;
        for (const auto& r : *rows) names += (names.empty() ? "" : ",") + r.full_name;
        EXPECT_EQ(names, c.names);
    }

    // Numbers from 1000 up keep the same width, so text order equals number order. Three employees
    // sort before them; page 3 at 50 a page skips 100 rows, which is those three and P1000 to
    // P1096.
    for (int i = 0; i < 160; ++i) add("P" + std::to_string(1000 + i), "Zz");
    EmployeeFilter page3;
    page3.page = 3;
    auto rows = qv::repo::query_employees(db(), page3);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 50u);
    EXPECT_EQ(rows->front().full_name, "P1097 Zz");  // row 101 of the ordered list

    // Unknown pay_type text falls back to Salary, but NULL does not, and one such row fails the
    // whole list.
    company.exec("UPDATE employees SET pay_type = NULL WHERE first_name = 'Amy'");
    auto failed = qv::repo::query_employees(db(), {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), qv::AppError::Kind::Database);
}

// Rita lacks an account number and Ina is inactive, so Dee alone is listed. Dee's account type was
// never set and comes back as "checking", with no prenote date.
TEST_F(EmployeeRows, DirectDepositEmployeesNeedBothNumbers) {
    const std::int64_t both = add("Dee", "Deposit", ", bank_routing_number, bank_account_number, bank_account_last_four",
                                  ", 'ENC:r', 'ENC:a', '4321'");
    add("Rita", "RoutingOnly", ", bank_routing_number", ", 'ENC:r'");
    add("Ina", "Inactive", ", bank_routing_number, bank_account_number, is_active", ", 'ENC:r', 'ENC:a', 0");
    auto listed = qv::repo::list_direct_deposit_employees(db());
    ASSERT_TRUE(listed) << qv::format_app_error(listed.error());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].employee_id, both);
    EXPECT_EQ((*listed)[0].employee_name, "Dee Deposit");
    EXPECT_EQ((*listed)[0].account_type, "checking");
    EXPECT_EQ((*listed)[0].account_last_four, "4321");
    EXPECT_FALSE((*listed)[0].prenote_date);
}

}  // namespace
