#include "services/banking/register_keys_refresh.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "db/register_keys.hpp"
#include "repositories/banking/register_window.hpp"
#include "services/banking/register_pass.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_rows.hpp"

namespace qv::banking {

namespace {

// Changed entries past this many, and past a quarter of the held lines,
// cost more one by one (a full read of each) than every held account's
// history read again in one pass each.
constexpr std::int64_t kStaleEntriesOneByOne = 2000;

DbResult<std::int64_t> count_of(db::Connection& conn, const std::string& sql) {
    return conn.query_row(sql, [](db::Stmt& s) { return s.get_int64(0); });
}

// A held line, as written: its row and its search text's full-text row
// (keyed by its line id), in step; and each line's day sums (see
// db/register_keys.hpp). A day's sums are carried as its lines are written
// while the account's lines are held in entry id, then line id order
// (read_register_range's order, whose lines of one day come in that order
// too), from none held or, in a step, after the held lines of entries up
// to a given id; any other day written or emptied is summed again by
// finish().
class HeldLineWriter {
public:
    explicit HeldLineWriter(db::Connection& conn) : conn_(conn) {}

    // The next lines are an account's every line, written from none held;
    // or, `after_held`, its lines of the entries after those held: each
    // day's run then goes on from the day's last held line, whose sums are
    // right (a day rewritten otherwise in this refresh is summed again by
    // finish() in any case).
    void begin_account(bool after_held = false) {
        fresh_ = true;
        after_held_ = after_held;
        runs_.clear();
    }
    void end_account() {
        fresh_ = false;
        after_held_ = false;
        texts_later_ = false;
        runs_.clear();
    }
    // The account's next lines (to end_account) go without their full-text
    // rows: the caller writes those after them in one statement
    // (write_held_texts), which the full-text table takes as one batch.
    void texts_later() { texts_later_ = true; }

    // A day whose lines changed otherwise: summed again by finish().
    void touch(std::int64_t account, std::string date) { touched_.emplace(account, std::move(date)); }

    Status put(std::int64_t account, std::string_view date, std::int64_t entry, std::int64_t line, double debit,
               double credit, const RegisterLineFields& fields) {
        if (!st_) {
            // A plain insert: a line already held is removed (with its
            // full-text row) before it is written again, and a second row of
            // one line would leave its full-text row out of step.
            auto st = conn_.prepare(fmt::format(
                "INSERT INTO {} (account_id, day, entry_id, line_id, debit, credit, num_key, payee_key, "
                "search_reference, search_rest, search_whole, day_cents, day_rest, kinds, memo_word, "
                "category_word) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?11, NULLIF(?12, ?9), NULLIF(?13, ''), ?14, "
                "?15, ?16, ?17, ?18)",
                db::kRegisterLines));
            if (!st) return fail(AppError::from_sqlite(st.error()));
            st_.emplace(std::move(*st));
            auto text = conn_.prepare(
                fmt::format("INSERT INTO {} (rowid, search_text) VALUES (?1, ?2)", db::kRegisterText));
            if (!text) return fail(AppError::from_sqlite(text.error()));
            text_.emplace(std::move(*text));
        }
        RegisterRunning sums;
        if (fresh_) {
            auto [at, first] = runs_.try_emplace(std::string(date));
            auto& run = at->second;
            if (first && after_held_)
                if (auto r = seed_run(account, date, run); !r) return r;
            if (run.any && std::pair(entry, line) < std::pair(run.entry, run.line)) touch(account, std::string(date));
            run.any = true;
            run.entry = entry;
            run.line = line;
            run.sums.add(debit - credit);
            sums = run.sums;
        } else {
            touch(account, std::string(date));
        }
        const auto day = db::register_day_number(date);
        if (!day)
            return fail(AppError::validation("The register keeps no line of a day written otherwise than "
                                             "YYYY-MM-DD: " + std::string(date)));
        const auto keys = register_line_keys(fields);
        auto memo_word = word_of(keys.memo);
        if (!memo_word) return fail(memo_word.error());
        auto category_word = word_of(keys.category);
        if (!category_word) return fail(category_word.error());
        st_->reset();
        auto b = st_->bind_all(account, *day, entry, line, db::register_amount_key(debit),
                               db::register_amount_key(credit), keys.num, keys.payee, keys.memo,
                               keys.category, keys.search_reference, keys.search_rest, keys.search_whole, sums.cents,
                               sums.rest, keys.kinds, *memo_word, *category_word);
        if (!b) return fail(AppError::from_sqlite(b.error()));
        if (auto done = st_->step(); !done) return fail(AppError::from_sqlite(done.error()));
        if (entry != last_entry_) {
            // The entry's day (an entry's lines come together as they are
            // written; a later one of its lines writes the same day again).
            if (!entry_day_) {
                auto e = conn_.prepare(fmt::format("INSERT INTO {} (entry_id, day) VALUES (?1, ?2) ON CONFLICT "
                                                   "(entry_id) DO UPDATE SET day = excluded.day WHERE day <> "
                                                   "excluded.day",
                                                   db::kRegisterEntries));
                if (!e) return fail(AppError::from_sqlite(e.error()));
                entry_day_.emplace(std::move(*e));
            }
            entry_day_->reset();
            if (auto be = entry_day_->bind_all(entry, *day); !be) return fail(AppError::from_sqlite(be.error()));
            if (auto done = entry_day_->step(); !done) return fail(AppError::from_sqlite(done.error()));
            last_entry_ = entry;
        }
        if (texts_later_) return {};
        // The line's own text as the table's own_text joins it: the texts
        // but the memo and the category, or the whole one when held.
        if (!keys.search_whole.empty())
            own_text_ = keys.search_whole;
        else
            own_text_ = register_search_from_parts(keys.search_reference, keys.payee, {}, {},
                                                   keys.search_rest == keys.memo ? std::string_view{}
                                                                                 : std::string_view(keys.search_rest));
        text_->reset();
        if (auto bt = text_->bind_all(line, own_text_); !bt) return fail(AppError::from_sqlite(bt.error()));
        if (auto done = text_->step(); !done) return fail(AppError::from_sqlite(done.error()));
        return {};
    }

