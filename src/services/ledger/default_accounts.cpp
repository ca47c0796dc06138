/*
 * Maps built-in account numbers to system roles and resolves them to ids in the accounts table, by
 * role first and by literal number second. Both database look-ups hold the connection lock while
 * they go through one resolver, which asks the run's memo, when there is one, before it reads the
 * books. They differ only on a retired account: one returns its id untouched, the other
 * reactivates it first.
 */
#include "services/ledger/default_accounts.hpp"

#include <array>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"

namespace qv::ledger {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kDefaults{{
    {"1000", "cash"},
    {"1010", "checking"},
    {"1050", "undeposited_funds"},
    {"1100", "accounts_receivable"},
    {"1310", "employee_advances"},
    {"1200", "inventory_asset"},
    {"2000", "accounts_payable"},
    {"2200", "sales_tax_payable"},
    {"2300", "payroll_liabilities"},
    {"3000", "owner_capital"},
    {"3200", "retained_earnings"},
    {"3900", "opening_balance_equity"},
    {"4000", "sales_revenue"},
    {"4100", "service_revenue"},
    {"4200", "other_income"},
    {"4300", "freight_income"},
    {"4900", "fx_gain_loss"},
    {"4950", "asset_disposal_gain_loss"},
    {"5000", "cost_of_goods_sold"},
    {"5100", "purchase_discounts"},
    {"6000", "wages"},
    {"6100", "payroll_taxes"},
    {"6150", "employee_benefits"},
    {"6750", "bad_debts"},
    {"6900", "employee_reimbursements"},
}};

// The active flag travels with the id so that the posting look-up can decide on a reactivation
// without a second read.
struct Found {
    std::int64_t id = 0;
    bool active = true;
};

// Only the address matters: it is the key under which the memo keeps these numbers. The value is
// not read.
constexpr char kDefaultAccount = 0;

Result<Found> resolve_in_books(db::Connection& c, std::string_view number);

// Role first (the first account by number holding it), then the number.
// Inside a run each number is resolved once until an account changes.
Result<Found> resolve(db::Connection& c, std::string_view number) {
    db::RunLookups* memo = db::run_lookups(c);
    if (!memo) return resolve_in_books(c, number);
    if (const auto* known = memo->find_text(&kDefaultAccount, number)) return Found{*known->number, known->flag};
    auto f = resolve_in_books(c, number);
    // Only a success is remembered, so a number that was not found is looked up again next time.
    // The entry is tied to the accounts table, whose changes make it stale.
    if (f) memo->remember_text(&kDefaultAccount, number, {f->id, {}, f->active}, {{"accounts", std::nullopt}});
    return f;
}

Result<Found> resolve_in_books(db::Connection& c, std::string_view number) {
    // A NULL is_active counts as retired, the same as any value other than 1.
    auto read = [](db::Stmt& st) { return Found{st.get_int64(0), !st.is_null(1) && st.get_int64(1) == 1}; };
    if (auto role = role_of_default_number(number)) {
        auto r = c.query_optional(
            "SELECT id, is_active FROM accounts WHERE system_role = ?1 ORDER BY account_number LIMIT 1", read, *role);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        // No account with the role is not an error: control falls through to the number. "1100"
        // thus finds a receivables account renumbered 1105 by its role, and only without one the
        // account numbered 1100.
        if (*r) return **r;
    }
    auto r = c.query_optional("SELECT id, is_active FROM accounts WHERE account_number = ?1 LIMIT 1", read, number);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (!*r) return fail(AppError::not_found("Account " + std::string(number) + " not found"));
    return **r;
}

}  // namespace

// The returned view points into string literals, so it stays valid after the call.
std::optional<std::string_view> role_of_default_number(std::string_view number) {
    for (const auto& [n, role] : kDefaults)
        if (n == number) return role;
    return std::nullopt;
}

Result<std::int64_t> find_default_account_id(db::Database& db, std::string_view number) {
    auto g = db::lock_connection(db);
    auto f = resolve(g.conn(), number);
    if (!f) return fail(f.error());
    return f->id;
}

Result<std::int64_t> account_id_for_default_number(db::Database& db, std::string_view number) {
    auto g = db::lock_connection(db);
    auto f = resolve(g.conn(), number);
    if (!f) return fail(f.error());
    if (!f->active) {
        auto u = g->execute("UPDATE accounts SET is_active = 1, updated_at = datetime('now') WHERE id = ?1", f->id);
        if (!u) return fail(AppError::from_sqlite(u.error()));
    }
    return f->id;
}

}  // namespace qv::ledger
