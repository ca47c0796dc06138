// The e-mail commands of the receivables screens: customer statements, giving
// statements and gift receipts, payment reminders. Each reads the SMTP
// settings with the password opened, then sends one document at a time.
#include <string>
#include <vector>

#include "commands/email/register.hpp"
#include "lib/command_binding.hpp"
#include "models/email/email_send.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/sales_notices.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/email/email_senders.hpp"
#include "services/email/email_settings_service.hpp"
#include "services/email/statement_email.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/giving.hpp"
#include "services/sales/recurring_invoices.hpp"
#include "services/sales/reminders.hpp"
#include "services/sales/statement_email_runs.hpp"
#include "util/dates.hpp"

namespace qv::commands::email_detail {

namespace {

constexpr const char* kRemindersNeedEmail =
    "Email isn't set up yet \u2014 set it up under Settings \u2192 Email to send reminders.";

// Builds the statement before the settings are read, so a customer or period that cannot be built
// is answered first and the password is not opened for it.
Result<models::EmailSendResult> email_customer_statement(db::Database& db, net::SessionKey& key,
                                                         lib::Arg<"customerId", std::int64_t> customer_id,
                                                         lib::Arg<"startDate", std::string> start_date,
                                                         lib::Arg<"endDate", std::string> end_date) {
    auto statement = sales::build_customer_statement(db, *customer_id, *start_date, *end_date);
    if (!statement) return fail(statement.error());
    auto settings = email::email_settings_for_sending(db, key);
    if (!settings) return fail(settings.error());
    return email::email_statement_document(db, *statement, *settings);
}

// The settings are read once, ahead of the run, and serve every statement in it. If they cannot be
// read the whole call fails before the run starts, so there are no rows to answer.
Result<std::vector<models::StatementEmailRow>> email_customer_statements(
    db::Database& db, net::SessionKey& key, lib::Arg<"customerIds", std::vector<std::int64_t>> customer_ids,
    lib::Arg<"startDate", std::string> start_date, lib::Arg<"endDate", std::string> end_date) {
    auto settings = email::email_settings_for_sending(db, key);
    if (!settings) return fail(settings.error());
    // The callback borrows db and settings by reference, so it may be called only while this
    // function is still running; a run that kept it for later would read a destroyed settings
    // object.
    return sales::email_statement_run(db, *customer_ids, *start_date, *end_date,
                                      [&](const models::CustomerStatement& s) {
                                          return email::email_statement_document(db, s, *settings);
                                      });
}

// Shares its sender with the gift receipt: email_giving_document gets false here and true there,
// and that flag is the only thing telling the two documents apart at the call.
Result<models::EmailSendResult> email_giving_statement(db::Database& db, net::SessionKey& key,
                                                       lib::Arg<"customerId", std::int64_t> customer_id,
                                                       lib::Arg<"startDate", std::string> start_date,
                                                       lib::Arg<"endDate", std::string> end_date) {
    auto giving = sales::build_giving_statement(db, *customer_id, *start_date, *end_date);
    if (!giving) return fail(giving.error());
    auto settings = email::email_settings_for_sending(db, key);
    if (!settings) return fail(settings.error());
    return email::email_giving_document(db, *giving, false, *settings);
}

// Takes no customer list, unlike the customer statement run: only the period is passed, and
// email_giving_run decides who gets a statement. The settings are again read once and lent to the
// callback by reference.
Result<std::vector<models::StatementEmailRow>> email_giving_statements(db::Database& db, net::SessionKey& key,
                                                                       lib::Arg<"startDate", std::string> start_date,
                                                                       lib::Arg<"endDate", std::string> end_date) {
    auto settings = email::email_settings_for_sending(db, key);
    if (!settings) return fail(settings.error());
    return sales::email_giving_run(db, *start_date, *end_date, [&](const models::GivingStatement& g) {
        return email::email_giving_document(db, g, false, *settings);
    });
}

// The gift is found by source type and id together, since the id alone does not say which kind of
// record it belongs to. The type goes to build_gift_receipt as given, with no check here.
Result<models::EmailSendResult> email_gift_receipt(db::Database& db, net::SessionKey& key,
                                                   lib::Arg<"sourceType", std::string> source_type,
                                                   lib::Arg<"sourceId", std::int64_t> source_id) {
    auto giving = sales::build_gift_receipt(db, *source_type, *source_id);
    if (!giving) return fail(giving.error());
    auto settings = email::email_settings_for_sending(db, key);
    if (!settings) return fail(settings.error());
    return email::email_giving_document(db, *giving, true, *settings);
}

// The reminders' mailer: configured settings with the password opened.
std::expected<email::ReminderSenderContext, std::string> reminder_mailer(db::Database& db,
                                                                         const net::SessionKey& key) {
    auto settings = email::email_settings_for_sending(db, key);
    // message() gives the bare text, without a prefix such as "Not found: " that format_app_error
    // puts on the errors of the two reminder commands below.
    if (!settings) return std::unexpected(settings.error().message());
    // Settings can be read without error and still not be configured, so this is a second check.
    // It stops both reminder commands before any invoice is looked at, and the text is answered
    // exactly as written above.
    if (!settings->is_configured) return std::unexpected(std::string(kRemindersNeedEmail));
    // The context owns the settings but only points to the database, so it must not outlive db.
    // Both callers keep it as a local and lend it to their callback by reference.
    return email::ReminderSenderContext{&db, std::move(*settings)};
}

// Gets the mailer first, then lets send_invoice_reminder do the work and call back with a finished
// request to send. Today's local date is passed in, so the service need not read the clock itself.
std::expected<models::ReminderResult, std::string> send_payment_reminder(db::Database& db, net::SessionKey& key,
                                                                         lib::Arg<"invoiceId", std::int64_t> id) {
    auto mailer = reminder_mailer(db, key);
    if (!mailer) return std::unexpected(mailer.error());
    auto r = sales::send_invoice_reminder(
        db, *id, [&](const models::SendEmailRequest& req) { return email::reminder_email_sender(*mailer, req); },
        dates::local_today());
    if (!r) return std::unexpected(format_app_error(r.error()));
    return std::move(*r);
}

// One mailer serves the whole run, so the settings are read once however many reminders are
// pending. An error from the run as a whole is answered as text; otherwise the caller gets the
// run's result.
std::expected<models::ReminderRunResult, std::string> process_pending_reminders(db::Database& db,
                                                                                net::SessionKey& key) {
    auto mailer = reminder_mailer(db, key);
    if (!mailer) return std::unexpected(mailer.error());
    auto r = sales::run_pending_reminders(
        db, [&](const models::SendEmailRequest& req) { return email::reminder_email_sender(*mailer, req); },
        dates::local_today());
    if (!r) return std::unexpected(format_app_error(r.error()));
    return std::move(*r);
}

}  // namespace

// Hands the sales service a function that sends one generated invoice, so that service needs no
// e-mail code of its own. The function captures nothing and gets the database with each call,
// which lets it be kept after this function returns. Settings are read anew for each invoice, so a
// change to them counts from the next one.
void install_recurring_invoice_mailer() {
    sales::install_generated_invoice_sender([](db::Database& db, const sales::GeneratedInvoiceEmail& e) -> Status {
        // The password opens with the key lent to this thread (the generating
        // command lends the held one; a LAN host's session thread holds its
        // own); without one a sealed password is refused and the try logged.
        auto key = crypto::session_data_key();
        auto settings = email::email_settings_for_sending(db, *key);
        if (!settings) return fail(settings.error());
        // From here the invoice takes the same path as one sent by hand through send_entity_email,
        // but without that command's address check. Fields not set below keep their defaults.
        models::SendEmailRequest req;
        req.entity_type = "invoice";
        req.entity_id = e.invoice_id;
        req.recipient_email = e.recipient_email;
        req.recipient_name = e.recipient_name;
        req.attach_pdf = true;
        auto sent = email::dispatch_entity_email(db, req, *settings);
        if (!sent) return fail(sent.error());
        // A call that worked may still report that the message did not go out. Status has no place
        // for such a reply, so it becomes an error carrying the same message; without this line
        // the generator would take the invoice as sent.
        if (!sent->success) return fail(AppError::validation(sent->message));
        return {};
    });
}

void register_collection_email_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "email_customer_statement", &email_customer_statement);
    lib::add_command(r, "email_customer_statements", &email_customer_statements);
    lib::add_command(r, "email_giving_statement", &email_giving_statement);
    lib::add_command(r, "email_giving_statements", &email_giving_statements);
    lib::add_command(r, "email_gift_receipt", &email_gift_receipt);
    lib::add_command(r, "send_payment_reminder", &send_payment_reminder);
    lib::add_command(r, "process_pending_reminders", &process_pending_reminders);
    // Registering the commands also installs the sender for generated invoices, so a program that
    // calls this needs no separate step.
    install_recurring_invoice_mailer();
}

}  // namespace qv::commands::email_detail
