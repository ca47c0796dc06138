// A company under management with its payroll tax commands one call away.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "support/dispatch_call.hpp"

namespace qv::test {

// Shared base of the payroll tax tests. The checks inside its helpers are EXPECT checks, so a
// failure is recorded and the test goes on with whatever was returned.
class PayrollTaxCommands : public CompanyCommandsTest {
protected:
    std::string ok(std::string_view name, std::string_view args = "{}") {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    // Returns the refusal text so that the caller can compare the exact words or search for a part
    // of them.
    std::string refused(std::string_view name, std::string_view args = "{}") {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " answered " << r.body;
        return r.body;
    }
    // The guard holds the connection until the method returns. A query without a row fails the
    // test and gives -1.
    std::int64_t scalar(const std::string& sql) {
        auto g = db::lock_connection(company.db());
        auto v = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
        EXPECT_TRUE(v.has_value()) << sql;
        return v ? *v : -1;
    }
    std::string text(const std::string& sql) {
        auto g = db::lock_connection(company.db());
        auto v = g->query_row(sql, [](db::Stmt& st) { return st.get_text(0); });
        EXPECT_TRUE(v.has_value()) << sql;
        return v ? *v : "";
    }
};

// A state tax table as JSON with the given code, year and overrides appended.
inline std::string table_json(const std::string& code, int year, const std::string& extra = "") {
    // extra goes in before the closing brace and must start with a comma. A key repeated there
    // overrides the earlier one, which tests use to change is_active or tax_type.
    return "{\"state_code\":\"" + code + "\",\"tax_year\":" + std::to_string(year) +
           ",\"tax_type\":\"flat_rate\",\"flat_rate\":0.03,\"standard_deduction_single\":1,"
           "\"standard_deduction_married\":2,\"standard_deduction_married_separately\":1,"
           "\"standard_deduction_head_of_household\":3,\"allowance_value\":0,\"additional_exemption\":0,"
           "\"minimum_withholding_threshold\":0,\"is_active\":true" + extra + "}";
}

}  // namespace qv::test
