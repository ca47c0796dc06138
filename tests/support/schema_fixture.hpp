// Company files at a chosen schema step, for upgrade tests: build a file with
// only the first N steps, put old-style rows in it, then run the rest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "db/migrations.hpp"

namespace qv::test {

// A configured connection (foreign keys on, WAL) to `path` after steps 1..steps.
inline std::unique_ptr<db::Connection> company_file_at_step(const std::filesystem::path& path, int steps) {
    auto c = db::open_configured_connection(path.string());
    EXPECT_TRUE(c) << (c ? "" : c.error().message);
    if (!c) return nullptr;
    auto m = db::apply_migrations_up_to(**c, steps);
    EXPECT_TRUE(m) << (m ? "" : m.error());
    return m ? std::move(*c) : nullptr;
}

// Runs SQL that must succeed (fixture rows).
inline void exec_ok(db::Connection& c, const std::string& sql) {
    auto r = c.exec_batch(sql);
    ASSERT_TRUE(r) << r.error().message << "\n" << sql;
}

inline std::int64_t query_int(db::Connection& c, const std::string& sql) {
    auto v = c.query_row(sql, [](db::Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(v) << (v ? "" : v.error().message) << "\n" << sql;
    return v ? *v : -999999;
}

inline double query_double(db::Connection& c, const std::string& sql) {
    auto v = c.query_row(sql, [](db::Stmt& s) { return s.get_double(0); });
    EXPECT_TRUE(v) << (v ? "" : v.error().message) << "\n" << sql;
    return v ? *v : -999999.0;
}

// NULL reads as "<null>".
inline std::string query_text(db::Connection& c, const std::string& sql) {
    auto v = c.query_row(sql, [](db::Stmt& s) { return s.get_optional_text(0).value_or("<null>"); });
    EXPECT_TRUE(v) << (v ? "" : v.error().message) << "\n" << sql;
    return v ? *v : "<query failed>";
}

inline std::int64_t schema_version(db::Connection& c) { return query_int(c, "PRAGMA user_version"); }

// The whole file, read in one piece: a company file is megabytes, and reading
// it a character at a time took seconds in the unoptimised sanitizer build.
inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace qv::test
