// A write request whose answer is lost on the wire is carried out once: the
// host keeps its answer per sign-in, a repeat of the same id and body gets
// that answer, and a client signing in again can ask what became of it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "boundary/messages.hpp"
#include "json/json.hpp"
#include "net/client/client_connection.hpp"
#include "net/client/client_service.hpp"
#include "net/host/host_session.hpp"
#include "net/host/request_memory.hpp"
#include "support/lan_fixture.hpp"

namespace qv::net {
namespace {

using test::LanFixture;

const std::string kAccount = R"({"account":{"account_number":"6991","name":"Misc","account_type_id":15}})";
const std::string kCreate = R"({"id":900001,"command":"create_account","args":)" + kAccount + "}";
const std::string kAccounts = "SELECT COUNT(*) FROM accounts WHERE account_number = '6991'";

class LanRepeats : public ::testing::Test {
protected:
    LanFixture lan;
    void SetUp() override {
        ASSERT_TRUE(lan.pair().has_value());
        lan.add_user("pat", "Pat Client", {{"books", true, true}});
    }
    std::unique_ptr<TlsStream> hello(const std::string& login = "pat") {
        auto profile = load_host_profile(lan.client_dir());
        EXPECT_TRUE(profile);
        auto raw = lan.raw_connect();
        const boundary::ClientHello h = boundary::HelloGreeting{login, test::kLanPassword, profile->device_token};
        EXPECT_FALSE(boundary::write_frame(*raw, json::write(h)));
        auto g = read_host_greeting(*raw);
        EXPECT_TRUE(g && std::holds_alternative<boundary::WelcomeGreeting>(*g));
        return raw;
    }
    static std::string exchange(TlsStream& raw, const std::string& frame) {
        std::string body;
        EXPECT_FALSE(boundary::write_frame(raw, frame));
        EXPECT_FALSE(boundary::read_frame(raw, body));
        return body;
    }
};

TEST_F(LanRepeats, TheSameRequestTwiceIsCarriedOutOnceAndAnsweredAlike) {
    auto raw = hello();
    const std::string first = exchange(*raw, kCreate);
    EXPECT_TRUE(first.starts_with(R"({"id":900001,"ok":)")) << first;
    EXPECT_EQ(exchange(*raw, kCreate), first);
    EXPECT_EQ(lan.count(kAccounts), 1);
    // The same number for another request does nothing and says so.
    const std::string other = exchange(*raw, R"({"id":900001,"command":"create_account","args":{"account":)"
                                             R"({"account_number":"6992","name":"Other","account_type_id":15}}})");
    EXPECT_TRUE(other.starts_with(R"({"id":900001,"err":{"code":"invalid_request")")) << other;
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM accounts WHERE account_number = '6992'"), 0);
    // Reads are not kept: a list asked twice is read afresh.
    EXPECT_NE(exchange(*raw, R"({"id":900002,"command":"list_accounts","args":null})").find("6991"), std::string::npos);
}

// The connection is cut after the request was sent and before its answer
// was read; the client signs in again and sends it again: one account, the
// first answer, and the host says the request was saved.
TEST_F(LanRepeats, ACutConnectionAfterASaveThenTheRetrySavesNothingTwice) {
    {
        auto raw = hello();
        ASSERT_FALSE(boundary::write_frame(*raw, kCreate));
        ASSERT_TRUE(LanFixture::eventually([&] { return lan.count(kAccounts) == 1; }));
    }  // closed without reading the answer
    ASSERT_TRUE(LanFixture::eventually([&] {
        return lan.count("SELECT COUNT(*) FROM access_log WHERE event = 'signed_out'") >= 1;
    }));
    auto again = hello();
    const std::string asked = exchange(*again, R"({"id":900010,"command":"request_outcomes","args":{"ids":[900001,5]}})");
    EXPECT_EQ(asked, R"({"id":900010,"ok":[{"id":900001,"outcome":"saved"},{"id":5,"outcome":"unknown"}]})");
    const std::string retried = exchange(*again, kCreate);
    EXPECT_TRUE(retried.starts_with(R"({"id":900001,"ok":)")) << retried;
    EXPECT_EQ(lan.count(kAccounts), 1);

    // Another user's sign-in on the same machine knows nothing of it.
    lan.add_user("lee", "Lee Other", {{"books", true, true}});
    auto lee = hello("lee");
    EXPECT_EQ(exchange(*lee, R"({"id":900011,"command":"request_outcomes","args":{"ids":[900001]}})"),
              R"({"id":900011,"ok":[{"id":900001,"outcome":"unknown"}]})");
}

// The host keeps answers for a while after the sign-in's last session ended,
// not for ever.
TEST_F(LanRepeats, AnswersAreForgottenAWhileAfterTheSessionEnded) {
    {
        auto raw = hello();
        ASSERT_FALSE(boundary::write_frame(*raw, kCreate));
        ASSERT_TRUE(LanFixture::eventually([&] { return lan.count(kAccounts) == 1; }));
    }
    ASSERT_TRUE(LanFixture::eventually([&] {
        return lan.count("SELECT COUNT(*) FROM access_log WHERE event = 'signed_out'") >= 1;
    }));
    lan.advance(std::chrono::minutes(16));
    auto again = hello();
    EXPECT_EQ(exchange(*again, R"({"id":900020,"command":"request_outcomes","args":{"ids":[900001]}})"),
              R"({"id":900020,"ok":[{"id":900001,"outcome":"unknown"}]})");
}

// The host drops the connection after the next create_invoice was saved,
// before its answer goes out.
std::atomic<bool> g_drop_next_invoice{false};
bool drop_invoice_answer(std::string_view command) {
    return command == "create_invoice" && g_drop_next_invoice.exchange(false);
}
struct DropHook {
    DropHook() { set_reply_drop_hook_for_tests(&drop_invoice_answer); }
    ~DropHook() { set_reply_drop_hook_for_tests(nullptr); }
};

// Through the program's own client and host: a save whose answer is lost on
// the wire is told as saved once the user signs in again, and the same save
// sent again (Save pressed again) makes no second invoice; the same when the
// host was restarted in between.
TEST_F(LanRepeats, TheClientIsToldALostSaveWasSavedAndItsRetryMakesNoSecondInvoice) {
    DropHook hook;
    lan.add_user("sam", "Sam Sales", {{"sales", true, true}});
    ASSERT_TRUE(lan.sign_in("sam").has_value());
    ASSERT_NE(lan.relay("create_customer", R"({"customer":{"company_name":"Acme","shipping_same_as_billing":true,)"
                                           R"("tax_exempt":false,"is_active":true}})")
                  .find("ok"),
              nullptr);
    const std::string saved_words =
        "Before the connection to the host was lost, your request \u201Ccreate invoice\u201D reached it and was saved "
        "there. Don't enter it again.";
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "host restarted" : "host kept running");
        const std::string invoice =
            R"({"invoice":{"invoice_number":"","customer_id":1,"invoice_date":"2026-03-02","due_date":"2099-04-01",)"
            R"("status":"sent","line_items":[{"description":"Work )" +
            std::string(restart ? "B" : "A") + R"(","quantity":2,"unit_price":60}]}})";
        const std::int64_t before = lan.count("SELECT COUNT(*) FROM invoices");
        g_drop_next_invoice = true;
        const json::Value lost = lan.relay("create_invoice", invoice);
        EXPECT_EQ(LanFixture::err_code(lost), "transport") << json::write(lost);
        EXPECT_EQ(lan.count("SELECT COUNT(*) FROM invoices"), before + 1);  // saved, unanswered
        if (restart) {
            const std::uint16_t port = lan.host->port();
            lan.stop();
            lan.start(port);
        }
        auto again = lan.sign_in("sam");
        ASSERT_TRUE(again.has_value()) << again.error();
        ASSERT_EQ(again->lost_requests.size(), 1u);
        EXPECT_EQ(again->lost_requests[0], saved_words);
        // Save pressed again: the host's first answer, no second invoice.
        const json::Value retried = lan.relay("create_invoice", invoice);
        EXPECT_NE(retried.find("ok"), nullptr) << json::write(retried);
        EXPECT_EQ(lan.count("SELECT COUNT(*) FROM invoices"), before + 1);
        // Told once: the next sign-in has nothing more to say.
        auto third = lan.sign_in("sam");
        ASSERT_TRUE(third.has_value());
        EXPECT_TRUE(third->lost_requests.empty());
    }
    // At most the kept answers of one sign-in are in the company file.
    EXPECT_LE(lan.count("SELECT COUNT(*) FROM qv_side_request_outcomes"),
              static_cast<std::int64_t>(RequestMemory::kKeptPerSignIn));
}

