// The bank rules pass over the transactions waiting for review.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/paused_sets.hpp"
#include "db/run_sync.hpp"
#include "models/banking/bank_rule.hpp"
#include "models/banking/bank_transaction.hpp"
#include "repositories/banking/bank_transaction_rows.hpp"
#include "services/audit/batch_audit.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_rule_fit.hpp"
#include "services/banking/bank_rules.hpp"
#include "util/text_case.hpp"

namespace qv::banking {

namespace {

// How long one database transaction of the pass may go on writing: other
// writers wait at most about this long.
constexpr std::chrono::milliseconds kRulePassChunkBudget{300};

// The line's entry in `stored`, or nullptr.
const std::pair<std::int64_t, const models::BankRule*>* stored_fit(const StoredRuleFits& stored, std::int64_t id) {
    const auto& lines = stored.lines;
    const auto at = std::lower_bound(lines.begin(), lines.end(), id,
                                     [](const auto& line, std::int64_t wanted) { return line.first < wanted; });
    return at != lines.end() && at->first == id ? &*at : nullptr;
}

// The stored lines into the pass's candidates, read before them by date then
// id: a line without a rule is left out, one whose rule only suggests is
// counted in `out`, and the auto-posting ones join the candidates, which are
// put back in date then id order (the order the store would give: dates
// compared as bytes).
void add_stored_candidates(std::vector<repo::RuleCandidate>& candidates, std::int64_t bank_account_id,
                           const StoredRuleFits& stored, models::BankRuleApplyResult& out) {
    for (const auto& [id, rule] : stored.lines)
        if (rule && !rule->auto_post) ++out.suggested;
    if (stored.postings.empty()) return;
    const std::size_t before = candidates.size();
    for (const auto& p : stored.postings) candidates.emplace_back(p.id, bank_account_id, p.description, p.amount, p.date);
    const auto by_date_then_id = [](const repo::RuleCandidate& a, const repo::RuleCandidate& b) {
        const int dates = std::get<4>(a).compare(std::get<4>(b));
        return dates != 0 ? dates < 0 : std::get<0>(a) < std::get<0>(b);
    };
    const auto added = candidates.begin() + static_cast<std::ptrdiff_t>(before);
    std::sort(added, candidates.end(), by_date_then_id);
    std::inplace_merge(candidates.begin(), added, candidates.end(), by_date_then_id);
}

// The request an auto-posting rule makes; its payee only when it names
// neither a vendor nor a customer.
models::CategorizeTransactionRequest rule_request(const models::BankRule& rule, std::int64_t transaction_id) {
    models::CategorizeTransactionRequest req;
    req.bank_transaction_id = transaction_id;
    req.category_account_id = rule.category_account_id;
    req.customer_id = rule.customer_id;
    req.vendor_id = rule.vendor_id;
    req.memo = rule.memo;
    req.class_id = rule.class_id;
    if (!rule.vendor_id && !rule.customer_id) req.payee = rule.payee;
    return req;
}

// The rules one chunk found, written when it ends, one statement for all its
// lines: each line's rule (whether its posting went through or was refused)
// and each auto-posting rule's count of postings made.
class StagedRuleFits {
public:
    void fit(std::int64_t line_id, std::int64_t rule_id) { lines_.emplace_back(line_id, rule_id); }
    void posted(std::int64_t rule_id) { ++posts_[rule_id]; }

