// The customer merge, freight tax and payment removal commands through the
// real dispatch: what the preview lists, what a merge moves and refuses, its
// retirement note and audit row, and the boundary of the other two commands.
#include <gtest/gtest.h>

#include <string>

#include "db/plain_refusals.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/sales_company.hpp"

namespace qv::commands {
namespace {

// Runs four commands (customer merge, freight rate, sales line rate, payment removal) and checks
// both the reply text and the rows left in the company database. Each test first plants its state,
// mostly with raw SQL, then calls a command through ok or refused, then reads tables back with
// count or scalar_text. The fixture supplies two customers whose names differ only in case, and
// the tests share them by id. Refusal tests also count rows that must not have changed, since a
// merge has to happen whole or not at all.
class CustomerMergeCommandsTest : public test::SalesCommandsTest {
protected:
    std::int64_t keep = 0, dup = 0;
    void SetUp() override {
        SalesCommandsTest::SetUp();
        // Creation order matters: this record becomes customer 1 and the next one customer 2, and
        // the tests write those ids literally in arguments and in the expected audit text. A
        // customer added earlier would break them.
        keep = customer("Acme Supply");
        dup = customer("ACME supply");
    }
    // Both ids go in as bare JSON numbers. The survivor is the record that stays and the loser the
    // one that is retired, so swapping them would retire Acme Supply and fail the checks on notes
    // and audit rows.
    std::string merge_args() {
        return R"({"survivorId":)" + std::to_string(keep) + R"(,"loserId":)" + std::to_string(dup) + "}";
    }
    // One date serves as both invoice date and due date, since the tests only care which period
    // the document falls in. The text is spliced into the SQL as it is, so pass values without a
    // single quote.
    void invoice_for(std::int64_t customer_id, const std::string& number, const std::string& date) {
        company.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('" + number +
                     "', " + std::to_string(customer_id) + ", '" + date + "', '" + date + "')");
    }
    // Writing the row directly lets a test plant a receipt inside a period that is already closed,
    // as the refusal test does. The amount is a fixed 10, because only the row's owner and date
    // matter here.
    void receipt_for(std::int64_t customer_id, const std::string& number, const std::string& date) {
        company.exec("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id) "
                     "VALUES ('" + number + "', " + std::to_string(customer_id) + ", '" + date + "', 10, " +
                     std::to_string(company.account("4000")) + ")");
    }
};

TEST_F(CustomerMergeCommandsTest, PreviewListsTablesWithRowsInTheFixedOrder) {
    // There is no customer 99, and the preview answers an empty list where the merge itself would
    // refuse an unknown id.
    EXPECT_EQ(ok("preview_customer_merge", R"({"loserId":99})"), "[]");
    invoice_for(dup, "I-1", "2026-01-02");
    invoice_for(dup, "I-2", "2026-01-03");
    receipt_for(dup, "SR-1", "2026-01-04");
    company.exec("INSERT INTO customer_contacts (customer_id, name) VALUES (" + std::to_string(dup) + ", 'Pat')");
    company.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date) VALUES ('E-1', " +
                 std::to_string(dup) + ", '2026-01-05')");
    // The receipt and the contact were inserted before the estimate, yet estimates come second, so
    // the order is the command's own and not that of insertion. Tables without rows for the
    // customer are left out of the list.
    EXPECT_EQ(ok("preview_customer_merge", R"({"loserId":)" + std::to_string(dup) + "}"),
              R"([["invoices",2],["estimates",1],["sales_receipts",1],["customer_contacts",1]])");
}

TEST_F(CustomerMergeCommandsTest, MergeMovesEverythingRetiresTheDuplicateAndAuditsInOneStep) {
    invoice_for(dup, "I-1", "2026-01-02");
    receipt_for(dup, "SR-1", "2026-01-04");
    // An existing note is needed to show that the merge adds its sentence after it instead of
    // replacing it.
    company.exec("UPDATE customers SET notes = 'Old note' WHERE id = " + std::to_string(dup));
    // Both customers have a primary contact, so moving Pat unchanged would leave the survivor with
    // two. The merge has to clear Pat's flag and leave Kim's alone.
    company.exec("INSERT INTO customer_contacts (customer_id, name, is_primary) VALUES (" + std::to_string(keep) +
                 ", 'Kim', 1), (" + std::to_string(dup) + ", 'Pat', 1)");
    EXPECT_EQ(ok("merge_customers", merge_args()), "null");
    EXPECT_EQ(count("invoices", "customer_id = " + std::to_string(keep)), 1);
    // Gifts and sales paid on the spot follow the kept record (giving statements).
    EXPECT_EQ(count("sales_receipts", "customer_id = " + std::to_string(keep)), 1);
    // One primary contact: the survivor's.
    EXPECT_EQ(company.scalar_text("SELECT group_concat(name || is_primary) FROM (SELECT * FROM customer_contacts "
                                  "ORDER BY name)"),
              "Kim1,Pat0");
    // The duplicate's row stays in the table with is_active 0, and the merge sentence follows the
    // old note after a line break. Joining with || gives null if either part is null, so this also
    // proves that both are set.
    EXPECT_EQ(company.scalar_text("SELECT is_active || '|' || notes FROM customers WHERE id = " + std::to_string(dup)),
              "0|Old note\nMerged into Acme Supply (customer \u2014) \u2014 its invoices, estimates, orders and credits "
              "now belong to that record.");
    // No action is named in the query because the merge is the only thing here that writes an
    // audit row for a customer; the fixture's own inserts and the raw note update log none.
    EXPECT_EQ(company.scalar_text("SELECT old_values FROM audit_log WHERE table_name = 'customers' AND record_id = " +
                                  std::to_string(dup)),
              R"({"customer":"ACME supply","is_active":true})");
    // The 3 is one invoice, one receipt and one contact, all taken from the duplicate. Kim already
    // belonged to the survivor and is not counted.
    EXPECT_EQ(company.scalar_text("SELECT new_values FROM audit_log WHERE table_name = 'customers' AND record_id = " +
                                  std::to_string(dup)),
              R"({"customer":"ACME supply","is_active":false,"merged_into":1,"merged_into_name":"Acme Supply",)"
              R"("records_moved":3})");
}

TEST_F(CustomerMergeCommandsTest, RefusalsComeFirstAndChangeNothing) {
    // Customer 1 exists, so this refusal comes from the equal ids alone and not from a failed
    // lookup.
    EXPECT_EQ(refused("merge_customers", R"({"survivorId":1,"loserId":1})"),
              "Validation error: Pick two different customers to merge.");
    // Neither id exists, and the answer names 8, so the survivor is looked up before the loser.
    // The next case has a real survivor and therefore reaches the loser.
    EXPECT_EQ(refused("merge_customers", R"({"survivorId":8,"loserId":9})"), "Not found: Customer 8 not found");
    EXPECT_EQ(refused("merge_customers", R"({"survivorId":1,"loserId":9})"), "Not found: Customer 9 not found");

    company.close_through("2026-01-31");
    // The receipt is dated on the closing day itself, which shows that the boundary belongs to the
    // closed period.
    receipt_for(dup, "SR-1", "2026-01-31");
    EXPECT_EQ(refused("merge_customers", merge_args()),
              "Validation error: ACME supply has a document dated 2026-01-31, inside the period closed through "
              "2026-01-31. Merging would move it to another customer and change what that closed period reports. "
              "Reopen the period first if that is genuinely what you intend.");
    // One day later the receipt is outside the closed period, so the next refusal can only come
    // from the tax filing check.
    company.exec("UPDATE sales_receipts SET receipt_date = '2026-02-01'");
    company.exec("INSERT INTO tax_jurisdictions (name) VALUES ('State')");
    company.exec("INSERT INTO sales_tax_filings (jurisdiction_id, period_start, period_end, filed_at) VALUES "
                 "(1, '2026-03-01', '2026-03-31', '2026-04-10')");
    // This document belongs to the survivor, not the duplicate: the check covers both customers,
    // and an estimate counts as a document. The receipt of 2026-02-01 lies outside the filed month
    // and cannot be the cause.
    company.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date) VALUES ('E-1', " +
                 std::to_string(keep) + ", '2026-03-15')");
    EXPECT_EQ(refused("merge_customers", merge_args()),
              "Validation error: Acme Supply has a document dated 2026-03-15, inside a sales tax period already filed "
              "(through 2026-03-31). Merging would change the detail behind a return you have already submitted.");
    // Five merges have been refused by now, and the receipt still belongs to the duplicate, nobody
    // is retired and no audit row was written.
    EXPECT_EQ(count("sales_receipts", "customer_id = " + std::to_string(dup)), 1);
    EXPECT_EQ(count("customers", "is_active = 0"), 0);
    EXPECT_EQ(count("audit_log", "table_name = 'customers'"), 0);
    // A filing not yet filed does not block.
    company.exec("UPDATE sales_tax_filings SET filed_at = NULL");
    EXPECT_EQ(ok("merge_customers", merge_args()), "null");
}

