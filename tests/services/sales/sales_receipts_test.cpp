// Sales receipt booking, listing and voiding on a small company.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "models/sales/sales_receipt.hpp"
#include "services/sales/sales_receipt_store.hpp"
#include "services/sales/sales_receipts.hpp"
#include "support/receipt_books.hpp"

namespace qv::test {
namespace {

// Books, numbers, lists and voids receipts through the sales services, then reads the tables with
// plain SQL to see what each call left behind. A booking is followed from the receipt and its
// lines into one journal entry, the tax rows and the stock adjustments, and a void is followed
// back through the same places. The fixture is built anew for each test, so the first receipt
// booked through the service is SR-1000 and row counts need no filter by receipt. Closing a period
// must come after booking any receipt dated inside it, because a closed date refuses new receipts.
class SalesReceiptBooking : public ::testing::Test {
protected:
    ReceiptBooks books;
    // Refers into books, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    LedgerCompany& co = books.company;

    // ASSERT macros need a void function, so a failed booking is reported with EXPECT and the
    // caller gets a default receipt back.
    models::SalesReceipt book(const models::SalesReceipt& r) {
        auto stored = sales::create_receipt(co.db(), r);
        EXPECT_TRUE(stored) << (stored ? "" : format_app_error(stored.error()));
        return stored ? *stored : models::SalesReceipt{};
    }
    // An unexpected success comes back as "(stored)", which then shows up as a text mismatch in
    // the caller. Nothing is rolled back, so such a receipt also stays in the books.
    std::string refusal(const models::SalesReceipt& r) {
        auto stored = sales::create_receipt(co.db(), r);
        return stored ? std::string("(stored)") : format_app_error(stored.error());
    }
    std::string next() { return sales::next_receipt_number(co.db()).value_or("(error)"); }
};

TEST_F(SalesReceiptBooking, NumbersGoOnInTheLatestSrSeries) {
    EXPECT_EQ(next(), "SR-1000");
    EXPECT_EQ(next(), "SR-1000");  // nothing reserved
    // The insert is split around the number so that rows with any number can be planted without
    // create_receipt choosing one.
    const std::string ins = "INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, "
                            "income_account_id) VALUES ('";
    const std::string tail = "', " + std::to_string(books.acme) + ", '2026-01-01', 1, " +
                             std::to_string(co.account("4000")) + ")";
    // R-5 lacks the SR- prefix, so it does not count and the series still starts at 1000.
    co.exec(ins + "R-5" + tail);
    EXPECT_EQ(next(), "SR-1000");
    // The next number keeps the width of the one it follows: 0042 gives 0043, not 43.
    co.exec(ins + "SR-0042" + tail);
    EXPECT_EQ(next(), "SR-0043");
    co.exec(ins + "SR-1000" + tail + ";" + ins + "SR-1041" + tail);
    EXPECT_EQ(next(), "SR-1042");
}

struct BookingCase {
    const char* name;
    std::vector<models::SalesReceiptLine> lines;
    bool exempt;
    // Put into the receipt before booking. Lines decide the total, so 999 sent with one taxed
    // 100.00 line still stores 108.00.
    double sent_amount;
    double amount;
    double tax;
    // Written as account, D or C, amount and description in brackets, with "; " between lines. The
    // order matters, as the whole text is compared.
    const char* journal;  // the entry's lines
    // Taxable amount and tax as "100.00/8.00". GROUP_CONCAT over no rows is NULL, which the helper
    // shows as "<null>", so this also tells a missing row from a row with zero tax.
    const char* tax_rows;
};

TEST_F(SalesReceiptBooking, BooksAmountsEntryAndTaxRows) {
    // The rate ids are read from the fixture's books but used in the separate books made for each
    // case. This works only while ReceiptBooks creates its rates in the same order every time.
    const std::vector<BookingCase> cases = {
        {"one taxed line", {ReceiptBooks::item("Box", 1, 100.00, books.r8)}, false, 0, 108.00, 8.00,
         "1050 D 108.00 [SR-1000 \u2014 Acme]; 4000 C 100.00 [SR-1000 \u2014 Acme]; 2200 C 8.00 "
         "[SR-1000 \u2014 Acme tax]",
         "100.00/8.00"},
        {"taxed and untaxed",
         {ReceiptBooks::item("Pens", 2, 10.00, books.r75), ReceiptBooks::item("Paper", 1, 5.50)},
         false, 0, 27.00, 1.50,
         "1050 D 27.00 [SR-1000 \u2014 Acme]; 4000 C 25.50 [SR-1000 \u2014 Acme]; 2200 C 1.50 "
         "[SR-1000 \u2014 Acme tax]",
         "20.00/1.50"},
        {"exempt customer",
         {ReceiptBooks::item("Pens", 2, 10.00, books.r75), ReceiptBooks::item("Paper", 1, 5.50)},
         true, 0, 25.50, 0, "1050 D 25.50 [SR-1000 \u2014 Acme]; 4000 C 25.50 [SR-1000 \u2014 Acme]", "<null>"},
        {"amount sent is ignored", {ReceiptBooks::item("Box", 1, 100.00, books.r8)}, false, 999, 108.00, 8.00,
         "1050 D 108.00 [SR-1000 \u2014 Acme]; 4000 C 100.00 [SR-1000 \u2014 Acme]; 2200 C 8.00 "
         "[SR-1000 \u2014 Acme tax]",
         "100.00/8.00"},
        {"inactive rate carries no tax", {ReceiptBooks::item("Box", 1, 10.00, co.scalar_int(
                                              "SELECT id FROM tax_rates WHERE name = 'Old'"))},
         false, 0, 10.00, 0, "1050 D 10.00 [SR-1000 \u2014 Acme]; 4000 C 10.00 [SR-1000 \u2014 Acme]", "<null>"},
        {"tax rounding to nothing", {ReceiptBooks::item("Clip", 1, 0.05, books.r8)}, false, 0, 0.05, 0,
         "1050 D 0.05 [SR-1000 \u2014 Acme]; 4000 C 0.05 [SR-1000 \u2014 Acme]",
         "0.05/0.00"},  // still a taxable sale of the jurisdiction, with no tax line
    };
    for (const BookingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New books for each case keep the number at SR-1000 and let the tax query below run
        // without a filter.
        ReceiptBooks fresh;
        auto r = fresh.receipt();
        if (c.exempt) r.customer_id = fresh.exempt;
        r.lines = c.lines;
        r.amount = c.sent_amount;
        auto stored = sales::create_receipt(fresh.company.db(), r);
        // A failure here ends the whole test, not just this case; the trace above tells which one
        // it was.
        ASSERT_TRUE(stored) << format_app_error(stored.error());
        EXPECT_EQ(stored->receipt_number, "SR-1000");
        EXPECT_DOUBLE_EQ(stored->amount, c.amount);
        EXPECT_DOUBLE_EQ(stored->tax_amount, c.tax);
        std::string journal = fresh.entry_lines(*stored->journal_entry_id);
        // Lets the expected texts name Acme in every case. The 9 is the length of "Exempt Co", and
        // the loop ends because the replacement does not contain the text searched for.
        if (c.exempt) {
            // The exempt customer's name is in the description.
            for (std::string::size_type p; (p = journal.find("Exempt Co")) != std::string::npos;)
                journal.replace(p, 9, "Acme");
        }
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(fresh.company.scalar_text("SELECT GROUP_CONCAT(printf('%.2f/%.2f', taxable_amount, tax_amount)) "
                                            "FROM sales_receipt_tax"),
                  c.tax_rows);
        EXPECT_EQ(fresh.trial_difference(), 0.0);
        // The entry must point back to its receipt by type and id, and carry the customer of the
        // receipt.
        EXPECT_EQ(fresh.company.scalar_text("SELECT source_type || ' ' || source_id || ' ' || customer_id FROM "
                                            "journal_entries WHERE id = " + std::to_string(*stored->journal_entry_id)),
                  "sales_receipt " + std::to_string(*stored->id) + " " + std::to_string(r.customer_id));
    }
}

TEST_F(SalesReceiptBooking, SingleAmountToABankAccountAndMemo) {
    auto r = books.receipt();
    // With no lines the receipt's own amount is used, rounded to cents: 250.004 is stored and
    // posted as 250.00.
    r.amount = 250.004;
    r.income_account_id = co.account("4200");
    // The debit goes to the ledger account of this bank account, 1010, instead of the 1050 used
    // when none is chosen.
    r.bank_account_id = books.bank;
    r.memo = "Walk-in";
    // A method of spaces only is stored as no value, not as blank text.
    r.payment_method = "  ";
    r.reference_number = "889";
    auto stored = book(r);
    EXPECT_DOUBLE_EQ(stored.amount, 250.00);
    EXPECT_EQ(books.entry_lines(*stored.journal_entry_id),
              "1010 D 250.00 [SR-1000 \u2014 Acme (Walk-in)]; 4200 C 250.00 [SR-1000 \u2014 Acme (Walk-in)]");
    EXPECT_FALSE(stored.payment_method);
    EXPECT_EQ(stored.reference_number, "889");
    // Only ids were set above; the returned receipt has the names looked up.
    EXPECT_EQ(stored.bank_account_name, "Main");
    EXPECT_EQ(stored.customer_name, "Acme");
    EXPECT_EQ(stored.income_account_name, "Other Income");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sales_receipt_tax"), 0);
}

TEST_F(SalesReceiptBooking, IncomeGroupsAndDiscountLines) {
    auto r = books.receipt();
    r.income_account_id = co.account("4200");  // the service's own account wins over it
    auto a = ReceiptBooks::item("Hour 1", 1, 40.00);
    // Both hours share this service, so their 40.00 and 2 x 30.00 are posted as a single credit of
    // 100.00 to 4100.
    a.service_id = books.service;
    auto b = ReceiptBooks::item("Hour 2", 2, 30.00);
    b.service_id = books.service;
    // A negative line turns into a debit on its income account. The entry balances as 90.00 +
    // 10.00 against 100.00.
    auto disc = ReceiptBooks::item("Discount", 1, -10.00);
    disc.income_account_id = co.account("4300");
    r.lines = {a, b, disc};
    auto stored = book(r);
    EXPECT_DOUBLE_EQ(stored.amount, 90.00);
    EXPECT_EQ(books.entry_lines(*stored.journal_entry_id),
              "1050 D 90.00 [SR-1000 \u2014 Acme]; 4100 C 100.00 [SR-1000 \u2014 Acme]; 4300 D 10.00 "
              "[SR-1000 \u2014 Acme]");
    ASSERT_EQ(stored.lines.size(), 3u);
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(line_order) FROM sales_receipt_lines"), "1,2,3");
    EXPECT_EQ(books.trial_difference(), 0.0);
}

TEST_F(SalesReceiptBooking, RefusalsStoreNothing) {
    auto base = books.receipt();
    base.lines = {ReceiptBooks::item("Box", 1, 100.00, books.r8)};
    struct Refusal {
        models::SalesReceipt r;
        const char* text;
    };
    std::vector<Refusal> cases;
    auto c = base;
    // Two faults at once pin the order of the checks: the customer is reported before the date.
    c.customer_id = 0;
    c.receipt_date = "bad";
    cases.push_back({c, "Validation error: Choose who the money came from"});
    // The date needs two-digit months and days, must exist in the calendar and may have nothing
    // after it.
    for (const char* date : {"2024-1-5", "2024-13-45", "2026-02-30", "2026-02-10x"}) {
        c = base;
        c.receipt_date = date;
        cases.push_back({c, "Validation error: A valid date is required"});
    }
    c = base;
    c.customer_id = 77;
    cases.push_back({c, "Not found: customer 77 not found"});
    c = base;
    c.lines[0].quantity = 0;
    cases.push_back({c, "Validation error: Line 1 needs a quantity above zero and a price."});
    c = base;
    c.lines.push_back(ReceiptBooks::item("   ", 1, 1));
    cases.push_back({c, "Validation error: Line 2 needs a description."});
    c = base;
    // Without lines the receipt itself must bring an account and an amount. The next case builds
    // on this one by adding the account and taking the amount away.
    c.lines.clear();
    c.amount = 10;
    cases.push_back({c, "Validation error: Choose the income account this belongs to"});
    c.income_account_id = co.account("4000");
    c.amount = 0;
    cases.push_back({c, "Validation error: Amount must be greater than zero"});
    c = base;
    c.bank_account_id = 999;
    cases.push_back({c, "Not found: bank account 999 not found"});
    for (const Refusal& x : cases) EXPECT_EQ(refusal(x.r), x.text);

    // Must follow the loop. base is a valid receipt, so the closed period alone refuses it here.
    co.close_through("2026-02-28");
    EXPECT_NE(refusal(base).find("a sales receipt dated"), std::string::npos) << refusal(base);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sales_receipts"), 0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 0);
    // Refused receipts use up no number.
    EXPECT_EQ(next(), "SR-1000");
}

// Three widgets at 20.00 plus 8% come to 60.00 + 4.80 = 64.80, and the stock goes from 10 to 7 and
// back to 10.
TEST_F(SalesReceiptBooking, StockGoesOutAndComesBackOnVoid) {
    auto r = books.receipt();
    auto l = ReceiptBooks::item("Widgets", 3, 20.00, books.r8);
    l.product_id = books.widget;
    r.lines = {l};
    auto stored = book(r);
    // The first 15 characters cover just the debit and its amount.
    EXPECT_EQ(books.entry_lines(*stored.journal_entry_id).substr(0, 15), "1050 D 64.80 [S");
    const std::string qty = "SELECT quantity_on_hand FROM products WHERE id = " + std::to_string(books.widget);
    EXPECT_EQ(co.scalar_int(qty), 7);
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(adjustment_type || ' ' || quantity_change) FROM stock_adjustments"),
              "sale -3.0");

