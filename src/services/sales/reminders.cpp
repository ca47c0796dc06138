/*
 * Chooses invoices due for a payment reminder, mails them through a sender the caller supplies,
 * and records each successful reminder with the date of the next. Single sends and full runs share
 * one process-wide lock: a run waits for it, a single send gives up at once. Both go through the
 * same helper, which reads the invoice again, mails it and then records it. A reminder that could
 * not be sent is an ordinary outcome with a message, while failed reads and writes are errors that
 * a run turns into such outcomes.
 */
#include "services/sales/reminders.hpp"

#include <charconv>
#include <mutex>

#include "db/connection.hpp"
#include "models/email/email_send.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/invoice.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/import/import_text.hpp"
#include "services/sales/late_fees.hpp"
#include "services/sales/customers.hpp"
#include "util/dates.hpp"
#include "util/text.hpp"

namespace qv::sales {

namespace {

// One reminder run or single send at a time in the process, so two of them
// never mail the same invoice twice.
std::mutex& reminder_run_mutex() {
    static std::mutex m;
    return m;
}

// The day counts of "1,7,14", in their order (parse_day_count: "+7" is 7);
// pieces that are not 32-bit integers are dropped.
std::vector<std::int32_t> reminder_day_counts(std::string_view text) {
    // "1,x,14" gives 1 and 14. With no comma left, substr takes the rest of the text, so the last
    // piece is handled before the loop ends.
    std::vector<std::int32_t> out;
    while (true) {
        const std::size_t comma = text.find(',');
        if (const auto n = imports::parse_day_count(text.substr(0, comma))) out.push_back(*n);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

}  // namespace

Result<std::vector<models::Invoice>> invoices_due_for_reminder(db::Database& db, std::string_view today) {
    Result<std::vector<models::Invoice>> found = [&] {
        // The connection lock lives inside this lambda and is released before the filtering below.
        auto g = db::lock_connection(db);
        return repo::fetch_reminder_candidates(g.conn(), today);
    }();
    if (!found) return found;
    // No next date after at least one reminder means the planned dates are used up, so the invoice
    // is dropped. With a count of 0 a missing date means none was set yet, and the invoice stays.
    std::erase_if(*found, [](const models::Invoice& inv) {
        return !inv.next_reminder_date.has_value() && inv.reminder_count > 0;
    });
    return found;
}

// Gives the earliest planned date strictly after today; the reminder number has no influence. Due
// 2024-05-10, 3 days before, "1,7,14" after and today 2024-05-11: the candidates are 05-07, 05-11,
// 05-17 and 05-24, and the answer is 05-17. From 05-24 on there is none.
std::optional<std::string> compute_next_reminder_date(std::string_view due_date, std::int32_t /*reminder_number*/,
                                                      std::int32_t days_before, std::string_view days_after,
                                                      std::string_view today) {
    const auto due = dates::parse_civil_date(due_date);
    const auto now = dates::parse_civil_date(today);
    if (!due || !now) return std::nullopt;
    std::optional<dates::CivilDate> next;
    const auto consider = [&](std::optional<dates::CivilDate> d) {
        // Today itself does not count, or the reminder just sent would be planned again for the
        // same day. Keeping the smallest date makes the order of the list irrelevant.
        if (d && *d > *now && (!next || *d < *next)) next = d;
    };
    // Widened before the sign change, because negating the lowest 32-bit value would overflow.
    consider(dates::add_days(*due, -static_cast<std::int64_t>(days_before)));
    for (std::int32_t n : reminder_day_counts(days_after)) consider(dates::add_days(*due, n));
    if (!next) return std::nullopt;
    return dates::format_civil_date(*next);
}

models::ReminderResult unsent_reminder_outcome(const models::Invoice& invoice, std::string message) {
    models::ReminderResult out;
    out.invoice_id = invoice.id.value_or(0);
    out.invoice_number = invoice.invoice_number;
    out.customer_name = invoice.customer_name.value_or("");
    out.success = false;
    out.message = std::move(message);
    return out;
}

namespace {

// One reminder for the invoice; the caller holds the reminder run lock.
Result<models::ReminderResult> send_reminder_holding_run_lock(db::Database& db, std::int64_t invoice_id,
                                                              const ReminderSender& sender, std::string_view today) {
    // Read afresh, since the invoice may have been paid after the run selected it.
    auto inv = repo::load_invoice(db, invoice_id);
    if (!inv) return fail(inv.error());
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    if (invoice_owes_nothing(*inv))
        return unsent_reminder_outcome(*inv, "Invoice " + inv->invoice_number + " has nothing owed to remind about.");
    auto customer = sales::load_customer(db, inv->customer_id);
    if (!customer) return fail(customer.error());
    const std::string address(util::trim_blanks(customer->email.value_or("")));
    const std::string name = inv->customer_name.value_or("");
    if (address.empty()) return unsent_reminder_outcome(*inv, name + " has no email address on file.");

    models::SendEmailRequest request;
    request.entity_type = "payment_reminder";
    request.entity_id = invoice_id;
    request.recipient_email = address;
    if (!name.empty()) request.recipient_name = name;
    request.attach_pdf = true;
    auto sent = sender(request);  // no database lock is held here
    if (!sent) return fail(sent.error());
    // Returns before anything is recorded, so a refused mail does not use up a reminder or move
    // the next date.
    if (!sent->success) return unsent_reminder_outcome(*inv, sent->message);

    const auto next = compute_next_reminder_date(inv->due_date, inv->reminder_count + 1,
                                                 settings->reminder_days_before_due,
                                                 settings->reminder_days_after_due, today);
    if (auto r = record_invoice_reminder(db, invoice_id, next); !r) return fail(r.error());
    // Reuses the unsent outcome for its invoice fields, then turns success on.
    models::ReminderResult out = unsent_reminder_outcome(*inv, "Reminder emailed to " + address + ".");
    out.success = true;
    return out;
}

}  // namespace

Result<models::ReminderResult> send_invoice_reminder(db::Database& db, std::int64_t invoice_id,
                                                     const ReminderSender& sender, std::string_view today) {
    // Does not wait, since a run may hold the lock through many mails. The invoice is then loaded
    // just to name it in the outcome, so an unknown id is still an error.
    std::unique_lock run(reminder_run_mutex(), std::try_to_lock);
    if (!run.owns_lock()) {
        auto inv = repo::load_invoice(db, invoice_id);
        if (!inv) return fail(inv.error());
        return unsent_reminder_outcome(*inv, std::string(kRemindersBeingSent));
    }
    return send_reminder_holding_run_lock(db, invoice_id, sender, today);
}

Result<models::ReminderRunResult> run_pending_reminders(db::Database& db, const ReminderSender& sender,
                                                        std::string_view today) {
    std::lock_guard run(reminder_run_mutex());
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    models::ReminderRunResult out;
    // The switch governs runs alone; send_invoice_reminder works with it off.
    if (!settings->reminder_enabled) return out;
    auto due = invoices_due_for_reminder(db, today);
    if (!due) return fail(due.error());
    for (const models::Invoice& inv : *due) {
        // Calls the helper and not send_invoice_reminder, which would try to take the mutex this
        // thread already holds.
        auto outcome = send_reminder_holding_run_lock(db, inv.id.value_or(0), sender, today);
        models::ReminderResult r =
            outcome ? std::move(*outcome) : unsent_reminder_outcome(inv, format_app_error(outcome.error()));
        // Each selected invoice adds one result and one count, so sent plus failed equals
        // processed: 3 sent and 1 failed make 4.
        ++(r.success ? out.sent : out.failed);
        out.results.push_back(std::move(r));
    }
    out.processed = due->size();
    return out;
}

}  // namespace qv::sales
