// A register check's own rules before it posts: never categorized to the
// account it is written from, its number written once per bank account, and
// the rows it names found; a refusal posts nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/banking/register_entries.hpp"
#include "services/banking/statement_import.hpp"
#include "models/banking/bank_transaction.hpp"
#include "support/register_books.hpp"
#include "support/table_digest.hpp"

namespace qv::test {
namespace {

// Sends entries to create_register_entry and update_register_entry and compares the exact refusal
// text, with a digest of the tables taken on both sides of each refused creation to show that
// nothing was written. The fixture keeps the books, one helper builds a valid 25.00 check and
// another turns a result into text, so a table of cases needs only string comparisons. A last
// test, without the fixture, gives read_bank_statement_file contents it must refuse with one of
// two texts, then a one-row CSV it must read.
class RegisterCheckRules : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each TEST_F, so a check number used up in one test is
    // still free in the next.
    RegisterBooks books;

    // The category is empty for a check that gets splits instead. The number is passed on as
    // typed, so blanks around it reach the code under test.
    models::BankRegisterEntry check(std::optional<std::int64_t> category, const std::string& number) {
        auto e = books.entry("check", 25, category, "2026-03-05");
        e.reference = number;
        e.payee = "Dana Lopez";
        return e;
    }
    // Gives "accepted" for a success instead of reading an error that isn't there, so a case that
    // wrongly passes shows up as a text mismatch under its own name.
    std::string refusal(const models::BankRegisterEntry& e) {
        const auto before = table_digest(books.db());
        auto r = banking::create_register_entry(books.db(), e);
        EXPECT_EQ(table_digest(books.db()), before) << "a refused entry changed the file";
        return r ? std::string("accepted") : format_app_error(r.error());
    }
};

TEST_F(RegisterCheckRules, RefusedBeforeAnythingPosts) {
    // Must be posted before the cases run: both "number used" cases are refused only because #1042
    // is already on checking.
    books.create(check(books.rent, "1042"));
    auto own_split = check(std::nullopt, "1050");
    own_split.splits = {RegisterBooks::split(books.rent, 20), RegisterBooks::split(books.checking, 5)};
    auto other_vendor = check(books.rent, "1051");
    other_vendor.vendor_id = 999;
    // Built here but created only after the refusals, where it must be accepted although it
    // carries the number of a written check.
    auto deposit_reused = books.entry("deposit", 25, books.sales, "2026-03-05");
    deposit_reused.reference = "1042";
    struct CheckCase {
        const char* name;
        models::BankRegisterEntry entry;
        std::string message;
    };
    // Each case breaks one rule: apart from the two reusing 1042, every check has a number of its
    // own, so the number rule can't answer first.
    const std::vector<CheckCase> cases = {
        {"own account", check(books.checking, "1043"),
         "Validation error: A check can't be categorized to the account it is written from."},
        {"own account in a split", own_split,
         "Validation error: Split line 2 is the bank account itself; choose the account the money went to or came "
         "from."},
        {"number used", check(books.rent, "1042"),
         "Validation error: Check #1042 has already been written on this account. Start from a different number."},
        {"number used, blanks around", check(books.rent, " 1042 "),
         "Validation error: Check #1042 has already been written on this account. Start from a different number."},
        {"unknown vendor", other_vendor, "Not found: Vendor 999 not found"},
        {"unknown category", check(999, "1052"), "Not found: Category account 999 not found"},
    };
    const auto entries = books.scalar_int("SELECT COUNT(*) FROM journal_entries");
    for (const auto& c : cases) EXPECT_EQ(refusal(c.entry), c.message) << c.name;
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries);

    // The same number on the other bank account, a deposit's reference and a
    // check without a number are not checks of this account.
    auto on_savings = check(books.rent, "1042");
    // Only the bank account differs from the refused #1042 check, which shows that numbers are
    // kept apart per account.
    on_savings.bank_account_id = books.bank_b;
    books.create(on_savings);
    books.create(deposit_reused);
    books.create(check(books.rent, ""));
}

TEST_F(RegisterCheckRules, AnUpdateKeepsItsOwnNumber) {
    const auto id = books.create(check(books.rent, "2001"));
    books.create(check(books.rent, "2002"));
    // Carries the number the entry already has, with another category: the search for a used
    // number must leave out the entry being changed.
    auto same = check(books.wages, "2001");
    EXPECT_TRUE(banking::update_register_entry(books.db(), id, same));
    auto taken = check(books.rent, "2002");
    auto r = banking::update_register_entry(books.db(), id, taken);
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()),
              "Validation error: Check #2002 has already been written on this account. Start from a different number.");
}

TEST(StatementFileRefusal, NothingOfAStatementIsRefused) {
    const std::string refusal =
        "Validation error: This file isn't a bank statement the program can read (OFX, QFX or CSV).";
    struct FileCase {
        const char* name;
        std::string content, filename;
    };
    // The control characters are built with their length, 6 bytes, and the large content is 1 <<
    // 20 = 1,048,576 bytes.
    const std::vector<FileCase> cases = {
        {"1 MB of x", std::string(1 << 20, 'x'), "statement.ofx"},
        {"empty", "", "statement.ofx"},
        {"empty, no name", "", ""},
        {"control characters", std::string("\x01\x02\n\t\x1f\x7f", 6), "statement.qfx"},
    };
    for (const auto& c : cases) {
        auto r = banking::read_bank_statement_file(c.content, c.filename, {});
        ASSERT_FALSE(r) << c.name;
        const std::string text = format_app_error(r.error());
        // The expected text is shorter than 200 characters, so anything added to it would still be
        // seen, while a message that repeated the megabyte of content would not flood the test's
        // output.
        EXPECT_EQ(text.substr(0, 200), refusal) << c.name;
    }
    // A CSV statement whose column names are all there is: a statement of no
    // transactions, not a file the program can't read.
    for (const char* header : {"Date,Description,Amount\n", "Date,Description,Amount"}) {
        auto none = banking::read_bank_statement_file(header, "x.csv", {});
        ASSERT_FALSE(none) << header;
        EXPECT_EQ(format_app_error(none.error()),
                  "Validation error: This statement holds no transactions, so there is nothing to import. Download a "
                  "statement of a period with transactions and upload that.")
            << header;
    }
    // The same column names with one row below them are read, so the refusals above come from the
    // missing rows and not from the names.
    auto real = banking::read_bank_statement_file("Date,Description,Amount\n1/2/2024,Coffee,-4.5\n", "x.csv", {});
    ASSERT_TRUE(real) << format_app_error(real.error());
    EXPECT_EQ(real->transactions.size(), 1u);
}

}  // namespace
}  // namespace qv::test
