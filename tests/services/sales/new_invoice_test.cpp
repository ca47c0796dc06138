// Creating an invoice: the checks in their order, the totals, currency,
// numbering, the posting with its collected tax (and taxed freight), the
// due date, a failed save that leaves nothing behind, and the stored row,
// entry and tax of a save equal to what reading the row back gives.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/invoice_sync.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

using models::InvoiceStatus;

// Googletest builds a new fixture for each test, so every test starts with its own company and no
// test sees another's invoices or counter. The two helpers chain: a jurisdiction's id goes into
// rate, whose id goes on a line, an invoice or a customer.
class NewInvoice : public ::testing::Test {
protected:
    InvoiceCompany co;
    // The jurisdiction's own rate stays at 8.25 whatever rate is made for it. The name repeats on
    // a second call, so callers must tell jurisdictions apart by the id returned.
    std::int64_t jurisdiction(bool freight_taxable) {
        co.exec(std::string("INSERT INTO tax_jurisdictions (name, tax_rate, freight_taxable) VALUES ('State', 8.25, ") +
                (freight_taxable ? "1" : "0") + ")");
        return co.scalar_int("SELECT MAX(id) FROM tax_jurisdictions");
    }
    std::int64_t rate(std::int64_t jurisdiction_id, double percent) {
        co.exec("INSERT INTO tax_rates (name, rate, jurisdiction_id) VALUES ('R', " + std::to_string(percent) + ", " +
                std::to_string(jurisdiction_id) + ")");
        return co.scalar_int("SELECT MAX(id) FROM tax_rates");
    }
};

TEST_F(NewInvoice, PostsTheSaleWithItsTaxByJurisdiction) {
    const auto r = rate(jurisdiction(false), 8.25);
    // The tax is passed in, not worked out here: 2 x 100 = 200, and 8.25 % of that is 16.50.
    auto line = InvoiceCompany::item("Widget", 2, 100, 16.50);
    line.tax_rate_id = r;
    auto saved = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Sent, {line}));
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(saved->subtotal, 200.0);
    EXPECT_EQ(saved->tax_amount, 16.5);
    EXPECT_EQ(saved->total, 216.5);
    EXPECT_EQ(saved->balance_due, 216.5);
    ASSERT_TRUE(saved->journal_entry_id);
    // Each text is account, debit and credit, in the order the lines were posted. The one debit of
    // 216.50 equals the credits of 200.00 and 16.50.
    EXPECT_EQ(co.entry_lines(*saved->journal_entry_id),
              (std::vector<std::string>{"1100:216.50:0.00", "4000:0.00:200.00", "2200:0.00:16.50"}));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = " +
                             std::to_string(*saved->journal_entry_id)),
              "Invoice " + saved->invoice_number + " - Acme Supply");
    // The amount 16.5 picks out the tax line, as no other line of this entry has it as its credit.
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entry_lines WHERE credit_amount = 16.5"),
              "Invoice " + saved->invoice_number + " tax");
    EXPECT_EQ(co.scalar_text("SELECT taxable_amount || '/' || tax_amount FROM sales_tax_collected"), "200.0/16.5");
    co.expect_receivables_identity();
}

TEST_F(NewInvoice, FreightIsTaxedOnlyWhereTheJurisdictionTaxesIt) {
    for (const bool taxable : {true, false}) {
        // The second round adds a second jurisdiction and rate to the same company. The highest id
        // is then the new one, so the two rounds do not mix.
        const auto r = rate(jurisdiction(taxable), 8.25);
        auto inv = co.record(InvoiceStatus::Sent, {InvoiceCompany::item("Widget", 1, 100)});
        inv.freight_amount = 10;
        inv.tax_rate_id = r;
        auto saved = sales::save_new_invoice(co.db(), inv);
        ASSERT_TRUE(saved) << saved.error().message();
        // The line carries no tax of its own, so what is found is the tax on freight alone: 8.25 %
        // of 10 is 0.825, rounded to 0.83.
        EXPECT_EQ(saved->tax_amount, taxable ? 0.83 : 0.0);
        // Freight is the third line in both rounds, after the receivable and the sale, so a tax
        // line must not come before it.
        EXPECT_EQ(co.entry_lines(*saved->journal_entry_id)[2], "4300:0.00:10.00");
    }
}

