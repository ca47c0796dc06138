// A company file with one employee, pay runs and paychecks made in SQL, for
// the tests of the stored side of paychecks (local taxes, pay-run stamps,
// withholding reclassification).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "repositories/rows/row_reader.hpp"
#include "support/company_db.hpp"

namespace qv::test {

// The insert helpers return the new row's id, so a test chains them: employee and pay run first,
// then the paycheck that refers to both.
class PaycheckBooks : public ::testing::Test {
protected:
    CompanyDb company;

    db::Database& db() { return company.db(); }

    // SQLite reports the latest insert on the connection, so this has to be called before another
    // insert happens.
    std::int64_t last_id() {
        auto g = db::lock_connection(db());
        return g->last_insert_rowid();
    }

    // Columns and values are pasted into the statement as they are: each starts with its own comma
    // and text is quoted by the caller, as in ", state" with ", 'OH'". Names must not contain a
    // single quote.
    std::int64_t add_employee(const std::string& first = "Ada", const std::string& last = "Lovelace",
                              const std::string& columns = "", const std::string& values = "") {
        company.exec("INSERT INTO employees (first_name, last_name, pay_rate" + columns + ") VALUES ('" + first +
                     "', '" + last + "', 52000" + values + ")");
        return last_id();
    }

    std::int64_t add_pay_run(const std::string& pay_date, const std::string& status = "processed") {
        // Static, so it runs on across tests and two runs on the same pay date still get different
        // numbers.
        static int counter = 0;
        company.exec("INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status) "
                     "VALUES ('PR-T" + std::to_string(++counter) + "-" + pay_date + "', '" + pay_date + "', '" +
                     pay_date + "', '" + pay_date + "', '" + status + "')");
        return last_id();
    }

    // The work state is an SQL expression, so a state is passed with its quotes, "'OH'". Net pay
    // stays 1000 - 100 - 40 = 860 whatever other_deductions is.
    std::int64_t add_paycheck(std::int64_t pay_run_id, std::int64_t employee_id, double other_deductions = 0,
                              const std::string& work_state = "NULL") {
        company.exec("INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay, federal_tax, state_tax, "
                     "other_deductions, net_pay, work_state) VALUES (" + std::to_string(pay_run_id) + ", " +
                     std::to_string(employee_id) + ", 1000, 100, 40, " + std::to_string(other_deductions) +
                     ", 860, " + work_state + ")");
        return last_id();
    }

    double books_real(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_real(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        // The expectation above has already failed the test when there is no value; -1 merely lets
        // it run on.
        return v ? *v : -1;
    }
    std::int64_t books_count(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_integer(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        return v ? *v : -1;
    }
    std::optional<std::string> books_text(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_opt_text(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        // An SQL NULL and an absent row both come back as nullopt, but only the absent row fails
        // the test.
        return v ? *v : std::nullopt;
    }
};

}  // namespace qv::test
