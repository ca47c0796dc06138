// An estimate made into a sales order and the order into invoices: every line
// keeps its item, class and location through each step, the posted income
// lands on the item's account under the class it was given (the P&L of the
// class ties to the ledger's class lines), and an estimate is converted once.
#include <gtest/gtest.h>

#include <string>

#include "models/sales/estimate.hpp"
#include "models/sales/sales_order_args.hpp"
#include "services/reports/comparative_statements.hpp"
#include "services/sales/estimate_conversion.hpp"
#include "services/sales/estimates.hpp"
#include "services/sales/sales_order_invoicing.hpp"
#include "services/sales/sales_orders.hpp"
#include "services/sales/invoice_store.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

// A customer, a service booked to 4100 Service Revenue, two classes and a
// location, and an estimate of two lines: 2 x 50.00 of the service under
// Remodeling at Downtown, and 1 x 30.00 of plain text under Repairs.
class EstimateToOrder : public ::testing::Test {
protected:
    InvoiceCompany co;
    std::int64_t service = co.service("LABOR", co.account("4100"));
    std::int64_t remodeling = 0, repairs = 0, downtown = 0;
    models::Estimate estimate;

    void SetUp() override {
        co.exec("INSERT INTO classes (name) VALUES ('Remodeling'), ('Repairs')");
        remodeling = co.scalar_int("SELECT id FROM classes WHERE name = 'Remodeling'");
        repairs = co.scalar_int("SELECT id FROM classes WHERE name = 'Repairs'");
        co.exec("INSERT INTO locations (name) VALUES ('Downtown')");
        downtown = co.scalar_int("SELECT MAX(id) FROM locations");
        models::Estimate e;
        e.customer_id = co.customer_id;
        e.estimate_date = "2026-03-01";
        e.status = models::EstimateStatus::Accepted;
        models::EstimateLineItem a;
        a.description = "Kitchen labor";
        a.service_id = service;
        a.quantity = 2;
        a.unit_price = 50;
        a.class_id = remodeling;
        a.location_id = downtown;
        models::EstimateLineItem b;
        b.description = "Door fix";
        b.quantity = 1;
        b.unit_price = 30;
        b.class_id = repairs;
        b.line_order = 1;
        e.line_items = {a, b};
        auto saved = sales::insert_estimate(co.db(), e);
        ASSERT_TRUE(saved) << saved.error().message();
        auto loaded = sales::load_estimate(co.db(), *saved->id);
        ASSERT_TRUE(loaded) << loaded.error().message();
        estimate = *loaded;
    }

    models::SalesOrder stored_order() {
        auto draft = sales::draft_sales_order_from_estimate(co.db(), *estimate.id);
        EXPECT_TRUE(draft) << draft.error().message();
        auto order = sales::insert_sales_order(co.db(), *draft);
        EXPECT_TRUE(order) << order.error().message();
        return order ? *order : models::SalesOrder{};
    }
};

