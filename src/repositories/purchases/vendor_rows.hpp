// The vendors table: its row readers, the vendor lists and the store
// operations on vendors. Every function runs on the caller's connection (the
// caller holds the connection lock and may be inside a transaction); failures
// come back through the database-error mapper.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/purchases/vendor.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// "SELECT * FROM vendors WHERE id = ?1", every column by name; w9_received
// NULL reads as false, a NULL tax_id_type as "ein". No row: NotFound "Vendor
// {id} not found"; an unreadable row or a database failure stays a database
// error.
Result<models::Vendor> load_vendor(db::Connection& conn, std::int64_t id);

// One vendor list row by position: 0 id, 1 vendor_number, 2 company_name
// (NULL fails), 3 contact_name, 4 email, 5 phone, 6 is_active (true only for
// 1), 7 balance_due (real).
DbResult<models::VendorSummary> read_vendor_list_row(const db::Stmt& st);

// One subcontractor summary row by position: 0 id, 1 company_name, 2 contact,
// 3 email, 4 phone, 5 tax_id_type (NULL -> "ein"), 6 has_tax_id, 7
// w9_received (flags true only for 1), 8 ytd_payments, 9 total_bills, 10
// unpaid_balance; amount_1099 0.
DbResult<models::SubcontractorSummaryRow> read_subcontractor_summary_row(const db::Stmt& st);

// Exact, case-sensitive company name; none for no row and for any failure.
std::optional<std::int64_t> find_vendor_id_by_name(db::Connection& conn, std::string_view company_name);

// Every vendor with the balance_due of all its bills but void ones (a 'paid'
// bill with a cent left included) less its open credits; `search`
// (present, even empty) matches "%text%" with LIKE on company, contact and
// e-mail (?1-?3); `is_active` narrows to that flag; ordered by company name.
//
// Kept (the way every caller takes): each vendor's home bills come from the
// file's kept sums (db/vendor_balance_totals.hpp), its bills in another
// currency one by one, so a page costs its vendors, not their bills; when
// the sums are not kept (a batch has them paused, or the file lacks them)
// the bills are read. ByPass always reads the bills (what Kept must agree
// with to the cent; tests and benchmarks).
enum class VendorBalanceWay { Kept, ByPass };
Result<std::vector<models::VendorSummary>> list_vendor_summaries(db::Connection& conn,
                                                                 const models::VendorFilter& filter,
                                                                 VendorBalanceWay way = VendorBalanceWay::Kept);
// The 1099-eligible vendors, active or not, the same rows and order (by
// company name, then id), each balance the same computation.
Result<std::vector<models::VendorSummary>> list_1099_vendor_summaries(db::Connection& conn,
                                                                      VendorBalanceWay way = VendorBalanceWay::Kept);

// The active 1099-eligible vendors with their bills that are not void (count
// and open balance over all dates), ordered by vendor id; ytd figures 0.
Result<std::vector<models::SubcontractorSummaryRow>> list_subcontractor_rows(db::Connection& conn);

// The number a new vendor gets: the next of the latest vendor's "V-" series
// (repositories/settings/series_numbers.hpp), "V-0001" for the first.
Result<std::string> compute_next_vendor_number(db::Connection& conn);

// Inserts the 23 stored columns; a present, non-empty vendor_number is kept
// as given, else compute_next_vendor_number; a blank tax_id_type is stored as
// "ein"; absent options as NULL. Gives the new id. Run it under one hold of
// the lock (or a transaction) so the number and the insert agree.
Result<std::int64_t> insert_vendor(db::Connection& conn, const models::Vendor& vendor);

// Rewrites the 22 changeable columns and updated_at of `vendor.id`
// (vendor_number and created_at stay). No id: Validation "Vendor ID
// required". An unknown id changes nothing.
Status update_vendor_row(db::Connection& conn, const models::Vendor& vendor);

// Refuses a vendor any record still names, naming their kinds (Validation
// "This vendor is in use by vendor credits and bank rules, so it can't be
// deleted. Deactivate it instead.", db/row_holders.hpp), else deletes it. An
// unknown id deletes nothing: NotFound "Vendor {id} not found".
Status delete_vendor_row(db::Connection& conn, std::int64_t vendor_id);

}  // namespace qv::repo
