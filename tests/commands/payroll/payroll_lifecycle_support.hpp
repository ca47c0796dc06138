// The paycheck company (two hourly employees, a payroll checking account)
// under management, with its commands called through the real dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lib/app_state.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "support/dispatch_call.hpp"

namespace qv::test {

class PayrollLifecycleCommands : public PaycheckCompanyTest {
protected:
    lib::AppState state;

    void SetUp() override {
        PaycheckCompanyTest::SetUp();
        state.database = company.shared();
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
    std::string cell(const std::string& sql) { return text(sql).value_or("NULL"); }
    static std::string id_text(std::int64_t id) { return std::to_string(id); }
};

}  // namespace qv::test