// The host is stopped (as by a kill) at one point of the next create_invoice.
std::atomic<int> g_stop_at{-1};
bool stop_invoice_at(RequestStop point, std::string_view command) {
    if (command != "create_invoice" || static_cast<int>(point) != g_stop_at.load()) return false;
    g_stop_at = -1;
    return true;
}
struct StopHook {
    StopHook() { set_request_stop_hook_for_tests(&stop_invoice_at); }
    ~StopHook() { set_request_stop_hook_for_tests(nullptr); }
};

// A host stopped at each point of a save and started again: the save sent
// again (Save pressed again, the same request) leaves exactly one invoice,
// and what the client is told after signing in again and on the retry is
// true. A save is kept with its request's record or not at all, so none is
// stored twice.
TEST_F(LanRepeats, AHostStoppedAtAnyPointOfASaveStoresItOnceAndSaysSoTruly) {
    StopHook hook;
    lan.add_user("sam", "Sam Sales", {{"sales", true, true}});
    ASSERT_TRUE(lan.sign_in("sam").has_value());
    ASSERT_NE(lan.relay("create_customer", R"({"customer":{"company_name":"Acme","shipping_same_as_billing":true,)"
                                           R"("tax_exempt":false,"is_active":true}})")
                  .find("ok"),
              nullptr);
    const std::string saved_words =
        "Before the connection to the host was lost, your request \u201Ccreate invoice\u201D reached it and was saved "
        "there. Don't enter it again.";
    const std::string unknown_words =
        "The host has no record of your request \u201Ccreate invoice\u201D, sent just before the connection to it "
        "was lost (it may not have arrived, or the host forgot it a while after). Check on the host whether it is "
        "there before entering it again.";
    struct Case {
        const char* name;
        RequestStop point;
        std::int64_t stored_before_retry;  // invoices the stopped save left
        const std::string* told;           // the sentence after signing in again
        const char* retry_code;            // "" when the retry answers ok
    };
    const Case cases[] = {
        {"stopped before the save's commit", RequestStop::BeforeCommit, 0, &unknown_words, ""},
        {"stopped after the commit, before the answer was kept", RequestStop::AfterCommit, 1, &saved_words,
         "business_rule"},
        {"stopped after the answer was kept, before it was sent", RequestStop::AnswerKept, 1, &saved_words, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string invoice =
            R"({"invoice":{"invoice_number":"","customer_id":1,"invoice_date":"2026-03-02","due_date":"2099-04-01",)"
            R"("status":"sent","line_items":[{"description":"Stop )" +
            std::to_string(++n) + R"(","quantity":2,"unit_price":60}]}})";
        const std::int64_t before = lan.count("SELECT COUNT(*) FROM invoices");
        g_stop_at = static_cast<int>(c.point);
        const json::Value lost = lan.relay("create_invoice", invoice);
        EXPECT_EQ(LanFixture::err_code(lost), "transport") << json::write(lost);
        EXPECT_EQ(lan.count("SELECT COUNT(*) FROM invoices"), before + c.stored_before_retry);
        const std::uint16_t port = lan.host->port();
        lan.stop();
        lan.start(port);
        auto again = lan.sign_in("sam");
        ASSERT_TRUE(again.has_value()) << again.error();
        ASSERT_EQ(again->lost_requests.size(), 1u);
        EXPECT_EQ(again->lost_requests[0], *c.told);
        const json::Value retried = lan.relay("create_invoice", invoice);
        EXPECT_EQ(LanFixture::err_code(retried), c.retry_code) << json::write(retried);
        if (*c.retry_code != '\0') {
            EXPECT_EQ(LanFixture::err_message(retried), kSavedUnansweredText);
        }
        EXPECT_EQ(lan.count("SELECT COUNT(*) FROM invoices"), before + 1);
    }
}

