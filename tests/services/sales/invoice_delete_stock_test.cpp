// Deleting a draft invoice puts every product line back in stock with a
// "delete" adjustment, un-bills its time and removes it; a stock adjustment
// that fails leaves the invoice and the stock as they were.
#include <gtest/gtest.h>

#include <string>

#include "services/sales/invoice_store.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

using models::InvoiceStatus;

// Starts every test from a saved draft for 3 of product A and 2 of product B, with a billed time
// entry tied to it. One test deletes the draft and reads back stock, adjustments, time and the
// invoice row; the other makes the database refuse the adjustment for B and expects everything as
// before. Stock is compared with readings taken just before the call, so neither test relies on
// what saving the draft did to it.
class InvoiceDeleteStock : public ::testing::Test {
protected:
    InvoiceCompany co;
    std::int64_t a = 0, b = 0, invoice = 0;
    void SetUp() override {
        a = co.tracked_product("A", 10);
        b = co.tracked_product("B", 10);
        auto three = InvoiceCompany::item("A", 3, 5);
        three.product_id = a;
        auto two = InvoiceCompany::item("B", 2, 5);
        two.product_id = b;
        auto draft = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Draft, {three, two}));
        // A fatal failure in SetUp skips the test body, so no test runs without an invoice id.
        ASSERT_TRUE(draft) << draft.error().message();
        invoice = *draft->id;
        co.exec("INSERT INTO time_entries (customer_id, entry_date, duration_minutes, is_billed, invoice_id) VALUES (" +
                std::to_string(co.customer_id) + ", '2026-03-01', 60, 1, " + std::to_string(invoice) + ")");
    }
    double on_hand(std::int64_t product) {
        return co.real("SELECT quantity_on_hand FROM products WHERE id = " + std::to_string(product));
    }
};

TEST_F(InvoiceDeleteStock, BothLinesGoBackWithDeleteAdjustments) {
    const double a_before = on_hand(a), b_before = on_hand(b);
    ASSERT_TRUE(sales::remove_invoice(co.db(), invoice));
    EXPECT_EQ(on_hand(a), a_before + 3);
    EXPECT_EQ(on_hand(b), b_before + 2);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM stock_adjustments WHERE adjustment_type = 'delete' AND "
                            "reference_type = 'invoice' AND reference_id = " + std::to_string(invoice)),
              2);
    // The OR also catches a row where just one of the flag and the link was cleared.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM time_entries WHERE is_billed = 1 OR invoice_id IS NOT NULL"), 0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices WHERE id = " + std::to_string(invoice)), 0);
}

TEST_F(InvoiceDeleteStock, AFailedAdjustmentLeavesTheInvoice) {
    const double a_before = on_hand(a), b_before = on_hand(b);
    // RAISE(ABORT) undoes just the refused statement, so work already done for A must be rolled
    // back by the deletion itself.
    co.exec("CREATE TRIGGER refuse_b BEFORE INSERT ON stock_adjustments WHEN NEW.product_id = " + std::to_string(b) +
            " BEGIN SELECT RAISE(ABORT, 'stock is locked'); END");
    auto r = sales::remove_invoice(co.db(), invoice);
    ASSERT_FALSE(r);
    EXPECT_EQ(on_hand(a), a_before);
    EXPECT_EQ(on_hand(b), b_before);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices WHERE id = " + std::to_string(invoice)), 1);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM time_entries WHERE is_billed = 1"), 1);
}

}  // namespace
}  // namespace qv::test
