// Customers and vendors of the column-mapped import. The customer reads the
// billing address fields and the vendor the plain address fields; neither
// reads an opening balance. Payment terms that are no whole number ("Net
// 30") leave the party without terms.
#include <optional>
#include <string>
#include <utility>

#include "models/purchases/vendor.hpp"
#include "models/sales/customer.hpp"
#include "services/import/mapped_records.hpp"
#include "services/purchases/vendors.hpp"
#include "services/sales/customers.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

// A missing cell and a cell that read_day_count can't read both end as no value, so payment terms
// alone never refuse a row.
std::optional<std::int32_t> mapped_parties_terms(const MappedValues& row) {
    const std::string* cell = mapped_cell(row, "payment_terms");
    return cell ? read_day_count(*cell) : std::nullopt;
}

// Optional texts go over as mapped_text gives them. No name is checked here: that rests on
// check_mapped_customer having passed the row first.
models::Customer mapped_parties_customer(const MappedValues& row) {
    models::Customer c;
    c.company_name = mapped_text(row, "company_name");
    c.first_name = mapped_text(row, "first_name");
    c.last_name = mapped_text(row, "last_name");
    c.email = mapped_text(row, "email");
    c.phone = mapped_text(row, "phone");
    c.billing_address_line1 = mapped_text(row, "billing_address_line1");
    c.billing_city = mapped_text(row, "billing_city");
    c.billing_state = mapped_text(row, "billing_state");
    c.billing_postal_code = mapped_text(row, "billing_postal_code");
    c.billing_country = mapped_text(row, "billing_country");
    c.payment_terms = mapped_parties_terms(row);
    c.notes = mapped_text(row, "notes");
    // No shipping column is read, so the billing address has to stand for both.
    c.shipping_same_as_billing = true;
    c.tax_exempt = false;
    c.is_active = true;
    return c;
}

models::Vendor mapped_parties_vendor(const MappedValues& row) {
    models::Vendor v;
    // The vendor's name is a plain string, not an optional. check_mapped_vendor refuses a row
    // without one, so the empty fallback is there to satisfy the type.
    v.company_name = mapped_text(row, "company_name").value_or(std::string());
    v.contact_name = mapped_text(row, "contact_name");
    v.email = mapped_text(row, "email");
    v.phone = mapped_text(row, "phone");
    v.address_line1 = mapped_text(row, "address_line1");
    v.city = mapped_text(row, "city");
    v.state = mapped_text(row, "state");
    v.postal_code = mapped_text(row, "postal_code");
    v.country = mapped_text(row, "country");
    v.payment_terms = mapped_parties_terms(row);
    v.notes = mapped_text(row, "notes");
    v.tax_id_type = "ein";
    v.is_1099_eligible = false;
    v.w9_received = false;
    v.is_active = true;
    return v;
}

// The row's company name and e-mail as the keys hold them (lower-cased);
// empty when not given.
struct MappedPartiesKeys {
    // Unset rather than empty when the cell is missing, so two rows that both lack a name don't
    // count as the same party.
    std::optional<std::string> name;
    std::optional<std::string> email;
};

MappedPartiesKeys mapped_parties_keys(const MappedValues& row) {
    MappedPartiesKeys out;
    if (const std::string* name = mapped_cell(row, "company_name")) out.name = util::ascii_lower(*name);
    if (const std::string* email = mapped_cell(row, "email")) out.email = util::ascii_lower(*email);
    return out;
}

// True when the company name, else the e-mail, is among the keys.
bool mapped_parties_known(const MappedPartiesKeys& row, const MappedRecordKeys& keys) {
    // One match is enough: a new company name with an e-mail already among the keys is still a
    // duplicate. A customer with neither cell never matches, since first and last names are not
    // keys.
    return (row.name && keys.names.contains(*row.name)) || (row.email && keys.emails.contains(*row.email));
}

// Moves the strings out of `row`, so the caller must be done with it.
void mapped_parties_remember(MappedPartiesKeys&& row, MappedRecordKeys& keys) {
    if (row.name) keys.names.insert(std::move(*row.name));
    if (row.email) keys.emails.insert(std::move(*row.email));
}

}  // namespace

// Three outcomes: an error refuses the file, a text skips the row as a duplicate, and an empty
// optional lets it be created. Passing a row also adds its keys, so a later row of the same file
// can be its duplicate; checking one row twice would report it against itself.
Result<std::optional<std::string>> check_mapped_customer(const MappedValues& row, MappedRecordKeys& keys) {
    const std::string* company = mapped_cell(row, "company_name");
    const std::string* first = mapped_cell(row, "first_name");
    if (!company && !first && !mapped_cell(row, "last_name"))
        return fail(AppError::validation("Customer name is required"));
    MappedPartiesKeys own = mapped_parties_keys(row);
    if (mapped_parties_known(own, keys)) {
        // A row with just a last name and a known e-mail is reported as 'Unknown'.
        const std::string name = company ? *company : first ? *first : std::string("Unknown");
        return std::optional<std::string>("Duplicate: customer '" + name + "' already exists");
    }
    // Reached by accepted rows alone. If a row is skipped for its known name, its new e-mail is
    // not remembered, and a later row with that e-mail and a new name is still created.
    mapped_parties_remember(std::move(own), keys);
    return std::optional<std::string>{};
}

// Same outcomes as for customers, but the company name is required: a contact name does not
// replace it.
Result<std::optional<std::string>> check_mapped_vendor(const MappedValues& row, MappedRecordKeys& keys) {
    const std::string* company = mapped_cell(row, "company_name");
    if (!company) return fail(AppError::validation("Vendor name is required"));
    MappedPartiesKeys own = mapped_parties_keys(row);
    if (mapped_parties_known(own, keys))
        return std::optional<std::string>("Duplicate: vendor '" + *company + "' already exists");
    mapped_parties_remember(std::move(own), keys);
    return std::optional<std::string>{};
}

// Does not look for duplicates itself, so the row must have passed check_mapped_customer. The new
// id is dropped; an error goes back for the caller to add the line number.
Status create_mapped_customer(db::Database& db, const MappedValues& row) {
    auto id = sales::insert_customer(db, mapped_parties_customer(row));
    if (!id) return fail(id.error());
    return {};
}

Status create_mapped_vendor(db::Database& db, const MappedValues& row) {
    auto id = purchases::insert_vendor(db, mapped_parties_vendor(row));
    if (!id) return fail(id.error());
    return {};
}

}  // namespace qv::imports
