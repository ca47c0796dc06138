// Encrypted stored values: the company's secrets and sensitive numbers kept
// sealed ("ENC:" + Base64 body, see sealed_value.hpp) while the company's
// encryption is on. The key comes from the encryption password held for this
// run (SessionKey) and the `key_salt` of `encryption_settings` row 1, whose
// text is used as the salt bytes exactly as stored.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::crypto {

class SessionKey;

struct EncryptionSettings {
    std::string algorithm = "aes-256-gcm";
    bool encryption_enabled = false;  // encryption_enabled is not 0
    bool has_key = false;             // key_hash is not NULL

    // Values are sealed only while both hold.
    bool is_on() const { return encryption_enabled && has_key; }
};

// Row 1 of encryption_settings. A missing row or a column that cannot be read
// gives the defaults (encryption off). Never fails.
EncryptionSettings load_encryption_settings(db::Database& db);

// The stored salt, read on an already locked connection. Failure (no row, a
// NULL salt, a database error): "Failed to get salt: {database text}".
std::expected<std::string, std::string> read_key_salt(db::Connection& conn);

// Seals `plain` with a key derived from `password` and the stored salt; the
// Base64 body without "ENC:". Derives the key on every call (meant for the
// one-off commands that take a password); error texts are those of
// read_key_salt, derive_field_key and seal_with_key.
std::expected<std::string, std::string> encrypt_with_password(db::Database& db, std::string_view password,
                                                              std::string_view plain);

// Opens a Base64 body (the stored text after "ENC:"); error texts are those
// of read_key_salt, derive_field_key and open_with_key.
std::expected<std::string, std::string> decrypt_with_password(db::Database& db, std::string_view password,
                                                              std::string_view body);

// The text to store for a sensitive column:
// - the empty text stays empty; with encryption off the text is unchanged;
// - with encryption on and a password held: a text that is already a sealed
//   value that opens under the held key is kept; any other text is sealed;
// - with encryption on and no password held: a text of the sealed form (what
//   decrypt_field hands back for a value it cannot open) is kept, and any
//   other text fails with a validation error asking for the password;
// - a sealing failure is a database-kind error carrying the sealing text.
// On failure nothing may be stored: callers abandon their save.
Result<std::string> encrypt_field(db::Database& db, const SessionKey& key, std::string_view plain);

// The text to show for a stored value: a sealed value opened with the held
// key; the stored text unchanged when it is not sealed, when no password is
// held, or when it cannot be opened. Never fails.
std::string decrypt_field(db::Database& db, const SessionKey& key, std::string_view stored);

// The validation message of encrypt_field when no password is held.
extern const char* const kEncryptionPasswordNeededText;

}  // namespace qv::crypto
