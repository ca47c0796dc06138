/*
 * Checks that turning encryption on, changing its password and turning it off never loses a
 * protected value. The fixture plants a plain value in each protected column and keeps them as
 * originals; after each step the stored text is read again and opened with a key derived apart
 * from the SessionKey. Failure tests compare a digest of the tables before and after, because a
 * refused or broken-off change must leave everything as it was. The rest checks the audit trail
 * and the stored form of salt and hash.
 */
#include "services/crypto/encryption_control.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/field_key.hpp"
#include "services/crypto/protected_values.hpp"
#include "services/crypto/sealed_value.hpp"
#include "services/crypto/session_key.hpp"
#include "support/company_db.hpp"
#include "support/schema_fixture.hpp"
#include "support/table_digest.hpp"

namespace {

using namespace qv;
using namespace qv::crypto;

// (table.column, row id) -> stored text
using ProtectedSnapshot = std::map<std::pair<std::string, std::int64_t>, std::string>;

class EncryptionNoLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        company.exec(
            "UPDATE email_settings SET smtp_password = 'smtp-secret-1' WHERE id = 1;"
            "UPDATE payment_settings SET stripe_secret_key = 'sk_live_secret_2', "
            "  stripe_webhook_secret = 'whsec_secret_3' WHERE id = 1;"
            "UPDATE simplefin_connection SET access_url = 'https://user:pw@bridge.example/secret-4' WHERE id = 1;"
            "INSERT INTO qbwc_connections (app_name, app_url, username, password) "
            "  VALUES ('Shop', 'https://shop.example', 'sync', 'qbwc-secret-5');"
            "INSERT INTO employees (id, first_name, last_name, pay_rate, ssn_encrypted, bank_routing_number, "
            "  bank_account_number) VALUES (1, 'Ann', 'A', 1, '111-22-3333', '011000015', '99990001');"
            "INSERT INTO employees (id, first_name, last_name, pay_rate, ssn_encrypted, bank_routing_number, "
            "  bank_account_number) VALUES (2, 'Bob', 'B', 1, '444-55-6666', '021000021', '99990002');"
            "INSERT OR IGNORE INTO direct_deposit_settings (id) VALUES (1);"
            "UPDATE direct_deposit_settings SET offset_account = 'offset-secret-6' WHERE id = 1;");
        originals = snapshot();
        // Five settings and connection values, three columns for each of two employees, and the
        // offset account: 5 + 6 + 1 = 12. When a protected column is added, plant a value for it
        // above and raise this count, or the tests won't exercise it.
        ASSERT_EQ(originals.size(), 12u) << "a value in every protected column";
    }

    // Reads the protected columns as stored, without decrypting. Empty values are left out, and so
    // are NULLs, because NULL <> '' isn't true in SQL. Keys join column and row id, so two
    // snapshots compare equal whatever order the rows came in.
    ProtectedSnapshot snapshot() {
        ProtectedSnapshot out;
        auto g = db::lock_connection(company.db());
        for (const auto& pc : kProtectedColumns) {
            // Identifiers can't be bound as parameters, so they are joined into the text; they
            // come from the fixed kProtectedColumns list.
            const std::string sql = "SELECT id, " + std::string(pc.column) + " FROM " + std::string(pc.table) +
                                    " WHERE " + std::string(pc.column) + " <> ''";
            auto rows = g->query_all(sql, [](db::Stmt& st) {
                return std::make_pair(st.get_int64(0), st.get_text(1));
            });
            EXPECT_TRUE(rows) << sql;
            if (!rows) continue;
            for (auto& [id, text] : *rows)
                out[{std::string(pc.table) + "." + std::string(pc.column), id}] = std::move(text);
        }
        return out;
    }

    // Derives a key from the password and the salt stored at this moment, without touching the
    // SessionKey or its derivation count. Call it after the step under test, since a key made with
    // an earlier salt may not fit.
    FieldKey key_for(const std::string& password) {
        auto g = db::lock_connection(company.db());
        auto salt = read_key_salt(g.conn());
        EXPECT_TRUE(salt);
        auto k = derive_field_key(password, salt ? *salt : std::string("no salt at all"));
        EXPECT_TRUE(k);
        return k ? *k : FieldKey{};
    }

    // Every value is sealed and opens to its original under `password`.
    void expect_all_sealed_under(const std::string& password) {
        const FieldKey k = key_for(password);
        for (const auto& [where, stored] : snapshot()) {
            SCOPED_TRACE(where.first);
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_TRUE(has_sealed_prefix(stored)) << stored;
            // Drops the four characters of "ENC:", as the key opens the body alone.
            auto plain = open_with_key(k, std::string_view(stored).substr(4));
            ASSERT_TRUE(plain) << plain.error();
            EXPECT_EQ(*plain, originals.at(where));
        }
    }

    std::string file_bytes() {
        {
            // The checkpoint moves the write-ahead log into the main file and empties it, so the
            // bytes read afterwards include the latest changes. The inner block gives the lock
            // back before the files are read.
            auto g = db::lock_connection(company.db());
            EXPECT_TRUE(g->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        std::string bytes;
        for (const char* name : {"accounting.db", "accounting.db-wal"}) bytes += test::file_bytes(company.dir() / name);
        return bytes;
    }

    test::CompanyDb company;
    SessionKey key;
    ProtectedSnapshot originals;
};

TEST_F(EncryptionNoLossTest, EveryValueSurvivesEnableChangeAndDisable) {
    ASSERT_TRUE(enable_encryption(company.db(), key, "first password"));
    expect_all_sealed_under("first password");
    // Looks at the raw file and not at query results, because SQLite can leave old content in
    // freed pages where no SELECT would show it.
    const std::string bytes = file_bytes();
    for (const auto& [where, plain] : originals)
        EXPECT_EQ(bytes.find(plain), std::string::npos) << where.first << " left in the file";

    const std::uint64_t derivations_before = key.derivation_count();
    ASSERT_TRUE(change_encryption_password(company.db(), key, "first password", "second password"));
    expect_all_sealed_under("second password");
    // key_for uses the salt as it stands after the change, so the old password is paired with the
    // present salt. If the values don't open, the password is the reason.
    const FieldKey old_key = key_for("first password");
    for (const auto& [where, stored] : snapshot())
        EXPECT_FALSE(open_with_key(old_key, std::string_view(stored).substr(4))) << where.first;
    EXPECT_EQ(key.derivation_count(), derivations_before) << "the rewrite derives its keys itself, once each";

    // A restart between steps: nothing held, values read back as stored
    // until the password is entered again.
    SessionKey restarted;
    const auto sealed = snapshot();
    for (const auto& [where, stored] : sealed) EXPECT_EQ(decrypt_field(company.db(), restarted, stored), stored);
    // A successful check also puts the password into the session key, which is what lets the next
    // loop decrypt.
    ASSERT_TRUE(verify_encryption_password(company.db(), restarted, "second password"));
    for (const auto& [where, stored] : sealed)
        EXPECT_EQ(decrypt_field(company.db(), restarted, stored), originals.at(where)) << where.first;

    ASSERT_TRUE(disable_encryption(company.db(), restarted, "second password"));
    // Compares keys as well as texts, so a value that went missing or moved to another row would
    // show too.
    EXPECT_EQ(snapshot(), originals);
    // Disabling also clears the held password.
    EXPECT_FALSE(restarted.has_value());
}

TEST_F(EncryptionNoLossTest, AValueThatWontOpenRefusesChangeAndDisable) {
    ASSERT_TRUE(enable_encryption(company.db(), key, "first password"));
    // Another password and another salt make a value that is well formed but can't be opened with
    // this company's key.
    auto foreign_key = derive_field_key("someone else", "another company's salt");
    ASSERT_TRUE(foreign_key);
    auto foreign = seal_with_key(*foreign_key, "999-99-9999");
    ASSERT_TRUE(foreign);
    company.exec("UPDATE employees SET bank_account_number = 'ENC:" + *foreign + "' WHERE id = 2");
    // Taken after the foreign value is planted, so the digest covers it as well.
    const auto before = test::table_digest(company.db());
    const std::string sentence = value_wont_open_text("employees", "bank_account_number", 2);
    EXPECT_EQ(sentence,
              "A stored value (employees.bank_account_number, row 2) can't be opened with this password, so "
              "nothing was changed.");

    auto changed = change_encryption_password(company.db(), key, "first password", "second password");
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error(), sentence);
    auto disabled = disable_encryption(company.db(), key, "first password");
    ASSERT_FALSE(disabled);
    EXPECT_EQ(disabled.error(), sentence);
    EXPECT_EQ(test::table_digest(company.db()), before);
    // A refused change must leave the old password held, or the values still sealed under it would
    // stop opening in this session.
    EXPECT_EQ(held_encryption_password(key), "first password");
}

