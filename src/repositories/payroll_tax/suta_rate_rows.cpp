/*
 * Checks, stores and reads yearly unemployment tax figures by state: the employer's own rate, and
 * the state's table with its wage base and rate range. Both saves pass the state code through
 * checked_state_code, write by state and year, and return the row's id. The row functions pick
 * values by position, so they and the column lists of the queries have to change together. Each
 * function holds the connection guard until it returns, which keeps a write and the id lookup
 * after it together.
 */
#include "repositories/payroll_tax/suta_rate_rows.hpp"

#include <cmath>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll_tax/state_code.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/field_checks.hpp"

namespace qv::repo {

namespace {

// Positions 0 to 11 of this list are the indexes read_state_suta_table_row uses, so a column added
// in the middle shifts the later ones. The text ends without a space; callers append a tail that
// starts with one.
constexpr std::string_view kSutaTableColumns =
    "SELECT id, state_code, tax_year, wage_base, min_rate, max_rate, new_employer_rate, schedule, notes, "
    "is_active, created_at, updated_at FROM state_suta_tables";

DbResult<models::StateSutaTable> read_state_suta_table_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::StateSutaTable t;
    t.id = r.integer(0);
    t.state_code = r.text(1);
    t.tax_year = r.int32(2);
    t.wage_base = r.real(3);
    t.min_rate = r.real(4);
    t.max_rate = r.real(5);
    t.new_employer_rate = r.real(6);
    t.schedule = r.opt_text(7);
    t.notes = r.opt_text(8);
    t.is_active = r.nonzero_flag(9);
    t.created_at = r.opt_text(10);
    t.updated_at = r.opt_text(11);
    return r.finish(std::move(t));
}

DbResult<std::int64_t> read_id(const db::Stmt& st) { return rows::read_integer(st, 0); }

}  // namespace

DbResult<models::EmployerSutaRate> read_employer_suta_rate_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::EmployerSutaRate s;
    s.id = r.integer(0);
    s.state_code = r.text(1);
    s.tax_year = r.int32(2);
    s.rate = r.real(3);
    s.wage_base = r.real(4);
    return r.finish(std::move(s));
}

Result<std::int64_t> store_employer_suta_rate(db::Database& db, const models::EmployerSutaRate& rate) {
    // The statements below bind *code, not the caller's text, so " tx " and "TX" reach the same
    // row.
    auto code = checked_state_code(rate.state_code);
    if (!code) return fail(code.error());
    if (rate.tax_year < kFirstTaxYear || rate.tax_year > kLastTaxYear)
        return fail(AppError::validation("Enter the year the rate notice is for."));
    // The rate is a fraction: 2.7 percent comes in as 0.027, and 2.7 itself is refused. The range
    // test is negated as a whole because comparisons with NaN are false, which makes NaN fail it
    // as well.
    if (!(rate.rate >= 0.0 && rate.rate <= 0.2))
        return fail(AppError::validation("Enter the rate from your state's notice, as a percentage between 0 and 20."));
    // NaN and zero fail the first test; infinity passes it, so isfinite has to catch that one.
    if (!(rate.wage_base > 0.0) || !std::isfinite(rate.wage_base))
        return fail(AppError::validation("Enter the state's taxable wage base for the year."));
    auto guard = db::lock_connection(db);
    // ON CONFLICT needs a unique key over state_code and tax_year. A second notice for the same
    // state and year overwrites the first, and the row keeps its id.
    auto up = guard->execute(
        "INSERT INTO employer_suta_rates (state_code, tax_year, rate, wage_base) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT(state_code, tax_year) DO UPDATE SET rate = excluded.rate, wage_base = excluded.wage_base, "
        "updated_at = datetime('now')",
        *code, std::int64_t{rate.tax_year}, rate.rate, rate.wage_base);
    if (!up) return fail(AppError::from_sqlite(up.error()));
    // The id is looked up because SQLite's last_insert_rowid does not move when the upsert takes
    // its update branch; it would then still give the id of an earlier insert.
    return rows::mapped(guard->query_row("SELECT id FROM employer_suta_rates WHERE state_code = ?1 AND tax_year = ?2",
                                         read_id, *code, std::int64_t{rate.tax_year}));
}

