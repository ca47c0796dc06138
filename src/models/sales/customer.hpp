// The customer as it crosses the command boundary, its argument wrapper, the
// customer list's filter and the customer list's row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One row of `customers` (30 fields, in this order). Nothing is required:
// optional fields are absent when missing or null; the three flags take their
// defaults when missing and refuse null. created_at and updated_at are the
// database's time stamps, filled on read-back and never stored from here.
struct Customer {
    std::optional<std::int64_t> id;  // absent for a customer not yet stored
    std::optional<std::string> customer_number;  // unique among customers
    std::optional<std::string> company_name;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> mobile;
    std::optional<std::string> billing_address_line1;
    std::optional<std::string> billing_address_line2;
    std::optional<std::string> billing_city;
    std::optional<std::string> billing_state;
    std::optional<std::string> billing_postal_code;
    std::optional<std::string> billing_country;
    std::optional<std::string> shipping_address_line1;
    std::optional<std::string> shipping_address_line2;
    std::optional<std::string> shipping_city;
    std::optional<std::string> shipping_state;
    std::optional<std::string> shipping_postal_code;
    std::optional<std::string> shipping_country;
    std::optional<std::string> shipping_contact_name;
    bool shipping_same_as_billing = false;       // defaults to false
    std::optional<std::int32_t> payment_terms;   // days from invoice date to due date
    std::optional<double> credit_limit;          // dollars; written null when not finite
    std::optional<std::int64_t> tax_rate_id;     // a tax_rates row
    bool tax_exempt = false;                     // defaults to false
    std::optional<std::string> notes;
    bool is_active = true;                       // defaults to true
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single customer read (get_customer)
    // so that an edit form can send it back as expected_row_version; never
    // stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(Customer);

// Remote create_customer / update_customer: the customer and the row version
// the client last read (defaults to absent, also when the array form ends
// after the customer).
struct CustomerArgs {
    Customer customer;                                  // required
    std::optional<std::int64_t> expected_row_version;   // defaults to absent
};
QV_JSON_RECORD_DECLARE(CustomerArgs);

// The customer list's filter; all five optional, all none asks for every
// customer unpaged. With `id` the list holds that one customer's row: the
// customer's page reads its balance there, from the list's own computation.
struct CustomerFilter {
    std::optional<std::string> search;     // LIKE "%text%" on company, first, last name and e-mail
    std::optional<bool> is_active;         // only customers with this flag
    std::optional<std::int32_t> page;      // from 1
    std::optional<std::int32_t> per_page;  // 50 when only `page` is given
    std::optional<std::int64_t> id;        // only this customer; defaults to absent
};
QV_JSON_RECORD_DECLARE(CustomerFilter);

// Remote list_customers: `filter` defaults to the empty filter; null is refused.
struct CustomerListArgs {
    CustomerFilter filter;  // defaulted
};
QV_JSON_RECORD_DECLARE(CustomerListArgs);

// One line of the customer list (written only).
struct CustomerListRow {
    std::int64_t id = 0;
    std::optional<std::string> customer_number;
    std::string display_name;   // see compose_customer_display_name
    std::optional<std::string> email;
    std::optional<std::string> phone;
    double balance_due = 0.0;   // what invoices on the books (not draft, not void) still owe less open credit, cents
    bool is_active = false;     // true only for a stored 1
};
QV_JSON_RECORD_DECLARE(CustomerListRow);

// The customer list's line under the row readers' name.
using CustomerListEntry = CustomerListRow;

}  // namespace qv::models
