// Sales-order progress from its lines, a void giving back the quantities an
// invoice billed (never below zero), and the order of the refusals of a
// payment's removal.
#include <gtest/gtest.h>

#include <string>

#include "models/sales/invoice.hpp"
#include "models/sales/sales_lines.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/invoice_store.hpp"
#include "services/sales/invoice_time.hpp"
#include "services/sales/late_fees.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

using models::SalesOrderStatus;

// Builds an order in memory only, with no id and no database row. Each pair is the quantity
// ordered, then the quantity already invoiced.
models::SalesOrder order_of(SalesOrderStatus status, std::vector<std::pair<double, double>> lines) {
    models::SalesOrder o;
    o.status = status;
    for (const auto& [qty, invoiced] : lines) {
        models::SalesOrderLineItem l;
        l.quantity = qty;
        l.quantity_invoiced = invoiced;
        o.line_items.push_back(l);
    }
    return o;
}

TEST(SalesOrderProgress, FromItsLines) {
    struct ProgressCase {
        models::SalesOrder order;
        SalesOrderStatus expected;
    };
    // The first two rows bracket the rounding tolerance: 2 ordered less 1.9996 invoiced leaves
    // 0.0004, which counts as fully billed, while 1.99 leaves 0.01 and keeps the order partly
    // invoiced. A closed order with nothing invoiced opens again, so progress may go backwards,
    // but a cancelled one stays cancelled whatever its lines say. An order without lines counts as
    // closed, and so does one billed for more than was ordered, 6 of 5.
    const ProgressCase cases[] = {
        {order_of(SalesOrderStatus::Open, {{5, 5}, {2, 1.9996}}), SalesOrderStatus::Closed},
        {order_of(SalesOrderStatus::Open, {{5, 5}, {2, 1.99}}), SalesOrderStatus::PartiallyInvoiced},
        {order_of(SalesOrderStatus::Closed, {{5, 0}, {2, 0}}), SalesOrderStatus::Open},
        {order_of(SalesOrderStatus::Cancelled, {{5, 5}}), SalesOrderStatus::Cancelled},
        {order_of(SalesOrderStatus::Open, {}), SalesOrderStatus::Closed},
        {order_of(SalesOrderStatus::Open, {{5, 6}}), SalesOrderStatus::Closed},
    };
    // The rows have no names, so a failure prints the row's index.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sales::sales_order_progress(cases[i].order), cases[i].expected) << i;
}

TEST(SalesOrderProgress, VoidGivesBackQuantitiesNotBelowZero) {
    InvoiceCompany co;
    // The order is stored as closed, so finding it open at the end proves that the void worked the
    // status out again from the lines.
    co.exec("INSERT INTO sales_orders (order_number, customer_id, order_date, status) VALUES ('SO-1', " +
            std::to_string(co.customer_id) + ", '2026-03-01', 'closed')");
    // Only 2 of the 5 are marked as invoiced, while the invoice below bills 5. Giving back 5 from
    // 2 would leave -3, so the 0.0 expected at the end can only come from the floor at zero.
    co.exec("INSERT INTO sales_order_line_items (sales_order_id, description, quantity, quantity_invoiced) VALUES "
            "((SELECT MAX(id) FROM sales_orders), 'Widget', 5, 2)");
    auto line = InvoiceCompany::item("Widget", 5, 10);
    // This link ties the invoice line to the order line. Without it the void would have no order
    // quantity to give back.
    line.sales_order_line_item_id = co.scalar_int("SELECT MAX(id) FROM sales_order_line_items");
    auto inv = sales::save_new_invoice(co.db(), co.record(models::InvoiceStatus::Sent, {line}));
    ASSERT_TRUE(inv) << inv.error().message();
    ASSERT_TRUE(sales::void_existing_invoice(co.db(), *inv->id));
    EXPECT_EQ(co.real("SELECT quantity_invoiced FROM sales_order_line_items"), 0.0);
    EXPECT_EQ(co.scalar_text("SELECT status FROM sales_orders"), "open");
}

