/*
 * Validates, stores and audits vehicles and mileage rates, and answers the reads of both. A create
 * or update checks the record, opens a transaction that writes the row and then its audit entry,
 * and reloads the row once the transaction has ended, so the caller gets what the table holds. A
 * delete has no fields to check but first confirms that the row exists. Failures travel as
 * AppError and the writing functions turn them into display text at their return, while the
 * reading functions hand the AppError on.
 */
#include "services/mileage/vehicles.hpp"

#include <optional>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "repositories/mileage/vehicle_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "util/amount_limit.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"

namespace qv::mileage {

namespace {

constexpr std::string_view kVehiclesTable = "vehicles";
constexpr std::string_view kMileageRatesTable = "mileage_rates";

// Only the plate and the name are recorded, so an update that changes just the year writes equal
// old and new values. The plate key is present even without a plate, as null, which keeps "no
// plate" distinct from an empty one.
std::string vehicle_audit_value(const models::Vehicle& v) {
    json::Value out = json::Value::object();
    out.set("license_plate", v.license_plate ? json::Value(*v.license_plate) : json::Value(nullptr));
    out.set("name", json::Value(v.name));
    return json::write(out);
}

// Non-finite numbers are written as null by the value itself.
std::string mileage_rate_audit_value(const models::MileageRate& r) {
    json::Value out = json::Value::object();
    out.set("effective_date", json::Value(r.effective_date));
    out.set("rate_per_mile", json::Value(r.rate_per_mile));
    return json::write(out);
}

// Calls the summary only on a record that was read. The empty string for a failed read differs
// from the std::nullopt the inserts pass, which means there was no earlier record. Both updates
// return on a failed read before they get here, so only the deletes can reach the empty string.
template <class T, class F>
std::string mileage_prior_audit_value(const Result<T>& prior, F&& summary) {
    return prior ? summary(*prior) : std::string();
}

// Returning the bare std::unexpected lets one helper serve functions whose success types differ:
// it converts to an expected of a vehicle, of a rate or of void.
std::unexpected<std::string> vehicle_refusal(const AppError& e) { return std::unexpected(format_app_error(e)); }

// A rate's day must be real, its rate per mile not below 0 and within the
// amount limit (dollars per mile keep their fraction of a cent: 0.655).
Status mileage_check_rate(const models::MileageRate& r) {
    if (!dates::parse_civil_date(r.effective_date))
        return fail(AppError::validation("Enter the effective date as YYYY-MM-DD."));
    // Zero is accepted: -0.01 is refused here, 0 goes on to the limit check.
    if (r.rate_per_mile < 0) return fail(AppError::validation("Rate per mile can't be negative"));
    return check_amount_limit(r.rate_per_mile, "Rate per mile");
}

// A model year is a year the program's dates can hold.
constexpr std::int32_t kFirstModelYear = 1900;
// The refusal in mileage_check_vehicle spells both years out as text, so a change to either
// constant needs the same change there.
constexpr std::int32_t kLastModelYear = 2100;

// A vehicle has a name; its texts are plain and of a name's length; a model
// year, when given, is 1900 to 2100; its starting odometer is not below 0 and
// within the amount limit.
Status mileage_check_vehicle(const models::Vehicle& v) {
    // The first failing check decides the message, so a blank name is reported as blank before its
    // length or characters are looked at.
    if (auto r = require_non_empty(v.name, "Vehicle name"); !r) return r;
    if (auto r = require_plain_text(v.name, kNameMaxChars, "Vehicle name"); !r) return r;
    // The pairs hold pointers, so the optional texts are not copied. The first element names
    // std::pair because the list's type is deduced from it; the braces after it convert to that
    // type.
    for (const auto& [text, label] : {std::pair{&v.description, "Description"}, {&v.make, "Make"},
                                      {&v.model, "Model"}, {&v.license_plate, "License plate"}})
        if (auto r = require_optional_plain_text(*text, kNameMaxChars, label); !r) return r;
    // Both ends are inclusive: 1900 and 2100 pass, 1899 and 2101 are refused. The presence test
    // must stay first, since an absent year is allowed and can't be dereferenced.
    if (v.year && (*v.year < kFirstModelYear || *v.year > kLastModelYear))
        return fail(AppError::validation("Year must be from 1900 to 2100"));
    if (v.odometer_start < 0) return fail(AppError::validation("Starting odometer can't be negative"));
    return check_amount_limit(v.odometer_start, "Starting odometer");
}

}  // namespace

Result<std::vector<models::Vehicle>> list_vehicles(db::Database& db, const models::VehicleFilter& filter) {
    // The guard lives until the function returns, so the lock covers the whole repository call.
    auto g = db::lock_connection(db);
    return repo::list_vehicles(g.conn(), filter);
}

// Takes the connection lock itself. The writing functions call it after their transaction; inside
// one they use the repository's load on the connection they were given.
Result<models::Vehicle> load_vehicle(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_vehicle(g.conn(), id);
}

std::expected<models::Vehicle, std::string> create_vehicle(db::Database& db, const models::Vehicle& v) {
    if (auto ok = mileage_check_vehicle(v); !ok) return vehicle_refusal(ok.error());
    auto id = db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto new_id = repo::insert_vehicle(c, v);
        // Leaving here on a failed insert keeps the audit log from naming a row that was never
        // added.
        if (!new_id) return new_id;
        (void)ledger::write_audit_log(db, kVehiclesTable, *new_id, ledger::kAuditInsert, std::nullopt,
                                      vehicle_audit_value(v));
        return new_id;
    });
    if (!id) return vehicle_refusal(id.error());
    // The new id is known only from the insert, as v is just what the caller sent. An error text
    // from here on concerns the reload: the insert has already gone through.
    auto stored = load_vehicle(db, *id);
    if (!stored) return vehicle_refusal(stored.error());
    return std::move(*stored);
}

