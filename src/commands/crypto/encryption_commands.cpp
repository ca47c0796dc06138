// The seven encryption commands. Failures are the services' sentences,
// unchanged; `encrypt_value` / `decrypt_value` take and answer the bare
// Base64 body (no "ENC:" prefix) and work whenever a salt is stored, without
// checking the password against the stored hash.
#include <expected>
#include <string>

#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/encryption_control.hpp"

namespace qv::commands::encryption_detail {

namespace {

using Failable = std::expected<void, std::string>;
using TextReply = std::expected<std::string, std::string>;

// Needs neither password nor session key and has no error channel, so it can be asked at any time.
crypto::EncryptionStatus get_encryption_status(db::Database& db) { return crypto::encryption_status(db); }

// The session key is a non-const reference, so the service can change the session's key together
// with the stored state. Disabling, changing and verifying take it the same way.
Failable enable_encryption(db::Database& db, net::SessionKey& key, lib::Arg<"password", std::string> password) {
    return crypto::enable_encryption(db, key, *password);
}

Failable disable_encryption(db::Database& db, net::SessionKey& key, lib::Arg<"password", std::string> password) {
    return crypto::disable_encryption(db, key, *password);
}

// Both passwords are plain strings, so swapping them would still compile; the service expects the
// current one first, then the new one.
Failable change_encryption_password(db::Database& db, net::SessionKey& key,
                                    lib::Arg<"currentPassword", std::string> current,
                                    lib::Arg<"newPassword", std::string> next) {
    return crypto::change_encryption_password(db, key, *current, *next);
}

// The bool answers the question and the error string reports a check that could not be made, so a
// caller must look at both.
std::expected<bool, std::string> verify_encryption_password(db::Database& db, net::SessionKey& key,
                                                            lib::Arg<"password", std::string> password) {
    return crypto::verify_encryption_password(db, key, *password);
}

// Takes no session key: the password sent with the call is the one used, whatever the session
// holds. decrypt_value therefore needs that same password to get the text back.
TextReply encrypt_value(db::Database& db, lib::Arg<"password", std::string> password,
                        lib::Arg<"plaintext", std::string> plaintext) {
    return crypto::encrypt_with_password(db, *password, *plaintext);
}

TextReply decrypt_value(db::Database& db, lib::Arg<"password", std::string> password,
                        lib::Arg<"ciphertext", std::string> ciphertext) {
    return crypto::decrypt_with_password(db, *password, *ciphertext);
}

}  // namespace

}  // namespace qv::commands::encryption_detail

namespace qv::commands {

// This function sits in qv::commands while the handlers are in encryption_detail, hence the
// using-directive; keeping it inside the body stops those names from spreading to the rest of the
// namespace.
void register_encryption_commands(lib::CommandRegistry& r) {
    using namespace encryption_detail;
    lib::add_command(r, "get_encryption_status", &get_encryption_status);
    lib::add_command(r, "enable_encryption", &enable_encryption);
    lib::add_command(r, "disable_encryption", &disable_encryption);
    lib::add_command(r, "change_encryption_password", &change_encryption_password);
    lib::add_command(r, "verify_encryption_password", &verify_encryption_password);
    lib::add_command(r, "encrypt_value", &encrypt_value);
    lib::add_command(r, "decrypt_value", &decrypt_value);
}

}  // namespace qv::commands
