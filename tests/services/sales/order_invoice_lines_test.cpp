// The order list's "left to invoice" is what is left of the order in its own
// figures: each remaining quantity's net, the order's discount off it, the
// share of the tax the order line holds, and the freight not yet billed, so
// an untouched order leaves its total and it never exceeds the order; once
// invoices stand, it is the order's total less theirs, to the cent. An
// invoice made of the rest is taxed by the rule as it stands (a rate changed
// or retired since), but a line sold untaxed stays untaxed. The order's
// freight is billed once across its invoices, voids given back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "models/sales/invoice.hpp"
#include "models/sales/sales_order_args.hpp"
#include "repositories/rows/natural_number_key.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/invoice_changes.hpp"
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
    double billed = -1;  // the invoice of the rest's lines, net and tax; -1: as `left`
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

TEST(SalesOrderLeftToInvoice, IsTheRestOfTheOrdersOwnFigures) {
    const LeftCase cases[] = {
        // Each rest 5.00 shares 0.41 of its line's 0.58.
        {"partial quantities on two lines",
         {{7, 1.00, 0, 1, 0.58, 2}, {7, 1.00, 0, 1, 0.58, 2}}, "", 10.82},
        // 10.00 less the order's 10 % (1.00), its tax 0.82 and the unbilled
        // freight 25.00; invoiced, each rest is taxed on 4.50 (0.37).
        {"the order's discount and freight",
         {{7, 1.00, 0, 1, 0.58, 2}, {7, 1.00, 0, 1, 0.58, 2}}, "", 34.82, 10, 25, 10.74},
        // 3 x 12.99 less 15 % = 33.12, its tax 2.73.
        {"a line discount", {{4, 12.99, 15, 1, 3.64, 1}}, "", 35.85},
        // 3 x 0.335 = 1.005 is a net of 1.01, taxed 0.08.
        {"a half-cent net", {{9, 0.335, 0, 1, 0.25, 6}}, "", 1.09},
        // Old retired: the order holds 1.50 of tax on the rest; the invoice is
        // taxed at the default State 8.25 %: 30.00 + 2.48.
        {"a retired rate", {{10, 5.00, 0, 2, 2.50, 4}}, "UPDATE tax_rates SET is_active = 0 WHERE id = 2", 31.50,
         0, 0, 32.48},
        // State raised to 10 %: the order's 20.02 + 1.65; the invoice 20.02 + 2.00.
        {"a rate changed since", {{3, 10.01, 0, 1, 2.48, 1}}, "UPDATE tax_rates SET rate = 10 WHERE id = 1", 21.67,
         0, 0, 22.02},
        {"an exempt customer", {{10, 5.00, 0, 1, 4.13, 4}}, "UPDATE customers SET tax_exempt = 1", 32.48, 0, 0, 30.00},
        // No line taxed: the order holds no tax (30.00), nor does its invoice,
        // though the customer and the product are taxable.
        {"an untaxed order of a taxable customer",
         {{2, 10.00, 0, std::nullopt, 0, 0, 1}, {1, 10.00, 0, std::nullopt, 0, 0, 2}}, "", 30.00},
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
        EXPECT_EQ(std::llround(lines * 100), std::llround((c.billed < 0 ? c.left : c.billed) * 100));
        if (c.discount_percent == 0 && c.freight == 0 && c.billed < 0) {
            EXPECT_EQ(std::llround(inv->total * 100), std::llround(left * 100));
        }
        EXPECT_EQ(listed_left(co, order), 0.0);
    }
}

