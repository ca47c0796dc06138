// Statement import: duplicates by bank id or by date, amount and exact text
// (counted: like lines of one statement are each kept);
// one batch id per import; the list checked before anything is written; one
// transaction for all inserts; the rules pass after the commit.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/banking/bank_import.hpp"
#include "models/banking/bank_transaction.hpp"
#include "services/banking/statement_files.hpp"
#include "services/banking/statement_import.hpp"
#include "services/reports/trial_balances.hpp"
#include "support/register_books.hpp"
#include "support/statement_fixtures.hpp"

using namespace qv;
using qv::test::refusal_text;
using qv::test::RegisterBooks;

namespace {

// Sets four fields and leaves the rest of the transaction at its defaults. Leaving out the id
// gives nullopt, a line with no bank id at all, which is what sends it to the match on date,
// amount and text.
models::ParsedTransaction parsed(const std::string& date, double amount, const std::string& description,
                                 std::optional<std::string> id = std::nullopt) {
    models::ParsedTransaction t;
    t.date = date;
    t.amount = amount;
    t.description = description;
    t.transaction_id = std::move(id);
    return t;
}

// "date amount description" per transaction joined by " | ", or "refused: …".
std::string lines_read(const banking::StatementReadResult& r) {
    // A refusal comes back as text too, so one string comparison covers both outcomes, and a file
    // refused by mistake shows its reason in the failure output.
    if (!r.ok()) return "refused: " + r.error;
    std::string out;
    for (const auto& t : r.statement.transactions) {
        // Two decimals are printed so the expected texts can be written in cents. snprintf cuts
        // off what would not fit in the 32 bytes instead of writing past them.
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.2f", t.amount);
        // The separator goes before each line but the first, told by out still being empty. An
        // empty description leaves the space after the amount in place, so an expected text must
        // hold that space as well.
        out += (out.empty() ? "" : " | ") + t.date + " " + amount + " " + t.description;
    }
    return out;
}

// Gives "total imported skipped errors=n", so "5 2 3 errors=0" means five lines in, two stored and
// three skipped. A failed import gives its formatted error instead, which lets the refusal cases
// go through the same comparison as the successful ones.
std::string import_counts(const Result<models::BankImportResult>& r) {
    if (!r) return format_app_error(r.error());
    return std::to_string(r->total_transactions) + " " + std::to_string(r->imported) + " " +
           std::to_string(r->duplicates_skipped) + " errors=" + std::to_string(r->errors.size());
}

}  // namespace

