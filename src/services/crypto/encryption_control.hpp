// Turning the company's encryption of stored values on and off, changing its
// password and entering it for the run.
//
// State: row 1 of `encryption_settings` (off: encryption_enabled 0, key_salt
// and key_hash NULL; on: 1 and both set) and the program's SessionKey. Every
// change of the row also rewrites the protected values (protected_values.hpp)
// in the same transaction, so no value is ever left sealed under a key that
// can no longer be derived:
//   enable  seals every non-empty value under the new password and salt;
//   change  opens every "ENC:" value under the current key, seals it anew;
//   disable opens every "ENC:" value and stores it plain.
// A value that does not open under the current key refuses the whole change
// (kValueWontOpenText) and leaves rows, values and the session key as they
// were. The session key changes only after the transaction has committed.
//
// Each call holds the connection lock from the password check to the commit
// and costs a few Argon2id computations (19 MiB each), whatever the number of
// values. All failures are whole sentences for the user.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "json/declare.hpp"

namespace qv::db {
class Database;
}

namespace qv::crypto {

class SessionKey;

// The reply of the status command; keys in member order.
struct EncryptionStatus {
    bool enabled = false;                 // encryption_enabled is not 0
    std::string algorithm = "aes-256-gcm";
    bool key_set = false;                 // key_hash is not NULL
};
QV_JSON_RECORD_DECLARE(EncryptionStatus);

// Never fails: an unreadable row answers the defaults above.
EncryptionStatus encryption_status(db::Database& db);

// True when `password` matches the stored hash; otherwise, in this order:
// "Failed to get stored hash: {db}", "Encryption not enabled",
// "Failed to parse stored hash: {reason}", "Invalid password".
std::expected<bool, std::string> check_encryption_password(db::Database& db, std::string_view password);

// At least 8 characters (code points, not bytes). Refused while on.
std::expected<void, std::string> enable_encryption(db::Database& db, SessionKey& key, std::string_view password);
// Empties the session key.
std::expected<void, std::string> disable_encryption(db::Database& db, SessionKey& key, std::string_view password);
// The current password is checked before the new one's length.
std::expected<void, std::string> change_encryption_password(db::Database& db, SessionKey& key,
                                                            std::string_view current_password,
                                                            std::string_view new_password);
// Holds the password for the run; answers true or fails, never false.
std::expected<bool, std::string> verify_encryption_password(db::Database& db, SessionKey& key,
                                                            std::string_view password);

// "A stored value ({table}.{column}, row {id}) can't be opened with this
// password, so nothing was changed."
std::string value_wont_open_text(std::string_view table, std::string_view column, std::int64_t id);

extern const char* const kEncryptionAlreadyOnText;

}  // namespace qv::crypto
