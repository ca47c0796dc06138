// The host's budget commands: budgets, their items and alerts, the
// budget-versus-actual report and the recomputation of actuals. Each reads
// its snake_case record, runs the same field checks and store calls as the
// desktop commands, then books the change: author stamp, audit row and
// notice for budgets and items; audit row and notice for alerts (their table
// has no author columns). Budgets take no edit leases; a budget or line
// read gives the version of its edited fields ("row_version"), and a save
// naming an older one is refused stale by the remote call's gate.
//
// refresh_budget_actuals is a read command that writes: the item actuals it
// stores are a cache recomputed from posted ledger lines, never the only copy
// of a figure, so a books reader may run it. The recomputation is one
// transaction, so two refreshes at once leave one consistent set.
#include <cstdint>
#include <optional>

#include "boundary/bookkeeping.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/budget.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/ledger/budget_actuals.hpp"
#include "services/ledger/budget_alerts.hpp"
#include "services/ledger/budget_checks.hpp"
#include "services/ledger/budgets.hpp"

namespace qv::boundary {

// Turns each remote budget command into a call on the ledger stores: a handler reads its JSON
// arguments into a typed record, returns any error at once, and passes the record or id on. The
// handlers that create, update or delete go to the bookkeeping only after the store has succeeded,
// so a refused change is never booked from here. The argument structs fix the JSON shape of the
// requests, and the registration function at the end ties command names to handlers. No state is
// kept between calls; the actor, the database and the arguments carry everything.
struct RemoteBudgetFilterArgs {
    std::optional<models::BudgetFilter> filter;  // absent or null: every budget
};
QV_JSON_RECORD_DECLARE(RemoteBudgetFilterArgs);
// The defaulted mark lets the key be missing, so an empty object still reads as a valid request
// with an empty optional.
QV_JSON_RECORD(RemoteBudgetFilterArgs, field("filter", &Self::filter, defaulted));

struct RemoteBudgetArgs {
    models::Budget budget;
};
QV_JSON_RECORD_DECLARE(RemoteBudgetArgs);
// The budget sits under its own key: create and update both expect {"budget": {...}}, not the bare
// fields at the top level.
QV_JSON_RECORD(RemoteBudgetArgs, field("budget", &Self::budget));

struct RemoteBudgetItemArgs {
    models::BudgetItem item;
};
QV_JSON_RECORD_DECLARE(RemoteBudgetItemArgs);
QV_JSON_RECORD(RemoteBudgetItemArgs, field("item", &Self::item));

struct RemoteBudgetAlertArgs {
    models::BudgetAlert alert;
};
QV_JSON_RECORD_DECLARE(RemoteBudgetAlertArgs);
QV_JSON_RECORD(RemoteBudgetAlertArgs, field("alert", &Self::alert));

namespace {

// These names go to the bookkeeping, so each must name the table the store call before it has just
// changed; a mix-up would book the change against another table's row with the same id.
constexpr const char* kBudgetsTable = "budgets";
constexpr const char* kBudgetItemsTable = "budget_items";
constexpr const char* kBudgetAlertsTable = "budget_alerts";

// Reader for commands whose arguments may be left out altogether. It is meant for records whose
// fields are all defaulted; a record with a required field would still fail on the empty object.
template <class T>
std::expected<T, BoundaryError> budget_args(const json::Value& args) {
    // A null is swapped for an empty object because a record is read from an object's keys. So
    // null and {} take the same path and both give an empty filter.
    return read_remote_args<T>(args.is_null() ? json::Value::object() : args);
}

// Lists budgets. The actor is unnamed here and in the other reads because nothing is booked and
// the result does not depend on who asks.
RemoteResult remote_get_budgets(const SessionActor&, db::Database& db, json::Value args) {
    auto a = budget_args<RemoteBudgetFilterArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // An empty optional becomes a default-built BudgetFilter. A request of null thus goes null,
    // then {}, then an empty optional, then BudgetFilter{}, and the store lists without
    // restriction.
    return remote_record(ledger::list_budgets(db, a->filter.value_or(models::BudgetFilter{})));
}

RemoteResult remote_get_budget(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::load_budget(db, a->id));
}

RemoteResult remote_get_budget_with_items(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::load_budget_with_items(db, a->id));
}

// Takes budget_id, the id of the owning budget, where the handlers that name a single row read id
// instead.
RemoteResult remote_get_budget_items(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BudgetIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::list_budget_items(db, a->budget_id));
}

// The arguments are neither named nor read, so whatever a client sends with this command is
// ignored rather than refused.
RemoteResult remote_get_budget_fiscal_years(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(ledger::list_budget_fiscal_years(db));
}

// Returns what the report service computes for one budget. The handler itself starts no
// recomputation; a client that wants the stored actuals renewed sends refresh_budget_actuals
// first.
RemoteResult remote_get_budget_vs_actual(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BudgetIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::budget_vs_actual(db, a->budget_id));
}

// Recomputes the item actuals of one budget. Although it writes, it makes no bookkeeping call, so
// a refresh leaves no audit row or notice that would look like an edit.
RemoteResult remote_refresh_budget_actuals(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BudgetIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(ledger::recompute_budget_actuals(db, a->budget_id)); !r) return std::unexpected(r.error());
    // Success carries no figures; the client has to read the budget again to see the new actuals.
    return json::Value();
}

