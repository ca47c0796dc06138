#include "commands/auth/auth_commands.hpp"

#include "db/connection.hpp"
#include "json/record.hpp"
#include "services/audit/audit_log.hpp"
#include "services/auth/app_session.hpp"
#include "services/auth/auth_service.hpp"
#include "services/crypto/field_key.hpp"

namespace qv::commands {

QV_JSON_RECORD(AuthStatus,
               field("is_enabled", &Self::is_enabled),
               field("is_authenticated", &Self::is_authenticated),
               field("hint", &Self::hint));

namespace {

constexpr const char* kAlreadyEnabled =
    "An app password is already set. Use Change Password to replace it, or turn protection off first.";

// What a change of the lock row does, as its audit row says it (the state
// before and after, never a password or a hint's text). The UPDATE and that
// row are one transaction.
struct LockChange {
    std::string_view before;
    std::string_view after;
};
constexpr LockChange kPasswordTurnedOn{R"({"app_password":false})", R"({"app_password":true})"};
constexpr LockChange kPasswordTurnedOff{R"({"app_password":true})", R"({"app_password":false})"};
constexpr LockChange kPasswordChanged{R"({"app_password":"the earlier one"})", R"({"app_password":"a new one"})"};

// Runs one UPDATE of row 1 with its audit row; no row changed means the row is gone.
template <class... A>
Status update_lock_row(db::Database& db, const LockChange& change, const char* sql, const A&... args) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto changed = c.execute(sql, args...);
        if (!changed) return fail(AppError::from_sqlite(changed.error()));
        if (*changed == 0) return fail(AppError::not_found("Auth settings not found"));
        auto logged = ledger::write_audit_log(db, "auth_settings", 1, ledger::kAuditUpdate, std::string(change.before),
                                              std::string(change.after));
        if (!logged) return fail(AppError::database(logged.error()));
        return {};
    });
}

// Wipes a password argument's text when the command ends.
struct Wiped {
    std::string& text;
    ~Wiped() { crypto::wipe(text); }
};

}  // namespace

AuthStatus get_auth_status(db::Database& db, auth::AppSession& session) {
    // The flag is read while the connection lock is held (connection lock
    // first), so a concurrent enable or disable cannot fall between the two.
    auto guard = db::lock_connection(db);
    auto row = auth::read_lock_row(db);
    if (!row) return AuthStatus{true, session.unlocked(), std::nullopt};
    return AuthStatus{row->enabled, row->enabled ? session.unlocked() : true, row->hint};
}

Result<bool> unlock_app(db::Database& db, auth::AppSession& session, lib::Arg<"password", std::string> password) {
    Wiped wipe{*password};
    auto verified = auth::verify_app_password(db, *password);
    if (verified) {
        auth::set_app_unlocked(session, true);
        return true;
    }
    switch (verified.error().kind()) {
        case AppError::Kind::Validation:
            return false;
        case AppError::Kind::NotFound:
            return fail(AppError::business_rule("Password protection is not enabled"));
        default:
            return fail(verified.error());
    }
}

void lock_app(auth::AppSession& session) { auth::set_app_unlocked(session, false); }

Status enable_app_password(db::Database& db, auth::AppSession& session, lib::Arg<"password", std::string> password,
                           lib::Arg<"hint", std::optional<std::string>> hint) {
    Wiped wipe{*password};
    auto row = auth::read_lock_row(db);
    if (!row) return fail(row.error());
    if (row->enabled) return fail(AppError::validation(kAlreadyEnabled));
    if (auto ok = auth::check_new_password(*password); !ok) return ok;
    auto hash = auth::hash_app_password(*password);  // outside the connection lock
    if (!hash) return fail(hash.error());
    // The condition on is_enabled keeps a second enable that ran at the same
    // time from replacing the password the first one has just set.
    if (auto ok = update_lock_row(db, kPasswordTurnedOn,
                                  "UPDATE auth_settings SET password_hash = ?1, is_enabled = 1, hint = ?2, "
                                  "updated_at = datetime('now') WHERE id = 1 AND is_enabled = 0",
                                  *hash, *hint);
        !ok) {
        auto now = auth::read_lock_row(db);
        if (now && now->enabled) return fail(AppError::validation(kAlreadyEnabled));
        return ok;
    }
    auth::set_app_unlocked(session, true);
    return {};
}

Status disable_app_password(db::Database& db, auth::AppSession& session, lib::Arg<"password", std::string> password) {
    Wiped wipe{*password};
    auto guard = db::lock_connection(db);  // the check and the update as one step
    if (auto ok = auth::verify_app_password(db, *password); !ok) return ok;
    if (auto ok = update_lock_row(db, kPasswordTurnedOff,
                                  "UPDATE auth_settings SET password_hash = NULL, is_enabled = 0, hint = NULL, "
                                  "updated_at = datetime('now') WHERE id = 1");
        !ok) {
        return ok;
    }
    auth::set_app_unlocked(session, true);
    return {};
}

Status change_app_password(db::Database& db, auth::AppSession& session,
                           lib::Arg<"oldPassword", std::string> old_password,
                           lib::Arg<"newPassword", std::string> new_password,
                           lib::Arg<"hint", std::optional<std::string>> hint) {
    Wiped wipe_old{*old_password};
    Wiped wipe_new{*new_password};
    // The old password is checked before the new one's length.
    if (auto ok = auth::verify_app_password(db, *old_password); !ok) return ok;
    if (auto ok = auth::check_new_password(*new_password); !ok) return ok;
    auto hash = auth::hash_app_password(*new_password);  // outside the connection lock
    if (!hash) return fail(hash.error());
    if (auto ok = update_lock_row(db, kPasswordChanged,
                                  "UPDATE auth_settings SET password_hash = ?1, hint = ?2, "
                                  "updated_at = datetime('now') WHERE id = 1",
                                  *hash, *hint);
        !ok) {
        return ok;
    }
    auth::set_app_unlocked(session, true);
    return {};
}

void register_auth_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "get_auth_status", &get_auth_status);
    lib::add_command(registry, "unlock_app", &unlock_app);
    lib::add_command(registry, "lock_app", &lock_app);
    lib::add_command(registry, "enable_app_password", &enable_app_password);
    lib::add_command(registry, "disable_app_password", &disable_app_password);
    lib::add_command(registry, "change_app_password", &change_app_password);
}

}  // namespace qv::commands
