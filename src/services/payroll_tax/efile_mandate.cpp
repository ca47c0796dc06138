/*
 * Counts the year's W-2 employees and the vendors above the 1099 threshold, and reports whether
 * their sum reaches the electronic filing threshold.
 */
#include "services/payroll_tax/efile_mandate.hpp"

#include "db/connection.hpp"
#include "models/purchases/form_1099.hpp"
#include "repositories/payroll_tax/efile_mandate_rows.hpp"
#include "services/purchases/form_1099.hpp"
#include "util/field_checks.hpp"

namespace qv::payroll_tax {

Result<models::EfileMandateStatus> efile_mandate_status(db::Database& db, std::int32_t tax_year) {
    if (auto y = require_tax_year(tax_year, "Tax year"); !y) return fail(y.error());
    models::EfileMandateStatus status;
    status.tax_year = tax_year;
    {
        // The lock lasts for this block only and is released before build_1099_report is given the
        // same database.
        auto g = db::lock_connection(db);
        auto w2 = repo::count_w2_employees(g.conn(), tax_year);
        status.w2_count = w2 ? *w2 : 0;
    }
    auto report = purchases::build_1099_report(db, tax_year, models::default_1099_threshold(tax_year));
    if (!report) return fail(report.error());
    status.form1099_count = report->vendors_above_threshold;
    status.total = status.w2_count + status.form1099_count;
    // Reaching the threshold is enough: at 10, 7 W-2 and 3 1099 forms mandate.
    status.mandated = status.total >= status.mandate_threshold;
    return status;
}

}  // namespace qv::payroll_tax
