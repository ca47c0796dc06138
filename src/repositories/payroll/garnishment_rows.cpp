/*
 * Stores and loads garnishments, finding result columns by name through a ColumnLookup built on
 * one name table. Both the single-row reader and the list go through read_garnishment_with, so a
 * row is decoded the same way on either path. The writes bind the record's fields by position, and
 * the insert and the update number them differently.
 */
#include "repositories/payroll/garnishment_rows.hpp"

#include <string_view>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Each value is an index into kGarnishmentNames, so both lists must keep the same order:
// kGarnPriority is 8 and "priority" stands at index 8. A new column goes at the same place in
// both.
enum GarnishmentCol : std::size_t {
    kGarnId, kGarnEmployee, kGarnType, kGarnDescription, kGarnMethod, kGarnAmount, kGarnPercent, kGarnMaxPercent,
    kGarnPriority, kGarnActive, kGarnCreated,
};
// A query read with these names must return its columns under them; their order in the SELECT is
// free.
constexpr std::string_view kGarnishmentNames[] = {
    "id", "employee_id", "garnishment_type", "description", "method", "amount", "percent", "max_percent",
    "priority", "is_active", "created_at",
};

// The lookup belongs to the caller, which lets a list use one for all its rows. It has to be
// resolved against the statement before cols[...] can give positions.
DbResult<models::Garnishment> read_garnishment_with(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::Garnishment g;
    g.id = r.integer(cols[kGarnId]);
    g.employee_id = r.integer(cols[kGarnEmployee]);
    g.garnishment_type = r.text(cols[kGarnType]);
    g.description = r.opt_text(cols[kGarnDescription]);
    g.method = r.text(cols[kGarnMethod]);
    g.amount = r.real(cols[kGarnAmount]);
    g.percent = r.real(cols[kGarnPercent]);
    g.max_percent = r.real(cols[kGarnMaxPercent]);
    g.priority = r.int32(cols[kGarnPriority]);
    g.is_active = r.int64_is_one(cols[kGarnActive]);
    g.created_at = r.opt_text(cols[kGarnCreated]);
    return r.finish(std::move(g));
}

}  // namespace

// Builds a fresh lookup for each call; list_garnishment_rows shares one across its rows instead.
DbResult<models::Garnishment> read_garnishment_row(const db::Stmt& st) {
    rows::ColumnLookup cols(kGarnishmentNames);
    return read_garnishment_with(st, cols);
}

Result<std::vector<models::Garnishment>> list_garnishment_rows(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    rows::ColumnLookup cols(kGarnishmentNames);
    return rows::mapped(guard->query_all(
        "SELECT id, employee_id, garnishment_type, description, method, amount, percent, max_percent, priority, "
        "is_active, created_at FROM garnishments WHERE employee_id = ?1 ORDER BY priority, id",
        [&](const db::Stmt& st) { return read_garnishment_with(st, cols); }, employee_id));
}

// The lock stays held from the INSERT to last_insert_rowid, because that value belongs to the
// connection and another insert in between would replace it.
Result<std::int64_t> insert_garnishment_row(db::Database& db, const models::Garnishment& g) {
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "INSERT INTO garnishments (employee_id, garnishment_type, description, method, amount, percent, "
        "max_percent, priority, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        g.employee_id, g.garnishment_type, g.description, g.method, g.amount, g.percent, g.max_percent,
        g.priority, g.is_active);
    // Must return before the id is read: after a failed INSERT, last_insert_rowid would still give
    // the id of an earlier one.
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return guard->last_insert_rowid();
}

// With employee_id left out, the parameters sit one place lower than in the insert: the type is ?1
// here and ?2 there, and ?9 is the row's id.
Status update_garnishment_row(db::Database& db, const models::Garnishment& g) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "UPDATE garnishments SET garnishment_type = ?1, description = ?2, method = ?3, amount = ?4, percent = ?5, "
        "max_percent = ?6, priority = ?7, is_active = ?8 WHERE id = ?9",
        g.garnishment_type, g.description, g.method, g.amount, g.percent, g.max_percent, g.priority, g.is_active,
        g.id));
}

// delete_row gets the connection already locked here; the last argument is the label that opens
// the not-found message.
Status delete_garnishment_row(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return db::delete_row(guard.conn(), "garnishments", id, "Garnishment");
}

}  // namespace qv::repo
