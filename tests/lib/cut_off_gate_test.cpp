// A computer working in a company hosted on the LAN whose host stops
// answering mid-session: its own books are neither shown nor changed in the
// host's place. Company commands, run here or relayed, are refused in words
// that say what happened and what the person can do, nothing is written into
// the local file, and a sign-in or a disconnect ends it.
#include "lib/cut_off_gate.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "lib/command_table.hpp"
#include "net/link_words.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "support/lan_fixture.hpp"

namespace qv::lib {
namespace {

using test::LanFixture;

constexpr const char* kCustomerList = R"({"filter":{}})";
constexpr const char* kNewCustomer = R"({"customer":{"company_name":"Wrong File Traders"}})";

struct CutOffClient {
    LanFixture lan;
    test::CompanyDb local;  // this computer's own books
    AppState state;

    CutOffClient() {
        state.database = local.shared();
        state.data_root.path = lan.client_dir();
        EXPECT_TRUE(lan.pair().has_value());
        lan.add_user("pat", "Pat Client", {{"sales", true, true}});
        local.exec("INSERT INTO customers (customer_number, company_name) VALUES ('C-1', 'Own Books Co')");
    }
    CommandReply call(std::string_view name, const std::string& args = "{}") {
        return test::dispatch_and_wait(state, name, args);
    }
    CommandReply relay(const std::string& command, const std::string& args) {
        return call("remote_invoke", R"({"command":")" + command + R"(","args":)" + args + "}");
    }
    CommandReply sign_in() { return call("client_sign_in", R"({"login":"pat","password":")" + std::string(test::kLanPassword) + R"("})"); }
    std::int64_t local_count(const std::string& sql) {
        auto g = db::lock_connection(local.db());
        auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
        return n ? *n : -1;
    }
    // Every row of the local file a create could leave, in one figure.
    std::string local_rows() {
        return std::to_string(local_count("SELECT COUNT(*) FROM customers")) + "/" +
               std::to_string(local_count("SELECT COUNT(*) FROM audit_log")) + "/" +
               std::to_string(local_count("SELECT total_changes()"));
    }
};

TEST(CutOffGate, AHostStoppedMidSessionRefusesEveryCompanyCommandInWordsAndWritesNothingLocally) {
    CutOffClient c;
    ASSERT_TRUE(c.sign_in().ok);
    const CommandReply listed = c.relay("list_customers", "{}");
    ASSERT_TRUE(listed.ok) << listed.body;
    EXPECT_EQ(listed.body.rfind(R"({"ok":)", 0), 0u) << listed.body;

    const auto port = c.lan.host->port();
    c.lan.stop();
    const CommandReply lost = c.relay("list_customers", "{}");
    ASSERT_TRUE(lost.ok) << lost.body;  // the relay answers the host's loss as its outcome
    EXPECT_NE(lost.body.find(R"("code":"transport")"), std::string::npos) << lost.body;

    const std::string words = net::cut_off_words(net::still_lost_words(net::LinkFault::Ended));
    EXPECT_TRUE(words.starts_with("The host stopped answering: the connection to it was lost.")) << words;
    for (const char* says : {"sign in to the host again from the company menu",
                             "this computer's own books stay closed",
                             "choose \u201COpen this computer's company\u201D on the red banner"}) {
        EXPECT_NE(words.find(says), std::string::npos) << says;
    }
    EXPECT_EQ(words.find("try again"), std::string::npos);

    const std::string before = c.local_rows();
    struct Case {
        const char* what;
        const char* command;
        std::string args;
    };
    const Case cases[] = {
        {"a list read here", "get_customers", kCustomerList},
        {"a create here", "create_customer", kNewCustomer},
        {"a report here", "get_profit_loss", R"({"startDate":"2026-01-01","endDate":"2026-12-31"})"},
        {"the company's settings here", "get_company_settings", "{}"},
        {"a list read relayed", "remote_invoke", R"({"command":"list_customers","args":{}})"},
        {"a create relayed", "remote_invoke", std::string(R"({"command":"create_customer","args":)") + kNewCustomer + "}"},
    };
    for (const Case& k : cases) {
        const CommandReply r = c.call(k.command, k.args);
        EXPECT_FALSE(r.ok) << k.what;
        EXPECT_EQ(r.body, words) << k.what;
    }
    EXPECT_EQ(c.local_rows(), before);

    // What reaching the host again needs still runs.
    for (const char* open : {"client_status", "client_profile", "get_auth_status"}) {
        EXPECT_TRUE(c.call(open).ok) << open << ": " << c.call(open).body;
    }
    // The status says so, with the words the session ended with, so a window started again (a page
    // reload) shows the same banner and refusals.
    const auto status = json::parse(c.call("client_status").body);
    ASSERT_TRUE(status);
    EXPECT_EQ(json::write(*status->find("connected")), "false");
    EXPECT_EQ(json::write(*status->find("cut_off")), "true");
    ASSERT_TRUE(status->find("cut_off_words") != nullptr && status->find("cut_off_words")->string_if() != nullptr);
    EXPECT_TRUE(words.find(*status->find("cut_off_words")->string_if()) != std::string::npos)
        << *status->find("cut_off_words")->string_if();
    ASSERT_TRUE(status->find("address") != nullptr && status->find("address")->string_if() != nullptr);
    EXPECT_TRUE(status->find("address")->string_if()->ends_with(":" + std::to_string(port)))
        << *status->find("address")->string_if();

    // The host back: a sign-in ends it, and the host's books are reached again.
    c.lan.start(port);
    ASSERT_TRUE(c.sign_in().ok);
    const CommandReply back = c.relay("create_customer", kNewCustomer);
    EXPECT_NE(back.body.find(R"("ok":)"), std::string::npos) << back.body;
    EXPECT_EQ(c.lan.count("SELECT COUNT(*) FROM customers WHERE company_name = 'Wrong File Traders'"), 1);
    EXPECT_EQ(c.local_count("SELECT COUNT(*) FROM customers WHERE company_name = 'Wrong File Traders'"), 0);
}

// Cut off, the person opens this computer's own company on purpose (a
// disconnect): its commands run on it again.
TEST(CutOffGate, ADisconnectOpensThisComputersOwnBooksOnPurpose) {
    CutOffClient c;
    ASSERT_TRUE(c.sign_in().ok);
    c.lan.stop();
    ASSERT_TRUE(c.relay("list_customers", "{}").ok);
    EXPECT_FALSE(c.call("get_customers", kCustomerList).ok);

    ASSERT_TRUE(c.call("client_disconnect").ok);
    EXPECT_EQ(c.call("client_status").body,
              R"({"connected":false,"display_name":null,"address":null,"cut_off":false,"cut_off_words":null})");
    const CommandReply listed = c.call("get_customers", kCustomerList);
    ASSERT_TRUE(listed.ok) << listed.body;
    EXPECT_NE(listed.body.find("Own Books Co"), std::string::npos) << listed.body;
    EXPECT_TRUE(c.call("create_customer", kNewCustomer).ok);
    EXPECT_EQ(c.local_count("SELECT COUNT(*) FROM customers WHERE company_name = 'Wrong File Traders'"), 1);
    // Never connected: nothing is refused either.
    AppState fresh;
    fresh.database = c.local.shared();
    EXPECT_EQ(cut_off_gate_refusal(fresh, "get_customers"), std::nullopt);
}

TEST(CutOffGate, OnlyTheClientPasswordFileAndUpdateCommandsRunWhileCutOff) {
    for (const char* open : {"client_sign_in", "client_disconnect", "remote_invoke", "unlock_app", "print_view",
                             "write_file_bytes", "read_file_base64", "check_for_update"}) {
        EXPECT_TRUE(runs_while_cut_off(open)) << open;
    }
    for (const char* closed : {"get_customers", "create_invoice", "get_company_settings", "update_company_settings",
                               "switch_company", "rebuild_database", "start_hosting", "delete_company", ""}) {
        EXPECT_FALSE(runs_while_cut_off(closed)) << closed;
    }
    // Each of the 28 names that run is one of the program's commands.
    std::size_t open = 0;
    for (const auto& spec : command_table()) {
        if (runs_while_cut_off(spec.name)) ++open;
    }
    EXPECT_EQ(open, 28u);
}

}  // namespace
}  // namespace qv::lib
