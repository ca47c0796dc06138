/*
 * Drives the user administration commands as an administrator and compares two views: the reply
 * the caller gets, and the rows read back by SQL. The second view matters most after a refusal,
 * where the stored users, grants and password hash must be as they were. Ids are predictable
 * because each test starts with an empty users table, so the first user created is 1 and the next
 * is 2.
 */
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/auth/password_hash.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

class UserAdminCommands : public ::testing::Test {
protected:
    // Reads one integer under the connection lock, which is let go on return. A failed query is
    // reported with its SQL and gives -1, a value no count can equal.
    std::int64_t scalar(const std::string& sql) {
        auto g = db::lock_connection(h.db());
        auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::int64_t> { return st.get_int64(0); });
        EXPECT_TRUE(v) << sql;
        return v ? *v : -1;
    }
    // Same as scalar for a text column, with an empty string when the query fails.
    std::string text(const std::string& sql) {
        auto g = db::lock_connection(h.db());
        auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> { return st.get_text(0); });
        EXPECT_TRUE(v) << sql;
        return v ? *v : std::string();
    }

    RemoteHarness h;
    // This actor has no row in users, which is why the counts below include only the users created
    // by the commands.
    const SessionActor admin = RemoteHarness::admin("Bob", 1);
};

TEST_F(UserAdminCommands, CreateTrimsChecksAndStoresOnlyTheHash) {
    // Both names carry outer spaces, one of them a no-break space, to show that trimming covers
    // more than ASCII blanks. The key "unknown" is ignored.
    const json::Value id = h.ok(admin, "create_user",
                                R"({"login":" ann ","display_name":"\u00a0Ann Lee ","password":"pässword","unknown":1})");
    ASSERT_TRUE(id.is_unsigned());
    // The final "01" is is_admin 0, the default when not given, followed by is_active 1.
    EXPECT_EQ(text("SELECT login || '|' || display_name || '|' || is_admin || is_active FROM users"), "ann|Ann Lee|01");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM user_grants"), 0);
    const std::string hash = text("SELECT password_hash FROM users");
    const std::string prefix = "$argon2id$v=19$m=19456,t=2,p=1$";
    ASSERT_EQ(hash.rfind(prefix, 0), 0u) << hash;
    const std::string rest = hash.substr(prefix.size());
    // After the parameters come salt and hash in unpadded Base64, split by a dollar sign: 16 bytes
    // take 22 characters and 32 bytes take 43.
    ASSERT_EQ(rest.size(), 22u + 1 + 43) << rest;
    EXPECT_EQ(rest[22], '$');
    // The hash is salted, so it cannot be compared with a fixed text; it is checked by verifying
    // the password against it.
    EXPECT_EQ(auth::check_password("pässword", hash), auth::PasswordCheck::Match);

    struct CreateUserRefusal {
        const char* args;
        const char* message;
    };
    // In turn: a login that differs from 'ann' only in ASCII case, a password of 7 characters, a
    // login that is empty once trimmed, and an area name with a capital letter, which must match
    // exactly.
    const CreateUserRefusal refusals[] = {
        {R"({"login":"ANN","display_name":"Other","password":"12345678"})",
         "The sign-in name 'ANN' is already used."},
        {R"({"login":"cy","display_name":"Cy","password":"1234567"})",
         "The password must be at least 8 characters."},
        {R"({"login":"  ","display_name":"Cy","password":"12345678"})",
         "A user needs both a sign-in name and a display name."},
        {R"({"login":"cy","display_name":"Cy","password":"12345678","grants":[{"area":"Sales","can_read":true,"can_write":false}]})",
         "'Sales' is not an area Quorvane has."},
    };
    for (const auto& r : refusals) {
        auto e = h.err(admin, "create_user", r.args);
        EXPECT_EQ(e.code, "validation") << r.args;
        EXPECT_EQ(e.message, r.message) << r.args;
    }
    // One area twice is refused in words: no user is created.
    auto dup = h.err(admin, "create_user",
                     R"({"login":"dee","display_name":"Dee","password":"12345678","grants":[)"
                     R"({"area":"sales","can_read":true,"can_write":false},{"area":"sales","can_read":true,"can_write":true}]})");
    EXPECT_EQ(dup.message,
              "The area 'sales' is listed twice. Give each area once, with what the user may do there.");
    // Still only ann: none of the five refused calls left a user or a grant behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM users"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM user_grants"), 0);
    // Exactly 8 characters, and logins that differ only in a non-ASCII letter's case.
    h.ok(admin, "create_user", R"({"login":"élan","display_name":"E1","password":"1234 678"})");
    h.ok(admin, "create_user", R"({"login":"Élan","display_name":"E2","password":"12345678"})");
    // A missing password fails while the arguments are read, so the code is invalid_args and not
    // the validation given for a short one.
    EXPECT_EQ(h.err(admin, "create_user", R"({"login":"cy","display_name":"Cy"})").code, "invalid_args");
}

