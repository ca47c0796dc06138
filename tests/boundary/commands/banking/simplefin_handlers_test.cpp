// The host's bank-feed commands against a bridge stand-in on 127.0.0.1: the
// readability check, the masked connection, the sync's duplicates, and the
// time-out of a bridge that accepts and never answers, which holds only the
// waiting client's own request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "boundary/block_on_service.hpp"
#include "boundary/commands/banking/simplefin_readable.hpp"
#include "boundary/news_log.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/session_key.hpp"
#include "support/https_stand_in.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

const SessionActor kFeedClerk = RemoteHarness::user(area_bit(Area::Banking), area_bit(Area::Banking), false, "Casey", 3);

// The account id "ACT-1" has to match the mapping that connect() inserts, because that is what
// ties these lines to bank account 1. The argument is the whole JSON array, brackets included.
std::string feed_acct(const std::string& txns) {
    return R"({"org":{"name":"First Bank"},"id":"ACT-1","name":"Acct","currency":"USD","balance":"90.00",)"
           R"("balance-date":1767312000,"transactions":)" +
           txns + "}";
}
std::string feed_line(const std::string& id, const std::string& amount) {
    return R"({"id":")" + id + R"(","posted":1767225600,"amount":")" + amount + R"(","description":"Line )" + id + "\"}";
}

class SimplefinHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bridge.running()) << bridge.error();
        h.exec("INSERT INTO bank_accounts (id, name, account_type, ledger_account_id) VALUES "
               "(1, 'Checking', 'checking', (SELECT id FROM accounts WHERE account_number = '1010'))");
    }
    // Runs even after a failed assertion, so the shortened limit can't leak into later tests of
    // the same process.
    void TearDown() override { set_service_wait_limit_for_tests(kServiceWaitLimit); }
    void connect() {
        h.exec("INSERT OR REPLACE INTO simplefin_connection (id, access_url, is_active) VALUES (1, 'https://u:p@" +
               bridge.base().substr(8) + "/simplefin', 1);"
               "INSERT INTO simplefin_account_mappings (simplefin_account_id, bank_account_id, is_active) "
               "VALUES ('ACT-1', 1, 1)");
    }
    void set_url(const std::string& url) {
        h.exec("INSERT OR REPLACE INTO simplefin_connection (id, access_url, is_active) VALUES (1, '" + url + "', 1)");
    }
    std::uint64_t latest_notice() { return news_log(h.db()).since(0).latest; }

    test::HttpsStandIn bridge;
    RemoteHarness h;
};

TEST_F(SimplefinHandlers, ReadabilityLooksOnlyAtTheStoredUrl) {
    struct Case {
        // Only a text that begins with "ENC:" in capitals, colon included, counts as sealed.
        // "enc:abcd" and "ENC" look close but pass as plain, and so does an empty address.
        std::string url;
        bool passes_locked;
    } cases[] = {{"", true}, {"https://u:p@bank.test/x", true}, {"enc:abcd", true}, {"ENC", true},
                 {"ENC:c2VhbGVk", false}};
    for (const auto& c : cases) {
        set_url(c.url);
        // The first check of each round is made with no session key in place, as on a locked host.
        auto locked = require_simplefin_connection_readable(h.db());
        EXPECT_EQ(locked.has_value(), c.passes_locked) << c.url;
        if (!locked) {
            EXPECT_EQ(locked.error().code, "host_locked");
            EXPECT_EQ(locked.error().message, "The host machine is locked, so the SimpleFIN connection it keeps can't "
                                              "be read. Unlock Quorvane on the host machine, then try again.");
            // The masked connection can still be shown while the host is locked, since it says
            // only "configured" and not the address.
            EXPECT_EQ(*h.ok(kFeedClerk, "get_simplefin_connection").find("access_url")->string_if(), "configured");
        }
        crypto::SessionKey key;
        key.set("pw");
        // The scope ends with the loop's round, so the next case starts locked again. It is
        // declared after the key and therefore goes first.
        crypto::CredentialSlotScope unlocked(key);
        auto open = require_simplefin_connection_readable(h.db());
        ASSERT_TRUE(open) << c.url;
        // The readable connection comes back as a filled value even when its address is empty;
        // having no row at all is the separate case below.
        EXPECT_TRUE((*open)->has_value());
    }
    h.exec("DELETE FROM simplefin_connection");
    const auto none = require_simplefin_connection_readable(h.db());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, "not_found");
    EXPECT_EQ(none.error().message, "SimpleFIN connection not found");
}

