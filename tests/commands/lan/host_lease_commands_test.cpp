// The hosting computer's edit form holds the record it shows as a LAN user's
// form does: LAN users are told the host window's user is editing it and
// their saves are refused while it is held; not hosting, nothing is held.
#include <gtest/gtest.h>

#include <string>

#include "boundary/host_window.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_call.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/lan_fixture.hpp"
#include "support/remote_harness.hpp"

namespace qv::commands {
namespace {

constexpr const char* kInvoice7 = R"({"table":"invoices","id":7})";

std::string lan_answer(db::Database& db, const boundary::SessionActor& who, const char* command) {
    auto args = json::parse(kInvoice7);
    auto r = boundary::run_remote_command(who, db, command, std::move(*args));
    return r ? "ok" : r.error().code + ": " + r.error().message;
}

TEST(HostLeaseCommands, TheHostWindowHoldsItsFormsRecordWhileHostingAndLanUsersAreToldWho) {
    test::LanFixture lan;
    lib::AppState state;
    state.database = lan.shared();
    db::Database& db = *state.database;
    const auto ann = test::RemoteHarness::user(boundary::kAllAreas, boundary::kAllAreas, false, "Ann", 5);
    const std::string host_name = boundary::host_window_actor().display_name;

    // Not hosting: nothing is held.
    auto r = test::dispatch_and_wait(state, "hold_hosted_record", kInvoice7);
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(r.body, R"({"held":false})");
    EXPECT_EQ(lan_answer(db, ann, "acquire_lease"), "ok");
    EXPECT_EQ(lan_answer(db, ann, "release_lease"), "ok");

    state.host.exchange(lan.host);
    const auto seen = boundary::news_log(db).since(0).latest;
    r = test::dispatch_and_wait(state, "hold_hosted_record", kInvoice7);
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(r.body, R"({"held":true})");
    const auto busy = boundary::news_log(db).since(seen).after;
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_EQ(busy[0].kind, boundary::NoticeKind::RecordBusy);
    EXPECT_EQ(busy[0].holder, host_name);
    EXPECT_EQ(busy[0].origin, std::string(boundary::kHostWindowTag));
    EXPECT_EQ(lan_answer(db, ann, "acquire_lease"), "record_busy: " + host_name + " is editing this record.");
    EXPECT_EQ(boundary::check_record_not_held(ann, db, "invoices", 7).has_value(), true)
        << "a LAN user's save is refused while the host window holds the record";

    // A renewal keeps the hold without a second notice.
    r = test::dispatch_and_wait(state, "hold_hosted_record", kInvoice7);
    EXPECT_EQ(r.body, R"({"held":true})");
    EXPECT_EQ(boundary::news_log(db).since(seen).after.size(), 1u);

    r = test::dispatch_and_wait(state, "release_hosted_record", kInvoice7);
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(lan_answer(db, ann, "acquire_lease"), "ok");
    // Now Ann holds it: the host window's hold is refused in her name.
    r = test::dispatch_and_wait(state, "hold_hosted_record", kInvoice7);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.body.find("Ann is editing this record."), std::string::npos) << r.body;
    state.host.exchange(nullptr);
}

}  // namespace
}  // namespace qv::commands
