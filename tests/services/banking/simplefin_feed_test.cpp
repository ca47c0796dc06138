#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/banking/simplefin_feed.hpp"
#include "services/banking/simplefin_client.hpp"
#include "support/banking_company.hpp"
#include "support/dispatch_call.hpp"
#include "support/https_stand_in.hpp"
#include "util/base64.hpp"

namespace qv {
namespace {

using test::StandInRoute;

// The same encoding serves setup tokens and the credentials in the Basic header.
std::string feed_token(const std::string& text) {
    return util::base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The amount travels as a JSON string, which lets a test send text such as abc. The extra fields
// are spliced in before the closing brace, so they must start with a comma. The posted time is
// 2026-01-01 at midnight UTC.
std::string feed_txn(const std::string& id, const std::string& amount, const std::string& more = "") {
    return R"({"id":")" + id + R"(","posted":1767225600,"amount":")" + amount + R"(","description":"Line )" + id +
           "\"" + more + "}";
}

// An empty txns leaves the transactions field out altogether, while "[]" sends an empty list. A
// sync treats the two differently: the first is neither stamped nor counted, the second is both.
// The balance date is 2026-01-02 UTC.
std::string feed_account(const std::string& id, const std::string& balance, const std::string& txns) {
    return R"({"org":{"name":"First Bank","sfin-url":"https://x"},"id":")" + id + R"(","name":"Acct )" + id +
           R"(","currency":"USD","balance":")" + balance + R"(","balance-date":1767312000)" +
           (txns.empty() ? std::string() : ",\"transactions\":" + txns) + "}";
}

// The app state shares the company's database, so what a command writes can be read back with
// plain SQL, and rows set up by SQL are seen by the commands.
class SimplefinFeed : public ::testing::Test {
protected:
    void SetUp() override {
        // The addresses in tokens and access URLs come from the running bridge. A fatal failure
        // here keeps the test body from running.
        ASSERT_TRUE(bridge.running());
        state.database = co.shared();
        checking = co.bank("Checking", co.account("1010"));
        savings = co.bank("Savings", co.account("1010"));
    }
    lib::CommandReply call(std::string_view name, const std::string& args = "{}") {
        return test::dispatch_and_wait(state, name, args);
    }
    std::string access_url() { return "https://user:s3cret@" + bridge.base().substr(8) + "/simplefin//"; }
    void connect() {
        // The reply is padded with blanks and a newline so that the stored URL shows the trimming.
        bridge.set_routes({{"POST", "/claim/t1", 200, "  " + access_url() + "\n", "text/plain"}});
        auto r = call("simplefin_claim_token", R"({"setupToken":")" + feed_token(bridge.base() + "/claim/t1") + "\"}");
        // A failed ASSERT in a helper returns from the helper only; the test that called it goes
        // on.
        ASSERT_TRUE(r.ok) << r.body;
    }
    void map(const std::string& bridge_id, std::int64_t bank_id, bool active = true) {
        auto r = call("create_simplefin_mapping", R"({"mapping":{"simplefin_account_id":")" + bridge_id +
                                                      R"(","bank_account_id":)" + std::to_string(bank_id) +
                                                      R"(,"simplefin_account_name":"Acct )" + bridge_id +
                                                      R"(","is_active":)" + (active ? "true" : "false") + "}}");
        ASSERT_TRUE(r.ok) << r.body;
    }
    void serve_accounts(const std::string& accounts) {
        bridge.set_routes({{"GET", "/simplefin/accounts", 200, R"({"errors":[],"accounts":[)" + accounts + "]}"}});
    }
    models::SimplefinSyncResult sync(const std::string& name = "simplefin_sync", const std::string& args = "{}") {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << r.body;
        auto v = json::parse(r.body);
        models::SimplefinSyncResult out;
        if (!v) return out;
        // A count that is missing or not an unsigned number becomes 999, which no test expects, so
        // it cannot pass for a real zero.
        auto num = [&](const char* k) {
            const json::Value* f = v->find(k);
            return f && f->unsigned_if() ? static_cast<std::uint32_t>(*f->unsigned_if()) : 999u;
        };
        out.accounts_synced = num("accounts_synced");
        out.transactions_imported = num("transactions_imported");
        out.transactions_skipped = num("transactions_skipped");
        if (const json::Value* e = v->find("errors"); e && e->array_if())
            for (const auto& x : *e->array_if()) out.errors.push_back(x.string_if() ? *x.string_if() : "?");
        return out;
    }

    test::HttpsStandIn bridge;
    test::BankingCompany co;
    lib::AppState state;
    std::int64_t checking = 0;
    std::int64_t savings = 0;
};

