// A host process killed (SIGKILL) at each point of a save, and one stopped
// with SIGTERM while eight clients save: the program's own client signs in
// again once the host is back on the same file and sends what was cut off
// again. Every invoice is stored exactly once, and what the client was told
// (the answer, the sentence after signing in again, the retry's answer) is
// true of what the file holds.
//
// QV_LAN_KILLS sets how many aimed kills the first test makes in all, spread
// over the points in turn (default: one at each point, which is the test
// run's share; the long run is QV_LAN_KILLS=200, a few minutes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "net/host/host_session.hpp"
#include "support/lan_fixture.hpp"
#include "support/lan_host_process.hpp"
#include "support/time_bound.hpp"

namespace qv::net {
namespace {

using test::LanFixture;

const std::string kSavedWords =
    "Before the connection to the host was lost, your request \u201Ccreate invoice\u201D reached it and was saved "
    "there. Don't enter it again.";
const std::string kUnknownWords =
    "The host has no record of your request \u201Ccreate invoice\u201D, sent just before the connection to it was "
    "lost (it may not have arrived, or the host forgot it a while after). Check on the host whether it is there "
    "before entering it again.";

std::string invoice_args(const std::string& description) {
    return R"({"invoice":{"invoice_number":"","customer_id":1,"invoice_date":"2026-03-02","due_date":"2099-04-01",)"
           R"("status":"sent","line_items":[{"description":")" +
           description + R"(","quantity":2,"unit_price":60}]}})";
}

std::string stored_count_sql(const std::string& description) {
    return "SELECT COUNT(*) FROM invoices i WHERE EXISTS (SELECT 1 FROM invoice_line_items l WHERE l.invoice_id = "
           "i.id AND l.description = '" +
           description + "')";
}

// One figure of the company file, read on a connection of its own that is
// closed again, so this process holds none open while the host processes
// write the file and are killed.
std::int64_t count_in(const std::filesystem::path& db_path, const std::string& sql) {
    auto c = db::open_configured_connection(db_path.string());
    if (!c) return -1;
    auto n = (*c)->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// The company's books hosted once in this process to pair this machine and
// add the users and a customer; then the host here stops, and the host
// processes of the tests serve the same file on the same port.
class LanKills : public ::testing::Test {
protected:
    LanFixture lan;
    std::uint16_t port = 0;
    std::filesystem::path db_path;

    void SetUp() override {
        ASSERT_TRUE(lan.pair().has_value());
        for (int i = 0; i < 8; ++i)
            lan.add_user("sam" + std::to_string(i), "Sam " + std::to_string(i), {{"sales", true, true}});
        ASSERT_TRUE(lan.sign_in("sam0").has_value());
        ASSERT_NE(lan.relay("create_customer", R"({"customer":{"company_name":"Acme","shipping_same_as_billing":true,)"
                                               R"("tax_exempt":false,"is_active":true}})")
                      .find("ok"),
                  nullptr);
        port = lan.host->port();
        db_path = lan.company_folder() / "company.db";
        lan.stop();
        lan.hand_over_database().reset();
    }
    std::int64_t count(const std::string& sql) const { return count_in(db_path, sql); }

    pid_t start_host(std::optional<RequestStop> kill_at) {
        return start_host(kill_at ? std::optional<std::string>(test::kill_point_name(*kill_at)) : std::nullopt);
    }
    pid_t start_host(std::optional<std::string> mode) {
        const pid_t pid = test::start_host_process(lan.company_folder(), db_path, port, mode);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(test::wait_for_port(port, std::chrono::seconds(20), pid)) << "the host process did not start";
        return pid;
    }
    // SIGTERM: the host drains and its process ends by itself.
    static void stop_host(pid_t pid) {
        ::kill(pid, SIGTERM);
        const auto end = test::wait_for_end(pid);
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.status, test::kHostProcessStopped);
    }
    void sigterm_under_clients(bool long_request);
};

// One kill a point by default (each starts two host processes); as many as
// QV_LAN_KILLS asks, spread over the points in turn.
int kills_wanted(int points) {
    const char* n = std::getenv("QV_LAN_KILLS");
    const int asked = n ? std::atoi(n) : 0;
    return asked > 0 ? asked : points;
}

