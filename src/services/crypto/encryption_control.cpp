/*
 * Switches the sealing of the protected columns on, off or over to another password, and checks
 * the password entered for the run. Each of the three changes hands in_transaction a callable that
 * derives its keys, lets rewrite_protected_values convert the columns, updates the settings row
 * and writes the audit row, in that order. Disable and change reach it through
 * checked_then_in_transaction; enable has no stored hash to check and looks at has_key inside the
 * transaction instead. These helpers lock the connection again on the same thread, so that lock
 * has to be re-entrant.
 */
#include "services/crypto/encryption_control.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "services/audit/audit_log.hpp"
#include "repositories/rows/row_read.hpp"
#include "json/record.hpp"
#include "services/auth/password_hash.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/field_key.hpp"
#include "services/crypto/protected_values.hpp"
#include "services/crypto/sealed_value.hpp"
#include "services/crypto/session_key.hpp"
#include "util/base64.hpp"
#include "util/random_bytes.hpp"
#include "util/utf8.hpp"

namespace qv::crypto {

QV_JSON_RECORD(EncryptionStatus,
               field("enabled", &Self::enabled),
               field("algorithm", &Self::algorithm),
               field("key_set", &Self::key_set));

const char* const kEncryptionAlreadyOnText = "Encryption is already on. Change its password instead.";

std::string value_wont_open_text(std::string_view table, std::string_view column, std::int64_t id) {
    return fmt::format("A stored value ({}.{}, row {}) can't be opened with this password, so nothing was changed.",
                       table, column, id);
}

namespace {

constexpr std::size_t kMinEncryptionPasswordChars = 8;
constexpr std::size_t kEncryptionSaltBytes = 16;

using ControlDone = std::expected<void, std::string>;

// A new salt and the password's hash over it. The salt is kept as its
// unpadded Base64 text (22 characters): that text, taken as bytes, is the
// salt of the value key; the 16 bytes it encodes salt the PHC hash.
struct NewKeyMaterial {
    std::string salt_text;
    std::string phc;
};

std::expected<NewKeyMaterial, std::string> draw_key_material(std::string_view password) {
    std::array<std::uint8_t, kEncryptionSaltBytes> salt{};
    if (auto drawn = util::random_bytes(salt.data(), salt.size()); !drawn) return std::unexpected(drawn.error());
    NewKeyMaterial m;
    // 16 bytes encode to 24 characters, the last two of them '='; the loop drops both, which
    // leaves 22. derive_field_key must be given this same text, because it is what key_salt holds
    // and what read_key_salt returns later.
    m.salt_text = util::base64_encode(salt);
    while (!m.salt_text.empty() && m.salt_text.back() == '=') m.salt_text.pop_back();
    auto phc = auth::hash_password_with_salt(password, salt);
    wipe(salt.data(), salt.size());
    if (!phc) return std::unexpected(phc.error());
    m.phc = std::move(*phc);
    return m;
}

struct ProtectedValueRow {
    std::int64_t id = 0;
    std::string text;
};

// The column numbers follow the SELECT in rewrite_protected_values: 0 is the id, 1 the value,
// which that query never lets be NULL.
DbResult<ProtectedValueRow> read_protected_value_row(db::Stmt& st) {
    auto id = db::read_int64(st, 0);
    if (!id) return std::unexpected(id.error());
    auto text = db::read_text(st, 1);
    if (!text) return std::unexpected(text.error());
    return ProtectedValueRow{*id, std::move(*text)};
}

// Rewrites every protected value on the locked connection, inside the
// caller's transaction. With `open_key`, only "ENC:" values are taken and each
// must open under it; without, every non-empty value is taken as plain text.
// With `seal_key` the (opened) text is sealed again, without it stored plain.
// Table and column names come from kProtectedColumns only.
ControlDone rewrite_protected_values(db::Connection& c, const FieldKey* open_key, const FieldKey* seal_key,
                              std::string_view failure_prefix) {
    auto failed = [&](std::string_view why) { return std::unexpected(fmt::format("{}{}", failure_prefix, why)); };
    for (const ProtectedColumn& pc : kProtectedColumns) {
        // Names cannot be bound as parameters, so they are formatted in. The first entry gives
        // "SELECT id, smtp_password FROM email_settings WHERE smtp_password IS NOT NULL AND
        // smtp_password <> ''".
        std::string select = fmt::format("SELECT id, {1} FROM {0} WHERE {1} IS NOT NULL AND {1} <> ''", pc.table,
                                         pc.column);
        // The 4 and the literal 'ENC:' repeat kSealedPrefix and must change with it, since the
        // loop cuts off kSealedPrefix.size() characters. Text without the prefix is not selected,
        // so a password change or a disable leaves it exactly as stored.
        if (open_key) select += fmt::format(" AND substr({}, 1, 4) = 'ENC:'", pc.column);
        // The column's rows are all read before the first UPDATE, so no SELECT is still stepping
        // through the table while its rows are rewritten.
        auto values = c.query_all(select, read_protected_value_row);
        if (!values) return failed(values.error().message);
        const std::string update = fmt::format("UPDATE {} SET {} = ?1 WHERE id = ?2", pc.table, pc.column);
        for (ProtectedValueRow& v : *values) {
            std::string plain;
            if (open_key) {
                auto opened = open_with_key(*open_key, std::string_view(v.text).substr(kSealedPrefix.size()));
                // No prefix here, as the text is a whole sentence; open_with_key's own reason is
                // dropped. Leaving in mid-loop relies on the caller's transaction to undo the rows
                // already rewritten.
                if (!opened) return std::unexpected(value_wont_open_text(pc.table, pc.column, v.id));
                plain = std::move(*opened);
            } else {
                plain = std::move(v.text);
            }
            // Example for a password change: "ENC:" + old body opens to "abc", which is stored as
            // "ENC:" + new body. When disabling, "abc" itself is stored.
            std::string stored;
            if (seal_key) {
                auto body = seal_with_key(*seal_key, plain);
                // Wiped before the result is looked at, so the error path clears the plain text
                // too.
                wipe(plain);
                if (!body) return failed(body.error());
                stored = std::string(kSealedPrefix) + *body;
            } else {
                stored = std::move(plain);
            }
            auto written = c.execute(update, stored, v.id);
            wipe(stored);
            if (!written) return failed(written.error().message);
        }
    }
    return {};
}

// Runs `work` (returning ControlDone) in one transaction; BEGIN/COMMIT failures are
// worded with `failure_prefix`.
// While the values are rewritten, SQLite zeroes the space their old texts
// took (secure_delete), so no plain secret stays behind in free space of the
// file once the change has been checkpointed. Put back afterwards.
class SecureDeleteScope {
public:
    // SQLite answers 0, 1 or 2 (off, on, fast), and the number is kept for the destructor; a
    // failed read counts as 0. The guard is taken first and lives as long as the object, so no
    // other thread that locks the connection runs under the changed setting.
    explicit SecureDeleteScope(db::Database& db) : guard_(db) {
        auto was = guard_->query_row("PRAGMA secure_delete", [](db::Stmt& st) { return db::read_int64(st, 0); });
        was_ = was ? *was : 0;
        (void)guard_->exec_batch("PRAGMA secure_delete = 1");
    }
    ~SecureDeleteScope() {
        if (was_ != 1) (void)guard_->exec_batch(was_ == 2 ? "PRAGMA secure_delete = FAST" : "PRAGMA secure_delete = 0");
    }
    SecureDeleteScope(const SecureDeleteScope&) = delete;
    SecureDeleteScope& operator=(const SecureDeleteScope&) = delete;

private:
    db::ConnectionGuard guard_;
    std::int64_t was_ = 0;
};

template <class Work>
ControlDone in_transaction(db::Database& db, std::string_view failure_prefix, Work work) {
    // Built before the transaction begins and destroyed after it has ended, so the setting covers
    // the commit too.
    SecureDeleteScope wipe_freed_space(db);
    auto r = db::with_transaction(db, [&](db::Connection& c) -> Result<void> {
        auto done = work(c);
        // The work's text travels as a Json error: by that kind the test below tells a finished
        // sentence from a database message that still needs the prefix.
        if (!done) return fail(AppError::json(std::move(done.error())));
        return {};
    });
    if (r) return {};
    // A sentence already (the work's own, or a full or read-only disk): said as it is.
    if (r.error().kind() == AppError::Kind::Json || r.error().kind() == AppError::Kind::Storage) {
        return std::unexpected(r.error().message());
    }
    return std::unexpected(fmt::format("{}{}", failure_prefix, r.error().message()));
}

// The password check and then `work` in one transaction, under one hold of
// the connection lock, released before the caller touches the session key.
template <class Work>
ControlDone checked_then_in_transaction(db::Database& db, std::string_view password, std::string_view failure_prefix,
                                 Work work) {
    // Held across the check and the transaction, so the stored hash cannot be replaced through
    // this connection between the two, and the password that was checked still belongs to the salt
    // read by `work`.
    auto guard = db::lock_connection(db);
    if (auto ok = check_encryption_password(db, password); !ok) return std::unexpected(ok.error());
    return in_transaction(db, failure_prefix, std::move(work));
}

// The audit row of a change of the encryption settings, in the change's
// transaction (a failed write refuses the change): the state before and
// after, never a password or key.
constexpr const char* kEncryptionOn = R"({"encryption_enabled":true})";
constexpr const char* kEncryptionOff = R"({"encryption_enabled":false})";

ControlDone audit_encryption_change(db::Database& db, const char* before, const char* after) {
    auto logged = ledger::write_audit_log(db, "encryption_settings", 1, ledger::kAuditUpdate, std::string(before),
                                          std::string(after));
    if (!logged) return std::unexpected(logged.error());
    return {};
}

// "pässwör" has 7 code points (9 bytes in UTF-8) and is refused; "pässwörd" has 8 and passes.
bool encryption_password_long_enough(std::string_view password) { return util::count_code_points(password) >= kMinEncryptionPasswordChars; }

}  // namespace

EncryptionStatus encryption_status(db::Database& db) {
    const EncryptionSettings s = load_encryption_settings(db);
    return EncryptionStatus{s.encryption_enabled, s.algorithm, s.has_key};
}

// Goes by key_hash alone: a NULL there means "not enabled", whatever encryption_enabled says. A
// mismatch is an error and not a false value, so callers need to test only whether there is a
// result.
std::expected<bool, std::string> check_encryption_password(db::Database& db, std::string_view password) {
    auto guard = db::lock_connection(db);
    auto hash = guard->query_row("SELECT key_hash FROM encryption_settings WHERE id = 1",
                                 [](db::Stmt& st) { return db::read_optional_text(st, 0); });
    if (!hash) return std::unexpected("Failed to get stored hash: " + hash.error().message);
    if (!*hash) return std::unexpected(std::string("Encryption not enabled"));
    auto verdict = auth::check_password(password, **hash);
    if (!verdict) return std::unexpected("Failed to parse stored hash: " + verdict.error());
    if (*verdict != auth::PasswordCheck::Match) return std::unexpected(std::string("Invalid password"));
    return true;
}

std::expected<void, std::string> enable_encryption(db::Database& db, SessionKey& key, std::string_view password) {
    if (!encryption_password_long_enough(password)) return std::unexpected(std::string("Password must be at least 8 characters"));
    constexpr std::string_view kPrefix = "Failed to update encryption settings: ";
    auto done = in_transaction(db, kPrefix, [&](db::Connection& c) -> ControlDone {
        // Looked up inside the transaction, so a second call that waited for the lock sees the
        // hash stored by the first and is refused. Without this test, values already sealed would
        // be sealed once more under the new key.
        if (load_encryption_settings(db).has_key) return std::unexpected(std::string(kEncryptionAlreadyOnText));
        auto material = draw_key_material(password);
        if (!material) return std::unexpected("Failed to hash password: " + material.error());
        auto seal_key = derive_field_key(password, material->salt_text);
        if (!seal_key) return std::unexpected(seal_key.error());
        if (auto r = rewrite_protected_values(c, nullptr, &*seal_key, kPrefix); !r) return r;
        auto updated = c.execute(
            "UPDATE encryption_settings SET encryption_enabled = 1, key_salt = ?1, key_hash = ?2, "
            "updated_at = datetime('now') WHERE id = 1",
            material->salt_text, material->phc);
        if (!updated) return std::unexpected(fmt::format("{}{}", kPrefix, updated.error().message));
        return audit_encryption_change(db, kEncryptionOff, kEncryptionOn);
    });
    if (!done) return done;
    store_session_key(key, std::string(password));
    return {};
}

std::expected<void, std::string> disable_encryption(db::Database& db, SessionKey& key, std::string_view password) {
    constexpr std::string_view kPrefix = "Failed to disable encryption: ";
    auto done = checked_then_in_transaction(db, password, kPrefix, [&](db::Connection& c) -> ControlDone {
        // The salt has to be read before the UPDATE below sets it to NULL; without it the key of
        // the stored values cannot be derived.
        auto salt = read_key_salt(c);
        if (!salt) return std::unexpected(salt.error());
        auto open_key = derive_field_key(password, *salt);
        if (!open_key) return std::unexpected(open_key.error());
        if (auto r = rewrite_protected_values(c, &*open_key, nullptr, kPrefix); !r) return r;
        auto updated = c.execute(
            "UPDATE encryption_settings SET encryption_enabled = 0, key_salt = NULL, key_hash = NULL, "
            "updated_at = datetime('now') WHERE id = 1");
        if (!updated) return std::unexpected(fmt::format("{}{}", kPrefix, updated.error().message));
        return audit_encryption_change(db, kEncryptionOn, kEncryptionOff);
    });
    if (!done) return done;
    key.clear();
    return {};
}

std::expected<void, std::string> change_encryption_password(db::Database& db, SessionKey& key,
                                                            std::string_view current_password,
                                                            std::string_view new_password) {
    constexpr std::string_view kPrefix = "Failed to update password: ";
    auto done = checked_then_in_transaction(db, current_password, kPrefix, [&](db::Connection& c) -> ControlDone {
        if (!encryption_password_long_enough(new_password))
            return std::unexpected(std::string("New password must be at least 8 characters"));
        auto salt = read_key_salt(c);
        if (!salt) return std::unexpected(salt.error());
        // Two keys are held at once: `open_key` from the current password and the salt still in
        // the row, `seal_key` from the new password and a fresh salt. Both exist before the
        // rewrite starts, and the old salt is overwritten only after the last value has been
        // opened.
        auto open_key = derive_field_key(current_password, *salt);
        if (!open_key) return std::unexpected(open_key.error());
        auto material = draw_key_material(new_password);
        if (!material) return std::unexpected("Failed to hash new password: " + material.error());
        auto seal_key = derive_field_key(new_password, material->salt_text);
        if (!seal_key) return std::unexpected(seal_key.error());
        if (auto r = rewrite_protected_values(c, &*open_key, &*seal_key, kPrefix); !r) return r;
        auto updated = c.execute(
            "UPDATE encryption_settings SET key_salt = ?1, key_hash = ?2, updated_at = datetime('now') WHERE id = 1",
            material->salt_text, material->phc);
        if (!updated) return std::unexpected(fmt::format("{}{}", kPrefix, updated.error().message));
        // A password change leaves encryption_enabled as it was, so the before and after states
        // are told in fixed words instead.
        return audit_encryption_change(db, R"({"encryption_password":"the earlier one"})",
                                       R"({"encryption_password":"a new one"})");
    });
    if (!done) return done;
    store_session_key(key, std::string(new_password));
    return {};
}

std::expected<bool, std::string> verify_encryption_password(db::Database& db, SessionKey& key,
                                                            std::string_view password) {
    {
        // The block lets go of this lock before the session key is set, the same order as in the
        // three changes.
        auto guard = db::lock_connection(db);
        if (auto ok = check_encryption_password(db, password); !ok) return std::unexpected(ok.error());
    }
    store_session_key(key, std::string(password));
    return true;
}

}  // namespace qv::crypto