TEST_F(CustomerMergeCommandsTest, AFailureInsideTheMergeLeavesBothCustomersAsTheyWere) {
    invoice_for(dup, "I-1", "2026-01-02");
    company.exec("INSERT INTO customer_contacts (customer_id, name, is_primary) VALUES (" + std::to_string(dup) +
                 ", 'Pat', 1)");
    // The moves run before the retirement: a refused retirement must undo them.
    company.exec("CREATE TEMP TRIGGER refuse_retirement BEFORE UPDATE OF is_active ON customers "
                 "BEGIN SELECT RAISE(ABORT, 'retirement refused'); END");
    // The trigger is temporary, so it exists only on the connection that made it, and it reaches
    // the merge because the command runs on that same connection. The reply is the general fault
    // text, without the trigger's own words.
    const std::string r = refused("merge_customers", merge_args());
    EXPECT_EQ(r, db::kBooksFaultText) << r;
    EXPECT_EQ(count("invoices", "customer_id = " + std::to_string(dup)), 1);
    EXPECT_EQ(count("customer_contacts", "customer_id = " + std::to_string(dup) + " AND is_primary = 1"), 1);
    EXPECT_EQ(count("customers", "is_active = 0"), 0);
    // A null note reads back as '-', which tells "no note was ever added" apart from an empty one.
    EXPECT_EQ(company.scalar_text("SELECT COALESCE(notes, '-') FROM customers WHERE id = " + std::to_string(dup)), "-");
    EXPECT_EQ(count("audit_log", "table_name = 'customers'"), 0);
    // Without a primary of its own the survivor takes the moved primary as it is.
    company.exec("DROP TRIGGER refuse_retirement");
    // The same merge now succeeds with no repair in between, which also shows that the failed
    // attempt left nothing half moved.
    EXPECT_EQ(ok("merge_customers", merge_args()), "null");
    EXPECT_EQ(count("customer_contacts", "customer_id = " + std::to_string(keep) + " AND is_primary = 1"), 1);
}

