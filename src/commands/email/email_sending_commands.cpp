// Sending a test message or one document, and a record's e-mail history. A
// send that fails is a reply with success false, not a rejected call.
#include <vector>

#include "commands/email/register.hpp"
#include "lib/command_binding.hpp"
#include "models/email/email_send.hpp"
#include "models/email/email_template.hpp"
#include "repositories/email/email_template_rows.hpp"
#include "services/email/email_senders.hpp"
#include "services/email/email_settings_service.hpp"
#include "util/field_checks.hpp"

namespace qv::commands::email_detail {

namespace {

// The address is checked before the settings are read, so a mistyped one is refused without
// opening the password. That refusal and unreadable settings are errors of the call; the outcome
// of the send itself is in the result.
Result<models::EmailSendResult> test_email_settings(db::Database& db, net::SessionKey& key,
                                                    lib::Arg<"request", models::TestEmailRequest> request) {
    if (auto r = validate_email_address(request->recipient_email, "Recipient email"); !r) return fail(r.error());
    auto settings = email::email_settings_for_sending(db, key);
    if (!settings) return fail(settings.error());
    return email::send_test_email(db, request->recipient_email, *settings);
}

Result<models::EmailSendResult> send_entity_email(db::Database& db, net::SessionKey& key,
                                                  lib::Arg<"request", models::SendEmailRequest> request) {
    if (auto r = validate_email_address(request->recipient_email, "Recipient email"); !r) return fail(r.error());
    // Only these three types go on to the dispatcher. With "payment", for example, the address may
    // pass but the call ends here, before the settings are read.
    if (auto r = require_one_of(request->entity_type, {"invoice", "estimate", "credit_memo"}, "Entity type"); !r)
        return fail(r.error());
    auto settings = email::email_settings_for_sending(db, key);
    if (!settings) return fail(settings.error());
    return email::dispatch_entity_email(db, *request, *settings);
}

// The type is not checked against the list used for sending; type and id go to the log query as
// given.
Result<std::vector<models::EmailLogEntry>> get_email_logs(db::Database& db,
                                                          lib::Arg<"entityType", std::string> entity_type,
                                                          lib::Arg<"entityId", std::int64_t> entity_id) {
    return repo::list_email_log(db, *entity_type, *entity_id);
}

}  // namespace

void register_email_sending_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "test_email_settings", &test_email_settings);
    lib::add_command(r, "send_entity_email", &send_entity_email);
    // Reading the history needs neither the session key nor the settings, so it does not depend on
    // e-mail being set up.
    lib::add_command(r, "get_email_logs", &get_email_logs);
}

}  // namespace qv::commands::email_detail
