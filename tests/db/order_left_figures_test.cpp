// The sales orders' kept figures left to invoice: which writes make an
// order stale (every one its figure or its list filters read, and none
// else: an overdue mark, a payment, a write elsewhere), and a paused batch
// whose insert triggers are parked marking the orders of its invoices at its
// commit.
#include "db/order_left_figures.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/write_batch.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

// Two orders (1 and 2) of the company's customer, each with a line; an
// invoice (1) made from order 1 with a taxed line, and one (2) of no order.
struct OrdersCompany : InvoiceCompany {
    // Parents are written before the rows that refer to them: orders, their lines, invoices, then
    // invoice lines. The ids are fixed so that the cases below can name a row outright.
    OrdersCompany() {
        exec("INSERT INTO sales_orders (id, order_number, customer_id, order_date, status, subtotal, total) VALUES "
             "(1, 'SO-1', " + std::to_string(customer_id) + ", '2026-03-01', 'open', 50, 50), "
             "(2, 'SO-2', " + std::to_string(customer_id) + ", '2026-03-01', 'open', 80, 80)");
        // Order 1 has one of its five units invoiced, which leaves 4 at 10, or 40; order 2 has
        // nothing invoiced, so all 80 is left.
        exec("INSERT INTO sales_order_line_items (id, sales_order_id, line_order, description, quantity, "
             "quantity_invoiced, unit_price, line_total) VALUES (1, 1, 0, 'A', 5, 1, 10, 50), "
             "(2, 2, 0, 'B', 8, 0, 10, 80)");
        // Invoice 1 carries 0.8 of tax on 10 and points at order 1. Invoice 2 has a NULL order, so
        // a write to it or to its line should mark nothing.
        exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
             "tax_amount, total, balance_due, sales_order_id) VALUES (1, 'INV-1', " + std::to_string(customer_id) +
             ", '2026-03-02', '2026-03-10', 'sent', 10, 0.8, 10.8, 10.8, 1), (2, 'INV-2', " +
             std::to_string(customer_id) + ", '2026-03-02', '2026-03-10', 'sent', 5, 0, 5, 5, NULL)");
        exec("INSERT INTO invoice_line_items (id, invoice_id, description, quantity, unit_price, line_total, "
             "tax_amount) VALUES (1, 1, 'A', 1, 10, 10, 0.8), (2, 2, 'C', 1, 5, 5, 0)");
        // The inserts above are writes of the very kinds the cases try, so the marks they leave
        // are dropped here; otherwise a case expecting no mark could fail on the setup's own.
        clear();
    }
    // Empties the list of marks only; the kept figures stay as they are.
    void clear() { exec("DELETE FROM qv_perf_orderleft_stale"); }
    // The marked order ids in ascending order, joined by commas: "1,2" for both orders, an empty
    // string for none. The fixed order lets a test compare the whole list as one string.
    std::string stale() {
        auto g = db::lock_connection(db());
        auto ids = g->query_all("SELECT order_id FROM qv_perf_orderleft_stale ORDER BY order_id",
                                [](db::Stmt& s) { return s.get_int64(0); });
        // A failed read is reported here but does not stop the run: the loop below then walks an
        // empty vector and the result looks like no marks.
        EXPECT_TRUE(ids);
        std::string out;
        for (const auto id : ids ? *ids : std::vector<std::int64_t>{}) out += (out.empty() ? "" : ",") + std::to_string(id);
        return out;
    }
};

