// The storage half of deleting a deposit: its payments go back to
// undeposited funds.
#include <gtest/gtest.h>

#include <string>

#include "services/banking/deposit_removal.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// Stores a deposit and a payment marked with its id by plain SQL, runs the removal step alone, and
// checks that the deposit row is gone while the payment row stays with a null deposit_id.
TEST(DepositRemoval, PaymentsReturnToUndepositedFunds) {
    PurchasesCompany co;
    const auto bank = co.bank_account("Operating", "checking", co.account("1010"));
    co.exec("INSERT INTO deposits (deposit_number, deposit_date, bank_account_id, total) VALUES ('DEP-1', "
            "'2026-03-01', " + std::to_string(bank) + ", 10)");
    co.exec("INSERT INTO customers (company_name) VALUES ('C')");
    co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('I', "
            "(SELECT MAX(id) FROM customers), '2026-03-01', '2026-03-01')");
    // The payment has to carry the deposit's id beforehand; were it stored unmarked, the last
    // count would be 1 even if the removal released nothing.
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, deposit_id) VALUES ((SELECT MAX(id) FROM "
            "invoices), '2026-03-01', 10, (SELECT MAX(id) FROM deposits))");
    ASSERT_TRUE(banking::remove_deposit_tx(co.db(), co.scalar_int("SELECT MAX(id) FROM deposits"), "DEP-1", std::nullopt));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM deposits"), 0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments WHERE deposit_id IS NULL"), 1);
}

}  // namespace
}  // namespace qv::test
