// A real company file for repository tests: opened with open_company_database
// on a temporary path, with the connection lock held for the fixture's life so
// repository functions can be called directly. The migrated, seeded file is
// built once per test binary and copied for each fixture (migrating takes a
// while; opening the copy runs the migration check again, finding nothing to do).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

class CompanyFile {
public:
    CompanyFile() : path_(dir_ / "company.db") {
        copy_company_template(path_);
        open();
    }

    db::Connection& conn() { return guard_->conn(); }
    db::Database& database() { return *db_; }
    const std::filesystem::path& path() const { return path_; }

    // Runs fixture SQL that must succeed.
    void exec(const std::string& sql) {
        auto r = conn().exec_batch(sql);
        ASSERT_TRUE(r) << r.error().message << "\n" << sql;
    }

    // Runs SQL with foreign key checks off (rows that the schema's references
    // would refuse: a dangling type, a text in a key column).
    void exec_unchecked(const std::string& sql) {
        exec("PRAGMA foreign_keys = OFF");
        exec(sql);
        exec("PRAGMA foreign_keys = ON");
    }

    // Closes the file and overwrites its header so that it is no database at
    // all, then opens a plain connection to it: every query fails as a
    // damaged file.
    std::unique_ptr<db::Connection> damaged_copy() {
        guard_.reset();
        db_.reset();
        std::filesystem::remove(path_.string() + "-wal");
        std::filesystem::remove(path_.string() + "-shm");
        {
            std::FILE* f = std::fopen(path_.c_str(), "r+b");
            EXPECT_NE(f, nullptr);
            const char junk[32] = "this is not an sqlite database!";
            std::fwrite(junk, 1, sizeof junk, f);
            std::fclose(f);
        }
        auto c = db::Connection::open(path_.string(), db::Connection::default_flags());
        EXPECT_TRUE(c.has_value());
        return c ? std::move(*c) : nullptr;
    }

private:
    void open() {
        auto d = db::open_company_database(path_.string());
        ASSERT_TRUE(d.has_value()) << d.error().message;
        db_ = std::move(*d);
        guard_.emplace(*db_);
    }

    TempDir dir_;
    std::filesystem::path path_;
    std::shared_ptr<db::Database> db_;
    std::optional<db::ConnectionGuard> guard_;
};

}  // namespace qv::test
