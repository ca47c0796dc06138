// Register entries: the lines each kind of entry posts, the refusals of the
// form in their order, the details row, reading an entry back (with and
// without details), and the edit that keeps numbers and line ids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "models/ledger/journal_entry.hpp"
#include "services/banking/register_entries.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;
using qv::test::refusal_text;

namespace {

// Builds register entries and compares what comes out: first the journal lines or refusal text
// from build_register_journal_entry, which writes nothing, then entries created, loaded back and
// updated in a database. Cases are functions that take the books, because account ids exist only
// once the books do, and named_lines turns those ids into letters so that expected results can be
// plain text. The reading tests also post entries straight through the ledger, which leaves them
// without a details row. The update test runs as one sequence on one check, so its later balances
// and refusals depend on the steps before them.
struct RegisterBuildCase {
    const char* name;
    std::function<models::BankRegisterEntry(RegisterBooks&)> make;
    // "account debit credit order" per line, with A = checking, B = savings,
    // R = rent, W = wages, S = sales; or the refusal's display text.
    std::string expected;
};

// Joins the lines with " | " in the order the entry holds them, so a case fixes their sequence as
// well as their amounts. An account that is none of the five becomes "?", which no expected text
// contains.
std::string named_lines(RegisterBooks& b, const models::JournalEntry& je) {
    std::string out;
    for (const auto& l : je.lines) {
        const char* who = l.account_id == b.checking         ? "A"
                          : l.account_id == b.savings_ledger ? "B"
                          : l.account_id == b.rent           ? "R"
                          : l.account_id == b.wages          ? "W"
                          : l.account_id == b.sales          ? "S"
                                                             : "?";
        char buf[96];
        // Amounts are printed to the cent, so 60.00 compares as text without any tolerance for
        // floating point.
        std::snprintf(buf, sizeof buf, "%s%s %.2f %.2f %d", out.empty() ? "" : " | ", who, l.debit_amount,
                      l.credit_amount, l.line_order);
        out += buf;
    }
    return out;
}

}  // namespace

