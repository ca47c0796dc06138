// The order list's "left to invoice" is what invoicing the rest of the order
// bills on its lines: the tax rule on each remaining quantity's own net as it
// stands today, not a share of the tax the order line stored. Each case lists
// the order, then invoices everything left and compares.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/sales/invoice.hpp"
#include "models/sales/sales_order_args.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/sales_order_invoicing.hpp"
#include "services/sales/sales_orders.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

// Rates of every case: 1 State 8.25 % (the default), 2 Old 5 %.
// Products: 1 taxable, 2 not taxable.
struct OrderLine {
    double quantity;
    double unit_price;
    double discount_percent;
    std::optional<std::int64_t> rate;
    double stored_tax;  // as the order stored it (an older rate, an import)
    double invoiced;
    std::optional<std::int64_t> product = std::nullopt;
};
struct LeftCase {
    const char* name;
    std::vector<OrderLine> lines;
    const char* since;  // SQL run after the order was taken, or ""
    double left;        // worked by hand
    double discount_percent = 0;
    double freight = 0;
};

double listed_left(InvoiceCompany& co, std::int64_t order_id, models::SalesOrderFilter filter = {}) {
    auto rows = sales::query_sales_orders(co.db(), filter);
    EXPECT_TRUE(rows) << rows.error().message();
    if (rows)
        for (const auto& r : *rows)
            if (r.id == order_id) return r.uninvoiced_total;
    ADD_FAILURE() << "order " << order_id << " not listed";
    return -1;
}

std::int64_t take_order(InvoiceCompany& co, const LeftCase& c) {
    models::SalesOrder o;
    o.customer_id = co.customer_id;
    o.order_date = "2026-03-02";
    o.discount_percent = c.discount_percent;
    o.freight_amount = c.freight;
    for (const auto& l : c.lines) {
        models::SalesOrderLineItem li;
        li.description = "Goods";
        li.quantity = l.quantity;
        li.unit_price = l.unit_price;
        li.discount_percent = l.discount_percent;
        li.tax_rate_id = l.rate;
        li.tax_amount = l.stored_tax;
        li.product_id = l.product;
        o.line_items.push_back(li);
    }
    // As charged: the stored tax stands for what an older rate or a file gave.
    auto saved = sales::insert_sales_order(co.db(), o, sales::LineTaxes::AsCharged);
    EXPECT_TRUE(saved) << saved.error().message();
    if (!saved) return 0;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
        co.exec("UPDATE sales_order_line_items SET quantity_invoiced = " + std::to_string(c.lines[i].invoiced) +
                " WHERE id = " + std::to_string(*saved->line_items[i].id));
    co.exec("UPDATE sales_orders SET status = 'partially_invoiced' WHERE id = " + std::to_string(*saved->id));
    return *saved->id;
}

