/*
 * Makes and checks Argon2 password hashes kept as PHC text. hash_password draws a fresh salt and
 * hands it to hash_password_with_salt, whose result carries the costs and the salt, so
 * check_password needs only that text and the password. Checking runs phc_algorithm first, which
 * keeps malformed text (an error) apart from well-formed text that does not match.
 */
#include "services/auth/password_hash.hpp"

#include <argon2.h>
#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <vector>

#include "util/random_bytes.hpp"

namespace qv::auth {

namespace {

// In KiB, so 19 MiB. These costs shape new hashes only: verification takes them from the stored
// text, so hashes made with other values still verify after a change here.
constexpr std::uint32_t kMemoryKiB = 19456;
constexpr std::uint32_t kPasses = 2;
constexpr std::uint32_t kLanes = 1;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

bool is_id_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }
bool is_b64_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '.' || c == '-';
}
bool is_param_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }
// A pair is split at its first '=', so a value may itself contain one: "a=b=c" is the name "a"
// with the value "b=c".
bool is_param_value_char(char c) { return is_b64_char(c) || c == '='; }

// The algorithm identifier of a PHC string
// ($id[$v=version][$param=value(,param=value)*][$salt[$hash]]), or why the
// text is not one.
std::expected<std::string_view, std::string> phc_algorithm(std::string_view s) {
    if (s.empty() || s.front() != '$') return std::unexpected(std::string("missing algorithm identifier"));
    std::vector<std::string_view> parts;
    // Starts past the leading '$'. "$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaA" gives five
    // parts, and a trailing '$' gives an empty last part, which the final loop refuses.
    std::size_t start = 1;
    for (;;) {
        const std::size_t next = s.find('$', start);
        parts.push_back(s.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos) break;
        start = next + 1;
    }
    const std::string_view id = parts.front();
    if (id.empty()) return std::unexpected(std::string("missing algorithm identifier"));
    if (id.size() > 32) return std::unexpected(std::string("algorithm identifier too long"));
    for (char c : id) {
        if (!is_id_char(c)) return std::unexpected(std::string("invalid algorithm identifier"));
    }
    // i moves past each optional field that is present, so order matters: a "v=" field after the
    // parameters is read as a salt and refused for its '='.
    std::size_t i = 1;
    if (i < parts.size() && parts[i].starts_with("v=")) {
        const std::string_view v = parts[i].substr(2);
        if (v.empty()) return std::unexpected(std::string("invalid version"));
        for (char c : v) {
            if (c < '0' || c > '9') return std::unexpected(std::string("invalid version"));
        }
        ++i;
    }
    // An '=' is what tells parameters from a salt, since is_b64_char does not accept it.
    if (i < parts.size() && parts[i].find('=') != std::string_view::npos) {
        std::string_view params = parts[i];
        while (!params.empty()) {
            const std::size_t comma = params.find(',');
            const std::string_view pair = params.substr(0, comma);
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos || eq == 0 || eq + 1 == pair.size()) {
                return std::unexpected(std::string("invalid parameter"));
            }
            for (char c : pair.substr(0, eq)) {
                if (!is_param_name_char(c)) return std::unexpected(std::string("invalid parameter name"));
            }
            for (char c : pair.substr(eq + 1)) {
                if (!is_param_value_char(c)) return std::unexpected(std::string("invalid parameter value"));
            }
            if (comma == std::string_view::npos) break;
            params.remove_prefix(comma + 1);
        }
        ++i;
    }
    // Only a salt and a hash may remain. Neither is required, so "$argon2id" alone passes here and
    // becomes a Mismatch in check_password. i never exceeds parts.size(), so the subtraction
    // cannot wrap.
    if (parts.size() - i > 2) return std::unexpected(std::string("too many fields"));
    for (; i < parts.size(); ++i) {
        if (parts[i].empty()) return std::unexpected(std::string("empty field"));
        for (char c : parts[i]) {
            if (!is_b64_char(c)) return std::unexpected(std::string("invalid base64 encoding"));
        }
    }
    // The view points into the caller's text and is valid only as long as that text is.
    return id;
}

}  // namespace

std::expected<std::string, std::string> hash_password_with_salt(std::string_view password,
                                                                std::span<const std::uint8_t> salt) {
    // argon2_encodedlen counts the terminating NUL too, so the buffer holds the whole encoded
    // string.
    std::string encoded(argon2_encodedlen(kPasses, kMemoryKiB, kLanes, static_cast<std::uint32_t>(salt.size()),
                                          kHashBytes, Argon2_id),
                        '\0');
    const int rc = argon2id_hash_encoded(kPasses, kMemoryKiB, kLanes, password.data(), password.size(), salt.data(),
                                         salt.size(), kHashBytes, encoded.data(), encoded.size());
    if (rc != ARGON2_OK) return std::unexpected(std::string(argon2_error_message(rc)));
    // Without the cut, any unused bytes and the terminator would stay part of the returned string.
    encoded.resize(encoded.find('\0'));  // the library writes a terminated string into the buffer
    return encoded;
}

std::expected<std::string, std::string> hash_password(std::string_view password) {
    std::array<unsigned char, kSaltBytes> salt{};
    // When no random bytes can be had, no hash is made, rather than one with the all-zero salt.
    if (auto drawn = util::random_bytes(salt.data(), salt.size()); !drawn) return std::unexpected(drawn.error());
    auto encoded = hash_password_with_salt(password, salt);
    // Runs whether or not hashing succeeded, as the result is returned only afterwards.
    OPENSSL_cleanse(salt.data(), salt.size());
    return encoded;
}

std::expected<PasswordCheck, std::string> check_password(std::string_view password, std::string_view stored) {
    auto id = phc_algorithm(stored);
    if (!id) return std::unexpected(id.error());
    argon2_type type;
    // The type must be passed to argon2_verify, so it is taken from the identifier. Another
    // well-formed PHC text, such as one starting "$scrypt$", is a Mismatch and not an error.
    if (*id == "argon2id") type = Argon2_id;
    else if (*id == "argon2i") type = Argon2_i;
    else if (*id == "argon2d") type = Argon2_d;
    else return PasswordCheck::Mismatch;
    // argon2_verify needs a terminated string.
    const std::string encoded(stored);
    // Recomputes the hash with the costs and salt in the text. Any failure code, such as
    // undecodable fields or too little memory, also ends as Mismatch.
    const int rc = argon2_verify(encoded.c_str(), password.data(), password.size(), type);
    return rc == ARGON2_OK ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

}  // namespace qv::auth
