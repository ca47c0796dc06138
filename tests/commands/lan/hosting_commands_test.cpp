// The hosting, administration and client commands through the dispatch.
#include <gtest/gtest.h>

#include <regex>

#include "boundary/news_log.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/lock_gate.hpp"
#include "net/host/host_session.hpp"
#include "net/host/lan_host.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv {
namespace {

// Each test gets the company database of the base fixture plus two temporary directories of its
// own. A host started by a test lives in state.host until teardown takes it out, while both
// directories, being members, still exist.
class HostingCommandsTest : public test::CompanyCommandsTest {
protected:
    void SetUp() override {
        test::CompanyCommandsTest::SetUp();
        // The commands read their directories from state, so both paths are set before a test
        // makes its first call.
        state.active_dir.path = folder.path();
        state.data_root.path = root.path();
    }
    void TearDown() override {
        // The exchange empties the slot and hands back what was in it, so a test that never
        // hosted, or stopped hosting itself, gets null and skips the wait. The five-second limit
        // turns a host that won't stop into a failed test rather than a hung run.
        if (auto h = state.host.exchange(nullptr)) {
            EXPECT_TRUE(h->stop_and_wait(std::chrono::seconds(5)));
        }
    }
    // A refusal is recorded with EXPECT and the body still returned, because an ASSERT can't be
    // used in a function that returns a value. The caller's own comparison therefore runs as well
    // and shows the refusal text.
    std::string ok(std::string_view name, std::string_view args = "{}") {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    // The body of a refused call is the wording the user sees, so callers compare it whole.
    std::string refused(std::string_view name, std::string_view args = "{}") {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    test::TempDir folder;
    test::TempDir root;
};

// The host machine's own screens read the notices LAN users' changes and
// edits leave, all of them, from the number they last saw; the answer names
// the window's own tag, which its own commands' notices carry.
TEST_F(HostingCommandsTest, HostedCatchUpGivesThisMachineEveryNoticeAfterTheOneSeen) {
    EXPECT_EQ(ok("hosted_catch_up", R"({"seen":0})"), R"({"notices":[],"origin":"host","seen":0,"start_over":false})");
    auto& log = boundary::news_log(*state.database);
    // The log numbers the notices itself: this one becomes 1 and the row change below becomes 2,
    // whatever number is passed in here.
    log.push(boundary::Notice{0, boundary::NoticeKind::RecordBusy, "customers", 7, std::string("Bob")});
    boundary::announce_row_change(log, "payroll_runs", 3);  // every table's, whatever a LAN user's grant
    // Only notices above the number seen come back, so Bob's notice 1 is left out. In the answer
    // id 3 is the payroll run's row and seq 2 is the notice's place in the log.
    EXPECT_EQ(ok("hosted_catch_up", R"({"seen":1})"),
              R"({"notices":[{"id":3,"kind":"row_changed","seq":2,"table":"payroll_runs"}],"origin":"host","seen":2,"start_over":false})");
    const std::string all = ok("hosted_catch_up", R"({"seen":0})");
    EXPECT_NE(all.find(R"("holder":"Bob")"), std::string::npos) << all;
    // A number beyond the latest (the books were opened again): start over.
    EXPECT_EQ(ok("hosted_catch_up", R"({"seen":9})"), R"({"notices":[],"origin":"host","seen":2,"start_over":true})");
}

TEST_F(HostingCommandsTest, StartStatusPairingAndStop) {
    EXPECT_EQ(ok("hosting_status"),
              R"({"hosting":false,"port":null,"address":null,"fingerprint":null,"tailscale_address":null})");
    // Beginning to pair needs a running host, but cancelling is accepted at any time, even with no
    // pairing under way.
    EXPECT_EQ(refused("begin_pairing"), "Start hosting before pairing a device.");
    EXPECT_EQ(ok("cancel_pairing"), "null");
    // A port has 16 bits, so 65535 is the highest and 70000 must be refused. Port 0 below leaves
    // the choice to the system, which is why only the start of that reply is compared.
    EXPECT_FALSE(call("start_hosting", R"({"port":70000})").ok);
    const std::string started = ok("start_hosting", R"({"port":0})");
    EXPECT_TRUE(started.starts_with(R"({"hosting":true,"port":)")) << started;
    EXPECT_NE(started.find(R"("fingerprint":")"), std::string::npos);
    // Hosting already: the status unchanged, whatever port is asked for.
    EXPECT_EQ(ok("start_hosting", R"({"port":1})"), ok("hosting_status"));
    const std::string code = ok("begin_pairing");
    // The reply is a JSON string, so the quotes belong to the pattern, and regex_match accepts
    // nothing before or after them: "123 456 789" passes, "123456789" does not.
    EXPECT_TRUE(std::regex_match(code, std::regex(R"("[0-9]{3} [0-9]{3} [0-9]{3}")"))) << code;
    EXPECT_EQ(ok("cancel_pairing"), "null");
    EXPECT_EQ(ok("stop_hosting"),
              R"({"hosting":false,"port":null,"address":null,"fingerprint":null,"tailscale_address":null})");
    // A second stop is no error and answers with the plain status. C++ may run these two calls in
    // either order, which is harmless because neither changes anything by now.
    EXPECT_EQ(ok("stop_hosting"), ok("hosting_status"));
}

TEST_F(HostingCommandsTest, DevicesAccessLogAndUsers) {
    EXPECT_EQ(ok("list_paired_devices"), "[]");
    {
        // The inner braces release the connection guard before the next command, which needs the
        // same database.
        auto g = db::lock_connection(company.db());
        ASSERT_TRUE(g->exec_batch("INSERT INTO paired_devices (device_name, token_hash) VALUES ('A', 'h1'), ('B', 'h2')"));
    }
    const std::string devices = ok("list_paired_devices");
    // The newest device comes first, so B with id 2 leads although A was inserted before it. The
    // comparison stops at created_at because its value changes from run to run.
    EXPECT_TRUE(devices.starts_with(R"([{"id":2,"device_name":"B","revoked":false,"created_at":")")) << devices;
    // Names are trimmed before they are checked: three spaces count as no name, and "  Till  "
    // further down is stored as "Till".
    EXPECT_EQ(refused("rename_device", R"({"id":1,"name":"   "})"), "A device needs a name.");
    EXPECT_EQ(refused("rename_device", R"({"id":99,"name":"X"})"), "That device is not in the list.");
    EXPECT_EQ(refused("revoke_device", R"({"id":99})"), "That device is not in the list.");
    EXPECT_EQ(ok("rename_device", R"({"id":1,"name":"  Till  "})"), "null");
    EXPECT_EQ(ok("revoke_device", R"({"id":1})"), "null");
    // A revoked device stays in the list, marked as revoked, under its new name.
    EXPECT_NE(ok("list_paired_devices").find(R"({"id":1,"device_name":"Till","revoked":true)"), std::string::npos);

    {
        auto g = db::lock_connection(company.db());
        // These 519 rows and the one written below make 520, more than the cap of 500. With fewer
        // rows a missing cap could go unnoticed, since the list would simply run out.
        ASSERT_TRUE(g->exec_batch("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 519) "
                                  "INSERT INTO access_log (event, login, address) SELECT 'signed_in', 'pat', "
                                  "'127.0.0.1' FROM n"));
    }
    net::write_access_log(company.db(), "signed_in", "pat", std::nullopt, std::nullopt, "127.0.0.1", std::nullopt);
    struct LimitCase {
        const char* args;
        std::size_t rows;
    };
    // Limits are clamped to 1 through 500 rather than refused: 0 and -5 give 1 row, 501 and 10000
    // give 500. A null or absent limit means 50.
    for (const LimitCase& c : {LimitCase{R"({"limit":0})", 1}, {R"({"limit":-5})", 1}, {R"({"limit":1})", 1},
                               {R"({"limit":500})", 500}, {R"({"limit":501})", 500}, {R"({"limit":10000})", 500},
                               {R"({"limit":null})", 50}, {"{}", 50}}) {
        auto v = json::parse(ok("list_access_log", c.args));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->size(), c.rows) << c.args;
    }

    // The reply is the new user's id as bare JSON, so it can be spliced into the later arguments
    // as it is. The password has exactly 8 characters, the shortest allowed; the change below
    // tries 7.
    const std::string id = ok("create_company_user", R"({"login":"pat","displayName":"Pat","password":"12345678",)"
                                                     R"("isAdmin":false,"grants":[{"area":"books","can_read":true,"can_write":false}]})");
    EXPECT_EQ(refused("change_company_user_password", R"({"userId":)" + id + R"(,"newPassword":"1234567"})"),
              "Validation error: The password must be at least 8 characters.");
    EXPECT_EQ(ok("set_company_user_active", R"({"userId":)" + id + R"(,"isActive":false})"), "null");
    EXPECT_NE(ok("list_company_users").find(R"("login":"pat","display_name":"Pat","is_admin":false,"is_active":false)"),
              std::string::npos);
}

TEST_F(HostingCommandsTest, ALockedProgramNeitherHostsNorRelays) {
    ASSERT_TRUE(call("enable_app_password", R"({"password":"open sesame"})").ok);
    ASSERT_TRUE(call("lock_app").ok);
    // Several of these would fail on an unlocked program too, for want of a host or a connection,
    // but with other words. Getting kLockedText from each shows that the lock is checked before
    // the command's own conditions.
    for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
             {"start_hosting", R"({"port":0})"},
             {"begin_pairing", "{}"},
             {"create_company_user", R"({"login":"a","displayName":"A","password":"12345678","isAdmin":false,"grants":[]})"},
             {"client_pair", R"({"address":"127.0.0.1:1","code":"1","deviceName":"x"})"},
             {"remote_invoke", R"({"command":"list_accounts","args":null})"}}) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_EQ(r.body, lib::kLockedText) << name;
    }
    EXPECT_FALSE(state.host.running());
}

TEST_F(HostingCommandsTest, ClientCommandsWithoutAHost) {
    EXPECT_EQ(ok("client_status"),
              R"({"connected":false,"display_name":null,"address":null,"cut_off":false,"cut_off_words":null})");
    EXPECT_EQ(ok("client_profile"), "null");
    // The two refusals name different next steps: a relayed command asks for a sign-in, and a
    // sign-in on an unpaired machine asks for pairing.
    EXPECT_EQ(refused("remote_invoke", R"({"command":"list_accounts","args":null})"),
              "Not connected to a host. Sign in first.");
    EXPECT_EQ(refused("client_sign_in", R"({"login":"a","password":"b"})"),
              "This machine is not paired with a host yet. Pair it first.");
    // Disconnecting and forgetting succeed with nothing to undo, so a caller needn't check the
    // state first.
    EXPECT_EQ(ok("client_disconnect"), "null");
    EXPECT_EQ(ok("client_forget"), "null");
}

}  // namespace
}  // namespace qv