// The steps share one set of books and build on each other: the second import finds what the first
// one stored, and the batch query afterwards counts on the second having added nothing.
TEST(StatementImport, SkipsDuplicatesAndGivesEachImportItsBatch) {
    RegisterBooks b;
    // One line carries a bank id and four do not, so both ways of matching run in one import.
    // 12.345 is no whole number of cents, which tests the rounding.
    const std::vector<models::ParsedTransaction> statement = {
        parsed("2024-01-02", -4.5, "Coffee", "F1"), parsed("2024-01-03", 12.345, "Refund"),
        parsed("2024-01-04", -9.0, "Fee"), parsed("2024-01-04", -9.0, "Fee"),  // two like fees: both kept
        parsed("2024-01-05", -9.0, "fee")};                                 // case differs: new
    auto first = banking::import_statement_transactions(b.db(), b.bank_a, statement);
    EXPECT_EQ(import_counts(first), "5 5 0 errors=0");
    // Here all five are duplicates: F1 by its id, the others by date, amount and text. The refund
    // comes in again as 12.345 while its row holds 12.35, so it matches only if the comparison is
    // made on the rounded amount. The two fees need two stored rows to match.
    auto second = banking::import_statement_transactions(b.db(), b.bank_a, statement);
    EXPECT_EQ(import_counts(second), "5 0 5 errors=0");
    ASSERT_TRUE(first && second);
    // The lengths are checked before the ids are compared, because an empty id beside a filled one
    // would also count as different.
    EXPECT_EQ(first->batch_id.size(), 36u);
    EXPECT_EQ(second->batch_id.size(), 36u);
    EXPECT_NE(first->batch_id, second->batch_id);
    // Counts the rows still under the first batch id, so it would also drop if the second import
    // had stamped its own id on them. A NULL original_description makes the comparison NULL, and
    // that row would be left out of the count.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions WHERE import_batch_id = '" + first->batch_id +
                           "' AND reconciliation_status = 'unreconciled' AND original_description = description"),
              5);
    // Stored in cents, as it is matched and posted.
    EXPECT_EQ(b.scalar_text("SELECT printf('%.3f', amount) FROM bank_transactions WHERE description = 'Refund'"),
              "12.350");
    // The same bank id on another account is that account's own.
    auto other = banking::import_statement_transactions(b.db(), b.bank_b, {parsed("2024-01-02", -4.5, "Coffee", "F1")});
    // F1 is already held by bank_a. It is stored here because ids are compared within one account,
    // so two banks that hand out the same id do not hide each other's lines.
    EXPECT_EQ(import_counts(other), "1 1 0 errors=0");
    // An empty list still stamps the account and runs the pass.
    b.exec("UPDATE bank_accounts SET last_synced_at = NULL");
    // The stamps of all accounts were cleared just before, so one found afterwards can come only
    // from this import.
    auto empty = banking::import_statement_transactions(b.db(), b.bank_a, {});
    // Nothing to import is a success, not a refusal, and the result still carries a batch id
    // although no row bears it.
    EXPECT_EQ(import_counts(empty), "0 0 0 errors=0");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->batch_id.size(), 36u);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_accounts WHERE id = " + std::to_string(b.bank_a) +
                           " AND last_synced_at IS NOT NULL"),
              1);
}

// Two stages on the same books: lists refused by the checks, then a list that passes them and
// fails in the database. The second stage needs the table still empty, since its trigger counts
// rows.
TEST(StatementImport, RefusesTheWholeListBeforeWritingAndRollsBackOnAFailedInsert) {
    RegisterBooks b;
    const double inf = std::numeric_limits<double>::infinity();
    struct ImportRefusalCase {
        const char* name;
        std::int64_t account;
        std::vector<models::ParsedTransaction> list;
        std::string expected;
    };
    // Messages give the position in the list counted from 1. Two of the cases put a good line
    // ahead of the bad one, so an import that wrote while it checked would leave that good line
    // behind. The amount limit holds for size in either direction: -1e13 is refused as well.
    const std::vector<ImportRefusalCase> cases = {
        {"date not a day", b.bank_a, {parsed("2024-01-02", 1, "A"), parsed("12/31/24", 2, "Total")},
         "Validation error: Transaction 2 (12/31/24, \"Total\") has a date that isn't a real day. Nothing was "
         "imported."},
        {"13th month", b.bank_a, {parsed("2024-13-40", 1, "A")},
         "Validation error: Transaction 1 (2024-13-40, \"A\") has a date that isn't a real day. Nothing was imported."},
        {"infinite amount", b.bank_a, {parsed("2024-01-02", inf, "A")},
         "Validation error: Transaction 1 (2024-01-02, \"A\") has an amount that can't be stored. Nothing was "
         "imported."},
        {"amount of 1e13", b.bank_a, {parsed("2024-01-02", 1, "A"), parsed("2024-01-03", -1e13, "B")},
         "Validation error: Transaction 2 (2024-01-03, \"B\") has an amount that can't be stored. Nothing was "
         "imported."},
        {"unknown bank account", 999, {parsed("2024-01-02", 1, "A")}, "Not found: Bank account 999 not found"},
    };
    // None of these calls may store anything, so they can share the books, and the single count
    // after the loop speaks for all of them.
    for (const auto& c : cases)
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), c.account, c.list)), c.expected)
            << c.name;
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), 0);

    // The third insert of five fails: nothing of the five stays.
    b.exec("CREATE TEMP TRIGGER qv_test_third_insert BEFORE INSERT ON bank_transactions "
           "WHEN (SELECT COUNT(*) FROM bank_transactions) = 2 BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    // The trigger fires when two rows are already there, which makes it the third insert only
    // because the table was empty at the start. Rows of the running transaction are counted too,
    // as they are visible on their own connection.
    std::vector<models::ParsedTransaction> five;
    // Dates and amounts all differ, from 2024-02-01 with 1 to 2024-02-05 with 5. No line is
    // skipped as a duplicate, so the third line of the list is also the third insert.
    for (int i = 1; i <= 5; ++i) five.push_back(parsed("2024-02-0" + std::to_string(i), i, "Row"));
    const auto r = banking::import_statement_transactions(b.db(), b.bank_a, five);
    EXPECT_FALSE(r);
    // The database's own text has to reach the caller. It is searched for and not compared whole,
    // because the error adds wording around it.
    EXPECT_NE(refusal_text(r).find("disk on fire"), std::string::npos) << refusal_text(r);
    // RAISE(ABORT) by itself undoes just the statement that hit it. Rows written by earlier
    // statements go only when the whole transaction is rolled back, so a zero here needs that
    // rollback.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), 0);
}