    // Sums every touched day's lines again, in their order.
    Status finish() {
        if (touched_.empty()) return {};
        auto read = conn_.prepare(fmt::format("SELECT entry_id, line_id, debit, credit FROM {} WHERE "
                                              "account_id = ?1 AND day = ?2 ORDER BY entry_id, line_id",
                                              db::kRegisterLines));
        if (!read) return fail(AppError::from_sqlite(read.error()));
        auto write = conn_.prepare(fmt::format("UPDATE {} SET day_cents = ?5, day_rest = ?6 WHERE account_id = ?1 AND "
                                               "day = ?2 AND entry_id = ?3 AND line_id = ?4",
                                               db::kRegisterLines));
        if (!write) return fail(AppError::from_sqlite(write.error()));
        struct DayLine {
            std::int64_t entry, line;
            RegisterRunning sums;
        };
        std::vector<DayLine> day;
        for (const auto& [account, date] : touched_) {
            const std::int64_t day_number = db::register_day_number(date).value_or(-1);
            read->reset();
            if (auto b = read->bind_all(account, day_number); !b) return fail(AppError::from_sqlite(b.error()));
            day.clear();
            RegisterRunning sums;
            for (;;) {
                auto has = read->step();
                if (!has) return fail(AppError::from_sqlite(has.error()));
                if (!*has) break;
                sums.add(db::register_amount_of_key(read->get_double(2)) -
                         db::register_amount_of_key(read->get_double(3)));
                day.push_back(DayLine{read->get_int64(0), read->get_int64(1), sums});
            }
            for (const auto& l : day) {
                write->reset();
                if (auto b = write->bind_all(account, day_number, l.entry, l.line, l.sums.cents, l.sums.rest); !b)
                    return fail(AppError::from_sqlite(b.error()));
                if (auto done = write->step(); !done) return fail(AppError::from_sqlite(done.error()));
            }
        }
        touched_.clear();
        return {};
    }

    // Every held text's number is gone with the texts, and every entry's
    // day (all held lines were).
    void forget_words() {
        words_.clear();
        last_entry_ = 0;
    }
    // An entry's day may be gone (its lines were).
    void forget_entries() { last_entry_ = 0; }

private:
    // The number of a memo or category text, given it when first held.
    Result<std::int64_t> word_of(const std::string& text) {
        if (const auto at = words_.find(text); at != words_.end()) return at->second;
        if (!add_word_) {
            auto add = conn_.prepare(fmt::format("INSERT OR IGNORE INTO {} (word) VALUES (?1)", db::kRegisterWords));
            if (!add) return fail(AppError::from_sqlite(add.error()));
            add_word_.emplace(std::move(*add));
            auto find = conn_.prepare(fmt::format("SELECT id FROM {} WHERE word = ?1", db::kRegisterWords));
            if (!find) return fail(AppError::from_sqlite(find.error()));
            find_word_.emplace(std::move(*find));
        }
        add_word_->reset();
        if (auto b = add_word_->bind_all(text); !b) return fail(AppError::from_sqlite(b.error()));
        if (auto done = add_word_->step(); !done) return fail(AppError::from_sqlite(done.error()));
        find_word_->reset();
        if (auto b = find_word_->bind_all(text); !b) return fail(AppError::from_sqlite(b.error()));
        auto has = find_word_->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return fail(AppError::database("The register's kept text was not written: " + text));
        const std::int64_t id = find_word_->get_int64(0);
        words_.emplace(text, id);
        return id;
    }

    struct DayRun {
        bool any = false;
        std::int64_t entry = 0, line = 0;
        RegisterRunning sums;
    };

