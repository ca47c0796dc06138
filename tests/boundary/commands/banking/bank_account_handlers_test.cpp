// The host's banking table through the remote frame: the bank-account checks
// in their order, leases and versions, the bookkeeping of categorizing and
// reconciling, and the area's read/write split.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "models/banking/reconciliation.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Runs the banking commands as a clerk, a reader and a second editor, then checks both the replies
// and the rows they leave. Requests are built in two steps: account_json writes the text with a
// placeholder for the ledger account, and with_ledger fills in the id that this company's database
// gives it. Leases and row versions live in the harness, so within a test each call depends on the
// ones before it. The last test carries one reconciliation through the services and another
// through the remote commands, and compares their audit rows. bank_text returns SQL NULL as the
// word "NULL", apart from an empty string.
std::string bank_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
        return st.is_null(0) ? std::string("NULL") : st.get_text(0);
    });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

// The ledger account is looked up by its number, so no row id is assumed. The closing semicolon
// lets a test append further statements to this text.
constexpr const char* kChecking =
    "INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
    "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'));";

// The optional parts bring their own commas: id_part ends with one and extra begins with one, as
// in "id":1, and ,"expected_row_version":0. The result is not valid JSON until with_ledger has
// replaced "(LEDGER)".
std::string account_json(const std::string& name, const std::string& id_part, const std::string& extra = "") {
    return R"({"account":{)" + id_part + R"("name":")" + name +
           R"(","account_type":"checking","ledger_account_id":)" +
           "(LEDGER)" + R"(,"current_balance":0})" + extra + "}";
}

// The text must contain the placeholder, since replace throws when find comes back empty-handed.
// The 8 is the length of "(LEDGER)".
std::string with_ledger(RemoteHarness& h, std::string text) {
    const std::string ledger = bank_text(h, "SELECT id FROM accounts WHERE account_number = '1010'");
    text.replace(text.find("(LEDGER)"), 8, ledger);
    return text;
}

// Casey may read and change banking alone, while Ann may do so in every area. Their names matter,
// because they come back in the created_by and updated_by columns, the audit rows and the busy
// message.
const SessionActor kClerk = RemoteHarness::user(area_bit(Area::Banking), area_bit(Area::Banking), false, "Casey", 3);
const SessionActor kAnn = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);

