/*
 * Tests adding, changing, loading and deleting employees, along with the rows that hang off them:
 * pay lines, leave ledger entries and garnishments. Most tests save through the payroll service,
 * then check the result by SQL or through load_employee. Rows are written by direct SQL where a
 * test needs a state the form wouldn't produce or a record from another part of the program. SetUp
 * adds the two classes and picks the account that the pay-line tests refer to.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "services/payroll/payroll_company.hpp"
#include "services/payroll/payroll_service.hpp"

namespace {

using qv::models::Employee;
using qv::models::EmployeePayLine;

class EmployeeMaintenance : public qv::test::PayrollCompanyTest {
protected:
    void SetUp() override {
        // Fixed ids let the tests write 3 and 4 straight into pay lines and raw SQL.
        company.exec("INSERT INTO classes (id, name) VALUES (3, 'Programs'), (4, 'Admin')");
        account9 = scalar("SELECT id FROM accounts ORDER BY id LIMIT 1");
    }
    std::int64_t insert(const Employee& e) {
        auto r = qv::payroll::insert_employee(db(), e);
        EXPECT_TRUE(r) << (r ? "" : qv::format_app_error(r.error()));
        return r ? *r : 0;
    }
    // Holds the lowest account id in the company, whatever that number is.
    std::int64_t account9 = 0;
};

// A pay line that only repeats the employee's own class and wage account is dropped, with an empty
// field standing for the employee's own value. With own class 3, all four lines come down to the
// default and none is stored. With class 4, {none, none} is the default and the second {3,
// account9} is a repeat, which leaves two.
TEST_F(EmployeeMaintenance, PayLinesDropDefaultsAndRepeats) {
    const std::optional<std::int64_t> none;
    for (const std::int64_t own_class : {3, 4}) {
        Employee e = employee();
        e.class_id = own_class;
        e.wage_account_id = account9;
        e.pay_lines = {{3, none}, {3, account9}, {3, account9}, {none, none}};
        const std::int64_t id = insert(e);
        const std::string count =
            "SELECT COUNT(*) FROM employee_pay_lines WHERE employee_id = " + std::to_string(id);
        if (own_class == 3) {
            EXPECT_EQ(scalar(count), 0);
        } else {
            EXPECT_EQ(scalar(count), 2);
            EXPECT_EQ(text("SELECT group_concat(sort_order, ',') FROM (SELECT sort_order FROM employee_pay_lines "
                           "WHERE employee_id = " + std::to_string(id) + " ORDER BY id)"),
                      "0,1");
            auto loaded = qv::repo::load_employee(db(), id);
            ASSERT_TRUE(loaded);
            // {3, none} and {3, account9} both stay, although account9 is also the employee's wage
            // account: repeats are judged by the values as entered, not by what an empty field
            // stands for.
            EXPECT_EQ(loaded->pay_lines, (std::vector<EmployeePayLine>{{3, none}, {3, account9}}));
        }
    }
}

TEST_F(EmployeeMaintenance, PayLinesLoadInSortOrderThenId) {
    const std::int64_t id = insert(employee());
    const std::string sid = std::to_string(id);
    // Written by SQL to get tied sort orders and an all-empty line, which saving would drop. Class
    // 4 has order 0 and comes first; the other two tie at 1 and keep the order of their ids.
    company.exec("INSERT INTO employee_pay_lines (employee_id, class_id, sort_order) VALUES (" + sid + ", 3, 1), (" +
                 sid + ", 4, 0), (" + sid + ", NULL, 1)");
    auto loaded = qv::repo::load_employee(db(), id);
    ASSERT_TRUE(loaded);
    const std::optional<std::int64_t> none;
    EXPECT_EQ(loaded->pay_lines, (std::vector<EmployeePayLine>{{4, none}, {3, none}, {none, none}}));
}

TEST_F(EmployeeMaintenance, BalancesOnTheFormLeaveLedgerRows) {
    Employee e = employee();
    // Too small to count as a balance, so no pto row is written; the single ledger row is the sick
    // one. A negative balance is accepted and recorded as it stands.
    e.pto_balance = 0.004;
    e.sick_balance = -8;
    const std::int64_t id = insert(e);
    const std::string of = " FROM pto_ledger WHERE employee_id = " + std::to_string(id);
    EXPECT_EQ(scalar("SELECT COUNT(*)" + of), 1);
    EXPECT_EQ(text("SELECT leave_type || '|' || kind || '|' || hours || '|' || balance_after || '|' || note" + of),
              "sick|adjustment|-8.0|-8.0|Starting balance");

    e.id = id;
    e.pto_balance = 10;
    ASSERT_TRUE(qv::payroll::save_employee_changes(db(), e));
    // A difference of 0.004 hours adds no ledger row, so the count below stays at the one left by
    // the change to 10.
    e.pto_balance = 10.004;
    ASSERT_TRUE(qv::payroll::save_employee_changes(db(), e));
    EXPECT_EQ(scalar("SELECT COUNT(*)" + of + " AND note = 'Changed on the employee form'"), 1);
    e.pto_balance = 12.5;
    ASSERT_TRUE(qv::payroll::save_employee_changes(db(), e));
    // The ledger holds the difference and the new total: from 10 to 12.5 is 2.5 hours, with 12.5
    // after.
    EXPECT_EQ(text("SELECT hours || '|' || balance_after" + of + " ORDER BY id DESC LIMIT 1"), "2.5|12.5");
    EXPECT_EQ(real("SELECT pto_balance FROM employees WHERE id = " + std::to_string(id)), 12.5);
}

TEST_F(EmployeeMaintenance, ChangeNeedsAnIdAndKeepsStoredBankNumbers) {
    Employee e = employee();
    // The employee has no id yet, so the change is refused instead of being taken as a new
    // employee.
    auto missing = qv::payroll::save_employee_changes(db(), e);
    ASSERT_FALSE(missing);
    EXPECT_EQ(qv::format_app_error(missing.error()), "Validation error: Employee ID required");

    const std::int64_t id = insert(e);
    const std::string where = " FROM employees WHERE id = " + std::to_string(id);
    // Placeholder values that no key made: saving the form must carry them through unread.
    company.exec("UPDATE employees SET bank_routing_number = 'ENC:r', bank_account_number = 'ENC:a', "
                 "bank_account_last_four = '4321', ssn_encrypted = 'ENC:s' WHERE id = " + std::to_string(id));
    e.id = id;
    // A visible change, so the test also proves that the save reached the row and didn't merely
    // skip it.
    e.is_active = false;
    ASSERT_TRUE(qv::payroll::save_employee_changes(db(), e));
    // In SQL, joining with a NULL gives NULL, so this one comparison fails if any of the four
    // columns was emptied.
    EXPECT_EQ(text("SELECT bank_routing_number || bank_account_number || bank_account_last_four || ssn_encrypted" +
                   where),
              "ENC:rENC:a4321ENC:s");
    EXPECT_EQ(scalar("SELECT is_active" + where), 0);
}

TEST_F(EmployeeMaintenance, AnAccountTypeIsReadWhateverItsCaseOrRefusedInWords) {
    struct Case {
        std::optional<std::string> typed;
        std::optional<std::string> stored;  // none: refused
    };
    // Case and outer spaces are ignored, and a blank entry is stored as NULL like an absent one.
    const Case cases[] = {{"Savings", "savings"}, {" SAVINGS ", "savings"}, {"Checking", "checking"},
                          {"checking", "checking"}, {std::nullopt, std::nullopt}, {"  ", std::nullopt},
                          {"Money market", std::nullopt}};
    for (const Case& c : cases) {
        Employee e = employee();
        e.bank_account_type = c.typed;
        auto r = qv::payroll::insert_employee(db(), e);
        const std::string label = c.typed.value_or("(none)");
        // An empty "stored" stands both for a NULL column and for a refusal, so the refused case
        // is picked out by its text. Another refused type would need its own branch here.
        if (c.typed == std::optional<std::string>("Money market")) {
            ASSERT_FALSE(r) << label;
            EXPECT_EQ(qv::format_app_error(r.error()),
                      "Validation error: Bank account type must be Checking or Savings (it was \"Money market\")");
            continue;
        }
        ASSERT_TRUE(r) << label << ": " << qv::format_app_error(r.error());
        EXPECT_EQ(text("SELECT bank_account_type FROM employees WHERE id = " + std::to_string(*r)), c.stored)
            << label;
    }
    // A row stored before types were read this way loads as the form's own value.
    company.exec("UPDATE employees SET bank_account_type = 'Savings'");
    // Loading also puts the type into lower case; the row itself still says 'Savings'.
    auto loaded = qv::repo::load_employee(db(), scalar("SELECT MIN(id) FROM employees"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bank_account_type, std::optional<std::string>("savings"));
}

TEST_F(EmployeeMaintenance, DeleteRefusesHistoryAndOtherwiseRemovesEverything) {
    const std::int64_t with_time = insert(employee("Tim"));
    // One time entry is enough to count as history and block the delete.
    company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" +
                 std::to_string(with_time) + ", '2026-01-05', 60)");
    auto refused = qv::payroll::remove_employee(db(), with_time);
    ASSERT_FALSE(refused);
    EXPECT_EQ(qv::format_app_error(refused.error()),
              "Validation error: Cannot delete employee with existing payroll or time history. Deactivate it "
              "instead.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees WHERE id = " + std::to_string(with_time)), 1);

    // Each setting leaves a dependent row, or the zero counts at the end would prove nothing: the
    // class 3 line differs from own class 4 and so is kept, and the balance of 8 writes a ledger
    // entry.
    Employee e = employee("Free");
    e.class_id = 4;
    e.pay_lines = {{3, std::nullopt}};
    e.pto_balance = 8;
    const std::int64_t free = insert(e);
    const std::string sid = std::to_string(free);
    company.exec("INSERT INTO garnishments (employee_id, garnishment_type) VALUES (" + sid + ", 'creditor')");
    ASSERT_TRUE(qv::payroll::remove_employee(db(), free));
    // Each string is a table and its key column; the loop adds the id to complete the query.
    for (const char* table : {"employees WHERE id", "employee_pay_lines WHERE employee_id",
                              "garnishments WHERE employee_id", "pto_ledger WHERE employee_id"})
        EXPECT_EQ(scalar(std::string("SELECT COUNT(*) FROM ") + table + " = " + sid), 0) << table;
}

TEST_F(EmployeeMaintenance, ARunningTimerFailsTheDeleteAndKeepsItsLedger) {
    Employee e = employee("Timer");
    e.pto_balance = 8;
    const std::int64_t id = insert(e);
    const std::string sid = std::to_string(id);
    company.exec("INSERT INTO active_timers (employee_id, started_at) VALUES (" + sid + ", '2026-01-05 09:00:00')");
    auto r = qv::payroll::remove_employee(db(), id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), qv::AppError::Kind::Validation);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees WHERE id = " + sid), 1);
    // The delete is all or nothing: a running timer stops it, and the starting-balance entry must
    // still be there along with the employee.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pto_ledger WHERE employee_id = " + sid), 1);
}

}  // namespace
