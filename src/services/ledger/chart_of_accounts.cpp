/*
 * Keeps the chart of accounts consistent by running the rule checks and the write of each change
 * on one connection inside db::with_transaction. The readers take the connection lock and hand
 * over to the repo functions. The helpers at the top work on a connection the caller already
 * holds, so the writers can chain them, and the first refusal ends the operation with its message.
 * Built-in accounts take a narrower path: an update leaves their type and parent alone, and a
 * delete refuses them.
 */
#include "services/ledger/chart_of_accounts.hpp"

#include <cmath>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "db/row_holders.hpp"
#include "models/ledger/account.hpp"
#include "repositories/ledger/account_rows.hpp"
#include "util/field_checks.hpp"

namespace qv::ledger {

namespace {

AppError db_error(const DbError& e) { return AppError::from_sqlite(e); }

// Runs a query that gives one row with a number in its first column. The id is bound once as ?1,
// and the SQL may use ?1 in several places, as count_references does.
Result<std::int64_t> count(db::Connection& c, std::string_view sql, std::int64_t id) {
    auto r = c.query_row(sql, [](db::Stmt& st) { return st.get_int64(0); }, id);
    if (!r) return fail(db_error(r.error()));
    return *r;
}

// Decides whether a built-in account may be hidden: first by the balance in `stored`, then by
// counting its journal lines in the database. The balance comes first, so an account with both
// gets the balance message.
Status check_hideable(db::Connection& c, const models::Account& stored) {
    const std::string who = stored.account_number + " — " + stored.name;
    // The size is compared, so credit balances count too. The margin of half a cent lets rounding
    // residue through: 0.004 passes, while 0.01 and -12.50 are refused.
    if (std::fabs(stored.current_balance) > 0.005)
        return fail(AppError::validation(
            who + " has a balance, so it can't be hidden. Built-in accounts can only be hidden while they're unused."));
    auto lines = count(c, "SELECT COUNT(*) FROM journal_entry_lines WHERE account_id = ?1", stored.id.value_or(0));
    if (!lines) return fail(lines.error());
    // The count goes into the message with its plural: 1 gives "1 transaction", 3 gives "3
    // transactions".
    if (*lines > 0)
        return fail(AppError::validation(who + " has " + std::to_string(*lines) + " transaction" +
                                         (*lines == 1 ? "" : "s") +
                                         " posted to it, so it can't be hidden. Built-in accounts can only be "
                                         "hidden while they're unused."));
    return {};
}

// Adds up the counts of nine tables in one statement. The columns of products are joined with OR
// in a single count, so a product naming the account as both income and asset account adds 1, not
// 2. Journal lines and sub-accounts are not in the sum; delete_account_row counts those itself.
Result<std::int64_t> count_references(db::Connection& c, std::int64_t id) {
    return count(c,
                 "SELECT (SELECT COUNT(*) FROM bank_accounts WHERE ledger_account_id = ?1)"
                 " + (SELECT COUNT(*) FROM vendors WHERE default_expense_account_id = ?1)"
                 " + (SELECT COUNT(*) FROM bill_line_items WHERE account_id = ?1)"
                 " + (SELECT COUNT(*) FROM budget_items WHERE account_id = ?1)"
                 " + (SELECT COUNT(*) FROM mileage_entries WHERE expense_account_id = ?1)"
                 " + (SELECT COUNT(*) FROM customer_credits WHERE income_account_id = ?1)"
                 " + (SELECT COUNT(*) FROM vendor_credits WHERE expense_account_id = ?1)"
                 " + (SELECT COUNT(*) FROM services WHERE income_account_id = ?1)"
                 " + (SELECT COUNT(*) FROM products WHERE income_account_id = ?1 OR expense_account_id = ?1"
                 " OR asset_account_id = ?1)",
                 id);
}

// The account number is free for account `except_id` (none: a new account).
Status check_number_free(db::Connection& c, const std::string& number, std::optional<std::int64_t> except_id) {
    // With ?2 null every account is compared. An update passes its own id, so keeping the present
    // number is not taken for a clash with itself.
    auto other = c.query_optional("SELECT name FROM accounts WHERE account_number = ?1 AND (?2 IS NULL OR id != ?2)",
                                  [](db::Stmt& st) { return st.get_text(0); }, number, except_id);
    if (!other) return fail(db_error(other.error()));
    if (*other)
        return fail(AppError::validation("Account number " + number + " is already used by " + **other +
                                         ". Account numbers must be unique."));
    return {};
}

// The type and the parent exist; the parent is neither the account itself nor
// one of its sub-accounts at any depth (a cycle would hide both from every
// tree and total built over parents).
Status check_type_and_parent(db::Connection& c, const models::Account& a) {
    // The type is checked before the parent, so when both are unknown the refusal names the type.
    if (auto r = db::require_row(c, "account_types", a.account_type_id, "Account type"); !r) return r;
    if (!a.parent_account_id) return {};
    if (auto r = db::require_row(c, "accounts", *a.parent_account_id, "Account"); !r) return r;
    // An account without an id is not stored yet, so nothing can lie below it and the walk is
    // skipped.
    if (!a.id) return {};
    // Walks from the proposed parent up to the top and looks for the account on the way. If 8 is a
    // sub-account of 5, placing 5 under 8 visits 8, then 5, and is refused; an account named as
    // its own parent is found at depth 0. Rows of a stored loop differ in depth, so UNION would
    // not drop them as duplicates; the limit of 10000 ends the walk.
    auto under_itself = c.query_row(
        "WITH RECURSIVE up(id, depth) AS (SELECT ?1, 0 UNION SELECT a.parent_account_id, up.depth + 1 FROM accounts a "
        "JOIN up ON a.id = up.id WHERE a.parent_account_id IS NOT NULL AND up.depth < 10000) "
        "SELECT EXISTS (SELECT 1 FROM up WHERE id = ?2)",
        [](db::Stmt& st) { return st.get_int64(0) != 0; }, *a.parent_account_id, *a.id);
    if (!under_itself) return fail(db_error(under_itself.error()));
    if (*under_itself)
        return fail(AppError::validation(
            "An account can't be placed under itself or one of its own sub-accounts."));
    return {};
}

}  // namespace

// The guard holds the lock until the function returns, so the whole read happens under it. The
// other readers here work the same way.
Result<models::Account> load_account(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_account(g.conn(), id);
}

Result<std::vector<models::Account>> list_all_accounts(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_all_accounts(g.conn());
}

Result<std::vector<models::Account>> list_active_accounts(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_active_accounts(g.conn());
}

Result<std::vector<models::AccountTypeRow>> load_account_types(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_account_types(g.conn());
}

// Gives the refusal as display text instead of a Status and reads no database. It is a step of its
// own: insert_account and update_account_row do not call it.
std::optional<std::string> validate_account(const models::Account& account) {
    if (auto r = require_non_empty(account.account_number, "Account number"); !r) return format_app_error(r.error());
    if (auto r = require_non_empty(account.name, "Account name"); !r) return format_app_error(r.error());
    return std::nullopt;
}

Result<std::int64_t> insert_account(db::Database& db, const models::Account& a) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto r = check_number_free(c, a.account_number, std::nullopt); !r) return fail(r.error());
        // A copy, because the id has to be cleared for the check. A sent id would make
        // check_type_and_parent walk the tree for an account that is not this one.
        models::Account fresh = a;
        fresh.id.reset();  // a new account has no sub-accounts yet
        if (auto r = check_type_and_parent(c, fresh); !r) return fail(r.error());
        auto r = c.execute(
            "INSERT INTO accounts (account_number, name, account_type_id, parent_account_id, description, "
            "is_system_account, is_active) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6)",
            a.account_number, a.name, a.account_type_id, a.parent_account_id, a.description, a.is_active);
        if (!r) return fail(db::write_refusal(r.error()));
        // The row id belongs to the latest insert on this connection, so it is read before
        // anything else can insert.
        return c.last_insert_rowid();
    });
}

