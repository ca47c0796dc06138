// The inventory valuation on a real company file: quantities rolled back to
// the day, lines and warnings, the ledger balance and difference, the
// blocking rules and the posting of the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <future>
#include <string>
#include <thread>

#include "app_error.hpp"
#include "json/json.hpp"
#include "models/items/inventory_valuation.hpp"
#include "services/items/inventory_valuation.hpp"
#include "support/company_db.hpp"
#include "support/company_file.hpp"

namespace qv::items {
namespace {

// A company file with builders for products, movements and entries.
class Books {
public:
    // Each Books has its own company file, so a test that needs fresh books for each case builds a
    // new Books.
    test::CompanyFile file;

    // The name goes between SQL quotes as it stands, so it must hold no apostrophe. The quantity
    // is what is on hand now, with the movements added later already counted in it. No sku is
    // given, hence the nulls in the JSON below.
    void product(int id, const std::string& name, double cost, double qty, int tracked = 1) {
        file.exec("INSERT INTO products (id, name, cost_price, quantity_on_hand, track_inventory) VALUES (" +
                  std::to_string(id) + ", '" + name + "', " + std::to_string(cost) + ", " + std::to_string(qty) +
                  ", " + std::to_string(tracked) + ")");
    }
    // ref_type and ref_id are pieces of SQL: callers pass "'invoice'" with its own quotes, or a
    // bare NULL. The type and the time stamp are plain text and are quoted here. The before and
    // after quantities are stored as 0, so the expected results rest on quantity_change alone.
    void movement(int product_id, const std::string& type, double change, const std::string& ref_type,
                  const std::string& ref_id, const std::string& at) {
        file.exec("INSERT INTO stock_adjustments (product_id, adjustment_type, quantity_change, quantity_before, "
                  "quantity_after, reference_type, reference_id, adjusted_at) VALUES (" +
                  std::to_string(product_id) + ", '" + type + "', " + std::to_string(change) + ", 0, 0, " + ref_type +
                  ", " + ref_id + ", '" + at + "')");
    }
    // A posted entry debiting inventory (1200) against owner's capital.
    void inventory_entry(const std::string& number, const std::string& date, double amount,
                         const std::string& source = "NULL") {
        // Writes the debit line to 1200, the side the inventory balance is read from.
        // last_insert_rowid() must still mean the entry, so the line follows it directly. source
        // is a piece of SQL, a bare NULL unless the caller passes a quoted text.
        file.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted, source_type) VALUES ('" + number +
                  "', '" + date + "', 1, " + source + ");"
                  "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
                  "(last_insert_rowid(), (SELECT id FROM accounts WHERE account_number = '1200'), " +
                  std::to_string(amount) + ", 0)");
    }
    // Reports a failure with its day and hands back an empty valuation, so callers can read fields
    // without a check. It uses EXPECT because a gtest ASSERT can't stand in a function that
    // returns a value.
    models::InventoryValuation value(const std::string& day) {
        auto v = compute_inventory_valuation(file.database(), day);
        EXPECT_TRUE(v) << day << ": " << (v ? "" : format_app_error(v.error()));
        return v ? *v : models::InventoryValuation{};
    }
    // Null and a query that gives no result get different marks, so neither can pass for a stored
    // text.
    std::string text(const std::string& sql) {
        auto r = file.conn().query_row(sql, [](db::Stmt& s) { return s.is_null(0) ? std::string("<null>") : s.get_text(0); });
        return r ? *r : "<no row>";
    }
};

// Deriving from Books lets the test bodies call product() or value() directly. gtest builds a new
// fixture object for each test, and with it a new company file.
class Valuation : public ::testing::Test, public Books {};

TEST_F(Valuation, LinesWarningsAndTheDifference) {
    inventory_entry("OB-1", "2026-01-01", 100);
    auto empty = value("2026-03-31");
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_EQ(empty.total_value, 0.0);
    EXPECT_EQ(empty.ledger_balance, 100.0);
    // The difference is stock value less ledger balance, 0 - 100: negative means the books carry
    // more than the stock is worth.
    EXPECT_EQ(empty.difference, -100.0);
    EXPECT_EQ(empty.inventory_account, "1200 Inventory Asset");

    // Capitals and small letters are mixed on purpose: the lines below run apple, crate, Dowel,
    // Eyelet, while a plain byte order would put the capitals first.
    product(1, "apple", 2.5, 4);
    product(2, "Bolt", 1, 1e-10);        // left out
    product(3, "crate", 3, -2);          // negative: a line and the first warning
    product(4, "Dowel", 0, 5);           // no cost: value 0 and the second warning
    product(5, "Eyelet", 0, -5);         // only the negative warning
    // Untracked stock stays out altogether; counted, it would add 9 x 9 = 81 to the total.
    product(6, "Untracked", 9, 9, 0);
    auto v = value("2026-03-31");
    // Comparing the JSON checks order, nulls and numbers in one go. Eyelet's value has to read
    // 0.0, although -5 times 0 is a negative zero in floating point.
    EXPECT_EQ(json::write(v.lines),
              R"([{"product_id":1,"sku":null,"name":"apple","quantity":4.0,"unit_cost":2.5,"value":10.0},)"
              R"({"product_id":3,"sku":null,"name":"crate","quantity":-2.0,"unit_cost":3.0,"value":-6.0},)"
              R"({"product_id":4,"sku":null,"name":"Dowel","quantity":5.0,"unit_cost":0.0,"value":0.0},)"
              R"({"product_id":5,"sku":null,"name":"Eyelet","quantity":-5.0,"unit_cost":0.0,"value":0.0}])");
    EXPECT_EQ(json::write(v.warnings),
              "[\"crate shows -2 on hand \u2014 more was sold than was recorded coming in. Count it and adjust the "
              "stock, then value again.\",\"Dowel has no cost set, so it's valued at nothing. Set its cost on the "
              "product.\",\"Eyelet shows -5 on hand \u2014 more was sold than was recorded coming in. Count it and "
              "adjust the stock, then value again.\"]");
    // Negative stock lowers the total: 10 - 6 + 0 + 0 = 4, and 4 - 100 gives the -96 below.
    EXPECT_EQ(v.total_value, 4.0);
    EXPECT_EQ(v.difference, -96.0);
    // Warnings advise but don't block.
    EXPECT_FALSE(v.blocked);
}

TEST_F(Valuation, MovementsCountOnTheirEffectiveDay) {
    // The invoice is dated two days before the sale's time stamp, so the two possible days give
    // different quantities on 31 March.
    file.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
              "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date) "
              "VALUES (7, 'I-7', 1, '2026-03-31', '2026-04-30')");
    product(1, "Widget", 1, 11);  // 10 before, then the sale and the count below
    movement(1, "sale", -3, "'invoice'", "7", "2026-04-02 15:00:00");    // dated by its invoice
    movement(1, "adjustment_add", 4, "'manual'", "NULL", "2026-04-02 15:00:00");
    movement(1, "sale", -1, "'invoice'", "999", "2026-04-03 12:00:00");  // no such invoice: its time stamp
    EXPECT_EQ(value("2026-03-31").lines.at(0).quantity, 8.0);  // 11 - (4) - (-1)
    // A day earlier the invoiced sale is undone as well: 11 + 3 - 4 + 1 = 11.
    EXPECT_EQ(value("2026-03-30").lines.at(0).quantity, 11.0);
    // No movement is later than 3 April, so the quantity on hand stands as it is.
    EXPECT_EQ(value("2026-04-03").lines.at(0).quantity, 11.0);
}

