// The banking row readers: the lenient kind and state parsers, the NULL
// columns that fail a row (and with it the list), and the rule reader's
// display columns.
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "repositories/banking/bank_account_rows.hpp"
#include "repositories/banking/bank_transaction_rows.hpp"
#include "support/banking_company.hpp"

using namespace qv;
using models::BankAccountType;
using models::ReconciliationStatus;

TEST(BankRows, StoredKindsAndStatesReadLeniently) {
    const std::pair<const char*, BankAccountType> kinds[] = {
        {"Savings", BankAccountType::Savings},      {"checking", BankAccountType::Checking},
        {"credit", BankAccountType::CreditCard},    {"CreditCard", BankAccountType::CreditCard},
        {"CREDIT_CARD", BankAccountType::CreditCard}, {"Loan", BankAccountType::Loan},
        {"investment", BankAccountType::Investment}, {"credit card", BankAccountType::Other},
        {"cash", BankAccountType::Other},           {"", BankAccountType::Other},
        {"brokerage", BankAccountType::Other},
    };
    for (const auto& [text, kind] : kinds) EXPECT_EQ(repo::parse_bank_account_type(text), kind) << text;
    const std::pair<const char*, ReconciliationStatus> states[] = {
        {"Matched", ReconciliationStatus::Matched},       {"EXCLUDED", ReconciliationStatus::Excluded},
        {"reconciled", ReconciliationStatus::Reconciled}, {"reconciled ", ReconciliationStatus::Unreconciled},
        {"pending", ReconciliationStatus::Unreconciled},  {"", ReconciliationStatus::Unreconciled},
    };
    for (const auto& [text, state] : states) EXPECT_EQ(repo::parse_reconciliation_status(text), state) << text;
}

namespace {

template <class F>
auto run_query(test::BankingCompany& co, const std::string& sql, F read) {
    auto g = db::lock_connection(co.db());
    auto st = g->prepare(sql);
    EXPECT_TRUE(st);
    return read(*st);
}

const std::string kTxnSql =
    "SELECT bt.*, ba.name as bank_name, je.entry_number FROM bank_transactions bt "
    "LEFT JOIN bank_accounts ba ON ba.id = bt.bank_account_id "
    "LEFT JOIN journal_entries je ON je.id = bt.matched_journal_entry_id ORDER BY bt.id";

}  // namespace

TEST(BankRows, FirstFailingRowFailsTheWholeList) {
    test::BankingCompany co;
    const auto bank = co.bank("Operating", co.account("1010"));
    co.txn(bank, "2024-01-01", 5.0, "Coffee", "Matched");
    auto ok = run_query(co, kTxnSql, [](db::Stmt& st) { return repo::read_bank_transaction_rows(st); });
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 1u);
    EXPECT_EQ((*ok)[0].reconciliation_status, ReconciliationStatus::Matched);
    EXPECT_EQ((*ok)[0].bank_account_name, "Operating");
    EXPECT_FALSE((*ok)[0].matched_entry_number);

    co.txn(bank, "2024-01-02", 6.0);
    co.exec("UPDATE bank_transactions SET reconciliation_status = NULL WHERE id = 2");
    EXPECT_FALSE(run_query(co, kTxnSql, [](db::Stmt& st) { return repo::read_bank_transaction_rows(st); }));

    co.exec("UPDATE bank_accounts SET account_type = NULL");
    EXPECT_FALSE(run_query(co, "SELECT ba.*, NULL AS ledger_name, NULL AS ledger_number, NULL AS live_balance "
                               "FROM bank_accounts ba",
                           [](db::Stmt& st) { return repo::read_bank_account_rows(st); }));
}

TEST(BankRows, RuleRowsNameTheirPartyAndCategory) {
    test::BankingCompany co;
    const auto expense = co.account("6500");
    co.exec("INSERT INTO vendors (company_name) VALUES ('Acme Insurance')");
    co.exec("INSERT INTO customers (first_name, last_name) VALUES ('Ada', 'Lovelace')");
    const std::string e = std::to_string(expense);
    co.exec("INSERT INTO bank_rules (name, match_text, category_account_id, vendor_id, auto_post) VALUES "
            "('v', 'ACME', " + e + ", 1, 2);"
            "INSERT INTO bank_rules (name, match_text, category_account_id, customer_id, is_active) VALUES "
            "('c', 'ADA', " + e + ", 1, 0);"
            "INSERT INTO bank_rules (name, match_text, category_account_id, payee, priority) VALUES "
            "('p', 'X', " + e + ", 'Corner shop', 5);");
    auto rules = run_query(co, std::string(repo::kBankRuleSelect),
                           [](db::Stmt& st) { return repo::read_bank_rule_rows(st); });
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->size(), 3u);
    EXPECT_EQ((*rules)[0].party_name, "Corner shop");  // priority 5 first
    EXPECT_EQ((*rules)[1].party_name, "Acme Insurance");
    EXPECT_FALSE((*rules)[1].auto_post);  // 2 is not 1
    EXPECT_EQ((*rules)[1].category_account_name, "6500 - Insurance Expense");
    EXPECT_EQ((*rules)[2].party_name, "Ada Lovelace");
    EXPECT_FALSE((*rules)[2].is_active);
}

TEST(BankRows, RuleCandidatesAreTheUnreconciledOfOneOrEveryAccount) {
    test::BankingCompany co;
    const auto a = co.bank("A", co.account("1010"));
    const auto b = co.bank("B", co.account("1020"));
    co.txn(a, "2024-02-02", 1.0);
    co.txn(b, "2024-02-01", 2.0);
    co.txn(a, "2024-02-01", 3.0, "Line", "matched");
    auto g = db::lock_connection(co.db());
    auto st = g->prepare(repo::kRuleCandidateSelect);
    ASSERT_TRUE(st);
    ASSERT_TRUE(st->bind(1, nullptr));
    auto all = repo::read_rule_candidate_transaction_rows(*st);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ(std::get<0>((*all)[0]), 2);
    st = g->prepare(repo::kRuleCandidateSelect);
    ASSERT_TRUE(st->bind(1, a));
    auto one = repo::read_rule_candidate_transaction_rows(*st);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ(std::get<2>((*one)[0]), "Line");

    // The one-account read gives each account's rows as the general read
    // does, in date then id order.
    co.txn(a, "2024-01-15", 4.0);
    co.txn(a, "2024-01-15", 5.0);
    co.txn(b, "2024-03-01", 6.0, "Line", "reconciled");
    auto read = [&](std::string_view sql, std::int64_t account) {
        auto s = g->prepare(sql);
        EXPECT_TRUE(s && s->bind(1, account));
        return s ? repo::read_rule_candidate_transaction_rows(*s).value_or(std::vector<repo::RuleCandidate>{})
                 : std::vector<repo::RuleCandidate>{};
    };
    for (const auto account : {a, b}) {
        const auto general = read(repo::kRuleCandidateSelect, account);
        EXPECT_EQ(read(repo::kAccountRuleCandidateSelect, account), general) << account;
        EXPECT_EQ(general.size(), account == a ? 3u : 1u) << account;
    }
    const auto of_a = read(repo::kAccountRuleCandidateSelect, a);
    ASSERT_EQ(of_a.size(), 3u);
    EXPECT_LT(std::get<0>(of_a[0]), std::get<0>(of_a[1]));
    EXPECT_EQ(std::get<4>(of_a[2]), "2024-02-02");
}
