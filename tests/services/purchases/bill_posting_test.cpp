// A bill's posting, read back from the stored entry: the line table, the
// tax/other line, foreign currency, and the bills that post nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/purchases/bill_void.hpp"
#include "services/purchases/bills.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// A stored line in a form that can be compared whole. Class and location use 0 for NULL, which
// lets expected rows be written as plain numbers.
struct PostedBillLine {
    std::int64_t account = 0;
    double debit = 0;
    double credit = 0;
    std::string description;
    std::int64_t class_id = 0;     // 0 = none
    std::int64_t location_id = 0;  // 0 = none
    // The comparison is exact, doubles included, so a posted amount has to be the cent value
    // itself and not something close to it.
    bool operator==(const PostedBillLine&) const = default;
};

// Returns the lines by line_order, because the expected tables depend on position. The query's
// result is discarded: if it fails, the vector comes back short or empty and the caller's
// comparison reports it.
std::vector<PostedBillLine> posted_lines(PurchasesCompany& co, std::int64_t entry_id) {
    std::vector<PostedBillLine> out;
    // The guard lives until the function returns, so the connection is held while the rows are
    // copied.
    auto g = db::lock_connection(co.db());
    (void)g->query_all(
        "SELECT account_id, debit_amount, credit_amount, description, COALESCE(class_id, 0), COALESCE(location_id, 0) "
        "FROM journal_entry_lines WHERE journal_entry_id = ?1 ORDER BY line_order",
        [&](db::Stmt& s) {
            // The columns fill the struct by position. The SELECT list, these indexes and the
            // member order have to change together.
            out.push_back({s.get_int64(0), s.get_double(1), s.get_double(2), s.get_text(3), s.get_int64(4),
                           s.get_int64(5)});
            return true;
        },
        entry_id);
    return out;
}

// GoogleTest creates a new fixture for every test, so each one starts with its own company, and
// rates, products or bills from one test are not seen by another.
class BillPosting : public ::testing::Test {
protected:
    PurchasesCompany co;
    std::int64_t vendor = 0, a = 0, b = 0, ap = 0;
    void SetUp() override {
        vendor = co.vendor("Acme Supply");
        a = co.account("6400");
        b = co.account("6300");
        ap = co.account("2000");
        // The ids are fixed at 3 and 2 so that the expected lines can name them without a lookup.
        co.exec("INSERT INTO classes (id, name) VALUES (3, 'Retail'); INSERT INTO locations (id, name) VALUES (2, 'East')");
    }
};

// The lines come to 60 + 40 = 100 against a total of 107. The remaining 7 becomes a "tax/other"
// debit on the first line's account, and payables are credited with the full 107.
TEST_F(BillPosting, LinesTaxOtherAndPayablesAsTheTableGivesThem) {
    // Only the first line gets a class and a location. Finding 3 and 2 again on the tax/other line
    // shows that it copies them from there, while the payables line carries neither.
    auto first = PurchasesCompany::bill_line(a, 60.0, "Paper");
    first.class_id = 3;
    first.location_id = 2;
    const std::int64_t id = co.bill(co.bill_record(vendor, "BILL-0001", 107.0, {first, PurchasesCompany::bill_line(b, 40.0, "Power")}));
    const auto bill = co.stored(id);
    ASSERT_TRUE(bill.journal_entry_id);
    EXPECT_EQ(posted_lines(co, *bill.journal_entry_id),
              (std::vector<PostedBillLine>{{a, 60.0, 0, "Bill BILL-0001 - Paper", 3, 2},
                                           {b, 40.0, 0, "Bill BILL-0001 - Power", 0, 0},
                                           {a, 7.0, 0, "Bill BILL-0001 - tax/other", 3, 2},
                                           {ap, 0, 107.0, "Bill BILL-0001 - Accounts Payable", 0, 0}}));
    // The entry's source type and id lead back to the bill, so both are checked along with the
    // description.
    EXPECT_EQ(co.scalar_text("SELECT description || '|' || source_type || '|' || source_id FROM journal_entries WHERE id = " +
                             std::to_string(*bill.journal_entry_id)),
              "Bill BILL-0001 - Acme Supply|bill|" + std::to_string(id));
}