// Where a case breaks several rules, the expected text belongs to the rule that is checked first,
// so moving a check in the builder changes a result here.
TEST(RegisterEntries, BuildsTheLinesOfEachKindAndRefusesInOrder) {
    using B = RegisterBooks;
    // An expected text is either lines or a refusal. For example, the deposit of 25.255 is rounded
    // once to 25.26 and both of its lines carry that amount, so debits and credits stay equal.
    const std::vector<RegisterBuildCase> cases = {
        {"check with category and splits ignores the category",
         [](B& b) {
             // Wages is given as the category, but no W appears in the expected lines: with splits
             // present, only the splits are posted.
             auto e = b.entry("check", 100.0, b.wages);
             e.splits = {B::split(b.rent, 60.0), B::split(b.sales, 40.0)};
             return e;
         },
         "A 0.00 100.00 1 | R 60.00 0.00 2 | S 40.00 0.00 3"},
        {"negative split offsets the others",
         [](B& b) {
             // 120 - 20 = 100 matches the whole. The negative split becomes a credit of 20.00, not
             // a debit below zero.
             auto e = b.entry("check", 100.0, std::nullopt);
             e.splits = {B::split(b.rent, 120.0), B::split(b.sales, -20.0)};
             return e;
         },
         "A 0.00 100.00 1 | R 120.00 0.00 2 | S 0.00 20.00 3"},
        {"splits are rounded before they are added",
         [](B& b) {
             // 60.004 becomes 60.00 before adding, so the sum is 100.00. Added unrounded, the
             // splits would come to 100.004.
             auto e = b.entry("check", 100.0, std::nullopt);
             e.splits = {B::split(b.rent, 60.004), B::split(b.sales, 40.0)};
             return e;
         },
         "A 0.00 100.00 1 | R 60.00 0.00 2 | S 40.00 0.00 3"},
        {"deposit credits its category", [](B& b) { return b.entry("deposit", 25.255, b.sales); },
         "A 25.26 0.00 1 | S 0.00 25.26 2"},
        {"transfer_in debits this bank and credits the other",
         [](B& b) {
             // Rent is given as a category too, yet the other line goes to savings: a transfer
             // takes its second account from the destination field alone.
             auto e = b.entry("transfer_in", 50.0, b.rent);
             e.transfer_to_bank_account_id = b.bank_b;
             return e;
         },
         "A 50.00 0.00 1 | B 0.00 50.00 2"},
        {"splits short of the whole",
         [](B& b) {
             // 60 + 30 = 90, and the message gives the remainder, 100 - 90 = 10.00.
             auto e = b.entry("check", 100.0, std::nullopt);
             e.splits = {B::split(b.rent, 60.0), B::split(b.sales, 30.0)};
             return e;
         },
         "Validation error: The split lines add up to 90.00, not the 100.00 of the whole \u2014 10.00 still to go."},
        {"splits beyond the whole",
         [](B& b) {
             // 80 + 40 = 120, and the message gives the excess as a positive 20.00.
             auto e = b.entry("check", 100.0, std::nullopt);
             e.splits = {B::split(b.rent, 80.0), B::split(b.sales, 40.0)};
             return e;
         },
         "Validation error: The split lines add up to 120.00, not the 100.00 of the whole \u2014 20.00 too much."},
        {"one split, even with a category",
         [](B& b) {
             // The single split equals the whole and the category is valid, but the entry is
             // neither posted to the split nor sent back to its category.
             auto e = b.entry("deposit", 10.0, b.sales);
             e.splits = {B::split(b.rent, 10.0)};
             return e;
         },
         "Validation error: A split needs at least two lines."},
        {"split without account, then split on the bank",
         [](B& b) {
             auto e = b.entry("check", 10.0, std::nullopt);
             e.splits = {B::split(b.rent, 5.0), B::split(0, 5.0), B::split(b.checking, 1.0)};
             return e;
         },
         "Validation error: Split line 2 needs an account."},
        {"split below a cent",
         [](B& b) {
             auto e = b.entry("check", 10.0, std::nullopt);
             e.splits = {B::split(b.rent, 10.0), B::split(b.sales, 0.004)};
             return e;
         },
         "Validation error: Split line 2 needs an amount."},
        {"split on the bank itself",
         [](B& b) {
             // 5 + 5 = 10, so the total can't be the reason for the refusal.
             auto e = b.entry("check", 10.0, std::nullopt);
             e.splits = {B::split(b.checking, 5.0), B::split(b.sales, 5.0)};
             return e;
         },
         "Validation error: Split line 1 is the bank account itself; choose the account the money went to or came "
         "from."},
        {"transfer with splits to itself gets the same-account text",
         [](B& b) {
             // Both the destination and the splits are wrong; the destination is checked first.
             auto e = b.entry("transfer", 10.0, std::nullopt);
             e.transfer_to_bank_account_id = b.bank_a;
             e.splits = {B::split(b.rent, 5.0), B::split(b.sales, 5.0)};
             return e;
         },
         "Validation error: The transfer destination must be a different account"},
        {"transfer with splits",
         [](B& b) {
             // The destination is now a different account, which lets the check reach the rule on
             // splits.
             auto e = b.entry("transfer", 10.0, std::nullopt);
             e.transfer_to_bank_account_id = b.bank_b;
             e.splits = {B::split(b.rent, 5.0), B::split(b.sales, 5.0)};
             return e;
         },
         "Validation error: A transfer can't be split."},
        {"transfer_in without source", [](B& b) { return b.entry("transfer_in", 10.0, std::nullopt); },
         "Validation error: Choose the account the money came from"},
        {"withdrawal without category", [](B& b) { return b.entry("withdrawal", 10.0, std::nullopt); },
         "Validation error: Choose an expense/category account for this withdrawal"},
        {"type is case sensitive", [](B& b) { return b.entry("Check", 10.0, b.rent); },
         "Validation error: Unknown register entry type 'Check'"},
        {"unpadded date", [](B& b) { return b.entry("check", 10.0, b.rent, "2025-1-5"); },
         "Validation error: A valid date is required"},
        {"slashed date", [](B& b) { return b.entry("check", 10.0, b.rent, "2024/01/01"); },
         "Validation error: A valid date is required"},
        {"amount that rounds to nothing", [](B& b) { return b.entry("check", 0.004, b.rent); },
         "Validation error: Amount must be greater than zero"},
        {"NaN amount", [](B& b) { return b.entry("check", std::nan(""), b.rent); },
         "Validation error: Amount must be greater than zero"},
        {"infinite amount",
         [](B& b) { return b.entry("check", std::numeric_limits<double>::infinity(), b.rent); },
         "Validation error: Amount must be greater than zero"},
        {"amount is checked before the bank account",
         [](B& b) {
             // Both the amount and the account are wrong. The amount's text is expected, so it is
             // checked before any bank account is looked up.
             auto e = b.entry("check", -5.0, b.rent);
             e.bank_account_id = 999;
             return e;
         },
         "Validation error: Amount must be greater than zero"},
        {"unknown bank account",
         [](B& b) {
             auto e = b.entry("check", 5.0, b.rent);
             e.bank_account_id = 999;
             return e;
         },
         "Not found: bank account 999 not found"},
    };
    RegisterBooks b;  // building writes nothing, so one company serves every case
    for (const auto& c : cases) {
        auto je = banking::build_register_journal_entry(b.db(), c.make(b));
        // The refusal text is read only when there is no entry, and named_lines runs only when
        // there is one.
        const std::string got = je ? named_lines(b, *je) : refusal_text(je);
        EXPECT_EQ(got, c.expected) << c.name;
        if (je) {
            EXPECT_EQ(je->entry_number.substr(0, 3), "BR-") << c.name;
            // The prefix "BR-" is 3 characters, which leaves 8 for the rest of the number.
            EXPECT_EQ(je->entry_number.size(), 11u) << c.name;
            EXPECT_EQ(je->source_type.value_or(""), "bank_register");
            // The source id is the bank account's id, not the id of its ledger account. Loading an
            // entry without a details row relies on it.
            EXPECT_EQ(je->source_id.value_or(0), b.bank_a);
        }
    }
}

