// Statement import: duplicates by bank id or by date, amount and exact text;
// one batch id per import; the list checked before anything is written; one
// transaction for all inserts; the rules pass after the commit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "models/banking/bank_import.hpp"
#include "models/banking/bank_transaction.hpp"
#include "services/banking/statement_files.hpp"
#include "services/banking/statement_import.hpp"
#include "services/reports/trial_balances.hpp"
#include "support/register_books.hpp"
#include "support/statement_fixtures.hpp"

using namespace qv;
using qv::test::refusal_text;
using qv::test::RegisterBooks;

namespace {

models::ParsedTransaction parsed(const std::string& date, double amount, const std::string& description,
                                 std::optional<std::string> id = std::nullopt) {
    models::ParsedTransaction t;
    t.date = date;
    t.amount = amount;
    t.description = description;
    t.transaction_id = std::move(id);
    return t;
}

std::string import_counts(const Result<models::BankImportResult>& r) {
    if (!r) return format_app_error(r.error());
    return std::to_string(r->total_transactions) + " " + std::to_string(r->imported) + " " +
           std::to_string(r->duplicates_skipped) + " errors=" + std::to_string(r->errors.size());
}

}  // namespace

TEST(StatementImport, SkipsDuplicatesAndGivesEachImportItsBatch) {
    RegisterBooks b;
    const std::vector<models::ParsedTransaction> statement = {
        parsed("2024-01-02", -4.5, "Coffee", "F1"), parsed("2024-01-03", 12.345, "Refund"),
        parsed("2024-01-04", -9.0, "Fee"), parsed("2024-01-04", -9.0, "Fee"),  // the same row twice
        parsed("2024-01-05", -9.0, "fee")};                                 // case differs: new
    auto first = banking::import_statement_transactions(b.db(), b.bank_a, statement);
    EXPECT_EQ(import_counts(first), "5 4 1 errors=0");
    auto second = banking::import_statement_transactions(b.db(), b.bank_a, statement);
    EXPECT_EQ(import_counts(second), "5 0 5 errors=0");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->batch_id.size(), 36u);
    EXPECT_EQ(second->batch_id.size(), 36u);
    EXPECT_NE(first->batch_id, second->batch_id);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions WHERE import_batch_id = '" + first->batch_id +
                           "' AND reconciliation_status = 'unreconciled' AND original_description = description"),
              4);
    // Stored in cents, as it is matched and posted.
    EXPECT_EQ(b.scalar_text("SELECT printf('%.3f', amount) FROM bank_transactions WHERE description = 'Refund'"),
              "12.350");
    // The same bank id on another account is that account's own.
    auto other = banking::import_statement_transactions(b.db(), b.bank_b, {parsed("2024-01-02", -4.5, "Coffee", "F1")});
    EXPECT_EQ(import_counts(other), "1 1 0 errors=0");
    // An empty list still stamps the account and runs the pass.
    b.exec("UPDATE bank_accounts SET last_synced_at = NULL");
    auto empty = banking::import_statement_transactions(b.db(), b.bank_a, {});
    EXPECT_EQ(import_counts(empty), "0 0 0 errors=0");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->batch_id.size(), 36u);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_accounts WHERE id = " + std::to_string(b.bank_a) +
                           " AND last_synced_at IS NOT NULL"),
              1);
}