TEST(StatementImport, AFailingRulesPassLeavesTheImportStanding) {
    RegisterBooks b;
    // The rule has to match the line imported below, or there would be no rule to write, neither
    // trigger would fire and the test would pass without testing anything.
    b.exec("INSERT INTO bank_rules (name, match_text, category_account_id) VALUES ('Coffee', 'coffee', " +
           std::to_string(b.rent) + ")");
    // UPDATE OF fires when a statement sets bank_rule_id, so updates of other columns go through
    // and the failure stays with the writing of rules.
    b.exec("CREATE TEMP TRIGGER qv_test_rule_write BEFORE UPDATE OF bank_rule_id ON bank_transactions "
           "BEGIN SELECT RAISE(ABORT, 'rules are broken'); END");
    // A line's rule is written as the line is stored, too.
    b.exec("CREATE TEMP TRIGGER qv_test_rule_stored BEFORE INSERT ON bank_transactions WHEN NEW.bank_rule_id IS NOT "
           "NULL BEGIN SELECT RAISE(ABORT, 'rules are broken'); END");
    // With both triggers in place a rule can be written neither along with the line nor
    // afterwards. The line can be stored only with bank_rule_id left NULL.
    const auto r = banking::import_statement_transactions(b.db(), b.bank_a, {parsed("2024-01-02", -4.5, "Coffee")});
    ASSERT_TRUE(r) << refusal_text(r);
    // The import still counts as a success. The failure of the rules travels inside the result, in
    // rules.failed, and not as the result's error.
    EXPECT_EQ(r->imported, 1);
    ASSERT_EQ(r->rules.failed.size(), 1u);
    // rfind with position 0 looks at the start of the text alone, so this is a test of the prefix.
    // The trigger's message comes somewhere after it and is looked for separately.
    EXPECT_EQ(r->rules.failed[0].rfind("Bank rules stopped: Database error: ", 0), 0u) << r->rules.failed[0];
    EXPECT_NE(r->rules.failed[0].find("rules are broken"), std::string::npos);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), 1);
}

