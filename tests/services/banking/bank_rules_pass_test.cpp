// The rules pass after a statement import, whose chunks put the derived sets
// off to their commit: the sets as a fill gives them, every balance moved as
// its posted lines, the file whole; the same when the pass joins a
// transaction the caller holds; and a pass or an import stopped half way
// leaves the books as they were.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "models/banking/bank_import.hpp"
#include "models/banking/bank_rule.hpp"
#include "models/banking/bank_transaction.hpp"
#include "services/banking/bank_rules.hpp"
#include "services/banking/statement_import.hpp"
#include "support/derived_tables_check.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::refusal_text;
using qv::test::RegisterBooks;

namespace {

// Each account's running balance less what its posted lines sum to, in cents.
std::string rules_pass_balance_gaps(RegisterBooks& b) {
    return b.scalar_text(
        "SELECT group_concat(g, ' ') FROM (SELECT a.id || ':' || CAST(ROUND(a.current_balance * 100) - "
        "ROUND(COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entry_lines l JOIN journal_entries "
        "e ON e.id = l.journal_entry_id WHERE l.account_id = a.id AND e.is_posted = 1), 0) * 100) AS INTEGER) AS g "
        "FROM accounts a ORDER BY a.id)");
}

// What the pass writes: the entries and lines, the lines' rule and state,
// the derived sets, the balances.
std::string rules_pass_books(RegisterBooks& b) {
    auto g = db::lock_connection(b.db());
    const std::string sets = test::derived_tables_text(g.conn());
    return sets + b.scalar_text("SELECT COUNT(*) || ' entries ' || (SELECT COUNT(*) FROM journal_entry_lines) || "
                                "' lines' FROM journal_entries") +
           b.scalar_text("SELECT group_concat(id || ' ' || reconciliation_status || ' ' || COALESCE(bank_rule_id, "
                         "'-'), ', ') FROM bank_transactions") +
           b.scalar_text("SELECT group_concat(printf('%.2f', current_balance), ' ') FROM accounts");
}

// A statement of `n` lines: rent (posted by a rule, January's refused by the
// closed period), coffee (suggested) and others no rule fits.
std::vector<models::ParsedTransaction> rules_pass_statement(int n) {
    std::vector<models::ParsedTransaction> out;
    for (int i = 0; i < n; ++i) {
        models::ParsedTransaction t;
        t.date = fmt::format("2024-{:02}-{:02}", 1 + i % 6, 1 + i % 27);
        t.amount = -(10 + i % 90) - (i % 7) / 100.0;
        t.description = i % 3 == 0 ? fmt::format("Rent {}", i) : i % 3 == 1 ? fmt::format("Coffee {}", i)
                                                                           : fmt::format("Misc {}", i);
        t.transaction_id = fmt::format("FIT{}", i);
        out.push_back(std::move(t));
    }
    return out;
}

void rules_pass_rules(RegisterBooks& b) {
    for (auto [text, post] : {std::pair{"rent", true}, std::pair{"coffee", false}}) {
        models::BankRule r;
        r.name = text;
        r.match_type = "contains";
        r.match_text = text;
        r.category_account_id = b.rent;
        r.auto_post = post;
        auto id = banking::upsert_bank_rule(b.db(), r);
        ASSERT_TRUE(id) << refusal_text(id);
    }
    b.close_through("2024-01-31");
}

}  // namespace

