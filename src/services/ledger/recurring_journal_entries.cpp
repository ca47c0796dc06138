/*
 * Stores schedules of repeating journal entries and posts their occurrences to the books. A save
 * checks the schedule and its lines, then keeps the lines as template text in the schedule's row.
 * Both ways of posting, one entry on request or all that are due, load the row and hand it to
 * generate_recurring_entry, which posts the entry and moves the schedule's next date on in one
 * transaction. That stored date is the only record of which occurrence comes next, so the row has
 * to be loaded afresh before each posting.
 */
#include "services/ledger/recurring_journal_entries.hpp"

#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "services/audit/bulk_audit.hpp"
#include "util/amount_limit.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/ledger/recurring_journal_entry.hpp"
#include "repositories/ledger/account_rows.hpp"
#include "repositories/ledger/recurring_journal_rows.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/recurring_journal_schedule.hpp"
#include "services/ledger/tracking_use.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::ledger {

namespace {

// What posting a schedule's entry writes: the entry and the schedule's next date.
constexpr std::string_view kPostedEntryTables[] = {"journal_entries", "recurring_journal_entries"};

// A line carries an amount when either side is above 0.004 in absolute value.
bool has_amount(const models::JournalEntryLine& l) {
    return to_cents(l.debit_amount) != 0 || to_cents(l.credit_amount) != 0;
}

// Blank text must become null, not an empty string: any next date compares greater than an empty
// end date, so generate_next_recurring_entry would take the schedule as ended.
std::optional<std::string> trimmed_or_null(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto t = util::trim_blanks(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

AppError step_out_of_range(std::string_view date) {
    return AppError::validation("The repeat interval is too long: the entry after " + std::string(date) +
                                " would fall after the year 9999. Repeat less often.");
}

// The checks of a save that need no database, in their order.
Status check_schedule_fields(const models::RecurringJournalEntry& s) {
    if (util::trim_blanks(s.name).empty())
        return fail(AppError::validation("Give the recurring entry a name, e.g. \"Monthly depreciation\""));
    if (auto r = parse_calendar_date_field(s.next_run_date, "Next entry date"); !r) return r;
    if (s.end_date && !util::trim_blanks(*s.end_date).empty())
        if (auto r = parse_calendar_date_field(util::trim_blanks(*s.end_date), "End date"); !r) return r;
    if (s.interval_count <= 0) return fail(AppError::validation("Repeat every 1 or more periods"));
    // The step is tried here only to see that it exists; its result is dropped. Posting needs the
    // following date before it writes anything, so a schedule without one could never post its
    // entry.
    if (!step_recurring_date(s.frequency, s.next_run_date, s.interval_count))
        return fail(step_out_of_range(s.next_run_date));
    return {};
}

// The lines with an amount, checked one by one (accounts on `c`) and for the
// balance; gives them in their stored form.
Result<std::vector<models::JournalEntryLine>> template_lines(db::Connection& c,
                                                             const std::vector<models::JournalEntryLine>& lines) {
    std::vector<models::JournalEntryLine> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Numbers count from 1 over the list as given, including lines dropped later, so a message
        // names the line the user sees.
        const std::string n = std::to_string(i + 1);
        // Limits, class and location are checked even on a line without an amount, whereas the
        // account is looked up further down, for kept lines only.
        if (auto r = check_amount_limit(lines[i].debit_amount, "Line " + n + " debit amount"); !r) return fail(r.error());
        if (auto r = check_amount_limit(lines[i].credit_amount, "Line " + n + " credit amount"); !r)
            return fail(r.error());
        if (auto r = require_class_and_location(c, lines[i].class_id, lines[i].location_id, "Line " + n); !r)
            return fail(r.error());
        if (has_amount(lines[i])) kept.push_back(lines[i]);
    }
    if (kept.size() < 2)
        return fail(AppError::validation("A journal entry needs at least two lines with amounts"));

    // Each line in cents, as the posting of an occurrence will store it.
    std::int64_t debits = 0;
    std::int64_t credits = 0;
    for (const auto& l : kept) {
        // The sign is tested on the raw amount, so a line with credit 5.00 and debit -0.001 is
        // refused although that debit rounds to zero cents. The test for both sides uses cents:
        // debit 10.00 with credit 0.004 passes, and the credit is stored as 0.
        if (l.debit_amount < 0 || l.credit_amount < 0)
            return fail(AppError::validation("Enter amounts as debits or credits, not negatives"));
        if (to_cents(l.debit_amount) > 0 && to_cents(l.credit_amount) > 0)
            return fail(AppError::validation("A line is a debit or a credit, not both"));
        if (!repo::load_account(c, l.account_id)) return fail(AppError::validation("Every line needs an account"));
        debits += to_cents(l.debit_amount);
        credits += to_cents(l.credit_amount);
    }
    // Whole cents compare exactly, where sums of doubles might not: debits of 33.33, 33.33 and
    // 33.34 give 3333 + 3333 + 3334 = 10000, equal to one credit of 100.00.
    if (debits != credits)
        return fail(AppError::validation(fmt::format("The entry doesn't balance: debits {}, credits {}",
                                                     format_cents(debits), format_cents(credits))));

    std::int32_t order = 0;
    // A template line belongs to no posted entry, so ids and account labels copied from one are
    // cleared. The order is renumbered without gaps: if the second of three lines had no amount,
    // the first and third become 1 and 2.
    for (auto& l : kept) {
        l.id.reset();
        l.journal_entry_id.reset();
        l.account_number.reset();
        l.account_name.reset();
        l.debit_amount = round_cents(l.debit_amount);
        l.credit_amount = round_cents(l.credit_amount);
        l.line_order = ++order;
    }
    return kept;
}

// The journal entry of one occurrence, numbered by the posting.
models::JournalEntry occurrence_entry(const models::RecurringJournalEntry& s) {
    models::JournalEntry e;
    e.entry_date = s.next_run_date;
    // The memo wins over the schedule's name, and the result also stands in for the description of
    // lines that have none. A line description that is present but empty is kept as it is.
    e.description = s.memo && !s.memo->empty() ? *s.memo : s.name;
    // Marks the entry as posted, not a draft, so its lines move the account balances at once.
    e.is_posted = true;
    e.is_adjusting = s.is_adjusting;
    for (const auto& t : s.lines) {
        models::JournalEntryLine l;
        l.account_id = t.account_id;
        l.description = t.description ? t.description : e.description;
        l.debit_amount = t.debit_amount;
        l.credit_amount = t.credit_amount;
        l.line_order = t.line_order;
        l.class_id = t.class_id;
        l.location_id = t.location_id;
        e.lines.push_back(std::move(l));
    }
    return e;
}

}  // namespace

Result<std::vector<models::RecurringJournalEntry>> list_recurring_entries(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_recurring_journal_entries(g.conn());
}

Result<models::RecurringJournalEntry> load_recurring_entry(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_recurring_journal_entry(g.conn(), id);
}

Result<models::RecurringJournalEntry> save_recurring_entry(db::Database& db,
                                                           const models::RecurringJournalEntry& s) {
    if (auto r = check_schedule_fields(s); !r) return fail(r.error());
    // The lock is held from the account checks through the write to the final read, so no other
    // thread can use the connection in between; last_insert_rowid below depends on that.
    auto g = db::lock_connection(db);
    db::Connection& c = g.conn();
    auto lines = template_lines(c, s.lines);
    if (!lines) return fail(lines.error());

    const std::string name(util::trim_blanks(s.name));
    const std::string frequency(models::recurring_frequency_word(s.frequency));
    const auto end_date = trimmed_or_null(s.end_date);
    const auto memo = trimmed_or_null(s.memo);
    const std::string template_data = repo::journal_template_text(*lines);

    std::int64_t id = 0;
    if (s.id) {
        // The whole template is replaced, which is also how a schedule whose stored lines can't be
        // read gets usable ones again. last_run_date is not touched, so editing a schedule keeps
        // the date of its latest posting.
        auto u = c.execute(
            "UPDATE recurring_journal_entries SET name = ?1, frequency = ?2, interval_count = ?3, "
            "next_run_date = ?4, end_date = ?5, memo = ?6, is_adjusting = ?7, template_data = ?8, "
            "is_active = ?9, updated_at = datetime('now') WHERE id = ?10",
            name, frequency, s.interval_count, s.next_run_date, end_date, memo, s.is_adjusting, template_data,
            s.is_active, *s.id);
        if (!u) return fail(AppError::from_sqlite(u.error()));
        // An update that matches no row is no SQL error, so the row count is what reveals an
        // unknown id.
        if (*u == 0) return fail(AppError::not_found("Recurring entry " + std::to_string(*s.id) + " not found"));
        id = *s.id;
    } else {
        auto i = c.execute(
            "INSERT INTO recurring_journal_entries (name, frequency, interval_count, next_run_date, end_date, memo, "
            "is_adjusting, template_data, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
            name, frequency, s.interval_count, s.next_run_date, end_date, memo, s.is_adjusting, template_data,
            s.is_active);
        if (!i) return fail(AppError::from_sqlite(i.error()));
        id = c.last_insert_rowid();
    }
    return repo::load_recurring_journal_entry(c, id);
}

Status delete_recurring_entry(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Entries already posted stay on the books and lose only their link to the schedule. The
        // unlinking runs before the check that the schedule exists; when that check fails, the
        // error makes the transaction take the unlinking back.
        if (auto u = c.execute("UPDATE journal_entries SET recurring_entry_id = NULL WHERE recurring_entry_id = ?1", id);
            !u)
            return fail(AppError::from_sqlite(u.error()));
        if (auto r = db::require_row(c, "recurring_journal_entries", id, "Recurring journal entry"); !r) return r;
        if (auto d = c.execute("DELETE FROM recurring_journal_entries WHERE id = ?1", id); !d)
            return fail(AppError::from_sqlite(d.error()));
        return {};
    });
}

