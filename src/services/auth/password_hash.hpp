// Password hashes as PHC strings: Argon2id, version 19, 19456 KiB of memory,
// 2 passes, 1 lane, a 32-byte output and a fresh 16-byte random salt, e.g.
//   $argon2id$v=19$m=19456,t=2,p=1$<salt, base64 unpadded>$<hash, base64 unpadded>
// One form for every password the program keeps (the app password and the
// company users' sign-in passwords). Hashing takes a few tens of
// milliseconds and about 19 MiB; call it outside the connection lock.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace qv::auth {

// The PHC string of `password`. Fails (with the library's or the random
// source's text) only when no salt can be drawn or the library refuses.
std::expected<std::string, std::string> hash_password(std::string_view password);

// The same PHC string over a salt the caller drew (for a salt that must also
// be kept elsewhere, as the encryption settings do). `salt` must be 8 bytes
// or more; fails with the library's text.
std::expected<std::string, std::string> hash_password_with_salt(std::string_view password,
                                                                std::span<const std::uint8_t> salt);

enum class PasswordCheck {
    Match,
    Mismatch,  // a wrong password, or a stored hash the Argon2 verifier cannot use
               // (another algorithm, parameters it rejects)
};

// Checks `password` against a stored PHC string, taking the algorithm, the
// parameters and the salt from the string. Fails with the reason when
// `stored` is not a PHC string at all (e.g. "missing algorithm identifier").
std::expected<PasswordCheck, std::string> check_password(std::string_view password, std::string_view stored);

}  // namespace qv::auth
