// A migrated, seeded company file built once per test run; fixtures copy it
// instead of migrating a new file each time.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

// Built on first use in its own folder, removed at exit.
inline const std::filesystem::path& migrated_company_template() {
    static TempDir dir;
    static const std::filesystem::path path = [] {
        const auto p = dir / "remote-template.db";
        auto d = db::open_company_database(p.string());
        EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message);
        return p;  // the Database closes here, checkpointing its log into the file
    }();
    return path;
}

}  // namespace qv::test
