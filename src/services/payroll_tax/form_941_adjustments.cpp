/*
 * Loads and stores the hand-entered adjustments of one quarter. Storing runs its checks before it
 * touches the row, and an entry with nothing in it removes the row, which loading then reports as
 * zeros and no note.
 */
#include "services/payroll_tax/form_941_adjustments.hpp"

#include <cmath>

#include "repositories/payroll_tax/tax_return_rows.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::payroll_tax {

Result<models::Form941Adjustments> load_941_adjustments(db::Database& db, std::int32_t year, std::int32_t quarter) {
    if (auto y = require_tax_year(year, "Year"); !y) return fail(y.error());
    auto row = repo::find_941_adjustments(db, year, quarter);
    if (!row) return fail(row.error());
    // Only a missing row falls back to the defaults; a failed read has already returned its error.
    return row->value_or(models::Form941Adjustments{});
}

Status store_941_adjustments(db::Database& db, std::int32_t year, std::int32_t quarter, double sick_pay,
                             double tips_gtl, const std::optional<std::string>& note) {
    if (auto y = require_tax_year(year, "Year"); !y) return y;
    if (auto q = check_quarter(quarter); !q) return q;
    if (auto r = payroll::check_payroll_limit(sick_pay, "Sick pay adjustment"); !r) return r;
    if (auto r = payroll::check_payroll_limit(tips_gtl, "Tips and group-term life adjustment"); !r) return r;
    models::Form941Adjustments a;
    if (note) {
        const auto trimmed = util::trim_blanks(*note);
        if (!trimmed.empty()) a.note = std::string(trimmed);
    }
    // The sign is ignored because adjustments can be negative: -0.004 counts as nothing, -12.50 is
    // kept. A note alone keeps the row, even with both amounts at zero.
    if (std::abs(sick_pay) < 0.005 && std::abs(tips_gtl) < 0.005 && !a.note)
        return repo::delete_941_adjustments(db, year, quarter);
    a.sick_pay = round_cents(sick_pay);
    a.tips_gtl = round_cents(tips_gtl);
    return repo::upsert_941_adjustments(db, year, quarter, a);
}

}  // namespace qv::payroll_tax