// A bank id already held, or met earlier in the same list, is a duplicate
// whether the account's ids are read at once (a statement at least as long
// as the account's rows) or looked up line by line (a short one).
TEST(StatementImport, BankIdsRepeatAcrossImportsAndWithinOneList) {
    RegisterBooks b;
    // Amount and text are the same for the same id while the days differ. F1 on 1 January and F1
    // on 2 January therefore match by id and not by date, amount and text.
    auto with_id = [](const std::string& id, const std::string& day) { return parsed(day, -1, "Card " + id, id); };
    struct BankIdCase {
        const char* name;
        std::vector<models::ParsedTransaction> list;
        const char* counts;
    };
    // The order of the cases matters, as each starts from the rows of the one before. The first
    // meets 0 rows with 3 lines and leaves 2 rows. The second has 5 lines against those 2, so the
    // ids are read at once, and leaves 4. The third has 3 lines against 4 rows, so each id is
    // looked up, and it adds F4. Changing the length of a list can move its case to the other way
    // of reading.
    const std::vector<BankIdCase> cases = {
        {"fresh account, a repeat in the list", {with_id("F1", "2024-01-01"), with_id("F1", "2024-01-02"),
                                                 with_id("F2", "2024-01-03")}, "3 2 1 errors=0"},
        {"as long as the account: two held, two new", {with_id("F1", "2024-01-01"), with_id("F2", "2024-01-03"),
                                                       with_id("F3", "2024-01-04"), with_id("F3", "2024-01-05"),
                                                       with_id("", "2024-01-06")}, "5 2 3 errors=0"},
        {"shorter than the account: held ones by lookup", {with_id("F3", "2024-02-01"), with_id("F4", "2024-02-03"),
                                                           with_id("F4", "2024-02-04")}, "3 1 2 errors=0"},
    };
    // The books stay the same for all three cases. Making new ones inside the loop would leave the
    // second and third with nothing held to compare with.
    for (const auto& c : cases)
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, c.list)), c.counts) << c.name;
    EXPECT_EQ(b.scalar_text("SELECT group_concat(transaction_id, ',') FROM (SELECT transaction_id FROM bank_transactions "
                            "ORDER BY id)"),
              "F1,F2,F3,,F4");
}

// Statement files as banks write them, read and imported: every transaction
// lands once, the same file imported again adds nothing, and the books stay
// balanced (an imported line is not on the books until it is categorized).
TEST(StatementImport, BankFilesAsWrittenImportOnceAndAgainAddNothing) {
    struct Case {
        const char* name;
        std::string content;
        std::string filename;
        // Serves three checks: the lines read, the lines stored by the first import and the lines
        // skipped by the second. It holds for files whose lines are all kept.
        std::int64_t transactions;
    };
    const std::vector<Case> cases = {
        {"an OFX 1 file closing one transaction's elements", test::mixed_closing_ofx(false), "mixed.ofx", 3},
        {"the same body under an OFX 2 header", test::mixed_closing_ofx(true), "mixed2.ofx", 3},
        {"two monthly statements of one card", test::two_monthly_card_statements(), "card.qfx", 4},
        {"a Dutch bank's CSV export", test::dutch_bank_csv(), "NL20INGB.csv", 3},
    };
    for (const auto& c : cases) {
        // New books for each file, so that neither the counts nor the duplicate check see lines of
        // the file before.
        RegisterBooks b;
        const auto read = banking::parse_bank_statement(c.content, c.filename);
        // An ASSERT inside the loop leaves the whole test, so the files after a failing one are
        // not tried. The checks below would have nothing to work on without a statement.
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error;
        const auto& lines = read.statement.transactions;
        const auto n = std::to_string(c.transactions);
        // For three transactions this expects "3 3 0 errors=0". The first number comes from the
        // list handed in, so a line lost while reading the file shows here as well.
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, lines)),
                  n + " " + n + " 0 errors=0")
            << c.name;
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, lines)),
                  n + " 0 " + n + " errors=0")
            << c.name;
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), c.transactions) << c.name;
        const auto tb = reports::compute_trial_balance(b.db(), "2026-12-31");
        ASSERT_TRUE(tb) << c.name;
        // The totals are sums of doubles, so they are compared to within half a cent and not for
        // equality.
        EXPECT_NEAR(tb->total_debits, tb->total_credits, 0.005) << c.name;
    }
}

