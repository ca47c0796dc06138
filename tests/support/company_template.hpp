// A migrated, seeded company file shared by every test process of this test
// binary; fixtures copy it instead of migrating a new file each time (CTest
// runs each test case in its own process, and migrating takes about a second,
// several under the sanitizers).
#pragma once

#include <filesystem>

namespace qv::test {

// The template's path, built on first use and then reused by later
// processes. It is keyed by this binary's path, size and modification time
// and by the local date, so a rebuilt binary (a changed schema or seed) or a
// new day never reads an older file. Built under a private name and renamed
// into place, so a process never copies a half-written file. Fails the
// calling test (and returns an empty path) when the file cannot be built.
const std::filesystem::path& migrated_company_template();

// Copies the template to `path`, which must not exist yet.
void copy_company_template(const std::filesystem::path& path);

}  // namespace qv::test
