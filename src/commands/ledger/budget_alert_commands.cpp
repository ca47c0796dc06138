// Commands on budget alerts, the budget-versus-actual report, the
// recomputation of actual amounts and one account's actual figure. Alert
// changes check the threshold first, then write and log in one transaction
// (table "budget_alerts", values compact with keys ascending: created
// {"alert_type", "budget_id"}, updated {"budget_id", "threshold_percent"};
// the prior value of an update or delete is an empty text).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/ledger/register.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/ledger/budget.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "services/ledger/budget_actuals.hpp"
#include "services/ledger/budget_alerts.hpp"
#include "services/ledger/budget_checks.hpp"

namespace qv::commands {

namespace {

Result<std::vector<models::BudgetAlert>> get_budget_alerts(db::Database& db, lib::Arg<"budgetId", std::int64_t> id) {
    return ledger::list_budget_alerts(db, *id);
}

// Answers only the new alert's id, so a caller that wants the stored row has to fetch the list
// again.
Result<std::int64_t> create_budget_alert(db::Database& db, lib::Arg<"alert", models::BudgetAlert> alert) {
    // Refused before any transaction begins. The error is rewrapped with fail because a Status
    // cannot be returned as a Result that carries an id.
    if (auto s = ledger::validate_alert_fields(*alert); !s) return fail(s.error());
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto id = ledger::insert_budget_alert(db, *alert);
        // Already has the return type, so the failed insert's error goes back untouched and no
        // audit row is written for it.
        if (!id) return id;
        json::Value v = json::Value::object();
        // The keys are set in the documented order; a new key belongs in its alphabetical place.
        v.set("alert_type", json::Value(alert->alert_type));
        v.set("budget_id", json::Value(alert->budget_id));
        (void)ledger::write_audit_log(db, "budget_alerts", *id, ledger::kAuditInsert, std::nullopt, json::write(v));
        return id;
    });
}

// The whole alert is checked, not just the threshold that the audit row records, so callers send
// all its fields.
Status update_budget_alert(db::Database& db, lib::Arg<"alert", models::BudgetAlert> alert) {
    if (auto s = ledger::validate_alert_fields(*alert); !s) return s;
    return db::with_transaction(db, [&]() -> Status {
        // The write has to come first and succeed: the audit call below dereferences alert->id, so
        // it relies on this call failing for an alert without one.
        if (auto up = ledger::update_budget_alert_row(db, *alert); !up) return up;
        json::Value v = json::Value::object();
        v.set("budget_id", json::Value(alert->budget_id));
        v.set("threshold_percent", json::Value(alert->threshold_percent));
        (void)ledger::write_audit_log(db, "budget_alerts", *alert->id, ledger::kAuditUpdate, std::string(),
                                      json::write(v));
        return {};
    });
}

Status delete_budget_alert(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        // The row has to be read before it is deleted. Its text is logged as the prior value, or
        // {} when no snapshot could be taken, so a delete records more of the alert than an update
        // does.
        const auto before = ledger::read_row_snapshot(db, "budget_alerts", *id);
        if (auto del = ledger::delete_budget_alert_row(db, *id); !del) return del;
        (void)ledger::write_audit_log(db, "budget_alerts", *id, ledger::kAuditDelete, before.value_or("{}"),
                                      std::nullopt);
        return {};
    });
}

// Takes no budget id, so the result is not narrowed to one budget as get_budget_alerts is.
Result<std::vector<models::TriggeredBudgetAlert>> get_triggered_alerts(db::Database& db) {
    return ledger::list_triggered_budget_alerts(db);
}

Result<models::BudgetVsActual> get_budget_vs_actual(db::Database& db, lib::Arg<"budgetId", std::int64_t> id) {
    return ledger::budget_vs_actual(db, *id);
}

// Opens no transaction and writes no audit row here, unlike the alert changes; whether the
// recomputed amounts are stored together rests with the service.
Status refresh_budget_actuals(db::Database& db, lib::Arg<"budgetId", std::int64_t> id) {
    return ledger::recompute_budget_actuals(db, *id);
}

// The account's activity in the period, in cents as replies carry amounts.
Result<double> calculate_budget_variance(db::Database& db, lib::Arg<"accountId", std::int64_t> account_id,
                                         lib::Arg<"startDate", std::string> start,
                                         lib::Arg<"endDate", std::string> end) {
    // The dates are passed on as text without being parsed or compared here. The result comes from
    // actual activity alone: no budgeted amount is read or subtracted in this function, whatever
    // its name suggests.
    auto actual = ledger::account_actual_amount(db, *account_id, *start, *end);
    if (!actual) return actual;
    // Only a successful amount is converted. An error has already gone back unchanged above.
    return json::money_figure(*actual);
}

}  // namespace

namespace ledger_detail {

// Stands outside the unnamed namespace because it is called from elsewhere, while the commands it
// lists stay private to this source.
void register_budget_alert_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_budget_alerts", &get_budget_alerts);
    lib::add_command(r, "create_budget_alert", &create_budget_alert);
    lib::add_command(r, "update_budget_alert", &update_budget_alert);
    lib::add_command(r, "delete_budget_alert", &delete_budget_alert);
    lib::add_command(r, "get_triggered_alerts", &get_triggered_alerts);
    lib::add_command(r, "get_budget_vs_actual", &get_budget_vs_actual);
    lib::add_command(r, "refresh_budget_actuals", &refresh_budget_actuals);
    lib::add_command(r, "calculate_budget_variance", &calculate_budget_variance);
}

}  // namespace ledger_detail

}  // namespace qv::commands
