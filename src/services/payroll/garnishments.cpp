#include "services/payroll/garnishments.hpp"

#include "db/connection.hpp"
#include "repositories/payroll/garnishment_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::payroll {

Status validate_garnishment(const models::Garnishment& g) {
    if (g.amount < 0 || g.percent < 0) return fail(AppError::validation("Garnishment amounts cannot be negative"));
    if (g.max_percent < 0 || g.max_percent > 100)
        return fail(AppError::validation("Max percent must be between 0 and 100"));
    if (g.method != "fixed" && g.method != "percent")
        return fail(AppError::validation("Method must be 'fixed' or 'percent'"));
    return {};
}

Result<std::vector<models::Garnishment>> list_garnishments(db::Database& db, std::int64_t employee_id) {
    return repo::list_garnishment_rows(db, employee_id);
}

Result<std::int64_t> insert_garnishment(db::Database& db, const models::Garnishment& g) {
    if (auto v = validate_garnishment(g); !v) return fail(v.error());
    return repo::insert_garnishment_row(db, g);
}

Status store_garnishment(db::Database& db, const models::Garnishment& g) {
    if (auto v = validate_garnishment(g); !v) return v;
    if (!g.id) return fail(AppError::validation("Garnishment ID required"));
    return repo::update_garnishment_row(db, g);
}

Status remove_garnishment(db::Database& db, std::int64_t id) { return repo::delete_garnishment_row(db, id); }

Result<double> advance_balance_of(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    auto sum = guard->query_row(
        "SELECT COALESCE(SUM(pi.advance_amount - pi.advance_repayment), 0) FROM payroll_items pi "
        "JOIN pay_runs pr ON pr.id = pi.pay_run_id WHERE pi.employee_id = ?1 AND pr.status != 'void'",
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, employee_id);
    if (!sum) return fail(AppError::from_sqlite(sum.error()));
    return round_cents(*sum);
}

}  // namespace qv::payroll
