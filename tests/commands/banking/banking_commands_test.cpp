// The banking commands through the real dispatch: argument errors word for
// word, the audit rows and their exact values, the refusals that keep a
// failed change from writing anything.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "lib/app_state.hpp"
#include "lib/dispatch.hpp"
#include "support/banking_company.hpp"

namespace {

// Runs the banking commands by name with JSON text and compares reply bodies, stored rows and
// audit text with exact expected values. The fixture hands the company's database to the AppState
// that dispatch works on, so a test can seed rows through the company helpers, send a command and
// then query what it left behind. The call helper turns the reply callback into a blocking result;
// ok and refused add the expected outcome and pass the body on for closer checks. Each test builds
// its own fixture object and runs its steps in order, because later audit checks count on the
// earlier calls.
class BankingCommands : public qv::test::BankingCompany {
public:
    // The base class is fully built before this body runs, so its database can be taken here.
    // Without it the commands and the SQL helpers would not look at the same rows.
    BankingCommands() { state_.database = shared(); }

    // Blocks on the future until the callback delivers the reply, whichever thread it runs on. The
    // callback must run exactly once: a second set_value throws, and without one get() would wait
    // forever.
    qv::lib::CommandReply call(const std::string& name, const std::string& args = "{}") {
        std::promise<qv::lib::CommandReply> done;
        auto fut = done.get_future();
        qv::lib::dispatch_command(state_, name, args, [&done](qv::lib::CommandReply r) { done.set_value(std::move(r)); });
        return fut.get();
    }
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    // After a failure the test goes on with the error text as the body, so later comparisons may
    // fail too.
    std::string ok(const std::string& name, const std::string& args = "{}") {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    std::string refused(const std::string& name, const std::string& args = "{}") {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " succeeded: " << r.body;
        return r.body;
    }
    std::string audit(const std::string& table, const std::string& where = "1=1") {
        // COALESCE turns an absent side into "-": joining text with NULL gives NULL in SQL, and
        // group_concat skips NULLs, so the row would silently drop out. The inner SELECT sorts by
        // id so that rows are joined in the order they were written. Both parameters are pasted in
        // as SQL text.
        return scalar_text("SELECT group_concat(action || ' ' || record_id || ' ' || COALESCE(old_values, '-') || ' ' || "
                           "COALESCE(new_values, '-'), ' | ') FROM (SELECT * FROM audit_log WHERE table_name = '" +
                           table + "' AND " + where + " ORDER BY id)");
    }

private:
    qv::lib::AppState state_;
};

// The extra text goes in right after current_balance, so it must bring its own leading comma:
// ,"id":999 gives "current_balance":0,"id":999}}. The name is not escaped.
std::string account_json(const std::string& name, std::int64_t ledger, const std::string& extra = "") {
    return "{\"account\":{\"name\":\"" + name + "\",\"account_type\":\"checking\",\"ledger_account_id\":" +
           std::to_string(ledger) + ",\"current_balance\":0" + extra + "}}";
}

}  // namespace

TEST(BankAccountCommands, ChangesWriteTheirAuditRowsAndRefuseUnknownIds) {
    BankingCommands co;
    const auto checking = co.account("1010"), savings = co.account("1020");
    const auto created = co.ok("create_bank_account", account_json("Operating", checking, ",\"institution_name\":\"First\""));
    EXPECT_NE(created.find("\"is_active\":true"), std::string::npos) << created;
    EXPECT_NE(created.find("\"ledger_account_number\":\"1010\""), std::string::npos) << created;
    // The id is read back from the table because the audit text expected below contains it.
    const auto id = std::to_string(co.scalar_int("SELECT id FROM bank_accounts WHERE name = 'Operating'"));

    // These four refusals must leave no trace. That is proved further down, where the whole audit
    // text is compared and has no room for an extra row. A name of three spaces counts as empty.
    EXPECT_EQ(co.refused("update_bank_account", account_json("Renamed", checking, ",\"id\":999")),
              "Not found: Bank account 999 not found");
    EXPECT_EQ(co.refused("delete_bank_account", "{\"id\":999}"), "Not found: Bank account 999 not found");
    EXPECT_EQ(co.refused("update_bank_account", account_json("Renamed", checking)), "Bank account ID required");
    EXPECT_EQ(co.refused("create_bank_account", account_json("   ", checking)),
              "Validation error: Account name cannot be empty");

    // This update leaves out institution_name, which clears the stored "First" instead of keeping
    // it; the audit row shows the change to null.
    co.ok("update_bank_account", account_json("Renamed", checking, ",\"id\":" + id));
    EXPECT_EQ(co.ok("delete_bank_account", "{\"id\":" + id + "}"), "null");
    EXPECT_EQ(co.ok("delete_bank_account", "{\"id\":" + id + "}"), "null");  // already retired: still null
    // Four rows are expected: one insert, one update and two deletes. The repeated delete changes
    // nothing but still logs a row equal to the first, and the "-" at the end of each stands for
    // absent new values.
    EXPECT_EQ(co.audit("bank_accounts"),
              "INSERT " + id + " - {\"institution_name\":\"First\",\"name\":\"Operating\"} | UPDATE " + id +
                  " {\"institution_name\":\"First\",\"name\":\"Operating\"} {\"institution_name\":null,\"name\":\"Renamed\"} | "
                  "DELETE " + id + " {\"institution_name\":null,\"name\":\"Renamed\"} - | DELETE " + id +
                  " {\"institution_name\":null,\"name\":\"Renamed\"} -");
    // Deleting only retires the account: it can still be read by id, marked inactive, while the
    // list leaves it out.
    EXPECT_NE(co.ok("get_bank_account", "{\"id\":" + id + "}").find("\"is_active\":false"), std::string::npos);
    EXPECT_EQ(co.ok("get_bank_accounts"), "[]");
    (void)savings;
}

TEST(BankAccountCommands, OneLedgerAccountOneActiveBankAccount) {
    BankingCommands co;
    const auto checking = co.account("1010"), savings = co.account("1020");
    co.ok("create_bank_account", account_json("Operating", checking));
    // The refusal names the account that holds the ledger account, so the text depends on
    // "Operating" being created first. Create and update must answer with the same words.
    const std::string kShared =
        "Validation error: That ledger account already belongs to the bank account \"Operating\". Link each bank "
        "account to a ledger account of its own.";
    EXPECT_EQ(co.refused("create_bank_account", account_json("Second", checking)), kShared);
    co.ok("create_bank_account", account_json("Reserve", savings));
    const auto reserve = std::to_string(co.scalar_int("SELECT id FROM bank_accounts WHERE name = 'Reserve'"));
    // Moving an existing account onto a taken ledger account is refused just like creating a
    // second one there.
    EXPECT_EQ(co.refused("update_bank_account", account_json("Reserve", checking, ",\"id\":" + reserve)), kShared);
    // Two accounts and two audit rows come from the two successful creations; the refused create
    // and the refused update added neither.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bank_accounts"), 2);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'bank_accounts'"), 2);
    // A file that already shares one keeps working: an update that keeps the ledger account passes.
    co.bank("Legacy", savings);
    co.ok("update_bank_account", account_json("Reserve 2", savings, ",\"id\":" + reserve));
    // A ledger account that does not exist is refused in words and nothing is written.
    EXPECT_EQ(co.refused("create_bank_account", account_json("Ghost", 987654)), "Not found: Account 987654 not found");
    // Three rows: two creations and the update to "Reserve 2". Neither the directly seeded
    // "Legacy" account nor the refused "Ghost" one logs anything.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'bank_accounts'"), 3);
}

TEST(BankingCommandArgs, RefusedBeforeAnyWork) {
    BankingCommands co;
    struct Case {
        const char* command;
        const char* args;
        const char* text;
    };
    // Each case breaks one argument and expects the message to name both the argument and the
    // command. Variant names are case sensitive, a missing key reads differently from a null one,
    // the number 1 does not pass for true, and the text "1" does not pass for an integer. The ids
    // used do not matter, since the type is what gets refused.
    const Case cases[] = {
        {"create_bank_account",
         R"({"account":{"name":"Op","account_type":"Checking","ledger_account_id":1,"current_balance":0}})",
         "invalid args `account` for command `create_bank_account`: unknown variant `Checking`, expected one of "
         "`checking`, `savings`, `credit_card`, `loan`, `investment`, `other`"},
        {"get_bank_transactions", "{}",
         "invalid args `filter` for command `get_bank_transactions`: command get_bank_transactions missing required "
         "key filter"},
        {"get_bank_transactions", R"({"filter":null})",
         "invalid args `filter` for command `get_bank_transactions`: invalid type: null, expected struct "
         "BankTransactionFilter"},
        {"update_transaction_payee", R"({"transactionId":1,"payee":null})",
         "invalid args `payee` for command `update_transaction_payee`: invalid type: null, expected a string"},
        {"set_reconciliation_line_cleared", R"({"reconciliationId":1,"journalEntryLineId":2,"cleared":1})",
         "invalid args `cleared` for command `set_reconciliation_line_cleared`: invalid type: integer `1`, expected "
         "a boolean"},
        {"start_bank_reconciliation", R"({"bankAccountId":"1","statementDate":"2024-01-31","statementEndingBalance":1})",
         "invalid args `bankAccountId` for command `start_bank_reconciliation`: invalid type: string \"1\", expected "
         "i64"},
    };
    for (const Case& c : cases) EXPECT_EQ(co.refused(c.command, c.args), c.text) << c.command << " " << c.args;
    // An empty audit log confirms that none of the refused calls got as far as a logged change.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST(BankTransactionCommands, ListReadMovesAndFreeTexts) {
    BankingCommands co;
    const auto bank = co.bank("Operating", co.account("1010"));
    // The id is kept as text because it is only ever spliced into JSON and expected strings.
    const auto t = std::to_string(co.txn(bank, "2024-01-02", -12.5, "Coffee"));
    EXPECT_NE(co.ok("get_bank_transactions", R"({"filter":{}})").find("\"description\":\"Coffee\""), std::string::npos);
    // Free texts are stored as given: the read below finds the empty category as "" and not null,
    // and the payee with its outer spaces.
    EXPECT_EQ(co.ok("update_transaction_category", "{\"transactionId\":" + t + ",\"category\":\"\"}"), "null");
    EXPECT_EQ(co.ok("update_transaction_payee", "{\"transactionId\":" + t + ",\"payee\":\" Cafe \"}"), "null");
    // Setting the payee of an unknown transaction answers null like a success, whereas unmatching
    // the same id further down is refused as not found.
    EXPECT_EQ(co.ok("update_transaction_payee", R"({"transactionId":4242,"payee":"x"})"), "null");
    const auto read = co.ok("get_bank_transaction", "{\"id\":" + t + "}");
    EXPECT_NE(read.find("\"category\":\"\""), std::string::npos) << read;
    EXPECT_NE(read.find("\"payee\":\" Cafe \""), std::string::npos) << read;
    EXPECT_EQ(co.ok("exclude_bank_transaction", "{\"transactionId\":" + t + "}"), "null");
    EXPECT_NE(co.ok("get_bank_transaction", "{\"id\":" + t + "}").find("\"reconciliation_status\":\"excluded\""),
              std::string::npos);
    // Neither this call nor the category and payee changes log anything: the audit query that
    // closes the test covers every table and finds only the exclusion.
    EXPECT_EQ(co.ok("unmatch_bank_transaction", "{\"transactionId\":" + t + "}"), "null");
    EXPECT_EQ(co.refused("unmatch_bank_transaction", R"({"transactionId":4242})"),
              "Not found: Bank transaction 4242 not found");
    // The exclusion is in the audit trail with the status it changed.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(table_name || ' ' || action || ' ' || record_id || ' ' || new_values, ' | ') "
                             "FROM audit_log"),
              "bank_transactions UPDATE " + t + R"( {"reconciliation_status":"excluded"})");
}