TEST(BankRulesPass, PostsWithTheSetsAndBalancesAsAFillGivesThemAloneOrJoined) {
    const auto statement = rules_pass_statement(240);
    std::string alone_books;
    for (bool joined : {false, true}) {
        RegisterBooks b;
        rules_pass_rules(b);
        const std::string gaps = rules_pass_balance_gaps(b);
        Result<models::BankImportResult> r;
        if (!joined) {
            r = banking::import_statement_transactions(b.db(), b.bank_a, statement);
        } else {
            db::ConnectionGuard outer(b.db());
            ASSERT_TRUE(outer.conn().exec_batch("BEGIN IMMEDIATE"));
            r = banking::import_statement_transactions(b.db(), b.bank_a, statement);
            ASSERT_TRUE(outer.conn().exec_batch("COMMIT"));
        }
        ASSERT_TRUE(r) << refusal_text(r);
        EXPECT_EQ(r->imported, 240) << joined;
        // 80 rent lines, 40 of them in the closed January; 80 coffee lines.
        EXPECT_EQ(r->rules.categorized, 40) << joined;
        EXPECT_EQ(r->rules.failed.size(), 40u) << joined;
        EXPECT_EQ(r->rules.suggested, 80) << joined;
        test::expect_derived_tables_fresh(b.db(), joined ? "joined" : "alone");
        EXPECT_EQ(rules_pass_balance_gaps(b), gaps) << joined;
        EXPECT_EQ(b.scalar_text("PRAGMA integrity_check"), "ok") << joined;
        // The trail: one row per line the import made, holding the line as
        // the pass left it, under the import's name.
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'bank_transactions' AND action = "
                               "'INSERT' AND user_id = 'Bank statement import'"),
                  240)
            << joined;
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'bank_transactions' AND action <> "
                               "'INSERT'"),
                  0)
            << joined;
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM audit_log a JOIN bank_transactions t ON t.id = a.record_id WHERE "
                               "a.table_name = 'bank_transactions' AND (json_extract(a.new_values, "
                               "'$.reconciliation_status') IS NOT t.reconciliation_status OR json_extract(a.new_values, "
                               "'$.bank_rule_id') IS NOT t.bank_rule_id)"),
                  0)
            << joined;
        // Nothing else: the postings are the lines' own.
        EXPECT_EQ(b.scalar_text("SELECT group_concat(t, ' ') FROM (SELECT table_name || ' ' || action || ' ' || COUNT(*) "
                                "AS t FROM audit_log GROUP BY table_name, action ORDER BY table_name, action)"),
                  "bank_transactions INSERT 240")
            << joined;
        if (!joined) alone_books = rules_pass_books(b);
        else EXPECT_EQ(rules_pass_books(b), alone_books);
    }
}

// A write that fails in the pass (here the rule's count, after the chunk's
// postings) takes the chunk back whole: the imported lines stay, waiting,
// and nothing of the pass is left, the derived sets included; an import
// whose insert fails half way stores nothing.
TEST(BankRulesPass, AStoppedPassOrImportLeavesTheBooksAsTheyWere) {
    const auto statement = rules_pass_statement(90);
    struct StopCase {
        const char* name;
        const char* trigger;
        bool imported;
    };
    const StopCase cases[] = {
        {"pass", "CREATE TEMP TRIGGER qv_test_stop BEFORE UPDATE OF times_applied ON bank_rules BEGIN SELECT "
                 "RAISE(ABORT, 'stopped'); END",
         true},
        {"import", "CREATE TEMP TRIGGER qv_test_stop BEFORE INSERT ON bank_transactions WHEN NEW.transaction_id = "
                   "'FIT45' BEGIN SELECT RAISE(ABORT, 'stopped'); END",
         false},
    };
    for (const auto& c : cases) {
        RegisterBooks b;
        rules_pass_rules(b);
        const std::string before = rules_pass_books(b);
        b.exec(c.trigger);
        auto r = banking::import_statement_transactions(b.db(), b.bank_a, statement);
        ASSERT_EQ(r.has_value(), c.imported) << c.name;
        if (c.imported) {
            EXPECT_EQ(r->imported, 90) << c.name;
            ASSERT_EQ(r->rules.failed.size(), 1u) << c.name;
            EXPECT_EQ(r->rules.failed[0].rfind("Bank rules stopped: ", 0), 0u) << r->rules.failed[0];
            EXPECT_EQ(r->rules.categorized + r->rules.suggested, 0) << "the reply says nothing was kept";
            EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions WHERE bank_rule_id IS NOT NULL OR "
                                   "reconciliation_status <> 'unreconciled'"),
                      0);
            b.exec("DELETE FROM bank_transactions");
        }
        test::expect_derived_tables_fresh(b.db(), c.name);
        EXPECT_EQ(rules_pass_books(b), before) << c.name;
        EXPECT_EQ(b.scalar_text("PRAGMA integrity_check"), "ok") << c.name;
    }
}

