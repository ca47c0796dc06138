// The quarterly Form 941 draft: page 1 with Parts 1 and 2 as numbered lines,
// and, when the figures carry Schedule B, a second page with the liability of
// every pay date by month.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "models/payroll/tax_liability.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/tax_form_page.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "util/tax_id_text.hpp"

namespace qv::documents {

namespace {

// Indexed from zero, so month 1 is entry 0.
constexpr const char* kScheduleBMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// The day line 1 counts by, the 12th of the quarter's last month
// ("December 12" for quarter 4 and any quarter outside 1..3).
const char* twelfth_of_quarter(std::int32_t quarter) {
    switch (quarter) {
        case 1: return "March 12";
        case 2: return "June 12";
        case 3: return "September 12";
        default: return "December 12";
    }
}

// Line 16 by depositor status (compared exactly); the y the notes start at.
float draw_deposit_schedule(const TaxFormPage& page, const models::Form941Figures& f) {
    // This part sits at fixed heights just below the last row of Part 1, and its return value
    // tells the caller where free space begins.
    page.section(105.0f, "Part 2: Deposit schedule and tax liability");
    page.text(true, 10.0f, 20.0f, 97.0f, "16");
    const std::string status = f.depositor_status.value_or("");
    if (status == "monthly") {
        page.text(false, 10.0f, 30.0f, 97.0f, "Monthly schedule depositor — tax liability by month:");
        double sum = 0.0;
        // Three rows are always drawn, at 90, 83 and 76, with zero for a month the figures lack;
        // the total then fits at 69.
        for (std::size_t m = 0; m < 3; ++m) {
            const double v = m < f.monthly_liabilities.size() ? f.monthly_liabilities[m] : 0.0;
            sum += v;
            page.line(90.0f - 7.0f * static_cast<float>(m), "", "Month " + std::to_string(m + 1), form_money(v));
        }
        page.line(69.0f, "", "Total liability for quarter (must equal line 12)", form_money(sum));
        return 57.0f;
    }
    // A status that matches no known name gets the "not set" wording instead of an error, so the
    // draft can still be produced.
    const char* text = status == "semiweekly"
                           ? "Semiweekly schedule depositor — Schedule B (Form 941) follows on the next page"
                       : status == "under_2500"
                           ? "Line 12 is less than $2,500 (or was less than $2,500 last quarter)"
                           : "Deposit schedule not set — choose your depositor status in Settings before filing";
    page.text(false, 10.0f, 30.0f, 97.0f, text);
    // Without the month rows the notes can start higher, at 85 instead of 57.
    return 85.0f;
}

void draw_first_page(const TaxFormPage& page, const models::Form941Figures& f) {
    page.header("Form 941", "Employer's QUARTERLY Federal Tax Return", 12.0f,
                "Quarter " + std::to_string(f.quarter) + ", " + std::to_string(f.year), f.company_name, f.ein);
    page.section(240.0f, "Part 1: Taxes for this quarter");
    struct Row {
        const char* number;
        std::string description;
        std::string value;
    };
    const Row rows[] = {
        {"1", std::string("Employees paid for the pay period including ") + twelfth_of_quarter(f.quarter),
         std::to_string(f.employee_count)},
        {"2", "Wages, tips, and other compensation", form_money(f.wages)},
        {"3", "Federal income tax withheld", form_money(f.federal_income_tax)},
        {"5a", "Taxable social security wages " + form_money(f.ss_wages) + " x 0.124", form_money(f.ss_tax)},
        {"5b", "Taxable social security tips " + form_money(f.ss_tips_wages) + " x 0.124", form_money(f.ss_tips_tax)},
        {"5c", "Taxable Medicare wages " + form_money(f.medicare_wages) + " x 0.029", form_money(f.medicare_tax)},
        {"5d", "Wages subject to Additional Medicare " + form_money(f.addl_medicare_wages) + " x 0.009",
         form_money(f.addl_medicare_tax)},
        {"5e", "Total social security and Medicare taxes (5a + 5b + 5c + 5d)", form_money(f.total_ss_medicare)},
        {"6", "Total taxes before adjustments (line 3 + 5e)", form_money(f.total_taxes_before)},
        {"7", "Current quarter's adjustment for fractions of cents", form_money(f.fractions_adjustment)},
        {"8", "Current quarter's adjustment for sick pay", form_money(f.sick_pay_adjustment)},
        {"9", "Current quarter's adjustments for tips and group-term life insurance",
         form_money(f.tips_gtl_adjustment)},
        {"10", "Total taxes after adjustments (lines 6 through 9)", form_money(f.total_taxes_after)},
        {"11", "Total nonrefundable credits", form_money(0.0)},
        {"12", "Total taxes after adjustments and nonrefundable credits (line 10 - 11)",
         form_money(f.total_taxes_after)},
        {"13", "Total deposits for this quarter", form_money(f.total_deposits)},
        {"14", "Balance due", form_money(f.balance_due)},
        {"15", "Overpayment", form_money(f.overpayment)},
    };
    // Eighteen rows at 7 mm run from 232 down to 113, and the Part 2 heading is fixed at 105. One
    // more row would land on 106 and collide with it.
    float y = 232.0f;
    for (const auto& r : rows) {
        page.line(y, r.number, r.description, r.value);
        y -= 7.0f;
    }
    // The height left by the table is dropped here; the notes start where the deposit section
    // ends.
    y = draw_deposit_schedule(page, f);
    if (f.prior_payroll_note) y = page.note(y, *f.prior_payroll_note);
    page.text(false, 9.0f, 20.0f, y, "Prepared draft from your recorded payroll — review each line before filing.");
    page.text(false, 8.0f, 20.0f, y - 5.0f,
              "The signature is not included here. Complete it on the official Form 941 before filing.");
}

// A day's amount is listed unless it is zero (-0.00 included); NaN is listed.
bool schedule_b_day_listed(double amount) { return !(std::abs(amount) < 0.005); }

// Takes the figures for the heading and the quarter, and the entry for the days and totals. Height
// is tracked in y throughout because the number of listed days differs by month.
void draw_schedule_b(const TaxFormPage& page, const models::Form941Figures& f, const models::ScheduleBEntry& s) {
    page.centred(true, 16.0f, 275.0f, "Schedule B (Form 941)");
    page.centred(true, 11.0f, 268.0f, "Report of Tax Liability for Semiweekly Schedule Depositors");
    page.centred(false, 10.0f, 262.0f,
                 f.company_name + " · EIN " + util::ein_text(f.ein) + " · Quarter " + std::to_string(f.quarter) + ", " +
                     std::to_string(f.year));
    float y = 252.0f;
    for (std::size_t i = 0; i < s.months.size() && i < 3; ++i) {
        // Turns the quarter and the position in it into a calendar month: quarter 2 gives 2 * 3 -
        // 2 = 4, so April, May and June. A quarter outside the year gives a heading with an empty
        // name rather than a read past the table.
        const int month = f.quarter * 3 - 2 + static_cast<int>(i);
        const char* name = month >= 1 && month <= 12 ? kScheduleBMonthNames[month - 1] : "";
        page.text(true, 10.0f, 20.0f, y, "Month " + std::to_string(i + 1) + " (" + name + ")");
        y -= 6.0f;
        // Days fill four columns, at 25, 67, 109 and 151 mm, before y drops 5 mm to the next row.
        // A day that is not listed takes no column, so the entries close up and the printed day
        // number is what identifies them.
        int column = 0;
        for (std::size_t d = 0; d < s.months[i].size(); ++d) {
            const double amount = s.months[i][d];
            if (!schedule_b_day_listed(amount)) continue;
            // Room for a two-digit day, the colon, the space and the end mark; single digits are
            // padded to two places.
            char day[8];
            std::snprintf(day, sizeof day, "%2d: ", static_cast<int>(d + 1));
            page.text(false, 9.0f, 25.0f + 42.0f * static_cast<float>(column), y, day + form_money(amount));
            if (++column == 4) {
                column = 0;
                y -= 5.0f;
            }
        }
        // Only a part-filled row still needs its step down. Five entries step once after the
        // fourth and once here, while exactly four have already stepped and leave column at 0.
        if (column > 0) y -= 5.0f;
        // Uses the same test as the loop above, so the message appears exactly when no day was
        // printed.
        const bool any = std::any_of(s.months[i].begin(), s.months[i].end(), schedule_b_day_listed);
        if (!any) {
            page.text(false, 9.0f, 25.0f, y, "No tax liability this month.");
            y -= 5.0f;
        }
        // The month's total is taken from the figures, not added up from the listed days; a
        // missing one prints as zero.
        const double total = i < s.month_totals.size() ? s.month_totals[i] : 0.0;
        page.line(y, "", "Tax liability for Month " + std::to_string(i + 1), form_money(total));
        y -= 9.0f;
    }
    page.line(y, "", "Total liability for the quarter (must equal Form 941 line 12)", form_money(s.total));
    y -= 10.0f;
    page.text(false, 8.0f, 20.0f, y,
              "Each amount is the liability on that pay date: federal income tax withheld and both shares of Social "
              "Security and Medicare.");
    page.text(false, 8.0f, 20.0f, y - 4.5f,
              "Copy the amounts onto the official Schedule B, by day, and file it with Form 941.");
}

}  // namespace

Result<std::vector<std::uint8_t>> build_form_941_pdf(db::Database& db, std::int32_t year, std::int32_t quarter) {
    auto f = payroll_tax::compute_form_941(db, year, quarter);
    if (!f) return fail(f.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    PdfDocument doc("Form 941 " + std::to_string(year) + " Q" + std::to_string(quarter));
    draw_first_page(add_tax_form_page(doc, company->country), *f);
    // The second page depends on the figures carrying a Schedule B, not on the depositor status
    // text. It must be added after the first page is drawn to come second in the document.
    if (f->schedule_b) draw_schedule_b(add_tax_form_page(doc, company->country), *f, *f->schedule_b);
    return doc.bytes();
}

}  // namespace qv::documents
