// The figures of a paycheck's stub and how a stub line is drawn.
#include <gtest/gtest.h>

#include "services/documents/layout.hpp"
#include "services/documents/pay_stub_pdf.hpp"
#include "services/documents/paycheck_pages.hpp"
#include "services/documents/text_measure.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "services/payroll/paycheck_stub.hpp"
#include "services/payroll/payroll_void_service.hpp"
#include "support/pdf_pages.hpp"

namespace {

using namespace qv::payroll;
using qv::models::StubLine;

// These tests go from the stub's figures to the papers that print them. Some process real runs,
// some overwrite stored amounts to get exact cents, and one passes in a run and item that were
// never saved.
class PaycheckStub : public qv::test::PaycheckCompanyTest {
protected:
    // Loads the run as stored and works out the stub for the one item that belongs to the
    // employee. When the employee isn't on the run, or the figures fail, the test is marked failed
    // and empty figures come back, so the caller's own checks still run.
    qv::models::PaycheckStubFigures figures(std::int64_t run, std::int64_t employee) {
        auto r = qv::repo::load_pay_run(db(), run);
        EXPECT_TRUE(r);
        for (const auto& i : r->items)
            if (i.employee_id == employee) {
                auto f = paycheck_stub_figures(db(), *r, i);
                EXPECT_TRUE(f) << format_app_error(f.error());
                return f ? *f : qv::models::PaycheckStubFigures{};
            }
        ADD_FAILURE() << "no paycheck";
        return {};
    }
    // Joins the labels with commas in their order, so one comparison checks which lines exist,
    // their sequence and that there are no extra ones.
    static std::string labels(const std::vector<StubLine>& lines) {
        std::string out;
        for (const auto& l : lines) out += (out.empty() ? "" : ",") + l.label;
        return out;
    }
    // The pointer returned points into the vector passed in, so that vector has to outlive it. A
    // label that isn't there gives nullptr.
    static const StubLine* find(const std::vector<StubLine>& lines, const std::string& label) {
        for (const auto& l : lines)
            if (l.label == label) return &l;
        return nullptr;
    }
};

TEST_F(PaycheckStub, FirstRunOfTheYearShowsRegularPayOnly) {
    const auto run = run_on("2026-03-06");
    const auto f = figures(run, ann);
    ASSERT_EQ(labels(f.earnings), "Regular");
    // 40 hours come to 1,000.00, and with no earlier run in the year the year to date is the same
    // amount.
    EXPECT_EQ(f.earnings[0].hours, std::optional<double>(40));
    EXPECT_EQ(f.earnings[0].current, 1000);
    EXPECT_EQ(f.earnings[0].ytd, 1000);
    EXPECT_TRUE(f.adjustments.empty());
    EXPECT_FALSE(f.taxes_and_deductions.empty());
    // Lines under half a cent would print as zero. On a first run there is no earlier amount to
    // keep such a line on the stub either.
    for (const auto& l : f.taxes_and_deductions) EXPECT_GT(std::abs(l.current), 0.005) << l.label;
    EXPECT_EQ(f.gross.current, f.gross.ytd);
    EXPECT_EQ(f.net.current, f.net.ytd);
    EXPECT_EQ(f.gross.label, "Gross pay");
    // No leave figures were set up for Ann here, so the stub has no leave summary at all rather
    // than one full of zeros.
    EXPECT_FALSE(f.pto.has_value());
}

TEST_F(PaycheckStub, YearToDateCountsProcessedRunsUpToThePayDate) {
    // This run is taken through its steps by hand because the bonus has to go on while it is still
    // a draft, before approval and processing.
    const auto first = create_run(run_args("2026-03-06", std::vector<std::int64_t>{ann}));
    auto in = hours(40);
    in.bonus = 250;
    ASSERT_TRUE(update_payroll_item(db(), first, ann, in));
    ASSERT_TRUE(approve_pay_run(db(), first));
    ASSERT_TRUE(process_pay_run(db(), first));
    const auto a = processed_run(run_args("2026-03-13", std::vector<std::int64_t>{ann, bob}));
    auto second = run_args("2026-03-13", std::vector<std::int64_t>{ann, bob});
    second.pay_period_start = second.pay_period_end = "2026-03-12";  // a period of its own, paid the same day
    const auto b = processed_run(second);
    auto f = figures(a, ann);
    const auto* bonus = find(f.earnings, "Bonus");
    ASSERT_NE(bonus, nullptr);
    // The bonus was paid only on the first run, yet its line stays on the later stub with 0 for
    // this paycheck and 250 for the year.
    EXPECT_EQ(bonus->current, 0);
    EXPECT_EQ(bonus->ytd, 250);
    // Two runs on one pay date count in each other's year to date.
    EXPECT_EQ(find(f.earnings, "Regular")->ytd, 3000);
    EXPECT_EQ(figures(b, ann).gross.ytd, f.gross.ytd);
    ASSERT_TRUE(void_pay_run(db(), b, ""));
    // Voiding the second March 13 run takes its 1,000 out of the other run's year to date, so the
    // figures are worked out afresh and not kept from the time of processing.
    EXPECT_EQ(figures(a, ann).gross.ytd, f.gross.ytd - 1000);
    // The first run's stub stops at its own pay date: 1,000 regular plus the 250 bonus, with
    // nothing from the later runs.
    EXPECT_EQ(figures(first, ann).gross.ytd, 1250);
}

TEST_F(PaycheckStub, RoundedLinesAndTheirRemainders) {
    // The run and item exist only in memory, which allows amounts with fractions of a cent. Each
    // line is rounded by itself, and whatever then separates the lines from the total goes to a
    // closing remainder line.
    qv::models::PayRun run;  // no id: no leave line
    run.pay_date = "2031-05-01";
    qv::models::PayrollItem item;
    item.employee_id = ann;
    item.regular_pay = 1.125;  // rounds to 1.13 on its own
    item.overtime_pay = 1.125;
    item.overtime_hours = 0.004;  // not shown
    item.gross_pay = 2.25;
    item.cash_tips = 20;
    item.shareholder_health = 50;
    item.federal_tax = 0.125;
    item.total_deductions = 0.5;
    item.advance_repayment = 12.5;
    auto f = paycheck_stub_figures(db(), run, item);
    ASSERT_TRUE(f);
    EXPECT_EQ(labels(f->earnings), "Regular,Overtime,Cash tips reported,S-corp health insurance,Other taxable");
    EXPECT_EQ(f->earnings[0].hours, std::nullopt);  // a salaried paycheck's 0 hours
    EXPECT_EQ(f->earnings[1].hours, std::nullopt);
    EXPECT_EQ(f->earnings[0].current, 1.13);
    // The lines round to 1.13 + 1.13 + 20.00 + 50.00 = 72.26 against a gross of 2.25, so the
    // remainder is 2.25 - 72.26 = -70.01. It may be negative, and it is taken from the rounded
    // lines; the unrounded ones would give -70.00.
    EXPECT_EQ(f->earnings.back().current, -70.01);
    EXPECT_EQ(f->earnings.back().ytd, 0);
    EXPECT_EQ(labels(f->taxes_and_deductions), "Federal income tax,Other");
    // Federal tax rounds from 0.125 to 0.13, which leaves 0.50 - 0.13 = 0.37 of the total
    // deductions for the remainder line.
    EXPECT_EQ(f->taxes_and_deductions.back().current, 0.37);
    EXPECT_EQ(labels(f->adjustments), "Cash tips already received,Health insurance paid to insurer,Advance repayment");
    // Tips already in the employee's hands and insurance paid to the insurer count as earnings
    // above, then come off again here as negative amounts, because neither is paid out with this
    // check.
    EXPECT_EQ(f->adjustments[0].current, -20);
    EXPECT_EQ(f->adjustments[2].current, -12.5);
}

TEST_F(PaycheckStub, LeaveLineForms) {
    // The accrued and used parts appear only when they aren't zero, while the hours left are
    // written for both kinds of leave even at 0.00.
    const struct {
        qv::models::PtoStubSummary s;
        const char* text;
    } cases[] = {
        {{8, 4, 36.5, 12}, "Vacation: 8.00 accrued, 4.00 used, 36.50 hours left  \u00B7  Sick: 12.00 hours left"},
        {{0, 0, 36.5, 4}, "Vacation: 36.50 hours left  \u00B7  Sick: 4.00 hours left"},
        {{0, 2, 1, 0}, "Vacation: 2.00 used, 1.00 hours left  \u00B7  Sick: 0.00 hours left"},
    };
    for (const auto& c : cases) EXPECT_EQ(pto_summary_text(c.s), c.text);

    // Processing the run adds the accrual to the balance: 10 + 3 = 13 hours of vacation. Sick
    // leave has no accrual here and stays at 6.
    company.exec("UPDATE employees SET pto_accrual_rate = 3, pto_balance = 10, sick_balance = 6");
    const auto run = run_on("2026-03-06");
    auto pto = pto_stub_summary(db(), run, ann);
    ASSERT_TRUE(pto);
    ASSERT_TRUE(pto->has_value());
    EXPECT_EQ((*pto)->vacation_accrued, 3);
    EXPECT_EQ((*pto)->vacation_used, 0);
    EXPECT_EQ((*pto)->vacation_balance, 13);
    EXPECT_EQ((*pto)->sick_balance, 6);
    // A run id that doesn't exist is no error: the call succeeds and holds no summary.
    EXPECT_EQ(pto_stub_summary(db(), run + 100, ann).value(), std::nullopt);
}

// Every earning that makes up gross pay has a line of its own on the stub,
// on the pay statement and on the paycheck's page, and the lines add up to
// the gross: 1,600.00 regular + 200.00 overtime + 20.00 cash tips = 1,820.00.
TEST_F(PaycheckStub, EarningsLinesAddUpToGrossOnEveryPaper) {
    // Each case pairs the amounts written to the stored paycheck with the lines that must appear
    // on paper, in order. In the last one 1,000 + 80 falls 20 short of the 1,100 gross, which has
    // to turn up as its own line.
    struct EarningsCase {
        const char* name;
        const char* pay_date;
        const char* columns;  // SQL SET of the paycheck's earnings, gross included
        std::vector<std::pair<std::string, std::string>> lines;  // label, current amount as printed
    } cases[] = {
        {"cash tips", "2026-03-06", "regular_pay = 1600, overtime_pay = 200, cash_tips = 20, gross_pay = 1820",
         {{"Regular", "$1,600.00"}, {"Overtime", "$200.00"}, {"Cash tips reported", "$20.00"}}},
        {"bonus, commission and tips", "2026-03-20",
         "regular_pay = 1000, bonus_pay = 250, commission_pay = 125.5, tips = 40.25, gross_pay = 1415.75",
         {{"Regular", "$1,000.00"}, {"Bonus", "$250.00"}, {"Commission", "$125.50"}, {"Tips", "$40.25"}}},
        {"a kind with no column of its own", "2026-04-03",
         "regular_pay = 1000, vacation_pay = 80, gross_pay = 1100",
         {{"Regular", "$1,000.00"}, {"Vacation", "$80.00"}, {"Other taxable", "$20.00"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = run_on(c.pay_date);
        // The amounts are written straight into the stored row, after processing. The zeros clear
        // what the run calculated, and a column that the case sets again takes the later value;
        // overtime_pay stays 0 in the cases that don't name it. The check number is set here too,
        // without going through a print.
        company.exec(std::string("UPDATE payroll_items SET regular_pay = 0, overtime_pay = 0, check_number = '2001', ") +
                     c.columns + " WHERE pay_run_id = " + std::to_string(run) + " AND employee_id = " +
                     std::to_string(ann));
        const auto f = figures(run, ann);
        std::int64_t lines = 0;
        // Adding whole cents keeps floating-point error out of the comparison with the gross.
        for (const auto& l : f.earnings) lines += qv::to_cents(l.current);
        EXPECT_EQ(lines, qv::to_cents(f.gross.current));
        // This paycheck's lines (a kind paid only earlier this year stands at 0.00 for its year to date).
        std::vector<StubLine> paid;
        // The cases share one company and one year, so from the second case on, kinds paid by an
        // earlier case, such as overtime, still have a line for their year to date. Those are
        // dropped before comparing with the expected lines.
        for (const auto& l : f.earnings)
            if (std::abs(l.current) > 0.005) paid.push_back(l);
        // Must hold before the loop below indexes both lists with the same counter.
        ASSERT_EQ(paid.size(), c.lines.size()) << labels(f.earnings);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(paid[i].label, c.lines[i].first);
            EXPECT_EQ(stub_money_text("USD", paid[i].current), c.lines[i].second);
        }
        auto statement = qv::documents::build_pay_stub_pdf(db(), run, ann);
        ASSERT_TRUE(statement) << format_app_error(statement.error());
        auto pages = qv::documents::build_paycheck_pages(db(), run, {ann});
        ASSERT_TRUE(pages) << format_app_error(pages.error());
        // Both documents go through the same checks. The pointers refer to the two results above,
        // which live until the end of this pass, so no bytes are copied.
        for (const auto* bytes : {&*statement, &*pages}) {
            const auto read = qv::test::read_pdf(*bytes);
            ASSERT_TRUE(read.ok);
            for (const auto& [label, amount] : c.lines) {
                EXPECT_TRUE(read.has(label)) << label << " not in\n" << read.all_text();
                EXPECT_TRUE(read.has(amount)) << amount << " not in\n" << read.all_text();
            }
            // The gross itself has to be printed as well, or a reader couldn't add up the lines
            // against it.
            EXPECT_TRUE(read.has(stub_money_text("USD", f.gross.current))) << read.all_text();
        }
    }
}

// Every tax and deduction of a paycheck has a line of its own on the pay
// statement and on the check's voucher, each city tax under its name, and
// the lines add up to the total printed under them: no "Other" left over.
TEST_F(PaycheckStub, DeductionLinesAddUpToTheTotalOnEveryPaper) {
    const auto run = run_on("2026-03-06");
    // Two city taxes withheld from the employee and one paid by the employer. The last is there to
    // show that it stays off the employee's papers.
    company.exec("INSERT INTO local_tax_definitions (id, name, default_rate, is_employer_paid) VALUES "
                 "(71, 'Columbus City Tax', 0.025, 0), (72, 'Dublin City Tax', 0.02, 0), (73, 'Transit', 0.01, 1)");
    const auto item = item_id(ann, run);
    // The amounts follow the rates on taxable wages of 1,534: 38.35 at 2.5%, 30.68 at 2% and 15.34
    // at 1%.
    company.exec("INSERT INTO payroll_local_taxes (payroll_item_id, local_tax_id, taxable_wages, tax_amount, "
                 "is_employer_paid) VALUES (" + std::to_string(item) + ", 71, 1534, 38.35, 0), (" +
                 std::to_string(item) + ", 72, 1534, 30.68, 0), (" + std::to_string(item) + ", 73, 1534, 15.34, 1)");
    // The figures are chosen to fit exactly: 140.12 + 21.28 + 107.51 + 25.14 + 38.35 + 30.68 +
    // 104.04 + 95.96 = 563.08, and 1,734.00 - 563.08 = 1,170.92 net. Change one amount and the
    // totals must follow, or a remainder line appears.
    company.exec("UPDATE payroll_items SET gross_pay = 1734, regular_pay = 1734, overtime_pay = 0, federal_tax = 140.12, "
                 "state_tax = 21.28, social_security = 107.51, medicare = 25.14, retirement_employee = 104.04, "
                 "health_insurance = 95.96, total_deductions = 563.08, net_pay = 1170.92, check_number = '2001' "
                 "WHERE id = " + std::to_string(item));
    const auto f = figures(run, ann);
    // The city taxes stand under their own names between Medicare and the retirement line. A tax
    // left out of the lines would show up as an extra label at the end.
    EXPECT_EQ(labels(f.taxes_and_deductions), "Federal income tax,State income tax,Social Security,Medicare,"
                                              "Columbus City Tax,Dublin City Tax,Retirement,Health insurance");
    std::int64_t lines = 0;
    for (const auto& l : f.taxes_and_deductions) lines += qv::to_cents(l.current);
    EXPECT_EQ(lines, qv::to_cents(f.deductions_total.current));
    EXPECT_EQ(f.deductions_total.current, 563.08);

    auto statement = qv::documents::build_pay_stub_pdf(db(), run, ann);
    ASSERT_TRUE(statement) << format_app_error(statement.error());
    auto pages = qv::documents::build_paycheck_pages(db(), run, {ann});
    ASSERT_TRUE(pages) << format_app_error(pages.error());
    for (const auto* bytes : {&*statement, &*pages}) {
        const auto read = qv::test::read_pdf(*bytes);
        ASSERT_TRUE(read.ok);
        for (const auto& l : f.taxes_and_deductions) {
            EXPECT_TRUE(read.has(l.label)) << l.label << " not in\n" << read.all_text();
            EXPECT_TRUE(read.has(stub_money_text("USD", l.current))) << l.label << " not in\n" << read.all_text();
        }
        EXPECT_TRUE(read.has("$563.08")) << read.all_text();
        EXPECT_TRUE(read.has("$1,170.92")) << read.all_text();
        // The employer's tax doesn't reduce the employee's pay, so neither its name nor its amount
        // belongs on the papers.
        EXPECT_FALSE(read.has("Transit")) << read.all_text();
    }
}

TEST(PaycheckStubLine, MoneyTextsAndRightAlignment) {
    EXPECT_EQ(stub_money_text("USD", -12.5), "-$12.50");
    // An amount that rounds to zero loses its minus sign, so no stub shows "-$0.00".
    EXPECT_EQ(stub_money_text("USD", -0.004), "$0.00");
    EXPECT_EQ(stub_money_text("EUR", 3), "\u20AC3.00");
    auto layout = qv::documents::start_pdf_document("Stub", std::string("DE"));
    // The first position is where the label starts. The other three are right edges for hours,
    // current amount and year to date, in millimetres.
    const StubColumns columns{20, 120, 155, 190};
    draw_stub_line(qv::documents::current_pdf_layer(layout), layout.font_regular, 10, "USD", columns, 200,
                   StubLine{"Regular", 40.0, 1000, 12000});
    // Finishing takes over the layout, so all drawing has to be done before this call.
    auto bytes = qv::documents::finish_pdf_document(std::move(layout), std::nullopt);
    ASSERT_TRUE(bytes);
    const auto read = qv::test::read_pdf(*bytes);
    ASSERT_EQ(read.pages.size(), 1u);
    const struct {
        const char* text;
        float right;
    } placed[] = {{"40.00", 120}, {"$1,000.00", 155}, {"$12,000.00", 190}};
    for (const auto& p : placed) {
        const auto* w = read.pages[0].word(p.text);
        ASSERT_NE(w, nullptr) << p.text;
        // The right edge can't be read from the PDF directly, so the expected start is worked out
        // backwards: the edge minus the text's width, which is scaled by the 10 point size and by
        // 0.3527778 mm to a point.
        EXPECT_NEAR(w->x_mm, p.right - qv::documents::pdf_text_width(p.text) * 10 * 0.3527778, 0.6) << p.text;
    }
    EXPECT_NEAR(read.pages[0].word("Regular")->x_mm, 20, 0.5);
}

TEST(PdfLayoutKitPositions, WrappedLinesAndTheTableHeader) {
    auto layout = qv::documents::start_pdf_document("Layout", std::string("DE"));
    const auto layer = qv::documents::current_pdf_layer(layout);
    // Only one word fits in 10 mm, so the text takes three lines of 4.5 mm each. The function
    // returns the position for whatever comes next: 250 - 3 * 4.5 = 236.5. Positions count upwards
    // from the bottom of the page, so moving down makes them smaller.
    EXPECT_FLOAT_EQ(qv::documents::draw_wrapped_lines(layer, layout.font_regular, "aaaa bbbb cccc", 20, 250, 10),
                    236.5f);
    // Line breaks are not kept: "Alpha\nBeta" fits on one line of 60 mm.
    EXPECT_FLOAT_EQ(qv::documents::draw_wrapped_lines(layer, layout.font_regular, "Alpha\nBeta", 20, 200, 60),
                    195.5f);
    // Blank text draws nothing and uses no height, so the position comes back unchanged.
    EXPECT_FLOAT_EQ(qv::documents::draw_wrapped_lines(layer, layout.font_regular, "  ", 20, 250, 60), 250.0f);
    layout.y = 120;
    qv::documents::draw_line_table_header(layout);
    // The header moves the layout's own position down by 8 mm, ready for the first row.
    EXPECT_FLOAT_EQ(layout.y, 112.0f);
    auto bytes = qv::documents::finish_pdf_document(std::move(layout), std::nullopt);
    ASSERT_TRUE(bytes);
    const auto read = qv::test::read_pdf(*bytes);
    ASSERT_EQ(read.pages.size(), 1u);
    const struct {
        const char* word;
        double y;
    } rows[] = {{"aaaa", 250}, {"bbbb", 245.5}, {"cccc", 241}, {"Alpha", 200}, {"Description", 120}};
    for (const auto& r : rows) {
        const auto* w = read.pages[0].word(r.word);
        ASSERT_NE(w, nullptr) << r.word;
        EXPECT_NEAR(w->y_mm, r.y, 0.8) << r.word;
    }
    // Equal heights prove that the line break in the text was treated as a space.
    EXPECT_EQ(read.pages[0].word("Alpha")->y_mm, read.pages[0].word("Beta")->y_mm);
}

}  // namespace
