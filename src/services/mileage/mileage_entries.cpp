/*
 * Checks, stores and reads back trips, wrapping the row functions of the repository in locks and
 * transactions. A create or update first recomputes the trip's total, then runs checks, row change
 * and audit row in one transaction, and finally loads the trip again under a new lock. Update,
 * delete and approval also ask the reimbursement service whether the trip is already paid. Create,
 * update and delete hand errors back as finished text, while the other calls keep the AppError.
 */
#include "services/mileage/mileage_entries.hpp"

#include <optional>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "services/audit/audit_log.hpp"
#include "services/mileage/mileage_service.hpp"
#include "util/amount_limit.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::mileage {

namespace {

constexpr std::string_view kMileageEntriesTable = "mileage_entries";

// {"distance":…,"purpose":…}; a non-finite distance is written as null.
std::string trip_audit_value(const models::MileageEntry& e) {
    json::Value v = json::Value::object();
    v.set("distance", json::Value(e.distance));
    v.set("purpose", e.purpose ? json::Value(*e.purpose) : json::Value(nullptr));
    return json::write(v);
}

// A prior trip that could not be read becomes an empty text here, not an error, so the failed read
// does not stop the update or delete it describes.
std::string prior_trip_audit_value(const Result<models::MileageEntry>& prior) {
    return prior ? trip_audit_value(*prior) : std::string();
}

// Returning std::unexpected lets callers with different value types (a trip, or nothing) pass the
// message straight on.
std::unexpected<std::string> mileage_trip_refusal(const AppError& e) { return std::unexpected(format_app_error(e)); }

// The trip's own figures: a distance above 0 and a rate not below 0, both
// within the amount limit, and the total they make.
Status check_mileage_trip_figures(const models::MileageEntry& e) {
    // Written as a negated comparison so that a NaN distance is refused too; "distance <= 0" would
    // let it through.
    if (!(e.distance > 0)) return fail(AppError::validation("Enter a distance of more than 0 miles."));
    if (auto r = check_amount_limit(e.distance, "Distance"); !r) return r;
    if (e.rate_per_mile < 0) return fail(AppError::validation("Rate per mile can't be negative"));
    if (auto r = check_amount_limit(e.rate_per_mile, "Rate per mile"); !r) return r;
    // Two factors can each be within the limit while their product is above it, so the product
    // needs its own check.
    return check_amount_limit(e.distance * e.rate_per_mile, "Total amount");
}

// The trip as stored: its total is the distance times the rate, rounded to
// cents, whatever total the caller sent.
models::MileageEntry trip_as_stored(const models::MileageEntry& sent) {
    models::MileageEntry e = sent;
    // 10.3 miles at 0.67 make 6.901, stored as 6.90, even when the caller sent a total of 50.
    e.total_amount = round_cents(e.distance * e.rate_per_mile);
    return e;
}

// What a trip must satisfy before it is stored: a zero-padded real day
// (dates are compared as text by every list and by the rate lookup), its
// figures, where it started and ended (plain text, not blank: the trip's
// words and its posting name them), and existing rows behind every id it
// names.
Status check_mileage_trip_for_storage(db::Connection& c, const models::MileageEntry& e) {
    if (!dates::parse_civil_date(e.entry_date))
        return fail(AppError::validation("Enter the trip date as YYYY-MM-DD."));
    // The start is tested completely before the end, so when both are blank the message names the
    // starting location.
    for (const auto& [place, label] : {std::pair{&e.starting_location, "Starting location"},
                                       std::pair{&e.ending_location, "Ending location"}}) {
        if (auto r = require_non_empty(*place, label); !r) return r;
        if (auto r = require_plain_text(*place, kNameMaxChars, label); !r) return r;
    }
    // The trip's own values are checked before the ids it names: with a distance of 0 and an
    // unknown vehicle, the distance is what gets reported.
    if (auto r = check_mileage_trip_figures(e); !r) return r;
    return db::require_rows(c, {{"vehicles", e.vehicle_id, "Vehicle"},
                                {"customers", e.customer_id, "Customer"},
                                {"projects", e.project_id, "Project"},
                                {"accounts", e.expense_account_id, "Account"}});
}

// Runs after the transaction has ended and takes the lock again. The caller gets the row as the
// database holds it, not the object it sent.
std::expected<models::MileageEntry, std::string> mileage_trip_read_back(db::Database& db, std::int64_t id) {
    auto e = load_mileage_entry(db, id);
    if (!e) return mileage_trip_refusal(e.error());
    return std::move(*e);
}

}  // namespace

Result<std::vector<models::MileageEntry>> list_mileage_entries(db::Database& db,
                                                               const models::MileageEntryFilter& filter) {
    // The guard lives until the function returns, so the lock covers the whole read.
    auto g = db::lock_connection(db);
    return repo::list_mileage_entries(g.conn(), filter);
}