TEST_F(NewInvoice, ChecksInOrder) {
    struct CheckCase {
        const char* name;
        std::int64_t customer;
        std::vector<models::InvoiceLineItem> lines;
        std::string message;  // empty: passes
    };
    auto bad_desc = InvoiceCompany::item("", 1, 10);
    auto bad_qty = InvoiceCompany::item("q", 0, 10);
    // Rows with two faults fix the order of the checks. The first lacks a customer and has a
    // faulty line, and the customer is reported. The third has a line with quantity 0 ahead of one
    // without a description, and the earlier line is reported. The last two mark the limit for
    // credits: 10 - 10 = 0 passes, while 9.99 - 10 = -0.01 is refused.
    const CheckCase cases[] = {
        {"no customer", 0, {bad_desc}, "Customer is required"},
        {"no lines", co.customer_id, {}, "At least one line item is required"},
        {"first faulty line", co.customer_id, {bad_qty, bad_desc},
         "Line item quantity must be positive. To credit an amount back, use a negative unit price."},
        {"credit equals charge", co.customer_id, {InvoiceCompany::item("a", 1, 10), InvoiceCompany::item("b", 1, -10)}, ""},
        {"credit exceeds", co.customer_id, {InvoiceCompany::item("a", 1, 9.99), InvoiceCompany::item("b", 1, -10)},
         "The credit lines on this invoice come to more than the charges, so the invoice totals less than nothing. "
         "Issue a credit memo instead."},
    };
    for (const auto& k : cases) {
        auto inv = co.record(InvoiceStatus::Draft, k.lines);
        inv.customer_id = k.customer;
        auto r = sales::validate_invoice_lines(inv);
        // An empty message marks a record that must pass, so the error is read only in the other
        // branch, after the refusal is certain.
        if (k.message.empty()) EXPECT_TRUE(r) << k.name;
        else {
            ASSERT_FALSE(r) << k.name;
            EXPECT_EQ(r.error().message(), k.message) << k.name;
        }
    }
}

TEST_F(NewInvoice, TotalsAndCurrency) {
    auto inv = co.record(InvoiceStatus::Draft, {InvoiceCompany::item("a", 1, 99.99)});
    inv.discount_percent = 10;
    sales::recalculate_invoice_totals(inv, 0);
    // 10 % of 99.99 is 9.999, and the discount is rounded to 10.00 before it is subtracted. The
    // total is then exactly 89.99, where an unrounded discount would leave 89.991.
    EXPECT_EQ(inv.discount_amount, 10.0);
    EXPECT_EQ(inv.total, 89.99);

    // The home currency is recognised in lower case too, and its rate is forced to 1, so the 3
    // sent with the record has no effect.
    inv.currency_code = "usd";
    inv.exchange_rate = 3;
    ASSERT_TRUE(sales::resolve_invoice_currency(co.db(), inv));
    EXPECT_EQ(inv.exchange_rate, 1.0);
    // The record still holds the rate of 1.0 from the step before, but that does not stand in for
    // a rate on file. The currency is refused, and the message names the invoice's own date.
    inv.currency_code = "EUR";
    auto r = sales::resolve_invoice_currency(co.db(), inv);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "No exchange rate on file for EUR to USD on 2026-03-01. Add one under Settings → "
                                   "Currencies before invoicing in EUR.");
}

TEST_F(NewInvoice, NumberingSkipsTakenNumbersAndAFailedSaveLeavesNothing) {
    // The counter points at a number that the next two saves take by hand. A number given by the
    // caller leaves the counter alone: it is still 1001 further down.
    co.exec("UPDATE company_settings SET next_invoice_number = 1001 WHERE id = 1");
    for (const char* n : {"INV-1001", "INV-1002"}) {
        auto inv = co.record(InvoiceStatus::Draft, {InvoiceCompany::item("a", 1, 10)});
        inv.invoice_number = n;
        ASSERT_TRUE(sales::save_new_invoice(co.db(), inv));
    }
    auto dup = co.record(InvoiceStatus::Draft, {InvoiceCompany::item("a", 1, 10)});
    dup.invoice_number = "INV-1001";
    auto refused = sales::save_new_invoice(co.db(), dup);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "Invoice number INV-1001 is already used by another invoice. Invoice numbers must be unique.");
    // Numbers are compared with regard to case, so the lower-case form counts as a different
    // number and is accepted.
    dup.invoice_number = "inv-1001";
    EXPECT_TRUE(sales::save_new_invoice(co.db(), dup));

    // Posting refused in the closed period: no row, no counter change.
    co.close_through("2026-03-31");
    // Counted after the earlier saves, so the comparison shows only what the refused save did.
    const auto rows_before = co.scalar_int("SELECT COUNT(*) FROM invoices");
    auto failed = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Sent, {InvoiceCompany::item("a", 1, 10)}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), rows_before);
    EXPECT_EQ(co.scalar_int("SELECT next_invoice_number FROM company_settings"), 1001);
    // Zero is right for the whole company here, because the invoices saved so far are drafts and
    // drafts post nothing.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 0);
    co.close_through("2000-01-01");

    auto numbered = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Draft, {InvoiceCompany::item("a", 1, 10)}));
    ASSERT_TRUE(numbered);
    // The save starts from the counter at 1001, finds 1001 and 1002 taken and settles on 1003. The
    // counter then moves to one past the number used, not one past where it began.
    EXPECT_EQ(numbered->invoice_number, "INV-1003");
    EXPECT_EQ(co.scalar_int("SELECT next_invoice_number FROM company_settings"), 1004);
}