    // The run of a day as its last held line leaves it (none held: empty).
    Status seed_run(std::int64_t account, std::string_view date, DayRun& run) {
        if (!last_) {
            auto st = conn_.prepare(fmt::format("SELECT entry_id, line_id, day_cents, day_rest FROM {} WHERE "
                                                "account_id = ?1 AND day = ?2 ORDER BY entry_id DESC, "
                                                "line_id DESC LIMIT 1",
                                                db::kRegisterLines));
            if (!st) return fail(AppError::from_sqlite(st.error()));
            last_.emplace(std::move(*st));
        }
        last_->reset();
        if (auto b = last_->bind_all(account, db::register_day_number(date).value_or(-1)); !b)
            return fail(AppError::from_sqlite(b.error()));
        auto has = last_->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return {};
        run.any = true;
        run.entry = last_->get_int64(0);
        run.line = last_->get_int64(1);
        run.sums = RegisterRunning{last_->get_int64(2), last_->get_double(3)};
        return {};
    }

    db::Connection& conn_;
    std::optional<db::Stmt> st_;
    std::optional<db::Stmt> text_;
    std::optional<db::Stmt> last_;
    std::optional<db::Stmt> add_word_, find_word_, entry_day_;
    std::int64_t last_entry_ = 0;  // the entry whose day was written last
    std::string own_text_;         // the last line's own text
    std::unordered_map<std::string, std::int64_t> words_;  // the texts' numbers met in this refresh
    bool fresh_ = false;
    bool texts_later_ = false;
    bool after_held_ = false;
    std::map<std::string, DayRun> runs_;                      // by day, while an account's lines are held in order
    std::set<std::pair<std::int64_t, std::string>> touched_;  // (account, day)
};

// The held lines of the entries `entries` gives (SQL after FROM: the kept
// days as `e`, and what they are joined to; `where` after them), as a
// condition on the held lines that the register's order answers: those of
// the entry's day and id in each of `accounts` (SQL: a SELECT of account
// ids, as `account_id`).
std::string lines_of_entries_sql(std::string_view entries, std::string_view accounts, std::string_view where = {}) {
    return fmt::format("(account_id, day, entry_id) IN (SELECT a.account_id, e.day, e.entry_id FROM {} CROSS JOIN "
                       "({}) a{})",
                       entries, accounts, where);
}

// Removes the held lines `where` picks (SQL on the held lines' columns, its
// parameters `args`) and their full-text rows, which a contentless table
// removes by the text each was written with: that text is read first.
template <class... A>
Status forget_held_lines(db::Connection& conn, std::string_view where, const A&... args) {
    if (auto r = conn.execute(fmt::format("INSERT INTO {0} ({0}, rowid, search_text) SELECT 'delete', line_id, "
                                          "own_text FROM {1} WHERE {2}",
                                          db::kRegisterText, db::kRegisterLines, where),
                              args...);
        !r)
        return fail(AppError::from_sqlite(r.error()));
    if (auto r = conn.execute(fmt::format("DELETE FROM {} WHERE {}", db::kRegisterLines, where), args...); !r)
        return fail(AppError::from_sqlite(r.error()));
    return {};
}

// Writes the full-text rows of the held lines `where` picks (as
// forget_held_lines takes it), written without them (texts_later), in one
// statement: by the text the table's own_text joins, which is the one
// forget_held_lines removes them by.
template <class... A>
Status write_held_texts(db::Connection& conn, std::string_view where, const A&... args) {
    if (auto r = conn.execute(fmt::format("INSERT INTO {} (rowid, search_text) SELECT line_id, own_text FROM {} "
                                          "WHERE {}",
                                          db::kRegisterText, db::kRegisterLines, where),
                              args...);
        !r)
        return fail(AppError::from_sqlite(r.error()));
    return {};
}

// The lines of account ?1 of posted entries as finished rows (the sides read
// per row, no void or cleared mark: no key reads them), with `where` further.
std::string held_rows_sql(std::string_view where, bool cleared = false) {
    return register_columns_sql(RegisterColumnChoice{false, cleared, true}) + std::string(kRegisterByAccountSql) +
           std::string(kRegisterJoinsSql) + "WHERE je.is_posted = 1 AND " + std::string(where);
}

// Every row of a statement on held_rows_sql, finished and given to `put`
// (account, day, entry id, line id, debit, credit, fields: a Status; the
// fields by their address).
template <class Put>
Status put_finished_rows(db::Stmt& st, std::int64_t account, Put&& put) {
    for (;;) {
        auto has = st.step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return {};
        auto row = read_register_row(st);
        const std::int64_t line_id = st.get_int64(kRegisterLineIdColumn);
        // The bank account only turns a transfer's type, which no key reads.
        const auto line = finish_register_row(row, 0, 0.0);
        const RegisterLineFields fields = register_line_fields(line);
        if (auto r = put(account, line.date, line.journal_entry_id, line_id, line.deposit, line.payment, &fields);
            !r)
            return r;
    }
}

// A step's entries of an account: those after `after` through `last`.
struct EntryWindow {
    std::int64_t after = 0;
    std::int64_t last = 0;
};

// How an account's lines are read (read_account_lines): through its
// entries' id range when they fill it (one walk, no lookup per line), else
// row by row; and, when the texts are read, every account's name. Holds
// while the books do not change (under one hold of the lock: a step's runs
// share it).
struct AccountLineSource {
    std::optional<RegisterEntryRange> dense;
    RegisterAccountNames names;
};

Result<AccountLineSource> account_line_source(db::Connection& conn, std::int64_t account) {
    AccountLineSource out;
    auto count = repo::register_line_count(conn, account);
    if (!count) return fail(AppError::from_sqlite(count.error()));
    auto dense = register_dense_entry_range(conn, account, *count);
    if (!dense) return fail(dense.error());
    out.dense = *dense;
    if (out.dense) {
        auto got = read_register_account_names(conn);
        if (!got) return fail(got.error());
        out.names = std::move(*got);
    }
    return out;
}

// Every line of the account (only of the window's entries, when given), as
// `source` says to read them (through the account's index for all of them,
// through the entries' index for a window, when row by row).
// Each line goes to `put` as put_finished_rows gives it, with its texts.
template <class Put>
Status read_account_lines(db::Connection& conn, const AccountLineSource& source, std::int64_t account,
                          const std::optional<EntryWindow>& window, Put&& put) {
    if (source.dense) {
        RegisterRangeRead read;
        read.ledger = account;
        read.range = *source.dense;
        if (window) {
            read.range.first = std::max(window->after + 1, read.range.first);
            read.range.last = std::min(window->last, read.range.last);
            if (read.range.first > read.range.last) return {};
        }
        read.texts = true;
        RegisterFieldTexts texts;
        Status written;
        auto done = read_register_range(conn, read, source.names, [&](const RegisterPassRow& row) {
            if (!written || !row.posted) return;
            RegisterLineFields fields = register_pass_fields(row, 0, texts);
            fields.cleared = row.cleared;
            written = put(account, row.date, row.entry_id, row.line_id, row.debit, row.credit, &fields);
        });
        if (!done) return done;
        return written;
    }
    auto st = conn.prepare(held_rows_sql(window ? "jel.journal_entry_id > ?2 AND jel.journal_entry_id <= ?3 AND "
                                                  "+jel.account_id = ?1"
                                                : "jel.account_id = ?1"));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    auto bound = window ? st->bind_all(account, window->after, window->last) : st->bind_all(account);
    if (!bound) return fail(AppError::from_sqlite(bound.error()));
    return put_finished_rows(*st, account, put);
}

template <class Put>
Status read_account_lines(db::Connection& conn, std::int64_t account, const std::optional<EntryWindow>& window,
                          Put&& put) {
    auto source = account_line_source(conn, account);
    if (!source) return fail(source.error());
    return read_account_lines(conn, *source, account, window, std::forward<Put>(put));
}

// A read_account_lines put that writes each line (every one finished: no
// piece is asked for) as a held line.
auto held_lines_put(HeldLineWriter& out) {
    return [&out](std::int64_t account, std::string_view date, std::int64_t entry, std::int64_t line, double debit,
                  double credit, const RegisterLineFields* fields) {
        return out.put(account, date, entry, line, debit, credit, *fields);
    };
}

// The lines read_account_lines reads, written as held lines.
Status hold_account_lines(db::Connection& conn, std::int64_t account, const std::optional<EntryWindow>& window,
                          HeldLineWriter& out) {
    return read_account_lines(conn, account, window, held_lines_put(out));
}

Status hold_account(db::Connection& conn, std::int64_t account, HeldLineWriter& out) {
    // Whatever rows the account had (none, unless written by hand) go first.
    if (auto r = forget_held_lines(conn, "account_id = ?1", account); !r) return r;
    out.begin_account();
    out.texts_later();
    auto done = hold_account_lines(conn, account, std::nullopt, out);
    out.end_account();
    if (!done) return done;
    return write_held_texts(conn, "account_id = ?1", account);
}

// Holding more lines than this at once, and more than are held already, the
// column orders' indexes are made again after the lines (one sorted pass
// each over every held line) instead of taking each line as it comes.
constexpr std::int64_t kLinesBeforeIndexes = 1000;

// How many lines the accounts' registers have, in all.
DbResult<std::int64_t> lines_of(db::Connection& conn, const std::vector<std::int64_t>& accounts) {
    std::int64_t lines = 0;
    for (const auto account : accounts) {
        auto n = repo::register_line_count(conn, account);
        if (!n) return n;
        lines += *n;
    }
    return lines;
}

// Every line of each of `accounts`.
Status hold_accounts(db::Connection& conn, const std::vector<std::int64_t>& accounts, HeldLineWriter& out) {
    auto lines = lines_of(conn, accounts);
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    bool indexes_after = *lines > kLinesBeforeIndexes;
    if (indexes_after) {
        auto held = count_of(conn, fmt::format("SELECT COUNT(*) FROM {}", db::kRegisterLines));
        if (!held) return fail(AppError::from_sqlite(held.error()));
        indexes_after = *lines > *held;
    }
    if (indexes_after)
        if (auto r = db::drop_register_order_indexes(conn); !r) return fail(AppError::from_sqlite(r.error()));
    for (const auto account : accounts)
        if (auto r = hold_account(conn, account, out); !r) return r;
    if (indexes_after)
        if (auto r = db::make_register_order_indexes(conn); !r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

// The held lines of each stale entry, read again from the entry.
Status rehold_entries(db::Connection& conn, HeldLineWriter& out) {
    auto entries = conn.query_all(fmt::format("SELECT entry_id FROM {} ORDER BY entry_id", db::kRegisterStale),
                                  [](db::Stmt& s) { return s.get_int64(0); });
    if (!entries) return fail(AppError::from_sqlite(entries.error()));
    // Every stale entry's lines go before any is written again: a line moved
    // from one entry to another is then never held twice, which would put
    // its full-text row out of step when the older row went.
    // The days those lines leave are summed again, as are the days written.
    const std::string stale_held = lines_of_entries_sql(
        fmt::format("{} s CROSS JOIN {} e ON e.entry_id = s.entry_id", db::kRegisterStale, db::kRegisterEntries),
        fmt::format("SELECT account_id FROM {}", db::kRegisterAccounts));
    auto left = conn.prepare(
        fmt::format("SELECT DISTINCT account_id, day FROM {} WHERE {}", db::kRegisterLines, stale_held));
    if (!left) return fail(AppError::from_sqlite(left.error()));
    for (;;) {
        auto has = left->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        out.touch(left->get_int64(0), db::register_day_text(left->get_int64(1)));
    }
    if (auto r = forget_held_lines(conn, stale_held); !r) return r;
    if (auto r = conn.execute(fmt::format("DELETE FROM {} WHERE entry_id IN (SELECT entry_id FROM {})",
                                          db::kRegisterEntries, db::kRegisterStale));
        !r)
        return fail(AppError::from_sqlite(r.error()));
    out.forget_entries();
    // The accounts held whole, and those being held in steps that hold the
    // entry already (a later step reads the others).
    auto accounts = conn.prepare(fmt::format("SELECT DISTINCT account_id FROM journal_entry_lines WHERE "
                                             "journal_entry_id = ?1 AND +account_id IN (SELECT account_id FROM {} "
                                             "WHERE held_through IS NULL OR held_through >= ?1)",
                                             db::kRegisterAccounts));
    if (!accounts) return fail(AppError::from_sqlite(accounts.error()));
    // "+": the entry's lines through the entry index, never the account's.
    auto rows = conn.prepare(held_rows_sql("jel.journal_entry_id = ?2 AND +jel.account_id = ?1"));
    if (!rows) return fail(AppError::from_sqlite(rows.error()));
    for (const auto entry : *entries) {
        accounts->reset();
        if (auto b = accounts->bind_all(entry); !b) return fail(AppError::from_sqlite(b.error()));
        std::vector<std::int64_t> on;
        for (;;) {
            auto has = accounts->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            if (!*has) break;
            on.push_back(accounts->get_int64(0));
        }
        for (const auto account : on) {
            rows->reset();
            if (auto b = rows->bind_all(account, entry); !b) return fail(AppError::from_sqlite(b.error()));
            if (auto r = put_finished_rows(*rows, account, held_lines_put(out)); !r)
                return r;
        }
    }
    return {};
}

// What the refresh starts from.
struct HeldState {
    std::int64_t top = 0;                 // the last journal line's id
    std::optional<std::int64_t> through;  // the mark: lines up to it were seen
    std::vector<std::int64_t> whole;      // accounts held whole
    std::vector<std::pair<std::int64_t, std::int64_t>> partial;  // (account, held_through): in steps
};

DbResult<HeldState> read_held_state(db::Connection& conn) {
    HeldState out;
    auto top = count_of(conn, "SELECT COALESCE(MAX(id), 0) FROM journal_entry_lines");
    if (!top) return std::unexpected(top.error());
    out.top = *top;
    auto st = conn.prepare(
        fmt::format("SELECT account_id, held_through FROM {} ORDER BY account_id", db::kRegisterAccounts));
    if (!st) return std::unexpected(st.error());
    for (;;) {
        auto has = st->step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        if (auto through = st->get_optional_int64(1)) out.partial.emplace_back(st->get_int64(0), *through);
        else out.whole.push_back(st->get_int64(0));
    }
    auto mark = conn.query_optional(fmt::format("SELECT MAX(through_line) FROM {}", db::kRegisterMark),
                                    [](db::Stmt& s) { return s.get_optional_int64(0); });
    if (!mark) return std::unexpected(mark.error());
    out.through = mark->value_or(std::nullopt);
    return out;
}

// The held lines of every changed or new entry written again; or, past
// kStaleEntriesOneByOne changed entries and a quarter of the held lines
// (or with no mark), every held line: at once when the held accounts have
// no more than `at_once` lines, else in steps from none. `state` then says
// how each account is held.
Status bring_held_current(db::Connection& conn, HeldState& state, HeldLineWriter& out) {
    if (state.whole.empty() && state.partial.empty()) return {};
    // New lines (ids only grow) make their entries stale too. Through the
    // lines' ids above the mark (few): with DISTINCT the planner walks the
    // whole entry index instead, every line of the books.
    if (state.through) {
        if (auto r = conn.execute(fmt::format("INSERT OR IGNORE INTO {} (entry_id) SELECT journal_entry_id FROM "
                                              "journal_entry_lines WHERE id > ?1",
                                              db::kRegisterStale),
                                  *state.through);
            !r)
            return fail(AppError::from_sqlite(r.error()));
    }
    auto stale = count_of(conn, fmt::format("SELECT COUNT(*) FROM {}", db::kRegisterStale));
    if (!stale) return fail(AppError::from_sqlite(stale.error()));
    bool again = !state.through;
    if (!again && *stale > kStaleEntriesOneByOne) {
        auto lines = count_of(conn, fmt::format("SELECT COUNT(*) FROM {}", db::kRegisterLines));
        if (!lines) return fail(AppError::from_sqlite(lines.error()));
        again = *stale * 4 > *lines;
    }
    if (again) {
        if (auto r = conn.execute(fmt::format("INSERT INTO {0} ({0}) VALUES ('delete-all')", db::kRegisterText)); !r)
            return fail(AppError::from_sqlite(r.error()));
        if (auto r = conn.execute(fmt::format("DELETE FROM {}", db::kRegisterLines)); !r)
            return fail(AppError::from_sqlite(r.error()));
        if (auto r = conn.execute(fmt::format("DELETE FROM {}", db::kRegisterWords)); !r)
            return fail(AppError::from_sqlite(r.error()));
        if (auto r = conn.execute(fmt::format("DELETE FROM {}", db::kRegisterEntries)); !r)
            return fail(AppError::from_sqlite(r.error()));
        out.forget_words();
        std::vector<std::int64_t> all = state.whole;
        for (const auto& [account, _] : state.partial) all.push_back(account);
        std::sort(all.begin(), all.end());
        auto lines = lines_of(conn, all);
        if (!lines) return fail(AppError::from_sqlite(lines.error()));
        state.whole.clear();
        state.partial.clear();
        if (*lines <= register_keys_limits().at_once) {
            if (auto r = hold_accounts(conn, all, out); !r) return r;
            state.whole = all;
        } else {
            for (const auto account : all) state.partial.emplace_back(account, 0);
        }
        if (auto r = conn.execute(fmt::format("UPDATE {} SET held_through = {}", db::kRegisterAccounts,
                                              state.partial.empty() ? "NULL" : "0"));
            !r)
            return fail(AppError::from_sqlite(r.error()));
    } else if (*stale > 0) {
        if (auto r = rehold_entries(conn, out); !r) return r;
    }
    // Only when there is a row to remove: clearing the table writes its
    // first page even when empty, and the refresh's commit then waits for
    // the log's sync, with nothing changed.
    if (*stale > 0)
        if (auto r = conn.execute(fmt::format("DELETE FROM {}", db::kRegisterStale)); !r)
            return fail(AppError::from_sqlite(r.error()));
    return {};
}

// Every touched day summed again, and the mark moved to the last line.
Status close_refresh(db::Connection& conn, const HeldState& state, HeldLineWriter& out) {
    if (auto r = out.finish(); !r) return r;
    if (state.through != state.top) {
        if (auto r = conn.execute(fmt::format("DELETE FROM {}", db::kRegisterMark)); !r)
            return fail(AppError::from_sqlite(r.error()));
        if (auto r = conn.execute(fmt::format("INSERT INTO {} (through_line) VALUES (?1)", db::kRegisterMark),
                                  state.top);
            !r)
            return fail(AppError::from_sqlite(r.error()));
    }
    return {};
}

// Held through every entry: the account is held whole.
constexpr std::int64_t kHeldWhole = kRegisterKeptWhole;

// The refresh's writes, inside the caller's savepoint: the id of the last
// entry whose lines of the ledger are held after them (kHeldWhole: all).
Result<std::int64_t> refresh_held_lines(db::Connection& conn, std::int64_t ledger) {
    HeldLineWriter out(conn);
    auto state = read_held_state(conn);
    if (!state) return fail(AppError::from_sqlite(state.error()));
    if (auto r = bring_held_current(conn, *state, out); !r) return fail(r.error());
    bool whole = std::find(state->whole.begin(), state->whole.end(), ledger) != state->whole.end();
    const auto in_steps = std::find_if(state->partial.begin(), state->partial.end(),
                                       [&](const auto& p) { return p.first == ledger; });
    const bool partial = in_steps != state->partial.end();
    std::int64_t through = partial ? in_steps->second : 0;
    if (!whole && !partial) {
        auto lines = repo::register_line_count(conn, ledger);
        if (!lines) return fail(AppError::from_sqlite(lines.error()));
        whole = *lines <= register_keys_limits().at_once;
        if (whole)
            if (auto r = hold_accounts(conn, {ledger}, out); !r) return fail(r.error());
        if (auto r = conn.execute(fmt::format("INSERT INTO {} (account_id, held_through) VALUES (?1, {})",
                                              db::kRegisterAccounts, whole ? "NULL" : "0"),
                                  ledger);
            !r)
            return fail(AppError::from_sqlite(r.error()));
    }
    if (auto r = close_refresh(conn, *state, out); !r) return fail(r.error());
    return whole ? kHeldWhole : through;
}

// Rows of the account's entries after `after` (none, unless written by
// hand: those entries are not held) go before a step writes them.
Status forget_unheld_rows(db::Connection& conn, std::int64_t account, std::int64_t after) {
    return forget_held_lines(conn,
                             lines_of_entries_sql(fmt::format("{} e", db::kRegisterEntries), "SELECT ?1 AS account_id",
                                                  " WHERE e.entry_id > ?2"),
                             account, after);
}

// The account's lines of the entries after `after` (those up to it are
// held, and none after it: forget_unheld_rows), up to and with the entry of
// its `per_step`-th such line, read as `source` says: the id of the last
// entry held after them, or none when they were its last lines.
Result<std::optional<std::int64_t>> hold_account_step(db::Connection& conn, const AccountLineSource& source,
                                                      std::int64_t account, std::int64_t after,
                                                      std::int64_t per_step, HeldLineWriter& out) {
    // Through the lines' entry index from the step's first entry: the lines
    // of other accounts on the way are read too, but never the lines held.
    auto upper = conn.query_optional("SELECT journal_entry_id FROM journal_entry_lines WHERE journal_entry_id > ?2 "
                                     "AND +account_id = ?1 ORDER BY journal_entry_id LIMIT 1 OFFSET ?3",
                                     [](db::Stmt& s) { return s.get_int64(0); }, account, after,
                                     std::max<std::int64_t>(per_step, 1) - 1);
    if (!upper) return fail(AppError::from_sqlite(upper.error()));
    const std::int64_t last = upper->value_or(std::numeric_limits<std::int64_t>::max());
    // Each line's full-text row as it is written, of the text put() joins:
    // a run's lines read back for them cost more than the rows themselves.
    out.begin_account(true);
    auto written = read_account_lines(conn, source, account, EntryWindow{after, last}, held_lines_put(out));
    out.end_account();
    if (!written) return fail(written.error());
    if (!*upper) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>(last);
}

// The step's writes, inside the caller's savepoint: true when an account
// is still held in steps after them.
Result<bool> step_held_lines(db::Connection& conn, const std::function<bool()>& waited,
                             std::chrono::milliseconds share, std::optional<std::int64_t> first) {
    HeldLineWriter out(conn);
    auto state = read_held_state(conn);
    if (!state) return fail(AppError::from_sqlite(state.error()));
    if (auto r = bring_held_current(conn, *state, out); !r) return fail(r.error());
    bool more = false;
    if (!state->partial.empty()) {
        // Runs of per_step lines until the step has taken its time, or
        // its shorter time when a command waits: the holding then goes on at
        // the same pace whether the commands between steps are short or long,
        // and a command waits about yield_ms at most.
        const auto limits = register_keys_limits();
        const auto start = std::chrono::steady_clock::now();
        const auto step = std::max(std::chrono::milliseconds(limits.step_ms), share);
        const auto until = start + step;
        const auto yield_at = start + std::min(std::chrono::milliseconds(limits.yield_ms), step);
        const auto asked = std::find_if(state->partial.begin(), state->partial.end(),
                                        [&](const auto& p) { return first && p.first == *first; });
        auto [account, after] = asked != state->partial.end() ? *asked : state->partial.front();
        if (auto r = forget_unheld_rows(conn, account, after); !r) return fail(r.error());
        auto source = account_line_source(conn, account);
        if (!source) return fail(source.error());
        std::optional<std::int64_t> next;
        for (;;) {
            auto held = hold_account_step(conn, *source, account, after, limits.per_step, out);
            if (!held) return fail(held.error());
            next = *held;
            const auto now = std::chrono::steady_clock::now();
            if (!next || now >= until || (now >= yield_at && waited && waited())) break;
            after = *next;
        }
        auto r = next ? conn.execute(fmt::format("UPDATE {} SET held_through = ?2 WHERE account_id = ?1",
                                                 db::kRegisterAccounts),
                                     account, *next)
                      : conn.execute(fmt::format("UPDATE {} SET held_through = NULL WHERE account_id = ?1",
                                                 db::kRegisterAccounts),
                                     account);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        more = next.has_value() || state->partial.size() > 1;
    }
    if (auto r = close_refresh(conn, *state, out); !r) return fail(r.error());
    return more;
}

// True when the account's lines are held whole, no entry is stale and no
// line is above the mark: nothing to write (so a read-only file reads the
// keys too).
DbResult<bool> keys_current(db::Connection& conn, std::int64_t ledger) {
    static const std::string sql = fmt::format(
        "SELECT EXISTS (SELECT 1 FROM {0} WHERE account_id = ?1 AND held_through IS NULL) AND NOT EXISTS (SELECT 1 "
        "FROM {1}) AND COALESCE((SELECT MAX(through_line) FROM {2}) >= (SELECT COALESCE(MAX(id), 0) FROM "
        "journal_entry_lines), 0)",
        db::kRegisterAccounts, db::kRegisterStale, db::kRegisterMark);
    return conn.query_row(sql, [](db::Stmt& s) { return s.get_int64(0) != 0; }, ledger);
}

// `writes` in a savepoint of its own: their answer, or `failed` (and
// nothing changed) when they failed.
template <class T, class F>
T in_savepoint(db::Connection& conn, F writes, T failed) {
    if (!conn.exec_batch("SAVEPOINT qv_register_keys")) return failed;
    if (Result<T> r = writes(); r) {
        if (conn.exec_batch("RELEASE qv_register_keys")) return *r;
    }
    (void)conn.exec_batch("ROLLBACK TO qv_register_keys");
    (void)conn.exec_batch("RELEASE qv_register_keys");
    return failed;
}

// A step's own commit (the savepoint is the whole write when no other
// write is open) waits for no sync of the log: in a write-ahead log that
// costs nothing of the file's soundness, only, at a power cut, the last
// steps' lines, which are derived (the account is held in steps from where
// the file says it got to), and the next synced commit writes them for
// good. Inside another write the setting is not touched (that write's
// commit is its own). The setting comes back after the step.
class StepCommit {
public:
    explicit StepCommit(db::Connection& conn) : conn_(conn) {
        if (!conn.autocommit()) return;
        auto mode = conn.query_row("PRAGMA journal_mode", [](db::Stmt& s) { return s.get_text(0); });
        if (!mode || *mode != "wal") return;
        auto level = conn.query_row("PRAGMA synchronous", [](db::Stmt& s) { return s.get_int64(0); });
        if (!level || *level <= kNormal) return;
        if (conn.exec_batch(fmt::format("PRAGMA synchronous = {}", kNormal))) was_ = *level;
    }
    ~StepCommit() {
        if (was_) (void)conn_.exec_batch(fmt::format("PRAGMA synchronous = {}", *was_));
    }
    StepCommit(const StepCommit&) = delete;
    StepCommit& operator=(const StepCommit&) = delete;

private:
    static constexpr std::int64_t kNormal = 1;  // PRAGMA synchronous: NORMAL
    db::Connection& conn_;
    std::optional<std::int64_t> was_;  // the level to put back
};

std::atomic<std::int64_t> g_at_once{RegisterKeysLimits{}.at_once};
std::atomic<std::int64_t> g_per_step{RegisterKeysLimits{}.per_step};
std::atomic<std::int64_t> g_step_ms{RegisterKeysLimits{}.step_ms};
std::atomic<std::int64_t> g_yield_ms{RegisterKeysLimits{}.yield_ms};

}  // namespace

RegisterKeysLimits register_keys_limits() {
    return RegisterKeysLimits{g_at_once.load(), g_per_step.load(), g_step_ms.load(), g_yield_ms.load()};
}

void set_register_keys_limits(RegisterKeysLimits limits) {
    g_at_once.store(std::max<std::int64_t>(limits.at_once, 1));
    g_per_step.store(std::max<std::int64_t>(limits.per_step, 1));
    g_step_ms.store(std::max<std::int64_t>(limits.step_ms, 0));
    g_yield_ms.store(std::max<std::int64_t>(limits.yield_ms, 0));
}

std::optional<std::int64_t> refresh_register_keys_through(db::Connection& conn, std::int64_t ledger) {
    if (!db::register_keys_ready(conn)) return std::nullopt;
    auto current = keys_current(conn, ledger);
    if (!current) return std::nullopt;
    if (*current) return kHeldWhole;
    return in_savepoint(
        conn,
        [&]() -> Result<std::optional<std::int64_t>> {
            auto through = refresh_held_lines(conn, ledger);
            if (!through) return fail(through.error());
            return std::optional<std::int64_t>(*through);
        },
        std::optional<std::int64_t>{});
}

std::optional<std::int64_t> register_keys_through_as_kept(db::Connection& conn, std::int64_t ledger) {
    if (!db::register_keys_ready(conn)) return std::nullopt;
    // The account's row (held_through NULL: held whole), when nothing is
    // stale and no line is above the mark: keys_current's test, for an
    // account held in steps too.
    static const std::string sql = fmt::format(
        "SELECT a.held_through FROM {0} a WHERE a.account_id = ?1 AND NOT EXISTS (SELECT 1 FROM {1}) AND "
        "COALESCE((SELECT MAX(through_line) FROM {2}) >= (SELECT COALESCE(MAX(id), 0) FROM journal_entry_lines), 0)",
        db::kRegisterAccounts, db::kRegisterStale, db::kRegisterMark);
    auto row = conn.query_optional(sql, [](db::Stmt& s) { return s.get_optional_int64(0); }, ledger);
    if (!row || !*row) return std::nullopt;
    return (*row)->value_or(kHeldWhole);
}

bool refresh_register_keys(db::Connection& conn, std::int64_t ledger) {
    return refresh_register_keys_through(conn, ledger) == kHeldWhole;
}

bool register_keys_building(db::Connection& conn) {
    if (!db::register_keys_ready(conn)) return false;
    auto any = conn.query_row(
        fmt::format("SELECT EXISTS (SELECT 1 FROM {} WHERE held_through IS NOT NULL)", db::kRegisterAccounts),
        [](db::Stmt& s) { return s.get_int64(0) != 0; });
    return any && *any;
}

bool step_register_keys(db::Connection& conn, const std::function<bool()>& waited,
                        std::chrono::milliseconds share, std::optional<std::int64_t> first) {
    if (!db::register_keys_ready(conn)) return false;
    const StepCommit commit(conn);
    return in_savepoint(conn, [&] { return step_held_lines(conn, waited, share, first); }, false);
}

}  // namespace qv::banking
