#include "services/payroll_tax/form_940.hpp"

#include <algorithm>
#include <string>

#include "db/connection.hpp"
#include "repositories/payroll_tax/tax_payment_sums.hpp"
#include "repositories/payroll_tax/tax_return_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll_tax/federal_figures.hpp"
#include "services/payroll_tax/form_941_lines.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll_tax {

namespace {

Result<models::Form940Figures> read_form_940(db::Database& db, std::int32_t year) {
    auto summary = payroll::compute_tax_liability_summary(db, year);
    if (!summary) return fail(summary.error());
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    auto exempt = repo::sum_futa_exempt_payments(db, year);
    if (!exempt) return fail(exempt.error());
    const std::string y = std::to_string(year);
    auto deposits = repo::sum_tax_payments(db, "futa_940", y + "-01-01", y + "-12-31");
    if (!deposits) return fail(deposits.error());
    auto note = prior_payroll_note(db, year);
    if (!note) return fail(note.error());

    const auto& ytd = summary->ytd_totals;
    models::Form940Figures f;
    f.year = year;
    f.company_name = settings->company_name;
    f.ein = settings->tax_id.value_or("");
    f.total_payments = ytd.total_gross_wages;
    f.taxable_futa_wages = round_cents(ytd.futa / federal_payroll_figures(year).futa_rate);
    f.exempt_fringe_benefits = round_cents(exempt->fringe_benefits);
    f.exempt_other = round_cents(exempt->exempt_employees);
    f.exempt_payments = round_cents(f.exempt_fringe_benefits + f.exempt_other);
    f.excess_payments = round_cents(std::max(0.0, f.total_payments - f.taxable_futa_wages - f.exempt_payments));
    f.subtotal = f.exempt_payments + f.excess_payments;
    f.futa_tax = ytd.futa;
    f.total_futa_after = ytd.futa;
    f.deposits = *deposits;
    f.balance_due = std::max(0.0, f.futa_tax - f.deposits);
    f.overpayment = std::max(0.0, f.deposits - f.futa_tax);
    for (std::size_t i = 0; i < 4; ++i)
        f.quarterly_futa.push_back(i < summary->quarters.size() ? summary->quarters[i].futa : 0.0);
    f.prior_payroll_note = std::move(*note);
    return f;
}

}  // namespace

Result<models::Form940Figures> compute_form_940(db::Database& db, std::int32_t year) {
    if (auto y = require_tax_year(year, "Year"); !y) return fail(y.error());
    return db::with_transaction(db, [&]() { return read_form_940(db, year); });
}

}  // namespace qv::payroll_tax
