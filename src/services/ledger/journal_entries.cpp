/*
 * Loads and lists journal entries, posts new ones, and applies the two corrections a user can ask
 * for: an edit in place and a mirrored reversal. Each writing function runs its checks and its
 * writes in one transaction, checks first. Edit and reversal begin by loading the stored entry,
 * let its source type decide whether they may go on, and then hand the line writes to the posting
 * code. An edit ends with an audit row built from snapshots of the entry before and after.
 */
#include "services/ledger/journal_entries.hpp"

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/ledger/journal_entry_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/journal_validation.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/posting_keys.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/read_date.hpp"

namespace qv::ledger {

namespace {

// Works on a connection the caller already holds, so it serves under a plain lock as well as
// inside an open transaction. Two outcomes are told apart: a database error is passed on, while a
// lookup that worked but found no row becomes NotFound. On success the caller therefore has a real
// entry and needs no further test for an empty one.
Result<models::JournalEntry> load_locked(db::Connection& c, std::int64_t id) {
    auto e = repo::find_journal_entry(c, id);
    if (!e) return fail(e.error());
    if (!*e) return fail(AppError::not_found("Journal entry " + std::to_string(id) + " not found"));
    return std::move(**e);
}

// A type not named here is refused, so a new kind of document is locked against direct edits until
// it is added to this list.
bool editable_kind(const std::optional<std::string>& t) {
    return !t || *t == "adjustment" || *t == "accountant" || *t == "bank_register";
}

// Null is accepted by the first line, so *t has a value in all the tests after it. Payroll and
// reversal entries get words of their own because the general advice, to correct the source
// document, would not tell the user where to go.
Status check_editable(const std::optional<std::string>& t) {
    if (editable_kind(t)) return {};
    if (*t == "payroll")
        return fail(AppError::validation(
            "This entry was posted by a processed pay run and can't be edited. To correct it, open the pay run and "
            "void the paycheck (or the whole run), then pay it again on an off-cycle run."));
    if (*t == "reversal")
        return fail(AppError::validation("A reversal entry can't be edited. Reverse the original entry instead."));
    return fail(AppError::validation("This journal entry was created by a " + *t +
                                     " document and can't be edited directly. Correct it by voiding or editing that "
                                     "source document (e.g. the invoice or bill), which reposts the entry."));
}

// Narrower than check_editable: an "accountant" entry may be edited but not reversed by hand, and
// falls through to the last refusal. The null test must stay first, since the later ones read *t.
Status check_reversible(const std::optional<std::string>& t) {
    if (!t || *t == "adjustment" || *t == "bank_register") return {};
    if (*t == "payroll")
        return fail(AppError::validation(
            "This entry was posted by a processed pay run. To correct it, open the pay run and void the paycheck (or "
            "the whole run), then pay it again on an off-cycle run."));
    if (*t == "reversal")
        return fail(AppError::validation("This entry is itself a reversal — reverse the original entry instead."));
    return fail(AppError::validation(
        "This journal entry was created by a " + *t +
        " document. To reverse it, void or correct that source document (e.g. void the invoice or bill) — that "
        "posts the proper reversal. Reversing it here would double-correct the books."));
}

// Absent text becomes a JSON null and its key stays, so snapshots taken before and after an edit
// have the same keys and can be compared value by value.
json::Value optional_text(const std::optional<std::string>& s) { return s ? json::Value(*s) : json::Value(); }

}  // namespace

Result<models::JournalEntry> load_journal_entry(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return load_locked(g.conn(), id);
}

Result<std::vector<models::JournalEntry>> query_journal_entries(db::Database& db,
                                                                const models::JournalEntryFilter& filter) {
    // Both dates are checked before the connection is locked, so a mistyped date is refused
    // without running a query.
    if (auto r = check_optional_read_date(filter.date_from, "From date"); !r) return fail(r.error());
    if (auto r = check_optional_read_date(filter.date_to, "To date"); !r) return fail(r.error());
    auto g = db::lock_connection(db);
    return repo::fetch_journal_entries(g.conn(), filter);
}

std::string entry_audit_snapshot(const models::JournalEntry& e) {
    json::Value lines = json::Value::array();
    // Only debits are added up, since the credits of a balanced entry come to the same sum. The
    // raw doubles are summed and rounded once at the end: 0.1 + 0.2 gives 0.30000000000000004 and
    // is written as 0.3.
    double total = 0.0;
    for (const auto& l : e.lines) {
        json::Value line = json::Value::object();
        // The label needs both number and name. If either is missing the id stands in, so a line
        // on account 12 reads "account 12".
        line.set("account", l.account_number && l.account_name
                                ? json::Value(*l.account_number + " " + *l.account_name)
                                : json::Value("account " + std::to_string(l.account_id)));
        line.set("class_id", l.class_id ? json::Value(*l.class_id) : json::Value());
        line.set("credit", json::Value(l.credit_amount));
        line.set("debit", json::Value(l.debit_amount));
        line.set("description", optional_text(l.description));
        line.set("location_id", l.location_id ? json::Value(*l.location_id) : json::Value());
        lines.push_back(std::move(line));
        total += l.debit_amount;
    }
    json::Value v = json::Value::object();
    v.set("description", optional_text(e.description));
    v.set("entry_date", json::Value(e.entry_date));
    v.set("entry_number", json::Value(e.entry_number));
    v.set("lines", std::move(lines));
    v.set("total", json::Value(round_cents(total)));
    return json::write(v);
}

Result<std::int64_t> add_journal_entry(db::Database& db, const models::JournalEntry& entry) {
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // The words post_new_journal_entry's own guard would use.
        const std::string_view action =
            entry.source_type ? closed_period_action(entry.source_type) : "a new journal entry";
        // The period is checked before the entry's own content, so an entry that is dated in a
        // closed period and also has no lines is refused for its date.
        if (auto r = ensure_date_open_first(db, entry.entry_date, action); !r) return fail(r.error());
        if (auto r = validate_journal_entry(entry); !r) return fail(r.error());
        return post_new_journal_entry(db, entry);
    });
}

