// Statement, categorizing and bank rule commands through the real dispatch:
// reply forms (the statement, the import summary, the transfer pair, match
// scores in shortest form, a missing suggestion as null) and refusals shown
// as the service error's text.
#include <gtest/gtest.h>

#include <string>

#include "support/dispatch_call.hpp"
#include "support/register_books.hpp"

namespace {

// Rows that a test adds with txn, post or exec are what the dispatched commands see, because
// state_ is given the fixture's own database in the constructor. No command may run before that
// assignment.
class StatementCommands : public qv::test::RegisterBooks {
public:
    StatementCommands() { state_.database = shared(); }
    qv::lib::CommandReply call(const std::string& name, const std::string& args) {
        return qv::test::dispatch_and_wait(state_, name, args);
    }
    std::string ok(const std::string& name, const std::string& args) {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    // The body handed back starts with the kind of error, such as "Validation error: " or "Not
    // found: ", so callers compare the kind together with the words.
    std::string refused(const std::string& name, const std::string& args) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " succeeded: " << r.body;
        return r.body;
    }

private:
    qv::lib::AppState state_;
};

}  // namespace

// The list of transactions that parsing returns is cut out of the reply and passed to the import
// as it stands. The test therefore breaks if the form one command writes is no longer the form the
// other reads.
TEST(StatementCommands, ParseThenImportTheSameTransactions) {
    StatementCommands co;
    // The name ends in .csv, but empty content is still refused as no statement at all.
    EXPECT_EQ(co.refused("parse_bank_file", R"({"content":"","filename":"x.csv"})"),
              "Validation error: This file isn't a bank statement the program can read (OFX, QFX or CSV).");
    EXPECT_EQ(co.refused("parse_bank_file",
                         R"({"content":"Date,Description,Amount\n1/2/2024,A,1\n1/3/2024,B,abc\n","filename":"x.csv"})"),
              "Validation error: Line 3 of the CSV file has an amount that can't be read: \"abc\". Fix that line in "
              "the file (or remove it) and upload it again.");
    // The fields inside STMTTRN have no closing tags, so each value runs up to the next tag:
    // 20240105 becomes the date 2024-01-05 and X9 the transaction id.
    const std::string parsed =
        co.ok("parse_bank_file", R"({"content":"<OFX><STMTTRN><DTPOSTED>20240105<TRNAMT>-9.5<FITID>X9<NAME>Fee)"
                                 R"(</STMTTRN></OFX>","filename":"s.qfx"})");
    // 15 is the length of the text "transactions": with its two quotes and colon, so at points to
    // the opening bracket of the list.
    const std::size_t at = parsed.find("\"transactions\":") + 15;
    // The list ends where this run of members starts. The long search text also checks that an OFX
    // file skips nothing here and reports no columns and no readings of dates or headers.
    const std::size_t list_end = parsed.find(",\"skipped\":[],\"columns\":[],\"payee_column\":null,\"date_reading\":null,\"header_reading\":null,");
    // The cut below needs a real end position, so the test stops here and prints the reply if the
    // run isn't found.
    ASSERT_NE(list_end, std::string::npos) << parsed;
    const std::string list = parsed.substr(at, list_end - at);  // up to the empty list of what was passed over
    EXPECT_EQ(list, R"([{"transaction_id":"X9","date":"2024-01-05","description":"Fee","amount":-9.5,)"
                    R"("transaction_type":null,"check_number":null,"memo":null}])");
    // A CSV file: its columns, the payee column recognised or picked (payeeColumn), how its dates were read.
    const std::string csv = R"("content":"Date,Ref,Amount\n6/12/15,A1,-2\n","filename":"x.csv")";
    // 6/12/15 could be June 12 or December 6, so the reply states the reading it chose. "Ref"
    // isn't taken for a payee column, which leaves the description empty. Column numbers count
    // from 0: the date is 0 and the amount 2.
    EXPECT_EQ(co.ok("parse_bank_file", "{" + csv + "}"),
              R"({"account_id":null,"account_type":null,"institution_name":null,"start_date":null,"end_date":null,)"
              R"("transactions":[{"transaction_id":null,"date":"2015-06-12","description":"","amount":-2.0,)"
              R"("transaction_type":null,"check_number":null,"memo":null}],"skipped":[],"columns":["Date","Ref",)"
              R"("Amount"],"payee_column":null,"date_reading":"Dates read month first: \"6/12/15\" is 2015-06-12. )"
              R"(Two-digit years read 00–69 as 2000–2069, 70–99 as 1970–1999.","header_reading":null,)"
              R"("date_column":0,"amount_column":2,"withdrawal_column":null,"deposit_column":null,)"
              R"("columns_assumed":false,"column_samples":[],"column_questions":[]})");
    // Picking column 1, "Ref", makes its cell A1 the description of the same line that had none
    // before.
    const std::string picked = co.ok("parse_bank_file", "{" + csv + R"(,"payeeColumn":1})");
    EXPECT_NE(picked.find(R"("description":"A1")"), std::string::npos) << picked;
    EXPECT_NE(picked.find(R"("payee_column":1,)"), std::string::npos) << picked;
    // Each role may be picked (columnPicks): the amount column read as money out holds no withdrawal above zero.
    const std::string swapped = co.ok("parse_bank_file", "{" + csv + R"(,"columnPicks":{"payee":1,"withdrawal":2}})");
    EXPECT_NE(swapped.find(R"("transactions":[],"skipped":[{"kind":"line","number":2,)"), std::string::npos) << swapped;
    EXPECT_NE(swapped.find(R"("amount_column":null,"withdrawal_column":2,)"), std::string::npos) << swapped;
    // A file that lists no transaction says so, and offers nothing to import.
    EXPECT_EQ(co.refused("parse_bank_file", R"({"content":"<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1><SIGNUPMSGSRSV1><ACCTINFOTRNRS>)"
                                            R"(<ACCTINFORS><ACCTINFO><CCACCTINFO><CCACCTFROM><ACCTID>4111222233338910)"
                                            R"(</CCACCTFROM></CCACCTINFO></ACCTINFO></ACCTINFORS></ACCTINFOTRNRS>)"
                                            R"(</SIGNUPMSGSRSV1></OFX>","filename":"accounts.ofx"})"),
              "Validation error: This file is the bank's list of accounts (an account-information reply), not a "
              "statement: it holds no transactions, so there is nothing to import. Download the account's statement "
              "of transactions and upload that.");
    const std::string args = "{\"bankAccountId\":" + std::to_string(co.bank_a) + ",\"transactions\":" + list + "}";
    const std::string first = co.ok("import_bank_transactions", args);
    // The comparison stops before batch_id, so the test doesn't depend on the id the import gives
    // the batch.
    EXPECT_EQ(first.substr(0, first.find("\"batch_id\"")),
              R"({"total_transactions":1,"imported":1,"duplicates_skipped":0,"errors":[],)");
    // This piece runs to the end of the reply, so it also shows that the rules member is the last
    // one. With no bank rule saved, its counts are zero.
    EXPECT_EQ(first.substr(first.find(",\"rules\"")), R"(,"rules":{"categorized":0,"suggested":0,"failed":[]}})");
    // Sending the same list again is no error: the transaction is counted as a duplicate and
    // nothing is imported.
    const std::string again = co.ok("import_bank_transactions", args);
    EXPECT_EQ(again.substr(0, again.find("\"batch_id\"")),
              R"({"total_transactions":1,"imported":0,"duplicates_skipped":1,"errors":[],)");
    // February 2024 has 29 days, so the 30th has the right shape but isn't a day. Transactions are
    // numbered from 1 in the message. The members left out, such as transaction_id, don't cause a
    // refusal of their own.
    EXPECT_EQ(co.refused("import_bank_transactions",
                         R"({"bankAccountId":1,"transactions":[{"date":"2024-02-30","description":"X","amount":1}]})"),
              "Validation error: Transaction 1 (2024-02-30, \"X\") has a date that isn't a real day. Nothing was "
              "imported.");
}