TEST_F(SimplefinHandlers, ServiceRefusalsAreValidationTexts) {
    // The row exists but its address is empty, and both commands treat that as not connected.
    set_url("");
    for (const char* command : {"simplefin_sync", "simplefin_get_accounts"}) {
        const auto e = h.err(kFeedClerk, command, "{}");
        EXPECT_EQ(e.code, "validation") << command;
        EXPECT_EQ(e.message, "SimpleFIN is not connected. Please set up your connection first.") << command;
    }
    const auto e = h.err(kFeedClerk, "update_simplefin_mapping", R"({"mapping":{"simplefin_account_id":"A","bank_account_id":1,"is_active":true}})");
    EXPECT_EQ(e.code, "validation");
    EXPECT_EQ(e.message, "Mapping ID required");
    EXPECT_EQ(h.err(kFeedClerk, "simplefin_claim_token", R"({"setup_token":"aHR0cDovL2JhbmsudGVzdC9jbGFpbQ=="})").message,
              "Invalid setup token: the claim address must use https");
    // All these refusals are decided before any request goes out to the bridge.
    EXPECT_EQ(bridge.request_count(), 0u);
}

TEST_F(SimplefinHandlers, ASecondSyncImportsNothingTheFirstImported) {
    connect();
    // The route gives the same two lines to every request, so the second sync sees T1 and T2 once
    // more.
    bridge.set_routes({{"GET", "/simplefin/accounts", 200,
                        R"({"errors":[],"accounts":[)" +
                            feed_acct("[" + feed_line("T1", "-5.00") + "," + feed_line("T2", "20.00") + "]") + "]}"}});
    const auto first = h.ok(kFeedClerk, "simplefin_sync", "{}");
    EXPECT_EQ(json::write(*first.find("transactions_imported")), "2") << json::write(first);
    // Syncing by account goes through a different command, yet it recognises what the full sync
    // brought in: 0 imported and 2 skipped.
    const auto second = h.ok(kFeedClerk, "simplefin_sync_account", "[1]");
    EXPECT_EQ(json::write(*second.find("transactions_imported")), "0");
    EXPECT_EQ(json::write(*second.find("transactions_skipped")), "2");
    const auto rows = h.ok(kFeedClerk, "simplefin_get_accounts");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(json::write(*(*rows.array_if())[0].find("mapped_bank_account_id")), "1");
    const std::string shown = json::write(h.ok(kFeedClerk, "get_simplefin_connection"));
    // The stored address contains "u:p@", so finding that text in the reply would mean that the
    // login had been handed out.
    EXPECT_EQ(shown.find("u:p@"), std::string::npos) << shown;
}

// A bridge that accepts and never answers: the waiting client hears the
// time-out after the (lowered) limit and nothing is announced; meanwhile a
// second client is served at once.
TEST_F(SimplefinHandlers, ASilentBridgeTimesOutAndHoldsOnlyItsOwnClient) {
    connect();
    bridge.set_routes({{"GET", "/simplefin/accounts", 200, "{}", "application/json", 120000}});
    // The limit must be short enough for the test yet leave time for the other client's whole
    // request, which has to finish within these 1.5 seconds.
    set_service_wait_limit_for_tests(std::chrono::milliseconds(1500));
    const auto before = latest_notice();
    std::atomic<bool> done{false};
    // The thread writes this value and the test reads it only after join(), which is what makes
    // the plain variable sound; done is atomic because it is read while the thread still runs.
    BoundaryError timed_out;
    std::thread waiting([&] {
        timed_out = h.err(kFeedClerk, "simplefin_sync", "{}");
        done = true;
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the bridge has received the sync's request, so that the first client is really
    // held up there. The done flag and the ten-second bound keep a sync that ends early from
    // hanging the test.
    while (bridge.request_count() == 0 && !done && std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
    const auto other = RemoteHarness::user(area_bit(Area::Banking), kNoAreas, false, "Rita", 7);
    EXPECT_EQ(h.ok(other, "list_bank_accounts").size(), 1u);
    // If serving the other client had waited for the bridge, the first request would have ended by
    // now and done would be true.
    EXPECT_FALSE(done.load()) << "the other client waited for the bridge";
    waiting.join();
    EXPECT_EQ(timed_out.code, "timeout");
    EXPECT_EQ(timed_out.message, "SimpleFIN didn't answer in time. Try again, or from the host machine.");
    // A sync that timed out must not announce a change to the other clients.
    EXPECT_EQ(latest_notice(), before);
}

}  // namespace
}  // namespace qv::boundary