TEST_F(SimplefinFeed, ClaimsATokenAndNeverShowsTheAccessUrl) {
    auto before = call("get_simplefin_connection");
    ASSERT_TRUE(before.ok) << before.body;
    EXPECT_NE(before.body.find(R"("access_url":"","is_active":false)"), std::string::npos) << before.body;

    connect();
    EXPECT_EQ(bridge.requests().back().method, "POST");
    EXPECT_EQ(co.scalar_text("SELECT access_url FROM simplefin_connection"), access_url());  // trimmed
    auto after = call("get_simplefin_connection");
    // The reply puts the word "configured" in place of the stored URL, so a client learns that a
    // connection exists without seeing the credentials.
    EXPECT_NE(after.body.find(R"("access_url":"configured","is_active":true)"), std::string::npos) << after.body;
    EXPECT_EQ(after.body.find("s3cret"), std::string::npos);
}

TEST_F(SimplefinFeed, BadTokensAndClaimAnswersAreRefusedWithTheirTexts) {
    // The first case below cuts this token at its first '=', which gives bad base64 only if the
    // address length is not a multiple of three; otherwise there is no padding to cut.
    const std::string good = feed_token(bridge.base() + "/claim/t1");
    struct Case {
        std::string token;
        StandInRoute reply;
        std::string expected;  // a prefix
        bool reaches_bridge;
    };
    // The first three tokens fail locally: broken base64, bytes that are not UTF-8, and an address
    // without https. The other three reach the bridge and fail on its answer. The blank and
    // newline around the fourth token also show that a token is trimmed before decoding.
    const std::vector<Case> cases = {
        {good.substr(0, good.find('=')), {"POST", "/claim/t1", 200, "x"}, "Validation error: Invalid setup token: ",
         false},
        {feed_token("https://127.0.0.1/\xff\xfe"), {"POST", "/claim/t1", 200, "x"},
         "Validation error: Invalid setup token encoding: ", false},
        {feed_token("http://bridge.example.com/claim"), {"POST", "/claim/t1", 200, "x"},
         "Validation error: Invalid setup token: the claim address must use https", false},
        {" " + good + "\n", {"POST", "/claim/t1", 200, "  \n", "text/plain"}, "Received empty access URL", true},
        {good, {"POST", "/claim/t1", 403, "no"},
         "Token has already been claimed or is invalid. The token may have been compromised. Please generate a new "
         "token from SimpleFIN Bridge.",
         true},
        {good, {"POST", "/claim/t1", 500, "no"}, "Unexpected response from SimpleFIN (status 500)", true},
    };
    for (const auto& c : cases) {
        bridge.set_routes({c.reply});
        const std::size_t before = bridge.request_count();
        // Built as a JSON value because one token ends in a newline, which must be escaped inside
        // a JSON string.
        auto args = json::Value::object();
        args.set("setupToken", json::Value(c.token));
        auto r = call("simplefin_claim_token", json::write(args));
        EXPECT_FALSE(r.ok) << c.expected;
        EXPECT_TRUE(r.body.starts_with(c.expected)) << r.body;
        EXPECT_EQ(bridge.request_count() > before, c.reaches_bridge) << c.expected;
    }
    EXPECT_EQ(co.scalar_text("SELECT access_url FROM simplefin_connection"), "");
}