// Two or three like lines of one statement (no bank id) are each a
// transaction; what makes a duplicate is a line already in the books.
TEST(StatementImport, LikeLinesOfOneStatementAreEachKept) {
    RegisterBooks b;
    const auto fee = parsed("2019-12-13", -0.31, "Kosten OranjePakket");
    // The two fees stand apart, with another line between them. Counting like lines has to work
    // over the whole list and not just on neighbours.
    const std::vector<models::ParsedTransaction> statement = {fee, parsed("2019-12-16", -12.4, "Albert Heijn"), fee};
    // Books kept by an earlier version, which stored the first of the two fees
    // only: importing the file again brings in the second and nothing else.
    ASSERT_TRUE(banking::import_statement_transactions(b.db(), b.bank_a, {fee, statement[1]}));
    // The books hold one fee and one shop line. The first fee of the list is matched with the
    // stored one and uses it up, the shop line matches its row, and the second fee finds no row
    // left and is new: one imported, two skipped.
    EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, statement)), "3 1 2 errors=0");
    // Two fees are stored by now, so each of the two in the list has a row of its own to match.
    EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, statement)), "3 0 3 errors=0");
    // A later statement that repeats one of the fees adds nothing; one of
    // three like fees adds the third.
    EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, {fee})), "1 0 1 errors=0");
    // Three fees against two stored rows: two are matched and the third is new.
    EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, {fee, fee, fee})),
              "3 1 2 errors=0");
    // Adds up over the imports above: one fee from the first, one from the second, none from the
    // next two and one from the last.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions WHERE description = 'Kosten OranjePakket'"), 3);
    // The same bank id twice in one list is one transaction.
    const auto a = parsed("2019-12-17", -5, "Shop", "F9");
    // Counting applies to lines without an id. With one, a second copy is skipped even in the list
    // that brings the first, since an id stands for a single transaction.
    EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, {a, a})), "2 1 1 errors=0");
}