// Invoiced in part, an order leaves its own total less what its invoices
// bill, in cents: the invoice carries the order's lines as sold (an untaxed
// line untaxed for a taxable customer, the order's discount), and the two
// add up to the order, where re-pricing the rest would drift a cent.
TEST(SalesOrderLeftToInvoice, IsTheOrdersTotalLessItsInvoicesInCents) {
    struct PartCase {
        const char* name;
        std::vector<OrderLine> lines;
        double discount_percent;
        std::vector<double> picks;  // quantity per line on the first invoice
        double order_total, invoiced, left;
    } cases[] = {
        // 20 loaves at 4.25, untaxed, for a taxable customer; 5 invoiced.
        {"an untaxed order invoiced for 5", {{20, 4.25, 0, std::nullopt, 0, 0, 1}}, 0, {5}, 85.00, 21.25, 63.75},
        // 20.20 less 15 % (3.03) is 17.17; one of two: 10.10 less 1.52 = 8.58;
        // the rest re-priced would be 8.58 too, a cent short of the order.
        {"a discounted order in halves", {{2, 10.10, 0, std::nullopt, 0, 0, 2}}, 15, {1}, 17.17, 8.58, 8.59},
        // Taxed at 8.25 % beside an untaxed line, 15 % off the order.
        {"taxed and untaxed lines, discounted", {{3, 45.00, 0, 1, 9.47, 0, 1}, {7, 19.99, 0, std::nullopt, 0, 0, 2}},
         15, {2, 3}, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceCompany co;
        co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (1, 'State', 8.25, 1, 1)");
        co.exec("INSERT INTO products (id, sku, name, is_taxable) VALUES (1, 'T', 'Taxable', 1), "
                "(2, 'N', 'Not taxable', 0)");
        models::SalesOrder o;
        o.customer_id = co.customer_id;
        o.order_date = "2026-03-02";
        o.discount_percent = c.discount_percent;
        for (const auto& l : c.lines) {
            models::SalesOrderLineItem li;
            li.description = "Goods";
            li.quantity = l.quantity;
            li.unit_price = l.unit_price;
            li.tax_rate_id = l.rate;
            li.tax_amount = l.stored_tax;
            li.product_id = l.product;
            o.line_items.push_back(li);
        }
        auto saved = sales::insert_sales_order(co.db(), o, sales::LineTaxes::Checked);
        ASSERT_TRUE(saved) << saved.error().message();
        if (c.order_total >= 0) {
            EXPECT_EQ(std::llround(saved->total * 100), std::llround(c.order_total * 100));
        }

        models::InvoiceFromOrderRequest part;
        part.sales_order_id = *saved->id;
        part.invoice_date = "2026-03-10";
        for (std::size_t i = 0; i < c.picks.size(); ++i) part.lines.push_back({*saved->line_items[i].id, c.picks[i]});
        auto inv = sales::invoice_from_sales_order(co.db(), part);
        ASSERT_TRUE(inv) << inv.error().message();
        if (c.invoiced >= 0) {
            EXPECT_EQ(std::llround(inv->total * 100), std::llround(c.invoiced * 100));
        }
        for (std::size_t i = 0; i < inv->line_items.size(); ++i) {
            const auto& sold = saved->line_items[i];
            EXPECT_EQ(inv->line_items[i].tax_rate_id.has_value(), sold.tax_rate_id.has_value()) << "line " << i;
            if (!sold.tax_rate_id) {
                EXPECT_EQ(inv->line_items[i].tax_amount, 0.0) << "line " << i;
            }
        }
        EXPECT_DOUBLE_EQ(inv->discount_percent, c.discount_percent);
        const double left = listed_left(co, *saved->id);
        EXPECT_EQ(std::llround(left * 100), std::llround(saved->total * 100) - std::llround(inv->total * 100));
        if (c.left >= 0) {
            EXPECT_EQ(std::llround(left * 100), std::llround(c.left * 100));
        }

        // The rest invoiced, nothing is left; the invoices add up to the order
        // when the rest was priced the same way (no cent drift on the list).
        models::InvoiceFromOrderRequest rest;
        rest.sales_order_id = *saved->id;
        rest.invoice_date = "2026-03-11";
        auto second = sales::invoice_from_sales_order(co.db(), rest);
        ASSERT_TRUE(second) << second.error().message();
        EXPECT_EQ(listed_left(co, *saved->id), 0.0);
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

// The list's pages, in each of its orders both ways, are the whole list cut
// in turn: the same orders with the same figures (by what is left, worked out
// for every order before the page is cut; otherwise for the page's own).
TEST(SalesOrderLeftToInvoice, PagesAreTheWholeListCutInEveryOrder) {
    InvoiceCompany co;
    co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (1, 'State', 10, 1, 1)");
    // Five orders of 3, 1, 4, 1 and 5 at 100.00 (ties in what is left too).
    const double quantities[] = {3, 1, 4, 1, 5};
    for (double q : quantities) take_order(co, {"order", {{q, 100, 0, 1, 10 * q, 0}}, "", 0});
    co.exec("UPDATE sales_orders SET total = 50 + id * 7 % 5, order_date = date('2026-01-01', '+' || (id % 3) || ' days')");
    for (const char* by : {"number", "date", "customer", "status", "total", "left"})
        for (const char* dir : {"asc", "desc"}) {
            models::SalesOrderFilter f;
            f.sort_by = by;
            f.sort_dir = dir;
            auto whole = sales::query_sales_orders(co.db(), f);
            ASSERT_TRUE(whole) << by;
            ASSERT_EQ(whole->size(), 5u) << by;
            std::vector<std::pair<std::int64_t, double>> expected, got;
            for (const auto& r : *whole) expected.emplace_back(r.id, r.uninvoiced_total);
            f.per_page = 2;
            for (std::int64_t page = 1; page <= 4; ++page) {
                f.page = page;
                auto rows = sales::query_sales_orders(co.db(), f);
                ASSERT_TRUE(rows) << by << " page " << page;
                EXPECT_LE(rows->size(), 2u);
                for (const auto& r : *rows) got.emplace_back(r.id, r.uninvoiced_total);
            }
            EXPECT_EQ(got, expected) << by << " " << dir;
        }
}

// Every page of the list, for each filter the screen and the customer's page
// offer and in each order both ways, holds the rows and order of the plain
// read (the list's query as it read before it walked an index: every order
// of the filter sorted whole, ties by id in the same direction), on a book
// with every status and ties in each column (two customers named alike in
// different cases, one with no name at all). Run twice: with few customers,
// whose page by customer walks the customers in name order, and with many
// customers without orders, whose page sorts the orders. Each time in three
// numberings: numbers that differ in value alone; keyed numbers with ties in
// case ("SO-1", "so-1") and leading zeros ("SO-0", "SO-00", "SO-000") and one
// without digits, whose page by number walks the index of the numbers' key
// (no temporary sort in its plan); and those with numbers of another shape
// ("2024-0007", "2024-07", a cancelled order's "SO-1-CANCELLED"), merged
// into that walk in the collation's order.
TEST(SalesOrderList, EveryPageIsThePlainReadCut) {
    InvoiceCompany co;
    co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (1, 'State', 10, 1, 1)");
    co.exec("INSERT INTO customers (company_name) VALUES ('acme supply')");
    const std::int64_t twin = co.scalar_int("SELECT MAX(id) FROM customers");
    co.exec("INSERT INTO customers (first_name, last_name) VALUES ('Zoe', 'Adams')");
    co.exec("INSERT INTO customers (company_name, first_name) VALUES ('  ', NULL)");
    const std::int64_t nameless = co.scalar_int("SELECT MAX(id) FROM customers");
    const double quantities[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8};
    const char* statuses[] = {"open", "partially_invoiced", "closed", "cancelled"};
    for (std::size_t k = 0; k < std::size(quantities); ++k) {
        const auto id = take_order(co, {"order", {{quantities[k], 100, 0, 1, 10 * quantities[k], k % 3 ? 0.0 : 1}},
                                        "", 0});
        co.exec("UPDATE sales_orders SET customer_id = " + std::to_string(co.customer_id + k % 4) +
                ", status = '" + statuses[k % 4] + "', total = 50 + id * 7 % 5, order_number = 'SO-' || (id * 5 % 13)"
                ", order_date = date('2026-01-01', '+' || (id % 3) || ' days') WHERE id = " + std::to_string(id));
    }
    // The plain read of the ids, in the order asked.
    const auto plain = [&](const models::SalesOrderFilter& f) {
        static const std::map<std::string, std::string> columns = {
            {"number", "so.order_number COLLATE NATURALSORT"}, {"date", "so.order_date"},
            {"customer", "customer_name COLLATE NOCASE"},      {"status", "so.status"},
            {"total", "so.total"}};
        std::string sql = "SELECT so.id, COALESCE(NULLIF(TRIM(c.company_name), ''), NULLIF(TRIM(COALESCE("
                          "c.first_name, '') || ' ' || COALESCE(c.last_name, '')), '')) AS customer_name "
                          "FROM sales_orders so JOIN customers c ON c.id = so.customer_id WHERE (?1 IS NULL OR "
                          "so.customer_id = ?1)";
        if (f.open_only) sql += " AND so.status IN ('open','partially_invoiced')";
        const std::string dir = f.sort_dir == std::string("asc") ? "ASC" : "DESC";
        sql += f.sort_by ? " ORDER BY " + columns.at(*f.sort_by) + " " + dir + ", so.id " + dir
                         : std::string(" ORDER BY so.order_date DESC, so.id DESC");
        auto g = db::lock_connection(co.db());
        auto ids = g->query_all(sql, [](db::Stmt& st) { return st.get_int64(0); }, f.customer_id);
        EXPECT_TRUE(ids);
        return ids ? *ids : std::vector<std::int64_t>{};
    };
    // The statements a read of the list ran by the numbers' key, with their
    // plans.
    struct Traced {
        std::vector<std::string> sql;
        static int on_statement(unsigned, void* self, void* stmt, void*) {
            const std::string text = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (text.find(repo::natural_number_key_sql("so.order_number")) != std::string::npos)
                static_cast<Traced*>(self)->sql.push_back(text);
            return 0;
        }
    };
    const auto key_plans = [&](const models::SalesOrderFilter& f) {
        Traced traced;
        sqlite3* raw = co.db().unlocked_connection().raw();
        sqlite3_trace_v2(raw, SQLITE_TRACE_STMT, &Traced::on_statement, &traced);
        EXPECT_TRUE(sales::query_sales_orders(co.db(), f));
        sqlite3_trace_v2(raw, 0, nullptr, nullptr);
        std::vector<std::string> plans;
        auto g = db::lock_connection(co.db());
        for (const auto& sql : traced.sql) {
            auto rows = g->query_all("EXPLAIN QUERY PLAN " + sql, [](db::Stmt& st) { return st.get_text(3); },
                                     f.customer_id);
            EXPECT_TRUE(rows);
            std::string plan;
            for (const auto& r : rows ? *rows : std::vector<std::string>{}) plan += r + "; ";
            plans.push_back(plan);
        }
        return plans;
    };
    const char* const numberings[] = {
        "'SO-' || (id * 5 % 13)",
        "CASE WHEN id = 6 THEN 'SO-' ELSE CASE id % 4 WHEN 0 THEN 'so-' WHEN 1 THEN 'SO-' WHEN 2 THEN 'SO-0' "
        "ELSE 'So-00' END || (id % 3) END",
        "CASE id WHEN 7 THEN '2024-0007' WHEN 11 THEN '2024-07' WHEN 2 THEN 'SO-1-CANCELLED' WHEN 6 THEN 'SO-' "
        "ELSE CASE id % 4 WHEN 0 THEN 'so-' WHEN 1 THEN 'SO-' WHEN 2 THEN 'SO-0' ELSE 'So-00' END || (id % 3) END"};
    for (const bool many_customers : {false, true}) {
        if (many_customers)
            co.exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 200) "
                    "INSERT INTO customers (company_name) SELECT 'Idle ' || k FROM n");
        for (const char* numbering : numberings) {
            co.exec("UPDATE sales_orders SET order_number = 'N' || id");
            co.exec(std::string("UPDATE sales_orders SET order_number = ") + numbering);
            for (const std::optional<std::int64_t> customer : {std::optional<std::int64_t>{}, std::optional(twin),
                                                                std::optional(nameless)})
                for (const bool open_only : {false, true})
                    for (const char* by : {"", "number", "date", "customer", "status", "total", "left"})
                        for (const char* dir : {"asc", "desc"}) {
                            models::SalesOrderFilter f;
                            f.customer_id = customer;
                            f.open_only = open_only;
                            if (*by) f.sort_by = by;
                            f.sort_dir = dir;
                            const std::string name = std::string(by) + " " + dir + (open_only ? " open" : "") +
                                                     " customer " + std::to_string(customer.value_or(0)) +
                                                     (many_customers ? " many" : "") + " numbered " + numbering;
                            // By what is left, the whole list is the plain read
                            // (it sorts every order by its figure).
                            auto whole = sales::query_sales_orders(co.db(), f);
                            ASSERT_TRUE(whole) << name;
                            std::vector<std::pair<std::int64_t, double>> expected;
                            for (const auto& r : *whole) expected.emplace_back(r.id, r.uninvoiced_total);
                            if (std::string(by) != "left") {
                                std::vector<std::int64_t> ids;
                                for (const auto& r : *whole) ids.push_back(r.id);
                                EXPECT_EQ(ids, plain(f)) << name;
                            }
                            for (const std::int64_t size : {1, 2, 5}) {
                                std::vector<std::pair<std::int64_t, double>> got;
                                f.per_page = size;
                                for (std::int64_t page = 1; page <= 13; ++page) {
                                    f.page = page;
                                    auto rows = sales::query_sales_orders(co.db(), f);
                                    ASSERT_TRUE(rows) << name << " page " << page;
                                    for (const auto& r : *rows) got.emplace_back(r.id, r.uninvoiced_total);
                                }
                                EXPECT_EQ(got, expected) << name << " pages of " << size;
                            }
                            // By number, the page walks the key, the unkeyed
                            // orders merged in (one customer's orders are read
                            // by customer and sorted, as few as they are).
                            if (std::string(by) != "number") continue;
                            f.page = 2;
                            f.per_page = 2;
                            const auto plans = key_plans(f);
                            EXPECT_EQ(plans.size(), 1u) << name;
                            for (const auto& plan : plans) {
                                if (customer) continue;
                                EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << name << ": " << plan;
                                EXPECT_NE(plan.find("qv_perf_sales_orders_number_key"), std::string::npos)
                                    << name << ": " << plan;
                            }
                        }
        }
    }
    // A page by what is left read after a write holds the write (the kept
    // order of an earlier page is not used once a row was written).
    models::SalesOrderFilter f;
    f.sort_by = "left";
    f.sort_dir = "desc";
    f.page = 1;
    f.per_page = 3;
    ASSERT_TRUE(sales::query_sales_orders(co.db(), f));
    co.exec("UPDATE sales_order_line_items SET quantity_invoiced = 0, quantity = 40 WHERE sales_order_id = "
            "(SELECT MIN(id) FROM sales_orders)");
    auto page = sales::query_sales_orders(co.db(), f);
    ASSERT_TRUE(page);
    f.page.reset();
    f.per_page.reset();
    auto whole = sales::query_sales_orders(co.db(), f);
    ASSERT_TRUE(whole);
    ASSERT_GE(whole->size(), 3u);
    ASSERT_EQ(page->size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ((*page)[k].id, (*whole)[k].id) << k;
        EXPECT_EQ((*page)[k].uninvoiced_total, (*whole)[k].uninvoiced_total) << k;
    }
    EXPECT_EQ((*page)[0].id, co.scalar_int("SELECT MIN(id) FROM sales_orders"));
}

// Pages by what is left read between writes of every kind: orders taken,
// edited, invoiced in part and whole, cancelled, closed and deleted; their
// invoices voided, moved to another order and their lines' tax changed or
// taken out as plain statements; a customer renamed; a write touching no
// order; one on a second connection; a write rolled back after a page read
// inside it; and more orders written at once than are followed one by one.
// After each, every page of each filter (every order, the open ones, one
// customer's) both ways is the whole list read afresh, cut: the same orders,
// figures, names and statuses in the same order (ties by id).
TEST(SalesOrderList, PagesByLeftFollowEveryWrite) {
    using Row = std::tuple<std::int64_t, double, std::string, std::string, int, double>;
    const auto rows_of = [](const std::vector<models::SalesOrderSummary>& rows) {
        std::vector<Row> out;
        for (const auto& r : rows)
            out.emplace_back(r.id, r.uninvoiced_total, r.order_number, r.customer_name, static_cast<int>(r.status),
                             r.total);
        return out;
    };
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        InvoiceCompany co;
        co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (1, 'State', 8.25, 1, 1), "
                "(2, 'Old', 5, 0, 1)");
        co.exec("INSERT INTO customers (company_name) VALUES ('Birch'), ('Cedar'), ('Birch')");
        const std::int64_t second = co.customer_id + 1;
        std::mt19937 rng(seed);
        const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const auto any_id = [&](const std::string& sql) {
            auto g = db::lock_connection(co.db());
            auto ids = g->query_all(sql, [](db::Stmt& st) { return st.get_int64(0); });
            EXPECT_TRUE(ids);
            return ids && !ids->empty() ? (*ids)[static_cast<std::size_t>(pick(static_cast<int>(ids->size())))]
                                        : std::int64_t{0};
        };
        const auto new_order = [&] {
            models::SalesOrder o;
            o.customer_id = co.customer_id + pick(4);
            o.order_date = "2026-03-02";
            o.discount_percent = pick(3) == 0 ? 10 : 0;
            o.freight_amount = pick(3) == 0 ? 12.5 : 0;
            for (int k = 0, n = 1 + pick(3); k < n; ++k) {
                models::SalesOrderLineItem li;
                li.description = "Goods";
                li.quantity = 1 + pick(5);
                // Prices repeat, so that figures tie.
                li.unit_price = 10.0 * (1 + pick(4)) + (pick(2) ? 0.35 : 0);
                li.discount_percent = pick(4) == 0 ? 15 : 0;
                if (pick(3)) {
                    li.tax_rate_id = 1 + pick(2);
                    li.tax_amount = 0.25 * (1 + pick(8));
                }
                o.line_items.push_back(li);
            }
            // As charged: the stored tax stands for what an older rate gave.
            auto saved = sales::insert_sales_order(co.db(), o, sales::LineTaxes::AsCharged);
            EXPECT_TRUE(saved) << saved.error().message();
        };
        // More orders than a list read whole again once touched; one
        // customer's fewer.
        for (int k = 0; k < 30; ++k) new_order();
        const auto check = [&](const std::string& step) {
            for (const std::optional<std::int64_t> customer : {std::optional<std::int64_t>{}, std::optional(second)})
                for (const bool open_only : {false, true})
                    for (const char* dir : {"desc", "asc"}) {
                        models::SalesOrderFilter f;
                        f.customer_id = customer;
                        f.open_only = open_only;
                        f.sort_by = "left";
                        f.sort_dir = dir;
                        const std::string name = step + " " + dir + (open_only ? " open" : "") +
                                                 (customer ? " one customer" : "");
                        auto whole = sales::query_sales_orders(co.db(), f);
                        ASSERT_TRUE(whole) << name;
                        std::vector<Row> got;
                        f.per_page = 3;
                        for (std::int64_t page = 1; page <= 1 + static_cast<std::int64_t>(whole->size()) / 3; ++page) {
                            f.page = page;
                            auto rows = sales::query_sales_orders(co.db(), f);
                            ASSERT_TRUE(rows) << name << " page " << page;
                            for (auto& r : rows_of(*rows)) got.push_back(r);
                        }
                        EXPECT_EQ(got, rows_of(*whole)) << name;
                    }
        };
        check("taken");
        const std::string order_with_invoice = "SELECT DISTINCT sales_order_id FROM invoices WHERE sales_order_id "
                                               "IS NOT NULL";
        const std::string untouched_order = "SELECT id FROM sales_orders so WHERE status = 'open' AND NOT EXISTS "
                                            "(SELECT 1 FROM invoices i WHERE i.sales_order_id = so.id) AND NOT EXISTS "
                                            "(SELECT 1 FROM sales_order_line_items l WHERE l.sales_order_id = so.id "
                                            "AND (l.quantity_invoiced > 0 OR EXISTS (SELECT 1 FROM invoice_line_items "
                                            "il WHERE il.sales_order_line_item_id = l.id)))";
        for (int step = 0; step < 60; ++step) {
            const int kind = pick(16);
            std::string what;
            switch (kind) {
                case 0:
                case 1: {
                    what = "invoiced in part";
                    const auto order = any_id("SELECT id FROM sales_orders WHERE status IN ('open', "
                                              "'partially_invoiced')");
                    const auto line = any_id("SELECT id FROM sales_order_line_items WHERE quantity > "
                                             "quantity_invoiced AND sales_order_id = " + std::to_string(order));
                    if (!line) break;
                    models::InvoiceFromOrderRequest r;
                    r.sales_order_id = order;
                    r.invoice_date = "2026-03-10";
                    r.lines.push_back({line, 1});
                    (void)sales::invoice_from_sales_order(co.db(), r);
                    break;
                }
                case 2: {
                    what = "invoiced whole";
                    models::InvoiceFromOrderRequest r;
                    r.sales_order_id = any_id("SELECT id FROM sales_orders WHERE status IN ('open', "
                                              "'partially_invoiced')");
                    r.invoice_date = "2026-03-11";
                    (void)sales::invoice_from_sales_order(co.db(), r);
                    break;
                }
                case 3:
                    what = "an invoice voided";
                    if (const auto inv = any_id("SELECT id FROM invoices WHERE sales_order_id IS NOT NULL AND status "
                                                "<> 'void'")) {
                        ASSERT_TRUE(sales::void_existing_invoice(co.db(), inv));
                    }
                    break;
                case 4: {
                    // The header through the form's save (lines left as
                    // they were keep their tax).
                    what = "edited";
                    const auto id = any_id(untouched_order);
                    if (!id) break;
                    auto o = repo::load_sales_order(co.db(), id);
                    ASSERT_TRUE(o);
                    o->freight_amount = pick(2) ? 7.25 : 0;
                    if (pick(2)) o->customer_id = co.customer_id + pick(4);
                    auto saved = sales::update_existing_sales_order(co.db(), *o);
                    ASSERT_TRUE(saved) << saved.error().message();
                    break;
                }
                case 5:
                    what = "cancelled or closed";
                    if (const auto id = any_id("SELECT id FROM sales_orders WHERE status IN ('open', "
                                               "'partially_invoiced')"))
                        (void)(pick(2) ? sales::cancel_existing_sales_order(co.db(), id)
                                       : sales::close_existing_sales_order(co.db(), id));
                    break;
                case 6:
                    what = "deleted";
                    if (const auto id = any_id(untouched_order)) {
                        ASSERT_TRUE(sales::delete_existing_sales_order(co.db(), id));
                    }
                    break;
                case 7:
                    what = "taken";
                    new_order();
                    break;
                case 8:
                    what = "a customer renamed";
                    co.exec("UPDATE customers SET company_name = company_name || 'x' WHERE id = " +
                            std::to_string(co.customer_id + pick(4)));
                    break;
                case 9:
                    what = "an invoice line's tax changed";
                    if (const auto inv = any_id("SELECT id FROM invoices WHERE sales_order_id IS NOT NULL"))
                        co.exec("UPDATE invoice_line_items SET tax_amount = tax_amount + 1.5 WHERE id = (SELECT "
                                "MIN(id) FROM invoice_line_items WHERE invoice_id = " + std::to_string(inv) + ")");
                    break;
                case 10:
                    what = "an invoice moved to another order";
                    if (const auto inv = any_id("SELECT id FROM invoices WHERE sales_order_id IS NOT NULL"))
                        co.exec("UPDATE invoices SET sales_order_id = " +
                                std::to_string(any_id("SELECT id FROM sales_orders")) +
                                " WHERE id = " + std::to_string(inv));
                    break;
                case 11:
                    what = "an invoice's lines taken out";
                    if (const auto inv = any_id("SELECT id FROM invoices WHERE sales_order_id IS NOT NULL"))
                        co.exec("DELETE FROM invoice_line_items WHERE invoice_id = " + std::to_string(inv));
                    break;
                case 12:
                    what = "nothing of the orders";
                    co.exec("UPDATE customers SET notes = 'seen' WHERE id = " + std::to_string(second));
                    co.exec("INSERT INTO vendors (company_name) VALUES ('Vendor')");
                    break;
                case 13: {
                    what = "on a second connection";
                    auto folder = db::database_folder(co.db());
                    ASSERT_TRUE(folder);
                    auto other = db::open_configured_connection((*folder / "ledger.db").string());
                    ASSERT_TRUE(other);
                    const auto order = any_id("SELECT id FROM sales_orders");
                    ASSERT_TRUE((*other)->execute(
                        "UPDATE sales_order_line_items SET quantity = quantity + 3 WHERE sales_order_id = ?1", order));
                    break;
                }
                case 15:
                    what = "an order line changed";
                    if (const auto line = any_id("SELECT id FROM sales_order_line_items"))
                        co.exec("UPDATE sales_order_line_items SET quantity = quantity + 2, unit_price = 20 + id % 3 "
                                "WHERE id = " + std::to_string(line));
                    break;
                case 14: {
                    what = "rolled back after a page read inside it";
                    const auto order = any_id("SELECT id FROM sales_orders");
                    Status undone = db::with_transaction(co.db(), [&](db::Connection& c) -> Status {
                        if (!c.execute("UPDATE sales_order_line_items SET quantity = quantity + 40 WHERE "
                                       "sales_order_id = ?1",
                                       order))
                            return fail(AppError::validation("write failed"));
                        check("inside a transaction");
                        return fail(AppError::validation("undone"));
                    });
                    EXPECT_FALSE(undone);
                    break;
                }
            }
            check(std::to_string(step) + " " + what);
        }
        // More orders touched at once than are followed one by one.
        co.exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 600) "
                "INSERT INTO sales_orders (order_number, customer_id, order_date, status, subtotal, total) "
                "SELECT 'BULK-' || k, " + std::to_string(second) + ", '2026-04-01', 'open', k % 7, k % 7 FROM n");
        co.exec("INSERT INTO sales_order_line_items (sales_order_id, line_order, description, quantity, "
                "quantity_invoiced, unit_price, line_total) SELECT id, 0, 'Bulk', 1, 0, total, total FROM "
                "sales_orders WHERE order_number GLOB 'BULK-*'");
        check("bulk");
    }
}

