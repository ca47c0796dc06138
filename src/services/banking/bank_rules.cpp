// The bank rule store and the test of one rule against one transaction.
#include "services/banking/bank_rules.hpp"

#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/banking/bank_rule.hpp"
#include "repositories/banking/bank_transaction_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/banking/bank_rule_fit.hpp"
#include "services/ledger/tracking_use.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::banking {

namespace {

AppError rule_invalid(std::string_view m) { return AppError::validation(std::string(m)); }

// Trimmed text, none when blank.
std::optional<std::string> rule_text_or_null(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    const std::string_view t = util::trim_unicode_space(*s);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// The nine checks of a save, in order; the first failure wins.
Status check_bank_rule(db::Connection& c, const models::BankRule& rule) {
    if (util::trim_unicode_space(rule.name).empty()) return fail(rule_invalid("Give the rule a name"));
    // Must stay a refusal: an empty text is found in, and starts, whatever description it is
    // tested on, so such a rule would take transactions regardless of their wording.
    if (util::trim_unicode_space(rule.match_text).empty())
        return fail(rule_invalid("Enter the text the bank's description has to contain"));
    if (rule.direction != "in" && rule.direction != "out" && rule.direction != "any")
        return fail(rule_invalid("Direction must be money in, money out, or either"));
    if (rule.match_type != "contains" && rule.match_type != "starts_with" && rule.match_type != "equals")
        return fail(rule_invalid("Match must be contains, starts with, or is exactly"));
    // Compared only when both limits are given; equal limits pass and describe one exact amount.
    if (rule.amount_min && rule.amount_max && *rule.amount_min > *rule.amount_max)
        return fail(rule_invalid("The smallest amount is more than the largest"));
    // rule_fits_lowered compares these limits with the absolute amount, so a maximum of -20 would
    // shut out all transactions, even a payment of -20.
    if ((rule.amount_min && *rule.amount_min < 0) || (rule.amount_max && *rule.amount_max < 0))
        return fail(rule_invalid("Amounts are sizes \xE2\x80\x94 enter them without a minus; the direction says "
                                 "which way"));
    if (rule.vendor_id && rule.customer_id) return fail(rule_invalid("Name either a vendor or a customer, not both"));
    if (auto r = db::require_rows(c, {{"vendors", rule.vendor_id, "Vendor"}, {"customers", rule.customer_id, "Customer"}});
        !r)
        return r;
    if (auto r = ledger::require_class_and_location(c, rule.class_id, std::nullopt); !r) return r;
    // The outer result is the query's own success and the inner optional means a row was found.
    // Here a found row is the refusal, while in the accounts query below a missing row is.
    auto is_bank = c.query_optional("SELECT 1 FROM bank_accounts WHERE ledger_account_id = ?1",
                                    [](db::Stmt&) -> DbResult<int> { return 1; }, rule.category_account_id);
    if (!is_bank) return fail(AppError::from_sqlite(is_bank.error()));
    if (*is_bank)
        return fail(rule_invalid("A rule categorizes to an income, expense or other account, not a bank account. "
                                 "Transfers are categorized from the line itself."));
    auto exists = c.query_optional("SELECT 1 FROM accounts WHERE id = ?1", [](db::Stmt&) -> DbResult<int> { return 1; },
                                   rule.category_account_id);
    if (!exists) return fail(AppError::from_sqlite(exists.error()));
    if (!*exists) return fail(rule_invalid("Choose the account the rule categorizes to"));
    return {};
}

}  // namespace

// Only the exact stored words select a narrower test: any other direction becomes 0 and any other
// match type becomes contains. The later comparison is byte for byte, so descriptions must be
// lowered with the same to_lower_utf8 or equal words could fail to meet.
LoweredRuleText lower_rule_text(const models::BankRule& rule) {
    LoweredRuleText out{util::to_lower_utf8(util::trim_unicode_space(rule.match_text))};
    out.direction = rule.direction == "in" ? 1 : rule.direction == "out" ? -1 : 0;
    out.match = rule.match_type == "starts_with" ? LoweredRuleText::Match::starts_with
                : rule.match_type == "equals"    ? LoweredRuleText::Match::equals
                                                 : LoweredRuleText::Match::contains;
    return out;
}

bool rule_fits_lowered(const models::BankRule& rule, const LoweredRuleText& pattern, std::int64_t bank_account_id,
                       std::string_view lowered_description, double amount) {
    if (!rule.is_active) return false;
    if (rule.bank_account_id && *rule.bank_account_id != bank_account_id) return false;
    // Written as a negated comparison so that zero fails in both directions: an amount of 0 can
    // fit only a rule whose direction is 0.
    if (pattern.direction > 0 && !(amount > 0)) return false;
    if (pattern.direction < 0 && !(amount < 0)) return false;
    const double size = std::fabs(amount);
    // Half a cent of slack absorbs binary rounding at both limits. With a minimum of 50, a size of
    // 49.996 fits (50 is not above 50.001) but 49.99 does not (50 is above 49.995). With a maximum
    // of 100, 100.004 fits and 100.01 does not.
    if (rule.amount_min && *rule.amount_min > size + 0.005) return false;
    if (rule.amount_max && size > *rule.amount_max + 0.005) return false;
    const std::string& p = pattern.text;
    if (pattern.match == LoweredRuleText::Match::starts_with) {
        // Leading white space removed: the description from where trimming starts.
        const std::string_view trimmed = util::trim_unicode_space(lowered_description);
        // The trimmed view points into lowered_description, so the distance between the two data
        // pointers is the count of leading blank bytes. For "  atm fee " it is 2 and d becomes
        // "atm fee " with its trailing blank kept. An entirely blank description is handled apart,
        // so no distance is taken from an empty view.
        const std::string_view d =
            trimmed.empty() ? std::string_view{}
                            : lowered_description.substr(static_cast<std::size_t>(trimmed.data() - lowered_description.data()));
        return d.starts_with(p);
    }
    if (pattern.match == LoweredRuleText::Match::equals) return util::trim_unicode_space(lowered_description) == p;
    return lowered_description.find(p) != std::string_view::npos;
}

bool rule_matches_transaction(const models::BankRule& rule, std::int64_t bank_account_id,
                              std::string_view description, double amount) {
    // Both lowered texts are temporaries that live until the call returns, which is long enough
    // because only a bool comes back. Lowering happens again on each call, so loops over many
    // transactions should go through ActiveRules.
    return rule_fits_lowered(rule, lower_rule_text(rule), bank_account_id, util::to_lower_utf8(description), amount);
}

Result<ActiveRules> ActiveRules::load(db::Database& db) {
    auto rules = load_bank_rules(db);
    if (!rules) return fail(rules.error());
    ActiveRules out;
    // The rules must be in their final vector before addresses are taken below. Moving an
    // ActiveRules hands over the vector's storage, so the pointers in tested_ survive it; adding
    // to or reordering rules_ afterwards would leave them wrong.
    out.rules_ = std::move(*rules);
    for (const models::BankRule& r : out.rules_)
        if (r.is_active) out.tested_.push_back({&r, lower_rule_text(r)});
    return out;
}

const models::BankRule* ActiveRules::first_fit(std::int64_t bank_account_id, std::string_view lowered_description,
                                               double amount) const {
    // tested_ keeps the order in which load_bank_rules returned the rules, and the first hit ends
    // the search, so that order decides between overlapping rules. The returned pointer is good
    // only while the rules held here live.
    for (const Tested& t : tested_)
        if (rule_fits_lowered(*t.rule, t.pattern, bank_account_id, lowered_description, amount)) return t.rule;
    return nullptr;
}

Result<std::vector<models::BankRule>> load_bank_rules(db::Database& db) {
    // The lock is held until the rows have been read from the statement, not just while it is
    // prepared.
    auto g = db::lock_connection(db);
    auto st = g->prepare(repo::kBankRuleSelect);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    return rows::mapped(repo::read_bank_rule_rows(*st));
}

Result<std::int64_t> upsert_bank_rule(db::Database& db, const models::BankRule& rule) {
    // One hold of the lock spans the checks, the write and the read of the new id, so no other
    // user of this lock can change the checked rows or insert in between.
    auto g = db::lock_connection(db);
    if (auto r = check_bank_rule(g.conn(), rule); !r) return fail(r.error());
    // Trimmed the same way as in check_bank_rule, so the text stored is the text that was found
    // not to be blank.
    const std::string name(util::trim_unicode_space(rule.name));
    const std::string match_text(util::trim_unicode_space(rule.match_text));
    const auto payee = rule_text_or_null(rule.payee);
    const auto memo = rule_text_or_null(rule.memo);
    if (!rule.id) {
        auto r = g->execute(
            "INSERT INTO bank_rules (name, priority, bank_account_id, direction, match_type, match_text, amount_min, "
            "amount_max, category_account_id, vendor_id, customer_id, payee, class_id, memo, auto_post, is_active) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
            name, rule.priority, rule.bank_account_id, rule.direction, rule.match_type, match_text, rule.amount_min,
            rule.amount_max, rule.category_account_id, rule.vendor_id, rule.customer_id, payee, rule.class_id, memo,
            rule.auto_post, rule.is_active);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        return g->last_insert_rowid();
    }
    auto r = g->execute(
        "UPDATE bank_rules SET name = ?1, priority = ?2, bank_account_id = ?3, direction = ?4, match_type = ?5, "
        "match_text = ?6, amount_min = ?7, amount_max = ?8, category_account_id = ?9, vendor_id = ?10, "
        "customer_id = ?11, payee = ?12, class_id = ?13, memo = ?14, auto_post = ?15, is_active = ?16, "
        "updated_at = datetime('now') WHERE id = ?17",
        name, rule.priority, rule.bank_account_id, rule.direction, rule.match_type, match_text, rule.amount_min,
        rule.amount_max, rule.category_account_id, rule.vendor_id, rule.customer_id, payee, rule.class_id, memo,
        rule.auto_post, rule.is_active, *rule.id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // SQLite counts the rows an UPDATE matches, even when their values stay the same, so zero
    // means the id does not exist and saving an unchanged rule still succeeds.
    if (*r == 0) return fail(AppError::not_found("Bank rule " + std::to_string(*rule.id) + " not found"));
    return *rule.id;
}

Status remove_bank_rule(db::Database& db, std::int64_t rule_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // References are cleared before the rule is deleted, so no transaction is left naming a
        // rule that is gone. If the id turns out to be unknown in the next step, the failure
        // undoes this update with the rest of the transaction.
        if (auto r = c.execute("UPDATE bank_transactions SET bank_rule_id = NULL WHERE bank_rule_id = ?1", rule_id); !r)
            return fail(AppError::from_sqlite(r.error()));
        if (auto r = db::require_row(c, "bank_rules", rule_id, "Bank rule"); !r) return r;
        return rows::written(c.execute("DELETE FROM bank_rules WHERE id = ?1", rule_id));
    });
}

}  // namespace qv::banking