TEST(ReconciliationCommands, AuditRowsFollowOnlySuccessfulChanges) {
    BankingCommands co;
    const auto ledger = co.account("2100");
    const auto card = std::to_string(co.bank("Visa", ledger, "credit_card"));
    const auto started = co.ok("start_bank_reconciliation", "{\"bankAccountId\":" + card +
                                                                ",\"statementDate\":\"2024-01-31\",\"statementEndingBalance\":250}");
    // A card balance is entered as the amount owed, so 250 is stored as -250 and the reply flags
    // that orientation.
    EXPECT_NE(started.find("\"statement_ending_balance\":-250.0"), std::string::npos) << started;
    EXPECT_NE(started.find("\"owed_orientation\":true"), std::string::npos) << started;
    const auto rec = std::to_string(co.scalar_int("SELECT id FROM bank_reconciliations"));
    // The later statement date makes no difference; one unfinished reconciliation blocks another
    // on the same account.
    EXPECT_EQ(co.refused("start_bank_reconciliation", "{\"bankAccountId\":" + card +
                                                          ",\"statementDate\":\"2024-02-29\",\"statementEndingBalance\":1}"),
              "Validation error: This account already has a reconciliation in progress. Finish or discard it first.");
    EXPECT_EQ(co.refused("reopen_bank_reconciliation", "{\"reconciliationId\":" + rec + "}"),
              "Validation error: This reconciliation is already in progress.");

    // Difference 0.003 on a card: the entered balance 250 is stored -250.
    const auto e = co.post(ledger, co.account("6500"), "2024-01-15", -249.997, "CC-1");
    // Clearing works on a journal entry line, not on the entry, so the id of the line posted to
    // the card's ledger account is looked up first.
    const auto line = std::to_string(co.bank_line(e, ledger));
    const auto ws = co.ok("set_reconciliation_line_cleared", "{\"reconciliationId\":" + rec + ",\"journalEntryLineId\":" +
                                                                line + ",\"cleared\":true}");
    EXPECT_NE(ws.find("\"cleared\":true"), std::string::npos) << ws;
    // The cleared -249.997 misses the stored -250 by 0.003, and finalizing accepts that, so the
    // match is not required to be exact.
    const auto fin = co.ok("finalize_bank_reconciliation", "{\"reconciliationId\":" + rec + "}");
    EXPECT_NE(fin.find("\"status\":\"finalized\""), std::string::npos) << fin;
    EXPECT_EQ(fin.find("\"finalized_at\":null"), std::string::npos) << fin;
    // Notes can still be set after the reconciliation is finalized.
    EXPECT_EQ(co.ok("set_reconciliation_notes", "{\"reconciliationId\":" + rec + ",\"notes\":\"late\"}"), "null");
    // The seven characters [{"id": and a one-digit id make up the eight compared here, so the
    // check relies on the id staying below 10.
    EXPECT_EQ(co.ok("get_bank_reconciliations", "{\"bankAccountId\":" + card + "}").substr(0, 8), "[{\"id\":" + rec);
    EXPECT_EQ(co.refused("get_bank_reconciliations", R"({"bankAccountId":5151})"),
              "Not found: bank account 5151 not found");
    EXPECT_NE(co.ok("get_reconciliation_report", "{\"reconciliationId\":" + rec + "}").find("\"bank_account_name\":\"Visa\""),
              std::string::npos);
    // Even a finalized reconciliation can be deleted. Unlike a retired bank account it is really
    // gone, so the second call is refused.
    EXPECT_EQ(co.ok("delete_bank_reconciliation", "{\"reconciliationId\":" + rec + "}"), "null");
    EXPECT_EQ(co.refused("delete_bank_reconciliation", "{\"reconciliationId\":" + rec + "}"),
              "Not found: reconciliation " + rec + " not found");
    // The finalizing also logs the time it stamped; the deletion logs the values removed.
    const std::string rows = co.audit("bank_reconciliations");
    // rfind with position 0 returns 0 only if the text starts with the pattern. The pattern stops
    // right before the time in finalized_at, which differs on every run.
    EXPECT_EQ(rows.rfind("INSERT " + rec + " - {\"bank_account_id\":" + card + ",\"statement_date\":\"2024-01-31\"} | UPDATE " +
                             rec + " {} {\"status\":\"finalized\"} | UPDATE " + rec +
                             " {\"finalized_at\":null} {\"finalized_at\":\"",
                         0),
              0u)
        << rows;
    // The logged old values list their keys in alphabetical order, so the fixed text before the
    // time is checked here and the fixed text after it in the next check.
    EXPECT_NE(rows.find(" | DELETE " + rec + " {\"bank_account_id\":" + card + ",\"beginning_balance\":0.0,\"finalized_at\":\""),
              std::string::npos)
        << rows;
    EXPECT_TRUE(rows.ends_with(
        "\"statement_date\":\"2024-01-31\",\"statement_ending_balance\":-250.0,\"status\":\"finalized\"} -"))
        << rows;
    // The summary of an unknown account is all zeros, not an error, unlike the list of
    // reconciliations for the same id.
    EXPECT_EQ(co.ok("get_reconciliation_summary", R"({"bankAccountId":5151})"),
              "{\"excluded\":0,\"matched\":0,\"reconciled\":0,\"total\":0,\"unreconciled\":0,\"unreconciled_amount\":0.0}");
}
