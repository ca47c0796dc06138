// The template and log records, and the small argument records declared
// with them: key order and which keys a reader requires.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"
#include "models/banking/remote_banking_args.hpp"
#include "models/email/email_template.hpp"
#include "models/import/qbwc_records.hpp"
#include "models/payroll/payroll_args.hpp"
#include "support/record_checks.hpp"

namespace qv::models {
namespace {

using test::keys_of;
using test::value_error;

// Holds the key lists and the required keys of the template, log, connection and single-id
// records. Key lists come from the descriptors and are compared in order, so moving a field fails
// as surely as renaming one. The reading table then sends short texts through `value_error` and
// compares the whole message, where an empty one stands for success. Neither test depends on the
// other.
TEST(EmailTemplateRecords, KeysInDeclarationOrder) {
    using K = std::vector<std::string_view>;
    EXPECT_EQ(keys_of(json::record_desc<EmailTemplate>()),
              (K{"id", "template_type", "subject", "body_html", "body_text", "is_active", "created_at", "updated_at"}));
    EXPECT_EQ(keys_of(json::record_desc<TemplateArgs>()), (K{"template"}));
    EXPECT_EQ(keys_of(json::record_desc<EmailLogEntry>()),
              (K{"id", "entity_type", "entity_id", "recipient_email", "recipient_name", "subject", "template_type",
                 "status", "error_message", "sent_at"}));
    // The list carries `has_password` and no `password` key, so a connection record that began to
    // expose the password itself under that key would fail here.
    EXPECT_EQ(keys_of(json::record_desc<QbwcConnection>()),
              (K{"id", "app_name", "app_url", "app_id", "app_description", "username", "owner_id", "file_id",
                 "has_password", "run_every_minutes", "is_active", "last_run_at", "last_status", "last_message",
                 "created_at"}));
    EXPECT_EQ(keys_of(json::record_desc<TransactionIdArgs>()), (K{"transaction_id"}));
    EXPECT_EQ(keys_of(json::record_desc<FileIdArgs>()), (K{"file_id"}));
}

TEST(EmailTemplateRecords, ReadingRules) {
    struct Case {
        // Each row names its own instance of `value_error`, which is how records of different
        // types fit in one array.
        std::string (*read)(std::string_view);
        const char* text;
        const char* message;
    };
    // Rows come in near pairs that differ by one key. The first template text passes without `id`,
    // `body_text` or either timestamp; taking away `is_active` as well makes it fail, so that flag
    // has no default when read. `UpdateQbwcArgs` treats its own `is_active` the same way.
    const Case cases[] = {
        {value_error<EmailTemplate>, R"({"template_type":"invoice","subject":"S","body_html":"B","is_active":true})", ""},
        {value_error<EmailTemplate>, R"({"template_type":"invoice","subject":"S","body_html":"B"})",
         "missing field `is_active`"},
        {value_error<TemplateArgs>, "{}", "missing field `template`"},
        {value_error<UpdateQbwcArgs>, R"({"id":3,"is_active":false})", ""},
        {value_error<UpdateQbwcArgs>, R"({"id":3})", "missing field `is_active`"},
        {value_error<AddQbwcArgs>, R"({"content":"<QBWCXML/>"})", "missing field `password`"},
        {value_error<TransactionIdArgs>, "[]", "invalid length 0, expected struct TransactionIdArgs with 1 element"},
        {value_error<FileIdArgs>, "{}", "missing field `file_id`"},
    };
    // The input is streamed so that a failure shows which row it came from.
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace qv::models
