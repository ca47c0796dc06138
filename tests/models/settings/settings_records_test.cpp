// The e-mail, online-payment and direct-deposit settings records: required
// fields in the order they are checked, the array forms' lengths, and what is
// never written.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"
#include "models/email/email_settings.hpp"
#include "models/payroll/direct_deposit_settings.hpp"
#include "models/settings/payment_settings.hpp"
#include "support/record_checks.hpp"

namespace qv::models {
namespace {

using test::keys_of;
using test::value_error;

// One row of a reading table. Holding the reader as a function pointer fixes the record type per
// row, so the loops below need no template code, and one comparison covers both success and
// failure.
struct Case {
    std::string (*read)(std::string_view);
    const char* text;
    const char* message;  // empty: reads
};

// The object form may leave nullable keys out, but the array form may not stop early: eleven
// elements are refused even though the twelfth would be a null time stamp. In the third row two
// required keys are missing and the first in record order is named. The number 70000.5 is refused
// for its fraction, not its size, since port 0 is accepted in the row before.
TEST(SettingsRecords, EmailSettingsReading) {
    const Case cases[] = {
        {value_error<EmailSettings>, R"({"id":1,"smtp_port":587,"smtp_encryption":"tls","is_configured":false})", ""},
        {value_error<EmailSettings>, R"({"id":1,"smtp_port":587,"smtp_encryption":"tls"})",
         "missing field `is_configured`"},
        {value_error<EmailSettings>, R"({"id":1,"is_configured":true})", "missing field `smtp_port`"},
        // Nothing is range-checked or matched against the accepted texts here.
        {value_error<EmailSettings>,
         R"({"id":1,"smtp_port":0,"smtp_encryption":"STARTTLS","is_configured":true,"smtp_host":null})", ""},
        {value_error<EmailSettings>, R"({"id":1,"smtp_port":70000.5,"smtp_encryption":"tls","is_configured":true})",
         "invalid type: floating point `70000.5`, expected i32"},
        {value_error<EmailSettings>, R"([1,null,587,null,null,"tls",null,null,null,false,null])",
         "invalid length 11, expected struct EmailSettings with 12 elements"},
        {value_error<EmailSettings>, R"([1,"smtp.example.com",587,"u","p","ssl","a@b.co",null,null,true,null,null])", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

// Two keys are required and the rest are nullable. Text is not converted to a number, so an
// account id of "4" in quotes is an error rather than 4.
TEST(SettingsRecords, PaymentSettingsReading) {
    const Case cases[] = {
        {value_error<PaymentSettings>, R"({"id":1,"stripe_enabled":true})", ""},
        {value_error<PaymentSettings>, R"({"id":1})", "missing field `stripe_enabled`"},
        {value_error<PaymentSettings>, R"({"stripe_enabled":false})", "missing field `id`"},
        {value_error<PaymentSettings>, R"({"id":1,"stripe_enabled":true,"stripe_payout_account_id":"4"})",
         "invalid type: string \"4\", expected i64"},
        {value_error<PaymentSettings>, R"([1,true,null,null,null,null,null,null])",
         "invalid length 8, expected struct PaymentSettings with 9 elements"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;

    // Goes from the shortest accepted text to the full written form. The seven keys that were
    // absent come back as nulls, in record order.
    auto only_required = json::read_text<PaymentSettings>(R"({"id":1,"stripe_enabled":true})");
    ASSERT_TRUE(only_required.has_value());
    EXPECT_EQ(json::write(*only_required),
              R"({"id":1,"stripe_enabled":true,"stripe_publishable_key":null,"stripe_secret_key":null,)"
              R"("stripe_webhook_secret":null,"payment_instructions":null,"stripe_payout_account_id":null,)"
              R"("created_at":null,"updated_at":null})");
}

// Holds 13 of the record's 14 fields. `complete` is left out, so reading this text also shows its
// default, and `offset_account` is present because the account number is accepted on input.
constexpr const char* kDeposit =
    R"({"bank_account_id":null,"odfi_routing":"011000015","odfi_name":"First Bank","company_name":"Acme",)"
    R"("company_identification":"1123456789","immediate_origin":"1123456789","immediate_origin_name":"Acme Inc",)"
    R"("entry_description":"PAYROLL","balanced":true,"offset_routing":"011000015","offset_account":"987654321",)"
    R"("offset_account_last_four":"4321","offset_account_type":"checking"})";

// Only the last field, `complete`, may be missing from the array form. Thirteen elements read.
// Twelve fail because "checking" then sits one place early and the place for the account type is
// empty. Fifteen is one more than the record holds, which gives a different message from a short
// array.
TEST(SettingsRecords, DirectDepositSettingsReading) {
    const Case cases[] = {
        {value_error<DirectDepositSettings>, kDeposit, ""},
        {value_error<DirectDepositSettings>,
         R"({"odfi_routing":"","odfi_name":"","company_name":"","company_identification":"","immediate_origin":"",)"
         R"("immediate_origin_name":"","entry_description":"","offset_account_type":"checking"})",
         "missing field `balanced`"},
        {value_error<DirectDepositSettings>,
         R"([null,"011000015","B","C","1","1","C","PAYROLL",false,null,null,null,"checking"])", ""},
        {value_error<DirectDepositSettings>,
         R"([null,"011000015","B","C","1","1","C","PAYROLL",false,null,null,"checking"])",
         "invalid length 12, expected struct DirectDepositSettings with 14 elements"},
        {value_error<DirectDepositSettings>,
         R"([null,"011000015","B","C","1","1","C","PAYROLL",false,null,null,null,"checking",true,1])",
         "invalid length 15, expected fewer elements in array"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

TEST(SettingsRecords, DirectDepositSettingsNeverWritesTheAccountNumber) {
    // The number has to be present in the record first. Without the check on `offset_account`
    // below, a reader that dropped the field would make the searches of the written text pass for
    // the wrong reason.
    auto s = json::read_text<DirectDepositSettings>(kDeposit);
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(s->offset_account.value_or(""), "987654321");
    EXPECT_FALSE(s->complete);

    const std::string text = json::write(*s);
    // Searching for the digits catches the number under whatever key it might be written. The next
    // search includes both quotes of the key, so `offset_account_last_four` and
    // `offset_account_type` do not match it.
    EXPECT_EQ(text.find("987654321"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"offset_account\""), std::string::npos) << text;
    // The 13 keys in declaration order, offset_account left out.
    EXPECT_EQ(text,
              R"({"bank_account_id":null,"odfi_routing":"011000015","odfi_name":"First Bank","company_name":"Acme",)"
              R"("company_identification":"1123456789","immediate_origin":"1123456789",)"
              R"("immediate_origin_name":"Acme Inc","entry_description":"PAYROLL","balanced":true,)"
              R"("offset_routing":"011000015","offset_account_last_four":"4321","offset_account_type":"checking",)"
              R"("complete":false})");
    // Building a JSON value from the record and then writing that value is a second route to the
    // same text, so the field has to be withheld there too.
    EXPECT_EQ(json::write(json::build(*s)).find("987654321"), std::string::npos);
}

// `expecting` is the wording that ends up in messages such as "expected struct EmailSettings with
// 12 elements". Two different C++ types share one name in it, so such a message does not tell
// which of the two was being read.
TEST(SettingsRecords, BothSettingsArgsShareOneName) {
    EXPECT_EQ(json::record_desc<EmailSettingsArgs>().expecting, "struct SettingsArgs");
    EXPECT_EQ(json::record_desc<DirectDepositSettingsArgs>().expecting, "struct SettingsArgs");
    EXPECT_EQ(keys_of(json::record_desc<PaymentSettingsArgs>()), (std::vector<std::string_view>{"settings"}));
}

}  // namespace
}  // namespace qv::models
