// The context of a bank transaction and the journal entries that may already
// record it.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "db/connection.hpp"
#include "models/banking/bank_transaction.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_transactions.hpp"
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
};

// The entry first (driven by the date index over the 15-day window), then
// its lines through the entry index: the "+" keeps the planner off the
// account index, which on a long history holds every line of the bank.
// Nearest date first; entry and line id only break ties so the order is the
// same on every run.
constexpr std::string_view kMatchCandidateSql =
    "SELECT je.id, je.entry_date, je.description, jel.debit_amount, jel.credit_amount "
    "FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id "
    "WHERE je.entry_date BETWEEN date(?1, '-7 days') AND date(?1, '+7 days') AND +jel.account_id = ?2 "
    "ORDER BY ABS(julianday(je.entry_date) - julianday(?1)), je.id, jel.id";

// The entries some transaction of the bank account is matched to, read once
// through the account index (bank_transactions has no index on the match).
constexpr std::string_view kAccountMatchedEntriesSql =
    "SELECT matched_journal_entry_id FROM bank_transactions WHERE bank_account_id = ?1 "
    "AND matched_journal_entry_id IS NOT NULL";

// Scores one line against the transaction; none below the 0.3 threshold or
// on the other side of the money.
std::optional<models::TransactionMatch> score_candidate(const models::BankTransaction& txn,
                                                        const std::string& lowered_bank_text,
                                                        const CandidateLine& line) {
    const double entry_amount = txn.amount > 0 ? line.debit : line.credit;
    if (entry_amount == 0) return std::nullopt;
    models::TransactionMatch m;
    m.bank_transaction_id = *txn.id;
    m.journal_entry_id = line.entry_id;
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
    std::vector<models::TransactionMatch> out;
    for (const CandidateLine& line : *lines) {
        if (taken.contains(line.entry_id)) continue;
        if (auto m = score_candidate(*txn, bank_text, line)) out.push_back(std::move(*m));
    }
    std::stable_sort(out.begin(), out.end(), [](const models::TransactionMatch& a, const models::TransactionMatch& b) {
        return a.confidence_score > b.confidence_score;
    });
    if (out.size() > 10) out.resize(10);
    return out;
}

}  // namespace qv::banking
