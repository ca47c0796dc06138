/*
 * Keeps the users of a company and what each may do per area, in the tables users and user_grants.
 * Input is checked first, then the password is hashed, and only then is the connection taken.
 * Adding a user and replacing grants touch both tables and so run in a transaction, while the flag
 * and password changes are single statements under the lock. Both grant writers share
 * check_grant_areas and insert_grants, so a list is accepted or refused alike in either.
 */
#include "services/lan/company_users.hpp"

#include <array>

#include "db/connection.hpp"
#include "repositories/lan/lan_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/auth/password_hash.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace qv::lan {

namespace {

// The position is the index parse_area returns, so reordering the names changes it for callers.
// The grants table stores the text, not the index.
constexpr std::array<std::string_view, 5> kGrantAreaNames = {"sales", "purchasing", "banking", "payroll", "books"};
// The refusal text in check_user_password spells out the 8, so the two have to change together.
constexpr std::size_t kMinUserPasswordChars = 8;

constexpr std::string_view kInsertGrantSql =
    "INSERT INTO user_grants (user_id, area, can_read, can_write) VALUES (?1, ?2, ?3, ?4)";

// The password length rule shared by add_user and set_user_password.
Status check_user_password(std::string_view password) {
    // Counts code points, not bytes: seven two-byte letters make 14 bytes and are still refused.
    if (util::count_code_points(password) < kMinUserPasswordChars) {
        return fail(AppError::validation("The password must be at least 8 characters."));
    }
    return {};
}

// The first grant whose area is unknown or named before, in list order,
// refuses the whole list (a user holds one grant per area).
Status check_grant_areas(const std::vector<models::GrantRecord>& grants) {
    for (std::size_t i = 0; i < grants.size(); ++i) {
        const auto& g = grants[i];
        if (!parse_area(g.area)) return fail(AppError::validation("'" + g.area + "' is not an area Quorvane has."));
        // Looks only at earlier entries, so sales, books, sales fails at the third. Since those
        // are known and distinct, the scan ends by the sixth entry at the latest, however long the
        // list is.
        for (std::size_t j = 0; j < i; ++j)
            if (grants[j].area == g.area)
                return fail(AppError::validation("The area '" + g.area +
                                                 "' is listed twice. Give each area once, with what the user may do there."));
    }
    return {};
}

// Inserts every grant of `user_id` in list order; the caller holds the transaction.
Status insert_grants(db::Connection& c, std::int64_t user_id, const std::vector<models::GrantRecord>& grants) {
    // A failure returns with the earlier grants already inserted; the caller's rollback removes
    // them.
    for (const auto& g : grants) {
        if (auto r = rows::written(c.execute(kInsertGrantSql, user_id, g.area, g.can_read, g.can_write)); !r) return r;
    }
    return {};
}

}  // namespace

std::optional<int> parse_area(std::string_view text) {
    for (std::size_t i = 0; i < kGrantAreaNames.size(); ++i) {
        if (kGrantAreaNames[i] == text) return static_cast<int>(i);
    }
    return std::nullopt;
}

Result<std::string> hash_user_password(std::string_view password) {
    auto h = auth::hash_password(password);
    if (!h) return fail(AppError::json("Could not hash the password: " + h.error()));
    return std::move(*h);
}

Result<std::int64_t> add_user(db::Database& db, std::string_view login, std::string_view display_name,
                              std::string_view password, bool is_admin,
                              const std::vector<models::GrantRecord>& grants) {
    // From here on the trimmed copies are compared, stored and quoted in messages, so " anna " and
    // "anna" are the same login. The password is used exactly as given.
    const std::string trimmed_login(util::trim_unicode_space(login));
    const std::string trimmed_name(util::trim_unicode_space(display_name));
    if (trimmed_login.empty() || trimmed_name.empty()) {
        return fail(AppError::validation("A user needs both a sign-in name and a display name."));
    }
    if (auto r = check_user_password(password); !r) return fail(std::move(r.error()));
    if (auto r = check_grant_areas(grants); !r) return fail(std::move(r.error()));
    // Argon2 is slow by design, and hashing under the lock would hold up other users of the
    // connection. The price is that a taken login is noticed only after the hash is made.
    auto hash = hash_user_password(password);  // before the connection lock
    if (!hash) return fail(std::move(hash.error()));

    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // SQLite's built-in LOWER folds ASCII letters only: Anna and ANNA collide, É and é do not.
        // The count shares a transaction with the insert, so no other user of the connection can
        // take the login in between.
        auto taken = rows::mapped(c.query_row("SELECT COUNT(*) FROM users WHERE LOWER(login) = LOWER(?1)",
                                              [](const db::Stmt& st) -> DbResult<std::int64_t> { return st.get_int64(0); },
                                              trimmed_login));
        if (!taken) return fail(std::move(taken.error()));
        if (*taken > 0) return fail(AppError::validation("The sign-in name '" + trimmed_login + "' is already used."));
        if (auto r = rows::written(c.execute(
                "INSERT INTO users (login, display_name, password_hash, is_admin) VALUES (?1, ?2, ?3, ?4)",
                trimmed_login, trimmed_name, *hash, is_admin));
            !r) {
            return fail(std::move(r.error()));
        }
        // Kept before the grants go in, because their inserts change what last_insert_rowid
        // reports.
        const std::int64_t id = c.last_insert_rowid();
        if (auto r = insert_grants(c, id, grants); !r) return fail(std::move(r.error()));
        return id;
    });
}

Status replace_user_grants(db::Database& db, std::int64_t user_id, bool is_admin,
                           const std::vector<models::GrantRecord>& grants) {
    if (auto r = check_grant_areas(grants); !r) return r;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Goes first so that an unknown user is refused before any grant is touched.
        if (auto r = rows::written_one(
                c.execute("UPDATE users SET is_admin = ?1, updated_at = datetime('now') WHERE id = ?2", is_admin, user_id),
                "User", user_id);
            !r)
            return r;
        // Deleting no rows is fine here, since a user may hold no grants. An empty new list
        // therefore leaves the user with none.
        if (auto r = rows::written(c.execute("DELETE FROM user_grants WHERE user_id = ?1", user_id)); !r) return r;
        return insert_grants(c, user_id, grants);
    });
}

Status set_user_active_flag(db::Database& db, std::int64_t user_id, bool is_active) {
    auto g = db::lock_connection(db);
    // Only the flag changes; the password and grants stay, so reactivating a user brings back the
    // same rights.
    return rows::written_one(
        g->execute("UPDATE users SET is_active = ?1, updated_at = datetime('now') WHERE id = ?2", is_active, user_id),
        "User", user_id);
}

Status set_user_password(db::Database& db, std::int64_t user_id, std::string_view new_password) {
    if (auto r = check_user_password(new_password); !r) return r;
    auto hash = hash_user_password(new_password);  // before the connection lock
    if (!hash) return fail(std::move(hash.error()));
    // The lock is taken only now that the hash is ready, and one statement needs no transaction.
    auto g = db::lock_connection(db);
    return rows::written_one(
        g->execute("UPDATE users SET password_hash = ?1, updated_at = datetime('now') WHERE id = ?2", *hash, user_id),
        "User", user_id);
}

Result<std::vector<models::CompanyUser>> list_users_with_grants(db::Database& db) {
    auto g = db::lock_connection(db);
    return rows::mapped(repo::query_users_with_grants(g.conn()));
}

}  // namespace qv::lan
