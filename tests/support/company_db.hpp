// A new company file with the full schema (a copy of the shared migrated
// template), on a temporary path, for tests of repositories and services.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

class CompanyDb {
public:
    CompanyDb() {
        copy_company_template(dir_ / "accounting.db");
        auto d = db::open_company_database((dir_ / "accounting.db").string());
        if (!d) {
            ADD_FAILURE() << "open: " << d.error().message;
            return;
        }
        db_ = std::move(*d);
    }

    db::Database& db() { return *db_; }
    // The shared handle, for an AppState (lib/app_state.hpp) under test.
    std::shared_ptr<db::Database> shared() const { return db_; }
    // Runs SQL that a test needs to set up, failing the test when it fails.
    void exec(const std::string& sql) {
        auto g = db::lock_connection(*db_);
        if (auto r = g->exec_batch(sql); !r) ADD_FAILURE() << sql << ": " << r.error().message;
    }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::shared_ptr<db::Database> db_;
};

}  // namespace qv::test
