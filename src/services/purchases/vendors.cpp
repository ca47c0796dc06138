/*
 * Checks, stores, finds and removes vendors, and builds the yearly subcontractor summary. The
 * lookups hold the connection lock for one repository call and pass its result on. Changes come in
 * two layers: plain row functions that only write, and add_vendor, change_vendor and
 * remove_vendor, which wrap the same repository calls in a transaction and add an audit row.
 * Adding and changing also check the references first. Field rules sit apart in validate_vendor,
 * which reads no database and is not called by the writing functions, so a caller runs it
 * beforehand.
 */
#include "services/purchases/vendors.hpp"

#include <algorithm>
#include <unordered_map>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "repositories/sales/party_choices.hpp"
#include "repositories/purchases/vendor_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "services/purchases/form_1099.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"

namespace qv::purchases {

namespace {

constexpr std::string_view kVendorTable = "vendors";

// An absent text becomes JSON null, which keeps it distinct from an empty one in the audit row.
json::Value vendor_optional_text(const std::optional<std::string>& s) { return s ? json::Value(*s) : json::Value(); }

// {"company_name":…,"email":…}, compact.
std::string vendor_audit_values(const std::string& company_name, const std::optional<std::string>& email) {
    json::Value v = json::Value::object();
    v.set("company_name", json::Value(company_name));
    v.set("email", vendor_optional_text(email));
    return json::write(v);
}

// The audit values of the stored vendor, the empty text when it cannot be read.
std::string stored_vendor_values(db::Connection& conn, std::int64_t id) {
    auto before = repo::load_vendor(conn, id);
    return before ? vendor_audit_values(before->company_name, before->email) : std::string();
}

// The vendor's expense account, when given, an existing account: else
// NotFound "Account {id} not found".
Status require_vendor_refs(db::Connection& c, const models::Vendor& v) {
    return db::require_row(c, "accounts", v.default_expense_account_id, "Account");
}

}  // namespace

// Stops at the first broken rule and gives its message as text; no value means that the vendor
// passed. Optional fields are tested only when filled in.
std::optional<std::string> validate_vendor(const models::Vendor& v) {
    if (auto r = require_non_empty(v.company_name, "Company name"); !r) return format_app_error(r.error());
    if (auto r = validate_optional_email(v.email, "Email"); !r) return format_app_error(r.error());
    // A blank type counts as not given, so only a filled-in one must be "ein" or "ssn".
    if (!util::trim_blanks(v.tax_id_type).empty())
        if (auto r = require_one_of(v.tax_id_type, {"ein", "ssn"}, "Tax ID type"); !r) return format_app_error(r.error());
    // Zero is allowed; only negative terms are refused.
    if (v.payment_terms && *v.payment_terms < 0)
        return format_app_error(AppError::validation("Payment terms cannot be negative"));
    // Both ends are allowed, so 0 and 100 pass and 100.5 fails. The negated range also refuses a
    // NaN, which would slip through a test for below 0 or above 100.
    if (v.discount_percent && !(*v.discount_percent >= 0 && *v.discount_percent <= 100))
        return format_app_error(AppError::validation("Discount percent must be between 0 and 100"));
    if (v.discount_days && *v.discount_days < 0)
        return format_app_error(AppError::validation("Discount days cannot be negative"));
    // A date of blanks is treated like an absent one instead of failing to parse.
    if (v.w9_received_date && !util::trim_blanks(*v.w9_received_date).empty())
        if (auto r = parse_calendar_date_field(*v.w9_received_date, "W-9 received date"); !r)
            return format_app_error(r.error());
    return std::nullopt;
}

Result<models::Vendor> load_vendor(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_vendor(g.conn(), id);
}

std::optional<std::int64_t> find_vendor_id_by_name(db::Database& db, std::string_view company_name) {
    auto g = db::lock_connection(db);
    return repo::find_vendor_id_by_name(g.conn(), company_name);
}

Result<std::vector<models::VendorSummary>> list_vendor_summaries(db::Database& db, const models::VendorFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::list_vendor_summaries(g.conn(), filter);
}

Result<std::vector<models::PartyChoice>> search_vendor_choices(db::Database& db, std::string_view text,
                                                               std::int32_t limit, std::optional<std::int64_t> id) {
    auto g = db::lock_connection(db);
    // A given id takes precedence: the text and the limit are then ignored and just that vendor is
    // looked up.
    if (id) return repo::vendor_choice_of(g.conn(), *id);
    return repo::search_vendor_choices(g.conn(), text, limit);
}

Result<std::vector<models::VendorSummary>> list_1099_vendor_summaries(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_1099_vendor_summaries(g.conn());
}

// The bare insert: no account or number check and no audit row. add_vendor does the same insert
// with them.
Result<std::int64_t> insert_vendor(db::Database& db, const models::Vendor& vendor) {
    auto g = db::lock_connection(db);
    return repo::insert_vendor(g.conn(), vendor);
}

Status update_vendor_row(db::Database& db, const models::Vendor& vendor) {
    auto g = db::lock_connection(db);
    return repo::update_vendor_row(g.conn(), vendor);
}

// Leaves no audit row; remove_vendor is the variant that records the old values.
Status delete_vendor_row(db::Database& db, std::int64_t vendor_id) {
    return db::with_transaction(db, [&](db::Connection& c) { return repo::delete_vendor_row(c, vendor_id); });
}

// The checks and the insert share one transaction, so the account and the number cannot change
// between being checked and being used.
Result<std::int64_t> add_vendor(db::Database& db, const models::Vendor& vendor) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto r = require_vendor_refs(c, vendor); !r) return fail(r.error());
        // An absent or empty number skips the uniqueness check, so vendors without a number do not
        // clash here.
        if (vendor.vendor_number && !vendor.vendor_number->empty())
            if (auto r = db::require_unused(c, "vendors", "vendor_number", *vendor.vendor_number, "Vendor number"); !r)
                return fail(r.error());
        auto id = repo::insert_vendor(c, vendor);
        if (!id) return id;
        (void)ledger::write_audit_log(db, kVendorTable, *id, ledger::kAuditInsert, std::nullopt,
                                      vendor_audit_values(vendor.company_name, vendor.email));
        return id;
    });
}