    // Writes what was staged and forgets it, inside the chunk's transaction;
    // a failed write is the chunk's failure.
    DbResult<void> write(db::Connection& c) {
        auto done = write_staged(c);
        lines_.clear();
        posts_.clear();
        return done;
    }

private:
    DbResult<void> write_staged(db::Connection& c) {
        if (!lines_.empty()) {
            if (auto r = c.exec_batch("CREATE TEMP TABLE IF NOT EXISTS qv_rule_fits (line_id INTEGER PRIMARY KEY, "
                                      "rule_id INTEGER NOT NULL); DELETE FROM temp.qv_rule_fits");
                !r)
                return r;
            {
                auto st = c.prepare("INSERT INTO temp.qv_rule_fits (line_id, rule_id) VALUES (?1, ?2)");
                if (!st) return std::unexpected(st.error());
                for (const auto& [line, rule] : lines_) {
                    st->reset();
                    if (auto b = st->bind_all(line, rule); !b) return b;
                    if (auto r = st->run(); !r) return std::unexpected(r.error());
                }
            }
            if (auto r = c.execute("UPDATE bank_transactions SET bank_rule_id = f.rule_id FROM temp.qv_rule_fits AS f "
                                   "WHERE bank_transactions.id = f.line_id");
                !r)
                return std::unexpected(r.error());
            if (auto r = c.exec_batch("DELETE FROM temp.qv_rule_fits"); !r) return r;
        }
        for (const auto& [rule, count] : posts_)
            if (auto r = c.execute("UPDATE bank_rules SET times_applied = times_applied + ?2 WHERE id = ?1", rule,
                                   count);
                !r)
                return std::unexpected(r.error());
        return {};
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> lines_;
    std::map<std::int64_t, std::int64_t> posts_;
};

}  // namespace

Result<models::BankRuleApplyResult> apply_bank_rules_to_transactions(db::Database& db,
                                                                     std::optional<std::int64_t> bank_account_id,
                                                                     ledger::BatchAudit* audit) {
    auto rules = ActiveRules::load(db);
    if (!rules) return fail(rules.error());
    return apply_bank_rules_to_transactions(db, bank_account_id, *rules, StoredRuleFits{}, audit);
}

Result<models::BankRuleApplyResult> apply_bank_rules_to_transactions(db::Database& db,
                                                                     std::optional<std::int64_t> bank_account_id,
                                                                     const ActiveRules& rules,
                                                                     const StoredRuleFits& stored,
                                                                     ledger::BatchAudit* audit) {
    models::BankRuleApplyResult out;
    if (rules.empty()) return out;

    // Lines an import has just stored are taken as it stored them: only the
    // account's lines before them are read.
    const bool only_before = bank_account_id && stored.newest_of_account && !stored.lines.empty();
    DbResult<std::vector<repo::RuleCandidate>> candidates = [&] {
        auto g = db::lock_connection(db);
        auto st = g->prepare(only_before       ? repo::kAccountRuleCandidateBeforeSelect
                             : bank_account_id ? repo::kAccountRuleCandidateSelect
                                               : repo::kRuleCandidateSelect);
        if (!st) return DbResult<std::vector<repo::RuleCandidate>>(std::unexpected(st.error()));
        auto b = only_before ? st->bind_all(*bank_account_id, stored.lines.front().first) : st->bind_all(bank_account_id);
        if (!b) return DbResult<std::vector<repo::RuleCandidate>>(std::unexpected(b.error()));
        return repo::read_rule_candidate_transaction_rows(*st);
    }();
    if (!candidates) return fail(AppError::from_sqlite(candidates.error()));
    if (only_before) add_stored_candidates(*candidates, *bank_account_id, stored, out);

    // The writes go in chunks of kRulePassChunkBudget, each one database
    // transaction (a commit per row would cost a disk flush each); an
    // auto-posting is its own savepoint in it, so a refused one undoes only
    // itself. The lines' rules and the rules' counts are written once at the
    // chunk's end (StagedRuleFits). A chunk of its own puts the derived sets
    // off to its end (one pass each just before its commit; a posting reads
    // neither them nor the balances) and commits without waiting for the
    // disk, which the pass waits for once when it ends (db/run_sync.hpp).
    // Inside a transaction the caller holds the chunks join it and nothing
    // is put off.
    const auto& rows = *candidates;
    db::RunDeferredSync sync(db);
    StagedRuleFits staged;
    std::size_t next = 0;
    while (next < rows.size()) {
        auto g = db::lock_connection(db);
        db::Connection& c = g.conn();
        const bool own = c.autocommit();
        if (own) sync.lower(c);
        const auto work = [&]() -> Status {
            db::PausedDerivedSets paused;
            if (own) paused = db::pause_derived_sets(c, false);
            const auto started = std::chrono::steady_clock::now();
            for (; next < rows.size() && std::chrono::steady_clock::now() - started < kRulePassChunkBudget; ++next) {
                const auto& [id, account, description, amount, date] = rows[next];
                const auto found = stored_fit(stored, id);
                const models::BankRule* fit =
                    found ? found->second : rules.first_fit(account, util::to_lower_utf8(description), amount);
                if (!fit) continue;
                const models::BankRule& rule = *fit;
                if (!found) staged.fit(id, *rule.id);
                if (!rule.auto_post) {
                    ++out.suggested;
                    continue;
                }
                if (auto r = c.exec_batch("SAVEPOINT qv_rule_post"); !r) return fail(AppError::from_sqlite(r.error()));
                auto posted = categorize_transaction(db, rule_request(rule, id));
                if (!posted) {
                    if (auto r = c.exec_batch("ROLLBACK TO qv_rule_post; RELEASE qv_rule_post"); !r)
                        return fail(AppError::from_sqlite(r.error()));
                    out.failed.push_back(date + " " + description + ": " + format_app_error(posted.error()));
                    continue;
                }
                if (auto r = c.exec_batch("RELEASE qv_rule_post"); !r) return fail(AppError::from_sqlite(r.error()));
                staged.posted(*rule.id);
                ++out.categorized;
            }
            if (auto r = staged.write(c); !r) return fail(AppError::from_sqlite(r.error()));
            if (own)
                if (auto r = db::resume_derived_sets(c, paused); !r) return fail(AppError::from_sqlite(r.error()));
            return {};
        };
        auto chunk = db::with_transaction(c, [&](db::Connection& tx) -> Status {
            return audit ? audit->logged(tx, work) : work();
        });
        if (own) sync.raise(c);
        if (!chunk) return fail(chunk.error());
    }
    return out;
}

}  // namespace qv::banking
