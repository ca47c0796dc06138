/*
 * Wraps the bank account store so that a change and its audit row stand or fall as one step, with
 * a plain text reply. Field checks run before the transaction opens; inside it come the lookup or
 * sharing check, the write, the audit row and, for create and update, the read-back. The store
 * functions called in the lambdas join that transaction, and an error returned from a lambda ends
 * it as failed. as_reply then turns the AppError into display text.
 */
#include "services/banking/bank_account_changes.hpp"

#include <optional>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/bank_account.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/audit/audit_log.hpp"

namespace qv::banking {

namespace {

constexpr std::string_view kTable = "bank_accounts";

// {"institution_name":...,"name":...}, compact, keys ascending.
std::string audit_values(const models::BankAccount& a) {
    // An absent institution is written as JSON null, so the key stays in the object:
    // {"institution_name":null,"name":"Checking"}.
    json::Value v = json::Value::object();
    v.set("institution_name", a.institution_name ? json::Value(*a.institution_name) : json::Value());
    v.set("name", json::Value(a.name));
    return json::write(v);
}

template <class T>
std::expected<T, std::string> as_reply(Result<T> r) {
    if (!r) return std::unexpected(format_app_error(r.error()));
    // A void result holds no value to move out, so the constexpr branch keeps the move below from
    // being compiled for it.
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*r);
}

}  // namespace

std::expected<models::BankAccount, std::string> create_bank_account(db::Database& db,
                                                                    const models::BankAccount& account) {
    if (auto msg = validate_bank_account(account)) return std::unexpected(*msg);
    return as_reply(db::with_transaction(db, [&]() -> Result<models::BankAccount> {
        if (auto r = ensure_ledger_account_unshared(db, account.ledger_account_id, std::nullopt); !r)
            return fail(r.error());
        auto id = insert_bank_account(db, account);
        // The audit row and the read-back use this new id; the record sent in need not carry one.
        if (!id) return fail(id.error());
        (void)ledger::write_audit_log(db, kTable, *id, ledger::kAuditInsert, std::nullopt, audit_values(account));
        return load_bank_account(db, *id);
    }));
}

std::expected<models::BankAccount, std::string> update_bank_account(db::Database& db,
                                                                    const models::BankAccount& account) {
    if (auto msg = validate_bank_account(account)) return std::unexpected(*msg);
    if (!account.id) return std::unexpected(std::string("Bank account ID required"));
    const std::int64_t id = *account.id;
    return as_reply(db::with_transaction(db, [&]() -> Result<models::BankAccount> {
        // Must come before the write, or the old audit values would already be the new ones. It
        // also refuses an id without a row, which the update itself would accept as zero rows
        // changed.
        auto old = load_bank_account(db, id);
        if (!old) return fail(old.error());
        // A save that keeps the link skips the sharing query; passing id keeps the account from
        // being counted against itself.
        if (old->ledger_account_id != account.ledger_account_id)
            if (auto r = ensure_ledger_account_unshared(db, account.ledger_account_id, id); !r) return fail(r.error());
        if (auto r = update_bank_account_row(db, account); !r) return fail(r.error());
        (void)ledger::write_audit_log(db, kTable, id, ledger::kAuditUpdate, audit_values(*old),
                                      audit_values(account));
        return load_bank_account(db, id);
    }));
}

std::expected<void, std::string> retire_bank_account(db::Database& db, std::int64_t id) {
    return as_reply(db::with_transaction(db, [&]() -> Status {
        // Supplies the old audit values and refuses an unknown id, which deactivate_bank_account
        // would report as success.
        auto old = load_bank_account(db, id);
        if (!old) return fail(old.error());
        if (auto r = deactivate_bank_account(db, id); !r) return r;
        (void)ledger::write_audit_log(db, kTable, id, ledger::kAuditDelete, audit_values(*old), std::nullopt);
        return {};
    }));
}

}  // namespace qv::banking
