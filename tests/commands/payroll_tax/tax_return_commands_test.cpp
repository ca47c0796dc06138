#include <gtest/gtest.h>

#include <string>

#include "commands/payroll_tax/payroll_tax_support.hpp"

using qv::test::PayrollTaxCommands;

namespace {

using TaxReturnCommands = PayrollTaxCommands;

TEST_F(TaxReturnCommands, FiguresThroughTheDispatch) {
    const auto q1 = ok("get_form_941", R"({"year":2026,"quarter":1})");
    EXPECT_EQ(q1.find(R"({"year":2026,"quarter":1,"company_name":)"), 0u) << q1;
    EXPECT_NE(q1.find(R"("monthly_liabilities":[0.0,0.0,0.0],"prior_payroll_note":null,"schedule_b":null})"),
              std::string::npos)
        << q1;
    company.exec("UPDATE company_settings SET federal_depositor_status = 'semiweekly'");
    const auto semi = ok("get_form_941", R"({"year":2026,"quarter":1})");
    EXPECT_NE(semi.find(R"("schedule_b":{"year":2026,"quarter":1,"months":[[0.0,)"), std::string::npos) << semi;
    const auto annual = ok("get_form_94x", R"({"year":2026})");
    EXPECT_NE(annual.find(R"("quarter":0,)"), std::string::npos) << annual;
    EXPECT_NE(annual.find(R"("adjustment_note":null,)"), std::string::npos) << annual;
    EXPECT_NE(annual.find(R"("schedule_b":null})"), std::string::npos) << annual;
    const auto futa = ok("get_form_940", R"({"year":2026})");
    EXPECT_EQ(futa.find(R"({"year":2026,"company_name":)"), 0u) << futa;
    EXPECT_NE(futa.find(R"("quarterly_futa":[0.0,0.0,0.0,0.0],"prior_payroll_note":null})"), std::string::npos)
        << futa;
    const auto mandate = ok("get_efile_mandate_status", R"({"taxYear":2026})");
    EXPECT_EQ(mandate.find(R"({"tax_year":2026,"w2_count":0,)"), 0u) << mandate;
}

TEST_F(TaxReturnCommands, AdjustmentsThroughTheDispatch) {
    EXPECT_EQ(ok("set_941_adjustments", R"({"year":2026,"quarter":2,"sickPay":0.004,"tipsGtl":0,"note":"x"})"), "null");
    EXPECT_EQ(ok("get_941_adjustments", R"({"year":2026,"quarter":2})"), R"({"sick_pay":0.0,"tips_gtl":0.0,"note":"x"})");
    EXPECT_EQ(ok("set_941_adjustments", R"({"year":2026,"quarter":2,"sickPay":12.345,"tipsGtl":-1})"), "null");
    EXPECT_EQ(ok("get_941_adjustments", R"({"year":2026,"quarter":2})"),
              R"({"sick_pay":12.35,"tips_gtl":-1.0,"note":null})");
    const auto q2 = ok("get_form_941", R"({"year":2026,"quarter":2})");
    EXPECT_NE(q2.find(R"("sick_pay_adjustment":12.35,"tips_gtl_adjustment":-1.0,"adjustment_note":null,)"),
              std::string::npos)
        << q2;
    EXPECT_EQ(ok("set_941_adjustments", R"({"year":2026,"quarter":2,"sickPay":0.004,"tipsGtl":0.004,"note":"   "})"),
              "null");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM form_941_adjustments"), 0);
    EXPECT_EQ(ok("get_941_adjustments", R"({"year":2026,"quarter":5})"), R"({"sick_pay":0.0,"tips_gtl":0.0,"note":null})");
}

TEST_F(TaxReturnCommands, RefusalsAndArgumentErrors) {
    const std::string quarter = "Validation error: Quarter must be 1–4";
    struct Case {
        const char* name;
        const char* args;
        std::string refusal;  // empty: an argument error naming the key
        const char* key;
    };
    const Case cases[] = {
        {"get_form_941", R"({"year":2026,"quarter":0})", quarter, ""},
        {"get_form_941", R"({"year":2026,"quarter":5})", quarter, ""},
        {"set_941_adjustments", R"({"year":2026,"quarter":5,"sickPay":1,"tipsGtl":1})", quarter, ""},
        {"get_form_941", R"({"year":2026})", "", "quarter"},
        {"get_form_94x", R"({"year":"2026"})", "", "year"},
        {"get_form_940", "{}", "", "year"},
        {"set_941_adjustments", R"({"year":2026,"quarter":1,"sickPay":1})", "", "tipsGtl"},
        {"set_941_adjustments", R"({"year":2026,"quarter":1,"sickPay":1,"tipsGtl":1,"note":5})", "", "note"},
        {"get_941_adjustments", R"({"quarter":1})", "", "year"},
        {"get_efile_mandate_status", R"({"year":2026})", "", "taxYear"},
    };
    for (const auto& c : cases) {
        const auto body = refused(c.name, c.args);
        if (!c.refusal.empty()) EXPECT_EQ(body, c.refusal) << c.name << " " << c.args;
        else
            EXPECT_EQ(body.find(std::string("invalid args `") + c.key + "` for command `" + c.name + "`"), 0u)
                << c.name << " " << c.args << ": " << body;
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM form_941_adjustments"), 0);
}

}  // namespace
