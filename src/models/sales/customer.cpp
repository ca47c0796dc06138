/*
 * Maps the customer record, its arguments, the list filter and the list row to JSON. CustomerArgs
 * wraps a Customer and CustomerListArgs wraps a CustomerFilter, so those two nested field lists
 * also decide what the arguments accept. CustomerListRow is a shorter record of its own, with a
 * display_name and a balance_due that the Customer list does not have.
 */
#include "models/sales/customer.hpp"

#include "json/record.hpp"

namespace qv::models {

// The defaulted fields, three flags and row_version, may be missing from the input. Keys and
// members share their names but are given separately: renaming a member changes only the second
// argument, while changing the string changes the JSON itself. credit_limit is the only field here
// with the money option.
QV_JSON_RECORD(Customer,
               field("id", &Self::id),
               field("customer_number", &Self::customer_number),
               field("company_name", &Self::company_name),
               field("first_name", &Self::first_name),
               field("last_name", &Self::last_name),
               field("email", &Self::email),
               field("phone", &Self::phone),
               field("mobile", &Self::mobile),
               field("billing_address_line1", &Self::billing_address_line1),
               field("billing_address_line2", &Self::billing_address_line2),
               field("billing_city", &Self::billing_city),
               field("billing_state", &Self::billing_state),
               field("billing_postal_code", &Self::billing_postal_code),
               field("billing_country", &Self::billing_country),
               field("shipping_address_line1", &Self::shipping_address_line1),
               field("shipping_address_line2", &Self::shipping_address_line2),
               field("shipping_city", &Self::shipping_city),
               field("shipping_state", &Self::shipping_state),
               field("shipping_postal_code", &Self::shipping_postal_code),
               field("shipping_country", &Self::shipping_country),
               field("shipping_contact_name", &Self::shipping_contact_name),
               field("shipping_same_as_billing", &Self::shipping_same_as_billing, defaulted),
               field("payment_terms", &Self::payment_terms),
               field("credit_limit", &Self::credit_limit, money),
               field("tax_rate_id", &Self::tax_rate_id),
               field("tax_exempt", &Self::tax_exempt, defaulted),
               field("notes", &Self::notes),
               field("is_active", &Self::is_active, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

// expected_row_version may be left out, so an object with just a customer still reads; it is a
// separate field from the row_version inside that customer.
QV_JSON_RECORD(CustomerArgs,
               field("customer", &Self::customer),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// id comes last and is defaulted, so input that ends after per_page still reads.
QV_JSON_RECORD(CustomerFilter,
               field("search", &Self::search),
               field("is_active", &Self::is_active),
               field("page", &Self::page),
               field("per_page", &Self::per_page),
               field("id", &Self::id, defaulted));

// With filter defaulted, arguments that give no filter at all are accepted.
QV_JSON_RECORD(CustomerListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(CustomerListRow,
               field("id", &Self::id),
               field("customer_number", &Self::customer_number),
               field("display_name", &Self::display_name),
               field("email", &Self::email),
               field("phone", &Self::phone),
               field("balance_due", &Self::balance_due, money),
               field("is_active", &Self::is_active));

}  // namespace qv::models