// A bill saved as the form saves it (the vendor's id, no name) names its vendor; a line with no text names
// only the bill: no description ends in a dangling " - ".
TEST_F(BillPosting, DescriptionsNameTheVendorAndLeaveNoDashHanging) {
    // Two spaces count as no text, so the line's description ends after the bill number.
    auto record = co.bill_record(vendor, "BILL-0010", 25.0, {PurchasesCompany::bill_line(a, 25.0, "  ")});
    // With the name removed, only the vendor's id is left, and the posting has to look the name
    // up.
    record.vendor_name.reset();
    const auto bill = co.stored(co.bill(record));
    ASSERT_TRUE(bill.journal_entry_id);
    const std::string entry = std::to_string(*bill.journal_entry_id);
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = " + entry), "Bill BILL-0010 - Acme Supply");
    // The inner query sorts before group_concat joins the rows, so the text shows the lines in
    // posting order.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(description, '|') FROM (SELECT description FROM journal_entry_lines "
                             "WHERE journal_entry_id = " + entry + " ORDER BY line_order)"),
              "Bill BILL-0010|Bill BILL-0010 - Accounts Payable");
}

// Amounts in the home currency after conversion; every entry balances to the cent.
TEST_F(BillPosting, EachCaseBalancesToTheCent) {
    // Both rates are dated well before the bills, so the latest earlier rate has to be found.
    co.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
            "('EUR', 'USD', 1.1, '2026-01-01'), ('GBP', 'USD', 1.5, '2026-01-01')");
    struct PostingCase {
        const char* name;
        std::string currency;
        double total;
        std::vector<double> lines;
        // Accounts and texts are left out here; these cases are about amounts and the number of
        // lines.
        std::vector<std::pair<double, double>> want;  // (debit, credit) per posted line, in order
    };
    // Each line and the total are converted and rounded separately, and one more debit absorbs
    // what is left. Four GBP lines of 10.01 × 1.5 = 15.015 become 15.02 each, 60.08 together,
    // while the total 40.04 × 1.5 is 60.06, so a debit of −0.02 closes the gap. In the same way
    // 1.004 twice gives 2.00 against 2.008 rounded to 2.01, leaving 0.01. Lines above the total
    // give a negative debit, and a bill without lines puts its whole total on one debit.
    const std::vector<PostingCase> cases = {
        {"lines above the total", "USD", 100.0, {110.0}, {{110.0, 0}, {-10.0, 0}, {0, 100.0}}},
        {"a sub-cent line is left out", "USD", 50.0, {50.0, 0.004}, {{50.0, 0}, {0, 50.0}}},
        {"no lines", "USD", 50.0, {}, {{50.0, 0}, {0, 50.0}}},
        {"one foreign line", "EUR", 10.01, {10.01}, {{11.01, 0}, {0, 11.01}}},
        {"four foreign lines", "GBP", 40.04, {10.01, 10.01, 10.01, 10.01},
         {{15.02, 0}, {15.02, 0}, {15.02, 0}, {15.02, 0}, {-0.02, 0}, {0, 60.06}}},
        {"sub-cent line totals", "USD", 2.008, {1.004, 1.004}, {{1.0, 0}, {1.0, 0}, {0.01, 0}, {0, 2.01}}},
    };
    int n = 0;
    // The rows share one company, which does no harm because lines are read by entry id; the
    // counter gives each bill its own number.
    for (const auto& c : cases) {
        std::vector<models::BillLineItem> lines;
        for (double amount : c.lines) lines.push_back(PurchasesCompany::bill_line(a, amount));
        auto record = co.bill_record(vendor, "P-" + std::to_string(++n), c.total, lines);
        record.currency_code = c.currency;
        // The service is called directly so that a refusal can be reported with the name of the
        // case.
        auto id = purchases::create_bill_tx(co.db(), record);
        ASSERT_TRUE(id) << c.name << ": " << id.error().message();
        const auto bill = co.stored(*id);
        ASSERT_TRUE(bill.journal_entry_id) << c.name;
        std::vector<std::pair<double, double>> got;
        for (const auto& l : posted_lines(co, *bill.journal_entry_id)) got.emplace_back(l.debit, l.credit);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST_F(BillPosting, VoidOrNoTotalPostsNothingAndCanBeDeleted) {
    auto void_bill = co.bill_record(vendor, "V-1", 20.0, {PurchasesCompany::bill_line(a, 20.0)});
    // The bill is created already void, so no posting ever existed that would have to be undone.
    void_bill.status = models::BillStatus::Void;
    const std::int64_t tiny = co.bill(co.bill_record(vendor, "T-1", 0.004, {PurchasesCompany::bill_line(a, 0.004)}));
    const std::int64_t voided = co.bill(void_bill);
    const std::int64_t posted = co.bill(co.bill_record(vendor, "T-2", 0.006, {PurchasesCompany::bill_line(a, 0.006)}));
    EXPECT_FALSE(co.stored(tiny).journal_entry_id);
    EXPECT_FALSE(co.stored(voided).journal_entry_id);
    EXPECT_TRUE(co.stored(posted).journal_entry_id);
    EXPECT_TRUE(purchases::delete_bill_tx(co.db(), tiny));
    EXPECT_TRUE(purchases::delete_bill_tx(co.db(), voided));
    auto refused = purchases::delete_bill_tx(co.db(), posted);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()),
              "Business rule violation: This bill is posted to your books and can't be deleted. Void it instead — "
              "that reverses its accounting entries.");
    // The two unposted bills are gone and the refused one is still there.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bills"), 1);
}

