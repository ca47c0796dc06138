/*
 * Checks password hashing from both sides: what hash_password writes must have one fixed form with
 * a new salt, and check_password must work from whatever variant and parameters the stored string
 * names. Three outcomes are kept apart: a match, a mismatch, and an error for stored text that is
 * no PHC string.
 */
#include "services/auth/password_hash.hpp"

#include <argon2.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace qv::auth {
namespace {

TEST(PasswordHash, Argon2idPhcStringWithTheFixedParametersAndAFreshSalt) {
    auto a = hash_password("correct horse");
    auto b = hash_password("correct horse");
    ASSERT_TRUE(a && b);
    // 16-byte salt -> 22 unpadded base64 characters, 32-byte hash -> 43.
    const std::regex form(R"(\$argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})");
    EXPECT_TRUE(std::regex_match(*a, form)) << *a;
    EXPECT_NE(*a, *b);
    EXPECT_EQ(check_password("correct horse", *a), PasswordCheck::Match);
    EXPECT_EQ(check_password("correct horse", *b), PasswordCheck::Match);
    // One trailing space is enough for a mismatch, so the password must not be trimmed before
    // hashing.
    EXPECT_EQ(check_password("correct horse ", *a), PasswordCheck::Mismatch);
    EXPECT_EQ(check_password("", *a), PasswordCheck::Mismatch);
}

TEST(PasswordHash, ParametersAndAlgorithmComeFromTheStoredString) {
    // Hashes made elsewhere with other Argon2 variants and parameters verify.
    const char salt[] = "somesaltsomesalt";
    for (argon2_type type : {Argon2_i, Argon2_d, Argon2_id}) {
        char encoded[160] = {};
        // Three passes, 4096 KiB, two lanes and a 24-byte hash all differ from the parameters
        // hash_password writes, so a match requires reading them from the string. The raw hash
        // pointer is null because only the encoded form is wanted.
        ASSERT_EQ(argon2_hash(3, 4096, 2, "password", 8, salt, 16, nullptr, 24, encoded, sizeof encoded, type,
                              ARGON2_VERSION_13),
                  ARGON2_OK);
        EXPECT_EQ(check_password("password", encoded), PasswordCheck::Match) << encoded;
        EXPECT_EQ(check_password("Password", encoded), PasswordCheck::Mismatch) << encoded;
    }
}

TEST(PasswordHash, UnusableAndMalformedStoredHashes) {
    // Well-formed PHC strings the Argon2 verifier cannot use: a mismatch.
    for (const char* s : {"$scrypt$ln=15,r=8,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo",
                          "$argon2id$v=19$m=1,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaA",
                          "$argon2id$v=19$m=19456,t=2,p=1$c29tZXNhbHRzb21lc2FsdA", "$argon2id"}) {
        auto r = check_password("pw", s);
        // The result must hold a value here, because a mismatch is an answer and not a failure.
        ASSERT_TRUE(r) << s << ": " << r.error();
        EXPECT_EQ(*r, PasswordCheck::Mismatch) << s;
    }
    // No PHC string at all: the reason.
    for (const char* s : {"", "plain text", "$", "$Argon2id$v=19", "$argon2id$v=x$m=1$c2FsdA$aGFzaA",
                          "$argon2id$v=19$m=19456,t=2,p=1$sa lt$hash", "$argon2id$v=19$m=$c2FsdA$aGFzaA",
                          "$argon2id$$c2FsdA$aGFzaA", "$argon2id$v=19$m=1$a$b$c"}) {
        auto r = check_password("pw", s);
        EXPECT_FALSE(r) << "'" << s << "' was read as a PHC string";
    }
}

}  // namespace
}  // namespace qv::auth
