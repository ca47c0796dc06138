/*
 * Checks the path from the text of a .qwc file to a stored Web Connector connection. The first
 * tests parse XML put together by small helpers and compare fields, schedules and whole refusal
 * messages, and one test runs the address rule on its own. The fixture tests then store such files
 * in a company database, change the schedule, and list, load and remove rows. They look at the
 * returned connection and, by a direct query, at the password column, because the connection
 * itself says only whether there is a password.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "services/crypto/session_key.hpp"
#include "services/import/qbwc_connections.hpp"
#include "repositories/rows/row_read.hpp"
#include "support/company_db.hpp"

namespace qv::imports {
namespace {

// The root name is a parameter so that a test can spell it in another case or get it wrong.
std::string qwc_text(const std::string& inner, const std::string& root = "QBWCXML") {
    return "<?xml version=\"1.0\"?><" + root + ">" + inner + "</" + root + ">";
}

// AddingTwiceRefreshesOneRow edits a copy by searching for "Shop Sync" and ">15<". Both must stay
// in this text, since replace throws when find gives npos.
const std::string kQwcBody =
    "<AppName>Shop Sync</AppName><AppID>shop</AppID><AppURL>https://shop.example/qbwc</AppURL>"
    "<AppDescription>Orders</AppDescription><AppSupport>https://shop.example/help</AppSupport>"
    "<UserName>books</UserName><OwnerID>{1}</OwnerID><FileID>{2}</FileID><QBType>QBFS</QBType>"
    "<Scheduler><RunEveryNMinutes>15</RunEveryNMinutes></Scheduler>";

// If the file parses after all, the empty string makes the caller's comparison fail too, and
// error() is never called on a success.
std::string qwc_error(const std::string& text) {
    auto r = parse_qwc_file(text);
    EXPECT_FALSE(r) << text;
    return r ? std::string() : format_app_error(r.error());
}

TEST(QwcFile, ReadsFieldsAndRefusesWhatIsNoQwcFile) {
    // A UTF-8 byte order mark before the declaration and a root element in lower case are both
    // accepted.
    auto f = parse_qwc_file("\xEF\xBB\xBF" + qwc_text(kQwcBody, "qbwcxml"));
    ASSERT_TRUE(f) << format_app_error(f.error());
    EXPECT_EQ(json::write(*f),
              "{\"app_name\":\"Shop Sync\",\"app_id\":\"shop\",\"app_url\":\"https://shop.example/qbwc\","
              "\"app_description\":\"Orders\",\"app_support\":\"https://shop.example/help\",\"username\":\"books\","
              "\"owner_id\":\"{1}\",\"file_id\":\"{2}\",\"qb_type\":\"QBFS\",\"run_every_minutes\":15}");

    // The address and the user name are enough. A missing name gets a default, while a missing
    // schedule stays without a value instead of becoming 0.
    auto bare = parse_qwc_file(qwc_text("<AppURL>https://x/</AppURL><UserName>u</UserName>"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->app_name, "Web Connector app");
    EXPECT_EQ(bare->run_every_minutes, std::nullopt);

    // The root name is compared whole, so a longer name that begins with QBWCXML doesn't pass.
    EXPECT_EQ(qwc_error(qwc_text(kQwcBody, "QBWCXMLX")),
              "Validation error: This isn't a .qwc file (it should start with <QBWCXML>).");
    EXPECT_EQ(qwc_error(qwc_text("<AppURL>   </AppURL><UserName>u</UserName>")),
              "Validation error: The .qwc file gives no AppURL \u2014 the address to connect to.");
    EXPECT_EQ(qwc_error(qwc_text("<AppURL>https://x/</AppURL>")), "Validation error: The .qwc file gives no UserName.");
    EXPECT_EQ(qwc_error("<QBWCXML>"),
              "Validation error: This isn't a readable .qwc file: The XML ended before all its elements were closed.");
    EXPECT_EQ(qwc_error(qwc_text("<AppURL>ftp://x</AppURL><UserName>u</UserName>")),
              "Validation error: ftp://x isn't a web address.");
}

TEST(QwcFile, ScheduleFromMinutesOrSeconds) {
    struct Case {
        std::string scheduler;
        std::optional<std::int32_t> minutes;
    };
    // Minutes win whenever they read as a 32-bit number, and 0 or -3 is kept as it stands. "x" and
    // 99999999999 don't read, so the seconds are used. Those become whole minutes, rounded down
    // but at least 1: 90 gives 1, 600 gives 10, and 30 and -120 are raised to 1.
    const std::vector<Case> cases = {
        {"<RunEveryNMinutes>15</RunEveryNMinutes>", 15},
        {"<RunEveryNMinutes>0</RunEveryNMinutes>", 0},
        {"<RunEveryNMinutes>-3</RunEveryNMinutes>", -3},
        {"<RunEveryNMinutes>x</RunEveryNMinutes><RunEveryNSeconds>90</RunEveryNSeconds>", 1},
        {"<RunEveryNMinutes>99999999999</RunEveryNMinutes><RunEveryNSeconds>600</RunEveryNSeconds>", 10},
        {"<RunEveryNSeconds>600</RunEveryNSeconds>", 10},
        {"<RunEveryNSeconds>30</RunEveryNSeconds>", 1},
        {"<runeverynseconds>-120</runeverynseconds>", 1},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto f = parse_qwc_file(
            qwc_text("<AppURL>https://x/</AppURL><UserName>u</UserName><Scheduler>" + c.scheduler + "</Scheduler>"));
        ASSERT_TRUE(f) << c.scheduler;
        EXPECT_EQ(f->run_every_minutes, c.minutes) << c.scheduler;
    }
}

TEST(QbwcAddress, HttpsAnywhereHttpOnlyToThisComputer) {
    const std::string insecure =
        " isn't secure (http://). The Web Connector only connects over https:// except on this computer, and so "
        "does Quorvane.";
    struct Case {
        std::string address;
        // No value means the address is accepted; otherwise this is the full refusal text.
        std::optional<std::string> refusal;
    };
    const std::vector<Case> cases = {
        {" HTTPS://HOST/X ", std::nullopt},
        {"http://localhost:8080/x", std::nullopt},
        {"http://127.0.0.1/path", std::nullopt},
        {"http://[::1]:9/", std::nullopt},
        {"http://localhost", std::nullopt},
        {"http://localhost.evil/", "http://localhost.evil/" + insecure},
        {"http://shop.example/qbwc", "http://shop.example/qbwc" + insecure},
        {"http://localhost:x@evil.example/qbwc", "http://localhost:x@evil.example/qbwc isn't a web address."},
        {"http://[::1]@evil.example/", "http://[::1]@evil.example/ isn't a web address."},
        {"https://user@shop.example/", "https://user@shop.example/ isn't a web address."},
        {"ftp://x", "ftp://x isn't a web address."},
        {"shop.example", "shop.example isn't a web address."},
    };
    for (const auto& c : cases) EXPECT_EQ(check_qbwc_address(c.address), c.refusal) << c.address;
}

// GoogleTest builds a new fixture for each test, so rows and ids don't carry over from one to the
// next.
class QbwcStore : public ::testing::Test {
protected:
    test::CompanyDb company;
    crypto::SessionKey key;

    // ASSERT macros work only in functions that return void, so a failed store is recorded with
    // EXPECT and an empty connection comes back, whose id has no value.
    models::QbwcConnection add(const std::string& password, const std::string& body = kQwcBody) {
        auto c = store_qwc_connection(company.db(), key, qwc_text(body), password);
        EXPECT_TRUE(c) << format_app_error(c.error());
        return c ? *c : models::QbwcConnection{};
    }
    // NULL shows as "<null>" and a failed query as "?", so neither can pass for an empty password.
    std::string stored_password(std::int64_t id) {
        auto g = db::lock_connection(company.db());
        auto p = g->query_row("SELECT COALESCE(password, '<null>') FROM qbwc_connections WHERE id = ?1",
                              [](db::Stmt& st) { return db::read_text(st, 0); }, id);
        return p ? *p : "?";
    }
};

TEST_F(QbwcStore, AddingTwiceRefreshesOneRow) {
    const auto first = add(" secret ");
    ASSERT_TRUE(first.id);
    EXPECT_TRUE(first.has_password);
    EXPECT_EQ(first.run_every_minutes, 15);
    EXPECT_EQ(stored_password(*first.id), " secret ");  // as typed, untrimmed
    // No password is given here, which keeps the stored one. 30 differs from the 15 of the first
    // file and the 60 of the second, so finding 30 at the end proves that neither file set it.
    ASSERT_TRUE(store_qbwc_schedule(company.db(), key, *first.id, std::nullopt, 30, true));

    std::string changed = kQwcBody;
    // 9 and 4 are the lengths of the texts searched for; the angle brackets tie the second match
    // to a whole element value.
    changed.replace(changed.find("Shop Sync"), 9, "Shop Two");
    changed.replace(changed.find(">15<"), 4, ">60<");
    const auto second = add("newer", changed);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.app_name, "Shop Two");
    EXPECT_EQ(second.run_every_minutes, 30);  // the schedule stays
    EXPECT_EQ(stored_password(*first.id), "newer");
    auto list = list_qbwc_connection_rows(company.db());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1u);

    // Blanks around a password are stored, but a password of nothing except blanks counts as
    // missing.
    auto blank = store_qwc_connection(company.db(), key, qwc_text(kQwcBody), "  ");
    ASSERT_FALSE(blank);
    EXPECT_EQ(format_app_error(blank.error()),
              "Validation error: Enter the password the program gave you with this .qwc file.");
}

TEST_F(QbwcStore, ScheduleChangesAllOrNothing) {
    const auto c = add("secret");
    const std::int64_t id = *c.id;
    // A missing password and a blank one both mean "keep the old one". Missing minutes work the
    // other way: they clear the schedule, here from 15 to none.
    for (const std::optional<std::string>& keep : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
        auto r = store_qbwc_schedule(company.db(), key, id, keep, std::nullopt, false);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->has_password);
        EXPECT_FALSE(r->is_active);
        EXPECT_EQ(r->run_every_minutes, std::nullopt);
    }
    EXPECT_EQ(stored_password(id), "secret");
    ASSERT_TRUE(store_qbwc_schedule(company.db(), key, id, std::string("other"), 5, true));
    EXPECT_EQ(stored_password(id), "other");

    // Each refused call also brings a new password and switches the connection off. The checks
    // after the loop still find 5, active and "other", so the minutes must be validated before
    // anything is written.
    for (int bad : {0, -1}) {
        auto r = store_qbwc_schedule(company.db(), key, id, std::string("third"), bad, false);
        ASSERT_FALSE(r);
        EXPECT_EQ(format_app_error(r.error()), "Validation error: Sync every 1 minute or more, or leave it blank.");
    }
    auto now = load_qbwc_connection(company.db(), id);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->run_every_minutes, 5);
    EXPECT_TRUE(now->is_active);
    EXPECT_EQ(stored_password(id), "other");

    auto missing = load_qbwc_connection(company.db(), 999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Web Connector connection 999 not found");
    EXPECT_TRUE(remove_qbwc_connection(company.db(), id));
    EXPECT_EQ(format_app_error(remove_qbwc_connection(company.db(), id).error()),  // already gone
              "Not found: Web Connector connection " + std::to_string(id) + " not found");
}

TEST_F(QbwcStore, RowsReadFlagsAndNeverThePassword) {
    // Plain SQL reaches states such as an empty password or a flag of 2. The rows go in as B, A, C
    // and are listed as A, B, C, which the indexes below depend on.
    company.exec(
        "INSERT INTO qbwc_connections (app_name, app_url, username, password, is_active) VALUES "
        "('B', 'https://b/', 'u', '', 2), ('A', 'https://a/', 'u', 'hunter2', 0), ('C', 'https://c/', 'u', NULL, 1)");
    auto list = list_qbwc_connection_rows(company.db());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].app_name, "A");
    EXPECT_TRUE((*list)[0].has_password);
    EXPECT_FALSE((*list)[0].is_active);
    EXPECT_FALSE((*list)[1].has_password);  // the empty text
    EXPECT_TRUE((*list)[1].is_active);      // any non-zero value
    EXPECT_FALSE((*list)[2].has_password);  // NULL
    const std::string text = json::write(*list);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    // The opening quote is part of the search, so a key such as "has_password" doesn't match.
    EXPECT_EQ(json::write(qbwc_connection_json((*list)[0])).find("\"password\""), std::string::npos);
}

}  // namespace
}  // namespace qv::imports
