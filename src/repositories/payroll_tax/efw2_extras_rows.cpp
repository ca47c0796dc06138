/*
 * Folds one grouped query over a year's processed pay runs into a map from employee id to the sums
 * and flags of that employee.
 */
#include "repositories/payroll_tax/efw2_extras_rows.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

Result<std::unordered_map<std::int64_t, Efw2EmployeeExtras>> sum_efw2_employee_extras(db::Database& db,
                                                                                       std::int32_t tax_year) {
    using Map = std::unordered_map<std::int64_t, Efw2EmployeeExtras>;
    const std::string first = std::to_string(tax_year) + "-01-01";
    const std::string last = std::to_string(tax_year) + "-12-31";
    auto g = db::lock_connection(db);
    // The inner joins leave out employees without a qualifying paycheck, so a caller must expect
    // an id to be absent from the map.
    return rows::mapped(rows::query_fold(
        g.conn(),
        "SELECT e.id, COALESCE(e.retirement_plan_type, ''), COALESCE(SUM(pi.retirement_employee), 0), "
        "COALESCE(SUM(pi.hsa_contribution), 0), COALESCE(SUM(COALESCE(pi.tips, 0) + COALESCE(pi.cash_tips, 0)), 0), "
        "COALESCE(SUM(COALESCE(pi.overtime_pay, 0) + COALESCE(pi.double_time_pay, 0)), 0) > 0 "
        "FROM employees e JOIN payroll_items pi ON pi.employee_id = e.id JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pr.status = 'processed' AND pr.pay_date BETWEEN ?1 AND ?2 GROUP BY e.id",
        Map{},
        [](Map& out, const db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            const auto id = r.integer(0);
            Efw2EmployeeExtras x;
            x.retirement_plan_type = r.text(1);
            x.retirement_deferrals = r.real(2);
            x.hsa_contributions = r.real(3);
            x.tips = r.real(4);
            // Column 5 is an SQL comparison, so it arrives as 0 or 1 rather than as an amount.
            x.has_overtime = r.integer(5) != 0;
            // The getters return plain values, so a failed read shows only here; it has to be
            // checked before the entry goes into the map.
            auto done = r.finish(std::move(x));
            if (!done) return std::unexpected(done.error());
            // GROUP BY e.id yields each id once, so emplace does not meet a key already present.
            out.emplace(id, std::move(*done));
            return {};
        },
        first, last));
}

}  // namespace qv::repo
