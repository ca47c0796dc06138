/*
 * Exercises entering and leaving maintenance: who may do it, whose leases stand in the way, and
 * what other users meet while the books are closed. The commands act on state kept with one
 * database, so the cases also read the lease book, the maintenance hold and the notice log to see
 * what a reply alone does not show. Other users' leases must be taken before maintenance is
 * entered, since afterwards the gate refuses them.
 */
#include <gtest/gtest.h>

#include "boundary/leases.hpp"
#include "boundary/maintenance.hpp"
#include "boundary/notices.hpp"
#include "json/json.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// The describe command lists areas in this order, not alphabetically; a partial grant such as
// Rea's keeps it, with sales before books.
constexpr const char* kAllAreaNames = R"(["sales","purchasing","banking","payroll","books"])";

class MaintenanceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        boundary::leases(h.db()).set_clock([this] { return LeaseClock::time_point{} + std::chrono::seconds(500) + elapsed; });
    }
    std::vector<std::string> notice_texts(std::uint64_t seen = 0) {
        std::vector<std::string> out;
        for (const auto& n : boundary::news_log(h.db()).since(seen).after) out.push_back(json::write(notice_json(n)));
        return out;
    }
    std::uint64_t latest() { return boundary::news_log(h.db()).since(0).latest; }

    RemoteHarness h;
    std::chrono::seconds elapsed{0};
    const SessionActor ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    const SessionActor bob = RemoteHarness::admin("Bob", 6);
    const SessionActor cy = RemoteHarness::admin("Cy", 7);
};

TEST_F(MaintenanceCommands, OthersEditingRefuseWithoutForceAndAreFreedWithIt) {
    h.ok(ann, "acquire_lease", R"({"table":"invoices","id":7})");
    h.ok(bob, "acquire_lease", R"({"table":"bills","id":2})");  // Bob's own lease never blocks
    // The two acquires wrote notices 1 and 2, so those added by force start at 3.
    const std::uint64_t before = latest();
    EXPECT_EQ(h.call(bob, "enter_maintenance", "{}"),
              R"({"id":1,"err":{"code":"still_editing","message":"Ann is still editing — ask them to finish, or close with force.","details":{"holders":["Ann"]}}})");
    // A refused entry must change nothing: no notice, no lease removed, no holder set.
    EXPECT_EQ(latest(), before);
    EXPECT_EQ(boundary::leases(h.db()).size(), 2u);
    EXPECT_FALSE(boundary::maintenance_hold(h.db()).holder());

    EXPECT_TRUE(h.ok(bob, "enter_maintenance", R"({"force":true})").is_null());
    // The freed record is announced before maintenance itself, and "by" names Bob, whose force
    // removed the lease, not Ann, who held it.
    EXPECT_EQ(notice_texts(before), (std::vector<std::string>{
                                        R"({"by":"Bob","id":7,"kind":"record_freed","seq":3,"table":"invoices"})",
                                        R"({"by":"Bob","holder":"Bob","kind":"maintenance_on","seq":4})"}));
    EXPECT_EQ(boundary::leases(h.db()).size(), 1u);  // Bob's stays
    // This looks at leases alone, so Ann gets no refusal although the gate is already shut; her
    // command below is what meets it.
    EXPECT_FALSE(check_record_not_held(ann, h.db(), "invoices", 7));

    // Ann's next change meets the gate; Bob on another machine passes it.
    auto gate = h.err(ann, "acquire_lease", R"({"table":"invoices","id":7})");
    EXPECT_EQ(gate.code, "maintenance");
    EXPECT_EQ(gate.message,
              "The books are closed for maintenance by Bob — you can look, but changes must wait until it reopens.");
    const SessionActor bob_desk = RemoteHarness::admin("Bob at the desk", 6);
    h.ok(bob_desk, "acquire_lease", R"({"table":"invoices","id":7})");
    // Being an administrator does not get past another's hold: Cy is refused with the same code as
    // Ann.
    EXPECT_EQ(h.err(cy, "enter_maintenance", "{}").code, "maintenance");
    EXPECT_EQ(json::write(h.ok(ann, "describe")),
              R"({"display_name":"Ann","is_admin":false,"maintenance_holder":"Bob","read_areas":)" + std::string(kAllAreaNames) +
                  R"(,"write_areas":)" + kAllAreaNames + "}");
}