TEST_F(LanKills, AHostKilledAtEachPointOfASaveStoresItOnceAndTellsTheTruth) {
    struct Point {
        const char* name;
        RequestStop at;
        bool stored;             // the killed save is in the file
        const char* retry_code;  // "" when the retry answers ok
    };
    const Point points[] = {
        {"before the save's transaction", RequestStop::BeforeRun, false, ""},
        {"after the save's rows, before its record", RequestStop::BeforeCommit, false, ""},
        {"after the request's record, before the commit", RequestStop::RecordWritten, false, ""},
        {"after the commit, before the answer was kept", RequestStop::AfterCommit, true, "business_rule"},
        {"after the answer was kept, before the reply", RequestStop::AnswerKept, true, ""},
        {"halfway through writing the reply", RequestStop::ReplyPartlySent, true, ""},
    };
    constexpr int kPoints = static_cast<int>(std::size(points));
    const int kills = kills_wanted(kPoints);
    std::map<std::string, int> killed_at;
    const auto started = std::chrono::steady_clock::now();
    for (int k = 0; k < kills; ++k) {
        const Point& p = points[k % kPoints];
        SCOPED_TRACE(std::string(p.name) + ", kill " + std::to_string(k));
        const std::string description = "Kill " + std::to_string(k);
        const std::string args = invoice_args(description);

        const pid_t doomed = start_host(p.at);
        ASSERT_TRUE(lan.sign_in("sam0").has_value());
        const json::Value cut = lan.relay("create_invoice", args);
        EXPECT_EQ(LanFixture::err_code(cut), "transport") << json::write(cut);
        const auto end = test::wait_for_end(doomed);
        ASSERT_TRUE(end.ended);
        ASSERT_EQ(end.signal, SIGKILL) << "the host was not killed at the point";
        ++killed_at[p.name];
        ASSERT_EQ(count(stored_count_sql(description)), p.stored ? 1 : 0);

        const pid_t host = start_host(std::optional<std::string>());
        auto again = lan.sign_in("sam0");
        ASSERT_TRUE(again.has_value()) << again.error();
        ASSERT_EQ(again->lost_requests.size(), 1u);
        EXPECT_EQ(again->lost_requests[0], p.stored ? kSavedWords : kUnknownWords);
        const json::Value retried = lan.relay("create_invoice", args);  // Save pressed again
        EXPECT_EQ(LanFixture::err_code(retried), p.retry_code) << json::write(retried);
        if (*p.retry_code != '\0') {
            EXPECT_EQ(LanFixture::err_message(retried), kSavedUnansweredText);
        }
        EXPECT_EQ(count(stored_count_sql(description)), 1);
        lan.client.exchange(nullptr);
        stop_host(host);
        if (HasFatalFailure()) return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("lan kills: %d aimed kills in %.1f s;", kills, seconds);
    for (const auto& [name, n] : killed_at) std::printf(" %s: %d;", name.c_str(), n);
    std::printf("\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), kills);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT description FROM invoice_line_items GROUP BY description "
                        "HAVING COUNT(*) > 1)"),
              0);
}