// The balance tested is the one in `stored`, as the caller read it; only the journal lines are
// counted afresh. Pass an account just loaded, not one with edited fields.
Status check_account_can_be_hidden(db::Database& db, const models::Account& stored) {
    auto g = db::lock_connection(db);
    return check_hideable(g.conn(), stored);
}

Status update_account_row(db::Database& db, const models::Account& a) {
    if (!a.id) return fail(AppError::validation("Account ID required"));
    const std::int64_t id = *a.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto stored = repo::load_account(c, id);
        if (!stored) return fail(stored.error());
        if (auto r = check_number_free(c, a.account_number, id); !r) return r;
        // The stored flag picks the branch; the flag in `a` is not read.
        if (stored->is_system_account) {
            auto refuse = [](const char* what) {
                return fail(AppError::validation(
                    std::string("The ") + what +
                    " of a built-in account can't be changed — it decides where the account appears on your "
                    "statements. You can rename it, renumber it, add a description, and hide it if you don't use "
                    "it."));
            };
            if (a.account_type_id != stored->account_type_id) return refuse("type");
            // Both sides are optional, and two empty ones are equal. A top-level account sent
            // without a parent passes, while adding, changing or removing the parent is refused.
            if (a.parent_account_id != stored->parent_account_id) return refuse("parent account");
            // Only the step from active to hidden is checked, so an account already hidden can
            // still be renamed whatever its balance. The check gets the stored row, so a balance
            // sent in `a` has no effect.
            if (!a.is_active && stored->is_active)
                if (auto h = check_hideable(c, *stored); !h) return h;
            // Type and parent are left out of the statement, since the tests above have shown them
            // unchanged.
            auto u = c.execute(
                "UPDATE accounts SET account_number = ?1, name = ?2, description = ?3, is_active = ?4, "
                "updated_at = datetime('now') WHERE id = ?5",
                a.account_number, a.name, a.description, a.is_active, id);
            if (!u) return fail(db_error(u.error()));
            return {};
        }
        models::Account placed = a;
        placed.id = id;
        // The id is set here, so the walk above the new parent runs as well.
        if (auto r = check_type_and_parent(c, placed); !r) return r;
        auto u = c.execute(
            "UPDATE accounts SET account_number = ?1, name = ?2, account_type_id = ?3, parent_account_id = ?4, "
            "description = ?5, is_active = ?6, updated_at = datetime('now') WHERE id = ?7",
            a.account_number, a.name, a.account_type_id, a.parent_account_id, a.description, a.is_active, id);
        if (!u) return fail(db_error(u.error()));
        return {};
    });
}

