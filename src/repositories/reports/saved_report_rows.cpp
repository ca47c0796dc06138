/*
 * Lists, adds, changes, deletes and pins saved reports, each with a single statement on the
 * caller's connection. Listing goes through one row reader tied to the select's column order,
 * while the writes hand back an id or a row count. Database errors are passed up unchanged.
 */
#include "repositories/reports/saved_report_rows.hpp"

#include "db/connection.hpp"

namespace qv::rows {

namespace {

constexpr std::string_view kSelectSavedReportsSql =
    "SELECT id, name, description, definition, on_dashboard, created_at, updated_at, row_version FROM saved_reports "
    "ORDER BY name";

// The indexes follow the select list above. NULL is expected in the columns read as optional: a
// NULL on_dashboard reads as not pinned, a NULL row_version as 0.
models::SavedReport read_saved_report(db::Stmt& st) {
    models::SavedReport r;
    r.id = st.get_int64(0);
    r.name = st.get_text(1);
    r.description = st.get_optional_text(2);
    r.definition = st.get_text(3);
    r.on_dashboard = st.get_optional_int64(4).value_or(0) != 0;
    r.created_at = st.get_optional_text(5);
    r.updated_at = st.get_optional_text(6);
    r.row_version = st.get_optional_int64(7).value_or(0);
    return r;
}

}  // namespace

DbResult<std::vector<models::SavedReport>> select_saved_reports(db::Connection& c) {
    return c.query_all(kSelectSavedReportsSql, read_saved_report);
}

DbResult<std::int64_t> insert_saved_report_row(db::Connection& c, std::string_view name,
                                               const std::optional<std::string>& description,
                                               std::string_view definition) {
    auto r = c.execute("INSERT INTO saved_reports (name, description, definition) VALUES (?1, ?2, ?3)", name,
                       description, definition);
    if (!r) return std::unexpected(r.error());
    // The connection remembers just its latest insert, so the id has to be taken before another
    // insert runs on it; the lock held by the caller keeps the two steps together.
    return c.last_insert_rowid();
}

DbResult<std::int64_t> update_saved_report_row(db::Connection& c, std::int64_t id, std::string_view name,
                                               const std::optional<std::string>& description,
                                               std::string_view definition) {
    // An id that matches no row is a success with 0, not an error, so the caller has to test the
    // count to notice a missing report. SQLite's datetime('now') is in UTC.
    return c.execute(
        "UPDATE saved_reports SET name = ?1, description = ?2, definition = ?3, updated_at = datetime('now') "
        "WHERE id = ?4",
        name, description, definition, id);
}

DbResult<std::int64_t> delete_saved_report_row(db::Connection& c, std::int64_t id) {
    return c.execute("DELETE FROM saved_reports WHERE id = ?1", id);
}

DbResult<std::int64_t> set_saved_report_dashboard_row(db::Connection& c, std::int64_t id, bool on_dashboard) {
    return c.execute("UPDATE saved_reports SET on_dashboard = ?1, updated_at = datetime('now') WHERE id = ?2",
                     std::int64_t{on_dashboard ? 1 : 0}, id);
}

}  // namespace qv::rows
