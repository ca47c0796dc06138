// What a run of an IIF file whose accounts are not matched costs beside the
// same file matched: every block of it is a problem reported in words, and
// reporting them costs no more than importing them would.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "services/import/iif_import.hpp"
#include "support/company_db.hpp"
#include "support/iif_long_file.hpp"
#include "support/time_bound.hpp"

namespace qv::imports {
namespace {

struct TimedRun {
    std::chrono::duration<double> took{};
    models::IifImportResult result;
};

TimedRun iif_cost_run(const std::string& text, bool matched) {
    test::CompanyDb company;
    const models::IifImportOptions options =
        matched ? test::iif_long_file_map(company.db()) : test::iif_long_file_unmatched();
    const auto t0 = std::chrono::steady_clock::now();
    auto r = import_iif_text(company.db(), text, options);
    TimedRun out{std::chrono::steady_clock::now() - t0, {}};
    EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
    if (r) out.result = std::move(*r);
    return out;
}

TEST(IifRunCost, AnUnmatchedFileCostsNoMoreThanTheSameFileMatched) {
    constexpr int kBlocks = 4000;
    const std::string text = test::iif_long_file(kBlocks);
    const TimedRun matched = iif_cost_run(text, true);
    const TimedRun unmatched = iif_cost_run(text, false);
    ASSERT_EQ(matched.result.imported, static_cast<std::uint64_t>(kBlocks));
    ASSERT_EQ(unmatched.result.imported, 0u);
    ASSERT_EQ(unmatched.result.errors.size(), static_cast<std::size_t>(kBlocks));
    EXPECT_EQ(unmatched.result.errors.front(),
              "INVOICE 700000 (line 69): Account \"Widget Sales\" isn't matched to one here — choose it under "
              "Accounts.");
    // Generous: the unmatched run writes nothing, so it should cost less.
    const auto bound = 2 * matched.took + test::time_bound(std::chrono::seconds(1));
    EXPECT_LE(unmatched.took.count(), std::chrono::duration<double>(bound).count())
        << "matched " << matched.took.count() << " s, unmatched " << unmatched.took.count() << " s";
}

}  // namespace
}  // namespace qv::imports
