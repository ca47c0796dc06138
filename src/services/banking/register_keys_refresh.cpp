#include "services/banking/register_keys_refresh.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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
// while the account's lines are held from none in entry id, then line id
// order (read_register_range's order, whose lines of one day come in that
// order too); any other day written or emptied is summed again by finish().
class HeldLineWriter {
public:
    explicit HeldLineWriter(db::Connection& conn) : conn_(conn) {}

    // The next lines are an account's every line, written from none held.
    void begin_account() {
        fresh_ = true;
        runs_.clear();
    }
    void end_account() {
        fresh_ = false;
        runs_.clear();
    }

    // A day whose lines changed otherwise: summed again by finish().
    void touch(std::int64_t account, std::string date) { touched_.emplace(account, std::move(date)); }

    Status put(std::int64_t account, std::string_view date, std::int64_t entry, std::int64_t line, double debit,
               double credit, const RegisterLineFields& fields) {
        if (!st_) {
            // A plain insert: a line already held is removed (with its
            // full-text row) before it is written again, and a second row of
            // one line would leave its full-text row out of step.
            auto st = conn_.prepare(fmt::format(
                "INSERT INTO {} (account_id, entry_date, entry_id, line_id, debit, credit, num_key, payee_key, "
                "memo_key, category_key, search_text, day_cents, day_rest) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                "?9, ?10, ?11, ?12, ?13)",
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
            auto& run = runs_[std::string(date)];
            if (run.any && std::pair(entry, line) < std::pair(run.entry, run.line)) touch(account, std::string(date));
            run.any = true;
            run.entry = entry;
            run.line = line;
            run.sums.add(debit - credit);
            sums = run.sums;
        } else {
            touch(account, std::string(date));
        }
        const auto keys = register_line_keys(fields);
        st_->reset();
        auto b = st_->bind_all(account, date, entry, line, debit, credit, keys.num, keys.payee, keys.memo,
                               keys.category, keys.search, sums.cents, sums.rest);
        if (!b) return fail(AppError::from_sqlite(b.error()));
        if (auto done = st_->step(); !done) return fail(AppError::from_sqlite(done.error()));
        text_->reset();
        if (auto bt = text_->bind_all(line, keys.search); !bt) return fail(AppError::from_sqlite(bt.error()));
        if (auto done = text_->step(); !done) return fail(AppError::from_sqlite(done.error()));
        return {};
    }

    // Sums every touched day's lines again, in their order.
    Status finish() {
        if (touched_.empty()) return {};
        auto read = conn_.prepare(fmt::format("SELECT entry_id, line_id, debit, credit FROM {} INDEXED BY {} WHERE "
                                              "account_id = ?1 AND entry_date = ?2 ORDER BY entry_id, line_id",
                                              db::kRegisterLines, db::kRegisterByDay));
        if (!read) return fail(AppError::from_sqlite(read.error()));
        auto write = conn_.prepare(fmt::format("UPDATE {} SET day_cents = ?5, day_rest = ?6 WHERE account_id = ?1 AND "
                                               "entry_date = ?2 AND entry_id = ?3 AND line_id = ?4",
                                               db::kRegisterLines));
        if (!write) return fail(AppError::from_sqlite(write.error()));
        struct DayLine {
            std::int64_t entry, line;
            RegisterRunning sums;
        };
        std::vector<DayLine> day;
        for (const auto& [account, date] : touched_) {
            read->reset();
            if (auto b = read->bind_all(account, date); !b) return fail(AppError::from_sqlite(b.error()));
            day.clear();
            RegisterRunning sums;
            for (;;) {
                auto has = read->step();
                if (!has) return fail(AppError::from_sqlite(has.error()));
                if (!*has) break;
                sums.add(read->get_double(2) - read->get_double(3));
                day.push_back(DayLine{read->get_int64(0), read->get_int64(1), sums});
            }
            for (const auto& l : day) {
                write->reset();
                if (auto b = write->bind_all(account, date, l.entry, l.line, l.sums.cents, l.sums.rest); !b)
                    return fail(AppError::from_sqlite(b.error()));
                if (auto done = write->step(); !done) return fail(AppError::from_sqlite(done.error()));
            }
        }
        touched_.clear();
        return {};
    }

private:
    struct DayRun {
        bool any = false;
        std::int64_t entry = 0, line = 0;
        RegisterRunning sums;
    };
    db::Connection& conn_;
    std::optional<db::Stmt> st_;
    std::optional<db::Stmt> text_;
    bool fresh_ = false;
    std::map<std::string, DayRun> runs_;                      // by day, while an account is held from none
    std::set<std::pair<std::int64_t, std::string>> touched_;  // (account, day)
};

// Removes the held lines `where` picks (SQL on the held lines' columns, its
// parameters `args`) and their full-text rows, which a contentless table
// removes by the text each was written with: that text is read first.
template <class... A>
Status forget_held_lines(db::Connection& conn, std::string_view where, const A&... args) {
    if (auto r = conn.execute(fmt::format("INSERT INTO {0} ({0}, rowid, search_text) SELECT 'delete', line_id, "
                                          "search_text FROM {1} WHERE {2}",
                                          db::kRegisterText, db::kRegisterLines, where),
                              args...);
        !r)
        return fail(AppError::from_sqlite(r.error()));
    if (auto r = conn.execute(fmt::format("DELETE FROM {} WHERE {}", db::kRegisterLines, where), args...); !r)
        return fail(AppError::from_sqlite(r.error()));
    return {};
}

// The lines of account ?1 of posted entries as finished rows (the sides read
// per row, no void or cleared mark: no key reads them), with `where` further.
std::string held_rows_sql(std::string_view where) {
    return register_columns_sql(RegisterColumnChoice{false, false, true}) + std::string(kRegisterByAccountSql) +
           std::string(kRegisterJoinsSql) + "WHERE je.is_posted = 1 AND " + std::string(where);
}

// Every row of a statement on held_rows_sql, finished and written.
Status put_finished_rows(db::Stmt& st, std::int64_t account, HeldLineWriter& out) {
    for (;;) {
        auto has = st.step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return {};
        auto row = read_register_row(st);
        const std::int64_t line_id = st.get_int64(kRegisterLineIdColumn);
        // The bank account only turns a transfer's type, which no key reads.
        const auto line = finish_register_row(row, 0, 0.0);
        if (auto r = out.put(account, line.date, line.journal_entry_id, line_id, line.deposit, line.payment,
                             register_line_fields(line));
            !r)
            return r;
    }
}

// Every line of the account: through its entries' id range when they fill
// it (one walk, no lookup per line), else row by row.
Status hold_account_lines(db::Connection& conn, std::int64_t account, HeldLineWriter& out) {
    auto count = repo::register_line_count(conn, account);
    if (!count) return fail(AppError::from_sqlite(count.error()));
    auto dense = register_dense_entry_range(conn, account, *count);
    if (!dense) return fail(dense.error());
    if (*dense) {
        RegisterRangeRead read;
        read.ledger = account;
        read.range = **dense;
        read.texts = true;
        auto names = read_register_account_names(conn);
        if (!names) return fail(names.error());
        RegisterFieldTexts texts;
        Status written;
        auto done = read_register_range(conn, read, *names, [&](const RegisterPassRow& row) {
            if (!written || !row.posted) return;
            written = out.put(account, row.date, row.entry_id, row.line_id, row.debit, row.credit,
                              register_pass_fields(row, 0, texts));
        });
        if (!done) return done;
        return written;
    }
    auto st = conn.prepare(held_rows_sql("jel.account_id = ?1"));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(account); !b) return fail(AppError::from_sqlite(b.error()));
    return put_finished_rows(*st, account, out);
}

