/*
 * Reads and checks the app password record in row 1 of auth_settings, and sets the run's unlocked
 * flag. The steps are separate and the caller joins them: a successful verify_app_password leaves
 * the session as it was until set_app_unlocked is called, and hash_app_password neither applies
 * check_new_password nor stores what it returns.
 */
#include "services/auth/auth_service.hpp"

#include <cstdint>

#include "db/connection.hpp"
#include "db/read_connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/auth/app_session.hpp"
#include "services/auth/password_hash.hpp"

namespace qv::auth {

namespace {

constexpr const char* kAuthRowMissing = "Auth settings not found";

// UTF-8 text: every byte that is not a continuation byte starts a character.
std::size_t character_count(std::string_view text) {
    // "café" is five bytes, and its last letter is C3 A9: C3 counts, A9 has the top bits 10 and
    // does not, so the result is 4.
    std::size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

Result<LockRow> read_lock_row(db::Database& db) {
    // is_enabled stays an integer here so that a value such as 2 can be reported below instead of
    // turning into true.
    struct Raw {
        std::int64_t is_enabled = 0;
        std::optional<std::string> hint;
    };
    // Asked before every command (the app password's gate): it waits for
    // no write under way (db/read_connection.hpp).
    auto guard = db::lock_for_reading(db);
    auto row = guard->query_optional("SELECT is_enabled, hint FROM auth_settings WHERE id = 1",
                                     [](db::Stmt& st) -> DbResult<Raw> {
                                         Raw r;
                                         db::RowFields f(st);
                                         f.get(r.is_enabled, db::read_int64).get(r.hint, db::read_optional_text);
                                         return f.finish(std::move(r));
                                     });
    // Two layers are unwrapped: the outer one fails when the query fails, the inner one is empty
    // when there is no row 1.
    if (!row) return fail(AppError::from_sqlite(row.error()));
    if (!*row) return fail(AppError::not_found(kAuthRowMissing));
    const Raw& raw = **row;
    if (raw.is_enabled != 0 && raw.is_enabled != 1) {
        return fail(AppError::database("Auth settings hold an unknown lock state (" +
                                       std::to_string(raw.is_enabled) + ")"));
    }
    return LockRow{raw.is_enabled == 1, raw.hint};
}

Status verify_app_password(db::Database& db, std::string_view password) {
    auto guard = db::lock_connection(db);
    auto row = guard->query_row("SELECT password_hash FROM auth_settings WHERE id = 1",
                                [](db::Stmt& st) { return db::read_optional_text(st, 0); });
    if (!row) return fail(AppError::not_found(kAuthRowMissing));
    // An empty hash is caught before check_password, which would otherwise report it as a parse
    // error.
    if (!*row || (*row)->empty()) return fail(AppError::not_found("No password set"));
    auto checked = check_password(password, **row);
    if (!checked) return fail(AppError::json("Hash parse error: " + checked.error()));
    if (*checked != PasswordCheck::Match) return fail(AppError::validation("Incorrect password"));
    return {};
}

Result<std::string> hash_app_password(std::string_view password) {
    auto hashed = hash_password(password);
    if (!hashed) return fail(AppError::json("Hash error: " + hashed.error()));
    return std::move(*hashed);
}

void set_app_unlocked(auth::AppSession& session, bool unlocked) { session.set_unlocked(unlocked); }

Status check_new_password(std::string_view password) {
    // Characters count, not bytes: "ééé" is six bytes long and is still refused.
    if (character_count(password) < 4) return fail(AppError::validation("Password must be at least 4 characters"));
    return {};
}

}  // namespace qv::auth
