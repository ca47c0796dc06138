/*
 * Derives a key from a password and a fixed salt, seals text under it, opens the result again and
 * compares what comes back. A sealed body is base64 text over a nonce, the ciphertext and a tag,
 * and the failure tests damage one of these layers at a time to see which error text comes out.
 * The tests share nothing but the constant salt, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <argon2.h>

#include <cstring>
#include <set>
#include <string>

#include "services/crypto/field_key.hpp"
#include "services/crypto/sealed_value.hpp"
#include "util/base64.hpp"

namespace {

using namespace qv::crypto;

const char* const kSalt = "c2FsdHNhbHRzYWx0c2FsdA";  // 22 characters, as the company file keeps it

// EXPECT_TRUE records a failed derivation but doesn't stop the test, so an empty key is returned
// rather than reading a result that holds no value.
FieldKey key_for(const char* password) {
    auto k = derive_field_key(password, kSalt);
    EXPECT_TRUE(k) << k.error();
    return k ? *k : FieldKey{};
}

TEST(FieldKey, DerivesArgon2idWithTheCompanyParameters) {
    auto key = derive_field_key("correct horse", kSalt);
    ASSERT_TRUE(key) << key.error();
    // The same derivation through Argon2's plain interface: 2 passes,
    // 19456 KiB, 1 lane, version 0x13, 32 bytes.
    std::uint8_t expected[32];
    // The salt goes in as its 22 text characters, not as bytes decoded from them, so the two keys
    // match only if derive_field_key does the same.
    ASSERT_EQ(argon2id_hash_raw(2, 19456, 1, "correct horse", 13, kSalt, 22, expected, 32), ARGON2_OK);
    EXPECT_EQ(0, std::memcmp(key->bytes.data(), expected, 32));

    auto other_salt = derive_field_key("correct horse", "c2FsdHNhbHRzYWx0c2FsdB");
    ASSERT_TRUE(other_salt);
    EXPECT_NE(other_salt->bytes, key->bytes);
}

TEST(FieldKey, ShortSaltIsRefusedWithArgonsReason) {
    // Argon2 takes no salt under 8 bytes, and this one has 5.
    auto key = derive_field_key("pw", "short");
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error(), "Failed to derive key: Salt is too short");
}

TEST(SealedValue, RoundTripsAndEverySealIsFresh) {
    const FieldKey key = key_for("correct horse");
    for (std::string plain : {std::string(), std::string("123-45-6789"), std::string("caf\xC3\xA9 \xE2\x82\xAC"),
                              std::string(1000, 'x')}) {
        std::set<std::string> seen;
        for (int i = 0; i < 3; ++i) {
            // Nonce and tag add 12 + 16 = 28 bytes before base64: an empty text gives 4 * (30 / 3)
            // = 40 characters, the 11-byte number 4 * (41 / 3) = 52.
            auto body = seal_with_key(key, plain);
            ASSERT_TRUE(body) << body.error();
            // 4 + 4 * ceil((28 + n) / 3) once "ENC:" is put in front.
            EXPECT_EQ(body->size() + 4, 4 + 4 * ((28 + plain.size() + 2) / 3));
            EXPECT_TRUE(looks_like_sealed_body(*body));
            auto back = open_with_key(key, *body);
            ASSERT_TRUE(back) << back.error();
            EXPECT_EQ(*back, plain);
            seen.insert(*body);
        }
        EXPECT_EQ(seen.size(), 3u) << "nonce reused for " << plain;
    }
}

TEST(SealedValue, OpeningFailuresGiveTheirOwnTexts) {
    const FieldKey key = key_for("correct horse");
    auto body = seal_with_key(key, "secret");
    ASSERT_TRUE(body);

    const std::string failed = "Decryption failed - invalid password or corrupted data";
    auto wrong = open_with_key(key_for("wrong horse"), *body);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), failed);

    // Every single altered byte (nonce, ciphertext, tag) is caught.
    auto raw = *qv::util::base64_decode(*body);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        auto altered = raw;
        // The bit is flipped in the decoded bytes, so the base64 stays valid and the refusal has
        // to come from the tag.
        altered[i] ^= 0x01;
        auto r = open_with_key(key, qv::util::base64_encode(altered));
        ASSERT_FALSE(r) << "byte " << i;
        EXPECT_EQ(r.error(), failed);
    }

    // Decoding comes first, then the length, then the tag. "Too short" means shorter than the
    // 12-byte nonce, so 27 bytes get as far as the tag check. Cutting four characters removes one
    // whole base64 group, so the rest still decodes.
    const std::pair<std::string, std::string> cases[] = {
        {"not base64!", "Invalid ciphertext format: Invalid symbol 32, offset 3."},
        {"", "Invalid ciphertext: too short"},
        {qv::util::base64_encode(std::vector<std::uint8_t>(11, 7)), "Invalid ciphertext: too short"},
        {qv::util::base64_encode(std::vector<std::uint8_t>(27, 7)), failed},  // nonce but no whole tag
        {body->substr(0, body->size() - 4), failed},                           // cut short
    };
    for (const auto& [text, message] : cases) {
        auto r = open_with_key(key, text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), message) << text;
    }
}

TEST(SealedValue, OpenedBytesMustBeUtf8) {
    const FieldKey key = key_for("correct horse");
    // Sealing takes any bytes; the UTF-8 check comes on opening, and index 2 is the byte after
    // "ok".
    auto body = seal_with_key(key, "ok\xff");
    ASSERT_TRUE(body);
    auto r = open_with_key(key, *body);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Invalid UTF-8 in decrypted data: invalid utf-8 sequence of 1 bytes from index 2");
}

}  // namespace