TEST_F(CustomerMergeCommandsTest, AFailingCheckReadRefusesTheMerge) {
    // A company file whose closed-through date cannot be read must not merge as if never closed.
    company.exec("ALTER TABLE company_settings RENAME COLUMN period_closed_through TO closed_through_gone");
    // The renamed column makes the read itself fail, which is different from reading null. Null
    // means that no period is closed, and a merge would then go ahead.
    const std::string r = refused("merge_customers", merge_args());
    EXPECT_EQ(r, db::kBooksFaultText) << r;
    EXPECT_EQ(count("customers", "is_active = 0"), 0);
}

TEST_F(CustomerMergeCommandsTest, FreightRateAnswersTheTaxingRateOrNull) {
    company.exec("INSERT INTO tax_jurisdictions (name, freight_taxable) VALUES ('Taxes freight', 1), ('No freight', 0)");
    // The rates get ids 1 to 3. A is active in the jurisdiction that taxes freight, B is the
    // default in the one that does not, and C would tax freight but is inactive.
    company.exec("INSERT INTO tax_rates (name, rate, is_active, jurisdiction_id, is_default) VALUES "
                 "('A', 8.25, 1, 1, 0), ('B', 6, 1, 2, 1), ('C', 7, 0, 1, 0)");
    // Customer 1 now has rate A of its own, while customer 2 has none and falls back to the
    // default, B.
    company.exec("UPDATE customers SET tax_rate_id = 1 WHERE id = " + std::to_string(keep));
    // A missing taxRateId and an explicit null must behave alike, both falling through to the
    // customer's own rate. A rate named in the call wins over the default, and an unknown customer
    // answers null, not a refusal.
    struct FreightCase {
        std::string args;
        const char* reply;
    } const cases[] = {
        {R"({"customerId":1})", "8.25"},
        {R"({"customerId":1,"taxRateId":null})", "8.25"},
        {R"({"customerId":2})", "null"},  // the default rate's jurisdiction taxes no freight
        {R"({"customerId":2,"taxRateId":1})", "8.25"},
        {R"({"customerId":2,"taxRateId":3})", "null"},  // retired rate
        {R"({"customerId":77})", "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(ok("freight_tax_rate", c.args), c.reply) << c.args;
    // A failed read must come back as a refusal. Answering null would look the same as "freight is
    // not taxed".
    company.exec("ALTER TABLE tax_jurisdictions RENAME COLUMN freight_taxable TO freight_gone");
    EXPECT_EQ(refused("freight_tax_rate", R"({"customerId":1})"), db::kBooksFaultText);
}

// The line editor's rate: the same rates as the freight case, but any
// active rate, jurisdiction or not, freight-taxing or not.
TEST_F(CustomerMergeCommandsTest, SalesLineRateAnswersTheChainsRateOrNull) {
    company.exec("INSERT INTO tax_rates (name, rate, is_active, jurisdiction_id, is_default) VALUES "
                 "('A', 8.25, 1, NULL, 0), ('B', 6, 1, NULL, 1), ('C', 7, 0, NULL, 0)");
    company.exec("UPDATE customers SET tax_rate_id = 1 WHERE id = " + std::to_string(keep));
    const std::string a = R"({"id":1,"name":"A","rate":8.25})", b = R"({"id":2,"name":"B","rate":6.0})";
    EXPECT_EQ(ok("sales_line_tax_rate", R"({"customerId":)" + std::to_string(keep) + "}"), a);
    // No customer has id 0, so only the rate named in the call and then the default are left to
    // choose from.
    EXPECT_EQ(ok("sales_line_tax_rate", R"({"customerId":0,"taxRateId":null})"), b);
    EXPECT_EQ(ok("sales_line_tax_rate", R"({"customerId":0,"taxRateId":3})"), b);  // retired: passed over
    EXPECT_EQ(ok("sales_line_tax_rate", R"({"customerId":0,"taxRateId":1})"), a);
    company.exec("UPDATE customers SET tax_exempt = 1 WHERE id = " + std::to_string(keep));
    // Rate 1 is named in the call and is also the customer's own, yet the exemption overrides
    // both.
    EXPECT_EQ(ok("sales_line_tax_rate", R"({"customerId":)" + std::to_string(keep) + R"(,"taxRateId":1})"), "null");
}

TEST_F(CustomerMergeCommandsTest, DeletePaymentRemovesOnePaymentOrSaysWhyNot) {
    EXPECT_EQ(refused("delete_payment", R"({"paymentId":9})"), "Not found: Payment 9 not found");
    models::Invoice inv;
    inv.customer_id = keep;
    inv.invoice_date = "2026-02-02";
    inv.due_date = "2026-03-02";
    inv.status = models::InvoiceStatus::Sent;
    models::InvoiceLineItem line;
    line.description = "Work";
    line.quantity = 1;
    line.unit_price = 100;
    inv.line_items.push_back(line);
    // The invoice and payment go through the services instead of raw SQL, so the balance checked
    // at the end is one the services keep themselves.
    auto saved = sales::save_new_invoice(company.db(), inv);
    ASSERT_TRUE(saved) << saved.error().message();
    models::Payment pay;
    pay.invoice_id = *saved->id;
    pay.payment_date = "2026-02-10";
    pay.amount = 40;
    auto paid = sales::record_invoice_payment(company.db(), pay);
    ASSERT_TRUE(paid) << paid.error().message();
    // The period is closed only after both documents are stored, so the removal is the one step
    // that meets it. The payment of 2026-02-10 lies inside.
    company.close_through("2026-02-28");
    EXPECT_NE(refused("delete_payment", R"({"paymentId":)" + std::to_string(*paid->id) + "}").find("deleting a payment"),
              std::string::npos);
    company.exec("UPDATE company_settings SET period_closed_through = NULL");
    EXPECT_EQ(ok("delete_payment", R"({"paymentId":)" + std::to_string(*paid->id) + "}"), "null");
    EXPECT_EQ(count("payments"), 0);
    // The payment of 40 had brought the 100 invoice down to 60 due, and removing it must give the
    // 40 back.
    EXPECT_EQ(company.scalar_text("SELECT balance_due FROM invoices"), "100.0");
}

}  // namespace
}  // namespace qv::commands