TEST(StatementImport, RefusesTheWholeListBeforeWritingAndRollsBackOnAFailedInsert) {
    RegisterBooks b;
    const double inf = std::numeric_limits<double>::infinity();
    struct ImportRefusalCase {
        const char* name;
        std::int64_t account;
        std::vector<models::ParsedTransaction> list;
        std::string expected;
    };
    const std::vector<ImportRefusalCase> cases = {
        {"date not a day", b.bank_a, {parsed("2024-01-02", 1, "A"), parsed("12/31/24", 2, "Total")},
         "Validation error: Transaction 2 (12/31/24, \"Total\") has a date that isn't a real day. Nothing was "
         "imported."},
        {"13th month", b.bank_a, {parsed("2024-13-40", 1, "A")},
         "Validation error: Transaction 1 (2024-13-40, \"A\") has a date that isn't a real day. Nothing was imported."},
        {"infinite amount", b.bank_a, {parsed("2024-01-02", inf, "A")},
         "Validation error: Transaction 1 (2024-01-02, \"A\") has an amount that can't be stored. Nothing was "
         "imported."},
        {"amount of 1e13", b.bank_a, {parsed("2024-01-02", 1, "A"), parsed("2024-01-03", -1e13, "B")},
         "Validation error: Transaction 2 (2024-01-03, \"B\") has an amount that can't be stored. Nothing was "
         "imported."},
        {"unknown bank account", 999, {parsed("2024-01-02", 1, "A")}, "Not found: Bank account 999 not found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), c.account, c.list)), c.expected)
            << c.name;
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), 0);

    // The third insert of five fails: nothing of the five stays.
    b.exec("CREATE TEMP TRIGGER qv_test_third_insert BEFORE INSERT ON bank_transactions "
           "WHEN (SELECT COUNT(*) FROM bank_transactions) = 2 BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    std::vector<models::ParsedTransaction> five;
    for (int i = 1; i <= 5; ++i) five.push_back(parsed("2024-02-0" + std::to_string(i), i, "Row"));
    const auto r = banking::import_statement_transactions(b.db(), b.bank_a, five);
    EXPECT_FALSE(r);
    EXPECT_NE(refusal_text(r).find("disk on fire"), std::string::npos) << refusal_text(r);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), 0);
}

TEST(StatementImport, AFailingRulesPassLeavesTheImportStanding) {
    RegisterBooks b;
    b.exec("INSERT INTO bank_rules (name, match_text, category_account_id) VALUES ('Coffee', 'coffee', " +
           std::to_string(b.rent) + ")");
    b.exec("CREATE TEMP TRIGGER qv_test_rule_write BEFORE UPDATE OF bank_rule_id ON bank_transactions "
           "BEGIN SELECT RAISE(ABORT, 'rules are broken'); END");
    const auto r = banking::import_statement_transactions(b.db(), b.bank_a, {parsed("2024-01-02", -4.5, "Coffee")});
    ASSERT_TRUE(r) << refusal_text(r);
    EXPECT_EQ(r->imported, 1);
    ASSERT_EQ(r->rules.failed.size(), 1u);
    EXPECT_EQ(r->rules.failed[0].rfind("Bank rules stopped: Database error: ", 0), 0u) << r->rules.failed[0];
    EXPECT_NE(r->rules.failed[0].find("rules are broken"), std::string::npos);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), 1);
}

// Statement files as banks write them, read and imported: every transaction
// lands once, the same file imported again adds nothing, and the books stay
// balanced (an imported line is not on the books until it is categorized).
TEST(StatementImport, BankFilesAsWrittenImportOnceAndAgainAddNothing) {
    struct Case {
        const char* name;
        std::string content;
        std::string filename;
        std::int64_t transactions;
    };
    const std::vector<Case> cases = {
        {"an OFX 1 file closing one transaction's elements", test::mixed_closing_ofx(false), "mixed.ofx", 3},
        {"the same body under an OFX 2 header", test::mixed_closing_ofx(true), "mixed2.ofx", 3},
        {"two monthly statements of one card", test::two_monthly_card_statements(), "card.qfx", 4},
        {"a Dutch bank's CSV export", test::dutch_bank_csv(), "NL20INGB.csv", 3},
    };
    for (const auto& c : cases) {
        RegisterBooks b;
        const auto read = banking::parse_bank_statement(c.content, c.filename);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error;
        const auto& lines = read.statement.transactions;
        const auto n = std::to_string(c.transactions);
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, lines)),
                  n + " " + n + " 0 errors=0")
            << c.name;
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, lines)),
                  n + " 0 " + n + " errors=0")
            << c.name;
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), c.transactions) << c.name;
        const auto tb = reports::compute_trial_balance(b.db(), "2026-12-31");
        ASSERT_TRUE(tb) << c.name;
        EXPECT_NEAR(tb->total_debits, tb->total_credits, 0.005) << c.name;
    }
}
