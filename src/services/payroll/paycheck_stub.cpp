/*
 * Builds the figures of a pay stub and offers the helpers that turn them into text and draw them.
 * Current amounts come from the payroll item and year-to-date amounts from queries up to the run's
 * pay date; both are rounded line by line, with a remainder line closing the gap to the stored
 * total. Leave figures come from the PTO ledger as it stood after the run's last entry, so a stub
 * made later still shows that run's balances.
 */
#include "services/payroll/paycheck_stub.hpp"
#include "util/money_text.hpp"

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/payroll/pto_rows.hpp"
#include "repositories/payroll/ytd_pay_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/documents/layout.hpp"
#include "services/payroll/pto_ledger.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

using models::StubLine;
using namespace repo;

// One stub line before rounding. `hours` is empty for pay and deductions that aren't counted in
// hours.
struct StubSource {
    std::string label;
    double current;
    double ytd;
    std::optional<double> hours;
};

StubLine stub_line_of(const StubSource& s) {
    StubLine l;
    l.label = s.label;
    // Hours that would print as 0.00 are left out, so the line shows an empty hours column.
    if (s.hours && std::abs(*s.hours) > 0.005) l.hours = s.hours;
    l.current = round_cents(s.current);
    l.ytd = round_cents(s.ytd);
    return l;
}

// The rounded lines, then the remainder line of `total` (current and ytd).
std::vector<StubLine> stub_lines_with_rest(const std::vector<StubSource>& sources, const char* rest_label,
                                           double total_current, double total_ytd) {
    std::vector<StubLine> out;
    // The sums are taken over the rounded lines, so the printed column adds up to the rounded
    // total. Lines of 10.004 and 20.004 print as 10.00 and 20.00; with a total of 30.008 the
    // remainder is 0.008, printed as 0.01, and the column gives 30.01.
    double cur = 0.0, ytd = 0.0;
    for (const auto& s : sources) {
        out.push_back(stub_line_of(s));
        cur += out.back().current;
        ytd += out.back().ytd;
    }
    out.push_back({rest_label, std::nullopt, round_cents(total_current - cur), round_cents(total_ytd - ytd)});
    return out;
}

// A line goes only when both amounts are under half a cent, so a deduction that is zero this time
// but has a year-to-date amount stays on the stub.
void stub_keep_nonzero(std::vector<StubLine>& lines) {
    std::erase_if(lines, [](const StubLine& l) { return !(std::abs(l.current) > 0.005 || std::abs(l.ytd) > 0.005); });
}

// The balance recorded by the newest ledger entry of this leave type with an id up to `last_id`;
// later entries are ignored. The guard's block ends before the fallback runs.
Result<double> stub_balance_at(db::Database& db, std::int64_t employee_id, std::string_view leave_type,
                               std::int64_t last_id) {
    std::optional<double> after;
    {
        auto g = db::lock_connection(db);
        auto row = g->query_optional(
            "SELECT balance_after FROM pto_ledger WHERE employee_id = ?1 AND leave_type = ?2 AND id <= ?3 "
            "ORDER BY id DESC LIMIT 1",
            [](const db::Stmt& st) { return rows::read_real(st, 0); }, employee_id, leave_type, last_id);
        if (!row) return fail(AppError::from_sqlite(row.error()));
        after = *row;
    }
    if (after) return *after;
    // No entry of this type exists up to that id, for example when the run touched vacation but
    // sick leave has no entries yet.
    return pto_balance_of(db, employee_id, leave_type);
}

}  // namespace

