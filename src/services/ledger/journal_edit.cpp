/*
 * Undoes posted journal entries by posting their mirror image, and carries bank-register edits
 * into the ledger. For a void, reverse_posted_entry picks the date and hands over to
 * post_reversing_entry, which loads the original, swaps its lines, posts the result and links it
 * back. A register edit runs the ordinary entry edit first and then writes the register's columns
 * on the same entry. These multi-step operations each run in a transaction.
 */
#include "services/ledger/journal_edit.hpp"

#include <string>
#include <tuple>

#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/banking/register_details.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "util/dates.hpp"

namespace qv::ledger {

std::vector<models::JournalEntryLine> mirrored_lines(const std::vector<models::JournalEntryLine>& lines, bool renumber,
                                                     const std::optional<std::string>& line_memo) {
    std::vector<models::JournalEntryLine> out;
    out.reserve(lines.size());
    std::int32_t order = 0;
    for (const auto& l : lines) {
        models::JournalEntryLine m;
        m.account_id = l.account_id;
        // A memo that is present but empty still replaces the line's own description; only an
        // absent one keeps it.
        m.description = line_memo ? line_memo : l.description;
        // A line with debit 100 and credit 0 becomes debit 0 and credit 100. Every line is
        // swapped, so a balanced entry gives a balanced mirror.
        m.debit_amount = l.credit_amount;
        m.credit_amount = l.debit_amount;
        m.line_order = renumber ? ++order : l.line_order;
        m.class_id = l.class_id;
        m.location_id = l.location_id;
        out.push_back(std::move(m));
    }
    return out;
}

Result<bool> entry_has_reversal(db::Connection& conn, std::int64_t entry_id) {
    // EXISTS gives one row whether or not there is a match, so a query for exactly one row fits.
    auto r = conn.query_row("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE reverses_entry_id = ?1)",
                            [](db::Stmt& st) { return st.get_int64(0) != 0; }, entry_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

Result<std::int64_t> next_line_order(db::Connection& conn, std::int64_t entry_id) {
    // MAX over no lines is NULL, which COALESCE turns into 0, hence 1 for the first line. Orders
    // 1, 2 and 5 give 6: gaps are not filled.
    auto r = conn.query_row("SELECT COALESCE(MAX(line_order), 0) + 1 FROM journal_entry_lines WHERE journal_entry_id = ?1",
                            [](db::Stmt& st) { return st.get_int64(0); }, entry_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

Result<std::int64_t> post_reversing_entry(db::Database& db, std::int64_t entry_id, std::string_view date,
                                          std::string_view memo) {
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto original = load_journal_entry(db, entry_id);
        if (!original) return fail(original.error());
        models::JournalEntry rev;
        rev.entry_date = std::string(date);
        rev.description = std::string(memo);
        rev.source_type = "reversal";
        rev.source_id = original->source_id;
        rev.is_posted = true;
        // The memo is passed as a present value, so it lands on every line even when empty.
        rev.lines = mirrored_lines(original->lines, false, std::string(memo));
        auto id = post_journal_entry(db, rev, PostOptions{"JE-"});
        if (!id) return fail(id.error());
        // The link needs the new entry's id, so it follows the posting; if it fails, the
        // transaction takes the mirror entry back too.
        if (auto l = link_reversal(db, *id, entry_id); !l) return fail(l.error());
        return *id;
    });
}

Result<std::int64_t> reverse_posted_entry(db::Database& db, std::int64_t entry_id, std::string_view memo) {
    // The outer transaction spans the reading of the original's date and the posting that depends
    // on it.
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto original = load_journal_entry(db, entry_id);
        if (!original) return fail(original.error());
        const auto closed = load_period_closed_through(db);
        if (!date_is_closed(original->entry_date, closed))
            return post_reversing_entry(db, entry_id, original->entry_date, memo);
        const std::string today = dates::local_today();
        // Today is tried only after the original's date has proved closed, and it is checked
        // before the memo is extended, so the refusal carries the caller's own memo.
        if (date_is_closed(today, closed))
            return fail(correction_in_closed_period(*closed, today, original->entry_date, memo));
        // For the memo "Void check 12" and an original of 2025-12-10 this gives "Void check 12
        // (original dated 2025-12-10, in a closed period)".
        const std::string dated = std::string(memo) + " (original dated " + original->entry_date +
                                  ", in a closed period)";
        return post_reversing_entry(db, entry_id, today, dated);
    });
}

// Both columns are overwritten each time, so a payee the register leaves out is cleared.
Status set_entry_payee(db::Database& db, std::int64_t entry_id, const models::BankRegisterEntry& reg) {
    auto g = db::lock_connection(db);
    auto r = g->execute("UPDATE journal_entries SET vendor_id = ?1, customer_id = ?2 WHERE id = ?3", reg.vendor_id,
                        reg.customer_id, entry_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

Status apply_register_entry_edit(db::Database& db, const models::JournalEntry& wanted, std::int64_t entry_id,
                                 const models::BankRegisterEntry& reg) {
    return db::with_transaction(db, [&](db::Connection& conn) -> Status {
        // The entry edited is always `entry_id`, so the ledger edit and the
        // register's own columns can never land on two different entries.
        models::JournalEntry target = wanted;
        target.id = entry_id;
        if (auto e = edit_journal_entry(db, target); !e) return e;
        // Read again after the edit, so that the comparison below runs against what the edit has
        // stored.
        auto stored = load_journal_entry(db, entry_id);
        if (!stored) return fail(stored.error());

        // The edit keeps classes and locations on a same-posting edit; the
        // register saves them here, line by line id.
        std::vector<std::tuple<std::int64_t, std::optional<std::int64_t>, std::optional<std::int64_t>>> changes;
        for (const auto& w : target.lines) {
            // Wanted lines without an id are skipped, since nothing stored can be paired with them
            // by id; an id no longer stored likewise yields no change.
            if (!w.id) continue;
            for (const auto& s : stored->lines) {
                if (s.id != w.id) continue;
                if (s.class_id != w.class_id || s.location_id != w.location_id)
                    changes.emplace_back(*w.id, w.class_id, w.location_id);
                break;
            }
        }
        // The period is checked here only when a class or location really differs, and against the
        // date the entry has after the edit.
        if (!changes.empty()) {
            if (auto g = ensure_open_period(conn, stored->entry_date, "changing the class or location of an entry"); !g)
                return g;
            for (const auto& [line_id, class_id, location_id] : changes) {
                auto r = conn.execute("UPDATE journal_entry_lines SET class_id = ?1, location_id = ?2 WHERE id = ?3",
                                      class_id, location_id, line_id);
                if (!r) return fail(AppError::from_sqlite(r.error()));
            }
        }

        // The account, payee and details are written even when no line changed.
        if (auto r = conn.execute("UPDATE journal_entries SET source_id = ?1 WHERE id = ?2", reg.bank_account_id,
                                  entry_id);
            !r)
            return fail(AppError::from_sqlite(r.error()));
        if (auto p = set_entry_payee(db, entry_id, reg); !p) return p;
        return repo::save_register_details(db, entry_id, reg);
    });
}

}  // namespace qv::ledger
