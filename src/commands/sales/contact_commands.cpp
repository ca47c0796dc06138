// Commands on the contact people of a customer (services/sales/contacts.hpp).
// No audit rows.
#include <cstdint>
#include <vector>

#include "commands/sales/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/customer_contact.hpp"
#include "services/sales/contacts.hpp"

namespace qv::commands::sales_detail {

namespace {

Result<std::vector<models::CustomerContact>> get_customer_contacts(db::Database& db,
                                                                   lib::Arg<"customerId", std::int64_t> customer_id) {
    return sales::fetch_customer_contacts(db, *customer_id);
}

// Replies with a bare number and not the stored contact, so a screen that shows the saved row
// reads it back through get_customer_contacts.
Result<std::int64_t> create_customer_contact(db::Database& db,
                                             lib::Arg<"contact", models::CustomerContact> contact) {
    return sales::insert_customer_contact(db, *contact);
}

// There is no separate id argument: the row to change can be known only from what the contact
// itself carries. Success comes back without data.
Status update_customer_contact(db::Database& db, lib::Arg<"contact", models::CustomerContact> contact) {
    return sales::update_customer_contact_row(db, *contact);
}

Status delete_customer_contact(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::delete_customer_contact_row(db, *id);
}

}  // namespace

void register_contact_commands(lib::CommandRegistry& r) {
    // The quoted string is the name the command is registered under and the lib::Arg literals name
    // its arguments. Renaming either changes what callers must send, while the C++ function name
    // is free to change.
    lib::add_command(r, "get_customer_contacts", &get_customer_contacts);
    lib::add_command(r, "create_customer_contact", &create_customer_contact);
    lib::add_command(r, "update_customer_contact", &update_customer_contact);
    lib::add_command(r, "delete_customer_contact", &delete_customer_contact);
}

}  // namespace qv::commands::sales_detail