TEST(RegisterEntries, DescriptionsAndSplitMemos) {
    RegisterBooks b;
    auto e = b.entry("check", 100.0, std::nullopt);
    e.reference = "1042";
    e.payee = "Acme Supply";
    e.memo = "office chairs";
    e.splits = {RegisterBooks::split(b.rent, 60.0, "  desks "), RegisterBooks::split(b.sales, 40.0, "  ")};
    auto je = banking::build_register_journal_entry(b.db(), e);
    ASSERT_TRUE(je);
    const std::string d = "Check #1042 \u2014 Acme Supply (office chairs)";
    EXPECT_EQ(je->description.value_or(""), d);
    EXPECT_EQ(je->lines[0].description.value_or(""), d);
    // A split's memo is added after the same dash that loading later looks for to get the memo
    // back.
    EXPECT_EQ(je->lines[1].description.value_or(""), d + " \u2014 desks");
    EXPECT_EQ(je->lines[2].description.value_or(""), d);
    models::BankRegisterEntry t = b.entry("transfer", 1.0, std::nullopt);
    t.memo = "to savings";
    // An empty payee must leave no dash behind: the text goes straight from the type to the memo
    // in brackets.
    t.payee = "";
    EXPECT_EQ(banking::register_entry_description(t), "Transfer out (to savings)");
    EXPECT_EQ(banking::register_entry_description(b.entry("deposit", 1.0, std::nullopt)), "Deposit");
}

