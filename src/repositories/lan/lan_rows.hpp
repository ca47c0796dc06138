// Row readers and queries of the host's user administration: users with
// their grants, paired devices and the access log. The user query never
// selects password_hash and the device query never token_hash, so no secret
// enters a record read here. Flags read true for any non-zero integer.
// Queries run on the caller's connection (lock held by the caller).
#pragma once

#include <cstdint>
#include <vector>

#include "db/db_error.hpp"
#include "models/lan/lan_records.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// By position: id, login, display_name, is_admin, is_active; grants empty.
DbResult<models::CompanyUser> read_company_user_row(const db::Stmt& st);
// By position: area, can_read, can_write.
DbResult<models::GrantRecord> read_grant_row(const db::Stmt& st);
// By name: id, device_name, revoked, created_at, last_seen_at.
DbResult<models::PairedDevice> read_paired_device_row(const db::Stmt& st);
// By name: id, at, event, login, display_name, device_name, address, detail.
DbResult<models::AccessLogEntry> read_access_log_row(const db::Stmt& st);

// Every user by display_name (bytes), each with its grants by area; the
// grant query is prepared once. The first failing row ends the call.
DbResult<std::vector<models::CompanyUser>> query_users_with_grants(db::Connection& conn);

// Paired devices, newest first (created_at, then id, descending).
DbResult<std::vector<models::PairedDevice>> query_paired_devices(db::Connection& conn);

// The newest `limit` access-log entries (at, then id, descending).
DbResult<std::vector<models::AccessLogEntry>> query_access_log(db::Connection& conn, std::int64_t limit);

}  // namespace qv::repo