TEST_F(SimplefinFeed, FetchSendsBasicCredentialsAndReadsStatuses) {
    // Calls the client directly, without the command layer or a stored connection.
    auto fetch = [&](std::optional<std::int64_t> start, std::optional<std::int64_t> end) {
        return banking::simplefin_fetch_accounts(start, end, access_url());
    };
    serve_accounts(feed_account("A1", "10.00", "[]"));
    auto ok = fetch(std::nullopt, 1700000000);
    ASSERT_TRUE(ok) << ok.error();
    ASSERT_EQ(ok->accounts.size(), 1u);
    EXPECT_EQ(ok->accounts[0].org.name, "First Bank");
    const auto seen = bridge.requests().back();
    // A missing bound is left out of the query, and with neither bound there is no question mark
    // at all.
    EXPECT_EQ(seen.path, "/simplefin/accounts?end-date=1700000000");
    // The credentials are taken out of the URL and sent as a header.
    EXPECT_EQ(seen.headers.at("authorization"), "Basic " + feed_token("user:s3cret"));
    ASSERT_TRUE(fetch(std::nullopt, std::nullopt));
    EXPECT_EQ(bridge.requests().back().path, "/simplefin/accounts");

    struct Case {
        int status;
        std::string body;
        std::string expected;  // a prefix
    };
    // 402 and 403 have texts of their own, and 401 stands for the other statuses, which report
    // their number. A 200 reply can still fail: the accounts list is required, and one incomplete
    // account refuses the whole reply.
    const std::vector<Case> cases = {
        {402, "{}", "SimpleFIN subscription payment required. Please check your SimpleFIN Bridge account."},
        {403, "{}", "SimpleFIN access denied. Your access credentials may have expired. Please reconnect your "
                    "SimpleFIN account."},
        {401, "{}", "SimpleFIN returned an error (status 401)"},
        {200, R"({"errors":[]})", "Failed to parse response: missing field `accounts`"},
        {200, R"({"accounts":[{"id":"x"}]})", "Failed to parse response: "},
    };
    for (const auto& c : cases) {
        bridge.set_routes({{"GET", "/simplefin/accounts", c.status, c.body}});
        auto r = fetch(std::nullopt, std::nullopt);
        ASSERT_FALSE(r) << c.expected;
        EXPECT_TRUE(r.error().starts_with(c.expected)) << r.error();
    }
    const std::size_t before = bridge.request_count();
    auto plain = banking::simplefin_fetch_accounts(std::nullopt, std::nullopt, "http://u:p@bridge.example.com/x");
    EXPECT_EQ(plain.error(), "Invalid access URL: the address must use https");
    EXPECT_EQ(bridge.request_count(), before);
}