// Checks the fields, inserts the row, books the creation and answers with the new id. The order
// matters: the bookkeeping needs the id that only the insert can give.
RemoteResult remote_create_budget(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteBudgetArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The check receives the record without a database handle, so it judges the submitted fields
    // alone. It comes before the insert so that a bad record is refused before any write is tried.
    if (auto s = remote(ledger::validate_budget_fields(a->budget)); !s) return std::unexpected(s.error());
    auto id = remote(ledger::insert_budget(db, a->budget));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kBudgetsTable, *id);
    return integer_result(*id);
}

// Writes an existing budget after the same field check as a create. No version is compared here,
// because the gate in front of the handler has already refused a stale save.
RemoteResult remote_update_budget(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteBudgetArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto s = remote(ledger::validate_budget_fields(a->budget)); !s) return std::unexpected(s.error());
    if (auto u = remote(ledger::update_budget_row(db, a->budget)); !u) return std::unexpected(u.error());
    // The id comes from the submitted record, since the update returns only success or an error
    // and no id.
    record_remote_update(actor, db, kBudgetsTable, *a->budget.id);
    return json::Value();
}

RemoteResult remote_delete_budget(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto d = remote(ledger::delete_budget_row(db, a->id)); !d) return std::unexpected(d.error());
    // The plain change call is used instead of the update one: the row is gone, so there is
    // nothing left to stamp with an author.
    record_remote_change(actor, db, kBudgetsTable, a->id);
    return json::Value();
}

// Same steps as creating a budget, with the item's own field check and table name. The result is
// the id of the item, not of its budget.
RemoteResult remote_create_budget_item(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteBudgetItemArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto s = remote(ledger::validate_budget_item_fields(a->item)); !s) return std::unexpected(s.error());
    auto id = remote(ledger::insert_budget_item(db, a->item));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kBudgetItemsTable, *id);
    return integer_result(*id);
}

// Items are updated one at a time, each call booking one row. The budget row itself is not booked
// as changed.
RemoteResult remote_update_budget_item(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteBudgetItemArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto s = remote(ledger::validate_budget_item_fields(a->item)); !s) return std::unexpected(s.error());
    if (auto u = remote(ledger::update_budget_item_row(db, a->item)); !u) return std::unexpected(u.error());
    record_remote_update(actor, db, kBudgetItemsTable, *a->item.id);
    return json::Value();
}

// The id is that of the item. As with budgets, the deletion is booked without an author stamp.
RemoteResult remote_delete_budget_item(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto d = remote(ledger::delete_budget_item_row(db, a->id)); !d) return std::unexpected(d.error());
    record_remote_change(actor, db, kBudgetItemsTable, a->id);
    return json::Value();
}

RemoteResult remote_get_budget_alerts(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BudgetIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::list_budget_alerts(db, a->budget_id));
}

// Takes no budget id and reads no arguments, so the list is not limited to one budget.
RemoteResult remote_get_triggered_alerts(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(ledger::list_triggered_budget_alerts(db));
}

// Follows the create steps of budgets and items up to the booking, which differs because of the
// table's columns.
RemoteResult remote_create_budget_alert(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteBudgetAlertArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto s = remote(ledger::validate_alert_fields(a->alert)); !s)
        return std::unexpected(s.error());
    auto id = remote(ledger::insert_budget_alert(db, a->alert));
    if (!id) return std::unexpected(std::move(id.error()));
    // Must stay the plain change call: the create variant also stamps an author, and this table
    // has no columns for one.
    record_remote_change(actor, db, kBudgetAlertsTable, *id);
    return integer_result(*id);
}

RemoteResult remote_update_budget_alert(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteBudgetAlertArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto s = remote(ledger::validate_alert_fields(a->alert)); !s)
        return std::unexpected(s.error());
    if (auto u = remote(ledger::update_budget_alert_row(db, a->alert)); !u) return std::unexpected(u.error());
    // The plain change call again, for the same reason as on create, where budgets and items would
    // use the update variant.
    record_remote_change(actor, db, kBudgetAlertsTable, *a->alert.id);
    return json::Value();
}

RemoteResult remote_delete_budget_alert(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto d = remote(ledger::delete_budget_alert_row(db, a->id)); !d) return std::unexpected(d.error());
    record_remote_change(actor, db, kBudgetAlertsTable, a->id);
    return json::Value();
}

}  // namespace

// Binds each command name to its handler. The strings are what callers use, so renaming a function
// here is harmless to clients while changing a string is not. A handler that is not bound here
// cannot be reached by name, as all of them are local to this file.
void register_budget_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_budgets", &remote_get_budgets);
    binder.bind("get_budget", &remote_get_budget);
    binder.bind("get_budget_with_items", &remote_get_budget_with_items);
    binder.bind("get_budget_items", &remote_get_budget_items);
    binder.bind("get_budget_fiscal_years", &remote_get_budget_fiscal_years);
    binder.bind("get_budget_vs_actual", &remote_get_budget_vs_actual);
    binder.bind("refresh_budget_actuals", &remote_refresh_budget_actuals);
    binder.bind("create_budget", &remote_create_budget);
    binder.bind("update_budget", &remote_update_budget);
    binder.bind("delete_budget", &remote_delete_budget);
    binder.bind("create_budget_item", &remote_create_budget_item);
    binder.bind("update_budget_item", &remote_update_budget_item);
    binder.bind("delete_budget_item", &remote_delete_budget_item);
    binder.bind("get_budget_alerts", &remote_get_budget_alerts);
    binder.bind("get_triggered_alerts", &remote_get_triggered_alerts);
    binder.bind("create_budget_alert", &remote_create_budget_alert);
    binder.bind("update_budget_alert", &remote_update_budget_alert);
    binder.bind("delete_budget_alert", &remote_delete_budget_alert);
}

}  // namespace qv::boundary
