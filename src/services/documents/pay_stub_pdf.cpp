/*
 * Builds one employee's pay statement. build_pay_stub_pdf loads the run, finds the employee's
 * paycheck in it, then loads the employee, the company and the stub figures, returning the first
 * error it meets before the document is begun. It then draws from the top down with one running y,
 * where a smaller value is lower on the page, so a change to one step moves everything after it.
 * The amounts come ready from payroll::paycheck_stub_figures; nothing is added up here.
 */
#include "services/documents/pay_stub_pdf.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/layout.hpp"
#include "services/documents/text_measure.hpp"
#include "services/payroll/paycheck_stub.hpp"
#include "util/money_text.hpp"

namespace qv::documents {

namespace {

// Money as the screens write it, in the company's currency.
std::string stub_money(std::string_view currency, double v) { return payroll::stub_money_text(currency, v); }

// One row of the statement's table: label at x 20, current amount at 95, year to date at 160. The
// headings in build_pay_stub_pdf repeat these three x values, so a column is moved by changing
// both places.
void stub_row_ytd(PdfLayer layer, PdfFont font, std::string_view currency, const std::string& label, double current,
                  double ytd, float y) {
    draw_text(layer, font, 10, 20, y, label);
    draw_text(layer, font, 10, 95, y, stub_money(currency, current));
    draw_text(layer, font, 10, 160, y, stub_money(currency, ytd));
}

void centred_note_line(PdfLayer layer, PdfFont font, const std::string& text, float y) {
    draw_text_centred_on(layer, font, 9, 105.0f, y, text);
}

}  // namespace

// Joins the paycheck's deposit entries to their files and keeps those in files of kind 'payroll';
// the highest entry id wins, so entries 12 and 30 give entry 30. No row gives an empty optional,
// not an error. A null account type reads as checking and a null last four as an empty string.
Result<std::optional<PaycheckDeposit>> find_paycheck_direct_deposit(db::Database& db, std::int64_t payroll_item_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_optional(
        "SELECT COALESCE(de.account_type, 'checking'), COALESCE(de.account_last_four, ''), f.effective_date FROM "
        "direct_deposit_entries de JOIN direct_deposit_files f ON f.id = de.file_id WHERE de.payroll_item_id = ?1 AND "
        "f.kind = 'payroll' ORDER BY de.id DESC LIMIT 1",
        [](const db::Stmt& st) -> DbResult<PaycheckDeposit> {
            rows::RowReader r(st);
            PaycheckDeposit d{r.text(0), r.text(1), r.text(2)};
            return r.finish(std::move(d));
        },
        payroll_item_id));
}

