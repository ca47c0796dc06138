#include "services/ledger/posting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/held_new_rows.hpp"
#include "db/ledger_totals.hpp"
#include "db/plain_refusals.hpp"
#include "db/posted_lines.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/ledger/journal_entry_rows.hpp"
#include "services/ledger/balance.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/period_guard.hpp"

namespace qv::ledger {

namespace {

AppError posting_db_error(const DbError& e) { return AppError::from_sqlite(e); }

constexpr db::UniqueLabel kEntryNumberUnique[] = {{"journal_entries.entry_number", "This journal entry number"}};

// Moves the account's running balance by `amount` (debit minus credit of a
// line inserted; its negation for a line removed). The sum is kept rounded to
// cents, so the stored balance is always the exact double of a cent count and
// float residue never builds up over many postings.
Status add_to_balance(db::Connection& c, std::int64_t account_id, double amount) {
    auto r = c.execute("UPDATE accounts SET current_balance = ROUND(current_balance + ?1, 2), "
                       "updated_at = datetime('now') WHERE id = ?2",
                       amount, account_id);
    if (!r) return fail(posting_db_error(r.error()));
    return {};
}

// In a paused batch (db::pause_ledger_totals) the running balances wait for
// the batch's flush, as the kept totals do: a line written since the pause
// reaches its account then, as it stands at that moment. Its moves here
// (added when inserted, taken away when removed or rewritten) are left out.
struct PendingLines {
    std::optional<std::int64_t> mark;  // lines with a greater id are pending
    // `line`: a stored line's id; none for a line not yet inserted.
    bool pending(std::optional<std::int64_t> line) const { return mark && (!line || *line > *mark); }
};
PendingLines pending_lines(db::Connection& c) { return PendingLines{db::ledger_totals_pause_mark(c)}; }

// One UPDATE moves the balances of up to kBalancesPerUpdate distinct accounts:
// "... CASE id WHEN ?1 THEN ?2 WHEN ?3 THEN ?4 ... END ... WHERE id IN (?1, ?3, ...)".
constexpr std::size_t kBalancesPerUpdate = 8;

const std::string& balances_update_sql(std::size_t accounts) {
    static const std::array<std::string, kBalancesPerUpdate + 1> texts = [] {
        std::array<std::string, kBalancesPerUpdate + 1> out;
        for (std::size_t n = 1; n <= kBalancesPerUpdate; ++n) {
            std::string cases, ids;
            for (std::size_t k = 0; k < n; ++k) {
                cases += fmt::format(" WHEN ?{} THEN ?{}", 2 * k + 1, 2 * k + 2);
                ids += fmt::format("{}?{}", k == 0 ? "" : ", ", 2 * k + 1);
            }
            out[n] = "UPDATE accounts SET current_balance = ROUND(current_balance + CASE id" + cases +
                     " END, 2), updated_at = datetime('now') WHERE id IN (" + ids + ")";
        }
        return out;
    }();
    return texts[accounts];
}

// Adds each line's debit minus credit to its account, in list order, with
// the balance rounded after every line as add_to_balance does. The first
// line of each account goes in an UPDATE of several accounts at once; a
// second line of an account follows on its own, after the first.
Status add_lines_to_balances(db::Connection& c, const std::vector<models::JournalEntryLine>& lines) {
    std::vector<std::pair<std::int64_t, double>> first, later;
    for (const auto& l : lines) {
        const double amount = l.debit_amount - l.credit_amount;
        const bool seen = std::any_of(first.begin(), first.end(), [&](const auto& f) { return f.first == l.account_id; });
        (seen ? later : first).emplace_back(l.account_id, amount);
    }
    for (std::size_t at = 0; at < first.size(); at += kBalancesPerUpdate) {
        const std::size_t n = std::min(kBalancesPerUpdate, first.size() - at);
        auto st = c.prepare(balances_update_sql(n));
        if (!st) return fail(posting_db_error(st.error()));
        for (std::size_t k = 0; k < n; ++k) {
            DbResult<void> b = st->bind(static_cast<int>(2 * k + 1), first[at + k].first);
            if (b) b = st->bind(static_cast<int>(2 * k + 2), first[at + k].second);
            if (!b) return fail(posting_db_error(b.error()));
        }
        if (auto r = st->run(); !r) return fail(posting_db_error(r.error()));
    }
    for (const auto& [account, amount] : later)
        if (auto b = add_to_balance(c, account, amount); !b) return b;
    return {};
}

// Every account, class and location the lines name exists, else NotFound
// "Account {id} not found" (or "Class ...", "Location ..."), so that the
// insert never fails on a foreign key the user chose.
Status require_line_references(db::Connection& c, const std::vector<models::JournalEntryLine>& lines) {
    for (const auto& l : lines) {
        if (auto r = db::require_row(c, "accounts", l.account_id, "Account"); !r) return r;
        if (auto r = db::require_row(c, "classes", l.class_id, "Class"); !r) return r;
        if (auto r = db::require_row(c, "locations", l.location_id, "Location"); !r) return r;
    }
    return {};
}

// Lines go in by INSERTs of up to this many rows each: one statement (and
// one statement journal, which the ledger-total triggers make every insert
// keep) per group of lines instead of per line. The texts for 1 to this many
// rows are made once and stay few in the statement cache.
constexpr std::size_t kLinesPerInsert = 8;
constexpr int kLineInsertColumns = 8;

const std::string& lines_insert_sql(std::size_t rows) {
    static const std::array<std::string, kLinesPerInsert + 1> texts = [] {
        std::array<std::string, kLinesPerInsert + 1> out;
        for (std::size_t n = 1; n <= kLinesPerInsert; ++n) {
            out[n] =
                "INSERT INTO journal_entry_lines (journal_entry_id, account_id, description, debit_amount, "
                "credit_amount, line_order, class_id, location_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
            for (std::size_t k = 1; k < n; ++k) out[n] += ", (?, ?, ?, ?, ?, ?, ?, ?)";
        }
        return out;
    }();
    return texts[rows];
}

// Inserts the lines of entry `entry_id` in list order (rows, ids and the
// ledger-total triggers as one insert per line would give), then adds them
// to their accounts (add_lines_to_balances) unless the entry is a draft
// (`posted` false: its lines are off the books) or `pending` says new lines
// are pending.
//
// `may_hold`: the entry is new, so in a bulk run's batch with the totals
// paused its lines may wait for the batch's end (db/held_new_rows.hpp): their
// ids are given now, the rows and their triggers come at the flush, and the
// balances wait for the batch's flush either way.
Status insert_lines(db::Connection& c, std::int64_t entry_id, const std::vector<models::JournalEntryLine>& lines,
                    const PendingLines& pending, bool posted, bool may_hold = false) {
    if (may_hold && pending.mark)
        if (db::HeldNewRows* held = db::held_new_rows(c)) {
            for (const auto& l : lines) {
                db::MultiRowInsert::Value row[] = {
                    entry_id, l.account_id, db::multi_row_value(l.description), l.debit_amount, l.credit_amount,
                    static_cast<std::int64_t>(l.line_order), db::multi_row_value(l.class_id),
                    db::multi_row_value(l.location_id)};
                if (auto id = db::hold_new_line(c, *held, held->entry_lines, row); !id)
                    return fail(db::write_refusal(id.error()));
            }
            return {};
        }
    for (std::size_t at = 0; at < lines.size(); at += kLinesPerInsert) {
        const std::size_t rows = std::min(kLinesPerInsert, lines.size() - at);
        auto st = c.prepare(lines_insert_sql(rows));
        if (!st) return fail(db::write_refusal(st.error()));
        for (std::size_t k = 0; k < rows; ++k) {
            const auto& l = lines[at + k];
            const int first = static_cast<int>(k) * kLineInsertColumns;
            DbResult<void> b = st->bind(first + 1, entry_id);
            if (b) b = st->bind(first + 2, l.account_id);
            if (b) b = st->bind(first + 3, l.description);
            if (b) b = st->bind(first + 4, l.debit_amount);
            if (b) b = st->bind(first + 5, l.credit_amount);
            if (b) b = st->bind(first + 6, l.line_order);
            if (b) b = st->bind(first + 7, l.class_id);
            if (b) b = st->bind(first + 8, l.location_id);
            if (!b) return fail(db::write_refusal(b.error()));
        }
        if (auto r = st->run(); !r) return fail(db::write_refusal(r.error()));
    }
    if (pending.mark || !posted) return {};  // the new lines are pending, or a draft's
    return add_lines_to_balances(c, lines);
}

// The entry held for its batch's end (db/held_new_rows.hpp, parent rows),
// its lines (`lines`, in place of e.lines) with it: the number chosen and
// checked as the INSERT below would, against the table and the held entries both.
Result<std::int64_t> hold_journal_entry(db::Connection& c, db::HeldNewRows& held, const models::JournalEntry& e,
                                        const std::vector<models::JournalEntryLine>& lines,
                                        const PostOptions& options, const PendingLines& pending) {
    const auto taken = [&](const std::string& n) -> Result<bool> {
        if (held.entry_numbers.contains(n)) return true;
        auto r = c.query_row("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE entry_number = ?1)",
                             [](db::Stmt& st) { return st.get_int64(0) != 0; }, n);
        if (!r) return fail(db::write_refusal(r.error()));
        return *r;
    };
    std::string number = e.entry_number;
    const std::string_view prefix = options.generated_number_prefix;
    if (!prefix.empty()) {
        if (number.empty()) number = new_entry_number(prefix);
        for (int draw = 1;; ++draw) {
            auto t = taken(number);
            if (!t) return fail(t.error());
            if (!*t) break;
            if (draw == kMaxEntryNumberDraws)
                return fail(
                    AppError::database("No free entry number could be drawn for the prefix " + std::string(prefix)));
            number = new_entry_number(prefix);
        }
    } else {
        if (auto r = db::require_unused(c, "journal_entries", "entry_number", number, "Journal entry number"); !r)
            return fail(r.error());
        if (held.entry_numbers.contains(number))
            return fail(AppError::validation("Journal entry number " + number + " is already used"));
    }
    db::MultiRowInsert::Value row[] = {
        number,
        e.entry_date,
        db::multi_row_value(e.description),
        db::multi_row_value(e.source_type),
        db::multi_row_value(e.source_id),
        std::int64_t{e.is_posted ? 1 : 0},
        std::int64_t{e.is_adjusting ? 1 : 0},
        std::int64_t{e.is_closing ? 1 : 0},
        options.import_key ? db::MultiRowInsert::Value(std::string(*options.import_key))
                           : db::MultiRowInsert::Value(nullptr),
        std::int64_t{options.import_key ? 1 : 0}};
    auto id = held.entries.take(c, row);
    if (!id) return fail(db::write_refusal(id.error()));
    held.entry_numbers.insert(std::move(number));
    if (auto l = insert_lines(c, *id, lines, pending, e.is_posted, true); !l) return fail(l.error());
    return *id;
}

// `lines`: the entry's lines as they are written, in place of e.lines.
Result<std::int64_t> insert_journal_entry(db::Connection& c, const models::JournalEntry& e,
                                          const std::vector<models::JournalEntryLine>& lines,
                                          const PostOptions& options) {
    const PendingLines pending = pending_lines(c);
    if (db::HeldNewRows* held = pending.mark ? db::held_new_parents(c) : nullptr) {
        auto holds = held->entries.holds_next(c);
        if (!holds) return fail(db::write_refusal(holds.error()));
        if (*holds) return hold_journal_entry(c, *held, e, lines, options, pending);
    }
    // Written now: whatever is held goes first, so the ids stay in order.
    if (auto f = db::flush_held_parents_first(c); !f) return fail(db::write_refusal(f.error()));
    std::string number = e.entry_number;
    const std::string_view prefix = options.generated_number_prefix;
    if (!prefix.empty()) {
        // A made number is tried by the INSERT itself: the store's unique
        // index answers a clash (the statement is then undone whole, nothing
        // else of the transaction), and another number is drawn, up to
        // kMaxEntryNumberDraws in all.
        if (number.empty()) number = new_entry_number(prefix);
    } else if (auto r = db::require_unused(c, "journal_entries", "entry_number", number, "Journal entry number"); !r) {
        return fail(r.error());
    }
    // Without an import key: external_ref NULL and row_version 0, the columns' defaults.
    const std::int64_t row_version = options.import_key ? 1 : 0;
    for (int draw = 1;; ++draw) {
        auto r = c.execute(
            "INSERT INTO journal_entries (entry_number, entry_date, description, source_type, source_id, is_posted, "
            "is_adjusting, is_closing, external_ref, row_version) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            number, e.entry_date, e.description, e.source_type, e.source_id, e.is_posted, e.is_adjusting,
            e.is_closing, options.import_key, row_version);
        if (r) break;
        if (prefix.empty() || !db::unique_refusal_of(r.error(), kEntryNumberUnique[0].constraint))
            return fail(db::write_refusal(r.error(), kEntryNumberUnique));
        if (draw == kMaxEntryNumberDraws)
            return fail(AppError::database("No free entry number could be drawn for the prefix " + std::string(prefix)));
        number = new_entry_number(prefix);
    }
    const std::int64_t id = c.last_insert_rowid();
    if (auto l = insert_lines(c, id, lines, pending, e.is_posted, true); !l) return fail(l.error());
    return id;
}

// The one road of both posting functions. `new_entry_action` set: the
// closed-period guard runs first with those words (post_new_journal_entry);
// otherwise after the money rule, with the words of the source type.
Result<std::int64_t> post_entry(db::Database& db, const models::JournalEntry& entry, const PostOptions& options,
                                std::optional<std::string_view> new_entry_action) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (new_entry_action)
            if (auto r = ensure_open_period(c, entry.entry_date, *new_entry_action); !r) return fail(r.error());
        auto lines = balanced_lines(entry.lines);
        if (!lines) return fail(lines.error());
        if (!new_entry_action)
            if (auto r = ensure_open_period(c, entry.entry_date, closed_period_action(entry.source_type)); !r)
                return fail(r.error());
        if (auto r = require_line_references(c, *lines); !r) return fail(r.error());
        return insert_journal_entry(c, entry, *lines, options);
    });
}

}  // namespace

