// The host's e-mail commands: the SMTP settings and templates, single sends,
// the statement batches and the reminder run. Mail goes out from the host
// with its stored settings; the password opens only with the key of this
// session thread (a sealed one on a locked host: `host_locked`, "mail
// password") and never travels: every settings reply shows "••••••••". A new
// password on a locked host with encryption on is refused before anything is
// stored. A batch answers one row per recipient, a failed one included, so a
// retry mails nobody twice.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boundary/commands/email/email_host_settings.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/versioned_save.hpp"
#include "json/record.hpp"
#include "models/email/email_args.hpp"
#include "models/email/email_send.hpp"
#include "models/email/email_settings.hpp"
#include "models/email/email_template.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/sales_notices.hpp"
#include "repositories/email/email_settings_rows.hpp"
#include "repositories/email/email_template_rows.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/session_key.hpp"
#include "services/email/email_senders.hpp"
#include "services/email/email_settings_service.hpp"
#include "services/email/pay_stub_email.hpp"
#include "services/email/statement_email.hpp"
#include "services/email/template_render.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/giving.hpp"
#include "services/sales/reminders.hpp"
#include "services/sales/statement_email_runs.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"

namespace qv::boundary {

// email_pay_stub: the pay run and the employee whose stub is mailed.
struct RemotePayStubArgs {
    std::int64_t pay_run_id = 0;   // required
    std::int64_t employee_id = 0;  // required
};
// Declared in this namespace, beside the struct and outside email_handlers; read_remote_args in
// remote_email_pay_stub relies on it to read the two ids.
QV_JSON_RECORD_DECLARE(RemotePayStubArgs);
// The JSON keys are written out as strings apart from the members, so renaming a member leaves the
// request format as it is, while changing a string breaks every client that sends the old key.
QV_JSON_RECORD(RemotePayStubArgs, field("pay_run_id", &Self::pay_run_id), field("employee_id", &Self::employee_id));

namespace email_handlers {

// Goes out with the code `host_locked` from remote_update_email_settings, the one handler here
// that stores a password.
constexpr const char* kNewPasswordLocked =
    "The host machine is locked, so a new mail password can't be stored encrypted. Unlock Quorvane on the host "
    "machine, then save again.";
constexpr const char* kRemindersNeedEmail =
    "Email isn't set up yet \u2014 set it up under Settings \u2192 Email to send reminders.";

// Reading and saving the settings must name the same table here: the version a client got with its
// read is compared on the save, and two different names would make that comparison meaningless.
constexpr std::string_view kEmailSettingsTable = "email_settings";

// The sending settings of this host: the password opened with the session
// thread's key.
std::expected<models::EmailSettings, BoundaryError> sending_settings(db::Database& db) {
    // Called anew for each request, so a send uses the settings and the key as they stand at that
    // moment. The batch handlers call it once and use the result for the whole run.
    return load_email_settings_for_host(db);
}

// Reads the row without opening the password, so a locked host can still show its settings. The
// contents version is added to the masked object, for the client to hand back when it saves.
RemoteResult remote_get_email_settings(const SessionActor&, db::Database& db, json::Value) {
    auto s = remote(repo::load_email_settings(db));
    if (!s) return std::unexpected(std::move(s.error()));
    return with_contents_version(db, kEmailSettingsTable, email_settings_json(*s));
}

// Refusals come in a fixed order: unreadable arguments, settings that fail their check, a locked
// host, and last a version that no longer matches. Only the function handed to
// remote_at_contents_version writes.
RemoteResult remote_update_email_settings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmailSettingsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(email::check_email_settings(a->settings)); !r) return std::unexpected(std::move(r.error()));
    // Fetched once, so the locked-host test and the save below work with the same key.
    auto key = crypto::session_data_key();
    // A reference into a->settings, which the save below moves away. Read it only before that;
    // new_password is worked out here for that reason.
    const auto& pw = a->settings.smtp_password;
    // A client that read the settings holds the mask in place of the password and may send it back
    // untouched. So a missing password, "" and the mask all give false, and "abc" gives true.
    const bool new_password = pw && !pw->empty() && *pw != repo::kMaskedSmtpPassword;
    // All three must hold to refuse. With encryption off, or with no new password, a locked host
    // gets past this point, so a changed server name alone is not turned away here.
    if (new_password && crypto::load_encryption_settings(db).encryption_enabled && !key->has_value())
        return std::unexpected(boundary_error(std::string(codes::kHostLocked), kNewPasswordLocked));
    // The expected version is read from the raw arguments, which is why they are passed and not
    // moved when parsed above. The lambda borrows a and key from this frame and moves the settings
    // out, so it may run once at most and not after this function has returned.
    return remote_at_contents_version(db, kEmailSettingsTable, expected_row_version_of(args), [&]() -> RemoteResult {
        auto saved = remote(email::save_email_settings(db, *key, std::move(a->settings)));
        if (!saved) return std::unexpected(std::move(saved.error()));
        // Read back after the save, so the reply shows what the table now holds and not what the
        // client sent. The masking happens in email_settings_json.
        auto stored = remote(repo::load_email_settings(db));
        if (!stored) return std::unexpected(std::move(stored.error()));
        return email_settings_json(*stored);
    });
}

