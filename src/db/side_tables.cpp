/*
 * Runs a fixed list of CREATE statements at open, one by one; IF NOT EXISTS makes a repeat run
 * leave existing tables and their rows alone.
 */
#include "db/side_tables.hpp"

#include <cstdio>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// Order matters: a table comes before the index on it. IF NOT EXISTS checks the name alone, so a
// column changed here does not reach a file that already has the table.
constexpr const char* kSideTables[] = {
    "CREATE TABLE IF NOT EXISTS qv_side_customer_names (customer_id INTEGER PRIMARY KEY REFERENCES customers(id) "
    "ON DELETE CASCADE, name TEXT NOT NULL)",
    // A peer's reference finds its customer by the name, trimmed and ignoring case.
    "CREATE INDEX IF NOT EXISTS qv_side_customer_names_key ON qv_side_customer_names(LOWER(TRIM(name)))",
    "CREATE TABLE IF NOT EXISTS qv_side_vendor_names (vendor_id INTEGER PRIMARY KEY REFERENCES vendors(id) "
    "ON DELETE CASCADE, name TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS qv_side_vendor_names_key ON qv_side_vendor_names(LOWER(TRIM(name)))",
    "CREATE TABLE IF NOT EXISTS qv_side_request_outcomes (device_id INTEGER NOT NULL, user_id INTEGER NOT NULL, "
    "request_id INTEGER NOT NULL, fingerprint TEXT NOT NULL, reply TEXT NOT NULL, saved INTEGER NOT NULL, "
    "answered_at INTEGER NOT NULL, PRIMARY KEY (device_id, user_id, request_id))",
};

}  // namespace

void create_side_tables(Connection& conn) {
    // A failed statement does not stop the later ones, so a names table that could not be made
    // brings a second message from its index.
    for (const char* sql : kSideTables)
        if (auto r = conn.exec_batch(sql); !r)
            std::fprintf(stderr, "Could not make a side table at open: %s\n", r.error().message.c_str());
}

}  // namespace qv::db
