/*
 * Counts a tax year's distinct employees in one query; UNION, unlike UNION ALL, drops repeats, so
 * someone paid on many runs and also present in prior payroll counts once.
 */
#include "repositories/payroll_tax/efile_mandate_rows.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

Result<std::int64_t> count_w2_employees(db::Connection& conn, std::int32_t tax_year) {
    // ISO date texts sort in calendar order, so BETWEEN can compare them as text.
    const std::string first = std::to_string(tax_year) + "-01-01";
    const std::string last = std::to_string(tax_year) + "-12-31";
    return rows::mapped(conn.query_row(
        "SELECT COUNT(*) FROM ("
        "SELECT pi.employee_id FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pr.status = 'processed' AND pr.pay_date BETWEEN ?1 AND ?2 "
        "UNION SELECT employee_id FROM prior_payroll WHERE tax_year = ?3)",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, first, last,
        static_cast<std::int64_t>(tax_year)));
}

}  // namespace qv::repo