Result<std::vector<std::uint8_t>> build_pay_stub_pdf(db::Database& db, std::int64_t pay_run_id,
                                                     std::int64_t employee_id) {
    auto run = repo::load_pay_run(db, pay_run_id);
    if (!run) return fail(run.error());
    // item is an iterator into run->items, so run must stay alive and its items unchanged until
    // the last use below.
    const auto item = std::find_if(run->items.begin(), run->items.end(),
                                   [&](const models::PayrollItem& i) { return i.employee_id == employee_id; });
    if (item == run->items.end()) return fail(AppError::not_found("No paycheck for that employee in this pay run"));
    auto employee = repo::load_employee(db, employee_id);
    if (!employee) return fail(employee.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    auto figures = payroll::paycheck_stub_figures(db, *run, *item);
    if (!figures) return fail(figures.error());
    const std::string& cur = company->currency_code;

    PdfDocument doc("Pay Statement " + run->pay_run_number);
    const auto paper = company_paper(company->country);
    const auto layer = doc.add_page(paper.width_mm, paper.height_mm);
    const PdfFont bold = doc.font(true), regular = doc.font(false);
    float y = draw_company_header(layer, bold, regular, *company, first_page_top(paper));

    std::optional<PaycheckDeposit> deposit;
    // Deposit entries are matched by paycheck id; without one the lookup is skipped and the page
    // is titled PAY STATEMENT.
    if (item->id) {
        auto d = find_paycheck_direct_deposit(db, *item->id);
        if (!d) return fail(d.error());
        deposit = std::move(*d);
    }
    y -= 10;
    draw_text_centred(layer, bold, 20, y, deposit ? "DIRECT DEPOSIT ADVICE" : "PAY STATEMENT");
    if (deposit) {
        y -= 7;
        centred_note_line(layer, regular,
                          "NON-NEGOTIABLE \u2014 deposited to " + deposit->account_type + " account ending " +
                              deposit->last_four + " on " + util::format_display_date(deposit->effective_date),
                          y);
    }
    y -= 12;
    draw_text(layer, bold, 9, 20, y, "Employee");
    draw_text(layer, bold, 9, 130, y, "Pay Date");
    y -= 5;
    draw_text(layer, regular, 11, 20, y, employee->first_name + " " + employee->last_name);
    draw_text(layer, regular, 11, 130, y, util::format_display_date(run->pay_date));
    y -= 5;
    // The left and right columns share one y, so a missing street line leaves a blank at the left
    // while the pay period still prints at this height.
    if (employee->address_line1 && !employee->address_line1->empty())
        draw_text(layer, regular, 9, 20, y, *employee->address_line1);
    draw_text(layer, regular, 9, 130, y, "Pay Period: " + util::format_display_date(run->pay_period_start) + " - " +
                                            util::format_display_date(run->pay_period_end));
    y -= 4.5f;
    std::string place;
    // Each pointer leads to an optional; those with a value are joined by spaces. City Austin, no
    // state and postal code 78701 give "Austin 78701".
    for (const auto* part : {&employee->city, &employee->state, &employee->postal_code})
        if (*part) place += (place.empty() ? "" : " ") + **part;
    if (!place.empty()) draw_text(layer, regular, 9, 20, y, place);
    draw_text(layer, regular, 9, 130, y, paper_pay_run_name(run->pay_date, run->run_type == "off_cycle"));

    y -= 12;
    draw_text(layer, bold, 10, 20, y, "EARNINGS");
    draw_text(layer, bold, 10, 95, y, "Current");
    draw_text(layer, bold, 10, 160, y, "YTD");
    y -= 6;
    // Every kind of earning that makes up gross pay on a line of its own, as
    // the paycheck's stub has them: the lines add up to the gross.
    for (const auto& line : figures->earnings) {
        // With two earnings and the first row at y 150, the rows fall at 150 and 145 and Gross Pay
        // at 140.
        stub_row_ytd(layer, regular, cur, line.label, line.current, line.ytd, y);
        y -= 5;
    }
    stub_row_ytd(layer, bold, cur, "Gross Pay", figures->gross.current, figures->gross.ytd, y);

    y -= 10;
    draw_text(layer, bold, 10, 20, y, "TAXES & DEDUCTIONS");
    draw_text(layer, bold, 10, 95, y, "Current");
    draw_text(layer, bold, 10, 160, y, "YTD");
    y -= 6;
    // Every tax and deduction on a line of its own, from the same stub
    // figures as the check's voucher: the lines add up to the total.
    for (const auto& line : figures->taxes_and_deductions) {
        stub_row_ytd(layer, regular, cur, line.label, line.current, line.ytd, y);
        y -= 5;
    }
    stub_row_ytd(layer, bold, cur, "Total Deductions", figures->deductions_total.current,
                 figures->deductions_total.ytd, y);

    y -= 12;
    // What lies between net earnings and the check (cash tips already in
    // hand, reimbursements, garnishments, ...), as on the stub.
    for (const auto& line : figures->adjustments) {
        stub_row_ytd(layer, regular, cur, line.label, line.current, line.ytd, y);
        y -= 5;
    }
    // The extra gap follows adjustment rows only: NET PAY sits 12 below Total Deductions when
    // there are none, and 19 below (12 + 5 + 2) with one.
    if (!figures->adjustments.empty()) y -= 2;
    stub_row_ytd(layer, bold, cur, "NET PAY", figures->net.current, figures->net.ytd, y);

    // Placed relative to y without moving it, as nothing is drawn after this line.
    if (figures->pto) draw_text(layer, regular, 9, 20, y - 10, payroll::pto_summary_text(*figures->pto));
    return doc.bytes();
}

}  // namespace qv::documents
