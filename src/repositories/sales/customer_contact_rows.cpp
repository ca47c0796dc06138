/*
 * Moves contacts between the customer_contacts table and CustomerContact records, with one SQL
 * statement per operation except the delete, which first checks that the row is there. Fetched
 * contacts go through the positional reader, so its indexes and the SELECT list have to change
 * together. Statement failures are turned into application errors before they reach the caller.
 */
#include "repositories/sales/customer_contact_rows.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

}  // namespace

DbResult<models::CustomerContact> read_customer_contact_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CustomerContact c;
    c.id = r.integer(0);
    c.customer_id = r.integer(1);
    c.name = r.text(2);
    c.title = r.opt_text(3);
    c.email = r.opt_text(4);
    c.phone = r.opt_text(5);
    c.notes = r.opt_text(6);
    c.is_primary = r.int32_is_one(7);
    c.created_at = r.opt_text(8);
    c.updated_at = r.opt_text(9);
    c.row_version = r.integer(10);
    // The reads above carry no checks of their own; a column that could not be read surfaces here
    // as the error of the whole row.
    return r.finish(std::move(c));
}

Result<std::vector<models::CustomerContact>> fetch_customer_contacts(db::Connection& conn, std::int64_t customer_id) {
    return rows::mapped(conn.query_all(
        "SELECT id, customer_id, name, title, email, phone, notes, is_primary, created_at, updated_at, "
        "row_version FROM customer_contacts WHERE customer_id = ?1 ORDER BY is_primary DESC, name",
        read_customer_contact_row, customer_id));
}

Status clear_primary_contacts(db::Connection& conn, std::int64_t customer_id) {
    // This clears every contact of the customer, so it has to run before the new primary is
    // stored; run afterwards it would clear that one too.
    return rows::written(conn.execute("UPDATE customer_contacts SET is_primary = 0 WHERE customer_id = ?1", customer_id));
}

Result<std::optional<std::int64_t>> contact_customer_id(db::Connection& conn, std::int64_t contact_id) {
    return rows::mapped(conn.query_optional("SELECT customer_id FROM customer_contacts WHERE id = ?1",
                                            [](db::Stmt& st) { return rows::read_integer(st, 0); }, contact_id));
}

Result<std::int64_t> insert_contact_row(db::Connection& conn, const models::CustomerContact& contact,
                                        std::int64_t customer_id) {
    // The owner is the customer_id argument; contact.customer_id is not read.
    auto r = conn.execute(
        "INSERT INTO customer_contacts (customer_id, name, title, email, phone, notes, is_primary) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        customer_id, contact.name, contact.title, contact.email, contact.phone, contact.notes, contact.is_primary);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // Must follow the INSERT directly, as another insert on this connection would replace the id.
    return conn.last_insert_rowid();
}

Status update_contact_row(db::Connection& conn, const models::CustomerContact& contact, std::int64_t contact_id) {
    return rows::written(conn.execute(
        "UPDATE customer_contacts SET name = ?1, title = ?2, email = ?3, phone = ?4, notes = ?5, is_primary = ?6, "
        "updated_at = datetime('now') WHERE id = ?7",
        contact.name, contact.title, contact.email, contact.phone, contact.notes, contact.is_primary, contact_id));
}

Status delete_customer_contact_row(db::Connection& conn, std::int64_t contact_id) {
    // A DELETE that matches no row still succeeds in SQLite, so the unknown id has to be caught
    // beforehand.
    if (auto r = db::require_row(conn, "customer_contacts", contact_id, "Customer contact"); !r) return r;
    return rows::written(conn.execute("DELETE FROM customer_contacts WHERE id = ?1", contact_id));
}

}  // namespace qv::repo
