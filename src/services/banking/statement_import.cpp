#include "services/banking/statement_import.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "db/connection.hpp"
#include "db/page_cache.hpp"
#include "db/paused_sets.hpp"
#include "db/plain_refusals.hpp"
#include "models/banking/bank_import.hpp"
#include "models/banking/bank_transaction.hpp"
#include "services/audit/batch_audit.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/banking/bank_rule_fit.hpp"
#include "services/banking/bank_rules.hpp"
#include "services/banking/statement_files.hpp"
#include "util/amount_limit.hpp"
#include "util/money.hpp"
#include "util/text_case.hpp"
#include "util/uuid.hpp"

namespace qv::banking {

namespace {

// The unary "+" keeps the planner off the account index: the bank's id, or
// the date, narrows far better than the account on a long history.
constexpr std::string_view kDuplicateByIdSql =
    "SELECT 1 FROM bank_transactions WHERE +bank_account_id = ?1 AND transaction_id = ?2";
// Every bank id the account holds.
constexpr std::string_view kStoredBankIdsSql =
    "SELECT transaction_id FROM bank_transactions WHERE bank_account_id = ?1 AND transaction_id IS NOT NULL";
// How many rows like this one (same date, amount and exact description) the
// account holds.
constexpr std::string_view kLikeRowsStoredSql =
    "SELECT COUNT(*) FROM bank_transactions WHERE +bank_account_id = ?1 AND transaction_date = ?2 AND amount = ?3 "
    "AND description = ?4";
// The page cache of an import's run (KiB): everything it changes stays in
// memory until its commit. A 50,000-line statement changes about 60 MiB of
// pages (its lines, their indexes, their audit rows and postings); in the
// company's own cache the rest would be written to the log mid-transaction
// and read back.
constexpr std::int64_t kStatementImportCacheKib = 2 * db::kBulkRunCacheKib;

// A read that found nothing of a statement: no transaction, no line it had
// to skip, no account, institution or period, no CSV header.
bool nothing_of_a_statement(const models::ParsedStatement& s) {
    return s.transactions.empty() && s.skipped.empty() && !s.account_id && !s.account_type && !s.institution_name &&
           !s.start_date && !s.end_date && s.columns.empty();
}

// A file that reads well and lists no transaction: an OFX reply naming the
// bank's accounts (ACCTINFORS), or a statement of a period without any.
std::string no_transactions_refusal(std::string_view content, const models::ParsedStatement& s) {
    if (content.find("<ACCTINFORS>") != std::string_view::npos || content.find("<ACCTINFOTRNRS>") != std::string_view::npos)
        return "This file is the bank's list of accounts (an account-information reply), not a statement: it holds no "
               "transactions, so there is nothing to import. Download the account's statement of transactions and "
               "upload that.";
    std::string period;
    if (s.start_date && s.end_date) period = " for " + *s.start_date + " to " + *s.end_date;
    return "This statement holds no transactions" + period +
           ", so there is nothing to import. Download a statement of a period with transactions and upload that.";
}

// Every transaction can be stored as a real day and an exact amount.
Status check_import_list(const std::vector<models::ParsedTransaction>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& t = list[i];
        const bool real_day = is_real_statement_day(t.date);
        if (real_day && amount_within_limit(t.amount)) continue;
        const std::string head =
            "Transaction " + std::to_string(i + 1) + " (" + t.date + ", \"" + t.description + "\") has ";
        const char* what = real_day ? "an amount that can't be stored" : "a date that isn't a real day";
        return fail(AppError::validation(head + what + ". Nothing was imported."));
    }
    return {};
}

// The import key of a line without a bank id: its date, amount and exact
// description, and which of the list's like lines it is (1 for the first).
// The first keeps the key of earlier versions (a like row stored); the n-th
// is stored when the account holds fewer than n like rows, so two like
// charges of one file are both kept and the same file imported again adds
// nothing.
using StatementLineKey = std::tuple<std::string, double, std::string>;

// The statements of one import, compiled once and bound again for each line.
struct StatementLineStatements {
    db::Stmt by_id, like_rows;
};

DbResult<StatementLineStatements> prepare_line_statements(db::Connection& c) {
    StatementLineStatements out;
    for (auto [sql, st] : {std::pair{kDuplicateByIdSql, &out.by_id}, std::pair{kLikeRowsStoredSql, &out.like_rows}}) {
        auto p = c.prepare(sql);
        if (!p) return std::unexpected(p.error());
        *st = std::move(*p);
    }
    return out;
}

// The bank ids the account holds, read in one pass when the list has at least
// as many lines with one as the account has rows (else each line's id is
// looked up alone: a long history is not read for a short statement). Ids
// stored during the import are added as they go in.
struct StoredBankIds {
    bool read = false;
    std::unordered_set<std::string> ids;
};

DbResult<StoredBankIds> read_stored_bank_ids(db::Connection& c, std::int64_t bank_account_id,
                                             const std::vector<models::ParsedTransaction>& transactions) {
    StoredBankIds out;
    const auto with_id = static_cast<std::int64_t>(
        std::count_if(transactions.begin(), transactions.end(), [](const auto& t) { return t.transaction_id.has_value(); }));
    if (with_id == 0) return out;
    auto rows = c.query_row("SELECT COUNT(*) FROM bank_transactions WHERE bank_account_id = ?1",
                            [](db::Stmt& st) { return st.get_int64(0); }, bank_account_id);
    if (!rows) return std::unexpected(rows.error());
    if (*rows > with_id) return out;
    auto st = c.prepare(kStoredBankIdsSql);
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind_all(bank_account_id); !b) return std::unexpected(b.error());
    for (;;) {
        auto row = st->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        out.ids.emplace(st->text_view(0));
    }
    out.read = true;
    return out;
}

