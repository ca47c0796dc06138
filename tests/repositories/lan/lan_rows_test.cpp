/*
 * Fixes the field order of the LAN records, then reads users, devices and the access log back from
 * rows inserted straight into the tables. The raw rows carry odd flag numbers, NULLs and equal
 * timestamps, so the expected results show how the queries read flags, treat absent values and
 * break ties. The reads share one locked connection, and the damaging update comes last because
 * the user list cannot be read after it.
 */
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/lan/lan_rows.hpp"
#include "support/record_checks.hpp"
#include "support/remote_harness.hpp"

namespace qv::repo {
namespace {

using LanKeys = std::vector<std::string_view>;

TEST(LanRows, RecordsKeepTheirFieldOrder) {
    EXPECT_EQ(test::keys_of(json::record_desc<models::CompanyUser>()),
              (LanKeys{"id", "login", "display_name", "is_admin", "is_active", "grants"}));
    EXPECT_EQ(test::keys_of(json::record_desc<models::GrantRecord>()), (LanKeys{"area", "can_read", "can_write"}));
    EXPECT_EQ(test::keys_of(json::record_desc<models::PairedDevice>()),
              (LanKeys{"id", "device_name", "revoked", "created_at", "last_seen_at"}));
    EXPECT_EQ(test::keys_of(json::record_desc<models::AccessLogEntry>()),
              (LanKeys{"id", "at", "event", "login", "display_name", "device_name", "address", "detail"}));
}

TEST(LanRows, UsersGrantsDevicesAndTheLogReadWithFlagsAsNonZero) {
    test::RemoteHarness h;
    // No ids are given, so insertion order sets them: zed is user 1, whom the grants name, and bea
    // is user 2.
    h.exec("INSERT INTO users (login, display_name, password_hash, is_admin, is_active) VALUES "
           "('zed', 'zed', 'H1', 2, -1), ('bea', 'Bea', 'H2', 0, 0);"
           "INSERT INTO user_grants (user_id, area, can_read, can_write) VALUES "
           "(1, 'sales', 1, 0), (1, 'banking', -1, 2), (1, 'unknown-area', 0, 0);"
           "INSERT INTO paired_devices (device_name, token_hash, revoked, created_at, last_seen_at) VALUES "
           "('Laptop', 'T1', 2, '2026-01-01 10:00:00', NULL), ('Desk', 'T2', 0, '2026-02-01 10:00:00', "
           "'2026-02-03 08:00:00');"
           "INSERT INTO access_log (at, event, login, address) VALUES "
           "('2026-01-01 10:00:00', 'paired', NULL, '10.0.0.2'), ('2026-01-02 10:00:00', 'signed_in', 'bea', NULL), "
           "('2026-01-02 10:00:00', 'signed_out', 'bea', NULL)");
    auto g = db::lock_connection(h.db());
    auto users = query_users_with_grants(g.conn());
    ASSERT_TRUE(users) << users.error().message;
    // The written objects have their keys in alphabetical order, unlike the record order checked
    // above. Users come by name, not id, and grants by area. Any non-zero flag is true here: 2 and
    // -1 both give true. A user without grants still appears, with an empty list.
    EXPECT_EQ(json::write(json::build(*users)),
              R"([{"display_name":"Bea","grants":[],"id":2,"is_active":false,"is_admin":false,"login":"bea"},)"
              R"({"display_name":"zed","grants":[{"area":"banking","can_read":true,"can_write":true},)"
              R"({"area":"sales","can_read":true,"can_write":false},)"
              R"({"area":"unknown-area","can_read":false,"can_write":false}],"id":1,"is_active":true,"is_admin":true,)"
              R"("login":"zed"}])");
    EXPECT_EQ(json::write(json::build(*users)).find("H1"), std::string::npos);

    auto devices = query_paired_devices(g.conn());
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 2u);
    EXPECT_EQ((*devices)[0].device_name, "Desk");
    EXPECT_TRUE((*devices)[1].revoked);
    EXPECT_FALSE((*devices)[1].last_seen_at);

    // The limit of 2 cuts off the oldest of the three entries, "paired".
    auto log = query_access_log(g.conn(), 2);
    ASSERT_TRUE(log);
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ((*log)[0].event, "signed_out");  // same time: the higher id first
    EXPECT_EQ((*log)[1].event, "signed_in");
    EXPECT_FALSE((*log)[0].address);

    // A text where a flag belongs fails the read instead of guessing.
    h.exec("UPDATE users SET is_admin = 'yes' WHERE id = 2");
    EXPECT_FALSE(query_users_with_grants(g.conn()));
}

}  // namespace
}  // namespace qv::repo
