// The remote customer merge: its refusal of one customer twice, and a held
// customer on either side moving nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Tries merges that must be refused and checks that the database is unchanged. Two customers are
// stored and the only estimate belongs to customer 2, the one to be merged away, so a merge that
// went part of the way would show in the estimate's customer. The counting helper gives -1 when a
// query has no row.
std::int64_t merge_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

TEST(CustomerMergeHandlers, SameCustomerTwiceIsRefusedAndAHeldSideMovesNothing) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme'), ('ACME')");
    h.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date) VALUES ('E-1', 2, '2026-01-01')");
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    const auto bob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 6);
    const auto same = h.err(ann, "merge_customers", R"({"survivor_id":1,"loser_id":1})");
    EXPECT_EQ(same.code, "validation");
    EXPECT_EQ(same.message, "Pick two different customers to merge.");
    // Bob holds first the survivor, then the loser; either lease alone must block the merge.
    for (const char* held : {"1", "2"}) {
        h.ok(bob, "acquire_lease", std::string(R"({"table":"customers","id":)") + held + "}");
        const auto busy = h.err(ann, "merge_customers", R"({"survivor_id":1,"loser_id":2})");
        EXPECT_EQ(busy.code, "record_busy") << held;
        EXPECT_EQ(busy.message, "Bob is editing this record.");
        EXPECT_EQ(merge_count(h, "SELECT COUNT(*) FROM customers"), 2);
        EXPECT_EQ(merge_count(h, "SELECT customer_id FROM estimates"), 2);
        // Bob lets go before the next round, so that each round tests one held side only.
        h.ok(bob, "release_lease", std::string(R"({"table":"customers","id":)") + held + "}");
    }
}

}  // namespace
}  // namespace qv