// Eight clients saving as fast as they can while the host is sent SIGTERM
// (with `long_request`, a ninth client's save is under way in a statement
// only an interrupt ends, holding the books, when it comes): the host ends
// by itself within 2 s; every save answered was stored once, every save
// refused as the host closed was not; each client signs in again on the
// host started again, is told truly what became of a save cut off, and
// sends every save not answered as saved again: each is then there once.
void LanKills::sigterm_under_clients(bool long_request) {
    // A host takes eight connections from one address: seven saving beside the long one.
    const int kClients = long_request ? 7 : 8;
    const int all = kClients + (long_request ? 1 : 0);
    auto profile = load_host_profile(lan.client_dir());
    ASSERT_TRUE(profile);
    struct Client {
        test::TempDir dir;
        ClientState state;
        std::vector<std::string> answered;  // descriptions answered ok
        std::string refused;                // answered with the host-closing refusal
        std::string cut;                    // cut off without an answer
        std::string other;                  // anything else (a failure)
    };
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < all; ++i) {
        clients.push_back(std::make_unique<Client>());
        ASSERT_TRUE(save_host_profile(clients.back()->dir.path(), *profile).has_value());
    }
    const std::string slow_name = "Slow Supply Co";
    const std::string slow_args =
        R"({"customer":{"company_name":")" + slow_name + R"(","shipping_same_as_billing":true,)"
        R"("tax_exempt":false,"is_active":true}})";
    const std::string slow_count = "SELECT COUNT(*) FROM customers WHERE company_name = '" + slow_name + "'";

    const pid_t host = start_host(long_request ? std::optional<std::string>("long-customer-save") : std::nullopt);
    for (int i = 0; i < all; ++i) {
        auto s = sign_in_to_host(clients[i]->dir.path(), clients[i]->state, "sam" + std::to_string(i),
                                 test::kLanPassword);
        ASSERT_TRUE(s.has_value()) << s.error();
    }
    std::atomic<int> saves{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            Client& c = *clients[i];
            for (int k = 0;; ++k) {
                const std::string description = "Term " + std::to_string(i) + "-" + std::to_string(k);
                auto r = relay_command(c.state, "create_invoice", *json::parse(invoice_args(description)));
                const json::Value reply = r ? *r : json::Value();
                if (reply.find("ok")) {
                    c.answered.push_back(description);
                    ++saves;
                    continue;
                }
                if (LanFixture::err_message(reply) == kHostClosingText) c.refused = description;
                else if (LanFixture::err_code(reply) == "transport") c.cut = description;
                else c.other = description + ": " + (r ? json::write(*r) : r.error());
                return;
            }
        });
    }
    while (saves.load() < 4 * kClients) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (long_request) {
        threads.emplace_back([&, at = clients[kClients].get()] {
            Client& slow = *at;
            auto r = relay_command(slow.state, "create_customer", *json::parse(slow_args));
            const json::Value reply = r ? *r : json::Value();
            if (LanFixture::err_code(reply) == "transport") slow.cut = slow_name;
            else slow.other = "the long save was answered: " + (r ? json::write(*r) : r.error());
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(host, SIGTERM);
    const auto end = test::wait_for_end(host);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    for (auto& t : threads) t.join();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, test::kHostProcessStopped) << "signal " << end.signal;
    EXPECT_LT(took, test::kStopEndSeconds) << "the host took " << took << " s to end after the stop signal";
    if (long_request) {
        EXPECT_EQ(count(slow_count), 0) << "the save cut off was kept";
    }

    int refused = 0, cut = 0;
    for (auto& c : clients) {
        EXPECT_EQ(c->other, "");
        for (const auto& d : c->answered) EXPECT_EQ(count(stored_count_sql(d)), 1) << d;
        if (!c->refused.empty()) {
            ++refused;
            EXPECT_EQ(count(stored_count_sql(c->refused)), 0) << c->refused;
        }
        if (!c->cut.empty()) ++cut;
    }
    std::printf("lan sigterm: %d saves answered, %d refused as the host closed, %d cut off; ended in %.2f s\n",
                saves.load(), refused, cut, took);

    const pid_t again = start_host(std::optional<std::string>());
    int cut_stored = 0;
    for (int i = 0; i < all; ++i) {
        Client& c = *clients[i];
        SCOPED_TRACE("client " + std::to_string(i));
        auto s = sign_in_to_host(c.dir.path(), c.state, "sam" + std::to_string(i), test::kLanPassword);
        ASSERT_TRUE(s.has_value()) << s.error();
        const bool is_slow = long_request && i == kClients;
        if (!c.cut.empty()) {
            const bool stored = count(is_slow ? slow_count : stored_count_sql(c.cut)) == 1;
            cut_stored += stored ? 1 : 0;
            // A request cut before any of it left (the host had closed the
            // connection already) is no lost request: it was never stored.
            ASSERT_LE(s->lost_requests.size(), 1u);
            if (s->lost_requests.empty()) {
                EXPECT_FALSE(stored) << "a stored save the client is not told of";
            } else {
                if (is_slow) {
                    EXPECT_FALSE(stored) << "the long save cut off was kept";
                    EXPECT_TRUE(s->lost_requests[0].starts_with(
                        "The host has no record of your request \u201Ccreate customer\u201D"))
                        << s->lost_requests[0];
                } else {
                    EXPECT_EQ(s->lost_requests[0], stored ? kSavedWords : kUnknownWords);
                }
            }
        } else {
            EXPECT_TRUE(s->lost_requests.empty());
        }
        if (is_slow) {
            if (!c.cut.empty()) {
                auto r = relay_command(c.state, "create_customer", *json::parse(slow_args));
                ASSERT_TRUE(r.has_value()) << r.error();
                EXPECT_TRUE(r->find("ok")) << json::write(*r);
                EXPECT_EQ(count(slow_count), 1);
            }
            c.state.exchange(nullptr);
            continue;
        }
        for (const std::string* d : {&c.refused, &c.cut}) {
            if (d->empty()) continue;
            auto r = relay_command(c.state, "create_invoice", *json::parse(invoice_args(*d)));
            ASSERT_TRUE(r.has_value()) << r.error();
            EXPECT_TRUE(r->find("ok") || LanFixture::err_message(*r) == kSavedUnansweredText) << json::write(*r);
            EXPECT_EQ(count(stored_count_sql(*d)), 1) << *d;
        }
        c.state.exchange(nullptr);
    }
    stop_host(again);
    std::printf("lan sigterm: %d of the saves cut off were stored before the cut; each sent again\n", cut_stored);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT description FROM invoice_line_items GROUP BY description "
                        "HAVING COUNT(*) > 1)"),
              0);
}

TEST_F(LanKills, ASigtermUnderEightClientsLosesNoAnsweredSaveAndStoresNoneTwice) { sigterm_under_clients(false); }

// The stop's 2 s hold though a LAN request under way would run for minutes:
// it is cut short and rolls back, its client told the host has no record.
TEST_F(LanKills, ASigtermWithALongRequestUnderWayEndsWithinTwoSeconds) { sigterm_under_clients(true); }

}  // namespace
}  // namespace qv::net