std::expected<models::Vehicle, std::string> update_vehicle(db::Database& db, const models::Vehicle& v) {
    // Built directly instead of through format_app_error, so the text carries no kind prefix.
    if (!v.id) return std::unexpected(std::string("Vehicle ID required"));
    if (auto ok = mileage_check_vehicle(v); !ok) return vehicle_refusal(ok.error());
    const std::int64_t id = *v.id;
    auto changed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // A vehicle that is not there is refused before anything is written:
        // the audit row would otherwise record a change that never happened.
        const Result<models::Vehicle> prior = repo::load_vehicle(c, id);
        if (!prior) return fail(prior.error());
        // Must come after the load above: read later, the prior record would already hold the new
        // plate and name, and the audit row would show no change.
        if (auto up = repo::update_vehicle_row(c, v); !up) return up;
        (void)ledger::write_audit_log(db, kVehiclesTable, id, ledger::kAuditUpdate,
                                      mileage_prior_audit_value(prior, vehicle_audit_value), vehicle_audit_value(v));
        return {};
    });
    if (!changed) return vehicle_refusal(changed.error());
    auto stored = load_vehicle(db, id);
    if (!stored) return vehicle_refusal(stored.error());
    return std::move(*stored);
}

std::expected<void, std::string> delete_vehicle(db::Database& db, std::int64_t id) {
    auto removed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Existence is settled first, so an unknown id is answered as not found before trips are
        // counted.
        if (auto r = db::require_row(c, "vehicles", id, "Vehicle"); !r) return r;
        auto trips = repo::count_vehicle_trips(c, id);
        // A count that failed is an error, not zero trips; otherwise the delete would go ahead
        // unverified.
        if (!trips) return fail(trips.error());
        // A single trip is enough to keep the vehicle.
        if (*trips > 0)
            return fail(AppError::validation(
                "This vehicle has trips logged against it. Mark it inactive instead of deleting it."));
        // Read before the delete, while the row still exists. Unlike in update_vehicle, a failed
        // read does not stop the work; it only leaves the audit row's old value empty.
        const Result<models::Vehicle> prior = repo::load_vehicle(c, id);
        if (auto del = repo::delete_vehicle_row(c, id); !del) return del;
        (void)ledger::write_audit_log(db, kVehiclesTable, id, ledger::kAuditDelete,
                                      mileage_prior_audit_value(prior, vehicle_audit_value), std::nullopt);
        return {};
    });
    if (!removed) return vehicle_refusal(removed.error());
    return {};
}