TEST(PaymentRemoval, RefusalsInOrder) {
    InvoiceCompany co;
    auto inv = sales::save_new_invoice(
        co.db(), co.record(models::InvoiceStatus::Sent, {InvoiceCompany::item("Work", 1, 100)}));
    ASSERT_TRUE(inv);
    const std::string invoice = std::to_string(*inv->id);
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + invoice + ", '2026-03-05', 10)");
    // Each payment's id is read right after its insert, while it is still the highest. Another
    // insert in between would make the variable point at the wrong payment.
    const auto plain = co.scalar_int("SELECT MAX(id) FROM payments");
    // One insert sets up two refusals: the new row is the return itself, and the payment it names
    // through returns_payment_id becomes a returned one. Each has its own message below.
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, returns_payment_id) VALUES (" + invoice +
            ", '2026-03-06', -10, " + std::to_string(plain) + ")");
    const auto ret = co.scalar_int("SELECT MAX(id) FROM payments");
    co.exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount) VALUES ('PMT-1000', " +
            std::to_string(co.customer_id) + ", '2026-03-05', 10)");
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id) VALUES (" + invoice +
            ", '2026-03-05', 10, (SELECT MAX(id) FROM received_payments))");
    const auto part = co.scalar_int("SELECT MAX(id) FROM payments");
    // A deposit row since gone (foreign keys off for the insert only).
    co.exec("PRAGMA foreign_keys = OFF; INSERT INTO payments (invoice_id, payment_date, amount, deposit_id) VALUES (" +
            invoice + ", '2026-03-05', 10, 777); PRAGMA foreign_keys = ON");
    // Deposit 777 has no row, so the refusal has no deposit to name and falls back to the words "a
    // deposit". That is why the expected text reads "in deposit a deposit".
    const auto deposited = co.scalar_int("SELECT MAX(id) FROM payments");
    // Dated in January, so that only this payment falls in the period closed below. The others are
    // dated in March and must be refused for their own reasons, not for their date.
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + invoice + ", '2026-01-05', 10)");
    const auto closed = co.scalar_int("SELECT MAX(id) FROM payments");
    // The period is closed only after the rows are in place, and the removals below then run
    // against it.
    co.close_through("2026-01-31");
    struct RemovalCase {
        std::int64_t id;
        std::string text;
    };
    const RemovalCase cases[] = {
        {ret, "This records a returned check. Undo the return from the payment it took back."},
        {plain, "This check was returned by the bank. Undo the return first if the payment itself was entered wrong."},
        {part, "This is part of payment PMT-1000, which paid more than one invoice. Remove PMT-1000 from Receive "
               "Payment instead."},
        {deposited, "This payment was taken to the bank in deposit a deposit. Delete that deposit first, then remove "
                    "the payment."},
        {9999, "Payment 9999 not found"},
    };
    // The id is printed on failure because an unexpected success carries no message to show.
    for (const auto& k : cases) {
        auto r = sales::delete_invoice_payment(co.db(), k.id);
        ASSERT_FALSE(r) << k.id;
        EXPECT_EQ(r.error().message(), k.text);
    }
    // Nothing but its date stands against this payment, so the refusal comes from the closed
    // period. Only the part of the message that names the action is compared.
    auto r = sales::delete_invoice_payment(co.db(), closed);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("deleting a payment"), std::string::npos) << r.error().message();
    // The plain payment, its return, the part of PMT-1000, the deposited one and the January one
    // make five: no refused removal took a row with it.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments"), 5);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST(InvoiceOrderBy, KnownKeysOnlyAndAscOnlyForAsc) {
    // Each pair maps a key a caller may ask for to the SQL column it stands for. The clause is
    // built from the mapped column, never from the requested text.
    const std::pair<std::string_view, std::string_view> keys[] = {{"total", "i.total"}, {"number", "i.invoice_number"}};
    // The direction is matched without regard to case, and the id column added as tie-breaker
    // follows the same direction, so rows with equal totals keep a fixed order.
    EXPECT_EQ(sales::order_by_clause(std::string("total"), std::string("AsC"), keys, "i.invoice_date DESC", "i.id"),
              "\n ORDER BY i.total ASC, i.id ASC");
    // Only the exact word asc sorts upwards. Anything else, even "ascending", sorts downwards.
    EXPECT_EQ(sales::order_by_clause(std::string("total"), std::string("ascending"), keys, "d", "i.id"),
              "\n ORDER BY i.total DESC, i.id DESC");
    // Keys are case-sensitive, so "Total" is unknown and the default order is used as given. No
    // tie-breaker is added to it, so a default must bring its own, as this one does with i.id.
    EXPECT_EQ(sales::order_by_clause(std::string("Total"), std::nullopt, keys, "i.invoice_date DESC, i.id DESC", "i.id"),
              "\n ORDER BY i.invoice_date DESC, i.id DESC");
}

TEST(InvoiceLateFeeRemoval, TakingBackTheOnlyOpenAmountMarksPaid) {
    InvoiceCompany co;
    auto inv = sales::save_new_invoice(
        co.db(), co.record(models::InvoiceStatus::Sent, {InvoiceCompany::item("Work", 1, 100)}));
    ASSERT_TRUE(inv);
    // Sets up an invoice of 100 that is fully paid and then charged a fee of 5, so the fee is the
    // whole balance. Taking it back gives a total of 105 - 5 = 100 and a balance of 5 - 5 = 0,
    // which must turn overdue into paid.
    co.exec("UPDATE invoices SET late_fee_amount = 5, late_fee_applied_at = '2026-04-01', total = 105, "
            "balance_due = 5, amount_paid = 100, status = 'overdue'");
    ASSERT_TRUE(sales::remove_invoice_late_fee(co.db(), *inv->id));
    // COALESCE is needed because joining a NULL with || would make the whole text NULL.
    EXPECT_EQ(co.scalar_text("SELECT status || ' ' || total || ' ' || balance_due || ' ' || "
                             "COALESCE(late_fee_applied_at, 'none') FROM invoices"),
              "paid 100.0 0.0 none");
}

}  // namespace
}  // namespace qv::test