    // Voiding adds a second, opposite adjustment and a reversal entry; the sale's own adjustment
    // stays.
    ASSERT_TRUE(sales::void_receipt(co.db(), *stored.id));
    EXPECT_EQ(co.scalar_int(qty), 10);
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(adjustment_type || ' ' || quantity_change) FROM stock_adjustments"),
              "sale -3.0,void 3.0");
    auto after = sales::load_sales_receipt(co.db(), *stored.id);
    ASSERT_TRUE(after);
    // The receipt and its lines survive the void, marked by voided_at, while its tax rows are
    // removed.
    EXPECT_TRUE(after->voided_at);
    EXPECT_EQ(after->lines.size(), 1u);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sales_receipt_tax"), 0);
    EXPECT_EQ(co.scalar_text("SELECT description || ' ' || entry_date FROM journal_entries WHERE source_type = "
                             "'reversal'"),
              "Void SR-1000 2026-02-10");
    EXPECT_EQ(books.trial_difference(), 0.0);
    EXPECT_DOUBLE_EQ(co.balance(co.account("1050")), 0.0);

    // A second void succeeds and changes nothing.
    ASSERT_TRUE(sales::void_receipt(co.db(), *stored.id));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'reversal'"), 1);
    EXPECT_EQ(co.scalar_int(qty), 10);
}

