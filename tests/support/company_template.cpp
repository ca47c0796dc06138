#include "support/company_template.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "util/dates.hpp"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// QV_TEST_PLANNER_STATS names a company file whose planner statistics
// (sqlite_stat1, as ANALYZE wrote them on a large book) every test book then
// carries: the planner chooses the plans of a large company on the tests'
// small ones, so a result that depends on the plan shows as a failure.
const char* planner_stats_source() {
    const char* path = std::getenv("QV_TEST_PLANNER_STATS");
    return path && *path ? path : nullptr;
}

// Copies the statistics rows of the file `source` into the template.
bool take_planner_stats(const fs::path& path, const char* source) {
    auto c = db::open_configured_connection(path.string());
    if (!c) {
        ADD_FAILURE() << "company template: " << c.error().message;
        return false;
    }
    auto copied = (*c)->exec_batch("ANALYZE sqlite_schema; DELETE FROM sqlite_stat1;");
    if (copied) {
        auto attached = (*c)->execute("ATTACH ?1 AS stats_source", std::string(source));
        if (!attached) copied = std::unexpected(attached.error());
    }
    if (copied) copied = (*c)->exec_batch("INSERT INTO sqlite_stat1 SELECT * FROM stats_source.sqlite_stat1;"
                                          " DETACH stats_source; PRAGMA wal_checkpoint(TRUNCATE);");
    if (!copied) ADD_FAILURE() << "company template statistics from " << source << ": " << copied.error().message;
    return copied.has_value();
}

std::string template_key() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::string identity = exe.string();
    if (!ec) {
        identity += "|" + std::to_string(fs::file_size(exe, ec));
        const auto stamp = fs::last_write_time(exe, ec).time_since_epoch().count();
        identity += "|" + std::to_string(stamp);
    }
    identity += "|" + dates::local_today();
    if (const char* stats = planner_stats_source()) identity += std::string("|stats:") + stats;
    return fmt::format("{:016x}", std::hash<std::string>{}(identity));
}

// Templates of earlier builds or days are removed once they are a day old;
// younger ones may still serve a run of another build.
void remove_stale_templates(const fs::path& dir, const fs::path& keep) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path() == keep) continue;
        std::error_code age_ec;
        const auto written = fs::last_write_time(it->path(), age_ec);
        if (!age_ec && now - written > std::chrono::hours(24)) fs::remove(it->path(), age_ec);
    }
}

fs::path build_template() {
    const fs::path dir = fs::temp_directory_path() / "quorvane-test-templates";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path path = dir / (template_key() + ".db");
    if (fs::exists(path, ec)) return path;

    const fs::path building = dir / fmt::format("{}.{}.building", path.stem().string(), ::getpid());
    fs::remove(building, ec);
    {
        auto d = db::open_company_database(building.string());
        if (!d) {
            ADD_FAILURE() << "company template: " << d.error().message;
            return {};
        }
        auto g = db::lock_connection(**d);
        if (auto r = g->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)"); !r) {
            ADD_FAILURE() << "company template: " << r.error().message;
            return {};
        }
    }  // the last connection closes here and removes its (empty) log
    if (const char* stats = planner_stats_source(); stats && !take_planner_stats(building, stats)) return {};
    if (fs::exists(building.string() + "-wal", ec)) {
        ADD_FAILURE() << "company template: the log was left beside " << building;
        return {};
    }
    fs::rename(building, path, ec);
    if (ec) {
        ADD_FAILURE() << "company template: " << ec.message();
        return {};
    }
    remove_stale_templates(dir, path);
    return path;
}

}  // namespace

const fs::path& migrated_company_template() {
    static const fs::path path = build_template();
    return path;
}

void copy_company_template(const fs::path& path) {
    std::error_code ec;
    fs::copy_file(migrated_company_template(), path, ec);
    if (ec) ADD_FAILURE() << "copy company template to " << path << ": " << ec.message();
}

}  // namespace qv::test
