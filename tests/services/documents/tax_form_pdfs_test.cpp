/*
 * Writes payroll rows for a test company, builds its federal payroll tax returns (941, 940, 943
 * and 944) and reads the PDFs back to check wording, amounts and positions. The builders are given
 * only the database, the year and a quarter or form name, so whatever a test wants printed has to
 * be stored before the build. Positions are written in the coordinates of a 297 mm page and
 * shifted to Letter size when compared. Rows add up within a test, so a later build also sees what
 * was inserted for an earlier one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "services/documents/tax_form_page.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "support/pdf_pages.hpp"

namespace {

using qv::format_app_error;
using qv::test::PdfRead;
using qv::test::read_pdf;
namespace documents = qv::documents;

class TaxFormPdfs : public qv::test::PayrollYearTest {
protected:
    // A default member initializer runs after the base class constructor but before SetUp(), so
    // hire() can only depend on what the base has ready once constructed.
    std::int64_t ann = hire("Ann", "Zed");

    // A failed build is logged and gives a PdfRead without pages. Being non-void, the function
    // can't use ASSERT to stop the test.
    PdfRead read(qv::Result<std::vector<std::uint8_t>> built, const std::string& name) {
        EXPECT_TRUE(built) << (built ? "" : format_app_error(built.error()));
        if (!built) return {};
        auto pdf = read_pdf(*built, name);
        EXPECT_TRUE(pdf.ok) << name;
        return pdf;
    }
    // The last two arguments are SQL fragments, extra columns and their values, each opening with
    // a comma; both must list the same fields in the same order. Gross pay stays at 1000, so only
    // the withheld tax varies.
    void federal(const std::string& day, double amount) {
        paycheck(run(day), ann, ", gross_pay, federal_tax", ", 1000, " + std::to_string(amount));
    }
    // Stores the status exactly as spelled, which lets a test save one the form does not
    // recognise.
    void depositor(const std::string& status) {
        company.exec("UPDATE company_settings SET federal_depositor_status = '" + status + "'");
    }
};

// The forms are drawn for a 297 mm tall page and moved down on the US
// company's Letter page so that they keep their distance from the top edge.
constexpr double kLetterShiftMm = 279.4 - 297.0;

// The word exists at about (x, y) mm of the 297 mm drawing.
void expect_tax_form_word(const qv::test::PdfPage& page, const std::string& word, double x, double y) {
    // An ASSERT in a helper leaves only the helper, so the test itself carries on after a missing
    // word.
    const auto* w = page.word(word);
    ASSERT_NE(w, nullptr) << word << " in\n" << page.text;
    // A negative x means that only the height matters; callers pass -1 where the horizontal place
    // isn't under test.
    if (x >= 0) {
        EXPECT_NEAR(w->x_mm, x, 0.6) << word;
    }
    // Heights count up from the bottom edge, so the shift is negative: 250 on the drawing becomes
    // 232.4 on Letter paper.
    EXPECT_NEAR(w->y_mm, y + kLetterShiftMm, 0.6) << word;
}

TEST_F(TaxFormPdfs, Form941MonthlyDepositorOnOnePage) {
    depositor("monthly");
    federal("2026-02-10", 1234.5);
    const auto pdf = read(documents::build_form_941_pdf(db(), 2026, 1), "form941-monthly");
    ASSERT_EQ(pdf.pages.size(), 1u);
    const auto& p = pdf.pages[0];
    EXPECT_NEAR(p.width_mm, 215.9, 0.5);
    EXPECT_NEAR(p.height_mm, 279.4, 0.5);
    EXPECT_TRUE(p.has("Employer's QUARTERLY Federal Tax Return"));
    EXPECT_TRUE(p.has("Quarter 1, 2026"));
    expect_tax_form_word(p, "—", 155, 250);  // no EIN
    // Amounts end at 190 mm and take 2.1 mm per character, so the nine characters of "$1,234.50"
    // start at 171.1. An amount of another length needs its own count.
    expect_tax_form_word(p, "$1,234.50", 190 - 2.1 * 9, 218);
    EXPECT_TRUE(p.has("Monthly schedule depositor — tax liability by month:"));
    expect_tax_form_word(p, "Month", 30, 90);
    // The monthly table pushes this closing note down to 57; on the semiweekly form, which has no
    // such table, it stands at 85.
    expect_tax_form_word(p, "Prepared", 20, 57);
    EXPECT_TRUE(p.has("Total liability for quarter (must equal line 12)"));
    EXPECT_FALSE(p.has("Schedule B"));
    EXPECT_EQ(p.word("4"), nullptr);  // line 4 is not printed
}

TEST_F(TaxFormPdfs, Form941PrintsLinesElevenToFifteenFromTheReturnsFigures) {
    // 1,234.50 withheld, 1,000.00 deposited: line 12 1,234.50 (no credits on 11), 234.50 due.
    federal("2026-02-10", 1234.5);
    company.exec("INSERT INTO tax_payments (tax_type, payment_date, amount, period_start, period_end) VALUES "
                 "('federal_941', '2026-02-15', 1000, '2026-01-01', '2026-03-31')");
    // Computes the return separately from the PDF, so that the printed text can be compared with
    // the figures and not just with literals.
    auto f = qv::payroll_tax::compute_form_941(db(), 2026, 1);
    ASSERT_TRUE(f) << format_app_error(f.error());
    const auto pdf = read(documents::build_form_941_pdf(db(), 2026, 1), "form941-balance");
    ASSERT_FALSE(pdf.pages.empty());
    const auto& p = pdf.pages[0];
    struct Row {
        const char *number, *words, *value;
        double figure;
    };
    const Row rows[] = {
        {"11", "Total nonrefundable credits", "$0.00", 0.0},
        {"12", "Total taxes after adjustments and nonrefundable credits (line 10 - 11)", "$1,234.50",
         f->total_taxes_after},
        {"13", "Total deposits for this quarter", "$1,000.00", f->total_deposits},
        {"14", "Balance due", "$234.50", f->balance_due},
        {"15", "Overpayment", "$0.00", f->overpayment},
    };
    const double line_11_y = 232 - 13 * 7;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const double y = line_11_y - 7.0 * static_cast<double>(i);
        auto on_row = [&](const std::string& word) {
            return std::any_of(p.words.begin(), p.words.end(),
                               [&](const auto& w) { return w.text == word && std::abs(w.y_mm - y - kLetterShiftMm) < 0.6; });
        };
        EXPECT_TRUE(on_row(r.number)) << r.number << " in\n" << p.text;
        EXPECT_TRUE(on_row(r.value)) << r.number << " " << r.value;
        EXPECT_TRUE(p.has(r.words)) << r.words;
        // Ties the literal in the table to the computed return, so the two can't drift apart
        // unnoticed.
        EXPECT_EQ(qv::documents::form_money(r.figure), r.value) << r.number;
    }
}

TEST_F(TaxFormPdfs, Form941SemiweeklyScheduleBOnPageTwo) {
    depositor("semiweekly");
    // Five days show the wrapping: four entries fit in a row, so 1, 5, 12 and 15 share height 246
    // and the 20th drops to 241. At 100 each they make the month's $500.00.
    for (const char* day : {"2026-01-01", "2026-01-05", "2026-01-12", "2026-01-15", "2026-01-20"}) federal(day, 100);
    federal("2026-03-03", -0.001);  // rounds to -0.00: not listed
    const auto pdf = read(documents::build_form_941_pdf(db(), 2026, 1), "form941-semiweekly");
    ASSERT_EQ(pdf.pages.size(), 2u);
    EXPECT_TRUE(pdf.pages[0].has("Semiweekly schedule depositor — Schedule B (Form 941) follows on the next page"));
    expect_tax_form_word(pdf.pages[0], "Prepared", 20, 85);
    const auto& b = pdf.pages[1];
    EXPECT_TRUE(b.has("Report of Tax Liability for Semiweekly Schedule Depositors"));
    EXPECT_TRUE(b.has("Month 1 (January)"));
    expect_tax_form_word(b, "1:", -1, 246);
    expect_tax_form_word(b, "15:", -1, 246);
    expect_tax_form_word(b, "20:", -1, 241);
    EXPECT_GT(b.word("1:")->x_mm, b.word("20:")->x_mm);  // day numbers right-aligned in two places
    EXPECT_TRUE(b.has("No tax liability this month."));
    EXPECT_FALSE(b.has("-0.00"));
    EXPECT_FALSE(b.has(" 3: "));
    expect_tax_form_word(b, "$500.00", 190 - 2.1 * 7, 236);  // the month total line, 5 mm below the second row
    EXPECT_TRUE(b.has("Total liability for the quarter (must equal Form 941 line 12)"));

    // The status is matched with its case. The capital S counts as not set, so Schedule B
    // disappears and the form is back to one page, though the payroll is unchanged.
    depositor("Semiweekly");
    const auto capital = read(documents::build_form_941_pdf(db(), 2026, 1), "");
    ASSERT_EQ(capital.pages.size(), 1u);
    EXPECT_TRUE(capital.pages[0].has("Deposit schedule not set — choose your depositor status in Settings"));
}

TEST_F(TaxFormPdfs, Form941FourthQuarterMonthsAndRefusedQuarter) {
    depositor("semiweekly");
    federal("2026-11-06", 50);
    const auto pdf = read(documents::build_form_941_pdf(db(), 2026, 4), "form941-q4");
    ASSERT_EQ(pdf.pages.size(), 2u);
    // Only November has a liability, but all three months get a heading, numbered within the
    // quarter and not the year.
    for (const char* m : {"Month 1 (October)", "Month 2 (November)", "Month 3 (December)"})
        EXPECT_TRUE(pdf.pages[1].has(m)) << m;
    auto refused = documents::build_form_941_pdf(db(), 2026, 5);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()), "Validation error: Quarter must be 1–4");
}

TEST_F(TaxFormPdfs, Form940LinesMoveWithTheExemptLines) {
    paycheck(run("2026-03-01"), ann, ", gross_pay, employer_futa", ", 10000, 42");
    auto plain = read(documents::build_form_940_pdf(db(), 2026), "form940-plain");
    ASSERT_EQ(plain.pages.size(), 1u);
    // Words are matched whole: "$7,000" is part of a line's wording, while "$7,000.00" below is an
    // amount. That keeps the two apart.
    expect_tax_form_word(plain.pages[0], "$7,000", -1, 216);
    EXPECT_FALSE(plain.pages[0].has("4a Fringe"));
    expect_tax_form_word(plain.pages[0], "$7,000.00", 190 - 2.1 * 9, 202);  // line 7
    expect_tax_form_word(plain.pages[0], "16a", 20, 138);

    // An exempt employee's 500 and an HSA contribution of 25 add two exempt lines, 4a and 4e. At 7
    // mm each they move the "$7,000" wording from 216 down to 202.
    paycheck(run("2026-04-01"), hire("Exempt", "One", ", futa_exempt", ", 1"), ", gross_pay", ", 500");
    paycheck(run("2026-04-01"), ann, ", gross_pay, hsa_contribution", ", 100, 25");
    auto both = read(documents::build_form_940_pdf(db(), 2026), "form940-exempt");
    const auto& p = both.pages[0];
    expect_tax_form_word(p, "4a", 30, 216);
    expect_tax_form_word(p, "4e", 30, 209);
    expect_tax_form_word(p, "$7,000", -1, 202);
    EXPECT_TRUE(p.has("Employer's Annual Federal Unemployment (FUTA) Tax Return"));
    EXPECT_TRUE(p.has("Prepared draft from your recorded payroll — review each line before filing."));
}

TEST_F(TaxFormPdfs, Form94xTitlesAndTheOpeningBalanceNote) {
    company.exec("UPDATE company_settings SET tax_id = '12-3456789'");
    const auto agri = read(documents::build_form_94x_pdf(db(), 2026, "943"), "form943");
    ASSERT_EQ(agri.pages.size(), 1u);
    EXPECT_TRUE(agri.pages[0].has("Employer's Annual Federal Tax Return for Agricultural Employees"));
    EXPECT_TRUE(agri.pages[0].has("Form 943"));
    // With a tax ID saved, the number takes the spot where the 941 test found a dash.
    expect_tax_form_word(agri.pages[0], "12-3456789", 155, 250);
    expect_tax_form_word(agri.pages[0], "Prepared", 20, 177);
    const auto annual = read(documents::build_form_94x_pdf(db(), 2026, "944"), "");
    EXPECT_TRUE(annual.pages[0].has("Employer's ANNUAL Federal Tax Return"));
    EXPECT_TRUE(annual.pages[0].has("Form 944"));
    // No draft of a form that does not exist.
    for (const char* name : {"9440", "999", ""}) {
        auto none = documents::build_form_94x_pdf(db(), 2026, name);
        ASSERT_FALSE(none) << name;
        EXPECT_EQ(format_app_error(none.error()), "Validation error: Form " + std::string(name) +
                                                      " is not an annual payroll return this program makes: choose "
                                                      "943 or 944.");
    }
    // Inserted only now because the row adds a note to later builds; the 943 above needed the
    // layout without it.
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of) VALUES (" + std::to_string(ann) +
                 ", 2026, '2026-01-31')");
    const auto noted = read(documents::build_form_94x_pdf(db(), 2026, "944"), "form944-note");
    const auto& p = noted.pages[0];
    EXPECT_TRUE(p.has("Prior-system payroll exists for 2026."));
    const auto* prepared = p.word("Prepared");
    ASSERT_NE(prepared, nullptr);
    // A smaller y is lower on the page: the note must push this line more than 4 mm below its
    // usual 177.
    EXPECT_LT(prepared->y_mm, 177 - 4 + kLetterShiftMm);
    expect_tax_form_word(p, "Number", 25, 238);
}

}  // namespace