TEST_F(NewInvoice, StoredMoneyStateAndDates) {
    // A new invoice cannot bring its own payment: the 50 sent as paid is dropped, the full balance
    // stays open, and the paid status becomes sent in both the returned record and the stored row.
    auto inv = co.record(InvoiceStatus::Paid, {InvoiceCompany::item("a", 1, 50)});
    inv.amount_paid = 50;
    auto saved = sales::save_new_invoice(co.db(), inv);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->amount_paid, 0.0);
    EXPECT_EQ(saved->balance_due, 50.0);
    EXPECT_EQ(saved->status, InvoiceStatus::Sent);
    EXPECT_EQ(co.scalar_text("SELECT status FROM invoices WHERE id = " + std::to_string(*saved->id)), "sent");

    // The text has the right shape but February has no 30th, so the check must look at the
    // calendar and not only at the format.
    auto bad = co.record(InvoiceStatus::Draft, {InvoiceCompany::item("a", 1, 50)}, "2026-02-30");
    auto r = sales::save_new_invoice(co.db(), bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Invoice date must be a valid date in YYYY-MM-DD format");

    // The customer's terms give 30 days here: 16 days remain in January after the 15th, and 14
    // more reach February 14.
    EXPECT_EQ(sales::invoice_due_date(co.db(), co.customer_id, "2026-01-15").value_or(""), "2026-02-14");
    // Terms of 0 are a real value, due on the invoice date itself, and must not be taken as
    // missing.
    co.exec("UPDATE customers SET payment_terms = 0");
    EXPECT_EQ(sales::invoice_due_date(co.db(), co.customer_id, "2026-01-15").value_or(""), "2026-01-15");
}