Result<std::vector<models::EmployerSutaRate>> list_employer_suta_rates(db::Database& db) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT id, state_code, tax_year, rate, wage_base FROM employer_suta_rates ORDER BY tax_year DESC, state_code",
        read_employer_suta_rate_rows));
}

Status remove_employer_suta_rate(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return db::delete_row(guard.conn(), "employer_suta_rates", id, "SUTA rate");
}

Result<std::vector<std::string>> states_missing_suta_rate(db::Database& db, std::int32_t tax_year) {
    auto guard = db::lock_connection(db);
    // The inner query picks one state per employee: a NULL or blank work_state falls back to the
    // home state, so work_state "  " with state "ky " gives "KY". Employees with neither are
    // dropped. A rate from an earlier year still covers the state: for 2025, a 2023 rate is
    // enough, while one for 2026 is not.
    return rows::mapped(guard->query_all(
        "SELECT DISTINCT s.code FROM ("
        "SELECT UPPER(COALESCE(NULLIF(TRIM(work_state), ''), TRIM(state))) AS code FROM employees "
        "WHERE is_active = 1 AND COALESCE(suta_exempt, 0) = 0) s "
        "WHERE s.code IS NOT NULL AND s.code <> '' AND NOT EXISTS (SELECT 1 FROM employer_suta_rates r "
        "WHERE UPPER(r.state_code) = s.code AND r.tax_year <= ?1) ORDER BY s.code",
        [](db::Stmt& st) { return rows::read_text(st, 0); }, std::int64_t{tax_year}));
}

Result<std::vector<models::StateSutaTable>> list_state_suta_tables(db::Database& db) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(std::string(kSutaTableColumns) + " ORDER BY state_code, tax_year DESC",
                                         read_state_suta_table_row));
}

Result<std::optional<models::StateSutaTable>> find_active_state_suta_table(db::Database& db,
                                                                           std::string_view state_code) {
    auto guard = db::lock_connection(db);
    // Sorting by year downwards with LIMIT 1 picks the newest active row, so an inactive 2025
    // table leaves an active 2024 one in force.
    return rows::mapped(guard->query_optional(
        std::string(kSutaTableColumns) + " WHERE state_code = ?1 AND is_active = 1 ORDER BY tax_year DESC LIMIT 1",
        read_state_suta_table_row, normalized_state_code(state_code)));
}

Result<std::int64_t> save_state_suta_table(db::Database& db, const models::StateSutaTable& t) {
    auto code = checked_state_code(t.state_code);
    if (!code) return fail(code.error());
    auto guard = db::lock_connection(db);
    const std::int64_t year = t.tax_year;
    const std::int64_t active = t.is_active ? 1 : 0;
    // Tries the update first and lets the changed row count choose the path: above zero the row
    // existed and its id is looked up, zero means the insert below has to create it. Both
    // statements bind the same nine values in the same order, so their placeholders have to stay
    // in step.
    auto changed = guard->execute(
        "UPDATE state_suta_tables SET wage_base = ?3, min_rate = ?4, max_rate = ?5, new_employer_rate = ?6, "
        "schedule = ?7, notes = ?8, is_active = ?9, updated_at = datetime('now') "
        "WHERE state_code = ?1 AND tax_year = ?2",
        *code, year, t.wage_base, t.min_rate, t.max_rate, t.new_employer_rate, t.schedule, t.notes, active);
    if (!changed) return fail(AppError::from_sqlite(changed.error()));
    if (*changed > 0)
        return rows::mapped(guard->query_row("SELECT id FROM state_suta_tables WHERE state_code = ?1 AND tax_year = ?2",
                                             read_id, *code, year));
    auto ins = guard->execute(
        "INSERT INTO state_suta_tables (state_code, tax_year, wage_base, min_rate, max_rate, new_employer_rate, "
        "schedule, notes, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        *code, year, t.wage_base, t.min_rate, t.max_rate, t.new_employer_rate, t.schedule, t.notes, active);
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    // Right only because the insert just succeeded under the same guard; the update path above
    // cannot use it.
    return guard->last_insert_rowid();
}

}  // namespace qv::repo
