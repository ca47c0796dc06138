// The returns of the Maryland payroll year through both doors: the window's
// named commands and the LAN host's remote commands answer the same figures,
// the 941's line 1, 5d and 7 as the form's rules work them.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "boundary/remote_call.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "services/payroll_tax/maryland_payroll_year.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace {

using PayrollReturnsBothDoors = qv::test::MarylandPayrollYear;

// Asks the window dispatcher and the LAN's request entry for the same six reports on the fixture's
// company and requires equal JSON. The window answers with text and the LAN with a JSON value, so
// the text is parsed and both sides go through one writer before they are compared. Four figures
// of the fourth quarter's 941 are then checked by value, because two doors that agree could still
// agree on a wrong number.
TEST_F(PayrollReturnsBothDoors, TheWindowAndTheLanAnswerTheSameReturns) {
    qv::lib::AppState window;
    window.database = company.shared();
    const auto lan = qv::test::RemoteHarness::admin();
    struct Call {
        const char* command;
        std::string window_args, lan_args;
    };
    // Only the W-2 report has different keys at the two doors, taxYear and tax_year.
    const Call calls[] = {
        {"get_form_941", R"({"year":2026,"quarter":1})", R"({"year":2026,"quarter":1})"},
        {"get_form_941", R"({"year":2026,"quarter":3})", R"({"year":2026,"quarter":3})"},
        {"get_form_941", R"({"year":2026,"quarter":4})", R"({"year":2026,"quarter":4})"},
        {"get_form_940", R"({"year":2026})", R"({"year":2026})"},
        {"get_tax_liability_summary", R"({"year":2026})", R"({"year":2026})"},
        {"get_w2_report", R"({"taxYear":2026})", R"({"tax_year":2026})"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(std::string(c.command) + " " + c.window_args);
        const auto mine = qv::test::dispatch_and_wait(window, c.command, c.window_args);
        ASSERT_TRUE(mine.ok) << mine.body;
        const auto reply = qv::boundary::serve_request_body(
            lan, db(), R"({"id":1,"command":")" + std::string(c.command) + R"(","args":)" + c.lan_args + "}");
        const auto* answer = std::get_if<qv::json::Value>(&reply.outcome);
        // The message is built only when the assertion fails, so std::get isn't reached while the
        // outcome holds an answer, where it would throw.
        ASSERT_NE(answer, nullptr) << std::get<qv::boundary::BoundaryError>(reply.outcome).message;
        auto parsed = qv::json::parse(mine.body);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(qv::json::write(*answer), qv::json::write(*parsed));
    }
    // The loop has already asserted that this request succeeds, so the body is the report and not
    // an error text.
    const auto q4 = qv::test::dispatch_and_wait(window, "get_form_941", R"({"year":2026,"quarter":4})").body;
    // The closing comma is part of the match: without it, a count of 2 would also be found in 25,
    // and 0.03 in 0.031.
    for (const char* line : {R"("employee_count":2,)", R"("addl_medicare_wages":40123.45,)",
                             R"("fractions_adjustment":-0.03,)", R"("balance_due":0.03,)"})
        EXPECT_NE(q4.find(line), std::string::npos) << line << " in " << q4;
}

}  // namespace
