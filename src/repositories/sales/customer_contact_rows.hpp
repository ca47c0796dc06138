// The customer_contacts table: its row reader and store operations. Every
// function runs on the caller's connection (the caller holds the connection
// lock and, for the writers that clear primaries, a transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/customer_contact.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One contact by position: id, customer_id, name, title, email, phone, notes,
// is_primary (32-bit, true only for 1), created_at, updated_at.
DbResult<models::CustomerContact> read_customer_contact_row(const db::Stmt& st);

// The customer's contacts, primary first, then by name in binary order
// (upper case before lower case); [] for an unknown customer.
Result<std::vector<models::CustomerContact>> fetch_customer_contacts(db::Connection& conn, std::int64_t customer_id);

// "UPDATE customer_contacts SET is_primary = 0 WHERE customer_id = ?1".
Status clear_primary_contacts(db::Connection& conn, std::int64_t customer_id);

// The stored customer of a contact; none when no contact has the id.
Result<std::optional<std::int64_t>> contact_customer_id(db::Connection& conn, std::int64_t contact_id);

// Inserts customer_id, name (as given: the caller trims), title, email,
// phone, notes and is_primary; time stamps take the column defaults. Gives
// the new id; an unknown customer fails on the foreign key.
Result<std::int64_t> insert_contact_row(db::Connection& conn, const models::CustomerContact& contact,
                                        std::int64_t customer_id);

// Rewrites name, title, email, phone, notes, is_primary and
// updated_at = datetime('now') on the row `contact_id`; customer_id is never
// changed. An unknown id changes nothing.
Status update_contact_row(db::Connection& conn, const models::CustomerContact& contact, std::int64_t contact_id);

// "DELETE FROM customer_contacts WHERE id = ?1"; an unknown id deletes nothing:
// NotFound "Customer contact {id} not found".
Status delete_customer_contact_row(db::Connection& conn, std::int64_t contact_id);

}  // namespace qv::repo