TEST(OrderLeftFigures, AWriteMakesStaleTheOrdersWhoseFigureOrFiltersItReads) {
    struct Case {
        const char* name;
        const char* sql;
        // The exact list expected from stale(), so an order marked without need fails the case
        // just as a missed one does.
        const char* stale;
    };
    // Some cases turn on fine points. Setting customer_id to itself still marks order 1, so a
    // write to that column counts even when the value stays the same. An invoice moved from order
    // 1 to 2 marks both, since each one's invoices changed. A deleted order keeps its mark after
    // its row is gone. Status counts when it becomes void or NULL, but not when it goes from sent
    // to overdue or paid. Renumbering the customer needs foreign keys off, because orders and
    // invoices still hold the old id.
    const Case cases[] = {
        {"an order's status", "UPDATE sales_orders SET status = 'closed' WHERE id = 2", "2"},
        {"an order moved to another customer", "UPDATE sales_orders SET customer_id = customer_id WHERE id = 1", "1"},
        {"an order line invoiced", "UPDATE sales_order_line_items SET quantity_invoiced = 2 WHERE id = 2", "2"},
        {"an order line added", "INSERT INTO sales_order_line_items (sales_order_id, line_order, description, "
                                "quantity, unit_price, line_total) VALUES (1, 1, 'X', 1, 1, 1)", "1"},
        {"an order line deleted", "DELETE FROM sales_order_line_items WHERE id = 2", "2"},
        {"an order deleted", "DELETE FROM sales_order_line_items WHERE sales_order_id = 2; DELETE FROM sales_orders "
                             "WHERE id = 2", "2"},
        {"its invoice voided", "UPDATE invoices SET status = 'void' WHERE id = 1", "1"},
        {"its invoice's status set to none", "UPDATE invoices SET status = NULL WHERE id = 1", "1"},
        {"its invoice's total", "UPDATE invoices SET total = 11 WHERE id = 1", "1"},
        {"its invoice's freight", "UPDATE invoices SET freight_amount = 3 WHERE id = 1", "1"},
        {"its invoice moved to another order", "UPDATE invoices SET sales_order_id = 2 WHERE id = 1", "1,2"},
        {"an invoice given an order", "UPDATE invoices SET sales_order_id = 2 WHERE id = 2", "2"},
        {"its invoice deleted", "DELETE FROM invoice_line_items WHERE invoice_id = 1; DELETE FROM invoices WHERE id "
                                "= 1", "1"},
        {"an invoice made from it", "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, "
                                    "total, sales_order_id) SELECT 'INV-3', customer_id, '2026-03-05', '2026-03-05', "
                                    "'draft', 0, 2 FROM "
                                    "sales_orders WHERE id = 2", "2"},
        {"its invoice's line tax", "UPDATE invoice_line_items SET tax_amount = 0.9 WHERE id = 1", "1"},
        {"a taxed line added to its invoice", "INSERT INTO invoice_line_items (invoice_id, description, quantity, "
                                              "unit_price, line_total, tax_amount) VALUES (1, 'T', 1, 1, 1, 0.08)",
         "1"},
        {"its invoice's taxed line deleted", "DELETE FROM invoice_line_items WHERE id = 1", "1"},
        {"its customer renumbered", "PRAGMA foreign_keys = OFF; UPDATE customers SET id = id + 100; PRAGMA "
                                    "foreign_keys = ON", "1,2"},
        // What the figure does not read.
        {"an overdue mark", "UPDATE invoices SET status = 'overdue' WHERE id = 1", ""},
        {"a payment", "UPDATE invoices SET balance_due = 0, status = 'paid' WHERE id = 1", ""},
        {"an untaxed line added to its invoice", "INSERT INTO invoice_line_items (invoice_id, description, quantity, "
                                                 "unit_price, line_total, tax_amount) VALUES (1, 'U', 1, 1, 1, 0)", ""},
        {"an invoice of no order", "UPDATE invoices SET total = 6, status = 'void' WHERE id = 2", ""},
        {"a line of an invoice of no order", "UPDATE invoice_line_items SET tax_amount = 1 WHERE id = 2", ""},
        {"its customer renamed", "UPDATE customers SET company_name = 'Renamed'", ""},
        {"an order's stamp", "UPDATE sales_orders SET updated_at = datetime('now') WHERE id = 1", ""},
        {"a customer of no order added", "INSERT INTO customers (company_name) VALUES ('New')", ""},
        {"a vendor", "INSERT INTO vendors (company_name) VALUES ('Vendor')", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new company for each case, so that no edit or mark carries over and the fixed ids hold
        // again.
        OrdersCompany co;
        // Checked before the edit because a set lacking a trigger could leave the list empty, and
        // the cases that expect no mark would then pass while showing nothing. The lock is a
        // temporary and is released when this statement ends.
        ASSERT_TRUE(db::order_left_figures_ready(db::lock_connection(co.db()).conn()));
        co.exec(c.sql);
        EXPECT_EQ(co.stale(), c.stale);
    }
}

// Reopened, a set whose objects are whole is kept as it is; one missing a
// trigger is made again with every order stale, and is not ready meanwhile.
TEST(OrderLeftFigures, ASetMissingAnObjectIsMadeAgainWithEveryOrderStale) {
    OrdersCompany co;
    // A figure put in by hand as a witness, for order 1 alone: a count of 1 later means the table
    // was neither emptied nor filled again, and 0 means it was cleared.
    co.exec("INSERT INTO qv_perf_orderleft_figures (order_id, customer_id, is_open, left_amount) VALUES (1, 1, 1, 40)");
    {
        auto g = db::lock_connection(co.db());
        db::create_order_left_figures(g.conn());
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_figures"), 1);
    }
    // One missing trigger is enough to make the whole set not ready, since invoice changes could
    // now pass without a mark.
    co.exec("DROP TRIGGER qv_perf_orderleft_invoice_changed");
    EXPECT_FALSE(db::order_left_figures_ready(db::lock_connection(co.db()).conn()));
    {
        auto g = db::lock_connection(co.db());
        db::create_order_left_figures(g.conn());
        EXPECT_TRUE(db::order_left_figures_ready(g.conn()));
    }
    // The witness is gone: a figure kept from before the trigger was lost may have missed a
    // change, so none is carried over.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_figures"), 0);
    // Order 2 is marked as well, though it never had a figure.
    EXPECT_EQ(co.stale(), "1,2");
}

// A batch's own invoices mark nothing while it runs (their insert triggers
// parked with the other sets'); its commit makes their orders stale, and an
// older invoice it changes marks its order as any write does.
TEST(OrderLeftFigures, AParkedBatchMarksTheOrdersOfItsInvoicesAtItsCommit) {
    OrdersCompany co;
    {
        // The block ends the batch's life before the checks below read the company.
        db::WriteBatch batch(co.db(), std::chrono::hours(1), true);
        batch.park_triggers(true);
        const std::string customer = std::to_string(co.customer_id);
        auto unit = batch.unit([&]() -> Status {
            db::Connection& c = batch.conn();
            // A parked trigger is absent from the schema itself, so a count of 0 shows that both
            // are out while the unit runs.
            auto parked = c.query_row("SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                      "('qv_perf_orderleft_invoice_added', 'qv_perf_orderleft_invoice_line_added')",
                                      [](db::Stmt& s) { return s.get_int64(0); });
            EXPECT_TRUE(parked && *parked == 0) << "the batch's insert triggers were not parked";
            // Invoice 10 belongs to order 2 and its line is taxed; invoice 11 has no order and
            // should add no mark; voiding invoice 1 is an update, whose trigger is not among the
            // two checked above, and marks order 1. The bare literals are wrapped in std::string
            // because a braced list in a range-for needs elements of one type.
            for (const std::string& sql :
                 {"INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, "
                  "tax_amount, sales_order_id) VALUES (10, 'B-1', " + customer + ", '2026-03-05', '2026-03-05', "
                  "'sent', 20, 0, 2)",
                  std::string("INSERT INTO invoice_line_items (invoice_id, description, quantity, unit_price, "
                              "line_total, tax_amount) VALUES (10, 'B', 2, 10, 20, 1.5)"),
                  "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total) "
                  "VALUES (11, 'B-2', " + customer + ", '2026-03-05', '2026-03-05', 'sent', 5)",
                  std::string("UPDATE invoices SET status = 'void' WHERE id = 1")})
                if (auto r = c.exec_batch(sql); !r) return fail(AppError::from_sqlite(r.error()));
            return {};
        });
        // A statement that failed inside the unit ends the test here, before anything is
        // committed.
        ASSERT_TRUE(unit) << unit.error().message();
        ASSERT_TRUE(batch.commit());
    }
    // Order 2 comes from the parked insert of invoice 10, order 1 from the voided invoice.
    EXPECT_EQ(co.stale(), "1,2");
    // Nothing may stay pending once the commit has turned the batch's invoices into marks.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_pending"), 0);
    // The count covers the whole set, so it shows that the parked triggers are back; adding a
    // trigger to the set or taking one out means changing this number. GLOB takes the underscores
    // literally, where LIKE would let each match any character.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'qv_perf_orderleft_*' AND type = "
                            "'trigger'"),
              16);
}

}  // namespace
}  // namespace qv::test