TEST(RegisterEntries, CreatesWithDetailsAndReadsBack) {
    RegisterBooks b;
    const auto acme = b.vendor("Acme");
    auto dep = b.entry("deposit", 20.0, b.sales);
    // Asked for on a deposit, but stored as 0 in the details row below.
    dep.to_print = true;
    // A payee of blanks alone is stored as NULL, not as an empty or blank text.
    dep.payee = "   ";
    dep.vendor_id = acme;
    dep.reference = " 77 ";
    const auto id = b.create(dep);
    // COALESCE is needed because joining a NULL with || makes the whole text NULL in SQLite. The
    // deposit's reference is kept in check_number, without its blanks.
    EXPECT_EQ(b.scalar_text("SELECT to_print || '/' || COALESCE(payee, 'NULL') || '/' || check_number FROM "
                            "bank_register_details WHERE journal_entry_id = " + std::to_string(id)),
              "0/NULL/77");
    // The vendor is kept on the journal entry itself.
    EXPECT_EQ(b.scalar_int("SELECT vendor_id FROM journal_entries WHERE id = " + std::to_string(id)), acme);
    EXPECT_DOUBLE_EQ(b.balance(b.checking), 20.0);

    // A transfer in from B reads back naming B.
    auto tin = b.entry("transfer_in", 50.0, std::nullopt);
    // For a transfer in, this field names the account the money comes from, in spite of its name.
    tin.transfer_to_bank_account_id = b.bank_b;
    const auto tid = b.create(tin);
    auto back = banking::load_register_entry(b.db(), tid);
    ASSERT_TRUE(back) << refusal_text(back);
    EXPECT_EQ(back->entry.entry_type, "transfer_in");
    EXPECT_DOUBLE_EQ(back->entry.amount, 50.0);
    EXPECT_EQ(back->entry.transfer_to_bank_account_id.value_or(0), b.bank_b);
    EXPECT_EQ(back->transfer_account_name.value_or(""), "Savings");
    // The deposit of 20 and the transfer of 50 make 70; the same 50 leaves savings at -50.
    EXPECT_DOUBLE_EQ(b.balance(b.checking), 70.0);
    EXPECT_DOUBLE_EQ(b.balance(b.savings_ledger), -50.0);

    // A failed creation writes nothing.
    const auto before = b.scalar_int("SELECT COUNT(*) FROM journal_entries");
    // Closed only now, because the entries above use the same default date and would be refused as
    // well.
    b.close_through("2024-12-31");
    EXPECT_NE(refusal_text(banking::create_register_entry(b.db(), b.entry("check", 5.0, b.rent))).find(
                  "The books are closed through Dec 31, 2024"),
              std::string::npos);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM journal_entries"), before);
    // One row each for the deposit and the transfer; the refused check left none.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_register_details"), 2);
}

