/*
 * Sends catch_up as different users and checks the answer to the last sequence number a client has
 * seen: the later notices it may read, the newest number, and whether it must start over. Notices
 * are pushed straight into the news log with seq 0 and get their numbers there, from 1 in push
 * order, so the expected numbers follow from the order of the pushes.
 */
#include <gtest/gtest.h>

#include "boundary/notices.hpp"
#include "json/json.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

class CatchUpCommand : public ::testing::Test {
protected:
    // On a fresh host the row ids and the sequence numbers run alike, both from 1 to n.
    void push_rows(int n, const char* table = "invoices") {
        for (int i = 0; i < n; ++i) push_notice(h.db(), Notice{0, NoticeKind::RowChanged, table, i + 1, {}});
    }
    RemoteHarness h;
    // Has no write grant at all: reading is enough to catch up.
    const SessionActor everyone = RemoteHarness::user(kAllAreas, kNoAreas, false, "Ann", 5);
};

TEST_F(CatchUpCommand, FreshHostEmptyArgsAndRefusedArgs) {
    // h.call gives the whole reply with its id, h.ok only what stands under "ok". A missing `seen`
    // counts as 0.
    EXPECT_EQ(h.call(everyone, "catch_up", R"({"seen":0})"), R"({"id":1,"ok":{"notices":[],"seen":0,"start_over":false}})");
    EXPECT_EQ(json::write(h.ok(everyone, "catch_up", "{}")), R"({"notices":[],"seen":0,"start_over":false})");
    for (const char* bad : {"null", "5", R"({"seen":-1})", R"({"seen":1.5})", R"({"seen":"3"})"}) {
        EXPECT_EQ(h.err(everyone, "catch_up", bad).code, "invalid_args") << bad;
    }
}

TEST_F(CatchUpCommand, WindowEdgesAfterFifteenHundredNotices) {
    push_rows(1500);
    struct CatchUpWindowCase {
        std::uint64_t seen;
        bool start_over;
        std::size_t count;
        std::int64_t first_seq;
    };
    // After 1500 notices, 501 to 1500 can still be had. A client at 500 needs 501 next and gets
    // all 1000; one at 499 needs 500, which is gone, and must start over. 1500 is up to date,
    // while 1501 is ahead of the host and starts over too.
    const CatchUpWindowCase cases[] = {{500, false, 1000, 501}, {499, true, 0, 0}, {0, true, 0, 0},
                                {1499, false, 1, 1500},  {1500, false, 0, 0}, {1501, true, 0, 0}};
    for (const auto& c : cases) {
        const json::Value v = h.ok(everyone, "catch_up", "{\"seen\":" + std::to_string(c.seen) + "}");
        EXPECT_EQ(*v.find("seen")->unsigned_if(), 1500u) << c.seen;
        EXPECT_EQ(*v.find("start_over")->bool_if(), c.start_over) << c.seen;
        const auto& list = *v.find("notices")->array_if();
        ASSERT_EQ(list.size(), c.count) << c.seen;
        // front() on an empty list is undefined, so first_seq counts only where notices are
        // expected.
        if (c.count) {
            EXPECT_EQ(*list.front().find("seq")->unsigned_if(), static_cast<std::uint64_t>(c.first_seq)) << c.seen;
        }
    }
}

TEST_F(CatchUpCommand, ARestartedHostTellsAClientAheadOfItToStartOver) {
    push_rows(3);
    // The answer carries the host's own 3, not the client's 40, so the client can go on from the
    // host's numbering.
    EXPECT_EQ(json::write(h.ok(everyone, "catch_up", R"({"seen":40})")), R"({"notices":[],"seen":3,"start_over":true})");
}

TEST_F(CatchUpCommand, EachUserSeesTheAreasTheyMayRead) {
    const SessionActor sales_reader = RemoteHarness::user(area_bit(Area::Sales), kNoAreas, false, "Sam", 9);
    SessionActor host = sales_reader;
    host.is_local = true;
    // These six get seq 1 to 6 in this order. The sales reader is given 2, 3 and 6: the invoice,
    // and the two maintenance notices, which name no table. The numbers keep their gaps.
    push_notice(h.db(), Notice{0, NoticeKind::RowChanged, "bills", 4, {}});
    push_notice(h.db(), Notice{0, NoticeKind::RecordBusy, "invoices", 7, std::string("Ann")});
    push_notice(h.db(), Notice{0, NoticeKind::MaintenanceOn, {}, 0, std::string("Bob")});
    push_notice(h.db(), Notice{0, NoticeKind::RowChanged, "attachments", 2, {}});
    push_notice(h.db(), Notice{0, NoticeKind::RowChanged, "deposits", 3, {}});
    push_notice(h.db(), Notice{0, NoticeKind::MaintenanceOff, {}, 0, {}});
    EXPECT_EQ(json::write(h.ok(sales_reader, "catch_up", "{}")),
              R"({"notices":[{"holder":"Ann","id":7,"kind":"record_busy","seq":2,"table":"invoices"},)"
              R"({"holder":"Bob","kind":"maintenance_on","seq":3},{"kind":"maintenance_off","seq":6}],)"
              R"("seen":6,"start_over":false})");
    // The attachments notice is withheld even from an administrator.
    EXPECT_EQ(json::write(h.ok(RemoteHarness::admin(), "catch_up", "[2]")).find("attachments"), std::string::npos);
    // The local actor sees all six although its read grant is still Sales alone: is_local
    // outweighs the areas.
    EXPECT_EQ(visible_notices(host, boundary::news_log(h.db()), 0).size(), 6u);
}

}  // namespace
}  // namespace qv::boundary