// Statement files of each kind a bank writes: every row read, the file
// imported once whole, a second import adding nothing, and the trial
// balance the same after the import as before.
TEST(StatementImport, EveryLineOfEachKindOfFileImportsOnce) {
    // %NAME% in the third transaction is a placeholder, filled in by the function below. All the
    // rest is ASCII, so the name alone decides whether the file holds characters of more than one
    // byte.
    const std::string ofx2_money_market =
        "<?OFX OFXHEADER=\"200\" VERSION=\"203\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
        "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
        "<DTSERVER>20260407</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS></SIGNONMSGSRSV1>\n"
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>0</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
        "<STMTRS><CURDEF>USD</CURDEF><BANKACCTFROM><BANKID>318398732</BANKID><ACCTID>78346129</ACCTID>"
        "<ACCTTYPE>MONEYMRKT</ACCTTYPE></BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20260301</DTSTART>"
        "<DTEND>20260331</DTEND>\n"
        "<STMTTRN><TRNTYPE>INT</TRNTYPE><DTPOSTED>20260305</DTPOSTED><TRNAMT>4.18</TRNAMT><FITID>MM-1</FITID>"
        "<NAME>Interest</NAME></STMTTRN>\n"
        "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260312</DTPOSTED><TRNAMT>-250.00</TRNAMT><FITID>MM-2</FITID>"
        "<NAME>Transfer to checking</NAME></STMTTRN>\n"
        "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20260320</DTPOSTED><TRNAMT>1000.00</TRNAMT><FITID>MM-3</FITID>"
        "<NAME>%NAME%</NAME></STMTTRN>\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>5754.18</BALAMT><DTASOF>20260331</DTASOF></LEDGERBAL></STMTRS>"
        "</STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    // Works on a copy, so the placeholder is still there for the next call. The 6 is the length of
    // %NAME%. The declaration says utf-16 while the bytes that follow are ASCII or UTF-8: a reader
    // that believed it would take the bytes in pairs and find no tags.
    const auto utf16_declared = [&](const std::string& name) {
        std::string body = ofx2_money_market;
        body.replace(body.find("%NAME%"), 6, name);
        return "<?xml version=\"1.0\" encoding=\"utf-16\" standalone=\"no\"?>\n" + body;
    };
    const std::string mint_head =
        "\"Date\",\"Description\",\"Original Description\",\"Amount\",\"Transaction Type\",\"Category\","
        "\"Account Name\",\"Labels\",\"Notes\"\n";
    // The amounts have no sign, so the direction comes from the Transaction Type column, written
    // here as debit, Debit and DEBIT to show that its case does not count.
    const std::string mint_rows =
        "\"1/02/2026\",\"Harbor Rentals\",\"HARBOR RENTALS ACH\",\"1000.00\",\"debit\",\"Rent\",\"Checking\",\"\",\"\"\n"
        "\"1/05/2026\",\"Acme Payroll\",\"ACME PAYROLL DIR DEP\",\"2500.00\",\"credit\",\"Paycheck\",\"Checking\",\"\","
        "\"\"\n"
        "\"1/09/2026\",\"Grocer\",\"GROCER #12\",\"1500.00\",\"Debit\",\"Groceries\",\"Checking\",\"\",\"\"\n"
        "\"1/15/2026\",\"Power Co\",\"POWER CO\",\"2000.00\",\"DEBIT\",\"Utilities\",\"Checking\",\"\",\"\"\n";
    // The text is taken from Description and not from Original Description: "Grocer", not "GROCER
    // #12". Two cases share this expectation, as a header repeated at the end must add no line.
    const std::string mint_lines = "2026-01-02 -1000.00 Harbor Rentals | 2026-01-05 2500.00 Acme Payroll | "
                                   "2026-01-09 -1500.00 Grocer | 2026-01-15 -2000.00 Power Co";
    struct Case {
        const char* name;
        std::string content;
        std::string filename;
        std::string lines;
    };
    // Day and month order is settled per file: 02/03/2026 beside 19/03/2026 is 2 March, as there
    // is no 19th month, while 01/05/2026 in the ATM file is 5 January. In the ATM file the third
    // fee comes after the coffee, and the expected text keeps it there, in the file's order.
    const std::vector<Case> cases = {
        {"two like charges of a Dutch bank",
         "\"Datum\",\"Naam / Omschrijving\",\"Rekening\",\"Tegenrekening\",\"Code\",\"Af Bij\",\"Bedrag (EUR)\","
         "\"Mutatiesoort\",\"Mededelingen\"\n"
         "\"20191213\",\"Kosten OranjePakket\",\"NL01INGB0001234567\",\"\",\"DV\",\"Af\",\"0,31\",\"Diversen\",\"\"\n"
         "\"20191213\",\"Kosten OranjePakket\",\"NL01INGB0001234567\",\"\",\"DV\",\"Af\",\"0,31\",\"Diversen\",\"\"\n"
         "\"20191216\",\"Albert Heijn\",\"NL01INGB0001234567\",\"\",\"BA\",\"Af\",\"12,40\",\"Betaalautomaat\",\"\"\n"
         "\"20191220\",\"Werkgever BV\",\"NL01INGB0001234567\",\"NL02ABNA0123456789\",\"OV\",\"Bij\",\"1500,00\","
         "\"Overschrijving\",\"Salaris\"\n",
         "ing.csv",
         "2019-12-13 -0.31 Kosten OranjePakket | 2019-12-13 -0.31 Kosten OranjePakket | "
         "2019-12-16 -12.40 Albert Heijn | 2019-12-20 1500.00 Werkgever BV"},
        {"three like ATM fees",
         "Date,Description,Amount\n01/05/2026,ATM FEE,-2.50\n01/05/2026,ATM FEE,-2.50\n01/06/2026,COFFEE,-3.10\n"
         "01/05/2026,ATM FEE,-2.50\n",
         "fees.csv",
         "2026-01-05 -2.50 ATM FEE | 2026-01-05 -2.50 ATM FEE | 2026-01-06 -3.10 COFFEE | 2026-01-05 -2.50 ATM FEE"},
        {"a \"Transaction Type\" column of debit and credit", mint_head + mint_rows, "transactions.csv", mint_lines},
        {"a \"Dr / Cr\" column beside unsigned amounts",
         "Txn Date,Description,Amount,Dr / Cr,Balance\n02/03/2026,UPI GROCER,450.00,DR,9550.00\n"
         "05/03/2026,NEFT SALARY,52000.00,CR,61550.00\n19/03/2026,ATM WDL,2000.00,dr,59550.00\n",
         "statement.csv",
         "2026-03-02 -450.00 UPI GROCER | 2026-03-05 52000.00 NEFT SALARY | 2026-03-19 -2000.00 ATM WDL"},
        {"an OFX 2 file declaring UTF-16 over ASCII", utf16_declared("Deposit"), "moneymrkt.ofx",
         "2026-03-05 4.18 Interest | 2026-03-12 -250.00 Transfer to checking | 2026-03-20 1000.00 Deposit"},
        {"an OFX 2 file declaring UTF-16 over UTF-8", utf16_declared("D\xC3\xA9p\xC3\xB4t \xE2\x82\xAC"),
         "moneymrkt.qfx",
         "2026-03-05 4.18 Interest | 2026-03-12 -250.00 Transfer to checking | 2026-03-20 1000.00 D\xC3\xA9p\xC3\xB4t "
         "\xE2\x82\xAC"},
        {"the header below five lines of account data, month-name dates",
         "Account Details For:,POSB Passbook Savings 123-45678-9\nStatement as at:,31 Jan 2026\n"
         "Available Balance:,\"1,234.56\"\nLedger Balance:,\"1,234.56\"\n\n"
         "Transaction Date,Reference,Debit Amount,Credit Amount,Transaction Ref1,Transaction Ref2,Transaction Ref3\n"
         "05 Jan 2026,POS,12.50,,NTUC FAIRPRICE,,\n12 Jan 2026,ICT,,2000.00,SALARY,ACME PTE LTD,\n"
         "31 Jan 2026,INT,,0.45,INTEREST EARNED,,\n",
         "dbs.csv", "2026-01-05 -12.50  | 2026-01-12 2000.00  | 2026-01-31 0.45 "},
        {"the header repeated as the last line", mint_head + mint_rows + mint_head, "transactions.csv", mint_lines},
        {"a brokerage export below blank lines",
         "\n\nRun Date,Action,Symbol,Description,Quantity,Price ($),Amount ($),Settlement Date\n"
         "01/02/2026,DIVIDEND RECEIVED,VTI,VANGUARD TOTAL STOCK,0,,12.34,\n"
         "01/05/2026,YOU BOUGHT,VTI,VANGUARD TOTAL STOCK,1,250.00,-250.00,01/07/2026\n",
         "History_for_Account.csv",
         "2026-01-02 12.34 VANGUARD TOTAL STOCK | 2026-01-05 -250.00 VANGUARD TOTAL STOCK"},
        {"dates with month names",
         "Date,Description,Amount\n06 May 2020,Deposit,100.00\n30 Dec 2026,Rent,-900.00\n5-Jan-2026,Fee,-2.00\n"
         "\"Jan 5, 2026\",Coffee,-4.50\nJanuary 5 2026,Tea,-3.00\n01 Jan 01,Opening,1.00\n",
         "named.csv",
         "2020-05-06 100.00 Deposit | 2026-12-30 -900.00 Rent | 2026-01-05 -2.00 Fee | 2026-01-05 -4.50 Coffee | "
         "2026-01-05 -3.00 Tea | 2001-01-01 1.00 Opening"},
    };
    for (const auto& c : cases) {
        RegisterBooks b;
        // Puts one real posting on the books first. With empty books the two trial balances could
        // agree simply because there was nothing in them.
        ASSERT_TRUE(banking::create_register_entry(b.db(), b.entry("deposit", 500.0, b.sales)));
        // Taken after the deposit and before the import, so that the import is the one thing
        // between the two reports.
        const auto before = reports::compute_trial_balance(b.db(), "2026-12-31");
        ASSERT_TRUE(before) << c.name;
        const auto read = banking::parse_bank_statement(c.content, c.filename);
        // Stops the test if the text differs, because the counts below are built from the lines
        // read and would agree with a wrong reading.
        ASSERT_EQ(lines_read(read), c.lines) << c.name;
        const auto& lines = read.statement.transactions;
        const auto n = std::to_string(lines.size());
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, lines)),
                  n + " " + n + " 0 errors=0")
            << c.name;
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, lines)),
                  n + " 0 " + n + " errors=0")
            << c.name;
        // Counts the whole table, so it also shows that the deposit entered above made no row
        // among the imported lines.
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_transactions"), static_cast<std::int64_t>(lines.size()))
            << c.name;
        const auto after = reports::compute_trial_balance(b.db(), "2026-12-31");
        ASSERT_TRUE(after) << c.name;
        // Comparing the written JSON covers the accounts as well as the totals. An import that
        // moved money between two accounts would leave the totals equal and still fail here.
        EXPECT_EQ(json::write(*after), json::write(*before)) << c.name;
    }
}

