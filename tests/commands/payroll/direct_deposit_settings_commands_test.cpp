// get_direct_deposit_settings and save_direct_deposit_settings through the
// dispatch: the thirteen reply keys (and, once stored, the record's edit
// version after them), and the offset account never sent back.
#include <gtest/gtest.h>

#include <string>

#include "commands/payroll_tax/payroll_tax_support.hpp"

namespace {

// Adds nothing to the base fixture; a type of its own gives these tests their own suite name.
class DirectDepositSettingsCommands : public qv::test::PayrollTaxCommands {};

// A reply of the stored settings without its last key, the edit version (a
// digest of the stored row, time stamp included); "(no version)" when the
// reply has none there.
std::string without_version(const std::string& reply) {
    // Searches from the end because the version must be the last key. The 15 is the length of the
    // searched text, so the check starts at the first digit; the first character that isn't a
    // digit has to be the closing brace.
    const auto at = reply.rfind(",\"row_version\":");
    if (at == std::string::npos || reply.find_first_not_of("0123456789", at + 15) != reply.size() - 1)
        return "(no version) " + reply;
    // The closing brace was cut off with the version and is put back: {"a":1,"row_version":42}
    // becomes {"a":1}.
    return reply.substr(0, at) + "}";
}

// Several values are untidy on purpose: dashes in the routing number, a lower-case description
// with a trailing blank, a capital in "Savings", and a key the command doesn't know.
constexpr const char* kSettings =
    "{\"odfi_routing\":\"021-000-021\",\"odfi_name\":\"First Bank\",\"company_name\":\"Acme\","
    "\"company_identification\":\"1123456789\",\"immediate_origin\":\"1123456789\",\"immediate_origin_name\":\"Acme "
    "Inc\",\"entry_description\":\"payroll \",\"balanced\":true,\"offset_routing\":\"011000015\","
    "\"offset_account\":\"123456789012\",\"offset_account_type\":\"Savings\",\"unknown\":1}";

TEST_F(DirectDepositSettingsCommands, ReadAndSave) {
    const std::string fresh = ok("get_direct_deposit_settings");
    EXPECT_EQ(fresh.substr(0, 22), "{\"bank_account_id\":nul");
    // The brace right after "complete" shows that there is no row_version before the first save.
    EXPECT_NE(fresh.find("\"entry_description\":\"PAYROLL\",\"balanced\":false,\"offset_routing\":null,"
                         "\"offset_account_last_four\":null,\"offset_account_type\":\"checking\",\"complete\":false}"),
              std::string::npos)
        << fresh;

    // The reply shows the tidied values, such as 021-000-021 as 021000021, and only the last four
    // digits of the offset account, 9012.
    const std::string saved = ok("save_direct_deposit_settings", std::string("{\"settings\":") + kSettings + "}");
    EXPECT_EQ(without_version(saved),
              "{\"bank_account_id\":null,\"odfi_routing\":\"021000021\",\"odfi_name\":\"First Bank\","
              "\"company_name\":\"Acme\",\"company_identification\":\"1123456789\",\"immediate_origin\":\"1123456789\","
              "\"immediate_origin_name\":\"Acme Inc\",\"entry_description\":\"PAYROLL\",\"balanced\":true,"
              "\"offset_routing\":\"011000015\",\"offset_account_last_four\":\"9012\",\"offset_account_type\":"
              "\"savings\",\"complete\":true}");
    // Compared with the version included, so reading must not change it.
    EXPECT_EQ(ok("get_direct_deposit_settings"), saved);

    EXPECT_NE(refused("save_direct_deposit_settings", "{\"settings\":{\"odfi_routing\":\"1\"}}").find("missing field `odfi_name`"),
              std::string::npos);
    std::string again = kSettings;
    again.replace(again.find("123456789012"), 12, "");
    // The versions are left out because their digest covers the time stamp, which a second save
    // may change.
    EXPECT_EQ(without_version(ok("save_direct_deposit_settings", "{\"settings\":" + again + "}")), without_version(saved));
}

TEST_F(DirectDepositSettingsCommands, LockedEncryptionRefusesTheOffsetAccount) {
    // Turns encryption on in the database while the session holds no key, which is the locked
    // state.
    company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
                 "key_hash = '$argon2id$stand-in' WHERE id = 1");
    EXPECT_EQ(refused("save_direct_deposit_settings", std::string("{\"settings\":") + kSettings + "}"),
              "Validation error: The encryption key for the offset account number isn't unlocked, so it can't be "
              "stored. Enter the encryption password (Settings \u2192 Encryption), then save again.");
    // The refusal covers the whole save: the other settings aren't stored without the account
    // either.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM direct_deposit_settings"), 0);
    // The key is put straight into the session, and the identical request then goes through.
    state.session_key.set("correct horse");
    ok("save_direct_deposit_settings", std::string("{\"settings\":") + kSettings + "}");
    // Read from the table, since the replies never show how the number is stored.
    EXPECT_EQ(text("SELECT substr(offset_account, 1, 4) FROM direct_deposit_settings"), "ENC:");
}

}  // namespace