Status change_vendor(db::Database& db, const models::Vendor& vendor) {
    // Refused before the transaction opens, since every later step dereferences the id.
    if (!vendor.id) return fail(AppError::validation("Vendor ID required"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // An unknown vendor is refused here, before the snapshot and the update.
        if (auto r = db::require_row(c, "vendors", *vendor.id, "Vendor"); !r) return r;
        if (auto r = require_vendor_refs(c, vendor); !r) return r;
        // The stored row has to be read before the update. The second read, after it, runs on the
        // same connection and so sees the new values; the audit gets what was really stored, not
        // what was passed in.
        const auto stored = ledger::read_row_values(c, kVendorTable, *vendor.id);
        if (auto u = repo::update_vendor_row(c, vendor); !u) return u;
        ledger::audit_row_update(db, kVendorTable, *vendor.id, stored, ledger::read_row_values(c, kVendorTable, *vendor.id));
        return {};
    });
}

Status remove_vendor(db::Database& db, std::int64_t vendor_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Must come before the delete, as the values are gone afterwards. If the vendor cannot be
        // read the text is empty, and the delete below decides the outcome.
        const std::string old_values = stored_vendor_values(c, vendor_id);
        if (auto d = repo::delete_vendor_row(c, vendor_id); !d) return d;
        (void)ledger::write_audit_log(db, kVendorTable, vendor_id, ledger::kAuditDelete, old_values, std::nullopt);
        return {};
    });
}

// Joins two sources by vendor id: the subcontractor rows set which vendors appear, and the 1099
// report supplies their payment figures.
Result<std::vector<models::SubcontractorSummaryRow>> collect_subcontractor_summary(db::Database& db,
                                                                                   std::int32_t tax_year) {
    if (auto y = require_tax_year(tax_year, "Year"); !y) return fail(y.error());
    // Nothing is written, but the transaction lets the list and the report read the same state of
    // the books.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::vector<models::SubcontractorSummaryRow>> {
        auto rows = repo::list_subcontractor_rows(c);
        if (!rows) return rows;
        auto report = build_1099_report(db, tax_year, 0.0);
        if (!report) return fail(report.error());
        // The map holds pointers into report->vendors, so the report must stay alive and its
        // vector unchanged until the loop below is done.
        std::unordered_map<std::int64_t, const models::Report1099Vendor*> by_vendor;
        for (const auto& v : report->vendors) by_vendor.emplace(v.vendor_id, &v);
        for (auto& row : *rows) {
            auto it = by_vendor.find(row.vendor_id);
            // A subcontractor missing from the report stays in the list with the figures its row
            // came with.
            if (it == by_vendor.end()) continue;
            // The names cross over: paid_total fills ytd_payments, while total_payments fills the
            // 1099 amount.
            row.ytd_payments = it->second->paid_total;
            row.amount_1099 = it->second->total_payments;
        }
        // Sorting waits until the loop has set the payments it compares. Being stable, it keeps
        // the query's order among equals: A 500, B 900, C 500 becomes B, A, C.
        std::stable_sort(rows->begin(), rows->end(),
                         [](const auto& a, const auto& b) { return a.ytd_payments > b.ytd_payments; });
        return rows;
    });
}

}  // namespace qv::purchases