TEST_F(SimplefinFeed, SyncImportsNewLinesOnceAndFollowsTheBankBalance) {
    connect();
    map("A1", checking);
    map("A2", savings);
    map("A3", savings);  // an account without a transaction list
    // t1 has a transaction date one day before its posting date, t2 a bad amount, and t3 is
    // pending. The id "same" appears under both A1 and A2 and must be stored twice, because
    // duplicates are judged per bank account. The account without a mapping is ignored.
    serve_accounts(feed_account("A1", "1234.56",
                                "[" + feed_txn("t1", "-12.345", R"(,"memo":"m","transacted_at":1767139200)") + "," +
                                    feed_txn("t2", "abc") + "," + feed_txn("t3", "40", R"(,"pending":true)") + "," +
                                    feed_txn("same", "5.00") + "]") +
                   "," + feed_account("A2", "not a number", "[" + feed_txn("same", "7.25") + "]") + "," +
                   feed_account("A3", "99", "") + "," + feed_account("UNMAPPED", "1", "[" + feed_txn("u", "1") + "]"));
    // A known starting balance shows that neither A2's unreadable balance nor the 99 of A3 is
    // written to savings.
    co.exec("UPDATE bank_accounts SET current_balance = 50 WHERE id = " + std::to_string(savings));

    auto first = sync();
    EXPECT_EQ(first.accounts_synced, 2u);
    EXPECT_EQ(first.transactions_imported, 3u);  // t1, same (checking), same (savings)
    // The pending t3 is dropped without being counted; skipped means already stored, as the second
    // sync shows.
    EXPECT_EQ(first.transactions_skipped, 0u);
    EXPECT_EQ(first.errors, (std::vector<std::string>{"Failed to import transaction t2: the amount \"abc\" is not a number"}));
    const std::string where = " FROM bank_transactions WHERE transaction_id = 't1'";
    // The amount keeps its third decimal, and its minus sign makes it a DEBIT. transaction_date
    // comes from transacted_at and post_date from posted.
    EXPECT_EQ(co.scalar_text("SELECT amount || '/' || transaction_type || '/' || transaction_date || '/' || post_date || "
                             "'/' || reconciliation_status || '/' || memo" + where),
              "-12.345/DEBIT/2025-12-31/2026-01-01/unreconciled/m");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bank_transactions WHERE transaction_id IN ('t2', 't3', 'u')"), 0);
    // One batch id for each of the two accounts that imported lines.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(DISTINCT import_batch_id) FROM bank_transactions WHERE import_batch_id IS NOT NULL"), 2);
    EXPECT_EQ(co.scalar_text("SELECT current_balance FROM bank_accounts WHERE id = " + std::to_string(checking)), "1234.56");
    EXPECT_EQ(co.scalar_text("SELECT current_balance FROM bank_accounts WHERE id = " + std::to_string(savings)), "50.0");
    EXPECT_NE(co.scalar_text("SELECT last_synced_at FROM bank_accounts WHERE id = " + std::to_string(savings)), "<null>");
    EXPECT_EQ(co.scalar_text("SELECT COALESCE(last_synced_at, 'never') FROM simplefin_account_mappings "
                             "WHERE simplefin_account_id = 'A3'"),
              "never");
    EXPECT_NE(co.scalar_text("SELECT last_synced_at FROM simplefin_connection"), "<null>");
    const auto start = bridge.requests().back().path;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The 11 skips "start-date=", and stoll stops at the first character that is not a digit, so a
    // further parameter does no harm. The window is 90 days: 90 * 86400 = 7776000 seconds, with
    // two minutes allowed for the run.
    const std::int64_t sent = std::stoll(start.substr(start.find("start-date=") + 11));
    EXPECT_NEAR(static_cast<double>(now - sent), 7776000.0, 120.0) << start;

    auto second = sync();
    // The bridge still serves the same accounts, so the three stored lines are recognized and the
    // table stays at three rows.
    EXPECT_EQ(second.transactions_imported, 0u);
    EXPECT_EQ(second.transactions_skipped, 3u);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bank_transactions"), 3);

    // One bank account only; an account with an empty list is still stamped and counted.
    serve_accounts(feed_account("A1", "10", "[]"));
    auto one = sync("simplefin_sync_account", "{\"bankAccountId\":" + std::to_string(checking) + "}");
    EXPECT_EQ(one.accounts_synced, 1u);
    EXPECT_EQ(co.scalar_text("SELECT current_balance FROM bank_accounts WHERE id = " + std::to_string(checking)), "10.0");
}

TEST_F(SimplefinFeed, AFailedInsertIsOneErrorLineAndTheOthersAreStored) {
    connect();
    map("A1", checking);
    // The trigger blocks a single id placed between two good ones, so ok2 is stored only if the
    // import goes on after the failure.
    co.exec("CREATE TRIGGER feed_test_block BEFORE INSERT ON bank_transactions WHEN NEW.transaction_id = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'blocked by the test'); END");
    serve_accounts(feed_account("A1", "5", "[" + feed_txn("ok1", "1") + "," + feed_txn("bad", "2") + "," +
                                              feed_txn("ok2", "3") + "]"));
    auto r = sync();
    EXPECT_EQ(r.transactions_imported, 2u);
    // The database's own message stays out of the error line.
    EXPECT_EQ(r.errors, (std::vector<std::string>{"Failed to import transaction bad: the line could not be stored"}));
    // Without transacted_at the transaction date falls back to the posted date.
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(transaction_id || '@' || transaction_date || '@' || post_date, ',') "
                             "FROM (SELECT * FROM bank_transactions ORDER BY transaction_id)"),
              "ok1@2026-01-01@2026-01-01,ok2@2026-01-01@2026-01-01");
}

