#include "services/crypto/encrypted_values.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/crypto/field_key.hpp"
#include "services/crypto/sealed_value.hpp"
#include "services/crypto/session_key.hpp"

namespace qv::crypto {

const char* const kEncryptionPasswordNeededText =
    "This company keeps its sensitive values encrypted, and its encryption password has not been entered "
    "since Quorvane started, so this value can't be stored. Enter the encryption password, then save again.";

namespace {

// Seal/open failures other than "no password" are reported with the database
// kind: they come from stored key material or the cipher, not from the input.
std::unexpected<AppError> sealing_failed(std::string text) { return fail(AppError::database(std::move(text))); }

// The held key for the stored salt, on a locked connection. None when no
// password is held.
std::optional<std::expected<FieldKey, std::string>> held_key(db::Connection& conn, const SessionKey& key) {
    if (!key.has_value()) return std::nullopt;
    auto salt = read_key_salt(conn);
    if (!salt) return std::expected<FieldKey, std::string>(std::unexpected(salt.error()));
    return key.field_key(*salt);
}

}  // namespace

EncryptionSettings load_encryption_settings(db::Database& db) {
    auto guard = db::lock_connection(db);
    auto row = guard->query_row(
        "SELECT encryption_enabled, algorithm, key_hash FROM encryption_settings WHERE id = 1",
        [](db::Stmt& st) -> DbResult<EncryptionSettings> {
            auto enabled = db::read_int64(st, 0);
            if (!enabled) return std::unexpected(enabled.error());
            auto algorithm = db::read_text(st, 1);
            if (!algorithm) return std::unexpected(algorithm.error());
            EncryptionSettings s;
            s.encryption_enabled = *enabled != 0;
            s.algorithm = std::move(*algorithm);
            s.has_key = !st.is_null(2);
            return s;
        });
    if (!row) return EncryptionSettings{};
    return std::move(*row);
}

std::expected<std::string, std::string> read_key_salt(db::Connection& conn) {
    auto salt = conn.query_row("SELECT key_salt FROM encryption_settings WHERE id = 1",
                               [](db::Stmt& st) { return db::read_text(st, 0); });
    if (!salt) return std::unexpected("Failed to get salt: " + salt.error().message);
    return std::move(*salt);
}

namespace {

// Salt read, key derivation and `use(key)` under one hold of the lock.
template <class Use>
std::expected<std::string, std::string> with_password_key(db::Database& db, std::string_view password, Use use) {
    auto guard = db::lock_connection(db);
    auto salt = read_key_salt(guard.conn());
    if (!salt) return std::unexpected(salt.error());
    auto key = derive_field_key(password, *salt);
    if (!key) return std::unexpected(key.error());
    return use(*key);
}

}  // namespace

std::expected<std::string, std::string> encrypt_with_password(db::Database& db, std::string_view password,
                                                              std::string_view plain) {
    return with_password_key(db, password, [&](const FieldKey& key) { return seal_with_key(key, plain); });
}

std::expected<std::string, std::string> decrypt_with_password(db::Database& db, std::string_view password,
                                                              std::string_view body) {
    return with_password_key(db, password, [&](const FieldKey& key) { return open_with_key(key, body); });
}

Result<std::string> encrypt_field(db::Database& db, const SessionKey& key, std::string_view plain) {
    if (plain.empty()) return std::string();
    // One hold of the lock from the settings read to the sealing, so that a
    // concurrent change of the settings or the salt cannot fall in between.
    auto guard = db::lock_connection(db);
    if (!load_encryption_settings(db).is_on()) return std::string(plain);

    auto field_key = held_key(guard.conn(), key);
    if (!field_key) {
        // Nothing can be opened without the password; a value of the sealed
        // form is what reading a sealed column handed out, so it goes back
        // as it is.
        if (has_sealed_prefix(plain) && looks_like_sealed_body(plain.substr(kSealedPrefix.size()))) {
            return std::string(plain);
        }
        return fail(AppError::validation(kEncryptionPasswordNeededText));
    }
    if (!*field_key) return sealing_failed(field_key->error());

    // Only a value that really opens counts as sealed already: a plain secret
    // that happens to begin with "ENC:" is sealed like any other.
    if (has_sealed_prefix(plain) && open_with_key(**field_key, plain.substr(kSealedPrefix.size()))) {
        return std::string(plain);
    }
    auto body = seal_with_key(**field_key, plain);
    if (!body) return sealing_failed(body.error());
    return std::string(kSealedPrefix) + *body;
}

std::string decrypt_field(db::Database& db, const SessionKey& key, std::string_view stored) {
    if (!has_sealed_prefix(stored)) return std::string(stored);
    auto guard = db::lock_connection(db);
    auto field_key = held_key(guard.conn(), key);
    if (!field_key || !*field_key) return std::string(stored);
    auto plain = open_with_key(**field_key, stored.substr(kSealedPrefix.size()));
    if (!plain) return std::string(stored);
    return std::move(*plain);
}

}  // namespace qv::crypto