Result<std::int64_t> post_journal_entry(db::Database& db, const models::JournalEntry& entry,
                                        const PostOptions& options) {
    return post_entry(db, entry, options, std::nullopt);
}

Result<std::int64_t> post_new_journal_entry(db::Database& db, const models::JournalEntry& entry,
                                            const PostOptions& options) {
    // A document's entry is named by its document ("a sales receipt"), a
    // manual one (no source type) as a new journal entry.
    const std::string_view action = entry.source_type ? closed_period_action(entry.source_type) : "a new journal entry";
    return post_entry(db, entry, options, action);
}

Status rewrite_journal_entry(db::Database& db, const models::JournalEntry& entry) {
    if (!entry.id) return fail(AppError::validation("Journal entry ID required"));
    auto lines = balanced_lines(entry.lines);
    if (!lines) return fail(lines.error());
    const std::int64_t id = *entry.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_row(c, "journal_entries", id, "Journal entry"); !r) return r;
        if (auto r = require_line_references(c, *lines); !r) return r;
        auto stored = repo::load_journal_entry_lines(c, id);
        if (!stored) return fail(stored.error());
        // A draft's lines are in no balance, before the rewrite or after.
        auto posted = c.query_row("SELECT " QV_SQL_ENTRY_POSTED(je) " FROM journal_entries je WHERE je.id = ?1",
                                  [](db::Stmt& st) { return st.get_int64(0) == 1; }, id);
        if (!posted) return fail(posting_db_error(posted.error()));
        const PendingLines pending = pending_lines(c);
        for (const auto& l : *stored) {
            if (!*posted || pending.pending(l.id)) continue;
            if (auto b = add_to_balance(c, l.account_id, l.credit_amount - l.debit_amount); !b) return b;
        }
        // A wanted line carrying the id of one of this entry's stored lines
        // is rewritten in place (each id once), so whatever points at that
        // line (a reconciliation item) stays with it; the other stored lines
        // are removed and the other wanted lines inserted.
        std::vector<bool> keep_in_place(lines->size(), false);
        std::vector<std::int64_t> kept_ids;
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const auto& w = (*lines)[i];
            if (!w.id || std::find(kept_ids.begin(), kept_ids.end(), *w.id) != kept_ids.end()) continue;
            for (const auto& s : *stored)
                if (s.id == w.id) {
                    keep_in_place[i] = true;
                    kept_ids.push_back(*w.id);
                    break;
                }
        }
        for (const auto& s : *stored) {
            if (!s.id || std::find(kept_ids.begin(), kept_ids.end(), *s.id) != kept_ids.end()) continue;
            if (auto d = c.execute("DELETE FROM journal_entry_lines WHERE id = ?1", *s.id); !d)
                return fail(posting_db_error(d.error()));
        }
        if (auto u = c.execute("UPDATE journal_entries SET description = ?1, entry_date = ?2, "
                               "updated_at = datetime('now') WHERE id = ?3",
                               entry.description, entry.entry_date, id);
            !u)
            return fail(posting_db_error(u.error()));
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const auto& l = (*lines)[i];
            if (!keep_in_place[i]) {
                if (auto r = insert_lines(c, id, {l}, pending, *posted); !r) return r;
                continue;
            }
            auto r = c.execute(
                "UPDATE journal_entry_lines SET account_id = ?1, description = ?2, debit_amount = ?3, "
                "credit_amount = ?4, line_order = ?5, class_id = ?6, location_id = ?7 WHERE id = ?8",
                l.account_id, l.description, l.debit_amount, l.credit_amount, l.line_order, l.class_id, l.location_id,
                *l.id);
            if (!r) return fail(db::write_refusal(r.error()));
            if (!*posted || pending.pending(l.id)) continue;
            if (auto b = add_to_balance(c, l.account_id, l.debit_amount - l.credit_amount); !b) return b;
        }
        return {};
    });
}