TEST_F(BillPosting, CurrencyIsSettledBeforeAnythingIsStored) {
    auto lower = co.bill_record(vendor, "C-1", 10.0, {PurchasesCompany::bill_line(a, 10.0)});
    lower.currency_code = "usd";
    // A rate of 7 makes no sense for the home currency, so it must be replaced by 1. The code
    // keeps its spelling, "usd", yet is recognised as the home currency.
    lower.exchange_rate = 7.0;
    const auto stored = co.stored(co.bill(lower));
    EXPECT_EQ(stored.currency_code, "usd");
    EXPECT_EQ(stored.exchange_rate, 1.0);

    auto eur = co.bill_record(vendor, "C-2", 10.0, {PurchasesCompany::bill_line(a, 10.0)});
    // This test adds no rate for EUR, and a missing rate must not fall back to 1.
    eur.currency_code = "EUR";
    auto refused = purchases::create_bill_tx(co.db(), eur);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "No exchange rate on file for EUR to USD on 2026-03-01. Add one under "
                                         "Settings → Currencies before entering a bill in EUR.");
    // The refusal comes before the insert, so the bill number is still free once a rate has been
    // added.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bills WHERE bill_number = 'C-2'"), 0);
}

TEST_F(BillPosting, StockFollowsProductLinesUnlessVoidOrFromAnOrder) {
    co.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 10, 1)");
    // The amount is below a cent on purpose: stock has to follow the quantity of 5, whatever the
    // line is worth.
    auto line = PurchasesCompany::bill_line(a, 0.004);
    line.product_id = 7;
    line.quantity = 5;
    const std::int64_t id = co.bill(co.bill_record(vendor, "S-1", 30.0, {line}));
    // 10 on hand plus 5 billed. The column holds a real number, hence "15.0" when read as text.
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "15.0");
    auto void_record = co.bill_record(vendor, "S-2", 30.0, {line});
    // A bill that starts out void brings no goods in, so the stock stays at 15.
    void_record.status = models::BillStatus::Void;
    co.bill(void_record);
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "15.0");
    // A bill made from a purchase order leaves the stock to the order's receiving.
    co.exec("INSERT INTO purchase_orders (id, po_number, vendor_id, order_date) VALUES (3, 'PO-3', " +
            std::to_string(vendor) + ", '2026-03-01')");
    auto ordered = co.bill_record(vendor, "S-3", 30.0, {line});
    // The link to the order is the only difference from S-1, which did move stock.
    ordered.purchase_order_id = 3;
    co.bill(ordered);
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "15.0");
    // Voiding S-1 takes its 5 back out, and the stock returns to the 10 it started with.
    ASSERT_TRUE(purchases::void_bill_tx(co.db(), id));
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "10.0");
    // Exactly two rows are expected, both for S-1. A row for S-2 or S-3 would show that a void or
    // ordered bill had touched the stock.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(adjustment_type || ':' || quantity_change || ':' || notes, ',') "
                             "FROM stock_adjustments WHERE reference_type = 'bill'"),
              "purchase:5.0:Bill S-1,purchase_reversal:-5.0:Bill S-1");
}

