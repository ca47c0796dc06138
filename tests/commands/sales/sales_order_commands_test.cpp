// The sales-order commands through the real dispatch: numbering, totals,
// the list with what is left to invoice, the life of an order (change,
// cancel, close short, delete) and invoicing it in one transaction.
#include <gtest/gtest.h>

#include <string>

#include "db/plain_refusals.hpp"
#include "support/sales_company.hpp"

namespace qv::commands {
namespace {

// Runs the sales-order commands against a company database and checks both the reply text and the
// rows left behind. Fixture helpers build the JSON for orders and invoices, send it through the
// command helpers and read columns back with SQL. Each test first creates an order, then moves it
// on by commands or by direct updates that set up a state quickly. Setup gives the tests one
// customer and one tax rate, and several tests write their ids as a literal 1, so both rows must
// come first in their tables. Refusals are compared with their wording, and tests of failures also
// check that nothing was stored.
class SalesOrderCommandsTest : public test::SalesCommandsTest {
protected:
    std::int64_t acme = 0;
    // The base goes first because the customer helper and the company database come from it. The
    // tax rate inserted here has to get id 1, since the default order line names tax_rate_id 1.
    void SetUp() override {
        SalesCommandsTest::SetUp();
        acme = customer("Acme");
        // The default order's line is taxed at it: 8 % of 50.00 is 4.00.
        company.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 8, 1)");
    }
    // The extra text is spliced in after the line_items array but still inside the order object,
    // so it must start with a comma. The blank order_number asks the command to pick one. The
    // default line is 10 x 5.00 = 50.00 plus 4.00 tax, which gives the 54.00 total the list test
    // expects.
    std::string order_json(const std::string& lines =
                               R"([{"description":"Widget","quantity":10,"unit_price":5,"tax_rate_id":1,"tax_amount":4}])",
                           const std::string& extra = "") {
        return R"({"order":{"order_number":"","customer_id":)" + std::to_string(acme) +
               R"(,"order_date":"2026-03-02","line_items":)" + lines + extra + "}}";
    }
    // Takes the highest id as the new order's, which holds while ids grow and nothing else inserts
    // orders in between.
    std::int64_t create(const std::string& args) {
        ok("create_sales_order", args);
        return company.scalar_int("SELECT MAX(id) FROM sales_orders");
    }
    // The column text goes into the SELECT as it stands, so a caller may pass an SQL expression
    // such as order_number || ' ' || status.
    std::string order_field(std::int64_t id, const std::string& column) {
        return company.scalar_text("SELECT " + column + " FROM sales_orders WHERE id = " + std::to_string(id));
    }
    // The default empty lines array asks for everything still uninvoiced; pass lines to invoice
    // only part. The invoice date matters to the closed-books test, which closes a period that
    // covers it.
    std::string invoice(std::int64_t order, const std::string& lines = "[]") {
        return R"({"request":{"sales_order_id":)" + std::to_string(order) +
               R"(,"invoice_date":"2026-03-05","due_date":null,"lines":)" + lines + "}}";
    }
    // Look the id up again after update_sales_order: the lines sent there carry no id, so an
    // earlier value may not name the stored line.
    std::int64_t first_line(std::int64_t order) {
        return company.scalar_int("SELECT MIN(id) FROM sales_order_line_items WHERE sales_order_id = " +
                                  std::to_string(order));
    }
};

TEST_F(SalesOrderCommandsTest, CreateNumbersFreeNumbersRoundsTotalsAndStoresOpen) {
    // The price has three decimals to show where rounding happens: 2 x 10.005 = 20.01, whereas a
    // price first rounded to 10.01 would give 20.02. Ten percent of 20.01 is 2.001, stored as
    // 2.00, and 20.01 - 2.00 + 5.00 freight = 23.01. The status, quantity_invoiced and line_order
    // sent here are all to be ignored.
    const std::string reply = ok(
        "create_sales_order",
        order_json(R"([{"description":"Bolt","quantity":2,"unit_price":10.005,"quantity_invoiced":3,"line_order":7}])",
                   R"(,"discount_percent":10,"freight_amount":5,"status":"closed")"));
    // rfind with position 0 is a prefix test: it gives 0 only when the reply starts with this
    // text.
    EXPECT_EQ(reply.rfind(R"({"id":1,"order_number":"SO-1001","customer_id":1,"customer_name":"Acme",)", 0), 0u) << reply;
    EXPECT_NE(reply.find(R"("status":"open")"), std::string::npos) << reply;
    EXPECT_NE(reply.find(R"("subtotal":20.01,"tax_amount":0.0,"discount_percent":10.0,"discount_amount":2.0,"total":23.01)"),
              std::string::npos)
        << reply;
    EXPECT_NE(reply.find(R"("line_order":0,"description":"Bolt","attributes":[],"quantity":2.0,"quantity_invoiced":0.0)"),
              std::string::npos)
        << reply;
    // One order exists by now, so the count rule gives 1 + 1001 = 1002.
    create(order_json());
    EXPECT_EQ(order_field(2, "order_number"), "SO-1002");
    // After a deletion count + 1001 names an existing order: the next free number is taken.
    ok("delete_sales_order", R"({"id":1})");
    // Only SO-1002 remains, so 1 + 1001 names it again and the search moves on to 1003.
    create(order_json());
    EXPECT_EQ(order_field(3, "order_number"), "SO-1003");
    // The same clash one step later: two orders give 2 + 1001 = 1003, which is taken, so 1004 is
    // used.
    create(order_json());
    EXPECT_EQ(order_field(4, "order_number"), "SO-1004");
}

TEST_F(SalesOrderCommandsTest, LinesAreCheckedAndAFailingLineStoresNothing) {
    struct OrderRefusalCase {
        const char* lines;
        const char* text;
    } const cases[] = {
        {"[]", "Validation error: A sales order needs at least one line"},
        {R"([{"description":"a","quantity":1,"unit_price":1},{"description":"b","quantity":0}])",
         "Validation error: Every line on a sales order needs a quantity greater than zero. To show an allowance, "
         "use a negative unit price."},
        {R"([{"description":"a","quantity":1,"unit_price":-6},{"description":"b","quantity":1,"unit_price":5}])",
         "Validation error: The allowances on this order come to more than the goods, so it totals less than "
         "nothing."},
    };
    // In the second case the first line is good and the second has quantity zero, so one bad line
    // refuses the whole order. In the third the lines come to -6 + 5 = -1, below zero.
    for (const auto& c : cases) EXPECT_EQ(refused("create_sales_order", order_json(c.lines)), c.text) << c.lines;
    EXPECT_EQ(refused("create_sales_order", order_json(R"([{"description":"a","quantity":1,"product_id":999}])")),
              "Not found: Line 1 product 999 not found");
    // Both tables are counted because an unknown product must leave neither an order without lines
    // nor lines without an order.
    EXPECT_EQ(count("sales_orders"), 0);
    EXPECT_EQ(count("sales_order_line_items"), 0);
    // A negative price is accepted while the order as a whole stays at zero or above: -5 + 10 = 5.
    create(order_json(R"([{"description":"a","quantity":1,"unit_price":-5},{"description":"b","quantity":1,"unit_price":10}])"));
    EXPECT_EQ(order_field(1, "total"), "5.0");
}

TEST_F(SalesOrderCommandsTest, ListShowsWhatIsLeftSortsAndFilters) {
    // This customer gets id 2 and has a NULL name, which the list must answer as an empty string,
    // not null.
    company.exec("INSERT INTO customers (company_name) VALUES (NULL)");
    const auto a = create(order_json());
    // Invoiced quantities and statuses are set directly, so no invoice exists here; the list works
    // out what is left from the order's own lines.
    company.exec("UPDATE sales_order_line_items SET quantity_invoiced = 4 WHERE sales_order_id = " + std::to_string(a));
    company.exec("UPDATE sales_orders SET order_number = 'SO-10', status = 'partially_invoiced' WHERE id = 1");
    const std::string other = R"({"order":{"order_number":"SO-2","customer_id":2,"order_date":"2026-03-01",)"
                              R"("line_items":[{"description":"x","quantity":1,"unit_price":1}]}})";
    create(other);
    company.exec("UPDATE sales_orders SET status = 'closed' WHERE id = 2");
    // Four of ten are invoiced, so 6/10 of the 54.00 total, tax included, is left: 32.40. The
    // closed order still reports its 1.00 as uninvoiced. With no sort given, the later order date
    // comes first.
    EXPECT_EQ(ok("get_sales_orders", R"({"filter":{}})"),
              R"([{"id":1,"order_number":"SO-10","customer_id":1,"customer_name":"Acme","order_date":"2026-03-02",)"
              R"("expected_date":null,"status":"partially_invoiced","total":54.0,"uninvoiced_total":32.4},)"
              R"({"id":2,"order_number":"SO-2","customer_id":2,"customer_name":"","order_date":"2026-03-01",)"
              R"("expected_date":null,"status":"closed","total":1.0,"uninvoiced_total":1.0}])");
    struct OrderSortCase {
        const char* filter;
        const char* first;
    } const sorts[] = {
        {R"({"sort_by":"number","sort_dir":"ASC"})", R"([{"id":2,)"},
        {R"({"sort_by":"number","sort_dir":"ascending"})", R"([{"id":1,)"},
        {R"({"sort_by":"left","sort_dir":"asc"})", R"([{"id":2,)"},
        {R"({"sort_by":"Left","sort_dir":"asc"})", R"([{"id":1,)"},
        {R"({"sort_by":"bogus"})", R"([{"id":1,)"},  // unknown key: date descending
        {R"({"open_only":true})", R"([{"id":1,)"},
        {R"({"customer_id":2})", R"([{"id":2,)"},
    };
    // Nine characters reach just past the first id. Sorting by number puts SO-2 before SO-10,
    // which a plain text comparison would not. ASC works in either case, but "ascending" falls
    // back to descending. Sort keys are case-sensitive: "Left" counts as unknown, and its asc is
    // dropped too, since ascending dates would put order 2 first.
    for (const auto& s : sorts)
        EXPECT_EQ(ok("get_sales_orders", std::string(R"({"filter":)") + s.filter + "}").substr(0, 9), s.first) << s.filter;
    // The table above looks at the first row only, so this makes sure the closed order is missing
    // from the whole list.
    EXPECT_EQ(ok("get_sales_orders", R"({"filter":{"open_only":true}})").find(R"("id":2)"), std::string::npos);
    // Leaving open_only out is fine, as the empty filter shows, but an explicit null is refused
    // while the arguments are read.
    EXPECT_NE(refused("get_sales_orders", R"({"filter":{"open_only":null}})").find("invalid args `filter`"),
              std::string::npos);
}

TEST_F(SalesOrderCommandsTest, InvoicingTakesWhatIsLeftAndRaisesQuantitiesInOneStep) {
    const auto order = create(order_json());
    const auto line = first_line(order);
    // Leaves 10 - 4 = 6 to invoice, the figure behind the refusals and amounts below.
    company.exec("UPDATE sales_order_line_items SET quantity_invoiced = 4");
    struct InvoiceRefusalCase {
        std::string lines;
        std::string text;
    } const cases[] = {
        {R"([{"sales_order_line_item_id":)" + std::to_string(line) + R"(,"quantity":6.001}])",
         "Validation error: Cannot invoice 6.001 of \"Widget\" \u2014 only 6 of the 10 ordered is still uninvoiced. "
         "Change the order if the customer wants more."},
        {R"([{"sales_order_line_item_id":)" + std::to_string(line) + R"(,"quantity":0},{"sales_order_line_item_id":)" +
             std::to_string(line) + R"(,"quantity":-1}])",
         "Validation error: No quantities were selected to invoice."},
        {R"([{"sales_order_line_item_id":999,"quantity":0}])", "Validation error: That line is not on this sales order"},
    };
    // Asking for 6.001 exceeds the 6 left by 0.001, too much for the tolerance. Zero and negative
    // quantities are passed over, and the request fails only because nothing remains. A line of
    // another order is refused even at quantity zero, so that check comes before the skipping.
    for (const auto& c : cases) EXPECT_EQ(refused("create_invoice_from_sales_order", invoice(order, c.lines)), c.text);
    EXPECT_EQ(count("invoices"), 0);

    const std::string inv = ok("create_invoice_from_sales_order", invoice(order));
    EXPECT_NE(inv.find(R"("sales_order_id":1,)"), std::string::npos) << inv;
    EXPECT_NE(inv.find(R"("status":"sent")"), std::string::npos) << inv;
    // The line's tax follows the quantity: 4.00 x 6/10 = 2.40, which is also 8 % of 30.00.
    EXPECT_EQ(company.scalar_text("SELECT quantity || '/' || tax_amount FROM invoice_line_items"), "6.0/2.4");
    EXPECT_EQ(company.scalar_text("SELECT quantity_invoiced FROM sales_order_line_items"), "10.0");
    EXPECT_EQ(order_field(order, "status"), "closed");
    // With 4 + 6 = 10 invoiced nothing is left, and the refusal names the invoice that took the
    // rest.
    EXPECT_EQ(refused("create_invoice_from_sales_order", invoice(order)),
              "Validation error: Sales order SO-1001 is already fully invoiced on " +
                  company.scalar_text("SELECT invoice_number FROM invoices") + ".");
    EXPECT_EQ(ok("get_sales_order_invoice_refs", R"({"id":1})"),
              "[[1,\"" + company.scalar_text("SELECT invoice_number FROM invoices") + "\"]]");
    // This command answers bare invoice ids, where the refs command pairs each id with its number.
    // An order id that does not exist gives an empty list, not a refusal.
    EXPECT_EQ(ok("get_sales_order_invoices", R"({"id":1})"), "[1]");
    EXPECT_EQ(ok("get_sales_order_invoices", R"({"id":7})"), "[]");
}

TEST_F(SalesOrderCommandsTest, AQuantityWithinTheToleranceIsAcceptedAndCapped) {
    const auto order = create(order_json());
    const auto line = first_line(order);
    ok("create_invoice_from_sales_order",
       invoice(order, R"([{"sales_order_line_item_id":)" + std::to_string(line) + R"(,"quantity":4}])"));
    EXPECT_EQ(order_field(order, "status"), "partially_invoiced");
    // Six are left and 6.0004 is asked for, 0.0004 over. That is accepted, but the stored quantity
    // is held at the 10 ordered instead of becoming 10.0004.
    ok("create_invoice_from_sales_order",
       invoice(order, R"([{"sales_order_line_item_id":)" + std::to_string(line) + R"(,"quantity":6.0004}])"));
    EXPECT_EQ(company.scalar_text("SELECT quantity_invoiced FROM sales_order_line_items"), "10.0");
    EXPECT_EQ(order_field(order, "status"), "closed");
}

TEST_F(SalesOrderCommandsTest, AFailedInvoiceLeavesTheOrderUninvoiced) {
    const auto order = create(order_json());
    // The books are closed after the order is created; the invoice date, 2026-03-05, falls inside
    // the closed period.
    company.close_through("2026-03-31");
    const std::string r = refused("create_invoice_from_sales_order", invoice(order));
    EXPECT_EQ(r.rfind("Validation error: The books are closed through Mar 31, 2026, so an invoice can't be dated", 0), 0u)
        << r;
    EXPECT_EQ(count("invoices"), 0);
    EXPECT_EQ(company.scalar_text("SELECT quantity_invoiced FROM sales_order_line_items"), "0.0");
    EXPECT_EQ(order_field(order, "status"), "open");
}

TEST_F(SalesOrderCommandsTest, AFailureAfterTheInvoiceIsSavedLeavesNoInvoice) {
    const auto order = create(order_json());
    // The invoice is stored before the order's quantities are raised: both must roll back.
    company.exec("CREATE TEMP TRIGGER refuse_invoiced_quantity BEFORE UPDATE OF quantity_invoiced ON "
                 "sales_order_line_items BEGIN SELECT RAISE(ABORT, 'quantity refused'); END");
    const std::string r = refused("create_invoice_from_sales_order", invoice(order));
    // The reply is the general books-fault text; the trigger's own message does not reach the
    // caller.
    EXPECT_EQ(r, db::kBooksFaultText) << r;
    EXPECT_EQ(count("invoices"), 0);
    EXPECT_EQ(count("invoice_line_items"), 0);
    // Journal entries are counted too, as a posting left without its invoice would put the ledger
    // out.
    EXPECT_EQ(count("journal_entries"), 0);
    EXPECT_EQ(company.scalar_text("SELECT quantity_invoiced FROM sales_order_line_items"), "0.0");
    EXPECT_EQ(order_field(order, "status"), "open");
}

// An order sold untaxed is invoiced as sold: the customer's rate does not tax
// on the invoice lines the order did not tax.
TEST_F(SalesOrderCommandsTest, AnOrderSoldUntaxedIsInvoicedUntaxedForATaxableCustomer) {
    company.exec("UPDATE customers SET tax_rate_id = 1 WHERE id = 1");
    company.exec("INSERT INTO services (code, name, is_taxable) VALUES ('LAB', 'Labor', 0)");
    // Neither line names a tax rate, though the customer now has one. The goods line is the
    // telling one: taxed at 8 % it would add 8.00 and make the invoice 208.00, not 2 x 50 + 100 =
    // 200.00.
    const auto order = create(order_json(R"([{"description":"Goods","quantity":2,"unit_price":50},)"
                                         R"({"description":"Labor","quantity":1,"unit_price":100,"service_id":1}])"));
    ok("create_invoice_from_sales_order", invoice(order));
    EXPECT_EQ(company.scalar_text("SELECT group_concat(COALESCE(tax_rate_id, '-') || ':' || tax_amount, ' ') FROM "
                                  "(SELECT * FROM invoice_line_items ORDER BY line_order)"),
              "-:0.0 -:0.0");
    EXPECT_EQ(company.scalar_text("SELECT total FROM invoices"), "200.0");
}

TEST_F(SalesOrderCommandsTest, ChangesAreRefusedOnceAnythingIsInvoiced) {
    const auto order = create(order_json());
    const std::string change =
        R"({"order":{"id":1,"order_number":"SO-1001","customer_id":1,"order_date":"2026-03-09","line_items":[)"
        R"({"description":"Gadget","quantity":3,"unit_price":2,"quantity_invoiced":3}]}})";
    const std::string changed = ok("update_sales_order", change);
    EXPECT_NE(changed.find(R"("order_date":"2026-03-09")"), std::string::npos) << changed;
    // What the client says was invoiced is not stored: no invoice stands behind it.
    EXPECT_EQ(company.scalar_text("SELECT description || ':' || quantity_invoiced FROM sales_order_line_items"),
              "Gadget:0.0");
    // This request has no line_items either, so the missing id is reported ahead of the missing
    // lines.
    EXPECT_EQ(refused("update_sales_order", R"({"order":{"order_number":"x","customer_id":1,"order_date":"2026-03-09"}})"),
              "Validation error: Sales order ID required");
    // Invoicing one of the three is enough to lock the lines; the very change accepted above is
    // now refused.
    ok("create_invoice_from_sales_order", invoice(order, R"([{"sales_order_line_item_id":)" +
                                                             std::to_string(first_line(order)) + R"(,"quantity":1}])"));
    EXPECT_EQ(refused("update_sales_order", change),
              "Validation error: This order has already been partly invoiced, so its lines can no longer be changed. "
              "Edit the invoice instead, or cancel the remaining quantity.");
    EXPECT_EQ(refused("update_sales_order",
                      R"({"order":{"id":9,"order_number":"x","customer_id":1,"order_date":"2026-03-09"}})"),
              "Not found: Sales order 9 not found");
}

TEST_F(SalesOrderCommandsTest, CancelCloseAndDeleteFollowTheOrdersState) {
    const auto a = create(order_json());
    EXPECT_EQ(ok("cancel_sales_order", R"({"id":1})"), "null");
    // The suffix frees the plain number, which the next order below takes again.
    EXPECT_EQ(order_field(a, "order_number || ' ' || status"), "SO-1001-CANCELLED cancelled");
    company.exec("UPDATE sales_orders SET external_ref = 'QB-1' WHERE id = 1");
    // Cancelling also clears external_ref; COALESCE shows the resulting NULL as a dash.
    ok("cancel_sales_order", R"({"id":1})");
    EXPECT_EQ(order_field(a, "order_number || ' ' || COALESCE(external_ref, '-')"), "SO-1001-CANCELLED-CANCELLED -");
    const auto b = create(R"({"order":{"order_number":"SO-1001","customer_id":1,"order_date":"2026-03-02",)"
                          R"("line_items":[{"description":"x","quantity":1}]}})");
    // Occupies the name the next cancel would use, so that order must get a counted suffix,
    // CANCELLED2.
    company.exec("UPDATE sales_orders SET order_number = 'SO-1001-CANCELLED' WHERE id = 1");
    ok("cancel_sales_order", R"({"id":)" + std::to_string(b) + "}");
    EXPECT_EQ(order_field(b, "order_number"), "SO-1001-CANCELLED2");

    EXPECT_EQ(refused("close_sales_order_short", R"({"id":1})"),
              "Validation error: This order was cancelled; there is nothing to close.");
    EXPECT_EQ(refused("create_invoice_from_sales_order", invoice(a)),
              "Validation error: This order was cancelled; it cannot be invoiced.");
    const auto c = create(order_json());
    ok("close_sales_order_short", R"({"id":)" + std::to_string(c) + "}");
    EXPECT_EQ(order_field(c, "status"), "closed");
    const std::string stamp = order_field(c, "updated_at");
    // Closing an order that is already closed is answered as a success and leaves updated_at
    // unchanged.
    EXPECT_EQ(ok("close_sales_order_short", R"({"id":)" + std::to_string(c) + "}"), "null");
    EXPECT_EQ(order_field(c, "updated_at"), stamp);
    EXPECT_EQ(refused("cancel_sales_order", R"({"id":)" + std::to_string(c) + "}"),
              "Validation error: This order is fully invoiced, so there is nothing left to cancel.");

    // Invoicing a closed-short order reopens it; an invoiced order is not deleted.
    ok("create_invoice_from_sales_order", invoice(c, R"([{"sales_order_line_item_id":)" +
                                                         std::to_string(first_line(c)) + R"(,"quantity":2}])"));
    // The status is worked out again from the quantities: 2 of 10 invoiced makes the closed order
    // partially invoiced.
    EXPECT_EQ(order_field(c, "status"), "partially_invoiced");
    EXPECT_EQ(refused("delete_sales_order", R"({"id":)" + std::to_string(c) + "}"),
              "Validation error: Order " + order_field(c, "order_number") +
                  " has been invoiced, so it stays as part of that history. Use Cancel Remainder to abandon what is "
                  "left; that also frees the order number for a corrected import.");
    // This order was cancelled but never invoiced, so it can be deleted, and its lines must go
    // with it.
    EXPECT_EQ(ok("delete_sales_order", R"({"id":)" + std::to_string(b) + "}"), "null");
    EXPECT_EQ(count("sales_order_line_items", "sales_order_id = " + std::to_string(b)), 0);
    EXPECT_EQ(refused("delete_sales_order", R"({"id":55})"), "Not found: Sales order 55 not found");
}

}  // namespace
}  // namespace qv::commands