// One bank transaction is taken from having no match, through a weak match, to being categorized;
// two more then cover the transfer and its refusal.
TEST(StatementCommands, CategorizingRepliesAndRefusals) {
    StatementCommands co;
    const std::int64_t lone = co.txn(co.bank_a, "2024-03-01", 42, "Lone");
    EXPECT_EQ(co.ok("find_transaction_matches", "{\"transactionId\":" + std::to_string(lone) + "}"), "[]");
    EXPECT_EQ(co.ok("suggest_bank_category", "{\"transactionId\":" + std::to_string(lone) + "}"), "null");
    // The entry is three days later and its amount is 500 against 42, so the amounts give no
    // reason to match.
    co.post(co.checking, co.sales, "2024-03-04", 500, "JE-CLOSE");
    // The description is set afterwards by SQL so that it shares the word "lone" with the bank
    // transaction's "Lone", in another case.
    co.exec("UPDATE journal_entries SET description = 'lone deposit' WHERE entry_number = 'JE-CLOSE'");
    const std::string je = std::to_string(co.scalar_int("SELECT id FROM journal_entries WHERE entry_number = 'JE-CLOSE'"));
    // The score is the double just above 0.3, the one 0.1 + 0.2 gives, and the reply must print it
    // in the shortest digits that read back to the same value; "0.3" would be a different number.
    // The amount shown is the entry's 500.0, not the transaction's 42.
    EXPECT_EQ(co.ok("find_transaction_matches", "{\"transactionId\":" + std::to_string(lone) + "}"),
              "[{\"bank_transaction_id\":" + std::to_string(lone) + ",\"journal_entry_id\":" + je +
                  R"(,"confidence_score":0.30000000000000004,"match_reasons":["Close date","Description match"],"amount":500.0}])");

    // The refusal must leave the transaction open, because the next step categorizes the same one.
    EXPECT_EQ(co.refused("categorize_bank_transaction", "{\"request\":{\"bank_transaction_id\":" + std::to_string(lone) +
                                                            "}}"),
              "Validation error: Choose a category account.");
    // The reply is the id of the journal entry, the same id the transaction row then holds as its
    // match.
    const std::string entry =
        co.ok("categorize_bank_transaction", "{\"request\":{\"bank_transaction_id\":" + std::to_string(lone) +
                                                 ",\"category_account_id\":" + std::to_string(co.sales) + "}}");
    EXPECT_EQ(co.scalar_text("SELECT matched_journal_entry_id FROM bank_transactions WHERE id = " + std::to_string(lone)),
              entry);

    const std::int64_t out = co.txn(co.bank_a, "2024-03-05", -60, "To savings");
    // The reply is a two-member array and not an object: first the id of the entry, then a flag.
    const std::string transfer =
        co.ok("categorize_bank_transfer", "{\"request\":{\"bank_transaction_id\":" + std::to_string(out) +
                                              ",\"other_bank_account_id\":" + std::to_string(co.bank_b) + "}}");
    EXPECT_EQ(transfer, "[" + co.scalar_text("SELECT matched_journal_entry_id FROM bank_transactions WHERE id = " +
                                             std::to_string(out)) + ",false]");
    // A new transaction is needed, as the one above is already categorized. The other account
    // named is the transaction's own, which is the one thing wrong with the request.
    const std::int64_t open = co.txn(co.bank_a, "2024-03-06", -60, "Open");
    EXPECT_EQ(co.refused("categorize_bank_transfer", "{\"request\":{\"bank_transaction_id\":" + std::to_string(open) +
                                                         ",\"other_bank_account_id\":" + std::to_string(co.bank_a) + "}}"),
              "Validation error: A transfer needs a different account on the other side.");
}