// An order's freight is billed once across the invoices made from it: each
// carries what the order's invoices that are not void have not billed yet.
// The order: 10 x 20.00 and 4 x 12.50 at State 8.25 %, 10 % off (20.00 and
// 5.00 of it on the lines), 25.00 freight; its tax on 180.00 and 45.00 is
// 14.85 + 3.71 and its total 250.00 - 25.00 + 25.00 + 18.56 = 268.56.
struct FreightStep {
    int void_index;                  // >= 0: void that earlier invoice instead
    std::vector<double> quantities;  // per order line; empty: all that is left
    double freight = 0;              // the new invoice's freight
    double total = 0;                // and its total
};
struct FreightCase {
    const char* name;
    bool freight_taxed;  // the rate's jurisdiction taxes delivery (25.00 -> 2.06)
    std::vector<FreightStep> steps;
};

TEST(SalesOrderInvoicing, FreightIsBilledOnceAcrossTheOrdersInvoices) {
    // Part one 170.00 - 17.00 + 12.62 (8.91 on 108.00 + 3.71 on 45.00) +
    // freight; part two 80.00 - 8.00 + 5.94 (on 72.00) = 77.94.
    const FreightCase cases[] = {
        {"in two parts", false, {{-1, {6, 4}, 25.00, 190.62}, {-1, {4, 0}, 0, 77.94}}},
        {"in two parts, freight taxed", true, {{-1, {6, 4}, 25.00, 192.68}, {-1, {4, 0}, 0, 77.94}}},
        {"the first part voided and invoiced again", true,
         {{-1, {6, 4}, 25.00, 192.68}, {0, {}}, {-1, {6, 4}, 25.00, 192.68}, {-1, {}, 0, 77.94}}},
        {"the second part voided and invoiced again", false,
         {{-1, {6, 4}, 25.00, 190.62}, {-1, {4, 0}, 0, 77.94}, {1, {}}, {-1, {4, 0}, 0, 77.94}}},
        {"all at once", true, {{-1, {}, 25.00, 270.62}}},
        {"all at once, by quantities", false, {{-1, {10, 4}, 25.00, 268.56}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceCompany co;
        co.exec(std::string("INSERT INTO tax_jurisdictions (id, name, tax_rate, freight_taxable) VALUES (1, 'State', "
                            "8.25, ") +
                (c.freight_taxed ? "1" : "0") + ")");
        co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active, jurisdiction_id) VALUES "
                "(1, 'State', 8.25, 1, 1, 1)");
        models::SalesOrder o;
        o.customer_id = co.customer_id;
        o.order_date = "2026-03-02";
        o.discount_percent = 10;
        o.freight_amount = 25;
        for (const auto& [q, price, tax] : {std::tuple{10.0, 20.00, 14.85}, std::tuple{4.0, 12.50, 3.71}}) {
            models::SalesOrderLineItem li;
            li.description = "Goods";
            li.quantity = q;
            li.unit_price = price;
            li.tax_rate_id = 1;
            li.tax_amount = tax;
            o.line_items.push_back(li);
        }
        auto order = sales::insert_sales_order(co.db(), o, sales::LineTaxes::Checked);
        ASSERT_TRUE(order) << order.error().message();
        ASSERT_EQ(std::llround(order->total * 100), 26856);
        const double freight_tax = c.freight_taxed ? 2.06 : 0;

        std::vector<std::int64_t> made;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            if (step.void_index >= 0) {
                ASSERT_TRUE(sales::void_existing_invoice(co.db(), made.at(step.void_index)));
                continue;
            }
            // Left to invoice: the order's total less what its invoices that
            // are not void billed of it (their freight's tax is not the order's).
            const double billed = co.real("SELECT COALESCE(SUM(total), 0) FROM invoices WHERE status <> 'void'") -
                                  freight_tax * co.real("SELECT COUNT(*) FROM invoices WHERE status <> 'void' AND "
                                                        "freight_amount <> 0");
            EXPECT_EQ(std::llround(listed_left(co, *order->id) * 100), std::llround((order->total - billed) * 100));
            models::InvoiceFromOrderRequest req;
            req.sales_order_id = *order->id;
            req.invoice_date = "2026-03-10";
            for (std::size_t k = 0; k < step.quantities.size(); ++k)
                req.lines.push_back({*order->line_items[k].id, step.quantities[k]});
            auto inv = sales::invoice_from_sales_order(co.db(), req);
            ASSERT_TRUE(inv) << inv.error().message();
            made.push_back(*inv->id);
            EXPECT_EQ(std::llround(inv->freight_amount * 100), std::llround(step.freight * 100));
            double line_tax = 0;
            for (const auto& l : inv->line_items) line_tax += l.tax_amount;
            const double expected_freight_tax = step.freight != 0 ? freight_tax : 0;
            EXPECT_EQ(std::llround((inv->tax_amount - line_tax) * 100), std::llround(expected_freight_tax * 100));
            EXPECT_EQ(std::llround(inv->total * 100), std::llround(step.total * 100));
        }
        // On the books: the order's total and its freight's tax once, the
        // freight once, nothing left to invoice.
        EXPECT_EQ(std::llround(co.real("SELECT SUM(total) FROM invoices WHERE status <> 'void'") * 100),
                  std::llround((order->total + freight_tax) * 100));
        EXPECT_EQ(std::llround(co.real("SELECT SUM(freight_amount) FROM invoices WHERE status <> 'void'") * 100),
                  2500);
        EXPECT_EQ(co.scalar_text("SELECT status FROM sales_orders"), "closed");
        EXPECT_EQ(listed_left(co, *order->id), 0.0);
    }
}

}  // namespace
}  // namespace qv::test