TEST_F(SalesReceiptBooking, VoidInAClosedPeriodIsDatedToday) {
    auto r = books.receipt("2026-01-15");
    r.amount = 20;
    r.income_account_id = co.account("4000");
    auto stored = book(r);
    // Closed only after booking, since a receipt dated in January would be refused from here on.
    co.close_through("2026-01-31");
    ASSERT_TRUE(sales::void_receipt(co.db(), *stored.id));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE source_type = 'reversal'"),
              "Void SR-1000 (original dated 2026-01-15, in a closed period)");
    // Today's date changes from run to run, so the test checks only that the original date was not
    // used.
    EXPECT_NE(co.scalar_text("SELECT entry_date FROM journal_entries WHERE source_type = 'reversal'"), "2026-01-15");
}

TEST_F(SalesReceiptBooking, VoidRefusals) {
    auto missing = sales::void_receipt(co.db(), 4242);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: sales receipt 4242 not found");

    auto r = books.receipt();
    r.amount = 20;
    r.income_account_id = co.account("4000");
    auto stored = book(r);
    // The deposit is planted by SQL. The update needs no WHERE because this is the only receipt in
    // the books.
    co.exec("INSERT INTO deposits (deposit_number, bank_account_id, deposit_date, total) VALUES ('DEP-1000', " +
            std::to_string(books.bank) + ", '2026-02-11', 20); UPDATE sales_receipts SET deposit_id = "
            "(SELECT MAX(id) FROM deposits)");
    auto held = sales::void_receipt(co.db(), *stored.id);
    ASSERT_FALSE(held);
    EXPECT_EQ(format_app_error(held.error()),
              "Validation error: This receipt was taken to the bank in deposit DEP-1000. Delete that deposit first, "
              "then void the receipt.");
    // The refused void must leave the receipt unmarked.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sales_receipts WHERE voided_at IS NOT NULL"), 0);
}

