/*
 * Keeps the Web Connector connections in the qbwc_connections table, from reading a .qwc file to
 * storing, rescheduling, listing and removing its row. Input is checked and the password encrypted
 * before a transaction opens, so a refusal at that stage writes nothing. Both storing functions
 * end by reading the row back inside their transaction, so the caller gets what the table holds,
 * not what was passed in.
 */
#include "services/import/qbwc_connections.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "repositories/import/qbwc_connection_rows.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/import/qbwc_qwc_reader.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

AppError qbwc_store_db_error(const DbError& e) { return AppError::from_sqlite(e); }

// Takes a connection, not the database, so that it can run under a lock or transaction the caller
// already holds. A failed query and a missing row are separate errors: the database error and not
// found.
Result<models::QbwcConnection> qbwc_store_load_locked(db::Connection& conn, std::int64_t id) {
    auto row = select_qbwc_connection(conn, id);
    if (!row) return fail(qbwc_store_db_error(row.error()));
    if (!*row) return fail(AppError::not_found("Web Connector connection " + std::to_string(id) + " not found"));
    return std::move(**row);
}

}  // namespace

// Refuses in two steps, first text that can't be read as a .qwc file, then an address
// check_qbwc_address() turns down. Both give a Validation error with the step's own words, and the
// address is looked at only once a file was read.
Result<models::QwcFile> parse_qwc_file(std::string_view text) {
    QwcRead read = read_qwc_text(text);
    if (!read.file) return fail(AppError::validation(std::move(read.error)));
    if (auto refused = check_qbwc_address(read.file->app_url)) return fail(AppError::validation(std::move(*refused)));
    return std::move(*read.file);
}

Result<models::QbwcConnection> load_qbwc_connection(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return qbwc_store_load_locked(guard.conn(), id);
}

Result<std::vector<models::QbwcConnection>> list_qbwc_connection_rows(db::Database& db) {
    auto guard = db::lock_connection(db);
    auto rows = select_qbwc_connections(guard.conn());
    if (!rows) return fail(qbwc_store_db_error(rows.error()));
    return std::move(*rows);
}

Result<models::QbwcConnection> store_qwc_connection(db::Database& db, const crypto::SessionKey& key,
                                                    std::string_view qwc_text, std::string_view password) {
    auto file = parse_qwc_file(qwc_text);
    if (!file) return fail(std::move(file.error()));
    // Trimming serves only this test for blanks; the password is encrypted exactly as given, with
    // any spaces around it.
    if (util::trim_blanks(password).empty())
        return fail(AppError::validation("Enter the password the program gave you with this .qwc file."));
    // encrypt_field() takes the database itself, so it is called before the transaction below has
    // the connection.
    auto sealed = crypto::encrypt_field(db, key, password);
    if (!sealed) return fail(std::move(sealed.error()));

    const models::QwcFile& f = *file;
    return db::with_transaction(db, [&](db::Connection& conn) -> Result<models::QbwcConnection> {
        // Address and user name together identify a connection, so adding the same file again
        // updates its row instead of making a second one.
        auto existing = conn.query_optional(
            "SELECT id FROM qbwc_connections WHERE app_url = ?1 AND username = ?2",
            [](db::Stmt& st) { return db::read_int64(st, 0); }, f.app_url, f.username);
        if (!existing) return fail(qbwc_store_db_error(existing.error()));
        std::int64_t id = 0;
        if (*existing) {
            id = **existing;
            // The schedule and the active flag are left out on purpose of the update's columns:
            // adding a file again renews its details and password but keeps the row's own
            // run_every_minutes and is_active.
            auto u = conn.execute(
                "UPDATE qbwc_connections SET app_name = ?1, app_id = ?2, app_description = ?3, owner_id = ?4, "
                "file_id = ?5, password = ?6, updated_at = datetime('now') WHERE id = ?7",
                f.app_name, f.app_id, f.app_description, f.owner_id, f.file_id, *sealed, id);
            if (!u) return fail(qbwc_store_db_error(u.error()));
        } else {
            // Only a new row takes its schedule from the file, and it starts out active.
            auto i = conn.execute(
                "INSERT INTO qbwc_connections (app_name, app_url, app_id, app_description, username, password, "
                "owner_id, file_id, run_every_minutes, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1)",
                f.app_name, f.app_url, f.app_id, f.app_description, f.username, *sealed, f.owner_id, f.file_id,
                f.run_every_minutes);
            if (!i) return fail(qbwc_store_db_error(i.error()));
            // Belongs right after the insert on the same connection, since another insert would
            // change the value.
            id = conn.last_insert_rowid();
        }
        return qbwc_store_load_locked(conn, id);
    });
}

Result<models::QbwcConnection> store_qbwc_schedule(db::Database& db, const crypto::SessionKey& key,
                                                   std::int64_t id, const std::optional<std::string>& password,
                                                   std::optional<std::int32_t> run_every_minutes, bool is_active) {
    // No value is allowed and means a blank schedule; 0 and negative numbers are refused.
    if (run_every_minutes && *run_every_minutes <= 0)
        return fail(AppError::validation("Sync every 1 minute or more, or leave it blank."));
    std::optional<std::string> sealed;
    // A missing or blank password means no change: `sealed` stays empty and the stored password is
    // kept.
    if (password && !util::trim_blanks(*password).empty()) {
        auto s = crypto::encrypt_field(db, key, *password);
        if (!s) return fail(std::move(s.error()));
        sealed = std::move(*s);
    }
    return db::with_transaction(db, [&](db::Connection& conn) -> Result<models::QbwcConnection> {
        // Schedule and active flag are both written on every call, so a caller changing one must
        // pass the present value of the other. An unknown id matches no row, which SQL doesn't
        // count as an error; the load at the end then answers not found.
        auto u = conn.execute(
            "UPDATE qbwc_connections SET run_every_minutes = ?1, is_active = ?2, updated_at = datetime('now') "
            "WHERE id = ?3",
            run_every_minutes, is_active ? 1 : 0, id);
        if (!u) return fail(qbwc_store_db_error(u.error()));
        if (sealed) {
            // A separate statement, so the password column is touched only when there is a new
            // one; sharing the transaction keeps it together with the schedule change.
            auto p = conn.execute("UPDATE qbwc_connections SET password = ?1 WHERE id = ?2", *sealed, id);
            if (!p) return fail(qbwc_store_db_error(p.error()));
        }
        return qbwc_store_load_locked(conn, id);
    });
}

Status remove_qbwc_connection(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    // A DELETE that matches no row succeeds in SQLite, so the row is required first. The one guard
    // covers both the test and the delete.
    if (auto r = db::require_row(guard.conn(), "qbwc_connections", id, "Web Connector connection"); !r) return r;
    auto r = guard->execute("DELETE FROM qbwc_connections WHERE id = ?1", id);
    if (!r) return fail(qbwc_store_db_error(r.error()));
    return {};
}

json::Value qbwc_connection_json(const models::QbwcConnection& connection) { return json::build(connection); }

}  // namespace qv::imports