// True when the account holds the line already: a row of its bank id, or at
// least `occurrence` rows like it.
DbResult<bool> statement_line_stored(StatementLineStatements& sts, const StoredBankIds& stored_ids,
                                     std::int64_t bank_account_id, const models::ParsedTransaction& t,
                                     std::int64_t occurrence) {
    if (t.transaction_id && stored_ids.read) return stored_ids.ids.contains(*t.transaction_id);
    db::Stmt& st = t.transaction_id ? sts.by_id : sts.like_rows;
    st.reset();
    auto bound = t.transaction_id ? st.bind_all_borrowed(bank_account_id, *t.transaction_id)
                                  : st.bind_all_borrowed(bank_account_id, t.date, t.amount, t.description);
    if (!bound) return std::unexpected(bound.error());
    auto row = st.step();
    if (!row) return std::unexpected(row.error());
    const bool stored = t.transaction_id ? *row : *row && st.get_int64(0) >= occurrence;
    st.reset();
    return stored;
}

// Lines go in by INSERTs of up to this many rows: a statement that may fail
// half way keeps a copy of each page it changes before its first change, so
// one statement per line copies the same pages of the table and its seven
// indexes once per line; one per group copies them once per group.
constexpr std::size_t kImportLinesPerInsert = 64;

// The INSERT of `rows` lines, 12 parameters a line (the description twice,
// as the original description too), each new and waiting for review.
std::string imported_rows_insert_sql(std::size_t rows) {
    std::string sql =
        "INSERT INTO bank_transactions (bank_account_id, transaction_id, transaction_date, description, "
        "original_description, amount, transaction_type, check_number, memo, reconciliation_status, import_batch_id, "
        "bank_rule_id, row_version) VALUES ";
    for (std::size_t k = 0; k < rows; ++k)
        sql += std::string(k ? ", " : "") + "(?, ?, ?, ?, ?, ?, ?, ?, ?, 'unreconciled', ?, ?, ?)";
    return sql;
}

// The lines an import has checked and not stored yet, stored a group at a
// time. The rows of one INSERT take consecutive ids in their order (the
// table's ids are AUTOINCREMENT, and nothing else writes it inside the
// import's transaction), so each line's id is known from the last one's.
class PendingImportLines {
public:
    PendingImportLines(db::Connection& c, std::int64_t bank_account_id, const std::string& batch_id)
        : c_(c), bank_account_id_(bank_account_id), batch_id_(batch_id) {}

    bool empty() const { return lines_.empty(); }
    bool full() const { return lines_.size() >= kImportLinesPerInsert; }
    void add(const models::ParsedTransaction& t, const models::BankRule* fit) { lines_.push_back({&t, fit}); }

