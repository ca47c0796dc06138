// Commands on budgets and budget items. Each change runs its field check
// first, then the store's write (with the item's totals refresh) and its
// audit row in one transaction; a failed audit insert does not fail the
// change. Audit values are compact JSON with keys ascending: budgets
// {"fiscal_year", "name"}, a created item {"account_id", "budget_id"}, an
// updated item {"budget_id", "budgeted_amount"}; the prior value of an item
// change is an empty text.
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
#include "services/ledger/budget_checks.hpp"
#include "services/ledger/budgets.hpp"

namespace qv::commands {

namespace {

// Serves the create, update and delete of budgets. Item changes build their own values, because a
// created and an updated item record different keys.
std::string budget_audit_value(const models::Budget& b) {
    json::Value v = json::Value::object();
    v.set("fiscal_year", json::Value(b.fiscal_year));
    v.set("name", json::Value(b.name));
    return json::write(v);
}

Result<std::vector<models::BudgetRow>> get_budgets(db::Database& db,
                                                   lib::Arg<"filter", std::optional<models::BudgetFilter>> filter) {
    // An absent filter becomes a default-built one, so list_budgets receives a filter in either
    // case and needs no branch for a missing one.
    return ledger::list_budgets(db, filter->value_or(models::BudgetFilter{}));
}

Result<models::Budget> get_budget(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::load_budget(db, *id);
}

// Fetches the budget and its items through one service call, where get_budget and get_budget_items
// would take two.
Result<models::BudgetWithItems> get_budget_with_items(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::load_budget_with_items(db, *id);
}

Result<std::int64_t> create_budget(db::Database& db, lib::Arg<"budget", models::Budget> budget) {
    // Checked outside the transaction, so a refused budget costs no database work. The Status
    // error needs fail to become the id-carrying result type.
    if (auto s = ledger::validate_budget_fields(*budget); !s) return fail(s.error());
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto id = ledger::insert_budget(db, *budget);
        // The error passes through as it is; returning here also keeps the audit call from
        // dereferencing an id that does not exist.
        if (!id) return id;
        (void)ledger::write_audit_log(db, "budgets", *id, ledger::kAuditInsert, std::nullopt,
                                      budget_audit_value(*budget));
        return id;
    });
}

Status update_budget(db::Database& db, lib::Arg<"budget", models::Budget> budget) {
    if (auto s = ledger::validate_budget_fields(*budget); !s) return s;
    return db::with_transaction(db, [&]() -> Status {
        // Loads the old values before they are overwritten. Without an id there is nothing to
        // load, so a not-found result takes its place; its one purpose is to make prior test false
        // below, and its empty message is never returned. It is spelled out as a Result because
        // both branches of the conditional need one type.
        const auto prior = budget->id ? ledger::load_budget(db, *budget->id)
                                      : Result<models::Budget>(fail(AppError::not_found("")));
        // This write decides whether the update succeeds; a prior that could not be loaded only
        // leaves the old audit value empty. The audit call dereferences budget->id, so it relies
        // on this write failing when the id is absent.
        if (auto up = ledger::update_budget_row(db, *budget); !up) return up;
        (void)ledger::write_audit_log(db, "budgets", *budget->id, ledger::kAuditUpdate,
                                      prior ? budget_audit_value(*prior) : std::string(), budget_audit_value(*budget));
        return {};
    });
}

Status delete_budget(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        // Read first because the name and fiscal year are gone after the delete. If it cannot be
        // read the delete still goes ahead, with an empty text as the prior value.
        const auto prior = ledger::load_budget(db, *id);
        if (auto del = ledger::delete_budget_row(db, *id); !del) return del;
        (void)ledger::write_audit_log(db, "budgets", *id, ledger::kAuditDelete,
                                      prior ? budget_audit_value(*prior) : std::string(), std::nullopt);
        return {};
    });
}

Result<std::vector<models::BudgetItem>> get_budget_items(db::Database& db, lib::Arg<"budgetId", std::int64_t> id) {
    return ledger::list_budget_items(db, *id);
}

// Returns the new item's id alone, not the stored item.
Result<std::int64_t> create_budget_item(db::Database& db, lib::Arg<"item", models::BudgetItem> item) {
    if (auto s = ledger::validate_budget_item_fields(*item); !s) return fail(s.error());
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto id = ledger::insert_budget_item(db, *item);
        if (!id) return id;
        // Records which account was put into which budget, but not the amount; an amount enters
        // the audit log only when the item is updated.
        json::Value v = json::Value::object();
        v.set("account_id", json::Value(item->account_id));
        v.set("budget_id", json::Value(item->budget_id));
        (void)ledger::write_audit_log(db, "budget_items", *id, ledger::kAuditInsert, std::nullopt, json::write(v));
        return id;
    });
}

// Does not load the old item, so the log tells the new amount but not the one it replaced. After a
// change from 100 to 250, only 250 is in this entry.
Status update_budget_item(db::Database& db, lib::Arg<"item", models::BudgetItem> item) {
    if (auto s = ledger::validate_budget_item_fields(*item); !s) return s;
    return db::with_transaction(db, [&]() -> Status {
        // Must succeed before the audit call, which takes the row id from item->id and so relies
        // on a missing id being refused here.
        if (auto up = ledger::update_budget_item_row(db, *item); !up) return up;
        json::Value v = json::Value::object();
        v.set("budget_id", json::Value(item->budget_id));
        v.set("budgeted_amount", json::Value(item->budgeted_amount));
        (void)ledger::write_audit_log(db, "budget_items", *item->id, ledger::kAuditUpdate, std::string(),
                                      json::write(v));
        return {};
    });
}

// The item is not read before it goes, so its id is all that this audit entry says about it. Code
// that needs the deleted account or amount cannot get it from here.
Status delete_budget_item(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        if (auto del = ledger::delete_budget_item_row(db, *id); !del) return del;
        (void)ledger::write_audit_log(db, "budget_items", *id, ledger::kAuditDelete, std::string(), std::nullopt);
        return {};
    });
}

// Takes no filter, so the years do not depend on what get_budgets was last asked for.
Result<std::vector<std::int32_t>> get_budget_fiscal_years(db::Database& db) {
    return ledger::list_budget_fiscal_years(db);
}

}  // namespace

namespace ledger_detail {

// Each string must match what callers send; adding a command means writing the function above and
// its entry here.
void register_budget_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_budgets", &get_budgets);
    lib::add_command(r, "get_budget", &get_budget);
    lib::add_command(r, "get_budget_with_items", &get_budget_with_items);
    lib::add_command(r, "create_budget", &create_budget);
    lib::add_command(r, "update_budget", &update_budget);
    lib::add_command(r, "delete_budget", &delete_budget);
    lib::add_command(r, "get_budget_items", &get_budget_items);
    lib::add_command(r, "create_budget_item", &create_budget_item);
    lib::add_command(r, "update_budget_item", &update_budget_item);
    lib::add_command(r, "delete_budget_item", &delete_budget_item);
    lib::add_command(r, "get_budget_fiscal_years", &get_budget_fiscal_years);
}

}  // namespace ledger_detail

}  // namespace qv::commands