Status edit_journal_entry(db::Database& db, const models::JournalEntry& wanted) {
    if (!wanted.id) return fail(AppError::validation("Journal entry ID required"));
    const std::int64_t id = *wanted.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto stored = load_locked(c, id);
        if (!stored) return fail(stored.error());
        // The type comes from the stored entry and not from `wanted`, so the source type a caller
        // sends has no say in whether the edit is allowed.
        if (auto r = check_editable(stored->source_type); !r) return r;

        // Also true when only the date differs. Class is left out of these keys, so a change of
        // class alone leaves this false and is caught by tracking_changed below.
        const bool amounts_changed = wanted.entry_date != stored->entry_date ||
                                     !same_posting(posting_keys_without_class(stored->lines),
                                                   posting_keys_without_class(wanted.lines));
        // A line's class or location moves the entry between the class and
        // location reports of its day: written on the lines in place when the
        // form names each line by id, else by rewriting the lines.
        const bool tracking_changed = !same_posting(posting_keys_with_tracking(stored->lines),
                                                    posting_keys_with_tracking(wanted.lines));
        // Chooses between replacing the lines and writing on them in place. Moving one line to
        // another class with every line id kept leaves this false, and update_entry_descriptions
        // does the write; the same change sent without the ids makes it true and forces a rewrite.
        const bool posting_changed =
            amounts_changed || (tracking_changed && !lines_kept_by_id(stored->lines, wanted.lines));
        // Checking the stored date is enough here: a different wanted date would have set
        // amounts_changed, so the two are equal. When amounts changed as well, the checks under
        // posting_changed cover that day with their own words.
        if (tracking_changed && !amounts_changed)
            if (auto r = ensure_open_period(c, stored->entry_date, "changing the class or location of an entry");
                !r)
                return r;
        const bool register_entry = stored->source_type && *stored->source_type == "bank_register";
        // For a register entry a differing flag is no error: it is passed over, with neither the
        // period check nor the UPDATE below, and the rest of the edit goes on.
        const bool set_adjusting = wanted.is_adjusting != stored->is_adjusting && !register_entry;
        if (set_adjusting)
            if (auto r = ensure_open_period(c, stored->entry_date, "marking an entry as adjusting or not"); !r)
                return r;

        if (posting_changed) {
            // The old day loses the amounts and the new day receives them. A move from 2024-01-31
            // to 2024-02-01 changes the figures of both months, so both must be open; with an
            // unchanged date the two calls test the same day.
            if (auto r = ensure_open_period(c, stored->entry_date, "editing the amounts of an entry"); !r) return r;
            if (auto r = ensure_open_period(c, wanted.entry_date, "moving an entry"); !r) return r;
        }
        // The first thing wrong is named first: a closed period above, then what the entry itself lacks.
        if (auto r = validate_journal_entry(wanted); !r) return r;
        if (posting_changed) {
            // Counted only on the way to a rewrite, which would replace the very lines a finalized
            // reconciliation rests on. A memo edit takes the other branch and skips this, which is
            // why the message can still offer it.
            if (count_reconciled_lines(db, id) > 0)
                return fail(AppError::validation(
                    "This entry has a line that's part of a finalized bank reconciliation, so its accounts, amounts, "
                    "and date are locked. Reverse the entry (or reopen the reconciliation) to change them. You can "
                    "still edit the memo."));
            if (auto r = rewrite_journal_entry(db, wanted); !r) return r;
        } else {
            if (auto r = update_entry_descriptions(db, id, wanted); !r) return r;
        }
        // Runs after either branch, so the flag can change alone, with a memo or together with the
        // amounts.
        if (set_adjusting) {
            auto u = c.execute("UPDATE journal_entries SET is_adjusting = ?1, updated_at = datetime('now') WHERE id = ?2",
                               wanted.is_adjusting, id);
            if (!u) return fail(AppError::from_sqlite(u.error()));
        }
        // Read again so that the snapshot shows the entry as now stored; if that read fails,
        // `wanted` stands in. The before side comes from `stored`, which has to be loaded ahead of
        // the writes, or both snapshots would show the same state.
        auto after = load_locked(c, id);
        const std::string new_snapshot = entry_audit_snapshot(after ? *after : wanted);
        (void)write_audit_log(db, "journal_entries", id, kAuditUpdate, entry_audit_snapshot(*stored), new_snapshot);
        return {};
    });
}