Result<models::MileageEntry> load_mileage_entry(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_mileage_entry(g.conn(), id);
}

std::expected<models::MileageEntry, std::string> create_mileage_entry(db::Database& db,
                                                                    const models::MileageEntry& sent) {
    // Computed before the transaction so that the checks, the insert and the audit row all work on
    // the same corrected trip; the sent one is not used after this.
    const models::MileageEntry e = trip_as_stored(sent);
    auto id = db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // A refusal returned from inside the lambda ends the transaction before anything has been
        // inserted.
        if (auto ok = check_mileage_trip_for_storage(c, e); !ok) return fail(ok.error());
        auto new_id = repo::insert_mileage_entry(c, e);
        if (!new_id) return new_id;
        (void)ledger::write_audit_log(db, kMileageEntriesTable, *new_id, ledger::kAuditInsert, std::nullopt,
                                      trip_audit_value(e));
        return new_id;
    });
    if (!id) return mileage_trip_refusal(id.error());
    return mileage_trip_read_back(db, *id);
}

std::expected<models::MileageEntry, std::string> update_mileage_entry(db::Database& db,
                                                                    const models::MileageEntry& sent) {
    // Must come first: the id is dereferenced below, which is valid only when it is present.
    if (!sent.id) return std::unexpected(std::string("Mileage entry ID required"));
    const models::MileageEntry e = trip_as_stored(sent);
    const std::int64_t id = *e.id;
    auto changed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // An unknown trip is refused before the audit row records a change
        // that never happened.
        if (auto known = db::require_row(c, kMileageEntriesTable, id, "Mileage entry"); !known) return known;
        // Comes after the existence check because this test passes for an id that has no trip, and
        // before the checks of the new values, so a paid trip is refused as paid whatever was sent
        // with it.
        if (auto open = ensure_trip_not_reimbursed(c, id); !open) return open;
        if (auto ok = check_mileage_trip_for_storage(c, e); !ok) return ok;
        // Has to be read before the update, which overwrites the distance and purpose the audit
        // row reports as the old values.
        const Result<models::MileageEntry> prior = repo::load_mileage_entry(c, id);
        if (auto up = repo::update_mileage_entry_row(c, e); !up) return up;
        (void)ledger::write_audit_log(db, kMileageEntriesTable, id, ledger::kAuditUpdate,
                                      prior_trip_audit_value(prior), trip_audit_value(e));
        return {};
    });
    if (!changed) return mileage_trip_refusal(changed.error());
    return mileage_trip_read_back(db, id);
}

std::expected<void, std::string> delete_mileage_entry(db::Database& db, std::int64_t id) {
    auto removed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Without this check an unknown id would pass the payment test below and reach the delete.
        if (auto r = db::require_row(c, "mileage_entries", id, "Mileage entry"); !r) return r;
        if (auto open = ensure_trip_not_reimbursed(c, id); !open) return open;
        // Read while the row still exists; the audit row has no new value, so this is the record
        // of what was deleted.
        const Result<models::MileageEntry> prior = repo::load_mileage_entry(c, id);
        if (auto del = repo::delete_mileage_entry_row(c, id); !del) return del;
        (void)ledger::write_audit_log(db, kMileageEntriesTable, id, ledger::kAuditDelete,
                                      prior_trip_audit_value(prior), std::nullopt);
        return {};
    });
    if (!removed) return mileage_trip_refusal(removed.error());
    return {};
}

// There is no separate existence check here. The payment test passes for an unknown id, and
// loading the trip at the end is what reports it as not found. Errors stay AppErrors, unlike those
// of create, update and delete.
Result<models::MileageEntry> approve_mileage_entry(db::Database& db, std::int64_t id) {
    auto approved = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Approving a paid trip would take away its "reimbursed" status while it still held the
        // payment's entry, so the test comes before the status change in the same transaction.
        if (auto open = ensure_trip_not_reimbursed(c, id); !open) return open;
        return repo::set_mileage_entry_status(c, id);
    });
    if (!approved) return fail(approved.error());
    return load_mileage_entry(db, id);
}

Result<models::MileageSummary> summarize_mileage(db::Database& db, const models::MileageEntryFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::summarize_mileage(g.conn(), filter);
}

Result<std::vector<models::MileageGroupSummary>> mileage_group_summaries(db::Database& db,
                                                                         repo::MileageGrouping grouping,
                                                                         const models::MileageEntryFilter& filter) {
    // The grouping is passed through unchanged; grouping and filtering happen in the repository's
    // query, under this one hold of the lock.
    auto g = db::lock_connection(db);
    return repo::list_mileage_group_summaries(g.conn(), grouping, filter);
}

}  // namespace qv::mileage
