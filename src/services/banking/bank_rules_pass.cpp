// The bank rules pass over the transactions waiting for review.
#include <chrono>
#include <string>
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

struct ActiveRule {
    const models::BankRule* rule;
    LoweredRuleText pattern;
};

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

}  // namespace

Result<models::BankRuleApplyResult> apply_bank_rules_to_transactions(db::Database& db,
                                                                     std::optional<std::int64_t> bank_account_id,
                                                                     ledger::BatchAudit* audit) {
    models::BankRuleApplyResult out;
    auto rules = load_bank_rules(db);
    if (!rules) return fail(rules.error());
    std::vector<ActiveRule> active;
    for (const models::BankRule& r : *rules)
        if (r.is_active) active.push_back({&r, lower_rule_text(r)});
    if (active.empty()) return out;

    DbResult<std::vector<repo::RuleCandidate>> candidates = [&] {
        auto g = db::lock_connection(db);
        auto st = g->prepare(repo::kRuleCandidateSelect);
        if (!st) return DbResult<std::vector<repo::RuleCandidate>>(std::unexpected(st.error()));
        if (auto b = st->bind_all(bank_account_id); !b)
            return DbResult<std::vector<repo::RuleCandidate>>(std::unexpected(b.error()));
        return repo::read_rule_candidate_transaction_rows(*st);
    }();
    if (!candidates) return fail(AppError::from_sqlite(candidates.error()));

    // The writes go in chunks of kRulePassChunkBudget, each one database
    // transaction (a commit per row would cost a disk flush each); an
    // auto-posting is its own savepoint in it, so a refused one undoes only
    // itself. A chunk of its own puts the derived sets off to its end (one
    // pass each just before its commit; a posting reads neither them nor the
    // balances) and commits without waiting for the disk, which the pass
    // waits for once when it ends (db/run_sync.hpp). Inside a transaction
    // the caller holds the chunks join it and nothing is put off.
    const auto& rows = *candidates;
    db::RunDeferredSync sync(db);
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
                const std::string lowered = util::to_lower_utf8(description);
                const ActiveRule* fit = nullptr;
                for (const ActiveRule& a : active)
                    if (rule_fits_lowered(*a.rule, a.pattern, account, lowered, amount)) {
                        fit = &a;
                        break;
                    }
                if (!fit) continue;
                const models::BankRule& rule = *fit->rule;
                if (auto r = c.execute("UPDATE bank_transactions SET bank_rule_id = ?1 WHERE id = ?2", *rule.id, id);
                    !r)
                    return fail(AppError::from_sqlite(r.error()));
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
                if (auto r = c.execute("UPDATE bank_rules SET times_applied = times_applied + 1 WHERE id = ?1",
                                       *rule.id);
                    !r)
                    return fail(AppError::from_sqlite(r.error()));
                if (auto r = c.exec_batch("RELEASE qv_rule_post"); !r) return fail(AppError::from_sqlite(r.error()));
                ++out.categorized;
            }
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
