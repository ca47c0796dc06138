#include "support/company_template.hpp"

#include <unistd.h>

#include <chrono>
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
