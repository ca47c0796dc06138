// Where the scripts of tests/support/ (local stand-ins for outside services)
// lie. The test build writes the folder into qv_test_support_dir.txt beside
// the test binary, so that no compile flag names a path of this checkout (a
// flag with the path would keep the compiler cache from serving another
// clone); QV_TEST_SUPPORT_DIR in the environment takes precedence.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv::test {

inline std::string support_dir() {
    if (const char* dir = std::getenv("QV_TEST_SUPPORT_DIR"); dir && *dir) return dir;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::ifstream in(exe.parent_path() / "qv_test_support_dir.txt");
    std::string dir;
    std::getline(in, dir);
    return dir;
}

}  // namespace qv::test