Result<models::PaycheckStubFigures> paycheck_stub_figures(db::Database& db, const models::PayRun& run,
                                                          const models::PayrollItem& i) {
    // Held to the end so that the year-to-date, local tax and PTO figures are read without another
    // thread's use of the connection in between. pto_stub_summary locks again while this is held,
    // so the lock has to allow re-entry by the same thread.
    auto g = db::lock_connection(db);
    // The year is the first four characters of the pay date; a shorter text gives an empty year
    // instead of making substr read a partial one.
    const std::string year = run.pay_date.size() >= 4 ? run.pay_date.substr(0, 4) : std::string();
    auto y = year_to_date_pay_figures(db, i.employee_id, year, run.pay_date);
    if (!y) return fail(y.error());
    // An item that isn't stored yet has no id, and -1 is passed in its place.
    auto locals = stub_local_taxes(db, i.employee_id, i.id.value_or(-1), year, run.pay_date);
    if (!locals) return fail(locals.error());
    const auto& t = *y;

    models::PaycheckStubFigures f;
    // "Other taxable" takes whatever part of gross pay the named lines leave. Cash tips and S-corp
    // health insurance are listed as earnings here and taken back under the adjustments below.
    f.earnings = stub_lines_with_rest(
        {
            {"Regular", i.regular_pay, t[kYtdRegularPay], i.regular_hours},
            {"Overtime", i.overtime_pay, t[kYtdOvertimePay], i.overtime_hours},
            {"Double time", i.double_time_pay, t[kYtdDoubleTimePay], i.double_time_hours},
            {"Vacation", i.vacation_pay, t[kYtdVacationPay], i.vacation_hours},
            {"Sick", i.sick_pay, t[kYtdSickPay], i.sick_hours},
            {"Bonus", i.bonus_pay, t[kYtdBonusPay], std::nullopt},
            {"Commission", i.commission_pay, t[kYtdCommissionPay], std::nullopt},
            {"Tips", i.tips, t[kYtdTips], std::nullopt},
            {"Cash tips reported", i.cash_tips, t[kYtdCashTips], std::nullopt},
            {"S-corp health insurance", i.shareholder_health, t[kYtdShareholderHealth], std::nullopt},
        },
        "Other taxable", i.gross_pay, t[kYtdGrossPay]);
    // Every tax and deduction on a line of its own, each local tax under its
    // name; "Other" takes what they leave of the total (0 when they add up).
    std::vector<StubSource> deductions{
        {"Federal income tax", i.federal_tax, t[kYtdFederalTax], std::nullopt},
        {"State income tax", i.state_tax, t[kYtdStateTax], std::nullopt},
        {"Social Security", i.social_security, t[kYtdSocialSecurity], std::nullopt},
        {"Medicare", i.medicare, t[kYtdMedicare], std::nullopt},
    };
    for (const auto& l : *locals)
        deductions.push_back({l.name.empty() ? std::string("Local tax") : l.name, l.current, l.ytd, std::nullopt});
    for (auto&& s : std::vector<StubSource>{
             {"Additional withholding", i.other_deductions, t[kYtdOtherDeductions], std::nullopt},
             {"Retirement", i.retirement_employee, t[kYtdRetirementEmployee], std::nullopt},
             {"Health insurance", i.health_insurance, t[kYtdHealthInsurance], std::nullopt},
             {"Dental insurance", i.dental_insurance, t[kYtdDentalInsurance], std::nullopt},
             {"Vision insurance", i.vision_insurance, t[kYtdVisionInsurance], std::nullopt},
             {"HSA", i.hsa_contribution, t[kYtdHsaContribution], std::nullopt},
         })
        deductions.push_back(std::move(s));
    f.taxes_and_deductions = stub_lines_with_rest(deductions, "Other", i.total_deductions, t[kYtdTotalDeductions]);
    // Signs show the direction: money paid on top is positive, money withheld or already received
    // is negative. Cash tips of 50.00 appear as 50.00 in earnings and -50.00 here. These lines
    // have no total to match, so no remainder line is added.
    for (const auto& s : std::vector<StubSource>{
             {"Reimbursements", i.reimbursements, t[kYtdReimbursements], std::nullopt},
             {"Cash advance", i.advance_amount, t[kYtdAdvanceAmount], std::nullopt},
             {"Cash tips already received", -i.cash_tips, -t[kYtdCashTips], std::nullopt},
             {"Health insurance paid to insurer", -i.shareholder_health, -t[kYtdShareholderHealth], std::nullopt},
             {"Garnishment", -i.garnishment_amount, -t[kYtdGarnishmentAmount], std::nullopt},
             {"Advance repayment", -i.advance_repayment, -t[kYtdAdvanceRepayment], std::nullopt},
         })
        f.adjustments.push_back(stub_line_of(s));
    // Done only after the remainders are worked out; a remainder line that came to zero is dropped
    // here too.
    stub_keep_nonzero(f.earnings);
    stub_keep_nonzero(f.taxes_and_deductions);
    stub_keep_nonzero(f.adjustments);
    // Ledger entries are found by run id, so a run that isn't stored yet has no leave summary.
    if (run.id) {
        auto pto = pto_stub_summary(db, *run.id, i.employee_id);
        if (!pto) return fail(pto.error());
        f.pto = *pto;
    }
    // The three totals are not filtered, so they stay on the stub even when zero.
    f.gross = stub_line_of({"Gross pay", i.gross_pay, t[kYtdGrossPay], std::nullopt});
    f.deductions_total = stub_line_of({"Total deductions", i.total_deductions, t[kYtdTotalDeductions], std::nullopt});
    f.net = stub_line_of({"Net pay", i.net_pay, t[kYtdNetPay], std::nullopt});
    return f;
}

