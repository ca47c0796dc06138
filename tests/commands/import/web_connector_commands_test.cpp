#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "repositories/rows/row_read.hpp"
#include "services/import/qbwc_due.hpp"
#include "support/dispatch_call.hpp"
#include "support/qbwc_stand_in.hpp"

namespace qv::commands {
namespace {

using test::QbwcStandIn;

class WebConnectorCommands : public test::CompanyCommandsTest {
protected:
    // Passing an empty user drops the UserName element altogether, which is how the refusal below
    // is provoked. The values go in without XML escaping, so a url must not contain an ampersand
    // or angle bracket.
    std::string qwc(const std::string& url, const std::string& user = "<UserName>books</UserName>") {
        return "<QBWCXML><AppName>Shop</AppName><AppURL>" + url + "</AppURL>" + user + "</QBWCXML>";
    }
    // Escapes quotes and backslashes only: a"b becomes "a\"b". Control characters pass through
    // unchanged, so the text must be a single line.
    static std::string quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
};

TEST_F(WebConnectorCommands, ManageConnectionsWithoutShowingThePassword) {
    auto read = call("read_qwc_file", "{\"content\":" + quoted(qwc("https://shop.example/q", "")) + "}");
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.body, "Validation error: The .qwc file gives no UserName.");

    // Elements the file leaves out come back as null, not as missing keys.
    auto shown = call("read_qwc_file", "{\"content\":" + quoted(qwc("https://shop.example/q")) + "}");
    ASSERT_TRUE(shown.ok) << shown.body;
    EXPECT_EQ(shown.body,
              "{\"app_name\":\"Shop\",\"app_id\":null,\"app_url\":\"https://shop.example/q\",\"app_description\":null,"
              "\"app_support\":null,\"username\":\"books\",\"owner_id\":null,\"file_id\":null,\"qb_type\":null,"
              "\"run_every_minutes\":null}");

    // The password is sent beside the file content. The reply only says that there is one, through
    // has_password.
    auto added = call("add_qbwc_connection",
                      "{\"content\":" + quoted(qwc("https://shop.example/q")) + ",\"password\":\"s3cret-word\"}");
    ASSERT_TRUE(added.ok) << added.body;
    EXPECT_NE(added.body.find("\"has_password\":true,\"run_every_minutes\":null,\"is_active\":true"),
              std::string::npos);
    // Id 1 is the connection just added, the first in this company.
    auto updated = call("update_qbwc_connection",
                        "{\"id\":1,\"password\":null,\"runEveryMinutes\":15,\"isActive\":false}");
    ASSERT_TRUE(updated.ok) << updated.body;
    EXPECT_NE(updated.body.find("\"run_every_minutes\":15,\"is_active\":false"), std::string::npos);
    // Zero is below the smallest interval of one minute. Having no interval is expressed as null,
    // as in the reply to the add.
    auto zero = call("update_qbwc_connection", "{\"id\":1,\"password\":\"x\",\"runEveryMinutes\":0,\"isActive\":true}");
    EXPECT_FALSE(zero.ok);
    EXPECT_EQ(zero.body, "Validation error: Sync every 1 minute or more, or leave it blank.");
    auto list = call("list_qbwc_connections");
    ASSERT_TRUE(list.ok);
    // Checks the add, update and list replies, since each of them describes the connection.
    for (const auto& body : {added.body, updated.body, list.body})
        EXPECT_EQ(body.find("s3cret-word"), std::string::npos) << body;

    auto missing = call("run_qbwc_connection", "{\"id\":999}");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.body, "Not found: Web Connector connection 999 not found");
    // The first delete removes it; then it, like an id never used, is not found.
    const std::pair<const char*, const char*> deletes[] = {
        {"1", "null"},
        {"1", "Not found: Web Connector connection 1 not found"},
        {"999", "Not found: Web Connector connection 999 not found"},
    };
    for (const auto& [id, answer] : deletes)
        EXPECT_EQ(call("delete_qbwc_connection", std::string("{\"id\":") + id + "}").body, answer) << id;
}

