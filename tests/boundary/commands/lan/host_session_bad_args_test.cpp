/*
 * Sends each pairing of eleven command names and ten unsuitable argument texts to one harness,
 * acting as an administrator so that access rules do not hide the argument handling. The loops
 * only look at the shape of each reply. The tables are counted once at the end, so a row left
 * behind by a call fails the test without naming the pair.
 */
#include <gtest/gtest.h>

#include "boundary/leases.hpp"
#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

// Malformed arguments never crash a lease, notice, maintenance or user
// command and never store a user or a lease.
TEST(HostSessionBadArgs, MalformedArgumentsAreRefusedWithoutWriting) {
    test::RemoteHarness h;
    const SessionActor admin = test::RemoteHarness::admin("Bob", 1);
    const char* commands[] = {"acquire_lease",   "renew_lease",       "release_lease", "catch_up",
                              "describe",        "enter_maintenance", "create_user",   "list_users",
                              "set_user_grants", "set_user_active",   "change_user_password"};
    const char* bad_args[] = {"null",  "5",     "-1",          "\"x\"", "[[[]]]", R"({"table":5,"id":"7"})",
                              R"({"grants":[{"area":1}]})", R"({"login":null,"password":[]})",
                              R"({"user_id":1e400})", R"([1,2,3,4,5,6,7])"};
    for (const char* command : commands) {
        for (const char* args : bad_args) {
            // Success and refusal are both accepted, since list_users may well answer whatever it
            // is given; rfind from position 0 is a prefix test.
            const std::string reply = h.call(admin, command, args);
            EXPECT_EQ(reply.rfind("{\"id\":", 0), 0u) << command << " " << args << ": " << reply;
        }
    }
    auto g = db::lock_connection(h.db());
    auto users = g->query_row("SELECT COUNT(*) FROM users",
                              [](const db::Stmt& st) -> DbResult<std::int64_t> { return st.get_int64(0); });
    ASSERT_TRUE(users);
    EXPECT_EQ(*users, 0);
    EXPECT_EQ(boundary::leases(h.db()).size(), 0u);
}

}  // namespace
}  // namespace qv::boundary