TEST_F(Valuation, ATimeStampCountsOnItsLocalDay) {
    const char* old_tz = std::getenv("TZ");
    // Copied before setenv, which may overwrite or free the text getenv pointed to. Afterwards
    // old_tz serves only to tell whether TZ was set.
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "America/New_York", 1);
    // Makes the C library read the changed TZ. The zone belongs to the whole process, so it must
    // be put back before the test ends.
    tzset();
    product(1, "Widget", 1, 5);
    movement(1, "adjustment_add", 5, "'manual'", "NULL", "2026-04-01 00:30:00");  // 8:30 pm on 31 March there
    const auto lines = value("2026-03-31").lines;
    // Dated by its UTC day, 1 April, the movement would be undone, 5 - 5 = 0, and there might be
    // no line to read.
    const double on_the_31st = lines.empty() ? 0.0 : lines.front().quantity;
    // An unset TZ is not the same as an empty one, so each is restored in its own way, and before
    // the expectation is checked.
    if (old_tz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    EXPECT_EQ(on_the_31st, 5.0);
}

TEST_F(Valuation, BlockedByALaterValuationOrTheClosedBooks) {
    // An entry of zero still marks the day as valued: what counts is its source type, not its
    // amount.
    inventory_entry("INV-OLD", "2026-03-31", 0, "'inventory_valuation'");
    auto earlier = value("2026-03-30");
    EXPECT_EQ(earlier.last_valued_on, std::optional<std::string>("2026-03-31"));
    EXPECT_EQ(earlier.blocked.value_or(""),
              "Inventory was last valued on 2026-03-31. Value it on that day or later \u2014 an earlier valuation "
              "would change that one's figures.");
    // The same day may be valued again; only earlier ones are refused.
    EXPECT_FALSE(value("2026-03-31").blocked);
    // The read merely reports the block, while posting fails with that very sentence.
    auto posted = post_inventory_valuation_entry(file.database(), "2026-03-30");
    ASSERT_FALSE(posted);
    EXPECT_EQ(format_app_error(posted.error()), "Business rule violation: " + *earlier.blocked);

    file.exec("UPDATE company_settings SET period_closed_through = '2026-04-30' WHERE id = 1");
    EXPECT_EQ(value("2026-04-30").blocked.value_or(""),
              "The books are closed through 2026-04-30. Choose a later date, or reopen the period.");
    // The closing day itself is still closed; the day after is open.
    EXPECT_FALSE(value("2026-05-01").blocked);

    // A day that doesn't exist and a month without its leading zero both fail. The date has to be
    // a real one in the form YYYY-MM-DD, and a bad one is an error, not a blocked valuation.
    for (const char* bad : {"2026-02-30", "", "31/03/2026", "2026-3-31"}) {
        auto v = compute_inventory_valuation(file.database(), bad);
        ASSERT_FALSE(v) << bad;
        EXPECT_EQ(format_app_error(v.error()), "Validation error: Choose the date to value the inventory on.");
    }
}

