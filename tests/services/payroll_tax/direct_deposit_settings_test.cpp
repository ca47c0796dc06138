// The ACH origination settings: defaults from the company, the problems list,
// and the checks and normalising of a save (the offset account sealed).
#include <gtest/gtest.h>

#include "services/crypto/session_key.hpp"
#include "services/payroll_tax/direct_deposit_settings.hpp"
#include "support/company_db.hpp"

namespace {

using namespace qv;
using payroll_tax::direct_deposit_settings_problems;

// The tests go through loaded(), save() and stored(): loaded() shows what a caller gets, stored()
// what the table holds. The two differ for a company with no saved row and for the offset account
// number.
class DirectDepositSettingsTest : public ::testing::Test {
protected:
    test::CompanyDb company;
    crypto::SessionKey key;

    // The nine digits of this tax ID supply the defaults for the company identification and the
    // immediate origin, so a test that sets only the bank's fields starts with both filled.
    void SetUp() override { company.exec("UPDATE company_settings SET tax_id = '12-3456789' WHERE id = 1"); }
    db::Database& db() { return company.db(); }
    // Changes the settings row alone. The session key stays unset until a test calls key.set,
    // which gives the state where encryption is on but locked.
    void encryption_on() {
        company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
                     "key_hash = '$argon2id$stand-in' WHERE id = 1");
    }
    models::DirectDepositSettings loaded() {
        auto s = payroll_tax::load_direct_deposit_settings(db());
        EXPECT_TRUE(s) << (s ? "" : format_app_error(s.error()));
        return s ? *s : models::DirectDepositSettings{};
    }
    // Folds both outcomes into one string, so a test compares "saved" or the exact text of a
    // refusal in one line.
    std::string save(models::DirectDepositSettings s) {
        auto r = payroll_tax::store_direct_deposit_settings(db(), key, std::move(s));
        return r ? "saved" : format_app_error(r.error());
    }
    // Reads the raw column, past the loader. "NULL" means that the row exists without a value
    // there, "no row" that the query gave nothing. The name is pasted into the SQL, so pass a
    // plain column name.
    std::string stored(const std::string& column) {
        auto g = db::lock_connection(db());
        auto v = g->query_row("SELECT COALESCE(" + column + ", 'NULL') FROM direct_deposit_settings WHERE id = 1",
                              [](db::Stmt& st) { return st.get_text(0); });
        return v ? *v : "no row";
    }
};

TEST(RoutingNumbers, CheckDigitAndDigits) {
    // The weights 3, 7, 1 repeat over the nine digits and the sum must be a multiple of 10.
    // 021000021 gives 14 + 1 + 14 + 1 = 30; 123456789 gives 159 and fails despite its nine digits.
    // The other bad values fail on their length or on a letter.
    EXPECT_TRUE(payroll_tax::is_valid_routing_number("021000021"));
    EXPECT_TRUE(payroll_tax::is_valid_routing_number("011000015"));
    for (const char* bad : {"123456789", "02100002", "0210000210", "02100002a", ""})
        EXPECT_FALSE(payroll_tax::is_valid_routing_number(bad)) << bad;
    // The two bytes of the accented letter are dropped just as the hyphen, the space and the x
    // are.
    EXPECT_EQ(payroll_tax::digits_only("0210-0002 1x\xC3\xA9"), "021000021");
}

TEST_F(DirectDepositSettingsTest, NewCompanyDefaultsAreOnlyReturned) {
    company.exec("UPDATE company_settings SET company_name = 'Northwind Trading Company of Ohio', "
                 "tax_id = '12-3456789' WHERE id = 1");
    // The defaults are cut to their fields' widths, 16 characters for company_name and 23 for
    // immediate_origin_name. Both identifiers are a 1 followed by the digits of the tax ID.
    const auto s = loaded();
    EXPECT_EQ(s.company_name, "Northwind Tradin");
    EXPECT_EQ(s.immediate_origin_name, "Northwind Trading Compa");
    EXPECT_EQ(s.company_identification, "1123456789");
    EXPECT_EQ(s.immediate_origin, "1123456789");
    EXPECT_EQ(s.entry_description, "PAYROLL");
    EXPECT_EQ(s.offset_account_type, "checking");
    EXPECT_FALSE(s.balanced);
    EXPECT_FALSE(s.bank_account_id);
    EXPECT_FALSE(s.complete);
    EXPECT_EQ(direct_deposit_settings_problems(s),
              std::vector<std::string>{"Enter your bank's 9-digit routing number (it fails the routing check digit)."});
    // Loading the defaults must not have written them.
    EXPECT_EQ(stored("odfi_routing"), "no row");

    // Eight digits are not an EIN, so neither identifier gets a default and their two problems
    // follow the routing one.
    company.exec("UPDATE company_settings SET tax_id = '12-345678' WHERE id = 1");
    const auto short_id = direct_deposit_settings_problems(loaded());
    ASSERT_EQ(short_id.size(), 3u);
    EXPECT_EQ(short_id[1],
              "Enter the company identification your bank gave you (up to 10 characters, usually 1 and your EIN).");
    EXPECT_EQ(short_id[2],
              "Enter the immediate origin (up to 10 characters; usually the same as the company identification).");
}

