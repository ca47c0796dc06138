// The contact people of customers. A customer keeps at most one primary
// contact: saving a contact marked primary first clears the flag on the
// customer's other contacts, in the same transaction as the save, so a failed
// save never leaves the customer without its primary. No audit rows.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CustomerContact;
}

namespace qv::sales {

// The customer's contacts, primary first, then by name in binary order
// (upper case before lower case); [] for a customer without contacts or an
// unknown id.
Result<std::vector<models::CustomerContact>> fetch_customer_contacts(db::Database& db, std::int64_t customer_id);

// Adds a contact, refusing (Validation, nothing written) in this order: no
// customer_id ("A contact needs a customer"), a name blank after trimming
// ("A contact needs a name"). Stores the trimmed name and the other texts as
// given; ignores the record's id and time stamps. Gives the new id; an
// unknown customer fails on the foreign key (Database error).
Result<std::int64_t> insert_customer_contact(db::Database& db, const models::CustomerContact& contact);

// Changes the contact `contact.id`, refusing (Validation) in this order: no id
// ("Contact ID required"), a blank name ("A contact needs a name"). Rewrites
// the trimmed name, title, e-mail, phone, notes and primary flag; the stored
// customer_id never changes. Marked primary, it clears the other primaries of
// the contact's stored customer, whatever customer_id the record carries. An
// unknown id changes nothing.
Status update_customer_contact_row(db::Database& db, const models::CustomerContact& contact);

// Deletes the contact; an unknown id deletes nothing.
Status delete_customer_contact_row(db::Database& db, std::int64_t contact_id);

}  // namespace qv::sales
