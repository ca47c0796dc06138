/*
 * Keeps the schedules of recurring vendor bills and raises bills from them. A raise by hand and
 * the run over due schedules both end in raise_recurring_once, which works out the bill, its due
 * date and the schedule's next date first and then opens a transaction. Inside it the stored
 * schedule is read again, and the bill and the schedule's step forward are written together.
 * next_run_date ties this together: it is the date of the next bill and also the mark that shows
 * whether someone else has raised that period already. Saving a schedule tests the same date
 * steps, so one that could not move on is refused early.
 */
#include "services/purchases/recurring_bills.hpp"

#include <optional>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/purchases/vendor.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/purchases/recurring_bill_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/ledger/recurring_journal_schedule.hpp"
#include "services/ledger/tracking_use.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/generated_bill_checks.hpp"
#include "services/purchases/vendors.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::purchases {

namespace {

// What raising a bill of a schedule writes: the bill, its entry and the schedule's next date.
constexpr std::string_view kRaisedBillTables[] = {"bills", "journal_entries", "recurring_bills"};

// Used when neither the schedule nor the vendor says how long the bill may stay unpaid.
constexpr std::int32_t kDefaultBillDueDays = 30;

// Turns a blank end date into none and trims the rest. Storing the blank text would matter: dates
// are compared as text, an empty string sorts before every date, and the schedule would count as
// ended from the start.
std::optional<std::string> recurring_end_date_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto t = util::trim_blanks(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

AppError recurring_step_out_of_range(const models::RecurringBill& r) {
    return AppError::validation("The recurring bill \"" + r.name + "\" can't step on from " + r.next_run_date +
                                ": its next bill would fall outside the years 0 to 9999. Repeat it less often.");
}

AppError recurring_due_out_of_range(const models::RecurringBill& r, std::int64_t days) {
    return AppError::validation("The recurring bill \"" + r.name + "\" can't be due " + std::to_string(days) +
                                " days after " + r.next_run_date +
                                ": that falls outside the years 0 to 9999. Enter fewer days until due.");
}

// The schedule's own days win, then the vendor's payment terms, then the default. A schedule
// without days and a vendor with 15 gives 15; neither gives 30. A stored 0 counts as set and makes
// the bill due on its own date.
std::int32_t recurring_due_days(const models::RecurringBill& r, const models::Vendor& vendor) {
    if (r.due_days) return *r.due_days;
    if (vendor.payment_terms) return *vendor.payment_terms;
    return kDefaultBillDueDays;
}

// The due date of a bill dated `run`, none outside the calendar.
std::optional<std::string> recurring_due_date(const dates::CivilDate& run, std::int64_t days) {
    // Counts calendar days: a bill dated 2025-01-15 with 30 days is due on 2025-02-14.
    auto due = dates::add_days(run, days);
    if (!due) return std::nullopt;
    return dates::format_civil_date(*due);
}

// Prepares lines both for the stored template and for a raised bill. Ids and the account name are
// cleared so that a line copied from an existing bill carries no tie to it. Totals are worked out
// again and the caller's are ignored: 3 at 19.99 gives 59.97. The order follows the position in
// the list, from 0.
std::vector<models::BillLineItem> recurring_template_lines(const std::vector<models::BillLineItem>& lines) {
    std::vector<models::BillLineItem> out = lines;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].id.reset();
        out[i].bill_id.reset();
        out[i].account_name.reset();
        out[i].line_total = round_cents(out[i].quantity * out[i].unit_price);
        out[i].line_order = static_cast<std::int32_t>(i);
    }
    return out;
}

// The bill one raise stores (its number is drawn inside the transaction).
models::Bill recurring_raised_bill(const models::RecurringBill& r, const std::string& due_date) {
    models::Bill b;
    b.vendor_id = r.vendor_id;
    b.currency_code.clear();
    b.exchange_rate = 0.0;
    // The bill carries the date of its period and not today's, so a late run still dates each bill
    // as scheduled.
    b.bill_date = r.next_run_date;
    b.due_date = due_date;
    b.line_items = recurring_template_lines(r.lines);
    // Adds the rounded line totals, so the subtotal agrees with the lines as shown; the rounding
    // after it removes binary noise, as 0.1 + 0.2 gives 0.30. The tax is the schedule's fixed
    // amount: a subtotal of 100.00 with 8.25 tax makes total and balance due 108.25.
    double sum = 0.0;
    for (const auto& l : b.line_items) sum += l.line_total;
    b.subtotal = round_cents(sum);
    b.tax_amount = r.tax_amount;
    b.total = round_cents(b.subtotal + r.tax_amount);
    b.balance_due = b.total;
    b.status = models::BillStatus::Unpaid;
    b.reference_number = r.reference_number;
    b.notes = r.notes;
    return b;
}