// Trusts `s` for the date, the lines and the next date and does not read the row again, so a
// caller must pass it as just loaded. Passing the same copy twice would post the same occurrence
// twice. Whether the schedule is paused, ended or due is for the callers to decide.
Result<models::GeneratedRecurringEntry> generate_recurring_entry(db::Database& db,
                                                                 const models::RecurringJournalEntry& s) {
    if (!s.id) return fail(AppError::validation("Recurring entry id required"));
    // An unreadable stored template reads as no lines; posting it would book
    // an empty or partial entry in place of what the template holds.
    if (s.template_error)
        return fail(AppError::validation("The lines of the recurring entry \"" + s.name +
                                         "\" can't be read, so no entry was posted. Open it and enter its lines "
                                         "again."));
    // A stored interval below 1 would not move the date on, and a due run would
    // post the same occurrence again and again.
    if (s.interval_count < 1) return fail(AppError::validation("Repeat every 1 or more periods"));
    // Counted from the scheduled date, not from today, so a late run does not shift the rhythm. It
    // is worked out before the transaction, so a schedule that can't move on posts nothing.
    const auto next = step_recurring_date(s.frequency, s.next_run_date, s.interval_count);
    if (!next) return fail(step_out_of_range(s.next_run_date));
    const models::JournalEntry entry = occurrence_entry(s);

    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::GeneratedRecurringEntry> {
        // Posting joins the transaction opened here and applies its own checks again, because a
        // period may have closed or an account gone since the template was saved. The entry
        // carries no number, so one with this prefix is drawn.
        auto posted = post_new_journal_entry(db, entry, PostOptions{"JE-"});
        if (!posted) return fail(posted.error());
        if (auto u = c.execute("UPDATE journal_entries SET recurring_entry_id = ?1 WHERE id = ?2", *s.id, *posted); !u)
            return fail(AppError::from_sqlite(u.error()));
        // Must commit together with the entry: an entry posted without this step would leave the
        // date in place, and the next run would post it again. last_run_date takes the date of the
        // occurrence, not the day the posting ran.
        if (auto u = c.execute(
                "UPDATE recurring_journal_entries SET last_run_date = ?1, next_run_date = ?2, "
                "updated_at = datetime('now') WHERE id = ?3",
                entry.entry_date, *next, *s.id);
            !u)
            return fail(AppError::from_sqlite(u.error()));
        // The number was made during posting, which returns only the id, so it is read back for
        // the result.
        auto number = c.query_row("SELECT entry_number FROM journal_entries WHERE id = ?1",
                                  [](db::Stmt& st) { return st.get_text(0); }, *posted);
        if (!number) return fail(AppError::from_sqlite(number.error()));
        return models::GeneratedRecurringEntry{*s.id, s.name, *posted, std::move(*number), entry.entry_date, s.total};
    });
}