TEST(SalesOrderLeftToInvoice, IsWhatInvoicingTheRestBills) {
    const LeftCase cases[] = {
        // Each rest 5.00 taxes 0.41; two shares of 0.58 x 5/7 would add to 10.83.
        {"partial quantities on two lines",
         {{7, 1.00, 0, 1, 0.58, 2}, {7, 1.00, 0, 1, 0.58, 2}}, "", 10.82},
        // The order's own discount and freight are billed but not part of the lines' figure.
        {"the order's discount and freight stay out",
         {{7, 1.00, 0, 1, 0.58, 2}, {7, 1.00, 0, 1, 0.58, 2}}, "", 10.82, 10, 25},
        // 3 x 12.99 less 15 % = 33.12, its tax 2.73.
        {"a line discount", {{4, 12.99, 15, 1, 3.64, 1}}, "", 35.85},
        // 3 x 0.335 = 1.005 is a net of 1.01, taxed 0.08.
        {"a half-cent net", {{9, 0.335, 0, 1, 0.25, 6}}, "", 1.09},
        // Old retired: the rest is taxed at the default State 8.25 %: 30.00 + 2.48.
        {"a retired rate", {{10, 5.00, 0, 2, 2.50, 4}}, "UPDATE tax_rates SET is_active = 0 WHERE id = 2", 32.48},
        // State raised to 10 %: 20.02 + 2.00, not 20.02 + two thirds of 2.48.
        {"a rate changed since", {{3, 10.01, 0, 1, 2.48, 1}}, "UPDATE tax_rates SET rate = 10 WHERE id = 1", 22.02},
        {"an exempt customer", {{10, 5.00, 0, 1, 4.13, 4}}, "UPDATE customers SET tax_exempt = 1", 30.00},
        // No line taxed: the chain's rate on the taxable product only (20.00 + 1.65 + 10.00).
        {"an untaxed order takes the chain on taxable items",
         {{2, 10.00, 0, std::nullopt, 0, 0, 1}, {1, 10.00, 0, std::nullopt, 0, 0, 2}}, "", 31.65},
        // 7 x 104,210.75 less 12.5 % = 638,290.84, its tax 52,658.99.
        {"a seven-figure line", {{12, 104210.75, 12.5, 1, 90272.56, 5}}, "", 690949.83},
        {"a credit line beside the goods", {{2, 50.00, 0, 1, 8.25, 0}, {1, -12.50, 0, 1, -1.03, 0}}, "", 94.72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceCompany co;
        co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (1, 'State', 8.25, 1, 1), "
                "(2, 'Old', 5, 0, 1)");
        co.exec("INSERT INTO products (id, sku, name, is_taxable) VALUES (1, 'T', 'Taxable', 1), "
                "(2, 'N', 'Not taxable', 0)");
        const auto order = take_order(co, c);
        ASSERT_NE(order, 0);
        if (*c.since) co.exec(c.since);

        const double left = listed_left(co, order);
        EXPECT_EQ(std::llround(left * 100), std::llround(c.left * 100));

        models::InvoiceFromOrderRequest rest;
        rest.sales_order_id = order;
        rest.invoice_date = "2026-03-10";
        auto inv = sales::invoice_from_sales_order(co.db(), rest);
        ASSERT_TRUE(inv) << inv.error().message();
        double lines = 0;
        for (const auto& l : inv->line_items) lines += sales::invoice_line_net(l) + l.tax_amount;
        EXPECT_EQ(std::llround(lines * 100), std::llround(left * 100));
        if (c.discount_percent == 0 && c.freight == 0) {
            EXPECT_EQ(std::llround(inv->total * 100), std::llround(left * 100));
        }
        EXPECT_EQ(listed_left(co, order), 0.0);
    }
}

TEST(SalesOrderLeftToInvoice, SortsByTheFigureTiesById) {
    InvoiceCompany co;
    co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (1, 'State', 10, 1, 1), "
            "(2, 'Old', 5, 0, 1)");
    co.exec("INSERT INTO products (id, sku, name, is_taxable) VALUES (9, 'N', 'Not taxable', 0)");
    // Stored shares would put the first order (100 + 5.00 stored) below the
    // untaxed 104.00 of the other two; with Old retired it bills 100 + 10.00.
    const auto a = take_order(co, {"a", {{1, 100, 0, 2, 5, 0}}, "", 0});
    const auto b = take_order(co, {"b", {{1, 104, 0, std::nullopt, 0, 0, 9}}, "", 0});
    const auto c = take_order(co, {"c", {{1, 104, 0, std::nullopt, 0, 0, 9}}, "", 0});
    co.exec("UPDATE tax_rates SET is_active = 0 WHERE id = 2");
    const auto order_of = [&](const char* dir) {
        models::SalesOrderFilter f;
        f.sort_by = "left";
        f.sort_dir = dir;
        auto rows = sales::query_sales_orders(co.db(), f);
        EXPECT_TRUE(rows);
        std::vector<std::int64_t> ids;
        for (const auto& r : *rows) ids.push_back(r.id);
        return ids;
    };
    EXPECT_EQ(order_of("asc"), (std::vector<std::int64_t>{b, c, a}));
    EXPECT_EQ(order_of("desc"), (std::vector<std::int64_t>{a, c, b}));
}

}  // namespace
}  // namespace qv::test