// A list longer than the lines stored per statement: each line is checked
// against every line before it in the list, stored or not yet. A bank id
// repeated next to its first line and far from it, a line without an id like
// an earlier line that has one (a duplicate), and two like lines without (both
// kept); on a fresh account (its ids read whole) and on one with a longer
// history (each id looked up).
TEST(StatementImport, ALongListChecksEachLineAgainstTheLinesBeforeIt) {
    // The month runs from 1 to 12 and the day from 1 to 28, so each result is a real date in any
    // month: n = 0 gives 2024-01-01 and n = 69 gives 2024-10-14.
    const auto day = [](int n) { return fmt::format("2024-{:02}-{:02}", 1 + n % 12, 1 + n % 28); };
    std::vector<models::ParsedTransaction> list;
    // The ids expected in the table, in the order of storing, with "-" for a row that has none.
    std::string kept;
    // 150 lines here, one extra at 9, one at 69 and two fees after the loop make 154. Kept are the
    // 100 different ids and the two fees, 102. Skipped are the 50 repeats and the two extras, 52.
    for (int i = 0; i < 150; ++i) {
        const int n = i < 100 ? i : i - 100;  // lines 100..149 repeat the ids of 0..49
        list.push_back(parsed(day(n), -1.0 - n, "Card " + std::to_string(n), "G" + std::to_string(n)));
        if (i < 100) kept += "G" + std::to_string(n) + ",";
        // Places a copy of G9 right behind it, where the first may not be stored yet. A vector may
        // be given its own last element to append, even when it has to grow.
        if (i == 9) list.push_back(list.back());
        // Same date, amount and text as G69 just before, but no id. It is left out of the expected
        // ids, since the line with an id already stands for it.
        if (i == 69) list.push_back(parsed(day(n), -1.0 - n, "Card 69"));
    }
    // The 30th is a day that the date function cannot give, so the two fees are like each other
    // and like no other line.
    list.push_back(parsed("2024-06-30", -2, "Fee"));
    list.push_back(parsed("2024-06-30", -2, "Fee"));
    kept += "-,-";
    // On the fresh account 154 lines meet no rows, so the ids are read whole. With the history the
    // list is shorter than what the account holds, and each id is looked up. Both ways must give
    // the same counts and the same rows.
    for (const bool long_history : {false, true}) {
        RegisterBooks b;
        if (long_history) {
            std::vector<models::ParsedTransaction> history;
            // The H ids and the text "Older" keep these lines apart from the G lines, and the text
            // also lets the query below leave them out.
            for (int i = 0; i < 400; ++i) history.push_back(parsed(day(i), 5, "Older", "H" + std::to_string(i)));
            ASSERT_TRUE(banking::import_statement_transactions(b.db(), b.bank_a, history));
        }
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, list)), "154 102 52 errors=0")
            << long_history;
        // group_concat passes over NULL, so the two fees would vanish from the text without
        // COALESCE.
        EXPECT_EQ(b.scalar_text("SELECT group_concat(COALESCE(transaction_id, '-'), ',') FROM (SELECT transaction_id "
                                "FROM bank_transactions WHERE description <> 'Older' ORDER BY id)"),
                  kept)
            << long_history;
        // Now the rows are all in the table. The line without an id still finds G69's row, and
        // each fee finds its own.
        EXPECT_EQ(import_counts(banking::import_statement_transactions(b.db(), b.bank_a, list)), "154 0 154 errors=0")
            << long_history;
    }
}