// One rule goes through its life: defaults on saving, a run on one account, a run on all accounts,
// and deletion.
TEST(StatementCommands, RuleScreenCommands) {
    StatementCommands co;
    EXPECT_EQ(co.ok("get_bank_rules", "{}"), "[]");
    EXPECT_EQ(co.ok("apply_bank_rules", "{}"), R"({"categorized":0,"suggested":0,"failed":[]})");
    // The request leaves out direction, match type, priority, auto_post and is_active, so the row
    // read next shows the values a new rule gets.
    const std::string id = co.ok("save_bank_rule", "{\"rule\":{\"name\":\"Fees\",\"match_text\":\"fee\","
                                                   "\"category_account_id\":" + std::to_string(co.rent) + "}}");
    // Joining the five columns into one text lets a single scalar read check them together.
    EXPECT_EQ(co.scalar_text("SELECT direction || ' ' || match_type || ' ' || priority || ' ' || auto_post || ' ' || "
                             "is_active FROM bank_rules WHERE id = " + id),
              "any contains 100 0 1");
    const std::string rules = co.ok("get_bank_rules", "{}");
    EXPECT_EQ(rules.substr(0, rules.find(",\"priority\"")), "[{\"id\":" + id + ",\"name\":\"Fees\"");
    co.txn(co.bank_a, "2024-03-01", -3, "Monthly fee");
    co.txn(co.bank_b, "2024-03-01", -3, "Monthly fee");
    // Both accounts hold a matching transaction, so a count of 1 shows that the run keeps to the
    // account asked for. The rule has auto_post 0, so it suggests and doesn't categorize.
    EXPECT_EQ(co.ok("apply_bank_rules", "{\"bankAccountId\":" + std::to_string(co.bank_b) + "}"),
              R"({"categorized":0,"suggested":1,"failed":[]})");
    // Null means no limit to one account. The count is 2 and not 1: the transaction that already
    // got its suggestion in the run before is counted again.
    EXPECT_EQ(co.ok("apply_bank_rules", "{\"bankAccountId\":null}"), R"({"categorized":0,"suggested":2,"failed":[]})");
    EXPECT_EQ(co.ok("delete_bank_rule", "{\"id\":" + id + "}"), "null");
    EXPECT_EQ(co.refused("delete_bank_rule", "{\"id\":" + id + "}"), "Not found: Bank rule " + id + " not found");
    // Saving with the id of a deleted rule is refused as not found; it doesn't create the rule
    // anew under that id.
    EXPECT_EQ(co.refused("save_bank_rule", "{\"rule\":{\"id\":" + id + ",\"name\":\"Fees\",\"match_text\":\"fee\","
                                                                      "\"category_account_id\":" +
                                               std::to_string(co.rent) + "}}"),
              "Not found: Bank rule " + id + " not found");
}