TEST_F(DirectDepositSettingsTest, ProblemsInTheirOrder) {
    models::DirectDepositSettings s;
    // Turning balanced on brings in the two offset problems, which come last, after the five about
    // the company and its bank.
    s.balanced = true;
    const auto all = direct_deposit_settings_problems(s);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[3], "Enter the company name employees will see (16 characters).");
    EXPECT_EQ(all[4], "Enter an entry description, such as PAYROLL.");
    EXPECT_EQ(all[5], "A balanced file needs the routing number of the account the offset comes from.");
    EXPECT_EQ(all[6], "A balanced file needs the account number the offset comes from.");
    // The last four digits stand for an account number already stored, so that problem goes while
    // the missing offset routing number still counts.
    s.offset_account_last_four = "6789";
    EXPECT_EQ(direct_deposit_settings_problems(s).size(), 6u);
    s.offset_account_last_four.reset();
    // An account made of hyphens holds no digits and counts as none. The last four are cleared
    // first, or they would hide this.
    s.offset_account = "--";
    EXPECT_EQ(direct_deposit_settings_problems(s).size(), 7u);
}

TEST_F(DirectDepositSettingsTest, SaveNormalisesAndRefuses) {
    auto s = loaded();
    s.odfi_routing = "0210-0002-1";
    s.odfi_name = "  First Bank ";
    s.entry_description = " payroll ";
    s.offset_account_type = "Savings";
    ASSERT_EQ(save(s), "saved");
    // Each field has its own rule: digits only for the routing number, trimmed for the bank name,
    // trimmed and in capitals for the description, lower case for the account type.
    EXPECT_EQ(stored("odfi_routing"), "021000021");
    EXPECT_EQ(stored("odfi_name"), "First Bank");
    EXPECT_EQ(stored("entry_description"), "PAYROLL");
    EXPECT_EQ(stored("offset_account_type"), "savings");
    EXPECT_TRUE(loaded().complete);

    // Messages quote the value after normalising, so 1234-5678-9 comes back as 123456789. " - "
    // has no digits left and gets the message for a missing number, not for an invalid one.
    // "Semi-monthly" is 12 characters against a limit of 10.
    const struct {
        std::string routing, offset, description, out;
    } refusals[] = {
        {"123456789", "", "PAYROLL",
         "Validation error: 123456789 isn't a valid routing number \u2014 check it against your bank's ACH details."},
        {"12345", "", "PAYROLL",
         "Validation error: 12345 isn't a valid routing number \u2014 check it against your bank's ACH details."},
        {"021000021", "1234-5678-9", "PAYROLL",
         "Validation error: 123456789 isn't a valid routing number for the offset account."},
        {"021000021", "", "Semi-monthly", "Validation error: The entry description is at most 10 characters."},
        {"", "", "PAYROLL",
         "Validation error: Enter your bank's 9-digit routing number, as your bank's ACH details give it."},
        {" - ", "", "PAYROLL",
         "Validation error: Enter your bank's 9-digit routing number, as your bank's ACH details give it."},
    };
    for (const auto& c : refusals) {
        // Starting from settings that were just accepted leaves the changed fields as the one
        // cause of a refusal.
        auto r = s;
        r.odfi_routing = c.routing;
        r.offset_routing = c.offset;
        r.entry_description = c.description;
        EXPECT_EQ(save(r), c.out) << c.routing;
    }
    EXPECT_EQ(stored("odfi_name"), "First Bank");
    // Settings missing a part a file needs save; they then are not complete.
    s.odfi_routing = "021000021";
    s.entry_description = "";
    ASSERT_EQ(save(s), "saved");
    EXPECT_FALSE(loaded().complete);
}

TEST_F(DirectDepositSettingsTest, OffsetAccountSealedAndKept) {
    encryption_on();
    auto s = loaded();
    s.odfi_routing = "021000021";
    s.balanced = true;
    s.offset_routing = "011000015";
    s.offset_account = "0012-3456-7890";
    // The key isn't set yet, so a save that carries an account number is refused as a whole: no
    // row appears, not even one without the number.
    EXPECT_EQ(save(s),
              "Validation error: The encryption key for the offset account number isn't unlocked, so it can't be "
              "stored. Enter the encryption password (Settings \u2192 Encryption), then save again.");
    EXPECT_EQ(stored("offset_account"), "no row");
    s.offset_account.reset();
    ASSERT_EQ(save(s), "saved");  // without a number the save is not affected

    key.set("correct horse");
    s.offset_account = "0012-3456-7890";
    ASSERT_EQ(save(s), "saved");
    // Kept to compare with the column after the later save that brings no number.
    const std::string sealed = stored("offset_account");
    EXPECT_EQ(sealed.substr(0, 4), "ENC:");
    EXPECT_EQ(stored("offset_account_last_four"), "7890");
    EXPECT_TRUE(loaded().complete);
    // The loader does not hand the number back, yet the settings count as complete without it.
    EXPECT_FALSE(loaded().offset_account);

    // An empty account means "no change", so settings loaded without the number can be saved again
    // and not wipe it. The sealed text has to stay identical, and the last four with it.
    s.offset_account = "";
    s.offset_account_last_four = "0000";  // ignored on save
    ASSERT_EQ(save(s), "saved");
    EXPECT_EQ(stored("offset_account"), sealed);
    EXPECT_EQ(stored("offset_account_last_four"), "7890");
}

}  // namespace
