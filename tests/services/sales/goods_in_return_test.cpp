// The value of goods or services given in return, as a receipt or an invoice
// states it: stored with the document, changed with an invoice's edit, and
// refused in words outside 0 to the document's amount, storing nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/sales_receipts.hpp"
#include "support/invoice_company.hpp"
#include "support/receipt_books.hpp"

namespace qv::test {
namespace {

// Saves, edits and reloads documents that state a value given in return, and checks that the value
// is kept to the cent and that a refused one leaves the stored data as it was. The invoice test
// runs in one company, so each step builds on the value the step before it stored. The receipt
// test does the same for a receipt and also counts the journal entries.
TEST(GoodsInReturn, AnInvoiceKeepsTheValueItStates) {
    InvoiceCompany co;
    auto record = co.record(models::InvoiceStatus::Sent, {InvoiceCompany::item("Weekend cabin stay", 1, 450)},
                            "2026-05-02", "2026-05-31");
    // The fraction below a cent is rounded away on saving: 300.004 comes back as 300.
    record.goods_services_value = 300.004;
    auto saved = sales::save_new_invoice(co.db(), record);
    ASSERT_TRUE(saved) << saved.error().message();
    auto stored = repo::load_invoice(co.db(), *saved->id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->goods_services_value, std::optional<double>(300));

    // Zero is a stated value and must come back as 0, not as an empty optional.
    stored->goods_services_value = 0;  // stated: nothing given in return
    ASSERT_TRUE(sales::update_existing_invoice(co.db(), *stored));
    EXPECT_EQ(repo::load_invoice(co.db(), *saved->id)->goods_services_value, std::optional<double>(0));

    const struct {
        double value;
        const char* words;
    } refused[] = {{450.01, "between 0.00 and the invoice's amount, 450.00"}, {-1, "between 0.00"}};
    // One cent over the total of 450, and a value below zero. The notes are changed as well, so an
    // edit stored in part would show up in them.
    for (const auto& r : refused) {
        auto edit = *repo::load_invoice(co.db(), *saved->id);
        edit.goods_services_value = r.value;
        edit.notes = "changed";
        auto u = sales::update_existing_invoice(co.db(), edit);
        ASSERT_FALSE(u) << r.value;
        EXPECT_NE(u.error().message().find(r.words), std::string::npos) << u.error().message();
        const auto after = repo::load_invoice(co.db(), *saved->id);
        EXPECT_EQ(after->goods_services_value, std::optional<double>(0));
        EXPECT_FALSE(after->notes);
    }
    record.invoice_number = "INV-2";
    // Over the invoice's 450, so nothing is saved and the count stays at 1.
    record.goods_services_value = 451;
    EXPECT_FALSE(sales::save_new_invoice(co.db(), record));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), 1);

    // Not stated: none, as every invoice an earlier build saved.
    record.invoice_number = "INV-3";
    record.goods_services_value.reset();
    auto plain = sales::save_new_invoice(co.db(), record);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(repo::load_invoice(co.db(), *plain->id)->goods_services_value);
}

TEST(GoodsInReturn, AReceiptKeepsTheValueItStates) {
    ReceiptBooks books;
    auto r = books.receipt("2026-05-04");
    // Without lines, the amount of 600 set below is the limit for the stated value.
    r.lines.clear();
    r.amount = 600;
    r.income_account_id = books.company.account("4000");
    r.goods_services_value = 150;
    auto stored = sales::create_receipt(books.company.db(), r);
    ASSERT_TRUE(stored) << format_app_error(stored.error());
    EXPECT_EQ(stored->goods_services_value, std::optional<double>(150));

    // One cent over the amount. The counts below must stay at one receipt and one entry, so the
    // refusal leaves no posting behind.
    r.goods_services_value = 600.01;
    auto refused = sales::create_receipt(books.company.db(), r);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("between 0.00 and the receipt's amount, 600.00"), std::string::npos)
        << refused.error().message();
    EXPECT_EQ(books.company.scalar_int("SELECT COUNT(*) FROM sales_receipts"), 1);
    EXPECT_EQ(books.company.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'sales_receipt'"),
              1);
}

}  // namespace
}  // namespace qv::test
