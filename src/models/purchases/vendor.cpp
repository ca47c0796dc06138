/*
 * Binds the vendor structs to their JSON form, one table per struct, each entry pairing a key with
 * a member. The order of the entries is the record's field order, which also fixes the places in
 * the array form. Flags act on a single field: defaulted lets it be missing, and money marks the
 * amounts. The argument records nest the others, VendorArgs holding a Vendor and VendorListArgs a
 * VendorFilter.
 */
#include "models/purchases/vendor.hpp"

#include "json/record.hpp"

namespace qv::models {

// A member's initializer does not make its key optional; defaulted does. A record without
// w9_received reads as false, but one without is_active is refused although the member starts as
// true. row_version stands last and is defaulted, so an array that ends after updated_at still
// reads.
QV_JSON_RECORD(Vendor,
               field("id", &Self::id),
               field("vendor_number", &Self::vendor_number),
               field("company_name", &Self::company_name),
               field("contact_name", &Self::contact_name),
               field("email", &Self::email),
               field("phone", &Self::phone),
               field("website", &Self::website),
               field("address_line1", &Self::address_line1),
               field("address_line2", &Self::address_line2),
               field("city", &Self::city),
               field("state", &Self::state),
               field("postal_code", &Self::postal_code),
               field("country", &Self::country),
               field("tax_id", &Self::tax_id),
               field("is_1099_eligible", &Self::is_1099_eligible, defaulted),
               field("tax_id_type", &Self::tax_id_type, defaulted),
               field("default_expense_account_id", &Self::default_expense_account_id),
               field("payment_terms", &Self::payment_terms),
               field("discount_percent", &Self::discount_percent),
               field("discount_days", &Self::discount_days),
               field("notes", &Self::notes),
               field("w9_received", &Self::w9_received, defaulted),
               field("w9_received_date", &Self::w9_received_date),
               field("is_active", &Self::is_active),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

// expected_row_version is separate from the row_version inside vendor; when the key is missing it
// stays absent instead of being taken from there.
QV_JSON_RECORD(VendorArgs,
               field("vendor", &Self::vendor),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// The three defaulted fields follow the two plain ones, so the array ["acme", true] reads as a
// search among active vendors with id, page and per_page absent.
QV_JSON_RECORD(VendorFilter, field("search", &Self::search), field("is_active", &Self::is_active),
               field("id", &Self::id, defaulted), field("page", &Self::page, defaulted),
               field("per_page", &Self::per_page, defaulted));

// A missing filter leaves the optional empty, which is a different value from a filter whose
// fields are all absent.
QV_JSON_RECORD(VendorListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(VendorSummary,
               field("id", &Self::id),
               field("vendor_number", &Self::vendor_number),
               field("company_name", &Self::company_name),
               field("contact_name", &Self::contact_name),
               field("email", &Self::email),
               field("phone", &Self::phone),
               field("is_active", &Self::is_active),
               field("balance_due", &Self::balance_due, money));

// The row tells whether a tax id exists and of which type, but does not carry the number itself.
// total_bills is a count, so it has no money flag, unlike the amounts around it.
QV_JSON_RECORD(SubcontractorSummaryRow,
               field("vendor_id", &Self::vendor_id),
               field("company_name", &Self::company_name),
               field("contact_name", &Self::contact_name),
               field("email", &Self::email),
               field("phone", &Self::phone),
               field("tax_id_type", &Self::tax_id_type),
               field("has_tax_id", &Self::has_tax_id),
               field("w9_received", &Self::w9_received),
               field("ytd_payments", &Self::ytd_payments, money),
               field("amount_1099", &Self::amount_1099, money),
               field("total_bills", &Self::total_bills),
               field("unpaid_balance", &Self::unpaid_balance, money));

}  // namespace qv::models
