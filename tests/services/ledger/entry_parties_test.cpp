// Entry parties: a categorized bank transaction's entry names its party and
// ends matched and reconciled, all or nothing; a reversal takes the parties
// of the entry it reverses.
#include <gtest/gtest.h>

#include <string>

#include "models/banking/bank_transaction.hpp"
#include "services/ledger/entry_parties.hpp"
#include "support/banking_company.hpp"

using namespace qv;

TEST(EntryParties, CategorizedEntryNamesItsPartyAndClearsTheTransaction) {
    test::BankingCompany b;
    const auto checking = b.account("1010"), sales = b.account("4000");
    const auto bank = b.bank("Operating", checking);
    b.exec("INSERT INTO customers (company_name) VALUES ('Beta')");
    const auto customer = b.scalar_int("SELECT MAX(id) FROM customers");
    const auto txn = b.txn(bank, "2024-06-01", 40.0);
    auto e = test::entry("BC-1", "2024-06-01", {test::line(checking, 40, 0, 1), test::line(sales, 0, 40, 2)});
    e.source_type = "bank_transaction";
    models::CategorizeTransactionRequest req;
    req.bank_transaction_id = txn;
    req.customer_id = customer;
    auto id = ledger::post_categorized_bank_entry(b.db(), e, req);
    ASSERT_TRUE(id) << format_app_error(id.error());
    const auto sid = std::to_string(*id);
    EXPECT_EQ(b.scalar_text("SELECT customer_id || '/' || COALESCE(vendor_id, 'NULL') FROM journal_entries WHERE id = " +
                            sid),
              std::to_string(customer) + "/NULL");
    EXPECT_EQ(b.scalar_text("SELECT reconciliation_status || '/' || matched_journal_entry_id || '/' || "
                            "(reconciled_at IS NOT NULL) FROM bank_transactions WHERE id = " + std::to_string(txn)),
              "reconciled/" + sid + "/1");

    // A failure after posting (an unknown party) leaves no entry behind.
    const auto entries = b.scalar_int("SELECT COUNT(*) FROM journal_entries");
    e.entry_number = "BC-2";
    req.customer_id = 9999;
    EXPECT_FALSE(ledger::post_categorized_bank_entry(b.db(), e, req));
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries);

    // Copying parties; from an entry that does not exist both become NULL.
    const auto other = b.post(checking, sales, "2024-06-02", 5.0, "P-1");
    ASSERT_TRUE(ledger::copy_entry_parties(b.db(), *id, other));
    EXPECT_EQ(b.scalar_int("SELECT customer_id FROM journal_entries WHERE id = " + std::to_string(other)), customer);
    ASSERT_TRUE(ledger::copy_entry_parties(b.db(), 424242, other));
    EXPECT_EQ(b.scalar_text("SELECT COALESCE(customer_id, 'NULL') FROM journal_entries WHERE id = " +
                            std::to_string(other)),
              "NULL");
}
