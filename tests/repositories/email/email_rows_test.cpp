// The e-mail tables' readers and writers: defaults of a missing or partly
// NULL settings row, the computed configured flag, the template flag read
// only as exactly 1, and the log's newest-first order.
#include <gtest/gtest.h>

#include "repositories/email/email_settings_rows.hpp"
#include "repositories/email/email_template_rows.hpp"
#include "support/company_db.hpp"

namespace qv::test {
namespace {

TEST(EmailRows, SettingsDefaultsAndConfiguredFlag) {
    CompanyDb company;
    // The row stays and only two of its columns become NULL, which is the case that yields 587 and
    // "tls".
    company.exec("UPDATE email_settings SET smtp_port = NULL, smtp_encryption = NULL WHERE id = 1");
    auto s = repo::load_email_settings(company.db());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->smtp_port, 587);
    EXPECT_EQ(s->smtp_encryption, "tls");

    s->smtp_host = "h";
    s->smtp_username = "u";
    s->from_email = "";
    s->is_configured = true;  // ignored: computed from what is stored
    ASSERT_TRUE(repo::store_email_settings(company.db(), *s));
    EXPECT_FALSE(repo::load_email_settings(company.db())->is_configured);
    // Setting the password to an empty string is the only change between the two stores, yet the
    // flag turns true. A value has to be present, but it may be empty, and the empty from_email
    // does not matter.
    s->smtp_password = "";
    ASSERT_TRUE(repo::store_email_settings(company.db(), *s));
    EXPECT_TRUE(repo::load_email_settings(company.db())->is_configured);

    // With no row the load still succeeds, but gives zero values: port 0 and no encryption, not
    // the 587 and "tls" used for NULL columns.
    company.exec("DELETE FROM email_settings");
    auto none = repo::load_email_settings(company.db());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->id, 0);
    EXPECT_EQ(none->smtp_port, 0);
    EXPECT_EQ(none->smtp_encryption, "");
    EXPECT_FALSE(none->smtp_host || none->is_configured);

    models::EmailSettings masked;
    // The one-character password "x" is shown as the 24-character mask, so the length of the real
    // one does not show. Empty and unset passwords pass through unchanged, which keeps them
    // distinguishable from a stored one.
    for (auto [stored, shown] : {std::pair<std::optional<std::string>, std::optional<std::string>>{"x", std::string(repo::kMaskedSmtpPassword)},
                                 {"", ""},
                                 {std::nullopt, std::nullopt}}) {
        masked.smtp_password = stored;
        EXPECT_EQ(repo::mask_smtp_password(masked).smtp_password, shown);
    }
    EXPECT_EQ(repo::kMaskedSmtpPassword.size(), 24u);
}

TEST(EmailRows, TemplateFlagAndLogOrder) {
    CompanyDb company;
    company.exec("UPDATE email_templates SET is_active = 2 WHERE template_type = 'estimate'");
    auto list = repo::list_email_templates(company.db());
    ASSERT_TRUE(list);
    for (const auto& t : *list) EXPECT_EQ(t.is_active, t.template_type != "estimate") << t.template_type;

    // A blob in one template's text column fails the whole list, so the caller is not handed a
    // list with a template silently left out.
    company.exec("UPDATE email_templates SET body_html = x'ff' WHERE template_type = 'invoice'");
    EXPECT_FALSE(repo::list_email_templates(company.db()));

    models::EmailLogEntry e;
    e.entity_type = "invoice";
    e.entity_id = 7;
    e.recipient_email = "a@b.co";
    e.subject = "S";
    auto first = repo::insert_email_log(company.db(), e);
    auto second = repo::insert_email_log(company.db(), e);
    // The third entry belongs to invoice 8 and must stay out of the list for invoice 7, which
    // therefore has two rows.
    e.entity_id = 8;
    ASSERT_TRUE(first && second && repo::insert_email_log(company.db(), e));
    auto rows = repo::list_email_log(company.db(), "invoice", 7);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);  // same second: the later row first
    EXPECT_EQ((*rows)[0].id, *second);
    EXPECT_EQ((*rows)[1].id, *first);
    // The test sets neither status nor sent_at, yet both are present when the row is read back.
    EXPECT_EQ((*rows)[0].status, "sent");
    EXPECT_TRUE((*rows)[0].sent_at);
}

}  // namespace
}  // namespace qv::test