// Goes from the account's own marks to its journal lines, its sub-accounts and then other holders,
// so the user gets the most specific reason first.
Status delete_account_row(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        struct Head {
            bool system = false;
            bool has_role = false;
            double balance = 0.0;
        };
        auto head = c.query_optional("SELECT is_system_account, system_role, current_balance FROM accounts WHERE id = ?1",
                                     [](db::Stmt& st) {
                                         // Null columns are read as not built in and as balance 0.
                                         // For system_role only its presence matters, not its
                                         // text.
                                         return Head{!st.is_null(0) && st.get_int64(0) != 0, !st.is_null(1),
                                                     st.is_null(2) ? 0.0 : st.get_double(2)};
                                     },
                                     id);
        if (!head || !*head) return fail(AppError::not_found("Account " + std::to_string(id) + " not found"));
        if ((*head)->system || (*head)->has_role)
            return fail(AppError::validation(
                "This is a built-in account that the software posts to automatically, so it can't be deleted."));
        auto lines = count(c, "SELECT COUNT(*) FROM journal_entry_lines WHERE account_id = ?1", id);
        if (!lines) return fail(lines.error());
        // There is no margin here, unlike in check_hideable: a stored balance of 0.004 blocks the
        // delete.
        if (*lines > 0 || (*head)->balance != 0.0)
            return fail(AppError::validation(
                "Cannot delete an account that has been used in transactions. Deactivate it instead."));
        auto children = count(c, "SELECT COUNT(*) FROM accounts WHERE parent_account_id = ?1", id);
        if (!children) return fail(children.error());
        if (*children > 0)
            return fail(AppError::validation(
                "Cannot delete an account that has sub-accounts. Delete or re-parent those first."));
        if (auto held = db::refuse_held_row(c, "accounts", id, "Account"); !held) return held;
        // The conditions repeat the built-in test, so the statement by itself cannot remove such a
        // row.
        auto d = c.execute("DELETE FROM accounts WHERE id = ?1 AND is_system_account = 0 AND system_role IS NULL", id);
        if (!d) return fail(db::delete_refusal(c, d.error(), "accounts", id, "Account"));
        return {};
    });
}

// Gives a number only; delete_account_row does not use it and asks db::refuse_held_row instead.
Result<std::int64_t> count_account_references(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return count_references(g.conn(), id);
}

}  // namespace qv::ledger
