/*
 * Decides whether a changes file may be imported into the open books and builds the preview that
 * shows why or why not. Once the file is open, one hold of the connection lock covers the
 * file-wide questions and the check of each entry for earlier import, date, amounts and accounts.
 * Reasons to refuse pile up in problem lists rather than ending the check, while a failed query
 * ends it with an error. Missing classes and locations become notes and block nothing. Nothing is
 * written; the ids found here are what the import later posts with.
 */
#include "services/accountant/changes_check.hpp"

#include <optional>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/accountant/sent_entries.hpp"
#include "services/accountant/copy_marker.hpp"
#include "services/ledger/balance.hpp"
#include "services/ledger/period_guard.hpp"
#include "util/amount_limit.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::accountant {

namespace {

constexpr const char* kCopyHereText = "This is an accountant's copy. Import the changes into the business's own books.";
constexpr const char* kAllImportedText = "Every entry in this file is already in the books.";

// An account of these books that a sent line was matched to; number and name are kept so the
// preview can show the match beside the sender's own wording.
struct MatchedAccountRow {
    std::int64_t id = 0;
    std::string number;
    std::string name;
};

DbResult<MatchedAccountRow> read_matched_account_row(const db::Stmt& st) {
    MatchedAccountRow row;
    db::RowFields r(st);
    r.get(row.id, db::read_int64).get(row.number, db::read_text).get(row.name, db::read_text);
    return r.finish(std::move(row));
}

DbResult<std::int64_t> read_first_id(const db::Stmt& st) { return db::read_int64(st, 0); }

// Role, then number, then name without regard to case; active accounts first.
Result<std::optional<MatchedAccountRow>> find_sent_account(db::Connection& c, const models::SentLine& line) {
    // A role that no account here holds is not the end: the search goes on with the number, then
    // the name. In each step an inactive account still matches when no active one does, and ties
    // go to the lowest id.
    if (line.system_role) {
        auto r = c.query_optional(
            "SELECT id, account_number, name FROM accounts WHERE system_role = ?1 ORDER BY is_active DESC, id",
            read_matched_account_row, *line.system_role);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        if (*r) return std::move(*r);
    }
    auto by_number = c.query_optional(
        "SELECT id, account_number, name FROM accounts WHERE account_number = ?1 ORDER BY is_active DESC, id",
        read_matched_account_row, line.account_number);
    if (!by_number) return fail(AppError::from_sqlite(by_number.error()));
    if (*by_number) return std::move(*by_number);
    auto by_name = c.query_optional(
        "SELECT id, account_number, name FROM accounts WHERE name = ?1 COLLATE NOCASE ORDER BY is_active DESC, id "
        "LIMIT 1",
        read_matched_account_row, line.account_name);
    if (!by_name) return fail(AppError::from_sqlite(by_name.error()));
    // May be empty. No match is an ordinary answer that the caller turns into a problem; only a
    // failed query is an error.
    return std::move(*by_name);
}

// The statement must take the name as ?1 and select an integer id as its first column. A name not
// found gives an empty optional, not a failure.
Result<std::optional<std::int64_t>> find_named_id(db::Connection& c, const char* sql, const std::string& name) {
    auto r = c.query_optional(sql, read_first_id, name);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

// The statement must always yield one row, as a SELECT of EXISTS does, because query_row fails on
// none. It may use ?1 and ?2 more than once.
Result<bool> query_exists(db::Connection& c, const char* sql, const std::string& a, const std::string& b) {
    auto r = c.query_row(sql, [](const db::Stmt& st) { return db::read_nonzero_flag(st, 0); }, a, b);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

// The money problem of an entry, judged by the posting's own rule: an amount
// outside the limit, or lines that do not balance to the cent once rounded.
std::optional<std::string> money_problem(const models::SentEntry& entry) {
    std::vector<models::JournalEntryLine> lines;
    lines.reserve(entry.lines.size());
    for (const auto& l : entry.lines) {
        // Limits are tested on the amounts as sent, before any rounding, so the conversion to
        // cents below sees only amounts within the limit. The first offending amount ends the
        // check of the entry.
        for (double amount : {l.debit, l.credit}) {
            if (!amount_within_limit(amount)) {
                return fmt::format("It has an amount that can't be posted ({:.2f}).", amount);
            }
        }
        models::JournalEntryLine jl;
        jl.debit_amount = l.debit;
        jl.credit_amount = l.credit;
        lines.push_back(std::move(jl));
    }
    // Balance is judged on rounded lines, not on the raw sums: debits of 10.004 and 10.004 against
    // a credit of 20.008 agree as sent, but become 10.00 + 10.00 against 20.01 and are refused. An
    // entry without lines is refused here too.
    auto cents = ledger::lines_in_cents(lines);
    if (!cents || cents->empty() || !ledger::check_entry_balance(*cents)) {
        return std::string("It doesn't balance.");
    }
    return std::nullopt;
}

Result<models::PreviewEntry> check_sent_entry(db::Connection& c, const std::string& copy_id,
                                              const models::SentEntry& sent,
                                              const std::optional<std::string>& closed_through) {
    models::PreviewEntry out;
    out.entry_number = sent.entry_number;
    out.entry_date = sent.entry_date;
    out.description = sent.description;
    out.is_adjusting = sent.is_adjusting;
    // Recorded for this copy, or the number of an entry an earlier import
    // made (a later copy of these books holds it and may send it back).
    auto imported = query_exists(
        c,
        "SELECT EXISTS(SELECT 1 FROM accountant_entries_imported WHERE copy_id = ?1 AND entry_number = ?2) OR "
        "EXISTS(SELECT 1 FROM accountant_entries_imported aei JOIN journal_entries je ON je.id = "
        "aei.journal_entry_id WHERE je.entry_number = ?2)",
        copy_id, sent.entry_number);
    if (!imported) return fail(std::move(imported.error()));
    out.already_imported = *imported;

    // Dates matter only for entries still to be posted. An entry imported earlier may well lie in
    // a period closed since then, and that must not count against it.
    if (!out.already_imported) {
        if (!dates::parse_civil_date(sent.entry_date)) {
            // The order matters: only a real date is compared with the closing date, so an entry
            // gets at most one date problem.
            out.problems.push_back(fmt::format("Dated {}, which isn't a real date.", sent.entry_date));
        } else if (ledger::date_is_closed(sent.entry_date, closed_through)) {
            // Dereferences closed_through, and so relies on date_is_closed answering no when no
            // period is closed.
            out.problems.push_back(
                fmt::format("Dated {}, in a period closed through {}. Reopen the period, or ask the accountant to "
                            "date it after.",
                            sent.entry_date, *closed_through));
        }
    }
    if (auto money = money_problem(sent)) out.problems.push_back(std::move(*money));
    double debit_sum = 0.0;
    for (const auto& l : sent.lines) debit_sum += l.debit;
    // A sum outside the limit is shown unrounded; the preview needs a total even for an entry that
    // is refused.
    out.total = amount_within_limit(debit_sum) ? round_cents(debit_sum) : debit_sum;

    for (const auto& l : sent.lines) {
        models::PreviewLine line;
        line.account = l.account_number + " " + l.account_name;
        line.description = l.description;
        line.debit = l.debit;
        line.credit = l.credit;
        line.class_name = l.class_name;
        line.location_name = l.location_name;
        // Looked up for imported entries as well, so the preview can show their matches.
        auto account = find_sent_account(c, l);
        if (!account) return fail(std::move(account.error()));
        if (*account) {
            line.account_id = (*account)->id;
            line.matched_account = (*account)->number + " " + (*account)->name;
        } else {
            // An empty text, with account_id left unset, marks the line as unmatched. This is a
            // problem only for a new entry; build_imported_entry tests account_id again before
            // posting.
            line.matched_account = std::string();
            if (!out.already_imported) {
                out.problems.push_back(fmt::format(
                    "There's no account here like {}. Add it to the chart of accounts, then import again.",
                    line.account));
            }
        }
        // Collects what will be dropped from the line. These texts end up in the note and not in
        // the problems, so the entry can still be imported without its class or location.
        std::vector<std::string> warnings;
        if (l.class_name) {
            auto id = find_named_id(c, "SELECT id FROM classes WHERE name = ?1 COLLATE NOCASE LIMIT 1", *l.class_name);
            if (!id) return fail(std::move(id.error()));
            // Stays empty when the name is unknown here, and the posted line then carries no
            // class.
            line.class_id = *id;
            if (!*id) warnings.push_back(fmt::format("class {} isn't here, so it's left off", *l.class_name));
        }
        if (l.location_name) {
            auto id = find_named_id(c, "SELECT id FROM locations WHERE name = ?1 COLLATE NOCASE LIMIT 1",
                                    *l.location_name);
            if (!id) return fail(std::move(id.error()));
            line.location_id = *id;
            if (!*id) warnings.push_back(fmt::format("location {} isn't here, so it's left off", *l.location_name));
        }
        std::string note;
        // Two warnings are joined as "class East isn't here, so it's left off; location Depot
        // isn't here, so it's left off"; with none the note stays empty.
        for (const auto& w : warnings) note += (note.empty() ? "" : "; ") + w;
        line.note = std::move(note);
        out.lines.push_back(std::move(line));
    }
    return out;
}

}  // namespace

Result<models::ChangesPreview> check_opened_changes(db::Database& db, const OpenedChanges& opened) {
    auto guard = db::lock_connection(db);
    db::Connection& c = guard.conn();
    models::ChangesPreview preview;
    preview.manifest = opened.manifest;
    // A file-wide problem does not stop the check: the entries are still gone through, so the
    // preview is complete even when the import is refused.
    if (ledger::read_accountant_copy_marker(c)) preview.problems.emplace_back(kCopyHereText);
    auto sent = c.query_row("SELECT EXISTS(SELECT 1 FROM accountant_copies_sent WHERE copy_id = ?1)",
                            [](const db::Stmt& st) { return db::read_nonzero_flag(st, 0); }, opened.payload.copy_id);
    if (!sent) return fail(AppError::from_sqlite(sent.error()));
    if (!*sent) {
        preview.problems.push_back(fmt::format(
            "These entries come from a copy of {} that wasn't exported from these books, so they won't be imported "
            "here.",
            opened.manifest.company_name));
    }
    // Read once, before the loop, so every entry is measured against the same closing date.
    const auto closed_through = ledger::load_period_closed_through(c);
    bool new_entry_problem = false;
    for (const auto& entry : opened.payload.entries) {
        auto checked = check_sent_entry(c, opened.payload.copy_id, entry, closed_through);
        if (!checked) return fail(std::move(checked.error()));
        // Problems of an entry imported earlier stay visible in the preview but do not block the
        // file, since that entry is skipped when posting. Three entries with one imported give
        // new_count 2, and only those two can set the flag.
        if (!checked->already_imported) {
            ++preview.new_count;
            if (!checked->problems.empty()) new_entry_problem = true;
        }
        preview.entries.push_back(std::move(*checked));
    }
    // With nothing new to post the import is refused. The all-imported text is added only when no
    // other file problem explains the refusal, so it never hides the real reason. A file with no
    // entries takes this path too.
    if (preview.new_count == 0) {
        if (preview.problems.empty()) preview.problems.emplace_back(kAllImportedText);
        preview.can_import = false;
    } else {
        // One faulty new entry blocks the whole file; there is no partial import.
        preview.can_import = preview.problems.empty() && !new_entry_problem;
    }
    return preview;
}

Result<models::ChangesPreview> check_accountant_changes(db::Database& db, const std::filesystem::path& path,
                                                        std::string_view passphrase) {
    // Reading and decrypting come before the lock is taken in check_opened_changes, so the slow
    // key derivation does not hold up other users of the connection.
    auto opened = open_changes_file(path, passphrase);
    if (!opened) return fail(std::move(opened.error()));
    return check_opened_changes(db, *opened);
}

}  // namespace qv::accountant
