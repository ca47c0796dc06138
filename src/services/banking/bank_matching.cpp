// The context of a bank transaction and the journal entries that may already
// record it.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "models/banking/bank_transaction.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_review.hpp"
#include "services/banking/bank_transactions.hpp"
#include "util/money.hpp"
#include "util/money_text.hpp"
#include "util/text_case.hpp"

namespace qv::banking {

namespace {

// One line of the bank's ledger account within the date window.
struct CandidateLine {
    std::int64_t entry_id = 0;
    std::string entry_date;
    std::optional<std::string> description;
    double debit = 0.0;
    double credit = 0.0;
    std::optional<std::string> check_number;  // the register's, the vendor payment's or the bill payment's check
};

// The entry first (driven by the date index over the 15-day window), then
// its lines through the entry index: the "+" keeps the planner off the
// account index, which on a long history holds every line of the bank.
// Nearest date first; entry and line id only break ties so the order is the
// same on every run. The check number is the one the register shows for the
// entry: its register details', its vendor payment's, or its bill payment's
// reference when that payment was by check (each read by its entry's key).
constexpr std::string_view kMatchCandidateSql =
    "SELECT je.id, je.entry_date, je.description, jel.debit_amount, jel.credit_amount, "
    "COALESCE((SELECT d.check_number FROM bank_register_details d WHERE d.journal_entry_id = je.id), "
    "CASE je.source_type WHEN 'vendor_payment' THEN (SELECT vp.check_number FROM vendor_payments vp "
    "WHERE vp.journal_entry_id = je.id ORDER BY vp.rowid LIMIT 1) "
    "WHEN 'bill_payment' THEN (SELECT bp.reference_number FROM bill_payments bp WHERE bp.id = je.source_id "
    "AND LOWER(bp.payment_method) = 'check') END) "
    "FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id "
    "WHERE je.entry_date BETWEEN date(?1, '-7 days') AND date(?1, '+7 days') AND +jel.account_id = ?2 AND "
    QV_SQL_ENTRY_POSTED(je) " ORDER BY ABS(julianday(je.entry_date) - julianday(?1)), je.id, jel.id";

// The entries some transaction of the bank account is matched to, read once
// through the account index (bank_transactions has no index on the match).
constexpr std::string_view kAccountMatchedEntriesSql =
    "SELECT matched_journal_entry_id FROM bank_transactions WHERE bank_account_id = ?1 "
    "AND matched_journal_entry_id IS NOT NULL";

// The value of a check number written as digits, leading zeros and an
// optional "#" aside ("#001001" and "1001" are the same check); none for a
// text that is not a number of at most 18 digits.
std::optional<std::uint64_t> check_value(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '#')) text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// The check number of a bank line: its own field, or else the number after
// "check" in its description ("CHECK 1001", "Check #1001", "CHK 1001").
std::optional<std::uint64_t> bank_check_value(const models::BankTransaction& txn, const std::string& lowered_text) {
    if (txn.check_number) return check_value(*txn.check_number);
    for (std::string_view word : {"check", "chk"}) {
        const std::size_t at = lowered_text.find(word);
        if (at == std::string::npos) continue;
        std::size_t i = at + word.size();
        while (i < lowered_text.size() && (lowered_text[i] == ' ' || lowered_text[i] == '#' || lowered_text[i] == '.'))
            ++i;
        std::size_t end = i;
        while (end < lowered_text.size() && lowered_text[end] >= '0' && lowered_text[end] <= '9') ++end;
        if (end > i) return check_value(std::string_view(lowered_text).substr(i, end - i));
    }
    return std::nullopt;
}

// Scores one line against the transaction; none below the 0.3 threshold or
// on the other side of the money. A check number both sides carry is the
// strongest sign after the amount: it adds 0.3 (reason "Same check number").
std::optional<models::TransactionMatch> score_candidate(const models::BankTransaction& txn,
                                                        const std::string& lowered_bank_text,
                                                        std::optional<std::uint64_t> bank_check,
                                                        const CandidateLine& line) {
    const double entry_amount = txn.amount > 0 ? line.debit : line.credit;
    if (entry_amount == 0) return std::nullopt;
    models::TransactionMatch m;
    m.bank_transaction_id = *txn.id;
    m.journal_entry_id = line.entry_id;
    m.amount = round_cents(line.debit - line.credit);
    const double a = std::fabs(txn.amount);
    const double d = std::fabs(entry_amount - a);
    double score = 0.0;
    if (d < 0.01) {
        m.match_reasons.emplace_back("Exact amount match");
        score = 0.5;
    } else if (d / a < 0.05) {
        m.match_reasons.emplace_back("Similar amount (within 5%)");
        score = 0.2;
    }
    if (line.entry_date == txn.transaction_date) {
        m.match_reasons.emplace_back("Same date");
        score += 0.3;
    } else {
        m.match_reasons.emplace_back("Close date");
        score += 0.1;
    }
    if (line.description) {
        const std::string entry_text = util::to_lower_utf8(*line.description);
        if (entry_text.find(lowered_bank_text) != std::string::npos ||
            lowered_bank_text.find(entry_text) != std::string::npos) {
            m.match_reasons.emplace_back("Description match");
            score += 0.2;
        }
    }
    if (bank_check && line.check_number && check_value(*line.check_number) == bank_check) {
        m.match_reasons.emplace_back("Same check number");
        score += 0.3;
    }
    if (score < 0.3) return std::nullopt;
    m.confidence_score = std::min(score, 1.0);
    return m;
}

}  // namespace