TEST_F(SalesReceiptBooking, TwoThreadsVoidingOneReceiptReverseOnce) {
    auto r = books.receipt();
    auto l = ReceiptBooks::item("Widgets", 3, 20.00);
    l.product_id = books.widget;
    r.lines = {l};
    auto stored = book(r);
    // Only the first round can do the actual void. Later rounds call it on a receipt already
    // voided, and the counts below must still be one.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> voids;
        // Each thread writes its own int, and the vector is sized beforehand. A vector<bool> would
        // pack both flags into shared storage and make the writes race.
        std::vector<int> ok(2, 0);
        for (int t = 0; t < 2; ++t)
            voids.emplace_back([&, t] { ok[static_cast<std::size_t>(t)] = sales::void_receipt(co.db(), *stored.id) ? 1 : 0; });
        for (auto& t : voids) t.join();
        // The thread that comes second must succeed too, not report an error.
        EXPECT_EQ(ok[0] + ok[1], 2);
    }
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'reversal'"), 1);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM stock_adjustments WHERE adjustment_type = 'void'"), 1);
    // Stock put back twice would show as 13 instead of 10.
    EXPECT_EQ(co.scalar_int("SELECT quantity_on_hand FROM products WHERE id = " + std::to_string(books.widget)), 10);
}

