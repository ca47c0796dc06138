// Form 1099 records: what the report counts, the report of one tax year with
// its vendor rows, and the argument records of the remote report and
// settings commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// "all": everything paid to 1099-eligible vendors counts; "selected": only
// what went to `account_ids`. `counts` is read as any text; the save checks it.
struct Form1099Settings {
    std::string counts;                     // required
    std::vector<std::int64_t> account_ids;  // defaults to empty; ascending when read
};
QV_JSON_RECORD_DECLARE(Form1099Settings);

// Remote save_1099_settings.
struct Save1099Args {
    Form1099Settings settings;  // required
};
QV_JSON_RECORD_DECLARE(Save1099Args);

// Remote get_1099_report; see default_1099_threshold for an absent threshold.
struct Report1099Args {
    std::int32_t tax_year = 0;          // required
    std::optional<double> threshold;    // defaults to absent
};
QV_JSON_RECORD_DECLARE(Report1099Args);

// Remote get_1099_accounts.
struct TaxYearArgs {
    std::int32_t tax_year = 0;  // required
};
QV_JSON_RECORD_DECLARE(TaxYearArgs);

// One account of the 1099 account picker (written only).
struct Form1099AccountRow {
    std::int64_t account_id = 0;
    std::string account_number;
    std::string account_name;
    std::string category;   // the account type's category, e.g. "expense"
    double paid = 0.0;      // paid to 1099-eligible vendors through it in the year, to cents
    bool selected = false;  // among the chosen accounts
};
QV_JSON_RECORD_DECLARE(Form1099AccountRow);

// The 1099 account picker of one tax year (written only).
struct Form1099AccountList {
    std::int32_t tax_year = 0;  // as asked for
    std::string counts;         // the stored mode, "all" or "selected"
    std::vector<Form1099AccountRow> accounts;  // by account number
};
QV_JSON_RECORD_DECLARE(Form1099AccountList);

// One 1099-eligible vendor at or above the threshold.
struct Report1099Vendor {
    std::int64_t vendor_id = 0;
    std::optional<std::string> vendor_number;
    std::string company_name;
    std::optional<std::string> contact_name;
    std::optional<std::string> address_line1;
    std::optional<std::string> address_line2;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> postal_code;
    std::optional<std::string> tax_id;       // as stored, unmasked
    std::string tax_id_type;                 // "ein" when unset
    double total_payments = 0.0;             // the reportable amount
    std::int32_t payment_count = 0;
    double paid_total = 0.0;                 // everything paid in the year, to cents
    double not_counted = 0.0;                // "selected": the part on accounts not selected
};
QV_JSON_RECORD_DECLARE(Report1099Vendor);

// The 1099 report of one tax year.
struct Report1099 {
    std::int32_t tax_year = 0;
    double threshold = 0.0;
    std::int32_t total_vendors = 0;              // every 1099-eligible vendor
    std::int32_t vendors_above_threshold = 0;    // rows in `vendors`
    double total_reportable_payments = 0.0;      // sum of the rows' total_payments, unrounded
    std::vector<Report1099Vendor> vendors;       // ordered by company name
    std::string counts;                          // "all" or "selected"
    std::vector<std::string> counted_accounts;   // "selected": "{number} {name}", ascending
};
QV_JSON_RECORD_DECLARE(Report1099);
using Form1099Report = Report1099;
using Form1099VendorRow = Report1099Vendor;

// The threshold when none is given: 600 for tax years before 2026, 2000 from 2026 on.
double default_1099_threshold(std::int32_t tax_year);

}  // namespace qv::models