// A bill that posts is posted under the id its row then takes and stored
// linked, at the row version the insert and the link's update would leave:
// also after the newest bill was deleted.
TEST_F(BillPosting, TheEntryNamesTheIdTheRowTakes) {
    const std::int64_t first = co.bill(co.bill_record(vendor, "N-1", 20.0, {PurchasesCompany::bill_line(a, 20.0)}));
    auto void_record = co.bill_record(vendor, "N-2", 20.0, {PurchasesCompany::bill_line(a, 20.0)});
    void_record.status = models::BillStatus::Void;
    // This bill takes an id but posts nothing, so its row can be deleted without leaving an entry
    // behind.
    const std::int64_t unposted = co.bill(void_record);
    // Removing the newest row separates the next id from the highest id present. With bills 1 and
    // 2 and the second deleted, highest plus one gives 2, but the new row takes 3; an entry posted
    // under 2 would point to the wrong bill.
    co.exec("DELETE FROM bills WHERE id = " + std::to_string(unposted));
    const std::int64_t next = co.bill(co.bill_record(vendor, "N-3", 30.0, {PurchasesCompany::bill_line(b, 30.0)}));
    EXPECT_EQ(next, unposted + 1);
    for (const std::int64_t id : {first, next}) {
        const auto stored = co.stored(id);
        ASSERT_TRUE(stored.journal_entry_id);
        EXPECT_EQ(co.scalar_text("SELECT source_type || ' ' || source_id FROM journal_entries WHERE id = " +
                                 std::to_string(*stored.journal_entry_id)),
                  "bill " + std::to_string(id));
        // Version 1 is expected although the row is stored with its entry already linked, so code
        // that compares versions sees the same number as after an insert followed by an update.
        EXPECT_EQ(co.scalar_int("SELECT row_version FROM bills WHERE id = " + std::to_string(id)), 1);
    }
}

TEST_F(BillPosting, DeletingABillWithAPaymentRowLeavesItAsItWas) {
    co.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (8, 'Bolt', 0, 1)");
    // The amount of 0.004 keeps the bill from posting, so the refusal below comes from the payment
    // row and not from the rule about posted bills.
    auto line = PurchasesCompany::bill_line(a, 0.004);
    line.product_id = 8;
    line.quantity = 3;
    const std::int64_t id = co.bill(co.bill_record(vendor, "D-1", 0.004, {line}));
    // The row is inserted directly, because the service refuses a payment that rounds to zero.
    co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(id) +
            ", '2026-03-02', 0.004)");
    auto refused = purchases::delete_bill_tx(co.db(), id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()),
              "Validation error: Cannot delete bill with existing payments. Mark as void instead.");
    // A refused deletion must not be half done: the bill stays unpaid and the 3 received items
    // stay in stock.
    EXPECT_EQ(co.stored(id).status, models::BillStatus::Unpaid);
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 8"), "3.0");
    // An id that does not exist is reported as "Not found", a different kind of error from a
    // refused deletion.
    auto missing = purchases::delete_bill_tx(co.db(), 999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Bill 999 not found");
}

}  // namespace
}  // namespace qv::test
