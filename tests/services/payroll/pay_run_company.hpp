// A company file for the pay-run tests: employees hired in one line of SQL,
// runs created through the service, and the stored figures read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/payroll/pay_runs.hpp"
#include "services/payroll/payroll_company.hpp"

namespace qv::test {

class PayRunCompanyTest : public PayrollCompanyTest {
protected:
    std::int64_t last_rowid() { return scalar("SELECT last_insert_rowid()"); }

    // An hourly weekly employee at 25.00; `columns`/`values` add more (each
    // starting with ", "; not pay_type, pay_rate or pay_frequency: update those).
    std::int64_t hire(const std::string& first, const std::string& last, const std::string& columns = "",
                      const std::string& values = "") {
        company.exec("INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency" + columns +
                     ") VALUES ('" + first + "', '" + last + "', 'hourly', 25, 'weekly'" + values + ")");
        return scalar("SELECT MAX(id) FROM employees");
    }

    std::int64_t add_class(const std::string& name) {
        company.exec("INSERT INTO classes (name) VALUES ('" + name + "')");
        return scalar("SELECT MAX(id) FROM classes");
    }

    std::int64_t account_id(const std::string& number) {
        return scalar("SELECT id FROM accounts WHERE account_number = '" + number + "'");
    }

    static models::CreatePayRunArgs run_args(const std::string& pay_date,
                                             std::optional<std::vector<std::int64_t>> ids = std::nullopt,
                                             bool off_cycle = false) {
        models::CreatePayRunArgs a;
        a.pay_period_start = pay_date;
        a.pay_period_end = pay_date;
        a.pay_date = pay_date;
        a.employee_ids = std::move(ids);
        a.off_cycle = off_cycle;
        return a;
    }

    // A created run's id (the test fails when the creation is refused).
    std::int64_t create_run(const models::CreatePayRunArgs& a) {
        auto run = payroll::create_pay_run(db(), a);
        EXPECT_TRUE(run.has_value()) << (run ? "" : format_app_error(run.error()));
        return run ? run->id.value_or(0) : 0;
    }

    // Created, approved and processed.
    std::int64_t processed_run(const models::CreatePayRunArgs& a) {
        const auto id = create_run(a);
        auto approved = payroll::approve_pay_run(db(), id);
        EXPECT_TRUE(approved.has_value()) << (approved ? "" : format_app_error(approved.error()));
        auto processed = payroll::process_pay_run(db(), id);
        EXPECT_TRUE(processed.has_value()) << (processed ? "" : format_app_error(processed.error()));
        return id;
    }

    static models::PayrollInput hours(double regular, double overtime = 0) {
        models::PayrollInput in;
        in.regular_hours = regular;
        in.overtime_hours = overtime;
        return in;
    }

    template <class T>
    static std::string error_text(const T& r) {
        return r ? std::string("(accepted)") : format_app_error(r.error());
    }

    std::int64_t count(const std::string& table) { return scalar("SELECT COUNT(*) FROM " + table); }
};

}  // namespace qv::test