TEST_F(EstimateToOrder, LinesKeepItemClassAndLocationIntoTheOrderAndItsInvoice) {
    ASSERT_EQ(estimate.line_items.size(), 2u);
    EXPECT_EQ(estimate.line_items[0].class_id, remodeling) << "the estimate keeps the class chosen on its line";
    EXPECT_EQ(estimate.line_items[0].location_id, downtown);
    EXPECT_EQ(estimate.line_items[1].class_id, repairs);

    const auto order = stored_order();
    ASSERT_EQ(order.line_items.size(), 2u);
    EXPECT_EQ(order.estimate_id, estimate.id);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& from = estimate.line_items[i];
        const auto& to = order.line_items[i];
        EXPECT_EQ(to.service_id, from.service_id) << i;
        EXPECT_EQ(to.class_id, from.class_id) << i;
        EXPECT_EQ(to.location_id, from.location_id) << i;
        EXPECT_EQ(to.quantity, from.quantity) << i;
        EXPECT_EQ(to.unit_price, from.unit_price) << i;
    }

    // The order invoiced in part: the whole first line, nothing of the second.
    models::InvoiceFromOrderRequest request;
    request.sales_order_id = *order.id;
    request.invoice_date = "2026-03-05";
    request.lines = {{*order.line_items[0].id, 2}};
    auto invoice = sales::invoice_from_sales_order(co.db(), request);
    ASSERT_TRUE(invoice) << invoice.error().message();
    ASSERT_EQ(invoice->line_items.size(), 1u);
    EXPECT_EQ(invoice->line_items[0].service_id, service);
    EXPECT_EQ(invoice->line_items[0].class_id, remodeling);
    EXPECT_EQ(invoice->line_items[0].location_id, downtown);

    // Its income is on 4100 under Remodeling at Downtown, and the class's P&L
    // for the month is that ledger figure.
    const std::string income_lines =
        "SELECT COALESCE(SUM(l.credit_amount - l.debit_amount), 0) FROM journal_entry_lines l "
        "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE e.source_type = 'invoice' AND e.source_id = " +
        std::to_string(*invoice->id) + " AND l.account_id = " + std::to_string(co.account("4100"));
    EXPECT_DOUBLE_EQ(co.real(income_lines + " AND l.class_id = " + std::to_string(remodeling) +
                             " AND l.location_id = " + std::to_string(downtown)),
                     100.0);
    EXPECT_DOUBLE_EQ(co.real(income_lines + " AND l.class_id IS NULL"), 0.0);
    auto pl = reports::compute_comparative_profit_loss(co.db(), "2026-03-01", "2026-03-31", "total", "accrual",
                                                       remodeling);
    ASSERT_TRUE(pl) << pl.error().message();
    ASSERT_FALSE(pl->sections.empty());
    EXPECT_EQ(pl->sections[0].key, "income");
    ASSERT_FALSE(pl->sections[0].totals.empty());
    EXPECT_DOUBLE_EQ(pl->sections[0].totals[0],
                     co.real("SELECT COALESCE(SUM(l.credit_amount - l.debit_amount), 0) FROM journal_entry_lines l "
                             "JOIN accounts a ON a.id = l.account_id JOIN account_types t ON t.id = a.account_type_id "
                             "WHERE t.category = 'revenue' AND l.class_id = " + std::to_string(remodeling)));
    EXPECT_DOUBLE_EQ(pl->sections[0].totals[0], 100.0);
}

TEST_F(EstimateToOrder, TheEstimateSaysWhatItBecameAndIsNotConvertedTwice) {
    const auto order = stored_order();
    auto after = sales::load_estimate(co.db(), *estimate.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, models::EstimateStatus::Converted);
    EXPECT_EQ(after->converted_to_sales_order_id, order.id);
    EXPECT_EQ(after->converted_to_number, order.order_number);

    const std::string refusal = "Validation error: This estimate was already converted to sales order " +
                                order.order_number +
                                ". Open that order, or cancel it first if the estimate should be converted again.";
    // Every way to convert it again is refused in the same words, and leaves
    // one order and no invoice.
    auto draft = sales::draft_sales_order_from_estimate(co.db(), *estimate.id);
    ASSERT_FALSE(draft);
    EXPECT_EQ(format_app_error(draft.error()), refusal);
    auto again = sales::insert_sales_order(co.db(), sales::sales_order_from_estimate(*after, "2026-03-02"));
    ASSERT_FALSE(again);
    EXPECT_EQ(format_app_error(again.error()), refusal);
    auto invoiced = sales::convert_estimate_logged(co.db(), *estimate.id);
    ASSERT_FALSE(invoiced);
    EXPECT_EQ(format_app_error(invoiced.error()), refusal);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sales_orders"), 1);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), 0);

    // Once the order is cancelled, the estimate may be converted again.
    ASSERT_TRUE(sales::cancel_existing_sales_order(co.db(), *order.id));
    auto redo = sales::convert_estimate_logged(co.db(), *estimate.id);
    ASSERT_TRUE(redo) << redo.error().message();
    auto now = sales::load_estimate(co.db(), *estimate.id);
    ASSERT_TRUE(now);
    EXPECT_FALSE(now->converted_to_sales_order_id);
    EXPECT_EQ(now->converted_to_number, redo->invoice_number);
    // ... and then not into an order.
    auto order_after_invoice = sales::draft_sales_order_from_estimate(co.db(), *estimate.id);
    ASSERT_FALSE(order_after_invoice);
    EXPECT_EQ(format_app_error(order_after_invoice.error()),
              "Validation error: This estimate was already converted to invoice " + redo->invoice_number +
                  ". Open that invoice, or void it first if the estimate should be invoiced again.");
}

}  // namespace
}  // namespace qv::test
