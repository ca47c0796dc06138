// Voiding a paycheck and a pay run through the dispatch.
#include <gtest/gtest.h>

#include <string>

#include "commands/payroll_tax/payroll_tax_support.hpp"

namespace {

// Gives the tests employees written straight into the table and pay runs taken through create,
// approve and process, in that order, by the same commands the app calls.
class PaycheckVoidCommands : public qv::test::PayrollTaxCommands {
protected:
    std::string hire(const std::string& first, const std::string& last) {
        company.exec("INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency) VALUES ('" +
                     first + "', '" + last + "', 'hourly', 25, 'weekly')");
        return std::to_string(scalar("SELECT MAX(id) FROM employees"));
    }
    std::string processed(const std::string& date) {
        const std::string body = ok("create_pay_run", "{\"payPeriodStart\":\"" + date + "\",\"payPeriodEnd\":\"" +
                                                          date + "\",\"payDate\":\"" + date + "\"}");
        // The reply opens with the six characters {"id": and the number runs to the first comma,
        // so {"id":12,... yields "12".
        const std::string run = body.substr(6, body.find(',') - 6);
        ok("approve_pay_run", "{\"id\":" + run + "}");
        ok("process_pay_run", "{\"id\":" + run + "}");
        return run;
    }
};

TEST_F(PaycheckVoidCommands, VoidsThroughTheDispatch) {
    const std::string ann = hire("Ann", "Lee");
    hire("Bob", "Stone");
    const std::string run = processed("2026-03-06");
    EXPECT_NE(refused("void_paycheck", "{\"payRunId\":" + run + "}").find("employeeId"), std::string::npos);
    // The id goes in as a quoted string here, and the command must refuse it instead of converting
    // it.
    EXPECT_NE(refused("void_pay_run", "{\"id\":\"" + run + "\"}"), "");
    EXPECT_EQ(refused("void_paycheck", "{\"payRunId\":" + run + ",\"employeeId\":999}"),
              "Not found: That employee isn't paid on this run.");
    EXPECT_EQ(ok("void_paycheck", "{\"payRunId\":" + run + ",\"employeeId\":" + ann + "}"), "null");
    // No reason was sent, so the voiding run must hold empty text; a NULL would not match = '' and
    // the count would be 0.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pay_runs WHERE voids_run_id = " + run + " AND void_reason = ''"), 1);
    EXPECT_EQ(refused("void_paycheck", "{\"payRunId\":" + run + ",\"employeeId\":" + ann + "}"),
              "Business rule violation: This is the run's only paycheck. Void the pay run instead.");
    // The blanks around the reason are trimmed before it is stored, as the next query shows.
    EXPECT_EQ(ok("void_pay_run", "{\"id\":" + run + ",\"reason\":\" Duplicate run \"}"), "null");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pay_runs WHERE id = " + run + " AND status = 'void' AND void_reason = "
                     "'Duplicate run'"),
              1);
    // This needs the successful void above; a second void of the same run is refused.
    EXPECT_EQ(refused("void_pay_run", "{\"id\":" + run + "}"), "Business rule violation: This pay run is already void.");
    EXPECT_EQ(refused("void_pay_run", "{\"id\":9999}"), "Not found: Pay run 9999 not found");
}

}  // namespace