    // Stores the lines waiting, in their order, noting each one's rule in
    // `fits` when `rules` (a rules pass follows).
    Status store(bool rules, StoredRuleFits& fits) {
        if (lines_.empty()) return {};
        db::Stmt& made = made_[lines_.size()];
        if (!made) {
            auto p = c_.prepare(imported_rows_insert_sql(lines_.size()));
            if (!p) return fail(AppError::from_sqlite(p.error()));
            made = std::move(*p);
        }
        db::Stmt* st = &made;
        st->reset();
        int i = 0;
        DbResult<void> b;
        const auto text = [&](std::string_view v) {
            if (b) b = st->bind_borrowed(++i, v);
        };
        const auto opt_text = [&](const std::optional<std::string>& v) {
            if (!b) return;
            b = v ? st->bind_borrowed(++i, *v) : st->bind(++i, nullptr);
        };
        for (const auto& [t, fit] : lines_) {
            if (b) b = st->bind(++i, bank_account_id_);
            opt_text(t->transaction_id);
            text(t->date);
            text(t->description);
            text(t->description);
            if (b) b = st->bind(++i, t->amount);
            opt_text(t->transaction_type);
            opt_text(t->check_number);
            opt_text(t->memo);
            text(batch_id_);
            // The line's rule when the import's rules pass follows, with the
            // row version the pass's write of it would leave (else NULL and
            // 0, as stored alone).
            if (b) b = fit ? st->bind(++i, *fit->id) : st->bind(++i, nullptr);
            if (b) b = st->bind(++i, static_cast<std::int64_t>(fit ? 1 : 0));
        }
        if (!b) return fail(AppError::from_sqlite(b.error()));
        auto ran = st->run();
        st->reset();
        if (!ran) return fail(AppError::from_sqlite(ran.error()));
        if (rules) {
            std::int64_t id = c_.last_insert_rowid() - static_cast<std::int64_t>(lines_.size());
            for (const auto& [t, fit] : lines_) {
                fits.lines.emplace_back(++id, fit);
                if (fit && fit->auto_post) fits.postings.push_back({id, t->description, t->amount, t->date});
            }
        }
        lines_.clear();
        return {};
    }

private:
    struct Line {
        const models::ParsedTransaction* t;
        const models::BankRule* fit;
    };
    db::Connection& c_;
    std::int64_t bank_account_id_;
    const std::string& batch_id_;
    std::vector<Line> lines_;
    std::map<std::size_t, db::Stmt> made_;  // the INSERT of so many lines, once made
};

// Stores the lines the account does not hold yet, inside the caller's
// transaction, counting them in `out`, then the account's time of the last
// import. With `rules` (a rules pass follows in the same transaction) each
// line is stored with the rule the pass would give it, noted in `fits`.
// Lines wait in groups (PendingImportLines); a line's check reads the store
// only with every earlier line stored or known: bank ids of the list stored
// so far are kept, and a line without one (whose like rows may be earlier
// lines of the list, with a bank id or not) is checked once the group before
// it is stored.
Status store_statement_lines(db::Connection& c, std::int64_t bank_account_id,
                             const std::vector<models::ParsedTransaction>& transactions,
                             models::BankImportResult& out, const ActiveRules* rules, StoredRuleFits& fits) {
    if (auto r = db::require_row(c, "bank_accounts", bank_account_id, "Bank account"); !r) return r;
    auto sts = prepare_line_statements(c);
    if (!sts) return fail(AppError::from_sqlite(sts.error()));
    auto stored_ids = read_stored_bank_ids(c, bank_account_id, transactions);
    if (!stored_ids) return fail(AppError::from_sqlite(stored_ids.error()));
    // The lines go in after every line the account holds (ids only grow
    // inside the transaction), so the rules pass reads only those before.
    fits.newest_of_account = true;
    std::map<StatementLineKey, std::int64_t> seen;  // like lines of the list so far
    std::unordered_set<std::string_view> added_ids;  // bank ids of the lines taken, when not read whole
    PendingImportLines pending(c, bank_account_id, out.batch_id);
    for (const auto& t : transactions) {
        const std::int64_t occurrence = t.transaction_id ? 1 : ++seen[StatementLineKey{t.date, t.amount, t.description}];
        if (!t.transaction_id)
            if (auto r = pending.store(rules != nullptr, fits); !r) return r;
        const bool taken_already = t.transaction_id && !stored_ids->read && added_ids.contains(*t.transaction_id);
        auto dup = taken_already ? DbResult<bool>(true)
                                 : statement_line_stored(*sts, *stored_ids, bank_account_id, t, occurrence);
        if (!dup) return fail(AppError::from_sqlite(dup.error()));
        if (*dup) {
            ++out.duplicates_skipped;
            continue;
        }
        const models::BankRule* fit =
            rules ? rules->first_fit(bank_account_id, util::to_lower_utf8(t.description), t.amount) : nullptr;
        pending.add(t, fit);
        if (pending.full())
            if (auto r = pending.store(rules != nullptr, fits); !r) return r;
        if (t.transaction_id) {
            if (stored_ids->read) stored_ids->ids.insert(*t.transaction_id);
            else added_ids.insert(*t.transaction_id);
        }
        ++out.imported;
    }
    if (auto r = pending.store(rules != nullptr, fits); !r) return r;
    // A failure here leaves the stored rows standing: the time of the last
    // import is a convenience.
    (void)c.execute("UPDATE bank_accounts SET last_synced_at = datetime('now'), updated_at = datetime('now') "
                    "WHERE id = ?1",
                    bank_account_id);
    return {};
}