Result<TransactionContext> load_bank_transaction_context(db::Database& db, std::int64_t bank_transaction_id) {
    auto g = db::lock_connection(db);
    auto r = g->query_row(
        "SELECT bt.bank_account_id, ba.ledger_account_id, bt.transaction_date, bt.description, bt.amount, "
        "bt.reconciliation_status FROM bank_transactions bt JOIN bank_accounts ba ON ba.id = bt.bank_account_id "
        "WHERE bt.id = ?1",
        [](db::Stmt& st) -> DbResult<TransactionContext> {
            rows::RowReader r(st);
            TransactionContext c;
            c.bank_account_id = r.integer(0);
            c.ledger_account_id = r.integer(1);
            c.transaction_date = r.text(2);
            c.description = r.text(3);
            c.amount = r.real(4);
            c.reconciliation_status = r.text(5);
            return r.finish(std::move(c));
        },
        bank_transaction_id);
    if (!r) return fail(AppError::not_found("bank transaction " + std::to_string(bank_transaction_id) + " not found"));
    return std::move(*r);
}

Result<std::vector<models::TransactionMatch>> find_match_candidates(db::Database& db, std::int64_t bank_transaction_id) {
    auto txn = load_bank_transaction(db, bank_transaction_id);
    if (!txn) return fail(txn.error());
    auto g = db::lock_connection(db);
    auto ledger = g->query_row("SELECT ledger_account_id FROM bank_accounts WHERE id = ?1",
                               [](db::Stmt& st) { return rows::read_integer(st, 0); }, txn->bank_account_id);
    if (!ledger) return fail(AppError::from_sqlite(ledger.error()));
    auto lines = g->query_all(
        kMatchCandidateSql,
        [](db::Stmt& st) -> DbResult<CandidateLine> {
            rows::RowReader r(st);
            CandidateLine l;
            l.entry_id = r.integer(0);
            l.entry_date = r.text(1);
            l.description = r.opt_text(2);
            l.debit = r.real(3);
            l.credit = r.real(4);
            l.check_number = r.opt_text(5);
            return r.finish(std::move(l));
        },
        txn->transaction_date, *ledger);
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    if (lines->empty()) return std::vector<models::TransactionMatch>{};
    auto matched = g->query_all(kAccountMatchedEntriesSql, [](db::Stmt& st) { return rows::read_integer(st, 0); },
                                txn->bank_account_id);
    if (!matched) return fail(AppError::from_sqlite(matched.error()));
    const std::unordered_set<std::int64_t> taken(matched->begin(), matched->end());

    const std::string bank_text = util::to_lower_utf8(txn->description);
    const std::optional<std::uint64_t> bank_check = bank_check_value(*txn, bank_text);
    std::vector<models::TransactionMatch> out;
    for (const CandidateLine& line : *lines) {
        if (taken.contains(line.entry_id)) continue;
        if (auto m = score_candidate(*txn, bank_text, bank_check, line)) out.push_back(std::move(*m));
    }
    std::stable_sort(out.begin(), out.end(), [](const models::TransactionMatch& a, const models::TransactionMatch& b) {
        return a.confidence_score > b.confidence_score;
    });
    if (out.size() > 10) out.resize(10);
    return out;
}