TEST(BankingHandlers, UpdateBankAccountChecksRecordThenIdThenLeaseThenVersion) {
    RemoteHarness h;
    h.exec(kChecking);
    const std::string version = bank_text(h, "SELECT row_version FROM bank_accounts WHERE id = 1");
    // Ann's lease stays in force through all the cases below, so a refusal for the name or the id
    // shows that this check ran before the lease was looked at.
    h.ok(kAnn, "acquire_lease", R"({"table":"bank_accounts","id":1})");
    // Each case mends what stopped the one before. The blank name also lacks an id and is refused
    // for the name; "Main" without an id is refused for the id; with both in place the call gets
    // as far as Ann's lease.
    struct Case {
        std::string args, code, message;
    } cases[] = {
        {account_json(" ", ""), "validation", "Account name cannot be empty"},
        {account_json("Main", ""), "invalid_args", "Bank account ID required"},
        {account_json("Main", R"("id":1,)", R"(,"expected_row_version":0)"), "record_busy",
         "Ann is editing this record."},
    };
    for (const auto& c : cases) {
        const auto e = h.err(kClerk, "update_bank_account", with_ledger(h, c.args));
        EXPECT_EQ(e.code, c.code) << c.args;
        EXPECT_EQ(e.message, c.message) << c.args;
    }
    h.ok(kAnn, "release_lease", R"({"table":"bank_accounts","id":1})");
    // The lease is free now, so the version decides. Adding 7 to the stored version guarantees a
    // mismatch, whatever number the row started with.
    const auto stale =
        h.err(kClerk, "update_bank_account", with_ledger(h, account_json("Main", R"("id":1,)", R"(,"expected_row_version":)" + std::to_string(std::stoll(version) + 7))));
    EXPECT_EQ(stale.code, "stale");
    // The refusal carries the version now stored, not the one the client sent.
    EXPECT_EQ(json::write(*stale.details->find("row_version")), version);
    // The name is unchanged after all four refused updates.
    EXPECT_EQ(bank_text(h, "SELECT name FROM bank_accounts WHERE id = 1"), "Checking");

    h.ok(kClerk, "acquire_lease", R"({"table":"bank_accounts","id":1})");
    const auto saved = h.ok(kClerk, "update_bank_account",
                            with_ledger(h, account_json("Main", R"("id":1,)", R"(,"expected_row_version":)" + version)));
    EXPECT_EQ(*saved.find("name")->string_if(), "Main");
    EXPECT_EQ(bank_text(h, "SELECT updated_by FROM bank_accounts WHERE id = 1"), "Casey");
    // Exactly one audit row means that the refused updates booked nothing and the saved one was
    // not booked twice.
    EXPECT_EQ(bank_text(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'bank_accounts' AND record_id = 1"), "1");
    // Saving gave the clerk's lease up: Ann may take it now.
    h.ok(kAnn, "acquire_lease", R"({"table":"bank_accounts","id":1})");
    // Deleting respects another user's lease just as updating does.
    EXPECT_EQ(h.err(kClerk, "delete_bank_account", R"({"id":1})").code, "record_busy");
}

TEST(BankingHandlers, CreateStampsTheAccountAndReadersMayNotWrite) {
    RemoteHarness h;
    const auto reader = RemoteHarness::user(area_bit(Area::Banking), kNoAreas, false, "Rita", 7);
    const std::string args = with_ledger(h, account_json("Savings", ""));
    // The same arguments succeed for the clerk on the next line, so the refusal can only come from
    // Rita's missing write grant.
    EXPECT_EQ(h.err(reader, "create_bank_account", args).code, "not_permitted");
    const auto made = h.ok(kClerk, "create_bank_account", args);
    const std::string id = json::write(*made.find("id"));
    EXPECT_EQ(bank_text(h, "SELECT created_by FROM bank_accounts WHERE id = " + id), "Casey");
    // The listing takes no notice of its arguments here: a bare 42 gets the same kind of answer as
    // an object would.
    EXPECT_EQ(h.ok(reader, "list_bank_accounts", "42").size(), 1u);
    EXPECT_EQ(h.ok(reader, "list_bank_transactions", "{}").size(), 0u);
    // With no payee given and no entries booked, the answer is null and not an error.
    EXPECT_TRUE(h.ok(reader, "get_last_register_entry_for_payee", "{}").is_null());
    // Arguments may come as an array by position, but one value is too few for this command.
    EXPECT_EQ(h.err(kClerk, "match_bank_transaction", "[12]").code, "invalid_args");
    EXPECT_EQ(h.err(reader, "apply_bank_rules", "{}").code, "not_permitted");
}

TEST(BankingHandlers, CategorizingBooksTheNewJournalEntry) {
    RemoteHarness h;
    h.exec(std::string(kChecking) +
           "INSERT INTO bank_transactions (id, bank_account_id, transaction_date, description, amount, "
           "reconciliation_status) VALUES (4, 1, '2026-03-02', 'Fee', -5, 'unreconciled')");
    // Which account of this type comes back is left open, as there is no ordering; the test needs
    // just one valid category.
    const std::string expense = bank_text(h, "SELECT id FROM accounts WHERE account_type_id = 5 LIMIT 1");
    const auto id = h.ok(kClerk, "categorize_bank_transaction",
                         R"({"request":{"bank_transaction_id":4,"category_account_id":)" + expense + "}}");
    // The reply is the bare id of the new journal entry, so its JSON text can go straight into the
    // queries below.
    ASSERT_TRUE(id.unsigned_if()) << json::write(id);
    const std::string entry = json::write(id);
    EXPECT_EQ(bank_text(h, "SELECT created_by FROM journal_entries WHERE id = " + entry), "Casey");
    EXPECT_EQ(bank_text(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'journal_entries' AND record_id = " + entry),
              "1");
    // The category is a valid one, which leaves the unknown bank transaction as the reason for the
    // refusal.
    EXPECT_EQ(h.err(kClerk, "categorize_bank_transaction",
                    R"({"request":{"bank_transaction_id":999,"category_account_id":)" + expense + "}}")
                  .code,
              "not_found");
}

// A finalize from the host's window and one from a client leave the same
// audit row (the client's carries its user).
TEST(BankingHandlers, ReconciliationAuditIsTheSameLocalAndRemote) {
    // Folds the audit rows, in id order, into one string. COALESCE is needed because joining text
    // with NULL gives NULL in SQLite, and group_concat skips NULLs, so a row without old or new
    // values would drop out unnoticed.
    auto trail = [](RemoteHarness& h) {
        return bank_text(h, "SELECT group_concat(action || ' ' || COALESCE(old_values, '-') || ' ' || "
                            "COALESCE(new_values, '-'), ' | ') FROM (SELECT * FROM audit_log WHERE table_name = "
                            "'bank_reconciliations' ORDER BY id)");
    };
    RemoteHarness local;
    local.exec(kChecking);
    auto rec = banking::start_reconciliation_recorded(local.db(), 1, "2026-01-31", 0.0);
    // The steps that follow dereference rec and its id, so the test has to stop here if the start
    // failed.
    ASSERT_TRUE(rec);
    ASSERT_TRUE(banking::finalize_reconciliation_recorded(local.db(), *rec->id));
    ASSERT_TRUE(banking::reopen_reconciliation(local.db(), *rec->id));
    ASSERT_TRUE(banking::delete_reconciliation_recorded(local.db(), *rec->id));

    RemoteHarness host;
    host.exec(kChecking);
    // Account, date and ending balance repeat those of the local run, because the trails compare
    // the recorded values word for word.
    const auto started = host.ok(kClerk, "start_bank_reconciliation",
                                 R"({"bank_account_id":1,"statement_date":"2026-01-31","statement_ending_balance":0})");
    const std::string rid = json::write(*started.find("id"));
    EXPECT_EQ(*host.ok(kClerk, "finalize_bank_reconciliation", "{\"reconciliation_id\":" + rid + "}")
                   .find("status")
                   ->string_if(),
              "finalized");
    host.ok(kClerk, "reopen_bank_reconciliation", "[" + rid + "]");
    EXPECT_TRUE(host.ok(kClerk, "delete_bank_reconciliation", "{\"reconciliation_id\":" + rid + "}").is_null());

    EXPECT_EQ(trail(host), trail(local));
    // Without any audit rows both trails would read "NULL" and still be equal; finding an INSERT
    // rules that out.
    EXPECT_NE(trail(host).find("INSERT"), std::string::npos);
    // One row each for start, finalize, reopen and delete makes four. The user is checked here
    // because trail leaves that column out.
    EXPECT_EQ(bank_text(host, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'bank_reconciliations' AND "
                              "user_id = 'Casey'"),
              "4");
}

}  // namespace
}  // namespace qv::boundary