// A host started again takes up only the answers of sign-ins whose last one
// came within the time answers are kept; older ones are deleted.
TEST_F(LanRepeats, AHostStartedAgainForgetsAnswersOlderThanTheirTime) {
    lan.exec("INSERT INTO qv_side_request_outcomes VALUES (1, 1, 77, 'create_account\nnull', "
             "'{\"id\":77,\"ok\":1}', 1, CAST(strftime('%s','now') AS INTEGER) - 3600)");
    lan.exec("INSERT INTO qv_side_request_outcomes VALUES (1, 1, 78, 'create_account\nnull', "
             "'{\"id\":78,\"ok\":1}', 1, CAST(strftime('%s','now') AS INTEGER) - 1800)");
    const std::uint16_t port = lan.host->port();
    lan.stop();
    lan.start(port);
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM qv_side_request_outcomes"), 0);
}

// A relayed request gets an id no earlier session of the program used.
TEST_F(LanRepeats, RequestIdsNeverRepeatAcrossSessions) {
    ASSERT_TRUE(lan.sign_in("pat").has_value());
    const auto first = lan.client.connection()->take_request_id_locked();
    ASSERT_TRUE(lan.sign_in("pat").has_value());
    const auto second = lan.client.connection()->take_request_id_locked();
    EXPECT_GT(second, first);
    EXPECT_GT(first, 1u);
}

}  // namespace
}  // namespace qv::net