namespace {

// The refusal of a line matched to an entry of another amount, or none when
// the entry moves the line's own amount through the bank.
Status same_amount_through_bank(db::Connection& c, const TransactionContext& txn, std::int64_t entry_id) {
    struct Moved {
        std::string number;
        bool posted = false;
        int lines = 0;
        double amount = 0.0;
    };
    auto moved = c.query_optional(
        "SELECT je.entry_number, " QV_SQL_ENTRY_POSTED(je) ", "
        "(SELECT COUNT(*) FROM journal_entry_lines l WHERE l.journal_entry_id = je.id AND l.account_id = ?2), "
        "(SELECT COALESCE(SUM(l.debit_amount - l.credit_amount), 0) FROM journal_entry_lines l "
        "WHERE l.journal_entry_id = je.id AND l.account_id = ?2) FROM journal_entries je WHERE je.id = ?1",
        [](db::Stmt& st) -> DbResult<Moved> {
            rows::RowReader r(st);
            Moved m{r.text(0), r.integer(1) == 1, static_cast<int>(r.integer(2)), r.real(3)};
            return r.finish(std::move(m));
        },
        entry_id, txn.ledger_account_id);
    if (!moved) return fail(AppError::from_sqlite(moved.error()));
    if (!*moved) return fail(AppError::validation("That journal entry no longer exists. Search again for a match."));
    const Moved& m = **moved;
    if (!m.posted)
        return fail(AppError::validation("Entry " + m.number +
                                         " is a draft and is not on the books: post it before matching a bank line to it."));
    if (m.lines == 0)
        return fail(AppError::validation("Entry " + m.number +
                                         " moves no money through this bank account, so no bank line of it matches it."));
    const double line = round_cents(txn.amount);
    const double entry = round_cents(m.amount);
    if (std::fabs(line - entry) < 0.005) return {};
    const util::CurrencyForm form = util::builtin_currency_form("");
    return fail(AppError::validation(
        "The bank line is " + util::format_money(form, line) + " and entry " + m.number + " moves " +
        util::format_money(form, entry) + " through this account: they differ by " +
        util::format_money(form, std::fabs(round_cents(line - entry))) +
        ", and a bank line is matched only to an entry of its own amount. Categorize the line instead, or correct "
        "the entry (or record what makes up the difference) first."));
}

}  // namespace

Status match_bank_transaction_checked(db::Database& db, std::int64_t bank_transaction_id, std::int64_t journal_entry_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto txn = load_bank_transaction_context(db, bank_transaction_id);
        if (!txn) return fail(txn.error());
        if (auto open = check_review_step(c, bank_transaction_id, ReviewStep::Match, journal_entry_id); !open) return open;
        if (auto same = same_amount_through_bank(c, *txn, journal_entry_id); !same) return same;
        return match_bank_transaction_row(db, bank_transaction_id, journal_entry_id);
    });
}

Status reconcile_bank_transaction_checked(db::Database& db, std::int64_t bank_transaction_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto txn = load_bank_transaction_context(db, bank_transaction_id);
        if (!txn) return fail(txn.error());
        if (auto open = check_review_step(c, bank_transaction_id, ReviewStep::Reconcile); !open) return open;
        auto matched = c.query_row("SELECT matched_journal_entry_id FROM bank_transactions WHERE id = ?1",
                                   [](db::Stmt& st) { return st.get_optional_int64(0); }, bank_transaction_id);
        if (!matched) return fail(AppError::from_sqlite(matched.error()));
        if (*matched)
            if (auto same = same_amount_through_bank(c, *txn, **matched); !same) return same;
        return mark_bank_transaction_reconciled(db, bank_transaction_id);
    });
}

Status exclude_bank_transaction_checked(db::Database& db, std::int64_t bank_transaction_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto open = check_review_step(c, bank_transaction_id, ReviewStep::Exclude); !open) return open;
        return exclude_bank_transaction_row(db, bank_transaction_id);
    });
}

}  // namespace qv::banking