TEST_F(UserAdminCommands, ListOrdersByBytesAndGrantsAreReplacedAsAWhole) {
    h.ok(admin, "create_user",
         R"({"login":"zed","display_name":"zed","password":"12345678","is_admin":true,"grants":[)"
         R"({"area":"sales","can_read":true,"can_write":true},{"area":"banking","can_read":false,"can_write":true},)"
         R"({"area":"books","can_read":true,"can_write":false}]})");
    // The array form fills login, display name and password in that order. The omitted admin flag
    // and grants become false and none, as the list below shows.
    const json::Value b = h.ok(admin, "create_user", R"(["bea","Bea","12345678"])");
    h.ok(admin, "set_user_active", "{\"user_id\":" + json::write(b) + ",\"is_active\":false}");
    // Bea comes before zed although her id is higher, and zed's grants come back by area name, not
    // in the order they were given. The string argument has no effect.
    EXPECT_EQ(json::write(h.ok(admin, "list_users", "\"ignored\"")),
              R"([{"display_name":"Bea","grants":[],"id":2,"is_active":false,"is_admin":false,"login":"bea"},)"
              R"({"display_name":"zed","grants":[{"area":"banking","can_read":false,"can_write":true},)"
              R"({"area":"books","can_read":true,"can_write":false},{"area":"sales","can_read":true,"can_write":true}],)"
              R"("id":1,"is_active":true,"is_admin":true,"login":"zed"}])");

    // A capitalised area changes nothing; a good list replaces flag and grants.
    EXPECT_EQ(h.err(admin, "set_user_grants", R"({"user_id":1,"grants":[{"area":"Books","can_read":true,"can_write":true}]})").message,
              "'Books' is not an area Quorvane has.");
    // Packs two facts into one number: admin flag 1 times 10 plus 3 grants gives 13. A lost flag
    // would give 3, a lost grant 12.
    EXPECT_EQ(scalar("SELECT is_admin * 10 + COUNT(*) FROM users JOIN user_grants ON user_id = id WHERE id = 1"), 13);
    // A repeated area is refused in words before anything is rewritten.
    EXPECT_EQ(h.err(admin, "set_user_grants", R"({"user_id":1,"grants":[{"area":"books","can_read":true,"can_write":true},{"area":"books","can_read":true,"can_write":true}]})").message,
              "The area 'books' is listed twice. Give each area once, with what the user may do there.");
    EXPECT_EQ(scalar("SELECT is_admin * 10 + COUNT(*) FROM users JOIN user_grants ON user_id = id WHERE id = 1"), 13);
    // The call leaves out is_admin, and that clears the flag: the command replaces the whole set
    // of rights and does not merge. The next query therefore reads 0 followed by the single area.
    EXPECT_TRUE(h.ok(admin, "set_user_grants", R"({"user_id":1,"grants":[{"area":"payroll","can_read":true,"can_write":false}]})").is_null());
    EXPECT_EQ(text("SELECT is_admin || group_concat(area) FROM users JOIN user_grants ON user_id = id WHERE id = 1"), "0payroll");
    // No grants list counts as an empty one, so the last grant goes. The check counts user_grants
    // alone because a join with users would now find no row.
    EXPECT_TRUE(h.ok(admin, "set_user_grants", R"({"user_id":1})").is_null());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM user_grants"), 0);
}

TEST_F(UserAdminCommands, UnknownIdsAreNotFoundAndOnlyAdministratorsMayAsk) {
    h.ok(admin, "create_user", R"({"login":"ann","display_name":"Ann","password":"12345678"})");
    // Hash and active flag of the only user, kept to show that calls for user 99 do not touch ann.
    // The lambda ends the life of the guard, and with it the lock, before the next command.
    const std::string before = [&] {
        auto g = db::lock_connection(h.db());
        return *g->query_row("SELECT password_hash || is_active FROM users",
                             [](const db::Stmt& st) -> DbResult<std::string> { return st.get_text(0); });
    }();
    EXPECT_EQ(h.err(admin, "set_user_active", R"({"user_id":99,"is_active":false})").message,
              "User 99 not found");
    EXPECT_EQ(h.err(admin, "change_user_password", R"({"user_id":99,"new_password":"abcdefgh"})").message,
              "User 99 not found");
    EXPECT_EQ(text("SELECT password_hash || is_active FROM users"), before);
    EXPECT_EQ(h.err(admin, "change_user_password", R"({"user_id":1,"new_password":"short"})").message,
              "The password must be at least 8 characters.");
    // The array form takes the user id first and the new password second.
    EXPECT_TRUE(h.ok(admin, "change_user_password", R"([1,"new secret"])").is_null());
    EXPECT_EQ(auth::check_password("new secret", text("SELECT password_hash FROM users")), auth::PasswordCheck::Match);

    // The clerk may read and write all areas, so only the missing administrator flag can cause the
    // refusals.
    const SessionActor clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Clerk", 4);
    for (const char* command : {"create_user", "list_users", "set_user_grants", "set_user_active", "change_user_password"}) {
        // Empty arguments would be unreadable for create_user, yet the answer is not_permitted:
        // access is decided before arguments are read.
        auto e = h.err(clerk, command, "{}");
        EXPECT_EQ(e.code, "not_permitted") << command;
        EXPECT_EQ(e.message, "Only an administrator can do that.") << command;
    }
}

}  // namespace
}  // namespace qv::boundary