// Without a details row, the type, payee, memo and number have to come from the description and
// from the side the bank line is on.
TEST(RegisterEntries, ReadsAnEntryWithoutDetailsFromItsDescription) {
    RegisterBooks b;
    struct NoDetailsCase {
        std::string description;
        std::vector<models::JournalEntryLine> others;  // besides the bank line
        std::string type;
        std::optional<std::string> memo, payee, reference;
    };
    const std::string dash = " \u2014 ";
    // The second description fits no form the register writes, so nothing is taken from it, and
    // the money leaving the bank makes it a withdrawal.
    const std::vector<NoDetailsCase> cases = {
        {"Deposit (refund from Acme)", {}, "deposit", "refund from Acme", std::nullopt, std::nullopt},
        {"Paid the plumber", {}, "withdrawal", std::nullopt, std::nullopt, std::nullopt},
        {"Check #12" + dash + "Bo", {}, "check", std::nullopt, "Bo", "12"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Decides the sides: a deposit debits checking 30 and credits rent 30, and the other types
        // do the reverse.
        const bool in = c.type == "deposit";
        auto e = qv::test::entry("X-" + std::to_string(++n), "2024-02-01",
                                 {qv::test::line(b.checking, in ? 30 : 0, in ? 0 : 30, 1),
                                  qv::test::line(b.rent, in ? 0 : 30, in ? 30 : 0, 2)});
        e.description = c.description;
        // This mark and the bank account's id are what let the entry be loaded as a register
        // entry. The refusals at the end of this test show what happens without them.
        e.source_type = "bank_register";
        e.source_id = b.bank_a;
        auto id = ledger::post_journal_entry(b.db(), e);
        ASSERT_TRUE(id);
        auto back = banking::load_register_entry(b.db(), *id);
        ASSERT_TRUE(back) << refusal_text(back);
        EXPECT_EQ(back->entry.entry_type, c.type) << c.description;
        EXPECT_EQ(back->entry.memo, c.memo) << c.description;
        EXPECT_EQ(back->entry.payee, c.payee) << c.description;
        EXPECT_EQ(back->entry.reference, c.reference) << c.description;
        EXPECT_FALSE(back->entry.to_print);
        EXPECT_FALSE(back->printed_at);
        // A single other line is read back as the category; several become splits, as below.
        EXPECT_EQ(back->entry.category_account_id.value_or(0), b.rent);
        // The amount is positive whichever side the bank line is on.
        EXPECT_DOUBLE_EQ(back->entry.amount, 30.0);
    }

    // Three other lines read back as three splits; a memo only where the line
    // extends the entry's description by " — ".
    auto e = qv::test::entry("X-split", "2024-02-02",
                             {qv::test::line(b.checking, 0, 90, 1), qv::test::line(b.rent, 30, 0, 2),
                              qv::test::line(b.wages, 50, 0, 3), qv::test::line(b.sales, 10, 0, 4)});
    e.description = "Check";
    // Extends the entry's description by the dash, so "rent" is read back as the memo. The next
    // two lines, one equal to the description and one unrelated to it, give no memo.
    e.lines[1].description = "Check" + dash + "rent";
    e.lines[2].description = "Check";
    e.lines[3].description = "Other text";
    e.source_type = "bank_register";
    e.source_id = b.bank_a;
    auto id = ledger::post_journal_entry(b.db(), e);
    ASSERT_TRUE(id);
    auto back = banking::load_register_entry(b.db(), *id);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->entry.splits.size(), 3u);
    EXPECT_EQ(back->entry.splits[0].memo.value_or("<none>"), "rent");
    EXPECT_FALSE(back->entry.splits[1].memo);
    EXPECT_FALSE(back->entry.splits[2].memo);
    EXPECT_DOUBLE_EQ(back->entry.splits[1].amount, 50.0);
    EXPECT_EQ(back->split_account_names.size(), 3u);

    // Neither details nor source bank account; an entry of another source.
    e.entry_number = "X-none";
    // The source type stays "bank_register", so the entry still counts as the register's and is
    // refused only for lacking a bank account.
    e.source_id.reset();
    id = ledger::post_journal_entry(b.db(), e);
    EXPECT_EQ(refusal_text(banking::load_register_entry(b.db(), *id)),
              "Validation error: This register entry has no bank account.");
    const auto plain = b.post(b.checking, b.sales, "2024-02-03", 5.0, "P-1");
    EXPECT_EQ(refusal_text(banking::load_register_entry(b.db(), plain)),
              "Validation error: That entry wasn't written in the register; open it from where it was made.");
}