TEST_F(SimplefinFeed, RefusalsAndMappingCommands) {
    // Not connected: no request.
    auto accounts = call("simplefin_get_accounts");
    EXPECT_EQ(accounts.body, "SimpleFIN is not connected. Please set up your connection first.");
    EXPECT_EQ(bridge.request_count(), 0u);

    connect();
    EXPECT_EQ(call("simplefin_sync").body,
              "No account mappings configured. Please map your SimpleFIN accounts to local bank accounts first.");
    // An inactive mapping counts as no link for a sync, yet it still blocks a second mapping of A1
    // below, even to another bank account.
    map("A1", checking, false);
    EXPECT_EQ(call("simplefin_sync_account", "{\"bankAccountId\":" + std::to_string(checking) + "}").body,
              "This bank account is not linked to a SimpleFIN account.");
    auto dup = call("create_simplefin_mapping",
                    R"({"mapping":{"simplefin_account_id":"A1","bank_account_id":)" + std::to_string(savings) +
                        R"(,"is_active":true}})");
    EXPECT_EQ(dup.body,
              "Validation error: This SimpleFIN account is already linked to a bank account. Change that link instead.");
    auto unknown_bank = call("create_simplefin_mapping",
                             R"({"mapping":{"simplefin_account_id":"A9","bank_account_id":999999,"is_active":true}})");
    EXPECT_EQ(unknown_bank.body, "Not found: Bank account 999999 not found");
    auto no_id = call("update_simplefin_mapping",
                      R"({"mapping":{"id":null,"simplefin_account_id":"A1","bank_account_id":1,"is_active":true}})");
    EXPECT_EQ(no_id.body, "Validation error: Mapping ID required");

    // The account list counts the inactive mapping.
    serve_accounts(feed_account("A1", "12.5", "[]") + "," + feed_account("A2", "x", ""));
    accounts = call("simplefin_get_accounts");
    ASSERT_TRUE(accounts.ok) << accounts.body;
    auto rows = json::parse(accounts.body);
    ASSERT_TRUE(rows && rows->array_if() && rows->array_if()->size() == 2) << accounts.body;
    // Comparing the whole written row pins the field names as well as the values; 1767312000
    // becomes 2026-01-02.
    EXPECT_EQ(json::write((*rows->array_if())[0]),
              R"({"balance":12.5,"balance_date":"2026-01-02","currency":"USD","id":"A1","is_mapped":true,)"
              R"("mapped_bank_account_id":)" + std::to_string(checking) +
                  R"(,"mapped_bank_account_name":"Checking","name":"Acct A1","org_name":"First Bank"})");
    // The list shows an unreadable balance as 0.0, whereas a sync leaves the stored balance alone.
    EXPECT_NE(json::write((*rows->array_if())[1]).find(R"("balance":0.0)"), std::string::npos);

    // Disconnecting drops the mappings and keeps the imported lines.
    co.txn(checking, "2026-01-01", 5);
    ASSERT_TRUE(call("simplefin_disconnect").ok);
    EXPECT_EQ(call("get_simplefin_mappings").body, "[]");
    // The one row left is the line added just before disconnecting.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bank_transactions"), 1);
}

TEST_F(SimplefinFeed, SealedAccessWithoutThePasswordIsRefusedBeforeAnyRequest) {
    // Written by SQL because connect() would store a readable URL. The connection is marked active
    // so that the refusal comes from the sealed text and not from a missing connection.
    co.exec("UPDATE simplefin_connection SET access_url = 'ENC:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA', is_active = 1");
    // With a mapping in place, the sync cannot stop earlier for lack of one.
    map("A1", checking);
    for (const char* name : {"simplefin_sync", "simplefin_get_accounts"}) {
        auto r = call(name);
        EXPECT_EQ(r.body, banking::kSimplefinSealedText) << name;
    }
    EXPECT_EQ(bridge.request_count(), 0u);
}

}  // namespace
}  // namespace qv
