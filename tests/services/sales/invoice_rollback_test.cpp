// A failure forced at the last step of each invoice change (a trigger that
// aborts it) leaves the books exactly as they were: no row, entry, stock
// movement, counter or payment mark of the failed step stays.
#include <gtest/gtest.h>

#include <string>

#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/invoice_store.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

using models::InvoiceStatus;

class InvoiceRollback : public ::testing::Test {
protected:
    InvoiceCompany co;
    std::int64_t product = 0;
    std::int64_t rate = 0;
    void SetUp() override {
        product = co.tracked_product("W", 10);
        co.exec("INSERT INTO tax_jurisdictions (name, tax_rate) VALUES ('S', 5)");
        co.exec("INSERT INTO tax_rates (name, rate, jurisdiction_id) VALUES ('R', 5, (SELECT MAX(id) FROM tax_jurisdictions))");
        rate = co.scalar_int("SELECT MAX(id) FROM tax_rates");
    }
    models::Invoice record(InvoiceStatus status) {
        auto line = InvoiceCompany::item("Widget", 2, 50, 5);
        line.product_id = product;
        line.tax_rate_id = rate;
        return co.record(status, {line});
    }
    // Every table an invoice change touches, as one text.
    std::string books() {
        return co.scalar_text(
            "SELECT (SELECT COUNT(*) FROM invoices) || '/' || (SELECT group_concat(invoice_number || status || total || "
            "balance_due || COALESCE(journal_entry_id, '-')) FROM invoices) || '/' || (SELECT COUNT(*) FROM "
            "journal_entries) || '/' || (SELECT group_concat(current_balance) FROM accounts) || '/' || "
            "(SELECT quantity_on_hand FROM products) || '/' || (SELECT COUNT(*) FROM stock_adjustments) || '/' || "
            "(SELECT COUNT(*) FROM sales_tax_collected) || '/' || (SELECT COUNT(*) FROM payments WHERE voided_at IS NULL) "
            "|| '/' || (SELECT COUNT(*) FROM payments) || '/' || (SELECT next_invoice_number FROM company_settings)");
    }
    template <class R>
    static void expect_forced(const R& r) {
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message().find("forced failure"), std::string::npos) << r.error().message();
    }
    void trigger(const std::string& when) {
        co.exec("CREATE TRIGGER qv_test_forced " + when + " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    }
};

TEST_F(InvoiceRollback, SaveUpdateVoidPaymentAndDeletion) {
    // Save: the collected-tax row is the last write.
    const std::string empty = books();
    trigger("BEFORE INSERT ON sales_tax_collected");
    expect_forced(sales::save_new_invoice(co.db(), record(InvoiceStatus::Sent)));
    EXPECT_EQ(books(), empty);
    co.exec("DROP TRIGGER qv_test_forced");

    auto inv = sales::save_new_invoice(co.db(), record(InvoiceStatus::Sent));
    ASSERT_TRUE(inv) << inv.error().message();

    // Payment: its entry is the last write.
    std::string before = books();
    trigger("BEFORE INSERT ON journal_entries WHEN NEW.source_type = 'payment'");
    models::Payment p;
    p.invoice_id = *inv->id;
    p.payment_date = "2026-03-05";
    p.amount = 40;
    expect_forced(sales::record_invoice_payment(co.db(), p));
    EXPECT_EQ(books(), before);
    co.exec("DROP TRIGGER qv_test_forced");
    ASSERT_TRUE(sales::record_invoice_payment(co.db(), p));

    // Update that reposts: the balance write is the last.
    before = books();
    trigger("BEFORE UPDATE OF paid_at ON invoices");
    auto edit = *inv;
    edit.invoice_date = "2026-03-02";
    edit.line_items[0].quantity = 3;
    edit.line_items[0].tax_amount = 7.5;  // what the 5 % rate gives 150.00
    expect_forced(sales::update_existing_invoice(co.db(), edit));
    EXPECT_EQ(books(), before);
    co.exec("DROP TRIGGER qv_test_forced");

    // Void: marking the payments voided is the last write.
    before = books();
    trigger("BEFORE UPDATE OF voided_at ON payments");
    expect_forced(sales::void_existing_invoice(co.db(), *inv->id));
    EXPECT_EQ(books(), before);
    co.exec("DROP TRIGGER qv_test_forced");

    // Deletion of a draft: the row delete is the last write.
    auto draft = sales::save_new_invoice(co.db(), record(InvoiceStatus::Draft));
    ASSERT_TRUE(draft);
    before = books();
    trigger("BEFORE DELETE ON invoices");
    expect_forced(sales::remove_invoice(co.db(), *draft->id));
    EXPECT_EQ(books(), before);
    co.exec("DROP TRIGGER qv_test_forced");
}

}  // namespace
}  // namespace qv::test