Status hold_account(db::Connection& conn, std::int64_t account, HeldLineWriter& out) {
    // Whatever rows the account had (none, unless written by hand) go first.
    if (auto r = forget_held_lines(conn, "account_id = ?1", account); !r) return r;
    out.begin_account();
    auto done = hold_account_lines(conn, account, out);
    out.end_account();
    return done;
}

// Holding more lines than this at once, and more than are held already, the
// column orders' indexes are made again after the lines (one sorted pass
// each over every held line) instead of taking each line as it comes.
constexpr std::int64_t kLinesBeforeIndexes = 1000;

// Every line of each of `accounts`.
Status hold_accounts(db::Connection& conn, const std::vector<std::int64_t>& accounts, HeldLineWriter& out) {
    std::int64_t lines = 0;
    for (const auto account : accounts) {
        auto n = repo::register_line_count(conn, account);
        if (!n) return fail(AppError::from_sqlite(n.error()));
        lines += *n;
    }
    bool indexes_after = lines > kLinesBeforeIndexes;
    if (indexes_after) {
        auto held = count_of(conn, fmt::format("SELECT COUNT(*) FROM {}", db::kRegisterLines));
        if (!held) return fail(AppError::from_sqlite(held.error()));
        indexes_after = lines > *held;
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
    auto left = conn.prepare(fmt::format("SELECT DISTINCT account_id, entry_date FROM {} WHERE entry_id IN (SELECT "
                                         "entry_id FROM {})",
                                         db::kRegisterLines, db::kRegisterStale));
    if (!left) return fail(AppError::from_sqlite(left.error()));
    for (;;) {
        auto has = left->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        out.touch(left->get_int64(0), left->get_text(1));
    }
    if (auto r = forget_held_lines(conn, fmt::format("entry_id IN (SELECT entry_id FROM {})", db::kRegisterStale));
        !r)
        return r;
    auto accounts = conn.prepare(fmt::format("SELECT DISTINCT account_id FROM journal_entry_lines WHERE "
                                             "journal_entry_id = ?1 AND +account_id IN (SELECT account_id FROM {})",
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
            if (auto r = put_finished_rows(*rows, account, out); !r) return r;
        }
    }
    return {};
}

// The refresh's writes, inside the caller's savepoint.
Status refresh_held_lines(db::Connection& conn, std::int64_t ledger) {
    HeldLineWriter out(conn);
    auto top = count_of(conn, "SELECT COALESCE(MAX(id), 0) FROM journal_entry_lines");
    if (!top) return fail(AppError::from_sqlite(top.error()));
    auto held = conn.query_all(fmt::format("SELECT account_id FROM {} ORDER BY account_id", db::kRegisterAccounts),
                               [](db::Stmt& s) { return s.get_int64(0); });
    if (!held) return fail(AppError::from_sqlite(held.error()));
    auto mark = conn.query_optional(fmt::format("SELECT MAX(through_line) FROM {}", db::kRegisterMark),
                                    [](db::Stmt& s) { return s.get_optional_int64(0); });
    if (!mark) return fail(AppError::from_sqlite(mark.error()));
    const std::optional<std::int64_t> through = mark->value_or(std::nullopt);
    const bool is_held = std::find(held->begin(), held->end(), ledger) != held->end();
    if (!held->empty()) {
        // New lines (ids only grow) make their entries stale too.
        if (through) {
            if (auto r = conn.execute(fmt::format("INSERT OR IGNORE INTO {} (entry_id) SELECT DISTINCT "
                                                  "journal_entry_id FROM journal_entry_lines WHERE id > ?1",
                                                  db::kRegisterStale),
                                      *through);
                !r)
                return fail(AppError::from_sqlite(r.error()));
        }
        auto stale = count_of(conn, fmt::format("SELECT COUNT(*) FROM {}", db::kRegisterStale));
        if (!stale) return fail(AppError::from_sqlite(stale.error()));
        bool again = !through;
        if (!again && *stale > kStaleEntriesOneByOne) {
            auto lines = count_of(conn, fmt::format("SELECT COUNT(*) FROM {}", db::kRegisterLines));
            if (!lines) return fail(AppError::from_sqlite(lines.error()));
            again = *stale * 4 > *lines;
        }
        if (again) {
            if (auto r = conn.execute(fmt::format("INSERT INTO {0} ({0}) VALUES ('delete-all')", db::kRegisterText));
                !r)
                return fail(AppError::from_sqlite(r.error()));
            if (auto r = conn.execute(fmt::format("DELETE FROM {}", db::kRegisterLines)); !r)
                return fail(AppError::from_sqlite(r.error()));
            if (auto r = hold_accounts(conn, *held, out); !r) return r;
        } else if (*stale > 0) {
            if (auto r = rehold_entries(conn, out); !r) return r;
        }
        if (auto r = conn.execute(fmt::format("DELETE FROM {}", db::kRegisterStale)); !r)
            return fail(AppError::from_sqlite(r.error()));
    }
    if (!is_held) {
        if (auto r = hold_accounts(conn, {ledger}, out); !r) return r;
        if (auto r = conn.execute(fmt::format("INSERT INTO {} (account_id) VALUES (?1)", db::kRegisterAccounts), ledger);
            !r)
            return fail(AppError::from_sqlite(r.error()));
    }
    if (auto r = out.finish(); !r) return r;
    if (through != *top) {
        if (auto r = conn.execute(fmt::format("DELETE FROM {}", db::kRegisterMark)); !r)
            return fail(AppError::from_sqlite(r.error()));
        if (auto r = conn.execute(fmt::format("INSERT INTO {} (through_line) VALUES (?1)", db::kRegisterMark), *top);
            !r)
            return fail(AppError::from_sqlite(r.error()));
    }
    return {};
}

// True when the account's lines are held, no entry is stale and no line is
// above the mark: nothing to write (so a read-only file reads the keys too).
DbResult<bool> keys_current(db::Connection& conn, std::int64_t ledger) {
    static const std::string sql = fmt::format(
        "SELECT EXISTS (SELECT 1 FROM {0} WHERE account_id = ?1) AND NOT EXISTS (SELECT 1 FROM {1}) AND "
        "COALESCE((SELECT MAX(through_line) FROM {2}) >= (SELECT COALESCE(MAX(id), 0) FROM journal_entry_lines), 0)",
        db::kRegisterAccounts, db::kRegisterStale, db::kRegisterMark);
    return conn.query_row(sql, [](db::Stmt& s) { return s.get_int64(0) != 0; }, ledger);
}

}  // namespace

bool refresh_register_keys(db::Connection& conn, std::int64_t ledger) {
    if (!db::register_keys_ready(conn)) return false;
    auto current = keys_current(conn, ledger);
    if (!current) return false;
    if (*current) return true;
    if (!conn.exec_batch("SAVEPOINT qv_register_keys")) return false;
    if (refresh_held_lines(conn, ledger)) return conn.exec_batch("RELEASE qv_register_keys").has_value();
    (void)conn.exec_batch("ROLLBACK TO qv_register_keys");
    (void)conn.exec_batch("RELEASE qv_register_keys");
    return false;
}

}  // namespace qv::banking
