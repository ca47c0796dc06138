// Commands on classes and locations. Each change, its checks and its audit row
// (table "classes" / "locations", values {"name": ...}) run in one
// transaction; the prior row of an update or delete is read in it too, and
// logged as an empty text when it cannot be read. A failed audit insert does
// not fail the change.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/ledger/tracking_commands.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/tracking_class.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/classes.hpp"
#include "services/ledger/locations.hpp"

namespace qv::commands {

namespace {

// Builds the audit value for old and new names of both classes and locations, so the two sides of
// an update have the same shape and can be compared. A name "East" becomes an object with the
// single key "name". Going through the JSON writer keeps quotes and backslashes in a name from
// breaking the text.
std::string name_value(const std::string& name) {
    json::Value v = json::Value::object();
    v.set("name", json::Value(name));
    return json::write(v);
}

// {"name": old name} of a prior row, or an empty text when it could not be read.
template <class T>
std::string old_name_value(const Result<T>& prior) {
    // The empty text differs from the std::nullopt passed for inserts: it says there was a prior
    // row to log but its name is not known. T needs nothing but a name member, which lets classes
    // and locations share this.
    return prior ? name_value(prior->name) : std::string();
}

Result<std::vector<models::ClassListEntry>> get_classes(db::Database& db,
                                                       lib::Arg<"filter", models::ClassFilter> filter) {
    return ledger::list_classes(db, *filter);
}

Result<models::Class> get_class(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::load_class(db, *id);
}

Result<std::int64_t> create_class(db::Database& db, lib::Arg<"class", models::Class> cls) {
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // The new id exists only after a successful insert, so the failure is returned before the
        // audit call dereferences it.
        auto id = ledger::insert_class(db, *cls);
        if (!id) return id;
        (void)ledger::write_audit_log(db, "classes", *id, ledger::kAuditInsert, std::nullopt, name_value(cls->name));
        return id;
    });
}

Status update_class(db::Database& db, lib::Arg<"class", models::Class> cls) {
    return db::with_transaction(db, [&]() -> Status {
        // Read before the update, since afterwards the row would already carry the new name. A
        // class sent without an id gets a stand-by not_found error here; that error is not
        // returned, it just makes old_name_value give an empty text.
        const Result<models::Class> prior =
            cls->id ? ledger::load_class(db, *cls->id) : Result<models::Class>(fail(AppError::not_found("")));
        // The outcome of this call decides the command, whatever the prior read gave. The audit
        // call below dereferences cls->id without a test, so it depends on update_class_row having
        // failed for a class without an id.
        if (auto up = ledger::update_class_row(db, *cls); !up) return up;
        (void)ledger::write_audit_log(db, "classes", *cls->id, ledger::kAuditUpdate, old_name_value(prior),
                                      name_value(cls->name));
        return {};
    });
}

Status delete_class(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        // Loaded first because the name is gone once the row is deleted. A failed load does not
        // stop the deletion.
        auto prior = ledger::load_class(db, *id);
        // On failure the command leaves before the audit call, so a refused deletion logs nothing.
        if (auto del = ledger::delete_class_row(db, *id); !del) return del;
        (void)ledger::write_audit_log(db, "classes", *id, ledger::kAuditDelete, old_name_value(prior), std::nullopt);
        return {};
    });
}

Result<std::vector<models::LocationListEntry>> get_locations(db::Database& db,
                                                            lib::Arg<"filter", models::LocationFilter> filter) {
    return ledger::list_locations(db, *filter);
}

Result<models::Location> get_location(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::load_location(db, *id);
}

Result<std::int64_t> create_location(db::Database& db, lib::Arg<"location", models::Location> location) {
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // Follows create_class step for step; only the service and the audit table name differ, so
        // a change to one flow usually belongs in the other.
        auto id = ledger::insert_location(db, *location);
        if (!id) return id;
        (void)ledger::write_audit_log(db, "locations", *id, ledger::kAuditInsert, std::nullopt,
                                      name_value(location->name));
        return id;
    });
}

Status update_location(db::Database& db, lib::Arg<"location", models::Location> location) {
    return db::with_transaction(db, [&]() -> Status {
        // Same order as in update_class: the old name has to be captured before the row is
        // overwritten, and a missing id becomes an error held in prior rather than an early
        // return.
        const Result<models::Location> prior = location->id ? ledger::load_location(db, *location->id)
                                                             : Result<models::Location>(fail(AppError::not_found("")));
        // A location without an id must be refused here, as the audit call that follows
        // dereferences location->id.
        if (auto up = ledger::update_location_row(db, *location); !up) return up;
        (void)ledger::write_audit_log(db, "locations", *location->id, ledger::kAuditUpdate, old_name_value(prior),
                                      name_value(location->name));
        return {};
    });
}

Status delete_location(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        // Kept as a Result and not checked, so an unreadable prior row costs the log its old name
        // but leaves the decision to delete_location_row.
        auto prior = ledger::load_location(db, *id);
        if (auto del = ledger::delete_location_row(db, *id); !del) return del;
        (void)ledger::write_audit_log(db, "locations", *id, ledger::kAuditDelete, old_name_value(prior),
                                      std::nullopt);
        return {};
    });
}

}  // namespace

// The strings are the names the commands are called by, so renaming a function here is harmless
// while changing its string breaks callers.
void register_tracking_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_classes", &get_classes);
    lib::add_command(r, "get_class", &get_class);
    lib::add_command(r, "create_class", &create_class);
    lib::add_command(r, "update_class", &update_class);
    lib::add_command(r, "delete_class", &delete_class);
    lib::add_command(r, "get_locations", &get_locations);
    lib::add_command(r, "get_location", &get_location);
    lib::add_command(r, "create_location", &create_location);
    lib::add_command(r, "update_location", &update_location);
    lib::add_command(r, "delete_location", &delete_location);
}

}  // namespace qv::commands
