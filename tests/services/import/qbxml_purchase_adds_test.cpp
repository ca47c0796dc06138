/*
 * Sends bill and purchase order requests through the QBXML import and checks the answers, the
 * stored rows and the journal entries they lead to. The fixture prepares two expense accounts, a
 * vendor and a product; its static helpers build the request text around them, and run_one sends
 * it. Refused requests must leave the table digest unchanged, and a repeated RefNumber must report
 * the earlier transaction without adding one. Bills are also compared with the same bill saved
 * through the purchases service, so both routes must post alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/purchases/bill.hpp"
#include "services/purchases/bills.hpp"
#include "support/qbxml_books.hpp"
#include "support/table_digest.hpp"

namespace qv::imports {
namespace {

class QbxmlPurchaseAdds : public ::testing::Test, public test::QbxmlBooks {
protected:
    // The base classes are already constructed here, so the database helpers can be used. The
    // order matters: the accounts must exist before their ids are looked up, and the vendor before
    // its default expense account is set to Parts Expense.
    QbxmlPurchaseAdds() {
        exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('6990', 'Shop Supplies', 16), "
             "('6991', 'Parts Expense', 16)");
        supplies = account("6990");
        parts = account("6991");
        paper = vendor("Paper Co");
        exec("UPDATE vendors SET default_expense_account_id = " + std::to_string(parts) + " WHERE id = " +
             std::to_string(paper));
        bolt = product("B-1", "Bolt", 2);
    }
    std::int64_t supplies = 0, parts = 0, paper = 0, bolt = 0;

    // The default vendor is in lower case although the row is Paper Co, so bills using it also
    // rely on names matching in any case.
    static std::string bill_add(const std::string& inner, const std::string& vendor = "paper co") {
        return "<BillAddRq><BillAdd><VendorRef><FullName>" + vendor + "</FullName></VendorRef>" + inner +
               "</BillAdd></BillAddRq>";
    }
    static std::string po_add(const std::string& inner) {
        return "<PurchaseOrderAddRq><PurchaseOrderAdd><VendorRef><FullName>Paper Co</FullName></VendorRef>" + inner +
               "</PurchaseOrderAdd></PurchaseOrderAddRq>";
    }
    // The default account, Shop Supplies, differs from the vendor's default account, so a test can
    // tell which of the two a line was given.
    static std::string expense(const std::string& amount, const std::string& account = "Shop Supplies") {
        return "<ExpenseLineAdd><AccountRef><FullName>" + account + "</FullName></AccountRef><Amount>" + amount +
               "</Amount></ExpenseLineAdd>";
    }
};

TEST_F(QbxmlPurchaseAdds, BillRefusalsStoreNothing) {
    // A bill already added under this RefNumber, to show the vendor is checked first.
    ASSERT_EQ(code(run_one(bill_add("<RefNumber>R-1</RefNumber>" + expense("5")))), "0");
    // Closes the books through 2024 only after the first bill is stored. Both changes come before
    // the digest is taken, so they belong to the state that must not move.
    exec("UPDATE company_settings SET period_closed_through = '2024-12-31'");
    struct Case {
        std::string request;
        std::string code;
        std::string message;
    };
    // The item line without an ItemRef is dropped, which leaves that bill with no lines at all.
    // The last case is valid in itself but dated 2024-06-01, inside the closed period, so the
    // refusal comes from the service as 1000; its empty message means that only the code is
    // compared.
    const std::vector<Case> cases = {
        {bill_add("<RefNumber>R-1</RefNumber>" + expense("5"), "Nobody"), "3140",
         "There is an invalid reference to QuickBooks Vendor \"Nobody\" in the bill."},
        {"<BillAddRq><BillAdd>" + expense("5") + "</BillAdd></BillAddRq>", "3000", "The bill names no vendor."},
        {bill_add("<ItemLineAdd><Desc>Loose</Desc><Amount>3</Amount></ItemLineAdd>"), "3000", "The bill has no lines."},
        {bill_add(expense("5", "Nope")), "3140", "There is an invalid reference to QuickBooks Account \"Nope\" in the bill."},
        {bill_add("<ItemLineAdd><ItemRef><ListID>QV-P-999</ListID></ItemRef></ItemLineAdd>"), "3140",
         "There is an invalid reference to QuickBooks Item \"QV-P-999\" in the bill."},
        {bill_add("<TxnDate>2024-1-5</TxnDate>" + expense("5")), "3000",
         "The TxnDate \"2024-1-5\" isn't a date (YYYY-MM-DD)."},
        {bill_add("<RefNumber>R-2</RefNumber><TxnDate>2024-06-01</TxnDate>" + expense("5")), "1000", ""},
    };
    const std::uint64_t digest = test::table_digest(db());
    for (const auto& c : cases) {
        const XmlElement rs = run_one(c.request);
        EXPECT_EQ(code(rs), c.code) << c.request << " " << message(rs);
        if (!c.message.empty()) {
            EXPECT_EQ(message(rs), c.message) << c.request;
        }
    }
    EXPECT_EQ(test::table_digest(db()), digest);
}

TEST_F(QbxmlPurchaseAdds, BillLinesAddedOnceAndPostedAsTypedIn) {
    // Four lines are sent and three are kept: an expense, an item with quantity 0, an item with a
    // cost, and one without an item that is left out. The item names differ from the product's own
    // B-1 and Bolt in case or by a Hardware: prefix.
    const std::string request = bill_add(
        "<RefNumber>INV-77</RefNumber><TxnDate>2026-01-31</TxnDate><Memo>Web order</Memo>" + expense("19.999") +
        "<ItemLineAdd><ItemRef><FullName>b-1</FullName></ItemRef><Quantity>0</Quantity><Amount>50</Amount></ItemLineAdd>"
        "<ItemLineAdd><ItemRef><FullName>Hardware:Bolt</FullName></ItemRef><Quantity>4</Quantity><Cost>2.5</Cost>"
        "</ItemLineAdd><ItemLineAdd><Desc>no item: left out</Desc></ItemLineAdd>");
    XmlElement rs = run_one(request);
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::int64_t id = scalar_int("SELECT MAX(id) FROM bills");
    EXPECT_EQ(text(rs, {"BillRet", "TxnID"}), "QV-BILL-" + std::to_string(id));
    // 20.00 for the expense, 0 for the item with no quantity and 4 x 2.5 = 10 for the last make
    // 30.00.
    EXPECT_EQ(text(rs, {"BillRet", "AmountDue"}), "30.00");
    // February 2026 has 28 days, so 30 days after January 31 is March 2.
    EXPECT_EQ(text(rs, {"BillRet", "DueDate"}), "2026-03-02");  // 30 days without terms
    EXPECT_EQ(text(rs, {"BillRet", "RefNumber"}), "INV-77");
    auto bill = purchases::load_bill(db(), id);
    ASSERT_TRUE(bill);
    EXPECT_EQ(ctx.results.back().label, "Bill " + bill->bill_number);
    EXPECT_EQ(ctx.results.back().kind, "bill");
    ASSERT_EQ(bill->line_items.size(), 3u);
    const auto& e = bill->line_items[0];
    EXPECT_EQ(e.account_id, supplies);
    // The price keeps its third decimal while the line total is rounded to cents, so 19.999 is
    // stored next to 20.00.
    EXPECT_DOUBLE_EQ(e.unit_price, 19.999);
    EXPECT_DOUBLE_EQ(e.line_total, 20.00);
    EXPECT_EQ(e.description, "Expense");
    const auto& z = bill->line_items[1];
    // With quantity 0 there is no unit price to divide out, so the amount of 50 becomes the price
    // and the line total is 0.
    EXPECT_DOUBLE_EQ(z.quantity, 0);
    EXPECT_DOUBLE_EQ(z.unit_price, 50);
    EXPECT_DOUBLE_EQ(z.line_total, 0);
    EXPECT_EQ(z.account_id, parts);  // the vendor's default expense account
    // A line without a Desc takes the item name exactly as it was sent, prefix included.
    EXPECT_EQ(bill->line_items[2].description, "Hardware:Bolt");
    EXPECT_EQ(scalar_int("SELECT external_ref = 'qbwc:7:bill:INV-77' FROM bills WHERE id = " + std::to_string(id)), 1);

    // The same bill typed in posts the same entry lines.
    models::Bill typed = *bill;
    // Clearing the id makes the copy a new bill, and it gets its own number and no vendor
    // reference; the lines, dates and vendor stay the same, so the two entries can be compared.
    typed.id.reset();
    typed.bill_number = "TYPED-1";
    typed.reference_number.reset();
    auto typed_id = purchases::save_new_bill(db(), typed);
    ASSERT_TRUE(typed_id) << format_app_error(typed_id.error());
    EXPECT_EQ(entry_lines(scalar_int("SELECT journal_entry_id FROM bills WHERE id = " + std::to_string(id))),
              entry_lines(scalar_int("SELECT journal_entry_id FROM bills WHERE id = " + std::to_string(*typed_id))));

    // Counted after the typed copy is saved, so the repeat is measured against both bills.
    const std::int64_t bills = count("bills");
    rs = run_one(request);
    EXPECT_EQ(message(rs), "Already added on an earlier sync.");
    EXPECT_EQ(text(rs, {"BillRet", "TxnID"}), "QV-BILL-" + std::to_string(id));
    // The first label used our own bill number; a repeat is named by the vendor's reference from
    // the request.
    EXPECT_EQ(ctx.results.back().label, "Bill for their INV-77 (already added)");
    EXPECT_EQ(count("bills"), bills);
}

TEST_F(QbxmlPurchaseAdds, PurchaseOrdersOnceAndNumbered) {
    // Inserted directly, without an external_ref, so reusing its number is a clash with an
    // existing order and not a repeat of an earlier sync. That is why the answer is 3000 and not
    // "Already added".
    exec("INSERT INTO purchase_orders (po_number, vendor_id, order_date, status, subtotal, tax_amount, total) VALUES "
         "('PO-00007', " + std::to_string(paper) + ", '2026-01-01', 'draft', 0, 0, 0)");
    const std::string lines = "<PurchaseOrderLineAdd><ItemRef><FullName>B-1</FullName></ItemRef><Quantity>3</Quantity>"
                              "<Rate>1.005</Rate></PurchaseOrderLineAdd>";
    const std::uint64_t digest = test::table_digest(db());
    XmlElement rs = run_one(po_add("<RefNumber>PO-00007</RefNumber>" + lines));
    EXPECT_EQ(code(rs), "3000");
    EXPECT_EQ(message(rs), "Purchase order number PO-00007 is already used in Quorvane.");
    EXPECT_EQ(code(run_one(po_add("<ExpectedDate>next week</ExpectedDate>" + lines))), "3000");
    EXPECT_EQ(code(run_one(po_add("<RefNumber>X</RefNumber>"))), "3000");  // no lines
    EXPECT_EQ(test::table_digest(db()), digest);

    rs = run_one(po_add("<RefNumber>WEB-5</RefNumber><TxnDate>2026-02-01</TxnDate><DueDate>2026-02-20</DueDate>"
                        "<ShipMethodRef><FullName>UPS</FullName></ShipMethodRef>" + lines));
    ASSERT_EQ(code(rs), "0") << message(rs);
    const std::int64_t id = scalar_int("SELECT MAX(id) FROM purchase_orders");
    // 3 x 1.005 = 3.015, which rounds to 3.02. Rounding the rate to cents first would give 3.00 or
    // 3.03.
    EXPECT_EQ(text(rs, {"PurchaseOrderRet", "TotalAmount"}), "3.02");
    EXPECT_EQ(ctx.results.back().label, "Purchase order WEB-5");
    EXPECT_EQ(ctx.results.back().kind, "purchase_order");
    // No ExpectedDate was sent, so the DueDate fills expected_date. The order stays a draft, and
    // its external_ref carries the RefNumber.
    EXPECT_EQ(scalar_int("SELECT expected_date = '2026-02-20' AND shipping_method = 'UPS' AND status = 'draft' AND "
                         "external_ref = 'qbwc:7:purchaseorder:WEB-5' FROM purchase_orders WHERE id = " +
                         std::to_string(id)),
              1);
    // The dates and shipping method are left out here, and the RefNumber alone still leads back to
    // the first order and its id.
    rs = run_one(po_add("<RefNumber>WEB-5</RefNumber>" + lines));
    EXPECT_EQ(message(rs), "Already added on an earlier sync.");
    EXPECT_EQ(ctx.results.back().label, "Purchase order WEB-5 (already added)");
    EXPECT_EQ(ctx.results.back().id, id);

    // Without a RefNumber: the next PO number each time.
    rs = run_one(po_add(lines));
    ASSERT_EQ(code(rs), "0");
    // rfind with position 0 can match only at the start, so this tests for the PO- prefix without
    // fixing the number that follows.
    EXPECT_EQ(text(rs, {"PurchaseOrderRet", "RefNumber"}).rfind("PO-", 0), 0u);
    // The inserted PO-00007, WEB-5 and the automatically numbered order; neither the refusals nor
    // the repeat added a row.
    EXPECT_EQ(count("purchase_orders"), 3);
}

}  // namespace
}  // namespace qv::imports