TEST(ValuationPosting, PostsTheCentBothWaysAndThenNothing) {
    struct Case {
        double books;
        double stock_value;
        const char* memo;
        const char* lines;  // account:debit:credit by line order
    };
    // The difference is rounded to cents before it is booked: in binary, 10.01 - 10.00 falls just
    // short of 0.01, yet the stored text must read 0.01. A gain debits 1200 and credits 5000; a
    // loss swaps the sides.
    const Case cases[] = {
        {10.00, 10.01, "Inventory valued at 10.01 on 2026-03-31 (the books carried 10.00)",
         "1200:0.01:0.0 5000:0.0:0.01"},
        {10.02, 10.01, "Inventory valued at 10.01 on 2026-03-31 (the books carried 10.02)",
         "1200:0.0:0.01 5000:0.01:0.0"},
    };
    for (const Case& c : cases) {
        Books b;
        b.inventory_entry("OB-1", "2026-01-01", c.books);
        b.product(1, "Widget", c.stock_value, 1);
        auto id = post_inventory_valuation_entry(b.file.database(), "2026-03-31");
        // Success may also mean that nothing needed posting, so the inner optional is tested too.
        ASSERT_TRUE(id && *id) << (id ? "nothing posted" : format_app_error(id.error()));
        const std::string e = std::to_string(**id);
        // The leading 1 says the number is INV- and eight capital hex digits. The flags join into
        // "110": posted, adjusting, not closing.
        EXPECT_EQ(b.text("SELECT (entry_number GLOB 'INV-[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]')"
                         " || '/' || entry_date || '/' || source_type || '/' || is_posted || is_adjusting || is_closing"
                         " || '/' || description FROM journal_entries WHERE id = " + e),
                  std::string("1/2026-03-31/inventory_valuation/110/") + c.memo);
        EXPECT_EQ(b.text("SELECT group_concat(n || ':' || d || ':' || c, ' ') FROM (SELECT a.account_number AS n, "
                         "l.debit_amount AS d, l.credit_amount AS c FROM journal_entry_lines l JOIN accounts a ON "
                         "a.id = l.account_id WHERE l.journal_entry_id = " + e + " ORDER BY l.line_order)"),
                  c.lines);
        // A second post on the same day is allowed and succeeds without writing an entry.
        auto again = post_inventory_valuation_entry(b.file.database(), "2026-03-31");
        ASSERT_TRUE(again);
        EXPECT_FALSE(*again) << "the books already agree";
    }
}

TEST_F(Valuation, AReadNeverReactivatesTheInventoryAccount) {
    file.exec("UPDATE accounts SET is_active = 0 WHERE account_number = '1200'");
    value("2026-03-31");
    EXPECT_EQ(text("SELECT is_active FROM accounts WHERE account_number = '1200'"), "0");
    // Gives posting something to book, 2 x 3 = 6 against an empty ledger, so it needs the account
    // it found inactive.
    product(1, "Widget", 2, 3);
    ASSERT_TRUE(post_inventory_valuation_entry(file.database(), "2026-03-31"));
    EXPECT_EQ(text("SELECT is_active FROM accounts WHERE account_number = '1200'"), "1");  // posting may
}

TEST(ValuationPosting, TwoPostsStartedTogetherBookTheDifferenceOnce) {
    test::CompanyDb company;
    company.exec("INSERT INTO products (name, cost_price, quantity_on_hand) VALUES ('Widget', 2, 50)");
    std::promise<void> go;
    // Both threads wait on this one future, so their posts start as close together as possible.
    std::shared_future<void> start = go.get_future().share();
    // Captures by reference: company and start must outlive both threads, which the two get()
    // calls below see to.
    auto post = [&] {
        start.wait();
        return post_inventory_valuation_entry(company.db(), "2026-03-31");
    };
    auto a = std::async(std::launch::async, post);
    auto b = std::async(std::launch::async, post);
    go.set_value();
    auto ra = a.get();
    auto rb = b.get();
    ASSERT_TRUE(ra && rb);
    // The loser is no failure: it finds the books already agreeing and returns no entry. Booked
    // twice, the balance would be 200 and the difference -100.
    EXPECT_EQ((*ra ? 1 : 0) + (*rb ? 1 : 0), 1);
    auto v = compute_inventory_valuation(company.db(), "2026-03-31");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->ledger_balance, 100.0);
    EXPECT_EQ(v->difference, 0.0);
}

}  // namespace
}  // namespace qv::items
