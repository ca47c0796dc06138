// A migrated in-memory company whose customer, contact and tax rate commands
// are one call away through the real dispatch, with small builders for the
// rows those tests need.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

class SalesCommandsTest : public ::testing::Test {
protected:
    LedgerCompany company;
    lib::AppState state;

    void SetUp() override { state.database = company.shared(); }

    lib::CommandReply call(std::string_view name, std::string_view args = "{}") {
        return dispatch_and_wait(state, name, args);
    }
    // The reply body of a call that must succeed.
    std::string ok(std::string_view name, std::string_view args = "{}") {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
    // The rejection text of a call that must fail.
    std::string refused(std::string_view name, std::string_view args = "{}") {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " " << args << " succeeded: " << r.body;
        return r.body;
    }

    // A customer row written with plain SQL; its id.
    std::int64_t customer(const std::string& company_name) {
        company.exec("INSERT INTO customers (company_name) VALUES ('" + company_name + "')");
        return company.scalar_int("SELECT MAX(id) FROM customers");
    }
    std::int64_t count(const std::string& table, const std::string& where = "1=1") {
        return company.scalar_int("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
};

}  // namespace qv::test
