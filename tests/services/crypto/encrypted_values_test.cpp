/*
 * Checks how single field values are sealed and opened with the password held in a SessionKey.
 * encrypt_field and decrypt_field read the encryption settings from the company database, so tests
 * change that row with SQL to reach each state. Sealed text starts with "ENC:", and a field that
 * can't be opened reads back exactly as stored. The last tests cover how often a key is derived,
 * sharing one SessionKey between threads, and the SessionKey's own states.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/session_key.hpp"
#include "support/company_db.hpp"

namespace {

using namespace qv::crypto;

class EncryptedValues : public ::testing::Test {
protected:
    // Turns encryption on by writing the settings row directly; no password is checked and no
    // stored value is rewritten. The hash only has to be present here, so a test can hold any
    // password in key, even one that never matched it.
    void turn_on() {
        company.exec(
            "UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
            "key_hash = '$argon2id$stand-in' WHERE id = 1");
    }
    // On failure this records the error and returns an empty string, so the calling test goes on.
    // The recorded failure still counts even where the caller expects "".
    std::string seal(const std::string& plain) {
        auto r = encrypt_field(company.db(), key, plain);
        EXPECT_TRUE(r) << (r ? "" : qv::format_app_error(r.error()));
        return r ? *r : std::string();
    }

    qv::test::CompanyDb company;
    SessionKey key;
};

TEST_F(EncryptedValues, EncryptionOffStoresAndReadsPlainText) {
    key.set("correct horse");
    EXPECT_EQ(seal("123-45-6789"), "123-45-6789");
    // With encryption off the prefix has no meaning, and such text is stored like any other.
    EXPECT_EQ(seal("ENC:looks sealed"), "ENC:looks sealed");
    EXPECT_FALSE(load_encryption_settings(company.db()).is_on());

    // Enabled without a stored password check does not count as on.
    company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA'");
    EXPECT_EQ(seal("123-45-6789"), "123-45-6789");
}

TEST_F(EncryptedValues, SealsWithTheHeldPasswordAndOpensAgain) {
    turn_on();
    key.set("correct horse");
    const std::string a = seal("123-45-6789");
    const std::string b = seal("123-45-6789");
    ASSERT_TRUE(a.starts_with("ENC:"));
    // Sealing the same text twice gives different results, so sealed columns can't be compared for
    // equality to find equal values.
    EXPECT_NE(a, b);
    EXPECT_EQ(decrypt_field(company.db(), key, a), "123-45-6789");
    EXPECT_EQ(decrypt_field(company.db(), key, b), "123-45-6789");
    EXPECT_EQ(seal(""), "");
    EXPECT_EQ(decrypt_field(company.db(), key, ""), "");
    // Text without the prefix is returned untouched, which keeps values readable that were stored
    // before encryption was turned on.
    EXPECT_EQ(decrypt_field(company.db(), key, "stored before encryption"), "stored before encryption");

    // The body alone opens through the password functions too.
    auto opened = decrypt_with_password(company.db(), "correct horse", a.substr(4));
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, "123-45-6789");
    auto body = encrypt_with_password(company.db(), "correct horse", "pw");
    ASSERT_TRUE(body);
    // The password functions work on the body without its four-character prefix. That is why
    // substr(4) removes it above and it is put back here for decrypt_field.
    EXPECT_EQ(decrypt_field(company.db(), key, "ENC:" + *body), "pw");
}

TEST_F(EncryptedValues, OnlyAValueThatOpensCountsAsSealedAlready) {
    turn_on();
    key.set("correct horse");
    const std::string sealed = seal("s3cret");
    EXPECT_EQ(seal(sealed), sealed) << "a sealed value is never sealed twice";

    // Plain secrets that merely begin with the prefix are sealed.
    for (std::string plain : {std::string("ENC:"), std::string("ENC:hunter2"), std::string("ENC:") + sealed.substr(4, 40)}) {
        // The third value is a real sealed one cut to the first 40 characters of its body, so it
        // looks right but no longer opens. A complete one would come back unchanged and fail the
        // next check.
        const std::string stored = seal(plain);
        EXPECT_NE(stored, plain);
        EXPECT_EQ(decrypt_field(company.db(), key, stored), plain);
    }

    // Sealed under another password: it does not open here, so it is sealed
    // again rather than passed through unchecked.
    auto foreign = encrypt_with_password(company.db(), "other horse", "x");
    ASSERT_TRUE(foreign);
    EXPECT_NE(seal("ENC:" + *foreign), "ENC:" + *foreign);
}

TEST_F(EncryptedValues, WrongPasswordOrDamagedValueReadsBackAsStored) {
    turn_on();
    key.set("correct horse");
    const std::string sealed = seal("s3cret");

    SessionKey wrong;
    wrong.set("wrong horse");
    // The two readers differ on failure: decrypt_field hands back the stored text and reports
    // nothing, while decrypt_with_password returns an error. Code that must know whether a value
    // opened can't learn it from decrypt_field alone.
    EXPECT_EQ(decrypt_field(company.db(), wrong, sealed), sealed);
    auto r = decrypt_with_password(company.db(), "wrong horse", sealed.substr(4));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Decryption failed - invalid password or corrupted data");

    EXPECT_EQ(decrypt_field(company.db(), key, "ENC:not base64!"), "ENC:not base64!");
    auto bad = decrypt_with_password(company.db(), "correct horse", "not base64!");
    ASSERT_FALSE(bad);
    // The offset counts from zero: in "not base64!" the space, character code 32, is at index 3.
    EXPECT_EQ(bad.error(), "Invalid ciphertext format: Invalid symbol 32, offset 3.");
    EXPECT_EQ(decrypt_field(company.db(), key, "ENC:"), "ENC:");

    SessionKey none;
    // An empty key behaves like a wrong one here: the caller gets the sealed text back.
    EXPECT_EQ(decrypt_field(company.db(), none, sealed), sealed);
}

TEST_F(EncryptedValues, WithoutAPasswordNothingNewIsStored) {
    turn_on();
    key.set("correct horse");
    const std::string sealed = seal("s3cret");

    SessionKey none;
    // With encryption on, a missing password is an error; the value is never stored plain as a
    // fallback.
    auto r = encrypt_field(company.db(), none, "new secret");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), qv::AppError::Kind::Validation);
    EXPECT_EQ(r.error().message(), kEncryptionPasswordNeededText);
    // Without a password nothing can be opened, so only the form of a value can be judged. These
    // two have the prefix but not the form of a sealed value, so they are refused like plain text.
    for (std::string plain : {std::string("ENC:hunter2"), std::string("ENC:")}) {
        EXPECT_FALSE(encrypt_field(company.db(), none, plain)) << plain;
    }
    // A sealed value read back while locked can be saved back unchanged.
    auto same = encrypt_field(company.db(), none, sealed);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, sealed);
    // An empty value needs no password, since it is stored empty in any case.
    EXPECT_EQ(*encrypt_field(company.db(), none, ""), "");
}

TEST_F(EncryptedValues, RefusedSealLeavesTheStoredValue) {
    turn_on();
    company.exec("CREATE TABLE vault (id INTEGER PRIMARY KEY, secret TEXT); INSERT INTO vault VALUES (1, 'ENC:old')");
    SessionKey none;
    // A save as every caller writes it: seal first, write only on success.
    auto save = [&](const std::string& value) {
        return qv::db::with_transaction(company.db(), [&](qv::db::Connection& c) -> qv::Status {
            auto stored = encrypt_field(company.db(), none, value);
            // Leaving here keeps the UPDATE from running. Writing first and sealing afterwards
            // would lose the old secret whenever sealing is refused.
            if (!stored) return qv::fail(stored.error());
            if (auto w = c.execute("UPDATE vault SET secret = ?1 WHERE id = 1", *stored); !w) {
                return qv::fail(qv::AppError::from_sqlite(w.error()));
            }
            return {};
        });
    };
    ASSERT_FALSE(save("new plain secret"));
    auto g = qv::db::lock_connection(company.db());
    auto v = g->query_row("SELECT secret FROM vault WHERE id = 1", [](qv::db::Stmt& st) { return st.get_text(0); });
    ASSERT_TRUE(v);
    // 'ENC:old' is just a marker that is never opened; what matters is that it is still there.
    EXPECT_EQ(*v, "ENC:old");
}

TEST_F(EncryptedValues, SaltProblemsGiveTheirTexts) {
    // The hash is set so that encryption counts as on. Otherwise encrypt_field would store plain
    // text and never come to the NULL salt.
    company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_hash = 'h', key_salt = NULL");
    key.set("correct horse");
    auto r = encrypt_with_password(company.db(), "correct horse", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Failed to get salt: Invalid column type Null at index: 0, name: key_salt");
    auto f = encrypt_field(company.db(), key, "x");
    ASSERT_FALSE(f);
    // The field function reports the same text as the password function, wrapped as a database
    // error.
    EXPECT_EQ(qv::format_app_error(f.error()),
              "Database error: Failed to get salt: Invalid column type Null at index: 0, name: key_salt");

    company.exec("UPDATE encryption_settings SET key_salt = 'short'");
    auto d = decrypt_with_password(company.db(), "correct horse", "AAAA");
    ASSERT_FALSE(d);
    // Argon2 needs a salt of at least 8 bytes and 'short' has 5. The ciphertext "AAAA" is valid
    // Base64, so its format isn't what fails.
    EXPECT_EQ(d.error(), "Failed to derive key: Salt is too short");

    company.exec("DELETE FROM encryption_settings");
    auto gone = encrypt_with_password(company.db(), "correct horse", "x");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "Failed to get salt: Query returned no rows");
}

TEST_F(EncryptedValues, MissingSettingsRowMeansPlainStorage) {
    key.set("correct horse");
    turn_on();
    // Sealed before the row is deleted, because afterwards seal would return the plain text.
    const std::string sealed = seal("s3cret");
    company.exec("DELETE FROM encryption_settings");
    const EncryptionSettings s = load_encryption_settings(company.db());
    EXPECT_EQ(s.algorithm, "aes-256-gcm");
    EXPECT_FALSE(s.encryption_enabled);
    EXPECT_FALSE(s.has_key);
    EXPECT_EQ(seal("plain"), "plain");
    // With the row gone there is no salt to derive from, so even the right password leaves the
    // value sealed.
    EXPECT_EQ(decrypt_field(company.db(), key, sealed), sealed);
}

TEST_F(EncryptedValues, UnreadableSettingsCountAsOff) {
    company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_hash = 'h', algorithm = NULL");
    // One NULL column makes the whole row unreadable, and that counts as off although the flag and
    // the hash are both set. Each update repairs the previous NULL, so just one column is at fault
    // at a time.
    EXPECT_FALSE(load_encryption_settings(company.db()).is_on());
    company.exec("UPDATE encryption_settings SET algorithm = 'aes-256-gcm', encryption_enabled = NULL");
    EXPECT_FALSE(load_encryption_settings(company.db()).is_on());
    company.exec("UPDATE encryption_settings SET encryption_enabled = 2");
    const EncryptionSettings s = load_encryption_settings(company.db());
    // A flag of 2 reads as true, so it isn't compared with 1.
    EXPECT_TRUE(s.encryption_enabled);
    EXPECT_TRUE(s.has_key);
}

TEST_F(EncryptedValues, KeyIsDerivedOncePerPasswordAndSalt) {
    turn_on();
    key.set("correct horse");
    std::vector<std::string> stored;
    for (int i = 0; i < 20; ++i) stored.push_back(seal("ssn-" + std::to_string(i)));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(decrypt_field(company.db(), key, stored[i]), "ssn-" + std::to_string(i));
    // Twenty seals and twenty opens share one derived key. Derivation is slow by design, so doing
    // it for each field would make reading a table costly.
    EXPECT_EQ(key.derivation_count(), 1u);

    // A new salt (password changed on disk) or a new password derives anew,
    // and the old key no longer opens anything.
    company.exec("UPDATE encryption_settings SET key_salt = 'b3RoZXJzYWx0b3RoZXJzYQ'");
    // The salt is read again on each call, so a change in the database takes effect without
    // setting the password again.
    EXPECT_EQ(decrypt_field(company.db(), key, stored[0]), stored[0]);
    EXPECT_EQ(key.derivation_count(), 2u);
    company.exec("UPDATE encryption_settings SET key_salt = 'c2FsdHNhbHRzYWx0c2FsdA'");
    key.set("wrong horse");
    EXPECT_EQ(decrypt_field(company.db(), key, stored[0]), stored[0]);
    key.set("correct horse");
    EXPECT_EQ(decrypt_field(company.db(), key, stored[0]), "ssn-0");
    // Going back to an earlier password derives again, since set() drops the derived key. The
    // count runs: 1 for the first use, 2 for the new salt, 3 for "wrong horse", 4 for "correct
    // horse" once more.
    EXPECT_EQ(key.derivation_count(), 4u);
}

TEST_F(EncryptedValues, ThreadsShareOneSessionKey) {
    turn_on();
    key.set("correct horse");
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the totals are read after the joins, so the
    // counters need no lock.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string plain = "t" + std::to_string(t) + "-" + std::to_string(i);
                auto s = encrypt_field(company.db(), key, plain);
                if (s && decrypt_field(company.db(), key, *s) == plain) ++good[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(good[t], 10);
    // Threads that start together may each derive the key before one of them has stored it, so up
    // to one derivation per thread is accepted.
    EXPECT_LE(key.derivation_count(), 4u);
}

TEST(SessionKeyState, HoldsReplacesAndClears) {
    SessionKey k;
    EXPECT_FALSE(held_encryption_password(k));
    // Without a password there is nothing to derive from, so a salt alone gives no key.
    EXPECT_FALSE(k.field_key("c2FsdHNhbHRzYWx0c2FsdA"));
    store_session_key(k, "one");
    EXPECT_EQ(held_encryption_password(k), "one");
    store_session_key(k, "two");
    EXPECT_EQ(held_encryption_password(k), "two");
    k.clear();
    EXPECT_FALSE(k.has_value());
}

}  // namespace
