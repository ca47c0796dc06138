// The host's import and Web Connector commands: administrators only, the
// connector's password never in a reply, and the locked-host rules.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

TEST(ImportHandlers, EveryImportCommandIsForAdministratorsOnly) {
    RemoteHarness h;
    // This user holds every area with the right to change it, so the missing administrator flag
    // alone must cause the refusals.
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Casey", 3);
    for (const char* command :
         {"execute_import", "get_import_profiles", "check_import_profile_columns", "save_import_profile",
          "delete_import_profile", "preview_grouped_import", "run_grouped_import", "preview_iif_import",
          "run_iif_import", "list_qbwc_connections", "add_qbwc_connection", "update_qbwc_connection",
          "delete_qbwc_connection"}) {
        // The arguments are an empty object for every command, including those that need an id.
        // The answer is still `not_permitted`, so the right is checked before the arguments are
        // read.
        const auto e = h.err(clerk, command, "{}");
        EXPECT_EQ(e.code, "not_permitted") << command;
        EXPECT_EQ(e.message, "Only an administrator can do that.") << command;
    }
    const auto admin = RemoteHarness::admin();
    // For an administrator the same commands get past that gate and answer for themselves: an
    // empty list, an unknown profile, an unknown entity type.
    EXPECT_EQ(h.ok(admin, "get_import_profiles").size(), 0u);
    EXPECT_EQ(h.err(admin, "check_import_profile_columns", R"({"id":42,"headers":["A"]})").message,
              "Import profile 42 not found");
    EXPECT_EQ(h.err(admin, "execute_import", R"({"entity_type":"planets","content":"a\n1","mappings":[]})").code,
              "validation");
}

TEST(ImportHandlers, WebConnectorPasswordsStayOnTheHost) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    // The stored password is three spaces. It still counts as a password in the list, and its odd
    // value makes a later overwrite easy to see.
    h.exec("INSERT INTO qbwc_connections (id, app_name, app_url, username, password, run_every_minutes, is_active) "
           "VALUES (1, 'Shop', 'https://shop.test/qbwc', 'u', '   ', 15, 1)");
    const std::string listed = json::write(h.ok(admin, "list_qbwc_connections"));
    EXPECT_NE(listed.find("\"has_password\":true"), std::string::npos) << listed;
    // The opening quote is part of the search, so the key `has_password` does not match it.
    EXPECT_EQ(listed.find("\"password\""), std::string::npos) << listed;

    const auto zero = h.err(admin, "update_qbwc_connection", R"({"id":1,"run_every_minutes":0,"is_active":true})");
    EXPECT_EQ(zero.code, "validation");
    EXPECT_EQ(zero.message, "Sync every 1 minute or more, or leave it blank.");

    h.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
           "key_hash = '$argon2id$stand-in' WHERE id = 1");
    // The first value is no connector file at all, yet the answer is `host_locked`: the lock is
    // checked before the file is read.
    const auto add = h.err(admin, "add_qbwc_connection", R"(["not a qwc file","pw"])");
    EXPECT_EQ(add.code, "host_locked");
    EXPECT_EQ(add.message, "The host machine is locked, so the connector's password it keeps can't be read. Unlock "
                           "Quorvane on the host machine, then try again.");
    EXPECT_EQ(h.err(admin, "update_qbwc_connection", R"({"id":1,"password":"new","is_active":true})").code,
              "host_locked");
    // A blank password means that the stored one is kept. Nothing has to be encrypted, so this
    // update succeeds on a locked host while the one with a real password is refused.
    const auto kept =
        h.ok(admin, "update_qbwc_connection", R"({"id":1,"password":"  ","run_every_minutes":30,"is_active":false})");
    EXPECT_EQ(json::write(*kept.find("run_every_minutes")), "30");
    auto g = db::lock_connection(h.db());
    auto pw = g->query_row("SELECT password FROM qbwc_connections WHERE id = 1",
                           [](const db::Stmt& st) -> DbResult<std::string> { return st.get_text(0); });
    // Two spaces were sent and three are still stored, so the column was left alone. A failed read
    // would give "?" and fail as well.
    EXPECT_EQ(pw.value_or("?"), "   ");
}

}  // namespace
}  // namespace qv::boundary
