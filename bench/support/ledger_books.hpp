// The ledger book of support/ledger_fixture.hpp kept under the system's
// temporary folder between runs ("quorvane-gl-pages-<lines>.db", 1,000,000
// lines for kMillionLineEntries entries; removed by hand to build it again).
#pragma once

#include <filesystem>
#include <string>

#include "kept_books.hpp"
#include "ledger_fixture.hpp"

namespace qv::bench {

// The kept book of `entries` entries (3.33 lines each, over ten years).
inline std::filesystem::path kept_ledger_book(int entries) {
    const long long lines = static_cast<long long>(entries) * 10 / 3;
    return kept_book("quorvane-gl-pages-" + std::to_string(lines) + ".db", [entries](const std::filesystem::path& part) {
        auto fx = build_ledger_fixture(entries, "gl-pages");
        fx->state.database.reset();
        std::filesystem::copy_file(fx->dir / "accounting.db", part, std::filesystem::copy_options::overwrite_existing);
    });
}

}  // namespace qv::bench