// The rules pass over the account inside the import's open transaction, the
// derived sets put off to its end. A failure is the pass's (the caller rolls
// the transaction back).
Result<models::BankRuleApplyResult> rules_pass_joined(db::Database& db, db::Connection& c,
                                                      std::int64_t bank_account_id, const ActiveRules& rules,
                                                      const StoredRuleFits& fits) {
    db::PausedDerivedSets paused = db::pause_derived_sets(c, false);
    auto pass = apply_bank_rules_to_transactions(db, bank_account_id, rules, fits);
    if (!pass) return pass;
    if (auto r = db::resume_derived_sets(c, paused); !r) return fail(AppError::from_sqlite(r.error()));
    return pass;
}

}  // namespace

Result<models::ParsedStatement> read_bank_statement_file(std::string_view content, std::string_view filename,
                                                         const models::StatementColumnPicks& picks) {
    StatementReadResult r = parse_bank_statement(content, filename, picks);
    if (!r.ok()) return fail(AppError::validation(std::move(r.error)));
    if (nothing_of_a_statement(r.statement))
        return fail(AppError::validation("This file isn't a bank statement the program can read (OFX, QFX or CSV)."));
    if (r.statement.transactions.empty() && r.statement.skipped.empty())
        return fail(AppError::validation(no_transactions_refusal(content, r.statement)));
    return std::move(r.statement);
}

Result<models::BankImportResult> import_statement_transactions(db::Database& db, std::int64_t bank_account_id,
                                                               std::vector<models::ParsedTransaction> transactions) {
    if (auto r = check_import_list(transactions); !r) return fail(r.error());
    // Stored, compared with what is stored and matched in cents.
    for (auto& t : transactions) t.amount = round_cents(t.amount);
    models::BankImportResult out;
    out.total_transactions = static_cast<std::int64_t>(transactions.size());
    out.batch_id = new_uuid_v4();
    // The statement's lines and what the bank rules make of them, one
    // transaction logged in one pass per table before its commit: the rows
    // the import makes are logged once, as the pass leaves them. Each line
    // goes in with the rule that fits it (the pass does not write it again).
    // A pass that stops, or a store with the rules that fails, takes the
    // transaction back, and the lines are stored again alone.
    const db::RunPageCache cache(db, kStatementImportCacheKib);
    ledger::BatchAudit audit(db, ledger::kSourceStatementImport, ledger::kImportedRecordTables);
    if (!audit.ok()) return fail(audit.ok().error());
    // Inside a transaction the caller holds, which this cannot take back, a
    // pass that stops fails the import (the caller rolls back).
    const bool own = db::lock_connection(db)->autocommit();
    std::optional<AppError> pass_stopped;
    auto store = [&](bool with_rules) {
        out.imported = out.duplicates_skipped = 0;
        return db::with_transaction(db, [&](db::Connection& c) -> Status {
            return audit.logged(c, [&]() -> Status {
                std::optional<ActiveRules> rules;
                if (with_rules) {
                    auto read = ActiveRules::load(db);
                    if (!read) {
                        pass_stopped = read.error();
                        return fail(read.error());
                    }
                    rules = std::move(*read);
                }
                StoredRuleFits fits;
                if (auto r = store_statement_lines(c, bank_account_id, transactions, out, rules ? &*rules : nullptr, fits);
                    !r) {
                    // The lines went in with their rules, so the failure may
                    // be the rules' own: they are stored again alone.
                    if (with_rules) pass_stopped = r.error();
                    return r;
                }
                if (!with_rules) return {};
                auto pass = rules_pass_joined(db, c, bank_account_id, *rules, fits);
                if (!pass) {
                    pass_stopped = pass.error();
                    return fail(pass.error());
                }
                out.rules = std::move(*pass);
                return {};
            });
        });
    };
    auto stored = store(true);
    if (!stored && pass_stopped && own) {
        out.rules = {};
        out.rules.failed.push_back("Bank rules stopped: " + format_app_error(*pass_stopped));
        stored = store(false);
    }
    if (!stored) return fail(stored.error());
    return out;
}

}  // namespace qv::banking