Result<std::int64_t> post_manual_reversal(db::Database& db, std::int64_t entry_id, std::string_view date,
                                          const std::optional<std::string>& memo) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto original = load_locked(c, entry_id);
        if (!original) return fail(original.error());
        if (auto r = check_reversible(original->source_type); !r) return fail(r.error());
        // A draft is off the books: a posted mirror of it would put its
        // negation on them.
        if (!original->is_posted)
            return fail(AppError::validation(
                "This entry is a draft, so it is not on the books and there is nothing to reverse. Edit the draft "
                "instead."));
        // By the entry a reversal reverses: a void's reversal keeps its
        // document's id in source_id, which may equal this entry's id.
        auto reversed = entry_has_reversal(c, entry_id);
        // A failed lookup is kept apart from a "no": the error is returned here, before the answer
        // is read.
        if (!reversed) return fail(reversed.error());
        if (*reversed) return fail(AppError::validation("This entry has already been reversed."));

        // The reversal is stored with this date: a text that is no day
        // would put it outside every report period.
        if (auto r = parse_calendar_date_field(date, "Reversal date"); !r) return fail(r.error());
        // Only the reversal's own date has to be open. An entry from a closed period can therefore
        // be reversed on a day in an open one, and the closed period keeps its figures.
        if (auto r = ensure_open_period(c, date, "a reversing entry"); !r) return fail(r.error());
        models::JournalEntry rev;
        // A line with a debit of 250.00 comes back as a credit of 250.00, so original and reversal
        // together net to zero.
        rev.lines = mirrored_lines(original->lines, true, std::nullopt);
        rev.entry_date = std::string(date);
        // A number the program made is no name: the memo names the entry by its day.
        rev.description = "Reversal of " +
                          (is_made_entry_number(original->entry_number) ? std::string("the entry")
                                                                         : original->entry_number) +
                          " from " + original->entry_date +
                          (memo && !memo->empty() ? " — " + *memo : std::string());
        // This type feeds back into the checks above: the new entry will itself be refused by
        // check_editable and check_reversible.
        rev.source_type = "reversal";
        rev.source_id = entry_id;
        rev.is_posted = true;
        // No entry number is set on `rev`; the prefix tells posting how the number it makes should
        // begin.
        auto id = post_new_journal_entry(db, rev, PostOptions{"REV-"});
        if (!id) return fail(id.error());
        // A later entry_has_reversal goes by this link. A posted reversal without it would let the
        // original be reversed a second time, so a failure here fails the whole operation.
        if (auto l = link_reversal(db, *id, entry_id); !l) return fail(l.error());
        return *id;
    });
}

}  // namespace qv::ledger