Status update_entry_descriptions(db::Database& db, std::int64_t entry_id, const models::JournalEntry& entry) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto u = c.execute(
                "UPDATE journal_entries SET description = ?1, updated_at = datetime('now') WHERE id = ?2",
                entry.description, entry_id);
            !u)
            return fail(posting_db_error(u.error()));
        for (const auto& l : entry.lines) {
            if (!l.id) continue;
            if (auto r = db::require_row(c, "classes", l.class_id, "Class"); !r) return r;
            if (auto r = db::require_row(c, "locations", l.location_id, "Location"); !r) return r;
            if (auto u = c.execute("UPDATE journal_entry_lines SET description = ?1, class_id = ?2, location_id = ?3 "
                                   "WHERE id = ?4 AND journal_entry_id = ?5",
                                   l.description, l.class_id, l.location_id, *l.id, entry_id);
                !u)
                return fail(posting_db_error(u.error()));
        }
        return {};
    });
}

Status delete_source_entries(db::Database& db, std::string_view source_type, std::int64_t source_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto dates = c.query_all("SELECT entry_date FROM journal_entries WHERE source_type = ?1 AND source_id = ?2",
                                 [](db::Stmt& st) { return st.get_text(0); }, source_type, source_id);
        if (!dates) return fail(posting_db_error(dates.error()));
        auto reconciled = c.query_row(
            "SELECT COUNT(*) FROM bank_reconciliation_items bri "
            "JOIN bank_reconciliations br ON br.id = bri.reconciliation_id "
            "JOIN journal_entry_lines jel ON jel.id = bri.journal_entry_line_id "
            "JOIN journal_entries je ON je.id = jel.journal_entry_id "
            "WHERE br.status = 'finalized' AND je.source_type = ?1 AND je.source_id = ?2",
            [](db::Stmt& st) { return st.get_int64(0); }, source_type, source_id);
        if (!reconciled) return fail(posting_db_error(reconciled.error()));
        const std::string action(closed_period_action(std::string(source_type)));
        for (const auto& d : *dates)
            if (auto r = ensure_open_period(c, d, "removing " + action); !r) return r;
        if (*reconciled > 0)
            return fail(AppError::validation("This can't be removed: " + action +
                                             " cleared the bank in a finalized reconciliation, and removing it "
                                             "would change that reconciliation."));
        auto lines = repo::source_line_amounts(c, source_type, source_id);
        if (!lines) return fail(lines.error());
        const PendingLines pending = pending_lines(c);
        for (const auto& l : *lines) {
            if (pending.pending(l.line_id)) continue;
            if (auto b = add_to_balance(c, l.account_id, l.credit_amount - l.debit_amount); !b) return b;
        }
        if (auto d = c.execute("DELETE FROM journal_entries WHERE source_type = ?1 AND source_id = ?2", source_type,
                               source_id);
            !d)
            return fail(posting_db_error(d.error()));
        return {};
    });
}

