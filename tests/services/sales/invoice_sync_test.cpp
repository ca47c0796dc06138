// The journal sync from an invoice the caller already loaded: after each kind
// of change the copy it leaves says what the stored row says, and the entry
// and the collected tax are those of a sync by id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/invoice_sync.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

struct LoadedSyncCase {
    const char* name;
    std::string change;   // SQL run on the saved invoice (id ?) before the sync
    bool entry_after;     // the invoice is linked to an entry afterwards
    bool entry_replaced;  // ... and it is not the one it had
};

TEST(InvoiceSyncFromLoaded, TheCopyLeftMatchesTheStoredRow) {
    const std::vector<LoadedSyncCase> cases = {
        {"unchanged", "", true, false},
        {"amount changed",
         "UPDATE invoices SET subtotal = 150, total = 150, balance_due = 150 WHERE id = ?;"
         "UPDATE invoice_line_items SET unit_price = 150, line_total = 150 WHERE invoice_id = ?",
         true, true},
        {"back to draft", "UPDATE invoices SET status = 'draft' WHERE id = ?", false, false},
        {"entry unlinked", "UPDATE invoices SET journal_entry_id = NULL WHERE id = ?", true, true},
        {"past due", "UPDATE invoices SET due_date = '2000-01-01' WHERE id = ?", true, false},
    };
    for (const auto& c : cases) {
        InvoiceCompany co;
        co.exec("INSERT INTO tax_jurisdictions (name, tax_rate) VALUES ('State', 10)");
        co.exec("INSERT INTO tax_rates (name, rate, is_active, is_default, jurisdiction_id) VALUES ('State', 10, 1, 1, "
                "(SELECT MAX(id) FROM tax_jurisdictions))");
        auto saved = sales::save_new_invoice(
            co.db(), co.record(models::InvoiceStatus::Sent, {InvoiceCompany::item("Widget", 1, 100, 10)}));
        ASSERT_TRUE(saved) << c.name << ": " << saved.error().message();
        const std::string id = std::to_string(*saved->id);
        const std::int64_t first_entry = co.scalar_int("SELECT journal_entry_id FROM invoices WHERE id = " + id);
        std::string sql = c.change;
        for (auto at = sql.find('?'); at != std::string::npos; at = sql.find('?', at)) sql.replace(at, 1, id);
        if (!sql.empty()) co.exec(sql);

        auto done = db::with_transaction(co.db(), [&]() -> Result<models::Invoice> {
            auto stored = repo::load_invoice(co.db(), *saved->id);
            if (!stored) return stored;
            if (auto e = sales::sync_invoice_journal_entry(co.db(), *stored); !e) return fail(e.error());
            if (auto t = sales::record_invoice_sales_tax(co.db(), *stored); !t) return fail(t.error());
            return stored;
        });
        ASSERT_TRUE(done) << c.name << ": " << done.error().message();
        auto fresh = repo::load_invoice(co.db(), *saved->id);
        ASSERT_TRUE(fresh) << c.name;
        EXPECT_EQ(done->journal_entry_id, fresh->journal_entry_id) << c.name;
        EXPECT_EQ(done->status, fresh->status) << c.name;
        EXPECT_EQ(fresh->journal_entry_id.has_value(), c.entry_after) << c.name;
        if (fresh->journal_entry_id) {
            EXPECT_EQ(*fresh->journal_entry_id != first_entry, c.entry_replaced) << c.name;
        }
        // The collected tax follows the entry: one row while posted, none otherwise.
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sales_tax_collected WHERE invoice_id = " + id),
                  c.entry_after ? 1 : 0)
            << c.name;
        // Every entry the invoice ever had still balances with its reversals.
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM (SELECT journal_entry_id FROM journal_entry_lines GROUP BY "
                                "journal_entry_id HAVING ROUND(SUM(debit_amount) - SUM(credit_amount), 2) <> 0)"),
                  0)
            << c.name;
    }
}

}  // namespace
}  // namespace qv::test