// The save posts and records tax from the record as inserted, and stores an
// invoice already past due as overdue at once. What it leaves must be what
// the former save left: insert, read back (the overdue rule marking the row,
// one row_version step), post from that copy (the link, one more step),
// record its tax. So reading the row back now finds nothing to mark, the
// entry built from the read copy is the one posted, and recording the tax
// from the read copy writes the same rows.
TEST_F(NewInvoice, StoredRowEntryAndTaxEqualAReadBack) {
    const auto r = rate(jurisdiction(true), 8.25);
    // The taxed line below names no rate, so it depends on the customer's rate to be assigned to a
    // jurisdiction.
    co.exec("UPDATE customers SET tax_rate_id = " + std::to_string(r));
    // The cases share one company and each sells one piece, so 10 in stock is enough for the five
    // of them.
    const std::int64_t stocked = co.tracked_product("W-1", 10);
    struct Case {
        InvoiceStatus status;
        const char* due;
        const char* stored_status;
        std::int64_t row_version;  // the former save's updates: the overdue mark, the entry link, the settling
        const char* after_read;    // the row once read: a paid invoice settles to sent after the rule ran
    };
    // The versions count updates after the insert. A past-due sent or viewed invoice takes the
    // overdue mark and the entry link, giving 2; one not yet due takes the link only, giving 1; a
    // draft takes neither. The paid one is stored as sent at 2, and the first read marks it
    // overdue and makes it 3, which is why it alone changes on reading.
    const std::vector<Case> cases = {
        {InvoiceStatus::Sent, "2020-01-31", "overdue", 2, "overdue 2"},
        {InvoiceStatus::Viewed, "2020-01-31", "overdue", 2, "overdue 2"},
        {InvoiceStatus::Sent, "2099-01-31", "sent", 1, "sent 1"},
        {InvoiceStatus::Draft, "2020-01-31", "draft", 0, "draft 0"},
        {InvoiceStatus::Paid, "2020-01-31", "sent", 2, "overdue 3"},
    };
    for (const auto& c : cases) {
        auto taxed = InvoiceCompany::item("Taxed without a rate", 2, 50, 8.25);
        taxed.attributes = {{"Color", "Red"}, {" ", ""}};
        auto stock = InvoiceCompany::item("Stocked", 1, 20);
        stock.product_id = stocked;
        auto inv = co.record(c.status, {taxed, stock, InvoiceCompany::item("Plain", 3, 5)}, "2020-01-01", c.due);
        inv.freight_amount = 12;
        inv.late_fee_amount = 7;  // neither is a column the save writes
        inv.reminder_count = 3;
        auto saved = sales::save_new_invoice(co.db(), inv);
        ASSERT_TRUE(saved) << saved.error().message();
        const std::string id = std::to_string(*saved->id);
        const std::string row_sql = "SELECT status || ' ' || row_version FROM invoices WHERE id = " + id;
        // GROUP_CONCAT over no rows gives NULL, so COALESCE turns a draft without tax rows into an
        // empty text that can be compared.
        const std::string tax_sql =
            "SELECT COALESCE(GROUP_CONCAT(jurisdiction_id || ':' || taxable_amount || ':' || tax_amount, ' '), '') "
            "FROM sales_tax_collected WHERE invoice_id = " + id;
        // The line's row_version is included so that recording the tax again is also caught if it
        // rewrites a line with the same rate.
        const std::string rates_sql =
            "SELECT GROUP_CONCAT(COALESCE(tax_rate_id, 0) || ':' || row_version, ' ') FROM invoice_line_items "
            "WHERE invoice_id = " + id;
        // These must be read before load_invoice, because loading can itself mark the row overdue.
        // Taken afterwards, they would hide what the save alone had left.
        const std::string row = co.scalar_text(row_sql), tax = co.scalar_text(tax_sql),
                          line_rates = co.scalar_text(rates_sql);
        const auto entries = co.scalar_int("SELECT COUNT(*) FROM journal_entries");
        EXPECT_EQ(row, std::string(c.stored_status) + " " + std::to_string(c.row_version)) << c.due;

        auto stored = repo::load_invoice(co.db(), *saved->id);
        ASSERT_TRUE(stored) << stored.error().message();
        EXPECT_EQ(co.scalar_text(row_sql), c.after_read) << c.due;
        // Syncs again from the copy just read. The sync returns true when it changes the entry, so
        // false here means that the entry built from the copy matches the posted one.
        const auto again = db::with_transaction(co.db(), [&]() -> Status {
            auto e = sales::sync_invoice_journal_entry(co.db(), *stored);
            if (!e) return fail(e.error());
            EXPECT_FALSE(*e) << "the posted entry differs from the read copy's";
            return sales::record_invoice_sales_tax(co.db(), *stored);
        });
        ASSERT_TRUE(again) << again.error().message();
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries);
        EXPECT_EQ(co.scalar_text(row_sql), c.after_read);
        EXPECT_EQ(co.scalar_text(tax_sql), tax);
        EXPECT_EQ(co.scalar_text(rates_sql), line_rates);
        // A draft has no entry, so its journal_entry_id is empty and must not be dereferenced.
        if (c.status != InvoiceStatus::Draft) {
            EXPECT_FALSE(tax.empty());
            // The whole total is receivable: the late fee sent is no column the save writes.
            EXPECT_NEAR(co.real("SELECT debit_amount FROM journal_entry_lines WHERE line_order = 1 AND "
                                "journal_entry_id = " + std::to_string(*saved->journal_entry_id)),
                        saved->total, 0.001);
        }
    }
    // Runs once after the loop, so it covers the invoices of the five cases together.
    co.expect_receivables_identity();
}

