// The host's deposit commands through the real session frame.
#include <gtest/gtest.h>

#include <string>

#include "boundary/session_actor.hpp"
#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

// Follows one payment from the undeposited list into a deposit and out again, as a clerk who may
// write banking and a reader who may not. The refusals come first and must leave no deposit,
// because the later steps expect the one that is then made to be the only row. deposit_scalar
// checks the tables behind the replies, and gives -1 after a failed query, which matches none of
// the expected counts.
std::int64_t deposit_scalar(test::RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto r = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::int64_t> { return st.get_int64(0); });
    EXPECT_TRUE(r) << sql;
    return r ? *r : -1;
}

TEST(DepositHandlers, MakeListAndDeleteThroughTheHost) {
    test::RemoteHarness h;
    // The chain is built from the bottom up: the bank account, then customer, invoice and payment.
    // Payment 7 is marked for undeposited funds, which makes it wait for a deposit.
    h.exec("INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
           "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'));"
           "INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
           "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date) VALUES "
           "(1, 'INV-1', 1, '2026-03-01', '2026-03-31');"
           "INSERT INTO payments (id, invoice_id, payment_date, amount, to_undeposited_funds) VALUES "
           "(7, 1, '2026-03-02', 80, 1)");
    const SessionActor clerk =
        test::RemoteHarness::user(area_bit(Area::Banking), area_bit(Area::Banking), false, "Casey Clerk", 2);
    const SessionActor reader = test::RemoteHarness::user(area_bit(Area::Banking), kNoAreas, false, "Robin", 3);

    // A reader may see what is waiting, and the payment appears under the number of its invoice.
    auto waiting = h.ok(reader, "get_undeposited_items");
    EXPECT_NE(json::write(waiting).find("\"document_number\":\"INV-1\""), std::string::npos) << json::write(waiting);
    EXPECT_NE(json::write(waiting).find("\"source_id\":7"), std::string::npos) << json::write(waiting);

    // The same text is refused for the reader and accepted for the clerk, so nothing but the grant
    // differs.
    const std::string one = R"({"deposit":{"bank_account_id":1,"deposit_date":"2026-03-05","items":[{"source_type":"payment","source_id":7}]}})";
    EXPECT_NE(h.err(reader, "create_deposit", one).code, "");  // read access only
    auto missing = h.err(clerk, "create_deposit", "{}");
    EXPECT_EQ(missing.code, "invalid_args");
    EXPECT_EQ(missing.message, "missing field `deposit`");
    // Taking payment 7 twice would put 160 in the bank for the 80 received, so the whole request
    // is refused and not trimmed to one item.
    auto twice = h.err(clerk, "create_deposit",
                       R"({"deposit":{"bank_account_id":1,"deposit_date":"2026-03-05","items":[{"source_type":"payment","source_id":7},{"source_type":"payment","source_id":7}]}})");
    EXPECT_EQ(twice.code, "validation");
    EXPECT_EQ(twice.message, "The same item is listed twice");
    // Neither the reader's attempt nor the two faulty requests left a deposit behind.
    EXPECT_EQ(deposit_scalar(h, "SELECT COUNT(*) FROM deposits"), 0);

    auto made = h.ok(clerk, "create_deposit", one);
    const std::string text = json::write(made);
    EXPECT_NE(text.find("\"deposit_number\":\"DEP-1000\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"items\":[{"), std::string::npos) << text;
    // No condition is needed, since this is the only deposit in the company.
    const auto id = deposit_scalar(h, "SELECT id FROM deposits");
    EXPECT_EQ(deposit_scalar(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'deposits' AND action = 'INSERT' "
                                "AND record_id = " + std::to_string(id)),
              1);  // booked once, by the service

    // Missing arguments are accepted, and a limit of 0 does not mean an empty list: the deposit is
    // still returned.
    for (const char* args : {"null", "{}", R"({"limit":0})"}) {
        auto list = json::write(h.ok(reader, "get_deposits", args));
        EXPECT_NE(list.find("\"item_count\":1"), std::string::npos) << args << ": " << list;
        // The list gives the number of items but leaves the items themselves empty, unlike the
        // reply to create_deposit, which carries them.
        EXPECT_NE(list.find("\"items\":[]"), std::string::npos) << args << ": " << list;
    }

    EXPECT_EQ(json::write(h.ok(clerk, "delete_deposit", "{\"id\":" + std::to_string(id) + "}")), "null");
    EXPECT_EQ(deposit_scalar(h, "SELECT COUNT(*) FROM deposits"), 0);
    // Deleting the deposit keeps the payment and clears its link, so that it can be deposited
    // again.
    EXPECT_EQ(deposit_scalar(h, "SELECT COUNT(*) FROM payments WHERE id = 7 AND deposit_id IS NULL"), 1);
    // A repeated delete is an error that names the id, not a silent success.
    auto gone = h.err(clerk, "delete_deposit", "{\"id\":" + std::to_string(id) + "}");
    EXPECT_EQ(gone.code, "not_found");
    EXPECT_EQ(gone.message, "deposit " + std::to_string(id) + " not found");
}

}  // namespace
}  // namespace qv::boundary