std::int64_t count_reconciled_lines(db::Database& db, std::int64_t entry_id) {
    auto g = db::lock_connection(db);
    auto r = g->query_row(
        "SELECT COUNT(*) FROM bank_reconciliation_items bri "
        "JOIN bank_reconciliations br ON br.id = bri.reconciliation_id "
        "JOIN journal_entry_lines jel ON jel.id = bri.journal_entry_line_id "
        "WHERE br.status = 'finalized' AND jel.journal_entry_id = ?1",
        [](db::Stmt& st) { return st.get_int64(0); }, entry_id);
    return r ? *r : 0;
}

Result<double> require_usable_exchange_rate(std::string_view label, double rate) {
    if (std::isfinite(rate) && rate > 0.0) return rate;
    const std::string shown = std::isnan(rate) ? "NaN" : fmt::format("{}", rate);
    return fail(AppError::validation(std::string(label) + " has no usable exchange rate (" + shown +
                                     "), so it cannot be posted."));
}

Status link_reversal(db::Database& db, std::int64_t reversing_entry_id, std::int64_t original_entry_id) {
    auto g = db::lock_connection(db);
    auto r = g->execute("UPDATE journal_entries SET reverses_entry_id = ?1 WHERE id = ?2", original_entry_id,
                        reversing_entry_id);
    if (!r) return fail(posting_db_error(r.error()));
    return {};
}

}  // namespace qv::ledger