Result<std::optional<models::PtoStubSummary>> pto_stub_summary(db::Database& db, std::int64_t pay_run_id,
                                                               std::int64_t employee_id) {
    std::vector<std::tuple<std::int64_t, std::string, std::string, double>> entries;
    {
        auto g = db::lock_connection(db);
        auto rows = g->query_all(
            "SELECT id, leave_type, kind, hours FROM pto_ledger WHERE pay_run_id = ?1 AND employee_id = ?2 AND "
            "kind IN ('accrual', 'used') ORDER BY id",
            read_pto_run_entry_row, pay_run_id, employee_id);
        if (!rows) return fail(AppError::from_sqlite(rows.error()));
        entries = std::move(*rows);
    }
    // A run without accrual or use for this employee gives an empty summary, not one full of
    // zeros.
    if (entries.empty()) return std::optional<models::PtoStubSummary>{};
    std::int64_t last = 0;
    double accrued = 0.0, used = 0.0;
    // `last` advances over every entry, sick leave included, before the vacation filter. With
    // vacation as entry 40 and sick as 41, both balances below are read as of 41.
    for (const auto& [id, leave, kind, hours] : entries) {
        last = std::max(last, id);
        if (leave != "vacation") continue;
        // Used hours are subtracted because the ledger holds them as negatives: an entry of -8
        // makes `used` 8.
        if (kind == "accrual") accrued += hours;
        else used -= hours;
    }
    models::PtoStubSummary s;
    s.vacation_accrued = round_cents(accrued);
    s.vacation_used = round_cents(used);
    auto vacation = stub_balance_at(db, employee_id, "vacation", last);
    if (!vacation) return fail(vacation.error());
    auto sick = stub_balance_at(db, employee_id, "sick", last);
    if (!sick) return fail(sick.error());
    s.vacation_balance = *vacation;
    s.sick_balance = *sick;
    return std::optional(s);
}

// Accrued and used hours appear only when they would not print as 0.00, while both balances always
// appear: "Vacation: 3.08 accrued, 8.00 used, 41.50 hours left", then the sick balance.
std::string pto_summary_text(const models::PtoStubSummary& s) {
    std::vector<std::string> parts;
    if (s.vacation_accrued > 0.005) parts.push_back(fmt::format("{:.2f} accrued", s.vacation_accrued));
    if (s.vacation_used > 0.005) parts.push_back(fmt::format("{:.2f} used", s.vacation_used));
    std::string out = parts.empty() ? fmt::format("Vacation: {:.2f} hours left", s.vacation_balance)
                                    : fmt::format("Vacation: {}, {:.2f} hours left", fmt::join(parts, ", "),
                                                  s.vacation_balance);
    return out + fmt::format("  \u00B7  Sick: {:.2f} hours left", s.sick_balance);
}

// The amount is formatted without its sign and the minus put in front of the whole text, currency
// form included. The threshold keeps -0.004 from printing as a negative zero.
std::string stub_money_text(std::string_view currency_code, double amount) {
    const std::string text = documents::format_money(util::builtin_currency_form(currency_code), std::abs(amount));
    return amount < -0.005 ? "-" + text : text;
}

// Columns are right-aligned at the positions in `c`, so amounts of different lengths line up at
// their right edge; the label starts at its own position.
void draw_stub_line(documents::PdfLayer layer, documents::PdfFont font, float size_pt,
                    std::string_view currency_code, const StubColumns& c, float baseline,
                    const models::StubLine& line) {
    const auto right = [&](float column, const std::string& text) {
        documents::draw_text_right(layer, font, size_pt, column, baseline, text);
    };
    documents::draw_text(layer, font, size_pt, c.label, baseline, line.label);
    if (line.hours) right(c.hours, fmt::format("{:.2f}", *line.hours));
    right(c.current, stub_money_text(currency_code, line.current));
    right(c.ytd, stub_money_text(currency_code, line.ytd));
}

}  // namespace qv::payroll