TEST_F(SalesReceiptBooking, ListsFilterAndOrder) {
    auto r = books.receipt("2026-02-10");
    r.amount = 10;
    r.income_account_id = co.account("4000");
    const auto a = book(r);
    const auto b = book(r);
    r.receipt_date = "2026-03-01";
    const auto c = book(r);
    r.receipt_date = "2026-01-05";
    const auto v = book(r);
    ASSERT_TRUE(sales::void_receipt(co.db(), *v.id));

    // Each number is followed by a space, so the expected texts end with one.
    auto ids = [&](const models::SalesReceiptFilter& f) {
        std::string out;
        auto list = sales::list_receipts(co.db(), f);
        EXPECT_TRUE(list);
        for (const auto& x : list.value_or(std::vector<models::SalesReceipt>{})) {
            EXPECT_TRUE(x.lines.empty());
            out += x.receipt_number + " ";
        }
        return out;
    };
    models::SalesReceiptFilter f;
    // Latest date first, and on the same date the higher number first. The voided SR-1003 is left
    // out by default.
    EXPECT_EQ(ids(f), "SR-1002 SR-1001 SR-1000 ");
    f.start_date = "";
    f.end_date = "2026-02-28";
    EXPECT_EQ(ids(f), "SR-1001 SR-1000 ");
    f.include_void = true;
    // SR-1003 has the highest number but the earliest date, so it comes last: the date is compared
    // before the number.
    EXPECT_EQ(ids(f), "SR-1001 SR-1000 SR-1003 ");
    f.start_date = "2026-02-10";
    // Filters combine: the dates alone would keep SR-1000 and SR-1001, but neither belongs to this
    // customer.
    f.customer_id = books.exempt;
    EXPECT_EQ(ids(f), "");
    (void)a;
    (void)b;
    (void)c;
}

}  // namespace
}  // namespace qv::test
