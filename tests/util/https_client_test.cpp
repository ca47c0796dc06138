#include "util/https_client.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "support/https_stand_in.hpp"

namespace qv {
namespace {

using test::HttpsStandIn;
using test::StandInRoute;

TEST(HttpsClient, SendsMethodHeadersAndBodyAndReadsStatusAndBody) {
    HttpsStandIn server;
    ASSERT_TRUE(server.running());
    server.set_routes({{"POST", "/v1/things", 201, "{\"ok\":true}"}, {"GET", "/plain", 503, "<html>down</html>", "text/html"}});

    util::HttpsRequest post;
    post.method = "POST";
    post.url = server.base() + "/v1/things?x=1";
    post.headers = {{"Authorization", "Bearer sk_test_x"}, {"Content-Type", "application/x-www-form-urlencoded"}};
    post.body = "a=1&b=2";
    auto r = util::https_send(post);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(r->body, "{\"ok\":true}");

    util::HttpsRequest get;
    get.url = server.base() + "/plain";
    auto g = util::https_send(get);
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(g->status, 503);
    EXPECT_EQ(g->body, "<html>down</html>");

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/v1/things?x=1");
    EXPECT_EQ(seen[0].headers["authorization"], "Bearer sk_test_x");
    EXPECT_EQ(seen[0].body, "a=1&b=2");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].body, "");
}

// One deadline over a thread's requests: a slow answer is cut at the time
// left (and marks the scope), and none is sent once it has passed; a fast
// one inside the deadline leaves the scope unmarked.
TEST(HttpsClient, ADeadlineScopeCutsEveryRequestToTheTimeLeft) {
    HttpsStandIn server;
    ASSERT_TRUE(server.running());
    server.set_routes({{"GET", "/slow", 200, "late", "text/plain", 60000}, {"GET", "/fast", 200, "ok", "text/plain"}});
    util::HttpsRequest fast;
    fast.url = server.base() + "/fast";
    {
        util::HttpsDeadlineScope deadline(std::chrono::steady_clock::now() + std::chrono::seconds(20));
        ASSERT_TRUE(util::https_send(fast));
        EXPECT_FALSE(deadline.reached());
    }
    util::HttpsRequest slow;
    slow.url = server.base() + "/slow";
    util::HttpsDeadlineScope deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(util::https_send(slow));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(deadline.reached());
    const auto sent = server.request_count();
    auto after = util::https_send(fast);
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), "Timeout was reached");
    EXPECT_EQ(server.request_count(), sent);
}

TEST(HttpsClient, RefusesAServerOutsideTheTrustedStoreAndTimesOut) {
    HttpsStandIn server;
    ASSERT_TRUE(server.running());
    server.set_routes({{"GET", "/slow", 200, "{}", "application/json", 3000}});
    util::HttpsRequest req;
    req.url = server.base() + "/slow";

    // The system store does not know the test CA: no request reaches the handler.
    util::set_https_test_trust_file(std::nullopt);
    auto untrusted = util::https_send(req);
    EXPECT_FALSE(untrusted);
    EXPECT_EQ(server.request_count(), 0u);

    util::set_https_test_trust_file(server.ca_file().string());
    req.total_timeout_ms = 300;
    auto slow = util::https_send(req);
    ASSERT_FALSE(slow);
    EXPECT_NE(slow.error().find("timed out"), std::string::npos) << slow.error();
}

TEST(HttpsClient, FollowsRedirectsOnlyWithinTheScheme) {
    HttpsStandIn server;
    ASSERT_TRUE(server.running());
    server.set_routes({{"GET", "/moved", 302, "", "text/plain", 0, server.base() + "/here"},
                       {"GET", "/here", 200, "arrived", "text/plain"},
                       {"GET", "/downgrade", 302, "", "text/plain", 0, "http://127.0.0.1:1/here"}});
    util::HttpsRequest req;
    req.url = server.base() + "/moved";
    auto moved = util::https_send(req);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(moved->body, "arrived");
    req.url = server.base() + "/downgrade";
    EXPECT_FALSE(util::https_send(req));
}

TEST(HttpsClient, FormEncodingFollowsTheUrlStandard) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> pairs;
        const char* expected;
    };
    const Case cases[] = {
        {{{"product_data[name]", "Invoice INV-0042"}}, "product_data%5Bname%5D=Invoice+INV-0042"},
        {{{"a", "1"}, {"b", "x&y=z"}}, "a=1&b=x%26y%3Dz"},
        {{{"k", "*-._~ é+/"}}, "k=*-._%7E+%C3%A9%2B%2F"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(util::form_url_encode(c.pairs), c.expected) << c.expected;
}

TEST(HttpsClient, UrlPartsKeepCredentialsAsWritten) {
    auto p = util::parse_url("https://us%40er:p%2Fss@bridge.example.com:8443/simplefin/");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->scheme, "https");
    EXPECT_EQ(p->host, "bridge.example.com");
    EXPECT_EQ(p->user, "us%40er");
    EXPECT_EQ(p->password, "p%2Fss");
    EXPECT_EQ(p->without_credentials, "https://bridge.example.com:8443/simplefin/");
    EXPECT_FALSE(util::parse_url("not a url"));

    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "::1"}) EXPECT_TRUE(util::is_loopback_host(host)) << host;
    for (const char* host : {"128.0.0.1", "127.0.0.1.example.com", "example.com", "10.0.0.1"})
        EXPECT_FALSE(util::is_loopback_host(host)) << host;
}

}  // namespace
}  // namespace qv