// The same check is created, edited, refused twice and voided, and each step compares against
// values read before it.
TEST(RegisterEntries, UpdateKeepsNumberPrintTimeAndUnchangedLineIds) {
    RegisterBooks b;
    auto chk = b.entry("check", 100.0, std::nullopt);
    chk.splits = {RegisterBooks::split(b.rent, 60.0), RegisterBooks::split(b.wages, 40.0)};
    chk.to_print = true;
    const auto id = b.create(chk);
    const auto sid = std::to_string(id);
    // Set by hand, so there is a print time that the edit could lose.
    b.exec("UPDATE bank_register_details SET printed_at = '2024-03-11 09:00:00' WHERE journal_entry_id = " + sid);
    const auto number = b.scalar_text("SELECT entry_number FROM journal_entries WHERE id = " + sid);
    // The line ids are read before the edit, since they are what it has to keep.
    const auto bank_line = b.bank_line(id, b.checking);
    const auto rent_line = b.scalar_int("SELECT id FROM journal_entry_lines WHERE account_id = " +
                                        std::to_string(b.rent) + " AND journal_entry_id = " + sid);

    // The bank line is ticked in a reconciliation still in progress: the tick
    // must survive an edit that keeps that line.
    b.exec("INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance) VALUES (" +
           std::to_string(b.bank_a) + ", '2024-03-31', -100)");
    // MAX(id) picks the reconciliation inserted just above. The item points to the bank line by
    // its id.
    b.exec("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) VALUES "
           "((SELECT MAX(id) FROM bank_reconciliations), " + std::to_string(bank_line) + ")");
    // The rent split is the same as before, and only the 40.00 moves from wages to sales. Rent and
    // the bank line must therefore keep their rows.
    chk.splits = {RegisterBooks::split(b.rent, 60.0), RegisterBooks::split(b.sales, 40.0)};
    chk.payee = "Acme";
    chk.reference = "501";
    ASSERT_TRUE(banking::update_register_entry(b.db(), id, chk));
    EXPECT_EQ(b.scalar_text("SELECT entry_number FROM journal_entries WHERE id = " + sid), number);
    EXPECT_EQ(b.scalar_text("SELECT printed_at FROM bank_register_details WHERE journal_entry_id = " + sid),
              "2024-03-11 09:00:00");
    // If the line were deleted and written again under a new id, the reconciliation item would no
    // longer point to it.
    EXPECT_EQ(b.bank_line(id, b.checking), bank_line);
    EXPECT_EQ(b.scalar_int("SELECT id FROM journal_entry_lines WHERE account_id = " + std::to_string(b.rent) +
                           " AND journal_entry_id = " + sid),
              rent_line);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_reconciliation_items WHERE journal_entry_line_id = " +
                           std::to_string(bank_line)),
              1);
    // The description is made again from the new number and payee, while the entry number stays.
    EXPECT_EQ(b.scalar_text("SELECT description FROM journal_entries WHERE id = " + sid),
              "Check #501 \u2014 Acme");
    // The old split's 40 is gone from wages, not offset by a further line, and stands on sales
    // instead.
    EXPECT_DOUBLE_EQ(b.balance(b.wages), 0.0);
    EXPECT_DOUBLE_EQ(b.balance(b.sales), 40.0);

    // Refusals: another source, a voided check, and a failing last step (the
    // details row names an unknown bank account) leave the entry as it was.
    const auto plain = b.post(b.checking, b.sales, "2024-02-03", 5.0, "P-1");
    EXPECT_EQ(refusal_text(banking::update_register_entry(b.db(), plain, chk)),
              "Validation error: Only an entry written in the register can be changed here.");

    // Taken after the successful edit, so it holds the rent and sales lines that the failed one
    // must leave alone.
    const auto lines_before = b.lines_of(id);
    // Makes the write to the details row fail inside the database, with a text the refusal can be
    // checked against.
    b.exec("CREATE TRIGGER fail_details BEFORE UPDATE ON bank_register_details BEGIN SELECT RAISE(ABORT, "
           "'details refused'); END");
    auto changed = chk;
    changed.amount = 150.0;
    // 100 + 50 = 150, the new whole, so the edit passes the form's rules and fails only at the
    // trigger.
    changed.splits = {RegisterBooks::split(b.rent, 100.0), RegisterBooks::split(b.sales, 50.0)};
    EXPECT_EQ(refusal_text(banking::update_register_entry(b.db(), id, changed)), "Database error: details refused");
    // The changed lines must be undone along with the details row: an edit is kept whole or not at
    // all.
    EXPECT_EQ(b.lines_of(id), lines_before);
    // -100 from the check and +5 from entry P-1 make -95; with the failed edit kept it would be
    // -145.
    EXPECT_DOUBLE_EQ(b.balance(b.checking), -95.0);
    // Removed so that the next refusal can come only from the void.
    b.exec("DROP TRIGGER fail_details");

    // Reversing the check is what voids it. The edit tried after this is otherwise valid, so its
    // refusal rests on the void alone.
    auto rev = ledger::post_manual_reversal(b.db(), id, "2024-03-12", std::nullopt);
    ASSERT_TRUE(rev);
    EXPECT_EQ(refusal_text(banking::update_register_entry(b.db(), id, changed)),
              "Validation error: This entry has been voided, so it can't be changed. Record it again if it's needed.");
}
