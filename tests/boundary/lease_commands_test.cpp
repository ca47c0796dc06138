/*
 * Checks how edit leases are taken, renewed, given back and lost, by sending commands as different
 * users and reading the replies. The lease book, the notice log and the maintenance hold are all
 * reached through the one database h.db(), so what Ann's command changes decides what Bob is told
 * next. Time moves only when a case calls at(). The steps within a case build on each other: lapse
 * times and notice numbers follow from their order.
 */
#include <gtest/gtest.h>

#include "boundary/leases.hpp"
#include "boundary/notices.hpp"
#include "json/json.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Leases through the harness with a clock the test steps.
class LeaseCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads elapsed at every call, so at() takes effect on the next command without
        // setting the clock again; at(59) is seen as 1059 s.
        boundary::leases(h.db()).set_clock([this] { return LeaseClock::time_point{} + std::chrono::seconds(1000) + elapsed; });
    }
    void at(int seconds) { elapsed = std::chrono::seconds(seconds); }
    std::vector<Notice> notices_after(std::uint64_t seen) { return boundary::news_log(h.db()).since(seen).after; }

    RemoteHarness h;
    std::chrono::seconds elapsed{0};
    // The first mask grants reading, the second changing. The last number, not the display name,
    // tells lease holders apart.
    const SessionActor ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    const SessionActor bob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 6);
};

TEST_F(LeaseCommands, StepsOfTwoUsersOnOneInvoice) {
    struct LeaseStep {
        int at;
        const SessionActor* who;
        const char* command;
        const char* reply;  // the whole reply frame
    };
    const char* inv7 = R"({"table":"invoices","id":7})";
    // One history, whose rows must stay in order. Ann's lease from 0 would lapse at 60, but the
    // renewal at 59 moves that to 119, so Bob is still refused at 118 and Ann's renewal at 120
    // comes too late. Bob's renewal at 123 fails with the same code because his release at 122
    // left nothing to renew.
    const LeaseStep steps[] = {
        {0, &ann, "acquire_lease", R"({"id":1,"ok":{"ttl_seconds":60}})"},
        {1, &bob, "acquire_lease",
         R"({"id":1,"err":{"code":"record_busy","message":"Ann is editing this record.","details":{"holder":"Ann"}}})"},
        {2, &bob, "renew_lease",
         R"({"id":1,"err":{"code":"record_busy","message":"Ann is editing this record.","details":{"holder":"Ann"}}})"},
        {3, &bob, "release_lease", R"({"id":1,"ok":null})"},  // another's lease: nothing changes
        {59, &ann, "renew_lease", R"({"id":1,"ok":{"ttl_seconds":60}})"},
        {118, &bob, "acquire_lease",
         R"({"id":1,"err":{"code":"record_busy","message":"Ann is editing this record.","details":{"holder":"Ann"}}})"},
        {120, &ann, "renew_lease",
         R"({"id":1,"err":{"code":"lease_lost","message":"Your edit hold expired while this machine was away. Re-open the record before continuing.","details":null}})"},
        {121, &bob, "acquire_lease", R"({"id":1,"ok":{"ttl_seconds":60}})"},
        {122, &bob, "release_lease", R"({"id":1,"ok":null})"},
        {123, &bob, "renew_lease",
         R"({"id":1,"err":{"code":"lease_lost","message":"Your edit hold expired while this machine was away. Re-open the record before continuing.","details":null}})"},
    };
    for (const auto& s : steps) {
        at(s.at);
        EXPECT_EQ(h.call(*s.who, s.command, inv7), s.reply) << "+" << s.at << " s " << s.who->display_name << " "
                                                            << s.command;
    }
    // Notices: record_busy for each successful acquire, record_freed for the one release that removed a lease,
    // each naming the user whose request wrote it.
    std::vector<std::string> seen;
    for (const auto& n : notices_after(0)) seen.push_back(json::write(notice_json(n)));
    // Ten steps give three notices: refusals, renewals and the release at 3 write none. Ann's
    // lapse at 119 has no record_freed either; no catch_up ran before Bob took the record at 121.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        R"({"by":"Ann","holder":"Ann","id":7,"kind":"record_busy","seq":1,"table":"invoices"})",
                        R"({"by":"Bob","holder":"Bob","id":7,"kind":"record_busy","seq":2,"table":"invoices"})",
                        R"({"by":"Bob","id":7,"kind":"record_freed","seq":3,"table":"invoices"})"}));
}