Result<std::vector<models::MileageRate>> list_mileage_rates(db::Database& db,
                                                            const models::MileageRateFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::list_mileage_rates(g.conn(), filter);
}

Result<models::MileageRate> load_mileage_rate(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_mileage_rate(g.conn(), id);
}

Result<models::MileageRate> current_mileage_rate(db::Database& db, std::string_view date) {
    // Refused before the lock is taken. Text order matches date order only for zero-padded dates:
    // "2024-1-5" would sort after "2024-01-31".
    if (!dates::parse_civil_date(date)) return fail(AppError::validation("Enter the date as YYYY-MM-DD."));
    auto g = db::lock_connection(db);
    return repo::load_mileage_rate_for_date(g.conn(), date);
}

std::expected<models::MileageRate, std::string> create_mileage_rate(db::Database& db, const models::MileageRate& r) {
    // The same path as create_vehicle: a refused rate never opens a transaction.
    if (auto ok = mileage_check_rate(r); !ok) return vehicle_refusal(ok.error());
    auto id = db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto new_id = repo::insert_mileage_rate(c, r);
        if (!new_id) return new_id;
        (void)ledger::write_audit_log(db, kMileageRatesTable, *new_id, ledger::kAuditInsert, std::nullopt,
                                      mileage_rate_audit_value(r));
        return new_id;
    });
    if (!id) return vehicle_refusal(id.error());
    auto stored = load_mileage_rate(db, *id);
    if (!stored) return vehicle_refusal(stored.error());
    return std::move(*stored);
}

std::expected<models::MileageRate, std::string> update_mileage_rate(db::Database& db, const models::MileageRate& r) {
    if (!r.id) return std::unexpected(std::string("Mileage rate ID required"));
    if (auto ok = mileage_check_rate(r); !ok) return vehicle_refusal(ok.error());
    const std::int64_t id = *r.id;
    auto changed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Serves twice: an unknown id ends the update here, and the record becomes the audit row's
        // old value.
        const Result<models::MileageRate> prior = repo::load_mileage_rate(c, id);
        if (!prior) return fail(prior.error());
        if (auto up = repo::update_mileage_rate_row(c, r); !up) return up;
        (void)ledger::write_audit_log(db, kMileageRatesTable, id, ledger::kAuditUpdate,
                                      mileage_prior_audit_value(prior, mileage_rate_audit_value),
                                      mileage_rate_audit_value(r));
        return {};
    });
    if (!changed) return vehicle_refusal(changed.error());
    auto stored = load_mileage_rate(db, id);
    if (!stored) return vehicle_refusal(stored.error());
    return std::move(*stored);
}

std::expected<void, std::string> delete_mileage_rate(db::Database& db, std::int64_t id) {
    auto removed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // No count of trips follows, unlike for vehicles, because trips carry their own rate and
        // don't depend on this row.
        if (auto r = db::require_row(c, "mileage_rates", id, "Mileage rate"); !r) return r;
        const Result<models::MileageRate> prior = repo::load_mileage_rate(c, id);
        if (auto del = repo::delete_mileage_rate_row(c, id); !del) return del;
        (void)ledger::write_audit_log(db, kMileageRatesTable, id, ledger::kAuditDelete,
                                      mileage_prior_audit_value(prior, mileage_rate_audit_value), std::nullopt);
        return {};
    });
    if (!removed) return vehicle_refusal(removed.error());
    return {};
}

}  // namespace qv::mileage