// The rules an import finds as it stores its lines leave every line as the
// same import with the rules off and then a pass of its own would: each
// line's rule, state, posting (which entry, so the postings went in the
// same date then id order over the earlier lines and the new ones) and row
// version, the rules' counts, the entries, the refusals in their order.
// Lines of an earlier import still waiting are passed over too.
TEST(BankRulesPass, RulesFoundAsLinesAreStoredLeaveTheLinesAsAPassAfterTheImport) {
    const auto statement = rules_pass_statement(150);
    const std::vector<models::ParsedTransaction> first(statement.begin(), statement.begin() + 60);
    const std::vector<models::ParsedTransaction> second(statement.begin() + 60, statement.end());
    const auto lines_of = [](RegisterBooks& b) {
        return b.scalar_text("SELECT group_concat(id || ' ' || reconciliation_status || ' ' || COALESCE(bank_rule_id, "
                             "'-') || ' v' || row_version || ' ' || COALESCE(matched_journal_entry_id, '-'), ', ') FROM "
                             "(SELECT * FROM bank_transactions ORDER BY id)") +
               " | " + b.scalar_text("SELECT group_concat(id || ':' || times_applied, ' ') FROM bank_rules") + " | " +
               b.scalar_text("SELECT COUNT(*) || ' entries, ' || (SELECT COUNT(*) FROM journal_entry_lines) FROM "
                             "journal_entries") +
               " | " + b.scalar_text("SELECT group_concat(id || ' ' || entry_date || ' ' || source_id, ', ') FROM "
                                     "(SELECT * FROM journal_entries ORDER BY id)");
    };
    const auto failed_of = [](const std::vector<std::string>& failed) {
        std::string out;
        for (const auto& f : failed) out += f + "\n";
        return out;
    };
    std::string found_on_store, failed_on_store;
    for (bool rules_on_during_import : {true, false}) {
        RegisterBooks b;
        rules_pass_rules(b);
        b.exec("UPDATE bank_rules SET is_active = 0");
        auto early = banking::import_statement_transactions(b.db(), b.bank_a, first);
        ASSERT_TRUE(early) << refusal_text(early);
        if (rules_on_during_import) b.exec("UPDATE bank_rules SET is_active = 1");
        auto r = banking::import_statement_transactions(b.db(), b.bank_a, second);
        ASSERT_TRUE(r) << refusal_text(r);
        if (!rules_on_during_import) {
            EXPECT_EQ(r->rules.categorized + r->rules.suggested, 0);
            b.exec("UPDATE bank_rules SET is_active = 1");
            auto pass = banking::apply_bank_rules_to_transactions(b.db(), b.bank_a);
            ASSERT_TRUE(pass) << refusal_text(pass);
            EXPECT_EQ(lines_of(b), found_on_store);
            EXPECT_EQ(failed_of(pass->failed), failed_on_store);
        } else {
            EXPECT_EQ(r->rules.categorized, 25);
            EXPECT_EQ(r->rules.suggested, 50);
            EXPECT_EQ(r->rules.failed.size(), 25u);
            found_on_store = lines_of(b);
            failed_on_store = failed_of(r->rules.failed);
        }
        test::expect_derived_tables_fresh(b.db(), rules_on_during_import ? "on store" : "after");
        EXPECT_EQ(b.scalar_text("PRAGMA integrity_check"), "ok");
    }
}
