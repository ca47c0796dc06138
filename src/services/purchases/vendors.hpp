// The vendor services: the checks a vendor from a user must pass, the vendor
// store's operations under the connection lock, the front end's changes with
// their audit rows, and the subcontractor summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/sales/party_choice.hpp"
#include "app_error.hpp"
#include "models/purchases/vendor.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// None when the vendor may be stored; otherwise the first refusal's text, in
// this order:
//   company name empty after trimming: "Validation error: Company name cannot be empty"
//   e-mail present, not blank, not an address: "Validation error: Email is not a valid email address"
//   tax id type not blank and not exactly "ein" or "ssn":
//       "Validation error: Tax ID type must be one of: ein, ssn"
//   payment terms below 0: "Payment terms cannot be negative" (no prefix)
std::optional<std::string> validate_vendor(const models::Vendor& vendor);

// The store operations (repositories/purchases/vendor_rows.hpp) under one
// hold of the connection lock each; insert_vendor draws its number and
// inserts under the same hold.
Result<models::Vendor> load_vendor(db::Database& db, std::int64_t id);
std::optional<std::int64_t> find_vendor_id_by_name(db::Database& db, std::string_view company_name);
Result<std::vector<models::VendorSummary>> list_vendor_summaries(db::Database& db, const models::VendorFilter& filter);

// A form's vendor choice (repositories/sales/party_choices.hpp): with `id`
// that one vendor (active or not), else the active vendors whose name starts
// with `text`, at most `limit`.
Result<std::vector<models::PartyChoice>> search_vendor_choices(db::Database& db, std::string_view text,
                                                               std::int32_t limit, std::optional<std::int64_t> id);
Result<std::vector<models::VendorSummary>> list_1099_vendor_summaries(db::Database& db);
Result<std::int64_t> insert_vendor(db::Database& db, const models::Vendor& vendor);
Status update_vendor_row(db::Database& db, const models::Vendor& vendor);
Status delete_vendor_row(db::Database& db, std::int64_t vendor_id);

// The front end's changes. Each runs in one transaction with its audit row
// (table "vendors", values {"company_name","email"}): the insert ("INSERT",
// new values as submitted), the update ("UPDATE", old values read inside the
// transaction, the empty text when that read fails), the delete ("DELETE",
// old values likewise, no new values). The caller has run validate_vendor.
Result<std::int64_t> add_vendor(db::Database& db, const models::Vendor& vendor);
Status change_vendor(db::Database& db, const models::Vendor& vendor);
Status remove_vendor(db::Database& db, std::int64_t vendor_id);

// The active 1099-eligible vendors of `tax_year` with their W-9 state, open
// bills and the year's payments from the 1099 report (threshold 0), ordered by
// ytd_payments, largest first (stable). The rows and the report are read in
// one read transaction. A year outside the tax tables' years is refused
// first: "Year must be from 2000 to 2100, ..." (util/field_checks).
Result<std::vector<models::SubcontractorSummaryRow>> collect_subcontractor_summary(db::Database& db,
                                                                                   std::int32_t tax_year);

}  // namespace qv::purchases
