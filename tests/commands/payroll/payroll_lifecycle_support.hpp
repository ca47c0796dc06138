// Payroll company fixtures under management, with their commands called
// through the real dispatch: the paycheck company (two hourly employees, a
// payroll checking account) and the year company (runs and paychecks written
// straight into the tables).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lib/app_state.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "services/payroll/payroll_year_company.hpp"
#include "support/dispatch_call.hpp"

namespace qv::test {

template <class Company>
class PayrollDispatch : public Company {
protected:
    lib::AppState state;

    void SetUp() override {
        Company::SetUp();
        state.database = this->company.shared();
    }
    std::string ok(std::string_view name, std::string_view args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    std::string refused(std::string_view name, std::string_view args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_FALSE(r.ok) << name << " answered " << r.body;
        return r.body;
    }
    std::string cell(const std::string& sql) { return this->text(sql).value_or("NULL"); }
    static std::string id_text(std::int64_t id) { return std::to_string(id); }
};

using PayrollLifecycleCommands = PayrollDispatch<PaycheckCompanyTest>;
using PayrollYearCommands = PayrollDispatch<PayrollYearTest>;

}  // namespace qv::test