// Both sessions carry user number 5 and neither sets a session_tag here, so a lease taken by one
// can be renewed and released by the other, whatever their display names.
TEST_F(LeaseCommands, OneUserOnTwoSessionsIsOneHolder) {
    const SessionActor ann_laptop = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann (laptop)", 5);
    h.ok(ann, "acquire_lease", R"({"table":"bills","id":3})");
    EXPECT_EQ(json::write(h.ok(ann_laptop, "renew_lease", R"(["bills",3])")), R"({"ttl_seconds":60})");
    // An empty result means no other user holds the record; otherwise it carries the error to
    // refuse with. The ASSERT below guards the dereference that follows it.
    EXPECT_FALSE(check_record_not_held(ann_laptop, h.db(), "bills", 3));
    ASSERT_TRUE(check_record_not_held(bob, h.db(), "bills", 3));
    EXPECT_EQ(check_record_not_held(bob, h.db(), "bills", 3)->code, "record_busy");
    h.ok(ann_laptop, "release_lease", R"({"table":"bills","id":3})");
    EXPECT_EQ(boundary::leases(h.db()).size(), 0u);
    at(61);
    EXPECT_FALSE(check_record_not_held(bob, h.db(), "attachments", 3));  // any table name, nothing held
}

// Two windows of one user share the lease (another user is refused while
// either holds it), but each keeps its own hold: one giving it back, or its
// save giving back its holds, leaves the record held for the other.
TEST_F(LeaseCommands, EachWindowOfOneUserKeepsItsOwnHold) {
    SessionActor ann_desk = ann, ann_laptop = ann;
    ann_desk.session_tag = "lan-1";
    ann_laptop.session_tag = "lan-2";
    const char* bill3 = R"({"table":"bills","id":3})";
    const char* bill4 = R"({"table":"bills","id":4})";
    h.ok(ann_desk, "acquire_lease", bill3);
    h.ok(ann_laptop, "acquire_lease", bill3);
    h.ok(ann_desk, "acquire_lease", bill4);
    h.ok(ann_laptop, "acquire_lease", bill4);
    // Taken after the four acquires, so their record_busy notices do not count in the check below.
    const std::uint64_t before = boundary::news_log(h.db()).since(0).latest;

    h.ok(ann_laptop, "release_lease", bill3);
    EXPECT_EQ(h.err(bob, "acquire_lease", bill3).code, "record_busy") << "the desk still edits bill 3";
    EXPECT_EQ(json::write(h.ok(ann_desk, "renew_lease", bill3)), R"({"ttl_seconds":60})");
    EXPECT_TRUE(notices_after(before).empty()) << "no record is free yet";
    // The desk's save gives back its holds: bill 3, which only it held, is free; bill 4 stays the laptop's.
    EXPECT_EQ(release_session_leases(ann_desk, h.db(), "bills"), std::vector<std::int64_t>{3});
    // The list returned above has bill 3 only, because it names records that became free. The
    // desk's hold on bill 4 went too: once the laptop releases that bill, Bob can take it.
    EXPECT_EQ(h.err(bob, "acquire_lease", bill4).code, "record_busy") << "the laptop still edits bill 4";
    EXPECT_EQ(json::write(h.ok(bob, "acquire_lease", bill3)), R"({"ttl_seconds":60})");

    h.ok(ann_laptop, "release_lease", bill4);
    EXPECT_EQ(json::write(h.ok(bob, "acquire_lease", bill4)), R"({"ttl_seconds":60})");
}

