// Vendors as they cross the command boundary: the vendor record, its argument
// wrappers, the vendor list's filter and row, and the subcontractor summary row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One row of `vendors` (26 fields, in this order). `company_name` and
// `is_active` are required; the three other flags and `tax_id_type` take their
// defaults when missing and refuse null. created_at/updated_at are filled on
// read-back only.
struct Vendor {
    std::optional<std::int64_t> id;              // absent on create
    std::optional<std::string> vendor_number;    // "V-0001" .. when none or empty at creation
    std::string company_name;                    // required
    std::optional<std::string> contact_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> website;
    std::optional<std::string> address_line1;
    std::optional<std::string> address_line2;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> postal_code;
    std::optional<std::string> country;
    std::optional<std::string> tax_id;
    bool is_1099_eligible = false;               // defaults to false
    std::string tax_id_type = "ein";             // defaults to "ein"; "ein" or "ssn"
    std::optional<std::int64_t> default_expense_account_id;
    std::optional<std::int32_t> payment_terms;   // days
    std::optional<double> discount_percent;      // written null when not finite
    std::optional<std::int32_t> discount_days;
    std::optional<std::string> notes;
    bool w9_received = false;                    // defaults to false
    std::optional<std::string> w9_received_date;
    bool is_active = true;                       // required
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single vendor read (get_vendor) so
    // that an edit form can send it back as expected_row_version; never
    // stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(Vendor);

// Remote create_vendor / update_vendor.
struct VendorArgs {
    Vendor vendor;                                     // required
    std::optional<std::int64_t> expected_row_version;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(VendorArgs);

// The vendor list's filter; both optional.
// With `id` the list holds that one vendor's row: the vendor's page reads its
// balance there, from the list's own computation.
struct VendorFilter {
    std::optional<std::string> search;  // LIKE "%text%" on company, contact and e-mail
    std::optional<bool> is_active;
    std::optional<std::int64_t> id;     // only this vendor; defaults to absent
    // A page of the list in name order (the rows paging rule,
    // repositories/rows/paging.hpp); both absent: every vendor.
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> per_page;
};
QV_JSON_RECORD_DECLARE(VendorFilter);

// Remote list_vendors: a missing filter means no filter.
struct VendorListArgs {
    std::optional<VendorFilter> filter;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(VendorListArgs);

// One line of a vendor list (written only).
struct VendorSummary {
    std::int64_t id = 0;
    std::optional<std::string> vendor_number;
    std::string company_name;
    std::optional<std::string> contact_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    bool is_active = false;
    double balance_due = 0.0;  // what bills not void still owe less the open vendor credit, cents
};
QV_JSON_RECORD_DECLARE(VendorSummary);
using VendorListItem = VendorSummary;
using VendorListEntry = VendorSummary;

// One active 1099-eligible vendor of the subcontractor summary (written only).
struct SubcontractorSummaryRow {
    std::int64_t vendor_id = 0;
    std::string company_name;
    std::optional<std::string> contact_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::string tax_id_type;       // "ein" when NULL
    bool has_tax_id = false;
    bool w9_received = false;
    double ytd_payments = 0.0;     // the 1099 report's paid total of the year
    double amount_1099 = 0.0;      // the 1099 report's counted total of the year
    std::int64_t total_bills = 0;  // bills not void, all dates
    double unpaid_balance = 0.0;
};
QV_JSON_RECORD_DECLARE(SubcontractorSummaryRow);
using SubcontractorSummaryEntry = SubcontractorSummaryRow;

}  // namespace qv::models
