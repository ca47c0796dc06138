#include "services/documents/paycheck_pages.hpp"

#include <string>

#include "repositories/payroll/pay_run_rows.hpp"
#include "services/documents/layout.hpp"
#include "services/payroll/paycheck_stub.hpp"

namespace qv::documents {

namespace {

constexpr payroll::StubColumns kPaycheckStubColumns{20.0f, 120.0f, 155.0f, 190.0f};
constexpr float kPaycheckStubSize = 9.0f;
constexpr std::string_view kPaycheckCurrency = "USD";

float paycheck_stub_section(PdfLayer layer, const PdfLayout& layout, float y, const char* heading,
                            const std::vector<models::StubLine>& lines, bool with_hours) {
    draw_text(layer, layout.font_bold, kPaycheckStubSize, 20.0f, y, heading);
    if (with_hours) draw_text_right(layer, layout.font_bold, kPaycheckStubSize, 120.0f, y, "Hours");
    draw_text_right(layer, layout.font_bold, kPaycheckStubSize, 155.0f, y, "Current");
    draw_text_right(layer, layout.font_bold, kPaycheckStubSize, 190.0f, y, "YTD");
    y -= 4.5f;
    for (const auto& l : lines) {
        payroll::draw_stub_line(layer, layout.font_regular, kPaycheckStubSize, kPaycheckCurrency,
                                kPaycheckStubColumns, y, l);
        y -= 4.5f;
    }
    return y - 3.0f;
}

}  // namespace

Result<std::vector<std::uint8_t>> build_paycheck_pages(db::Database& db, std::int64_t pay_run_id,
                                                       const std::vector<std::int64_t>& employee_ids) {
    auto run = repo::load_pay_run(db, pay_run_id);
    if (!run) return fail(run.error());
    auto layout = start_pdf_document("Paychecks " + run->pay_run_number);
    bool first_page = true;
    for (const auto employee : employee_ids) {
        const models::PayrollItem* item = nullptr;
        for (const auto& i : run->items)
            if (i.employee_id == employee) {
                item = &i;
                break;
            }
        if (!item) return fail(AppError::not_found("One of the chosen employees isn't paid on this pay run."));
        if (!item->check_number || item->check_number->empty())
            return fail(AppError::business_rule("A paycheck must be numbered before it's printed."));
        auto figures = payroll::paycheck_stub_figures(db, *run, *item);
        if (!figures) return fail(figures.error());
        if (!first_page) add_pdf_page(layout);
        first_page = false;
        const auto layer = current_pdf_layer(layout);
        const std::string name = item->employee_name.value_or("");
        draw_text_right(layer, layout.font_bold, 12.0f, 190.0f, 280.0f, "Check #" + *item->check_number);
        draw_text(layer, layout.font_regular, 10.0f, 20.0f, 270.0f, "Date: " + run->pay_date);
        draw_text(layer, layout.font_regular, 10.0f, 20.0f, 262.0f, "Pay to the order of: " + name);
        draw_text_right(layer, layout.font_bold, 12.0f, 190.0f, 262.0f,
                        format_money(kPaycheckCurrency, item->net_pay));
        float y = 240.0f;
        draw_text(layer, layout.font_bold, 10.0f, 20.0f, y,
                  name + "  \u2014  Pay Run " + run->pay_run_number + " (" + run->pay_period_start + " to " +
                      run->pay_period_end + ")");
        y -= 8.0f;
        y = paycheck_stub_section(layer, layout, y, "EARNINGS", figures->earnings, true);
        y = paycheck_stub_section(layer, layout, y, "TAXES & DEDUCTIONS", figures->taxes_and_deductions, false);
        if (!figures->adjustments.empty())
            y = paycheck_stub_section(layer, layout, y, "ADJUSTMENTS TO NET PAY", figures->adjustments, false);
        y = paycheck_stub_section(layer, layout, y, "NET PAY",
                                  {figures->gross, figures->deductions_total, figures->net}, false);
        if (figures->pto)
            draw_text(layer, layout.font_regular, kPaycheckStubSize, 20.0f, y, payroll::pto_summary_text(*figures->pto));
    }
    return finish_pdf_document(std::move(layout), std::nullopt);
}

}  // namespace qv::documents
