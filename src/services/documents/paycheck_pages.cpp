/*
 * Prints numbered paychecks in two stages. load_paycheck_print_run reads what the pages share and
 * load_paycheck_page checks and reads one employee against it; render_paycheck_pages then draws
 * from that data without the database. build_paycheck_pages chains the stages for a list of
 * employees. Each page points into the print run it was loaded from, so that run must outlive its
 * pages.
 */
#include "services/documents/paycheck_pages.hpp"

#include <algorithm>
#include <string>

#include "models/settings/company_settings.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/check_face.hpp"
#include "services/documents/layout.hpp"
#include "services/payroll/paycheck_stub.hpp"
#include "util/money_text.hpp"
#include "util/text.hpp"

namespace qv::documents {

namespace {

constexpr float kRowSize = 7.5f;
constexpr float kRowStep = 3.4f;
// The x positions of a stub row's columns: label, hours, current, year to date. They must agree
// with the headings draw_paycheck_stub places at 18, 62, 82 and 102, and at 110, 176 and 198 for
// the right block, which has no Hours heading.
constexpr payroll::StubColumns kLeftBlock{18.0f, 62.0f, 82.0f, 102.0f};
constexpr payroll::StubColumns kRightBlock{110.0f, 0.0f, 176.0f, 198.0f};

// One pay-statement stub whose top line is `t`.
void draw_paycheck_stub(PdfLayer layer, PdfFont regular, PdfFont bold, const models::CompanySettings& company,
                        const models::PayRun& run, const std::string& payee, const std::string& check_number,
                        const models::PaycheckStubFigures& figures, float t) {
    // Heights are all taken from t, a smaller value being lower on the page, so one routine serves
    // both stubs.
    const std::string& currency = company.currency_code;
    draw_horizontal_line(layer, 18, 198, t + 3);
    draw_text(layer, bold, 10, 18, t - 2, payee);
    draw_text(layer, regular, 8, 18, t - 6, company.company_name);
    draw_text_right(layer, bold, 10, 198, t - 2, "Check No. " + check_number);
    draw_text_right(layer, regular, kRowSize, 198, t - 6,
                    "Pay date " + util::format_display_date(run.pay_date) + "   Period " +
                        util::format_display_date(run.pay_period_start) + " to " +
                        util::format_display_date(run.pay_period_end) +
                        "   " + paper_pay_run_name(run.pay_date, run.run_type == "off_cycle"));
    const float h = t - 13;
    draw_text(layer, bold, kRowSize, 18, h, "EARNINGS");
    draw_text_right(layer, bold, kRowSize, 62, h, "Hours");
    draw_text_right(layer, bold, kRowSize, 82, h, "Current");
    draw_text_right(layer, bold, kRowSize, 102, h, "YTD");
    // The two blocks start level under h but run down separately, each with its own cursor.
    float left = h - 4;
    for (const auto& row : figures.earnings) {
        payroll::draw_stub_line(layer, regular, kRowSize, currency, kLeftBlock, left, row);
        left -= kRowStep;
    }
    payroll::draw_stub_line(layer, bold, kRowSize, currency, kLeftBlock, left, figures.gross);
    left -= kRowStep;

    draw_text(layer, bold, kRowSize, 110, h, "TAXES & DEDUCTIONS");
    draw_text_right(layer, bold, kRowSize, 176, h, "Current");
    draw_text_right(layer, bold, kRowSize, 198, h, "YTD");
    float right = h - 4;
    for (const auto& row : figures.taxes_and_deductions) {
        payroll::draw_stub_line(layer, regular, kRowSize, currency, kRightBlock, right, row);
        right -= kRowStep;
    }
    payroll::draw_stub_line(layer, bold, kRowSize, currency, kRightBlock, right, figures.deductions_total);
    right -= kRowStep;

    // Continues under the longer block. With three earnings and five deductions, left ends at t -
    // 30.6 and right at t - 37.4, so y becomes t - 38.9.
    float y = std::min(left, right) - 1.5f;
    if (!figures.adjustments.empty()) {
        draw_text(layer, bold, kRowSize, 18, y, "ADJUSTMENTS TO NET PAY");
        draw_text_right(layer, bold, kRowSize, 82, y, "Current");
        draw_text_right(layer, bold, kRowSize, 102, y, "YTD");
        y -= 4;
        for (const auto& row : figures.adjustments) {
            payroll::draw_stub_line(layer, regular, kRowSize, currency, kLeftBlock, y, row);
            y -= kRowStep;
        }
        y -= 1;
    }
    // In that same case NET PAY lands at t - 39.9 without adjustments; one adjustment takes 4 +
    // 3.4 + 1 more and puts it at t - 48.3.
    y -= 1;
    draw_text(layer, bold, 10, 110, y, "NET PAY");
    draw_text_right(layer, bold, 10, 176, y, payroll::stub_money_text(currency, figures.net.current));
    draw_text_right(layer, regular, 8, 198, y, payroll::stub_money_text(currency, figures.net.ytd));
    if (figures.pto) draw_text(layer, regular, kRowSize, 18, y, payroll::pto_summary_text(*figures.pto));
}

}  // namespace

Result<PaycheckPrintRun> load_paycheck_print_run(db::Database& db, std::int64_t pay_run_id) {
    auto run = repo::load_pay_run(db, pay_run_id);
    if (!run) return fail(run.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    // The alignment shift and the label setting are read once here, so a settings change during a
    // print can't make its pages differ.
    return PaycheckPrintRun{std::move(*run), std::move(*company), check_alignment_offset(db), check_labels_enabled(db)};
}

Result<PaycheckPage> load_paycheck_page(db::Database& db, const PaycheckPrintRun& print, std::int64_t employee_id) {
    const auto& run = print.run;
    const auto item = std::find_if(run.items.begin(), run.items.end(),
                                   [&](const models::PayrollItem& i) { return i.employee_id == employee_id; });
    if (item == run.items.end())
        return fail(AppError::not_found("One of the chosen employees isn't paid on this pay run."));
    // Refused here because render_paycheck_pages dereferences check_number without a test of its
    // own.
    if (!item->check_number) return fail(AppError::business_rule("A paycheck must be numbered before it's printed."));
    auto employee = repo::load_employee(db, employee_id);
    if (!employee) return fail(employee.error());
    auto figures = payroll::paycheck_stub_figures(db, run, *item);
    if (!figures) return fail(figures.error());
    PaycheckPage page;
    // Points into print.run.items instead of copying, so it holds only while print lives and its
    // items are not changed.
    page.item = &*item;
    page.payee = employee->first_name + " " + employee->last_name;
    const std::string line1(util::trim_blanks(employee->address_line1.value_or("")));
    if (!line1.empty()) page.address = line1;
    const std::string place = city_state_zip(employee->city, employee->state, employee->postal_code);
    // The line break goes in only between two parts: street and place give two lines, either alone
    // gives one, and neither leaves the address empty.
    if (!place.empty()) page.address += (page.address.empty() ? "" : "\n") + place;
    page.figures = std::move(*figures);
    return page;
}

Result<std::vector<std::uint8_t>> render_paycheck_pages(const PaycheckPrintRun& print,
                                                        const std::vector<const PaycheckPage*>& pages) {
    const auto& run = print.run;
    PdfDocument doc("Paychecks " + run.pay_run_number);
    // Made before the loop so that an empty list still gives a page; first_page then keeps the
    // loop from adding another for the first paycheck. Three paychecks take one page from here and
    // two from the loop.
    PdfLayer layer = doc.add_page(kLetterWidthMm, kLetterHeightMm);
    const auto [dx, dy] = print.offset;
    bool first_page = true;
    for (const auto* page : pages) {
        if (!first_page) layer = doc.add_page(kLetterWidthMm, kLetterHeightMm);
        first_page = false;
        const auto& item = *page->item;
        CheckFace face{item.net_pay, page->payee, page->address, run.pay_date,
                       "Pay period " + util::format_display_date(run.pay_period_start) + " to " +
                           util::format_display_date(run.pay_period_end), *item.check_number,
                       print.labels};
        // The begin and end calls must stay paired on each page and enclose the face and both
        // stubs, or the parts would not shift together.
        begin_check_offset(layer, dx, dy);
        draw_check_face(layer, doc.font(false), doc.font(true), print.company, face);
        for (const float top : {kFirstVoucherTopMm, kSecondVoucherTopMm})
            draw_paycheck_stub(layer, doc.font(false), doc.font(true), print.company, run, page->payee,
                               *item.check_number, page->figures, top);
        end_check_offset(layer);
    }
    return doc.bytes();
}

Result<std::vector<std::uint8_t>> build_paycheck_pages(db::Database& db, std::int64_t pay_run_id,
                                                       const std::vector<std::int64_t>& employee_ids) {
    auto print = load_paycheck_print_run(db, pay_run_id);
    if (!print) return fail(print.error());
    std::vector<PaycheckPage> pages;
    pages.reserve(employee_ids.size());
    for (const auto employee_id : employee_ids) {
        auto page = load_paycheck_page(db, *print, employee_id);
        // One refusal ends the whole print; pages already loaded are dropped and nothing is
        // rendered.
        if (!page) return fail(page.error());
        pages.push_back(std::move(*page));
    }
    std::vector<const PaycheckPage*> order;
    // Pointers are taken only once pages is complete, since a push_back that reallocated would
    // leave them dangling.
    for (const auto& p : pages) order.push_back(&p);
    return render_paycheck_pages(*print, order);
}

}  // namespace qv::documents
