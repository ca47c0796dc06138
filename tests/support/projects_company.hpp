// A company file for the project and time tests: customers, employees,
// projects and time entries made in one line each, the commands one call
// away through the real dispatch, and one-value queries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "models/payroll/employee.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/payroll/payroll_service.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"

namespace qv::test {

// Backs project and time tests with one company database reached by two roads: direct helper calls
// and commands sent through dispatch. SetUp hands the shared database to the application state, so
// rows written by the helpers are the rows the commands work on. The helpers that insert return
// the new row's id, which feeds the next call: a customer id goes into a project, and project and
// employee ids into a time entry. Checks use EXPECT, so a failed step is recorded and the test
// runs on.
class ProjectsCompanyTest : public ::testing::Test {
protected:
    CompanyDb company;
    // Declared after company, so it is destroyed first and gives up its hold on the database
    // before company goes.
    lib::AppState state;

    void SetUp() override { state.database = company.shared(); }
    db::Database& db() { return company.db(); }

    std::int64_t employee(const std::string& first, const std::string& last) {
        models::Employee e;
        e.first_name = first;
        e.last_name = last;
        e.pay_rate = 20;
        e.hire_date = "2026-01-05";
        auto id = payroll::insert_employee(db(), e);
        EXPECT_TRUE(id.has_value()) << (id ? "" : format_app_error(id.error()));
        // A failed insert gives 0, after the expectation above has marked the test as failed.
        return id.value_or(0);
    }
    // A customer with these names (NULL for none).
    std::int64_t customer(std::optional<std::string> company_name, std::optional<std::string> first = std::nullopt,
                          std::optional<std::string> last = std::nullopt) {
        auto g = db::lock_connection(db());
        auto r = g->execute("INSERT INTO customers (company_name, first_name, last_name) VALUES (?1, ?2, ?3)",
                            company_name, first, last);
        EXPECT_TRUE(r.has_value());
        // Read under the same guard as the insert, so the id belongs to this row.
        return g->last_insert_rowid();
    }
    // Plain SQL, so the values are stored as given. A rate left out becomes NULL, which is not the
    // same as a rate of 0.
    std::int64_t project(const std::string& name, std::optional<double> rate = std::nullopt,
                         std::optional<std::int64_t> customer_id = std::nullopt,
                         const std::string& status = "active") {
        auto g = db::lock_connection(db());
        auto r = g->execute("INSERT INTO projects (name, hourly_rate, customer_id, status) VALUES (?1, ?2, ?3, ?4)",
                            name, rate, customer_id, status);
        EXPECT_TRUE(r.has_value());
        return g->last_insert_rowid();
    }
    std::int64_t entry(std::optional<std::int64_t> project_id, int minutes, std::optional<double> rate = std::nullopt,
                       const std::string& date = "2026-03-02", std::optional<std::int64_t> employee_id = std::nullopt,
                       int billable = 1) {
        auto g = db::lock_connection(db());
        auto r = g->execute(
            "INSERT INTO time_entries (project_id, duration_minutes, hourly_rate, entry_date, employee_id, "
            "is_billable) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            project_id, minutes, rate, date, employee_id, billable);
        EXPECT_TRUE(r.has_value());
        return g->last_insert_rowid();
    }

    std::int64_t scalar(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_integer(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        // A failed query gives -1, so a test that expects -1 also has to look at the recorded
        // failure.
        return v ? *v : -1;
    }
    // The first row's first column as text; "<null>" for NULL.
    std::string text(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_opt_text(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        // Two layers are unwrapped here: the query's result, then the optional column. A failed
        // query also reads as "<null>", but only after failing the expectation.
        return v && *v ? **v : std::string("<null>");
    }
    // The audit rows as "table id action old new" joined by " | " ("-" for NULL).
    std::string audit_rows() {
        // The subquery puts the rows in id order before they are joined. A row for projects 3 with
        // action update, no old values and new values {} reads "projects 3 update - {}". With no
        // rows group_concat gives NULL, and the outer COALESCE turns that into an empty text.
        return text(
            "SELECT COALESCE(group_concat(table_name || ' ' || record_id || ' ' || action || ' ' || "
            "COALESCE(old_values, '-') || ' ' || COALESCE(new_values, '-'), ' | '), '') FROM "
            "(SELECT * FROM audit_log ORDER BY id)");
    }

    // The reply body of a command that must succeed / must be refused.
    std::string ok(std::string_view name, std::string_view args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    // Gives the body of the refusal, so a test can compare its wording.
    std::string refused(std::string_view name, std::string_view args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_FALSE(r.ok) << name << " succeeded: " << r.body;
        return r.body;
    }
};

}  // namespace qv::test