TEST_F(WebConnectorCommands, OnlyDueConnectionsAreSynced) {
    // Rows 1 to 5 each miss one condition, named in app_name, and are otherwise fit to run. Row 5
    // has waited 14 of its 15 minutes; row 6 has waited the full 15, so the limit itself counts as
    // due. Row 7 has no last run and is due at once. Time passing during the test can't upset
    // this: row 6 only gets older and row 5 has about a minute to spare.
    company.exec(
        "INSERT INTO qbwc_connections (id, app_name, app_url, username, password, run_every_minutes, is_active, "
        "last_run_at) VALUES "
        "(1, 'off', 'https://x/', 'u', 'p', 15, 0, NULL),"
        "(2, 'no interval', 'https://x/', 'u', 'p', NULL, 1, NULL),"
        "(3, 'null password', 'https://x/', 'u', NULL, 15, 1, NULL),"
        "(4, 'empty password', 'https://x/', 'u', '', 15, 1, NULL),"
        "(5, '14 of 15 minutes', 'https://x/', 'u', 'p', 15, 1, datetime('now', '-14 minutes')),"
        "(6, '15 of 15 minutes', 'https://x/', 'u', 'p', 15, 1, datetime('now', '-15 minutes')),"
        "(7, 'never run', 'https://x/', 'u', 'p', 15, 1, NULL)");
    auto due = imports::list_due_qbwc_connections(company.db());
    ASSERT_TRUE(due);
    // Sorting keeps the check independent of the order in which the service lists them.
    std::sort(due->begin(), due->end());
    EXPECT_EQ(*due, (std::vector<std::int64_t>{6, 7}));
}

TEST_F(WebConnectorCommands, DueRunTouchesNothingWhenNothingIsDueAndRecordsWhatRan) {
    QbwcStandIn server({{"authenticate", 200, QbwcStandIn::strings_result({"T", "none"})}});
    // A last run of now with a 15-minute interval means not due. is_active is left to the column's
    // default, which must count as active for the later run to happen.
    company.exec("INSERT INTO qbwc_connections (id, app_name, app_url, username, password, run_every_minutes, "
                 "last_run_at) VALUES (5, 'Shop', '" + server.url() + "', 'u', 'p', 15, datetime('now'))");
    auto idle = call("run_due_qbwc_connections");
    ASSERT_TRUE(idle.ok) << idle.body;
    EXPECT_EQ(idle.body, "[]");
    // An idle pass must not contact the server at all, not even to ask its version.
    EXPECT_TRUE(server.requests().empty());

    // Clearing the last run makes the connection due without waiting for the interval.
    company.exec("UPDATE qbwc_connections SET last_run_at = NULL");
    auto ran = call("run_due_qbwc_connections");
    ASSERT_TRUE(ran.ok) << ran.body;
    // The reply is a list of pairs, each a connection id followed by the result of its run.
    EXPECT_EQ(ran.body, "[[5,{\"status\":\"nothing\",\"message\":\"Nothing to bring in.\",\"outcomes\":[]}]]");
    // Running by id doesn't wait for the interval: it syncs again straight after the due run, and
    // its reply is the bare result without the id.
    auto now = call("run_qbwc_connection", "{\"id\":5}");
    ASSERT_TRUE(now.ok) << now.body;
    EXPECT_EQ(now.body, "{\"status\":\"nothing\",\"message\":\"Nothing to bring in.\",\"outcomes\":[]}");
    auto list = call("list_qbwc_connections");
    EXPECT_NE(list.body.find("\"last_status\":\"nothing\",\"last_message\":\"Nothing to bring in.\""),
              std::string::npos);
    EXPECT_EQ(server.methods().size(), 6u);  // clientVersion, authenticate, closeConnection, twice
}

}  // namespace
}  // namespace qv::commands