// Names pass through two steps: other_editors drops the caller's, removes repeats and sorts, then
// still_editing_phrase joins the rest and picks the verb. With Bob calling, Cy, Ann, Bea, Bob
// become "Ann and Bea and Cy are", while a lone Ann takes "is".
TEST_F(MaintenanceCommands, NamesAreSortedDeduplicatedAndWithoutTheCallersOwn) {
    struct MaintenanceEditorsCase {
        std::vector<std::string> in_force;
        const char* expected_who;  // nullptr: nobody blocks
    };
    const MaintenanceEditorsCase cases[] = {
        {{"Ann"}, "Ann is"},
        {{"Bea", "Ann", "Bea"}, "Ann and Bea are"},
        {{"Cy", "Ann", "Bea", "Bob"}, "Ann and Bea and Cy are"},
        {{"Bob", "Bob"}, nullptr},
        {{}, nullptr},
        {{"ann", "Ann"}, "Ann and ann are"},  // byte order, case kept
    };
    for (const auto& c : cases) {
        const auto others = other_editors(c.in_force, "Bob");
        // With nobody left there is no phrase to compare, so only the empty list is checked.
        if (!c.expected_who) {
            EXPECT_TRUE(others.empty());
            continue;
        }
        EXPECT_EQ(still_editing_phrase(others), c.expected_who);
    }
    // Three others through the command; expired leases neither block nor go.
    const SessionActor bea = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bea", 8);
    h.ok(ann, "acquire_lease", R"({"table":"customers","id":1})");
    h.ok(bea, "acquire_lease", R"({"table":"customers","id":2})");
    h.ok(cy, "acquire_lease", R"({"table":"customers","id":3})");
    auto e = h.err(bob, "enter_maintenance", R"({"force":false})");
    EXPECT_EQ(e.message, "Ann and Bea and Cy are still editing — ask them to finish, or close with force.");
    EXPECT_EQ(json::write(*e.details), R"({"holders":["Ann","Bea","Cy"]})");
    elapsed = std::chrono::seconds(61);
    EXPECT_TRUE(h.ok(bob, "enter_maintenance", R"({"force":true})").is_null());
    // The size counts lapsed entries as well: at 61 the three leases, good for 60 s, are out of
    // force but still in the book.
    EXPECT_EQ(boundary::leases(h.db()).size(), 3u);  // nothing in force, so nothing removed
}

TEST_F(MaintenanceCommands, LeavingTwiceAnnouncesOnceAndArgumentsAreChecked) {
    // The stray [1] does no harm: describe, like leave_maintenance further down, ignores arguments
    // it has no use for.
    EXPECT_EQ(json::write(h.ok(ann, "describe", "[1]")),
              R"({"display_name":"Ann","is_admin":false,"maintenance_holder":null,"read_areas":)" + std::string(kAllAreaNames) +
                  R"(,"write_areas":)" + kAllAreaNames + "}");
    const SessionActor reader = RemoteHarness::user(area_bit(Area::Sales) | area_bit(Area::Books), kNoAreas, false, "Rea", 9);
    EXPECT_EQ(json::write(h.ok(reader, "describe")),
              R"({"display_name":"Rea","is_admin":false,"maintenance_holder":null,"read_areas":["sales","books"],)"
              R"("write_areas":[]})");
    // An absent force reads as false, which is why {} and [] are accepted below, but a force of
    // null does not count as absent and is refused.
    for (const char* bad : {"null", "5", R"({"force":null})", R"({"force":"yes"})"}) {
        EXPECT_EQ(h.err(bob, "enter_maintenance", bad).code, "invalid_args") << bad;
    }
    EXPECT_EQ(h.err(ann, "enter_maintenance", "{}").message, "Only an administrator can do that.");
    EXPECT_TRUE(h.ok(bob, "enter_maintenance", "{}").is_null());
    EXPECT_TRUE(h.ok(bob, "enter_maintenance", "[]").is_null());  // re-entering refreshes and announces again
    EXPECT_TRUE(h.ok(cy, "leave_maintenance").is_null());         // any administrator, gate not applied
    EXPECT_TRUE(h.ok(cy, "leave_maintenance", "\"x\"").is_null());
    // Four successful commands leave three notices, because the second leave found no hold to end
    // and wrote nothing.
    EXPECT_EQ(notice_texts(), (std::vector<std::string>{R"({"by":"Bob","holder":"Bob","kind":"maintenance_on","seq":1})",
                                                        R"({"by":"Bob","holder":"Bob","kind":"maintenance_on","seq":2})",
                                                        R"({"by":"Cy","kind":"maintenance_off","seq":3})"}));
}

}  // namespace
}  // namespace qv::boundary
