// Books a benchmark builds once and keeps under the system's temporary
// folder between runs (removed by hand to build them again), and the opened
// copy of one that a run works on.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "db/connection.hpp"
#include "bench_fixture.hpp"

namespace qv::bench {

// The kept book `name` (a file name), made by `build(path)` when it is not
// there yet: the build writes `path` (the kept name with ".part" after it),
// which then takes the kept name, so a build cut short is never kept.
template <class Build>
std::filesystem::path kept_book(const std::string& name, Build build) {
    namespace fs = std::filesystem;
    const fs::path kept = fs::temp_directory_path() / name;
    if (fs::exists(kept)) return kept;
    const auto t0 = std::chrono::steady_clock::now();
    const fs::path part = kept.string() + ".part";
    fs::remove(part);
    build(part);
    fs::rename(part, kept);
    std::fprintf(stderr, "%s built in %.1f s\n", name.c_str(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return kept;
}

// A copy of a kept book in a folder of its own (named by `prefix`, `tag` and
// the process), opened; the folder goes with it.
struct BookCopy {
    std::filesystem::path dir;
    std::shared_ptr<db::Database> db;
    BookCopy(const std::filesystem::path& kept, const std::string& prefix, const std::string& tag) {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / (prefix + "-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(kept, dir / "accounting.db");
        auto opened = db::open_company_database((dir / "accounting.db").string());
        fixture_check(opened.has_value(), "open copy");
        db = *opened;
    }
    ~BookCopy() {
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace qv::bench
