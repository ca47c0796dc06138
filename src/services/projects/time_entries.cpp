/*
 * Lists, totals and changes time entries. The list and the totals run the same filter check before
 * they lock the connection, so a filter refused by one is refused by the other. A change validates
 * and rounds a copy of the input, then in one transaction finds the named rows, writes the entry
 * and makes the audit call; a refusal returns before that call. Failures stay AppError values
 * until the transaction is over and are then turned into text, and create and update finish by
 * loading the stored entry.
 */
#include "services/projects/time_entries.hpp"

#include <optional>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "repositories/projects/time_entry_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/projects/project_checks.hpp"

namespace qv::projects {

namespace {

constexpr std::string_view kTimeEntriesTable = "time_entries";

// {"duration_minutes":…,"project_id":…}, compact, in this key order.
std::string time_entry_audit_value(const models::TimeEntry& e) {
    // 90 minutes on project 4 give {"duration_minutes":90,"project_id":4}; without a project the
    // key stays, with null as its value.
    json::Value v = json::Value::object();
    v.set("duration_minutes", json::Value(e.duration_minutes));
    v.set("project_id", e.project_id ? json::Value(*e.project_id) : json::Value(nullptr));
    return json::write(v);
}

std::string prior_time_entry_audit_value(const Result<models::TimeEntry>& prior) {
    return prior ? time_entry_audit_value(*prior) : std::string();
}

// The project, customer and employee an entry names must exist.
Status time_entry_references_exist(db::Connection& c, const models::TimeEntry& e) {
    return db::require_rows(c, {{"projects", e.project_id, "Project"},
                                {"customers", e.customer_id, "Customer"},
                                {"employees", e.employee_id, "Employee"}});
}

std::unexpected<std::string> time_entry_refusal(const AppError& e) { return std::unexpected(format_app_error(e)); }

// Not for use inside a transaction callback: load_time_entry takes the connection lock itself, so
// create and update call this only after with_transaction has returned.
std::expected<models::TimeEntry, std::string> time_entry_read_back(db::Database& db, std::int64_t id) {
    auto e = load_time_entry(db, id);
    if (!e) return time_entry_refusal(e.error());
    return std::move(*e);
}

}  // namespace

Result<std::vector<models::TimeEntry>> list_time_entries(db::Database& db, const models::TimeEntryFilter& filter) {
    if (auto ok = check_time_entry_filter(filter); !ok) return fail(ok.error());
    auto g = db::lock_connection(db);
    return repo::list_time_entries(g.conn(), filter);
}

Result<models::TimeEntryTotals> time_entry_totals(db::Database& db, const models::TimeEntryFilter& filter) {
    if (auto ok = check_time_entry_filter(filter); !ok) return fail(ok.error());
    auto g = db::lock_connection(db);
    return repo::time_entry_totals(g.conn(), filter);
}

Result<models::TimeEntry> load_time_entry(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_time_entry(g.conn(), id);
}

std::expected<models::TimeEntry, std::string> create_time_entry(db::Database& db, const models::TimeEntry& sent) {
    if (auto m = validate_time_entry(sent)) return std::unexpected(std::move(*m));
    models::TimeEntry e = sent;
    // Done before the transaction, so the insert and the audit value are both taken from the
    // rounded copy.
    round_time_entry_money(e);
    auto id = db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // This lambda returns a Result holding an id, so the Status error is rewrapped with fail;
        // the lambda in update_time_entry returns Status and can pass it on as it is.
        if (auto ref = time_entry_references_exist(c, e); !ref) return fail(ref.error());
        auto new_id = repo::insert_time_entry(c, e);
        if (!new_id) return new_id;
        (void)ledger::write_audit_log(db, kTimeEntriesTable, *new_id, ledger::kAuditInsert, std::nullopt,
                                      time_entry_audit_value(e));
        return new_id;
    });
    if (!id) return time_entry_refusal(id.error());
    return time_entry_read_back(db, *id);
}

std::expected<models::TimeEntry, std::string> update_time_entry(db::Database& db, const models::TimeEntry& sent) {
    if (auto m = validate_time_entry(sent)) return std::unexpected(std::move(*m));
    // Comes after validation, so an entry with both problems reports the validation text, and
    // before `*e.id`, which needs a value.
    if (!sent.id) return std::unexpected(std::string("Time entry ID required"));
    models::TimeEntry e = sent;
    round_time_entry_money(e);
    const std::int64_t id = *e.id;
    auto changed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // An unknown entry is refused before the audit row records a change
        // that never happened.
        if (auto known = db::require_row(c, kTimeEntriesTable, id, "Time entry"); !known) return known;
        // Taken before the update so that the audit row can hold both states: 60 minutes changed
        // to 90 gives 60 in the old value and 90 in the new.
        const Result<models::TimeEntry> prior = repo::load_time_entry(c, id);
        if (auto ref = time_entry_references_exist(c, e); !ref) return ref;
        if (auto up = repo::update_time_entry_row(c, e); !up) return up;
        (void)ledger::write_audit_log(db, kTimeEntriesTable, id, ledger::kAuditUpdate,
                                      prior_time_entry_audit_value(prior), time_entry_audit_value(e));
        return {};
    });
    if (!changed) return time_entry_refusal(changed.error());
    return time_entry_read_back(db, id);
}

std::expected<void, std::string> delete_time_entry(db::Database& db, std::int64_t id) {
    auto removed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_row(c, "time_entries", id, "Time entry"); !r) return r;
        const Result<models::TimeEntry> prior = repo::load_time_entry(c, id);
        // A refused delete returns here, ahead of the audit call, so no deletion is logged that
        // did not take place.
        if (auto del = repo::delete_time_entry_row(c, id); !del) return del;
        (void)ledger::write_audit_log(db, kTimeEntriesTable, id, ledger::kAuditDelete,
                                      prior_time_entry_audit_value(prior), std::nullopt);
        return {};
    });
    if (!removed) return time_entry_refusal(removed.error());
    return {};
}

}  // namespace qv::projects