// A lease whose holder stopped renewing (a window closed, a program killed)
// is announced free at the next look at the notices after its lapse, once.
TEST_F(LeaseCommands, ALapsedLeaseIsAnnouncedFreeOnce) {
    // Both leases start at 0. The customer's lapses at 60; the vendor's, renewed at 30, lapses at
    // 90.
    h.ok(ann, "acquire_lease", R"({"table":"customers","id":4})");
    h.ok(bob, "acquire_lease", R"({"table":"vendors","id":2})");
    at(30);
    h.ok(bob, "renew_lease", R"({"table":"vendors","id":2})");
    // A lapse has no writer, so the expected texts below end at the id, with no name after it.
    const auto freed = [&](std::uint64_t seen) {
        std::vector<std::string> out;
        for (const auto& n : notices_after(seen))
            if (n.kind == NoticeKind::RecordFreed)
                out.push_back(n.table + " " + std::to_string(n.id) + (n.writer ? " by " + *n.writer : ""));
        return out;
    };
    at(59);
    // Sent for its effect, the look that announces lapses; the reply is ignored. At 59 one second
    // is left, and at exactly 60 the lease is over.
    h.ok(bob, "catch_up", R"({"seen":0})");
    EXPECT_TRUE(freed(0).empty()) << "still in force";
    at(60);
    h.ok(bob, "catch_up", R"({"seen":0})");
    EXPECT_EQ(freed(0), std::vector<std::string>{"customers 4"});
    const std::uint64_t seen = boundary::news_log(h.db()).since(0).latest;
    at(70);
    h.ok(ann, "catch_up", R"({"seen":0})");
    EXPECT_TRUE(freed(seen).empty()) << "announced once";
    // The look need not come from the holder: Ann's request announces the lapse of Bob's lease.
    at(90);
    h.ok(ann, "catch_up", R"({"seen":0})");
    EXPECT_EQ(freed(seen), std::vector<std::string>{"vendors 2"});
}

// Release is checked like acquire, for the table as well as for the right to change its area.
// Table names are matched with their case, so Invoices is refused where invoices would do.
TEST_F(LeaseCommands, RefusalsOfTablesGrantsAndArguments) {
    const SessionActor reader = RemoteHarness::user(area_bit(Area::Purchasing), kNoAreas, false, "Rita", 8);
    struct LeaseRefusal {
        const SessionActor* who;
        const char* command;
        const char* args;
        const char* code;
        const char* message;  // empty: not compared
    };
    const LeaseRefusal cases[] = {
        {&ann, "acquire_lease", R"({"table":"deposits","id":1})", "invalid_args",
         "'deposits' is not a document that can be edited under a lease."},
        {&ann, "release_lease", R"({"table":"Invoices","id":1})", "invalid_args",
         "'Invoices' is not a document that can be edited under a lease."},
        {&reader, "acquire_lease", R"({"table":"bills","id":1})", "not_permitted",
         "You can look at purchasing, but not change it."},
        {&reader, "release_lease", R"({"table":"bills","id":1})", "not_permitted",
         "You can look at purchasing, but not change it."},
        {&ann, "acquire_lease", R"({"table":"bills"})", "invalid_args", ""},
        {&ann, "renew_lease", "null", "invalid_args", ""},
        {&ann, "acquire_lease", R"({"table":"bills","id":1.5})", "invalid_args", ""},
    };
    for (const auto& c : cases) {
        auto e = h.err(*c.who, c.command, c.args);
        EXPECT_EQ(e.code, c.code) << c.command << " " << c.args;
        if (*c.message) {
            EXPECT_EQ(e.message, c.message) << c.args;
        }
    }
    EXPECT_EQ(boundary::leases(h.db()).size(), 0u);
    EXPECT_TRUE(notices_after(0).empty());
}

// The gate refuses Ann's renewal even of a lease still in force, yet lets her release through, so
// a hold can be given up while the books are closed.
TEST_F(LeaseCommands, TheMaintenanceGateStopsTakingButNotReleasing) {
    h.ok(ann, "acquire_lease", R"({"table":"projects","id":2})");
    // An empty result means the hold was taken. Taking it directly does not go through
    // enter_maintenance, which only administrators may use, so Bob can have it here as an ordinary
    // user.
    ASSERT_FALSE(boundary::maintenance_hold(h.db()).take(identity_of(bob), "Bob"));
    EXPECT_EQ(h.err(ann, "acquire_lease", R"({"table":"projects","id":3})").code, "maintenance");
    EXPECT_EQ(h.err(ann, "renew_lease", R"({"table":"projects","id":2})").code, "maintenance");
    EXPECT_TRUE(h.ok(ann, "release_lease", R"({"table":"projects","id":2})").is_null());
    EXPECT_EQ(boundary::leases(h.db()).size(), 0u);
    EXPECT_EQ(json::write(h.ok(bob, "acquire_lease", R"({"table":"projects","id":3})")), R"({"ttl_seconds":60})");
}

}  // namespace
}  // namespace qv::boundary