Result<models::GeneratedRecurringEntry> generate_next_recurring_entry(db::Database& db, std::int64_t id) {
    // Set up before the schedule is loaded and kept until the function returns, so it spans the
    // posting; if it can't start, nothing is posted.
    const BulkAudit audit(db, kSourceRecurring, kPostedEntryTables);
    if (!audit.ok()) return fail(audit.ok().error());
    auto s = load_recurring_entry(db, id);
    if (!s) return fail(s.error());
    // A paused schedule posts nothing, also when asked from a stale screen or
    // another machine; resuming it is the way to post again.
    if (!s->is_active)
        return fail(AppError::validation("\"" + s->name + "\" is paused; resume it to post its next entry."));
    // The dates are compared as text, which follows the calendar for zero-padded year-month-day
    // dates. An entry falling on the end date itself is still posted. There is no test for being
    // due, so this can post an entry ahead of its date.
    if (s->end_date && s->next_run_date > *s->end_date)
        return fail(AppError::validation("\"" + s->name + "\" ended on " + *s->end_date +
                                         "; there is no next entry to post."));
    return generate_recurring_entry(db, *s);
}

Result<std::vector<models::GeneratedRecurringEntry>> generate_due_recurring_entries(db::Database& db,
                                                                                    std::string_view as_of) {
    const BulkAudit audit(db, kSourceScheduled, kPostedEntryTables);
    if (!audit.ok()) return fail(audit.ok().error());
    auto all = list_recurring_entries(db);
    if (!all) return fail(all.error());
    std::vector<models::GeneratedRecurringEntry> runs;
    for (const auto& listed : *all) {
        if (!listed.id || !is_recurring_entry_due(listed, as_of)) continue;
        // Catches up on missed occurrences one at a time. A monthly schedule standing at 15
        // January, run as of 20 March, posts January, February and March, then stops at April. The
        // cap bounds the work for one schedule; what is left over waits for the next run, as the
        // row keeps its place.
        for (int i = 0; i < kMaxOccurrencesPerRun; ++i) {
            // Posting moves the date in the database but not in this copy, so each turn needs a
            // fresh load.
            auto s = load_recurring_entry(db, *listed.id);
            if (!s) return fail(s.error());
            if (!is_recurring_entry_due(*s, as_of)) break;
            auto run = generate_recurring_entry(db, *s);
            // One failure ends the whole run: later schedules are not tried, and the caller gets
            // the error in place of the list. Each occurrence has its own transaction unless the
            // caller already has one open.
            if (!run) return fail(run.error());
            runs.push_back(std::move(*run));
        }
    }
    return runs;
}

}  // namespace qv::ledger
