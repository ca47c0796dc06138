/*
 * Checks the tax return commands end to end: the figures for the quarterly and annual forms, the
 * stored quarterly adjustments, the argument errors and the saved PDFs. No payroll is entered, so
 * the money figures checked are zeros except for the adjustments a test sets itself. Those go in
 * through the set command, come back through the get command, and must also appear in the form for
 * the same quarter. The PDF test looks at the first bytes of the files and at what a refused save
 * leaves on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/payroll_tax/payroll_tax_support.hpp"
#include "support/temp_dir.hpp"

using qv::test::PayrollTaxCommands;

namespace {

using TaxReturnCommands = PayrollTaxCommands;

TEST_F(TaxReturnCommands, FiguresThroughTheDispatch) {
    const auto q1 = ok("get_form_941", R"({"year":2026,"quarter":1})");
    EXPECT_EQ(q1.find(R"({"year":2026,"quarter":1,"company_name":)"), 0u) << q1;
    // With the depositor status the fixture starts with, the quarter carries no schedule_b.
    EXPECT_NE(q1.find(R"("monthly_liabilities":[0.0,0.0,0.0],"prior_payroll_note":null,"schedule_b":null})"),
              std::string::npos)
        << q1;
    // The same quarter is asked for again after the status changes, so the setting alone makes
    // schedule_b appear.
    company.exec("UPDATE company_settings SET federal_depositor_status = 'semiweekly'");
    const auto semi = ok("get_form_941", R"({"year":2026,"quarter":1})");
    EXPECT_NE(semi.find(R"("schedule_b":{"year":2026,"quarter":1,"months":[[0.0,)"), std::string::npos) << semi;
    const auto annual = ok("get_form_94x", R"({"year":2026})");
    // Quarter 0 stands for the whole year here. The company is still semiweekly at this point, yet
    // the annual figures have a null schedule_b.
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
    // 0.004 rounds to 0.0, but the note is enough to keep the row, as the read that follows shows.
    EXPECT_EQ(ok("set_941_adjustments", R"({"year":2026,"quarter":2,"sickPay":0.004,"tipsGtl":0,"note":"x"})"), "null");
    EXPECT_EQ(ok("get_941_adjustments", R"({"year":2026,"quarter":2})"), R"({"sick_pay":0.0,"tips_gtl":0.0,"note":"x"})");
    // A set replaces the whole record instead of merging into it: leaving out the note clears the
    // "x" stored before. 12.345 is kept as 12.35, and negative amounts are accepted.
    EXPECT_EQ(ok("set_941_adjustments", R"({"year":2026,"quarter":2,"sickPay":12.345,"tipsGtl":-1})"), "null");
    EXPECT_EQ(ok("get_941_adjustments", R"({"year":2026,"quarter":2})"),
              R"({"sick_pay":12.35,"tips_gtl":-1.0,"note":null})");
    const auto q2 = ok("get_form_941", R"({"year":2026,"quarter":2})");
    EXPECT_NE(q2.find(R"("sick_pay_adjustment":12.35,"tips_gtl_adjustment":-1.0,"adjustment_note":null,)"),
              std::string::npos)
        << q2;
    // Both amounts round to zero and the note is blank, so nothing is left worth storing and the
    // existing row is removed.
    EXPECT_EQ(ok("set_941_adjustments", R"({"year":2026,"quarter":2,"sickPay":0.004,"tipsGtl":0.004,"note":"   "})"),
              "null");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM form_941_adjustments"), 0);
    // Reading a quarter that has no row answers zeros and a null note. That holds even for quarter
    // 5, which the set command refuses.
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
    // Four kinds of bad input: a quarter outside 1 to 4, a missing key, a value of the wrong type,
    // and a misnamed key. The last is `year` sent to get_efile_mandate_status, which takes
    // `taxYear`.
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
    // Three of the cases call the set command; none of them may leave a row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM form_941_adjustments"), 0);
}

TEST_F(TaxReturnCommands, SavedPdfsAndTheirFailures) {
    qv::test::TempDir dir;
    // The path goes into the JSON unescaped, so it must hold no quotes or backslashes.
    auto path_json = [](const std::filesystem::path& p) { return "\"" + p.string() + "\""; };
    // Five characters are enough for the "%PDF-" signature. A file that can't be opened gives an
    // empty string, which fails the comparison.
    auto head = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 5);
    };
    const auto f941 = dir / "Form941_2026_Q1.pdf";
    const auto f940 = dir / "Form940_2026.pdf";
    const auto f943 = dir / "Form943_2026.pdf";
    EXPECT_EQ(ok("save_form_941_pdf", R"({"year":2026,"quarter":1,"filePath":)" + path_json(f941) + "}"), "null");
    EXPECT_EQ(ok("save_form_940_pdf", R"({"year":2026,"filePath":)" + path_json(f940) + "}"), "null");
    EXPECT_EQ(ok("save_form_94x_pdf", R"({"year":2026,"formName":"943","filePath":)" + path_json(f943) + "}"), "null");
    for (const auto& p : {f941, f940, f943}) EXPECT_EQ(head(p), "%PDF-") << p;

    {
        // Replaces the good PDF with known text. The inner scope closes the stream, so the text is
        // on disk before the command runs.
        std::ofstream keep(f941, std::ios::binary | std::ios::trunc);
        keep << "earlier";
    }
    EXPECT_EQ(refused("save_form_941_pdf", R"({"year":2026,"quarter":5,"filePath":)" + path_json(f941) + "}"),
              "Validation error: Quarter must be 1–4");
    // "earli" is the first five characters of "earlier": a refused quarter must leave the file
    // already at the path untouched.
    EXPECT_EQ(head(f941), "earli");
    // A save into a missing folder fails and must not create that folder along the way.
    const auto missing = dir / "no-such-folder" / "Form940_2026.pdf";
    const auto body = refused("save_form_940_pdf", R"({"year":2026,"filePath":)" + path_json(missing) + "}");
    EXPECT_EQ(body.find("Failed to save PDF: "), 0u) << body;
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    const auto no_name = refused("save_form_94x_pdf", R"({"year":2026,"filePath":)" + path_json(f943) + "}");
    EXPECT_EQ(no_name.find("invalid args `formName` for command `save_form_94x_pdf`"), 0u) << no_name;
    const auto no_path = refused("save_form_941_pdf", R"({"year":2026,"quarter":1})");
    EXPECT_EQ(no_path.find("invalid args `filePath` for command `save_form_941_pdf`"), 0u) << no_path;
}

}  // namespace
