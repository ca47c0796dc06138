// Small database files for the backup and restore tests: a sound one, and the
// same damaged in chosen ways (a table's page, an index only, the schema
// page, cut in half), plus byte-level helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"

namespace qv::test {

inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A rollback-journal database with a company_settings table (page 2), a
// table t (page 3) of 100 rows and its index i (page 4), 4096-byte pages.
// `prefix` starts every value of t.v.
inline void make_small_company_file(const std::filesystem::path& p, const std::string& prefix = "a") {
    auto c = db::Connection::open(p.string(), db::Connection::default_flags());
    ASSERT_TRUE(c) << c.error().message;
    std::string sql =
        "PRAGMA page_size = 4096; PRAGMA journal_mode = DELETE; BEGIN;"
        "CREATE TABLE company_settings(id INTEGER PRIMARY KEY, company_name TEXT);"
        "INSERT INTO company_settings VALUES (1, 'Small Co');"
        "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX i ON t(v);";
    for (int n = 0; n < 100; ++n) {
        char v[16];
        std::snprintf(v, sizeof v, "%05d", n);
        sql += "INSERT INTO t(v) VALUES ('" + prefix + v + "');";
    }
    sql += "COMMIT;";
    auto r = (*c)->exec_batch(sql);
    ASSERT_TRUE(r) << r.error().message;
}

enum class Damage { TablePage, IndexOnly, SchemaPage, CutInHalf };

// A copy of a small company file at `p`, damaged as asked.
inline void make_damaged_file(const std::filesystem::path& p, Damage damage) {
    constexpr std::size_t kPage = 4096;
    const auto dir = p.parent_path();
    const auto sound = dir / (p.filename().string() + ".sound");
    make_small_company_file(sound, "a");
    std::string bytes = read_bytes(sound);
    std::filesystem::remove(sound);
    switch (damage) {
        case Damage::TablePage:  // cell contents of t's page overwritten
            for (std::size_t k = kPage - 600; k < kPage - 300; ++k) bytes[2 * kPage + k] = '\xFF';
            break;
        case Damage::IndexOnly: {  // i's page from a file with other values: pages read, but do not agree
            const auto other = dir / (p.filename().string() + ".other");
            make_small_company_file(other, "b");
            const std::string b = read_bytes(other);
            std::filesystem::remove(other);
            bytes.replace(3 * kPage, kPage, b.substr(3 * kPage, kPage));
            break;
        }
        case Damage::SchemaPage:
            for (std::size_t k = 100; k < 400; ++k) bytes[k] = '\xFF';
            break;
        case Damage::CutInHalf:
            bytes.resize(bytes.size() / 2);
            break;
    }
    write_bytes(p, bytes);
}

}  // namespace qv::test
