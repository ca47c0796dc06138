// Outside identifiers of imported records: one per row, unique per table.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "services/banking/external_refs.hpp"
#include "support/purchase_orders_company.hpp"
#include "support/register_books.hpp"

namespace qv::banking {
namespace {

// Checks how imported records keep an outside identifier, either while a purchase order is
// inserted or set later on an existing row. The tests use a fresh company with one vendor and
// compare row counts before and after, so that a refused insert is seen to leave neither an order
// nor its lines. They also cover a transaction opened by the caller and table names that must be
// refused.
struct ExternalRefTest : ::testing::Test {
    test::PurchaseOrdersCompany books;
    std::int64_t vendor = books.vendor("Paper Co");

    models::PurchaseOrder po(const std::string& number) {
        return books.order_record(vendor, number, {test::PurchaseOrdersCompany::po_line("Paper", 2, 5)});
    }
    std::int64_t orders() { return books.scalar_int("SELECT COUNT(*) FROM purchase_orders"); }
    std::int64_t order_lines() { return books.scalar_int("SELECT COUNT(*) FROM purchase_order_line_items"); }
};

TEST_F(ExternalRefTest, PurchaseOrdersKeepTheirIdentifierOrNone) {
    auto plain = insert_purchase_order_with_ref(books.db(), po("PO-1"), std::nullopt);
    ASSERT_TRUE(plain) << test::refusal_text(plain);
    EXPECT_EQ(books.scalar_int("SELECT external_ref IS NULL FROM purchase_orders WHERE id = " + std::to_string(*plain)), 1);

    // The blanks around the identifier are part of it, so the repeat further down has to use the
    // same padded text to collide.
    auto tagged = insert_purchase_order_with_ref(books.db(), po("PO-2"), " TxnID-7 ");
    ASSERT_TRUE(tagged) << test::refusal_text(tagged);
    EXPECT_EQ(books.scalar_text("SELECT external_ref FROM purchase_orders WHERE id = " + std::to_string(*tagged)),
              " TxnID-7 ");  // stored unchanged

    const auto before = orders();
    const auto lines_before = order_lines();
    auto again = insert_purchase_order_with_ref(books.db(), po("PO-3"), " TxnID-7 ");
    // An rfind from position 0 that returns 0 is a prefix test; what the database adds after these
    // words is left open.
    EXPECT_EQ(test::refusal_text(again).rfind("Database error: UNIQUE constraint failed", 0), 0u)
        << test::refusal_text(again);
    EXPECT_EQ(orders(), before);
    // The order's lines are counted too, because an insert undone by halves could leave lines
    // without an order.
    EXPECT_EQ(order_lines(), lines_before);

    // Inside a caller's transaction the caller decides.
    {
        auto g = db::lock_connection(books.db());
        ASSERT_TRUE(g.conn().exec_batch("BEGIN"));
        EXPECT_TRUE(insert_purchase_order_with_ref(books.db(), po("PO-4"), "TxnID-8"));
        // With autocommit still off, the insert has not committed the caller's transaction, so the
        // ROLLBACK below can take PO-4 away again.
        EXPECT_FALSE(g.conn().autocommit());
        ASSERT_TRUE(g.conn().exec_batch("ROLLBACK"));
    }
    EXPECT_EQ(orders(), before);
}

TEST_F(ExternalRefTest, OneIdentifierPerTableAndOnlyKnownTables) {
    const auto order = books.order(po("PO-9"));
    books.exec("INSERT INTO customers (company_name) VALUES ('Acme'); INSERT INTO invoices (invoice_number, "
               "customer_id, invoice_date, due_date) VALUES ('INV-1', (SELECT MAX(id) FROM customers), '2026-03-01', "
               "'2026-03-31')");
    const auto invoice = books.scalar_int("SELECT MAX(id) FROM invoices");
    ASSERT_TRUE(set_external_ref(books.db(), "purchase_orders", order, "REF-1"));
    ASSERT_TRUE(set_external_ref(books.db(), "invoices", invoice, "REF-1"));  // the index is per table
    EXPECT_EQ(books.scalar_text("SELECT external_ref FROM invoices WHERE id = " + std::to_string(invoice)), "REF-1");
    ASSERT_TRUE(set_external_ref(books.db(), "bills", 4242, "REF-1"));  // no such row: nothing changes

    // The name has to match a known table exactly: an existing table that isn't covered, added
    // SQL, a capital letter and an empty name get the same refusal, which repeats the name as
    // given.
    for (const char* table : {"customers", "purchase_orders; DROP TABLE bills", "Invoices", ""}) {
        EXPECT_EQ(test::refusal_text(set_external_ref(books.db(), table, order, "X")),
                  std::string("Validation error: Unknown table for an outside reference: ") + table);
    }
    // The bills table is still in the schema, so the text after the semicolon was not run.
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'bills'"), 1);
}

}  // namespace
}  // namespace qv::banking