// The schedule as stored now: its next date and whether it is due on `as_of`
// (none: no due test). None when it moved on from `expected_next`.
Result<bool> recurring_schedule_still_at(db::Connection& c, const models::RecurringBill& r, std::string_view expected_next,
                               std::optional<std::string_view> as_of) {
    // Reads through the transaction's own connection, because the caller's copy was loaded before
    // the transaction began.
    auto now = repo::load_recurring_bill_row(c, *r.id);
    if (!now) return fail(now.error());
    // Another date means the period was raised, or the schedule edited, since the caller read it.
    // That is reported as false and not as an error.
    if (now->next_run_date != expected_next) return false;
    // Tests the fresh row, so a schedule switched off or given an earlier end date in the meantime
    // is not raised.
    if (as_of && !recurring_bill_is_due(*now, *as_of)) return false;
    return true;
}

// One raise; none when the schedule moved on (or stopped being due) meanwhile.
Result<std::optional<models::RecurringBillRunResult>> raise_recurring_once(db::Database& db, const models::RecurringBill& r,
                                                                  std::optional<std::string_view> as_of) {
    if (!r.id) return fail(AppError::validation("Recurring bill id required"));
    // An unreadable stored template reads as no lines; a raise would post a
    // tax-only bill in place of what the template holds.
    if (r.template_error)
        return fail(AppError::validation("The lines of the recurring bill \"" + r.name +
                                         "\" can't be read, so no bill was raised. Open it and enter its lines "
                                         "again."));
    // Below 1 the date would not move on and a due run would raise one
    // period again and again.
    if (r.interval_count < 1) return fail(AppError::validation("Repeat every 1 or more periods"));
    // The vendor's terms matter just when the schedule has no due days, so a failed load ends the
    // raise only in that case.
    auto vendor = load_vendor(db, r.vendor_id);
    std::int64_t days = 0;
    if (r.due_days) days = *r.due_days;
    else if (!vendor) return fail(vendor.error());
    else days = recurring_due_days(r, *vendor);
    const auto run = dates::parse_civil_date(r.next_run_date);
    if (!run) return fail(AppError::validation("\"" + r.name + "\" has an unreadable next date"));
    const auto due = recurring_due_date(*run, days);
    if (!due) return fail(recurring_due_out_of_range(r, days));
    // Both dates are worked out before anything is written, so a schedule that can't step on is
    // refused without leaving a bill behind.
    const auto next = ledger::step_recurring_date(r.frequency, r.next_run_date, r.interval_count);
    if (!next) return fail(recurring_step_out_of_range(r));
    models::Bill bill = recurring_raised_bill(r, *due);
    // The bill has no number yet at this point; the number is set inside the transaction.
    if (auto v = validate_generated_bill(bill); !v) return fail(v.error());

    using Raised = std::optional<models::RecurringBillRunResult>;
    return db::with_transaction(db, [&](db::Connection& c) -> Result<Raised> {
        // Has to come before the first write. Without it, two runs that both read the same next
        // date would each raise a bill for that period.
        auto still = recurring_schedule_still_at(c, r, r.next_run_date, as_of);
        if (!still) return fail(still.error());
        // An empty result is a success that wrote nothing. The hand raise turns it into a message,
        // and the due run reads the schedule again.
        if (!*still) return Raised{};
        // Drawn after the recheck and in the same transaction as the insert, so the number rests
        // on the bills as they stand when this one is stored.
        auto number = repo::compute_next_bill_number(c);
        if (!number) return fail(number.error());
        bill.bill_number = *number;
        auto bill_id = create_bill_tx(db, bill);
        if (!bill_id) return fail(bill_id.error());
        // The link to the schedule is set in a second step because it needs the id of the bill
        // just created. delete_recurring_bill_tx relies on this column to find the bills.
        if (auto w = rows::written(c.execute("UPDATE bills SET recurring_bill_id = ?1 WHERE id = ?2", *r.id, *bill_id));
            !w)
            return fail(w.error());
        // last_run_date takes the period's date and not the day of the run. Moving next_run_date
        // in the same transaction as the bill makes the recheck above fail for a second raise of
        // this period, and a rollback takes back both.
        if (auto w = rows::written(c.execute(
                "UPDATE recurring_bills SET last_run_date = ?1, next_run_date = ?2, updated_at = datetime('now') "
                "WHERE id = ?3",
                r.next_run_date, *next, *r.id));
            !w)
            return fail(w.error());
        return Raised(models::RecurringBillRunResult{*r.id, r.name, *bill_id, *number, r.next_run_date, bill.total});
    });
}

}  // namespace

Result<std::vector<models::RecurringBill>> fetch_recurring_bills(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_recurring_bill_rows(g.conn());
}

