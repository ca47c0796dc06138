/*
 * Reads and deletes customer contacts directly on the locked connection, while the two saves
 * validate and trim the record first and only then open a transaction. Both saves write the copy
 * made by with_trimmed_name and take nothing but ids from the caller's record. The clear of the
 * primary flag comes before the write, because it is given only the customer and would also wipe a
 * flag just saved.
 */
#include "services/sales/contacts.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/sales/customer_contact_rows.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

// The record with its name trimmed, or the refusal of a blank name.
Result<models::CustomerContact> with_trimmed_name(const models::CustomerContact& contact) {
    models::CustomerContact c = contact;
    // The trimmed text goes into the copy, so the caller's record stays as it was; a name of
    // nothing but spaces ends up empty here and is refused.
    c.name = std::string(util::trim_unicode_space(contact.name));
    if (c.name.empty()) return fail(AppError::validation("A contact needs a name"));
    return c;
}

}  // namespace

Result<std::vector<models::CustomerContact>> fetch_customer_contacts(db::Database& db, std::int64_t customer_id) {
    auto g = db::lock_connection(db);
    return repo::fetch_customer_contacts(g.conn(), customer_id);
}

Result<std::int64_t> insert_customer_contact(db::Database& db, const models::CustomerContact& contact) {
    if (!contact.customer_id) return fail(AppError::validation("A contact needs a customer"));
    auto c = with_trimmed_name(contact);
    if (!c) return fail(c.error());
    const std::int64_t customer_id = *contact.customer_id;
    return db::with_transaction(db, [&](db::Connection& conn) -> Result<std::int64_t> {
        // Looked up before the clear, so an unknown customer is refused before any flag is
        // touched.
        if (auto r = db::require_row(conn, "customers", customer_id, "Customer"); !r) return fail(r.error());
        if (c->is_primary) {
            if (auto cleared = repo::clear_primary_contacts(conn, customer_id); !cleared) return fail(cleared.error());
        }
        return repo::insert_contact_row(conn, *c, customer_id);
    });
}

Status update_customer_contact_row(db::Database& db, const models::CustomerContact& contact) {
    if (!contact.id) return fail(AppError::validation("Contact ID required"));
    auto c = with_trimmed_name(contact);
    if (!c) return fail(c.error());
    const std::int64_t id = *contact.id;
    return db::with_transaction(db, [&](db::Connection& conn) -> Status {
        if (c->is_primary) {
            auto owner = repo::contact_customer_id(conn, id);
            if (!owner) return fail(owner.error());
            // No owner comes back for a contact without a stored customer; then there is nobody
            // whose primaries could be cleared, and the update simply follows.
            if (*owner) {
                if (auto cleared = repo::clear_primary_contacts(conn, **owner); !cleared) return cleared;
            }
        }
        return repo::update_contact_row(conn, *c, id);
    });
}

Status delete_customer_contact_row(db::Database& db, std::int64_t contact_id) {
    auto g = db::lock_connection(db);
    return repo::delete_customer_contact_row(g.conn(), contact_id);
}

}  // namespace qv::sales
