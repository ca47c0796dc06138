// Payment reminders over open invoices: which invoices are due one, the
// reminder schedule, one reminder handed to an e-mail sender and the run over
// every due invoice. The sender is a function so the e-mail area (and tests)
// supply it; it goes out with no database lock held.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
struct ReminderResult;
struct ReminderRunResult;
struct SendEmailRequest;
struct EmailSendResult;
}  // namespace qv::models

namespace qv::sales {

// The outcome of a single send while reminders are already going out.
inline constexpr std::string_view kRemindersBeingSent =
    "Payment reminders are being sent right now. This one was not sent; try again in a moment.";

// Sends one e-mail: success false with a message for what the user can fix
// (not set up, an SMTP failure); an error for a failure of the program.
using ReminderSender = std::function<Result<models::EmailSendResult>(const models::SendEmailRequest&)>;

// The invoices due a reminder on `today` ("%Y-%m-%d"), not looking at
// reminder_enabled: balance above 0, status none of draft, paid, void, and
// either a next reminder date on or before today or none with no reminder
// sent yet (a used-up schedule stores none after reminders: never again). By
// due date, without lines, with the customer's display name.
Result<std::vector<models::Invoice>> invoices_due_for_reminder(db::Database& db, std::string_view today);

// The day after `today` of the next reminder: the earliest of the due date
// less `days_before` (only while that is after today) and the due date plus
// each day count of `days_after` ("1,7,14": pieces split at ",", trimmed,
// read as 32-bit integers; other pieces dropped) that lies after today. None
// when no such day is left or the due date or today does not read.
// `reminder_number` (this reminder's count, from 1) does not move the
// schedule: the dates already passed do.
std::optional<std::string> compute_next_reminder_date(std::string_view due_date, std::int32_t reminder_number,
                                                      std::int32_t days_before, std::string_view days_after,
                                                      std::string_view today);

// The failed outcome for `invoice` with `message` (customer name "" when none).
models::ReminderResult unsent_reminder_outcome(const models::Invoice& invoice, std::string message);

// One reminder for the invoice, whatever reminder_enabled says. Outcomes with
// success false, nothing changed: nothing owed (draft, paid, void or a
// balance of 0.005 or less) "Invoice {n} has nothing owed to remind about.";
// no address "{name} has no email address on file."; the sender's own
// message when it answers success false. On success the reminder is recorded
// (count + 1, the next date from the schedule on `today`) and the outcome is
// "Reminder emailed to {address}.". Errors: loading the invoice, the settings
// or the customer, the sender's error, and a failure to record after the
// e-mail went (the old next date stays, so the next run sends again). It takes
// the reminder run's lock: while a run or another send holds it, the outcome
// is kRemindersBeingSent with nothing sent, so two sends at once send once.
Result<models::ReminderResult> send_invoice_reminder(db::Database& db, std::int64_t invoice_id,
                                                     const ReminderSender& sender, std::string_view today);

// Every invoice due a reminder on `today`, one after the other; an error for
// one invoice becomes its failed outcome with the error's text and the run
// goes on. Reminders switched off: an all-zero run, no invoice read. Fails
// only on the settings or the list. One run at a time in the process.
Result<models::ReminderRunResult> run_pending_reminders(db::Database& db, const ReminderSender& sender,
                                                        std::string_view today);

}  // namespace qv::sales