Result<models::RecurringBill> fetch_recurring_bill(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_recurring_bill_row(g.conn(), id);
}

Status validate_recurring_bill(db::Database& db, const models::RecurringBill& r) {
    if (util::trim_blanks(r.name).empty())
        return fail(AppError::validation("Give the recurring bill a name, e.g. \"Office rent\""));
    // Kept for the due days further down, where the vendor's terms may be needed.
    auto vendor = load_vendor(db, r.vendor_id);
    if (!vendor) return fail(AppError::validation("Choose the vendor the bill comes from"));
    // Must pass before the date steps at the end, which dereference the parsed date without
    // testing it.
    if (auto c = parse_calendar_date_field(r.next_run_date, "Next bill date"); !c) return c;
    if (const auto end = recurring_end_date_or_none(r.end_date))
        if (auto c = parse_calendar_date_field(*end, "End date"); !c) return c;
    if (r.interval_count < 1) return fail(AppError::validation("Repeat every 1 or more periods"));
    if (r.lines.empty()) return fail(AppError::validation("A recurring bill needs at least one line"));
    for (const auto& l : r.lines)
        if (l.account_id < 1 || util::trim_blanks(l.description).empty())
            return fail(AppError::validation("Every line needs an account and a description"));
    {
        // Takes the connection lock for the class and location lookups and releases it at the end
        // of the block.
        auto g = db::lock_connection(db);
        for (std::size_t i = 0; i < r.lines.size(); ++i)
            if (auto c = ledger::require_class_and_location(g.conn(), r.lines[i].class_id, r.lines[i].location_id,
                                                            "Line " + std::to_string(i + 1));
                !c)
                return c;
    }
    if (r.due_days && *r.due_days < 0) return fail(AppError::validation("Days until due cannot be negative"));
    // The result is thrown away; what counts is that a next date exists. A schedule too close to
    // the end of the calendar is refused on saving and not at its first raise.
    if (!ledger::step_recurring_date(r.frequency, r.next_run_date, r.interval_count)) return fail(recurring_step_out_of_range(r));
    const std::int64_t days = recurring_due_days(r, *vendor);
    if (!recurring_due_date(*dates::parse_civil_date(r.next_run_date), days)) return fail(recurring_due_out_of_range(r, days));
    return {};
}

// Normalises the lines before they become text, so the stored template holds fresh totals and
// positions and no ids of existing bills.
std::string build_recurring_template_data(const std::vector<models::BillLineItem>& lines) {
    return repo::recurring_bill_template_text(recurring_template_lines(lines));
}

Result<models::RecurringBill> insert_recurring_bill(db::Database& db, const models::RecurringBill& r) {
    // The validation takes the connection lock itself, so it runs before this method takes it.
    if (auto v = validate_recurring_bill(db, r); !v) return fail(v.error());
    const std::string template_data = build_recurring_template_data(r.lines);
    auto g = db::lock_connection(db);
    db::Connection& c = g.conn();
    if (auto w = rows::written(c.execute(
            "INSERT INTO recurring_bills (name, vendor_id, frequency, interval_count, next_run_date, end_date, "
            "due_days, reference_number, notes, tax_amount, template_data, is_active) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
            std::string(util::trim_blanks(r.name)), r.vendor_id, models::recurring_frequency_word(r.frequency),
            r.interval_count, r.next_run_date, recurring_end_date_or_none(r.end_date), r.due_days, r.reference_number, r.notes,
            r.tax_amount, template_data, r.is_active));
        !w)
        return fail(w.error());
    // Still under the same lock as the insert, so the last row id is that of this schedule.
    // Reading the row back gives the caller the values as stored, such as the trimmed name.
    return repo::load_recurring_bill_row(c, c.last_insert_rowid());
}

Result<models::RecurringBill> update_recurring_bill_row(db::Database& db, const models::RecurringBill& r) {
    if (!r.id) return fail(AppError::validation("Recurring bill id required"));
    if (auto v = validate_recurring_bill(db, r); !v) return fail(v.error());
    const std::string template_data = build_recurring_template_data(r.lines);
    auto g = db::lock_connection(db);
    db::Connection& c = g.conn();
    // last_run_date is not in the list, so editing a schedule keeps the record of its latest
    // raise. next_run_date is, so an edit can move the schedule forward or back.
    auto changed = c.execute(
        "UPDATE recurring_bills SET name = ?1, vendor_id = ?2, frequency = ?3, interval_count = ?4, "
        "next_run_date = ?5, end_date = ?6, due_days = ?7, reference_number = ?8, notes = ?9, tax_amount = ?10, "
        "template_data = ?11, is_active = ?12, updated_at = datetime('now') WHERE id = ?13",
        std::string(util::trim_blanks(r.name)), r.vendor_id, models::recurring_frequency_word(r.frequency),
        r.interval_count, r.next_run_date, recurring_end_date_or_none(r.end_date), r.due_days, r.reference_number, r.notes,
        r.tax_amount, template_data, r.is_active, *r.id);
    if (!changed) return fail(AppError::from_sqlite(changed.error()));
    // SQLite counts matched rows even when the new values equal the old ones, so 0 means that the
    // id has no row.
    if (*changed == 0) return fail(AppError::not_found("Recurring bill " + std::to_string(*r.id) + " not found"));
    return repo::load_recurring_bill_row(c, *r.id);
}