// Sends with the stored settings, so changes a client has not saved yet play no part in the test.
// The address is checked first: a malformed one is reported as such even when the host is locked.
RemoteResult remote_test_email_settings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TestArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(validate_email_address(a->request.recipient_email, "Recipient email")); !r)
        return std::unexpected(std::move(r.error()));
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    return remote_record(email::send_test_email(db, a->request.recipient_email, *settings));
}

RemoteResult remote_get_email_templates(const SessionActor&, db::Database& db, json::Value) {
    auto t = remote(repo::list_email_templates(db));
    if (!t) return std::unexpected(std::move(t.error()));
    return record_result(*t);
}

// The wording of one kind of message: the three texts not empty, and every
// part readable as a template, so what is stored always renders.
RemoteResult remote_update_email_template(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TemplateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const models::EmailTemplate& t = a->template_;
    // Walks pointers to the texts, so nothing is copied, and stops at the first empty one: with
    // both subject and body empty, the client hears about the subject only. The plain-text body is
    // optional and so not in this list.
    for (auto [text, label] : {std::pair{&t.template_type, "Template type"}, std::pair{&t.subject, "Subject"},
                               std::pair{&t.body_html, "Body HTML"}}) {
        if (auto r = remote(require_non_empty(*text, label)); !r) return std::unexpected(std::move(r.error()));
    }
    // The labels stand in the middle of a sentence, as in "The HTML body of the template can't be
    // read: ...". A missing plain-text body becomes a null pointer, which the loop skips.
    const std::pair<const char*, const std::string*> parts[] = {
        {"Subject", &t.subject}, {"HTML body", &t.body_html}, {"plain-text body", t.body_text ? &*t.body_text : nullptr}};
    for (const auto& [label, text] : parts) {
        if (!text) continue;
        // A returned value is the reason the text can't be read; no value means it can.
        if (auto why = email::template_syntax_error(*text))
            return std::unexpected(boundary_error_from_app_error(
                AppError::validation(std::string("The ") + label + " of the template can't be read: " + *why)));
    }
    // Reached only when both loops found nothing, so a refused template leaves the stored one as
    // it was. Success answers null.
    if (auto r = remote(repo::store_email_template(db, t)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

RemoteResult remote_send_entity_email(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EntityEmailArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(validate_email_address(a->request.recipient_email, "Recipient email")); !r)
        return std::unexpected(std::move(r.error()));
    // Other types are refused here, before the settings are opened and before
    // dispatch_entity_email has to choose a document.
    if (auto r = remote(require_one_of(a->request.entity_type, {"invoice", "estimate", "credit_memo"}, "Entity type"));
        !r)
        return std::unexpected(std::move(r.error()));
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    return remote_record(email::dispatch_entity_email(db, a->request, *settings));
}

// The statement is built before the settings are opened, so a statement that can't be built is
// reported as that, even on a locked host.
RemoteResult remote_email_customer_statement(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StatementArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto statement = remote(sales::build_customer_statement(db, a->customer_id, a->start_date, a->end_date));
    if (!statement) return std::unexpected(std::move(statement.error()));
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    return remote_record(email::email_statement_document(db, *statement, *settings));
}

// Here the settings come first, unlike the single statement: a sealed password on a locked host
// refuses the whole request once, instead of failing row by row.
RemoteResult remote_email_customer_statements(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StatementsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    // email_statement_run gets the customers and the period and calls back with each statement to
    // mail; the lambda adds only the database and the opened settings. An error in rows itself
    // means the run gave no row list at all.
    auto rows = remote(sales::email_statement_run(db, a->customer_ids, a->start_date, a->end_date,
                                                  [&](const models::CustomerStatement& s) {
                                                      return email::email_statement_document(db, s, *settings);
                                                  }));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

RemoteResult remote_email_gift_receipt(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::GiftArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto giving = remote(sales::build_gift_receipt(db, a->source_type, a->source_id));
    if (!giving) return std::unexpected(std::move(giving.error()));
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    // The flag is true for a gift receipt; both giving statement handlers pass false to the same
    // function.
    return remote_record(email::email_giving_document(db, *giving, true, *settings));
}

RemoteResult remote_email_giving_statement(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StatementArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto giving = remote(sales::build_giving_statement(db, a->customer_id, a->start_date, a->end_date));
    if (!giving) return std::unexpected(std::move(giving.error()));
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    return remote_record(email::email_giving_document(db, *giving, false, *settings));
}

// Takes a period and no customer list, so the choice of recipients lies with email_giving_run. The
// settings are opened once, before the run.
RemoteResult remote_email_giving_statements(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    auto rows = remote(sales::email_giving_run(db, a->start_date, a->end_date, [&](const models::GivingStatement& g) {
        return email::email_giving_document(db, g, false, *settings);
    }));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

// Builds nothing itself: both ids go on to send_pay_stub_email, and only after the settings have
// opened.
RemoteResult remote_email_pay_stub(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemotePayStubArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    return remote_record(email::send_pay_stub_email(db, a->pay_run_id, a->employee_id, *settings));
}

RemoteResult remote_process_pending_reminders(const SessionActor&, db::Database& db, json::Value) {
    auto settings = sending_settings(db);
    if (!settings) return std::unexpected(std::move(settings.error()));
    // Tested before the run starts, so a host without mail set up answers with one clear text and
    // no reminder is attempted. It must also stay above the next line, which moves the settings
    // away.
    if (!settings->is_configured) return std::unexpected(boundary_error_from_display_text(kRemindersNeedEmail));
    // Takes over the settings, so `settings` must not be read from here on. It keeps a bare
    // pointer to the database and has to outlive the run, whose callback uses it for each request.
    const email::ReminderSenderContext mailer{&db, std::move(*settings)};
    // The date is the host's local one and is taken once, as the call is made: a run that begins
    // at 23:59 and goes on past midnight keeps the day it started with.
    auto r = remote(sales::run_pending_reminders(
        db, [&](const models::SendEmailRequest& req) { return email::reminder_email_sender(mailer, req); },
        dates::local_today()));
    if (!r) return std::unexpected(std::move(r.error()));
    return record_result(*r);
}

}  // namespace email_handlers

// The strings are the command names clients send, so they must not change along with a function's
// name. A new handler needs its line here to be reachable through this binder.
void register_email_handlers(RemoteHandlerBinder& binder) {
    using namespace email_handlers;
    binder.bind("get_email_settings", &remote_get_email_settings);
    binder.bind("update_email_settings", &remote_update_email_settings);
    binder.bind("test_email_settings", &remote_test_email_settings);
    binder.bind("get_email_templates", &remote_get_email_templates);
    binder.bind("update_email_template", &remote_update_email_template);
    binder.bind("send_entity_email", &remote_send_entity_email);
    binder.bind("email_customer_statement", &remote_email_customer_statement);
    binder.bind("email_customer_statements", &remote_email_customer_statements);
    binder.bind("email_gift_receipt", &remote_email_gift_receipt);
    binder.bind("email_giving_statement", &remote_email_giving_statement);
    binder.bind("email_giving_statements", &remote_email_giving_statements);
    binder.bind("email_pay_stub", &remote_email_pay_stub);
    binder.bind("process_pending_reminders", &remote_process_pending_reminders);
}

}  // namespace qv::boundary
