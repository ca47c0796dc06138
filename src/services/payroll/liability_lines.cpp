/*
 * Builds the state and local parts of a liability period from paycheck sums and recorded tax
 * payments. The state pass adds up taxes, then payments, on lines found or created by state code,
 * and rounds once everything is in. The local pass starts from the local taxes and matches
 * payments to them by id. The caller's period is filled in place, so after a failure it may be
 * partly filled and should not be used.
 */
#include "services/payroll/liability_lines.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "repositories/payroll/tax_liability_rows.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "repositories/payroll_tax/tax_payment_sums.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

// Finds the state's line or inserts a new one in code order: NY goes between CA and TX. The binary
// search needs the lines already sorted, so they must start empty and grow only through here. An
// insertion may move the others, so a returned reference must not be kept across another call.
models::StateLiabilityLine& state_line(std::vector<models::StateLiabilityLine>& lines, const std::string& code) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.state_code == code; });
    if (it != lines.end()) return *it;
    models::StateLiabilityLine fresh;
    fresh.state_code = code;
    it = std::upper_bound(lines.begin(), lines.end(), code,
                          [](const std::string& c, const auto& l) { return c < l.state_code; });
    return *lines.insert(it, std::move(fresh));
}

// Payments of `kind` onto the lines: those naming a state onto its line, the
// others onto `home_state`'s.
Status add_state_payments(db::Database& db, std::string_view kind, std::string_view first_day,
                          std::string_view last_day, const std::string& home_state,
                          std::vector<models::StateLiabilityLine>& lines,
                          double models::StateLiabilityLine::*paid) {
    // The member pointer `paid` picks the field to add to, so one function serves both withholding
    // and SUTA payments.
    auto sums = repo::sum_tax_payments_by_whom(db, kind, first_day, last_day);
    if (!sums) return fail(sums.error());
    // A state with payments but no paychecks gets a line here, with zero tax.
    for (const auto& s : *sums) state_line(lines, s.whom.empty() ? home_state : s.whom).*paid += s.amount;
    return {};
}

Status fill_state_lines(db::Database& db, std::string_view first_day, std::string_view last_day,
                        const std::string& home_state, std::string_view state_collected_tax,
                        std::vector<models::StateLiabilityLine>& lines) {
    auto sums = repo::read_state_period_sums(db, first_day, last_day, state_collected_tax);
    if (!sums) return fail(sums.error());
    for (const auto& s : *sums) {
        auto& line = state_line(lines, s.state_code);
        line.employee_state_tax += s.state_tax;
        line.employee_county_tax += s.county_tax;
        line.suta += s.suta;
    }
    // Payments come after the paycheck sums but before the rounding loop, which must see every
    // line, including those the payments create.
    if (auto r = add_state_payments(db, "state_withholding", first_day, last_day, home_state, lines,
                                    &models::StateLiabilityLine::paid_withholding);
        !r)
        return r;
    if (auto r = add_state_payments(db, "suta", first_day, last_day, home_state, lines,
                                    &models::StateLiabilityLine::paid_suta);
        !r)
        return r;
    // The parts are rounded before they are added, so the total matches the figures shown: 100.004
    // and 50.004 give 100.00 + 50.00 = 150.00, where the raw sum would round to 150.01.
    for (auto& l : lines) {
        for (double* v : {&l.employee_state_tax, &l.employee_county_tax, &l.suta, &l.paid_withholding, &l.paid_suta})
            *v = round_cents(*v);
        l.total = round_cents(l.employee_state_tax + l.employee_county_tax + l.suta);
        // Negative when more was paid than is due: a total of 500 with 600 paid gives -100.
        l.owed = round_cents(l.total - l.paid_withholding - l.paid_suta);
    }
    return {};
}

Status fill_local_lines(db::Database& db, std::string_view first_day, std::string_view last_day,
                        std::string_view state_collected_tax, models::TaxLiabilityPeriod& p) {
    auto taxes = repo::local_tax_summary(db, std::string(first_day), std::string(last_day));
    if (!taxes) return fail(taxes.error());
    auto payments = repo::sum_tax_payments_by_whom(db, "local_tax", first_day, last_day);
    if (!payments) return fail(payments.error());
    for (const auto& t : *taxes) {
        // This tax is already counted in the state lines as county tax; a line here would charge
        // it twice.
        if (t.tax_name == state_collected_tax) continue;
        // Local payments name their tax by its id written as text, so tax 7 matches "7".
        const std::string whom = std::to_string(t.local_tax_id);
        double paid = 0.0;
        // A payment whose text matches no listed tax adds to no line.
        for (const auto& s : *payments)
            if (s.whom == whom) paid += s.amount;
        models::LocalLiabilityLine line;
        line.local_tax_id = t.local_tax_id;
        line.tax_name = t.tax_name;
        line.jurisdiction = t.jurisdiction;
        line.is_employer_paid = t.is_employer_paid;
        line.taxable_wages = round_cents(t.total_taxable_wages);
        line.tax = round_cents(t.total_tax_amount);
        line.paid = round_cents(paid);
        // Both figures are already in cents, so this is a test for zero that allows for
        // floating-point error. A tax with a payment but nothing due keeps its line and shows a
        // negative balance.
        if (std::abs(line.tax) < 0.005 && std::abs(line.paid) < 0.005) continue;
        line.owed = round_cents(line.tax - line.paid);
        p.local_tax += t.total_tax_amount;
        p.local_lines.push_back(std::move(line));
    }
    return {};
}

}  // namespace

Status fill_liability_lines(db::Database& db, std::string_view first_day, std::string_view last_day,
                            std::string_view home_state, std::string_view state_collected_tax,
                            models::TaxLiabilityPeriod& p) {
    // Local tax is added up with +=, and state lines are reused by code, so refilling the same
    // period without this reset would double its figures.
    p.state_lines.clear();
    p.local_lines.clear();
    p.local_tax = 0.0;
    if (auto r = fill_state_lines(db, first_day, last_day, std::string(home_state), state_collected_tax,
                                  p.state_lines);
        !r)
        return r;
    return fill_local_lines(db, first_day, last_day, state_collected_tax, p);
}

}  // namespace qv::payroll