Status delete_recurring_bill_tx(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Bills raised from the schedule stay and lose just their link to it. This goes first so
        // that no bill still points to the row when it is deleted; for an unknown id the check
        // below fails and nothing is changed.
        if (auto w = rows::written(c.execute("UPDATE bills SET recurring_bill_id = NULL WHERE recurring_bill_id = ?1", id));
            !w)
            return w;
        if (auto r = db::require_row(c, "recurring_bills", id, "Recurring bill"); !r) return r;
        return rows::written(c.execute("DELETE FROM recurring_bills WHERE id = ?1", id));
    });
}

// Raises one bill without a due test, so a date still ahead or a schedule switched off does not
// stop it. The record must be current: if its next date differs from the stored one, nothing is
// raised and the caller is asked to look again.
Result<models::RecurringBillRunResult> generate_recurring_bill(db::Database& db, const models::RecurringBill& r) {
    auto raised = raise_recurring_once(db, r, std::nullopt);
    if (!raised) return fail(raised.error());
    if (!*raised)
        return fail(AppError::validation("\"" + r.name +
                                         "\" was raised meanwhile; nothing more was raised. Look at its next bill "
                                         "date and try again."));
    return std::move(**raised);
}

Result<models::RecurringBillRunResult> raise_next_recurring_bill(db::Database& db, std::int64_t id) {
    // Set up before the schedule is read and kept in scope until the method returns, so it spans
    // the whole raise. An audit that could not start ends the call before anything is written.
    const ledger::BulkAudit audit(db, ledger::kSourceRecurring, kRaisedBillTables);
    if (!audit.ok()) return fail(audit.ok().error());
    auto r = fetch_recurring_bill(db, id);
    if (!r) return fail(r.error());
    // Dates in YYYY-MM-DD form sort as text in calendar order. With an end date of 2025-06-30, a
    // next date of 2025-06-30 is still raised and 2025-07-01 is refused.
    if (r->end_date && r->next_run_date > *r->end_date)
        return fail(AppError::validation("\"" + r->name + "\" ended on " + *r->end_date +
                                         "; there is no next bill to raise."));
    return generate_recurring_bill(db, *r);
}

Result<std::vector<models::RecurringBillRunResult>> run_due_recurring_bills(db::Database& db, std::string_view as_of) {
    const ledger::BulkAudit audit(db, ledger::kSourceScheduled, kRaisedBillTables);
    if (!audit.ok()) return fail(audit.ok().error());
    // This list just picks the schedules to visit; each one is loaded again before it is raised.
    auto all = fetch_recurring_bills(db);
    if (!all) return fail(all.error());
    std::vector<models::RecurringBillRunResult> runs;
    for (const auto& listed : *all) {
        if (!listed.id || !recurring_bill_is_due(listed, as_of)) continue;
        // Catches up one period per turn. A schedule stepping by one month from 2025-01-01, run as
        // of 2025-03-15, gives bills for 1 January, 1 February and 1 March, then stops because 1
        // April is later. The limit caps the turns for one schedule; periods beyond it stay due
        // for a later run.
        for (int i = 0; i < kMaxRecurringBillsPerRun; ++i) {
            // Needed in each turn: the raise before it moved next_run_date in the database, and an
            // old copy would fail the recheck inside the transaction.
            auto r = fetch_recurring_bill(db, *listed.id);
            if (!r) return fail(r.error());
            if (!recurring_bill_is_due(*r, as_of)) break;
            auto raised = raise_recurring_once(db, *r, as_of);
            // The first error ends the whole run, so the schedules after this one are not visited.
            if (!raised) return fail(raised.error());
            // Another run raised this period first: read the schedule again.
            if (*raised) runs.push_back(std::move(**raised));
        }
    }
    return runs;
}

// Compares dates as text, which needs the YYYY-MM-DD form on both sides. Both ends are included: a
// next date equal to `date` is due, and so is one equal to the end date. Without an end date the
// schedule runs on until it is switched off.
bool recurring_bill_is_due(const models::RecurringBill& r, std::string_view date) {
    if (!r.is_active) return false;
    if (r.next_run_date > date) return false;
    if (r.end_date && r.next_run_date > *r.end_date) return false;
    return true;
}

}  // namespace qv::purchases