TEST_F(EncryptionNoLossTest, AFailureHalfwayChangesNothing) {
    ASSERT_TRUE(enable_encryption(company.db(), key, "first password"));
    // Employee 1 and every settings value come before employee 2.
    company.exec(
        "CREATE TEMP TRIGGER fail_second_employee BEFORE UPDATE ON employees WHEN NEW.id = 2 "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    // RAISE(ABORT) undoes only the statement that failed; updates made earlier in the same
    // transaction stay until it is rolled back. An equal digest at the end therefore proves the
    // rollback, not just that one row was spared.
    const auto before = test::table_digest(company.db());
    struct HalfwayCase {
        const char* label;
        std::expected<void, std::string> result;
        const char* text;
    };
    // Both operations run while this list is built, in the order written. The second one starts
    // from what the failed change left behind, so it also needs "first password" to be still
    // valid.
    const std::vector<HalfwayCase> cases = {
        {"change", change_encryption_password(company.db(), key, "first password", "second password"),
         "Failed to update password: injected failure"},
        {"disable", disable_encryption(company.db(), key, "first password"),
         "Failed to disable encryption: injected failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.result);
        EXPECT_EQ(c.result.error(), c.text);
    }
    EXPECT_EQ(test::table_digest(company.db()), before);
    EXPECT_EQ(held_encryption_password(key), "first password");
    expect_all_sealed_under("first password");

    // Only the settings are reset, so that enabling can start again; the columns keep the text
    // sealed under the first password. The old trigger goes first because it would also refuse
    // updates of employee 2.
    company.exec("DROP TRIGGER fail_second_employee; "
                 "UPDATE encryption_settings SET encryption_enabled = 0, key_salt = NULL, key_hash = NULL");
    company.exec(
        "CREATE TEMP TRIGGER fail_enable BEFORE UPDATE ON employees WHEN NEW.id = 2 "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    SessionKey fresh;
    auto enabled = enable_encryption(company.db(), fresh, "third password");
    ASSERT_FALSE(enabled);
    EXPECT_EQ(enabled.error(), "Failed to update encryption settings: injected failure");
    // The password is held only once enabling has succeeded; otherwise later saves would work with
    // a key that the database knows nothing about.
    EXPECT_FALSE(fresh.has_value());
}

// Each change of the encryption is in the audit trail, in its transaction:
// the state before and after, never a password or key; a refused change
// leaves no row.
TEST_F(EncryptionNoLossTest, EachChangeIsInTheAuditTrailWithoutItsSecrets) {
    // group_concat gives NULL when no row matches, which COALESCE turns into an empty string. A
    // failed query gives "(failed)" instead, so it can't be mistaken for an empty trail.
    const auto trail = [&] {
        auto g = db::lock_connection(company.db());
        return g->query_row("SELECT COALESCE(group_concat(action || ' ' || old_values || ' ' || new_values, ' | '), '') "
                            "FROM audit_log WHERE table_name = 'encryption_settings' AND record_id = 1",
                            [](db::Stmt& st) { return st.get_text(0); })
            .value_or("(failed)");
    };
    ASSERT_TRUE(enable_encryption(company.db(), key, "first password"));
    EXPECT_FALSE(change_encryption_password(company.db(), key, "not the password", "second password"));
    ASSERT_TRUE(change_encryption_password(company.db(), key, "first password", "second password"));
    EXPECT_FALSE(disable_encryption(company.db(), key, "first password"));
    ASSERT_TRUE(disable_encryption(company.db(), key, "second password"));
    const std::string logged = trail();
    // Five calls were made and two were refused, so three entries are expected. The password
    // change is logged with fixed phrases in place of either password.
    EXPECT_EQ(logged,
              R"(UPDATE {"encryption_enabled":false} {"encryption_enabled":true} | )"
              R"(UPDATE {"encryption_password":"the earlier one"} {"encryption_password":"a new one"} | )"
              R"(UPDATE {"encryption_enabled":true} {"encryption_enabled":false})");
    // Searches for the word that sets each password apart, because "password" itself is part of a
    // logged field name.
    EXPECT_EQ(logged.find("first"), std::string::npos);
    EXPECT_EQ(logged.find("second"), std::string::npos);
}

TEST_F(EncryptionNoLossTest, SaltAndHashHaveTheStoredForms) {
    ASSERT_TRUE(enable_encryption(company.db(), key, "first password"));
    auto g = db::lock_connection(company.db());
    auto row = g->query_row("SELECT key_salt, key_hash FROM encryption_settings WHERE id = 1", [](db::Stmt& st) {
        return std::make_pair(st.get_text(0), st.get_text(1));
    });
    ASSERT_TRUE(row);
    const auto& [salt, hash] = *row;
    // Base64 carries 6 bits per character, so 16 bytes without padding take 22 characters: 128 / 6
    // = 21.3, rounded up.
    EXPECT_EQ(salt.size(), 22u);
    EXPECT_EQ(salt.find('='), std::string::npos);
    // This is the usual Argon2 text form: version, memory in KiB, passes and lanes, then the salt.
    // Changing a cost setting makes this check fail, so it can't happen unnoticed.
    EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=19456,t=2,p=1$" + salt + "$"))
        << hash << ": the hash carries the salt the column key uses";
}

}  // namespace