// Lines are inserted several to a statement: every line keeps its place and
// its own id across the groups, so the tax recorded for the one taxed line
// lands on that line and its stock on its product.
TEST_F(NewInvoice, ManyLinesKeepTheirOrderAndIds) {
    const auto r = rate(jurisdiction(true), 10);
    co.exec("UPDATE customers SET tax_rate_id = " + std::to_string(r));
    const std::int64_t stocked = co.tracked_product("W-9", 40);
    std::vector<models::InvoiceLineItem> lines;
    for (int i = 1; i <= 19; ++i) lines.push_back(InvoiceCompany::item("L" + std::to_string(i), 1, i));
    lines[9].tax_amount = 1.0;  // line 10, the second group's second line
    lines[16].product_id = stocked;
    lines[16].quantity = 3;
    auto saved = sales::save_new_invoice(co.db(), co.record(InvoiceStatus::Sent, lines));
    ASSERT_TRUE(saved) << saved.error().message();
    const std::string id = std::to_string(*saved->id);
    std::string want;
    for (int i = 1; i <= 19; ++i)
        want += (i > 1 ? " " : "") + std::string("L") + std::to_string(i) + ":" + (i == 10 ? std::to_string(r) : "0");
    // The inner query sorts by id, so the joined text shows the order in which the lines were
    // given their ids.
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(description || ':' || COALESCE(tax_rate_id, 0), ' ') FROM "
                             "(SELECT * FROM invoice_line_items WHERE invoice_id = " + id + " ORDER BY id)"),
              want);
    // 19 lines with consecutive ids span 18. A larger span would mean a gap between the groups.
    EXPECT_EQ(co.scalar_int("SELECT MAX(id) - MIN(id) FROM invoice_line_items WHERE invoice_id = " + id), 18);
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = " + std::to_string(stocked)), "37.0");
    EXPECT_EQ(co.scalar_text("SELECT COALESCE(GROUP_CONCAT(taxable_amount || ':' || tax_amount, ' '), '') FROM "
                             "sales_tax_collected WHERE invoice_id = " + id),
              "10.0:1.0");
}

// The entry is posted under the id the row then takes: one past the highest
// id ever given, also after the newest invoice was deleted or an id was
// chosen by hand.
TEST_F(NewInvoice, TheEntryNamesTheIdTheRowTakes) {
    // The lambda returns a value, so it cannot use ASSERT, which needs a void function. On failure
    // it returns an empty invoice, and the checks on the ids and entries below then stop the test.
    const auto save = [&](InvoiceStatus status) {
        auto saved = sales::save_new_invoice(co.db(), co.record(status, {InvoiceCompany::item("a", 1, 10)}));
        EXPECT_TRUE(saved) << saved.error().message();
        return saved ? *saved : models::Invoice{};
    };
    const auto first = save(InvoiceStatus::Sent);
    const auto draft = save(InvoiceStatus::Draft);
    ASSERT_TRUE(first.id && draft.id);
    // Removes the row with the highest id. Taking the highest id still in the table plus one would
    // hand out the deleted id again, so the next invoice must get the draft's id plus one.
    co.exec("DELETE FROM invoices WHERE id = " + std::to_string(*draft.id));
    const auto after_delete = save(InvoiceStatus::Sent);
    EXPECT_EQ(after_delete.id, *draft.id + 1);
    // An id chosen by hand moves the sequence up to 50, so the next save must post its entry under
    // 51.
    co.exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total) VALUES (50, "
            "'BY-HAND', " + std::to_string(co.customer_id) + ", '2026-03-01', '2026-03-31', 'draft', 0)");
    const auto after_gap = save(InvoiceStatus::Sent);
    EXPECT_EQ(after_gap.id, 51);
    for (const auto& inv : {first, after_delete, after_gap}) {
        ASSERT_TRUE(inv.journal_entry_id);
        // The link is checked both ways: the entry names the invoice as its source, and the query
        // after it finds the same entry on the invoice row.
        EXPECT_EQ(co.scalar_text("SELECT source_type || ' ' || source_id FROM journal_entries WHERE id = " +
                                 std::to_string(*inv.journal_entry_id)),
                  "invoice " + std::to_string(*inv.id));
        EXPECT_EQ(co.scalar_int("SELECT journal_entry_id FROM invoices WHERE id = " + std::to_string(*inv.id)),
                  *inv.journal_entry_id);
    }
    // SQLite keeps the highest id ever given in sqlite_sequence. Ending at 51 shows that the saves
    // used no id beyond those of their rows.
    EXPECT_EQ(co.scalar_int("SELECT seq FROM sqlite_sequence WHERE name = 'invoices'"), 51);
}

TEST_F(NewInvoice, LineAttributesKeepOnlyFilledOnes) {
    // When nothing filled is left the result is no value at all, not an empty JSON list.
    EXPECT_EQ(sales::line_attributes_json({{" ", ""}}), std::nullopt);
    // A pair is dropped only when both its label and its value are blank, and spaces count as
    // blank. A value without a label is kept with an empty label.
    EXPECT_EQ(sales::line_attributes_json({{"Color", "Red"}, {"", " "}, {"", "x"}}).value_or(""),
              R"([{"label":"Color","value":"Red"},{"label":"","value":"x"}])");
}

}  // namespace
}  // namespace qv::test
