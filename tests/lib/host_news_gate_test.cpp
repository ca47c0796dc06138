// What the host's own desktop changes reaches the LAN clients as their own
// saves do: a notice of each row a desktop command wrote, of the tables the
// clients' screens read; nothing for a read, a refusal, or while no host runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "boundary/host_window.hpp"
#include "boundary/news_log.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/lan_fixture.hpp"

namespace qv::lib {
namespace {

using Changed = std::set<std::pair<std::string, std::int64_t>>;

// The row_changed notices the log holds after `seen`.
Changed host_notices_after(db::Database& db, std::uint64_t seen) {
    Changed out;
    for (const auto& n : boundary::news_log(db).since(seen).after)
        if (n.kind == boundary::NoticeKind::RowChanged) out.emplace(n.table, n.id);
    return out;
}

std::uint64_t latest_notice(db::Database& db) { return boundary::news_log(db).since(0).latest; }

std::int64_t reply_id(const CommandReply& r) {
    auto v = json::parse(r.body);
    if (!v) return -1;
    if (const auto* id = v->find("id")) {
        if (const auto* s = id->signed_if()) return *s;
        if (const auto* u = id->unsigned_if()) return static_cast<std::int64_t>(*u);
    }
    if (const auto* s = v->signed_if()) return *s;
    if (const auto* u = v->unsigned_if()) return static_cast<std::int64_t>(*u);
    return -1;
}

constexpr const char* kJurisdiction =
    R"({"jurisdiction":{"name":"Texas","tax_rate":6.25,"jurisdiction_type":"state","is_active":true,"filing_frequency":"monthly"}})";

TEST(HostNewsGate, ADesktopChangeWhileHostingIsAnnouncedToTheClients) {
    test::LanFixture lan;
    AppState state;
    state.database = lan.shared();
    state.host.exchange(lan.host);
    db::Database& db = *state.database;

    auto seen = latest_notice(db);
    const auto made = test::dispatch_and_wait(state, "create_tax_jurisdiction", kJurisdiction);
    ASSERT_TRUE(made.ok) << made.body;
    const std::int64_t place = reply_id(made);
    ASSERT_GT(place, 0) << made.body;
    EXPECT_TRUE(host_notices_after(db, seen).contains({"tax_jurisdictions", place}));

    seen = latest_notice(db);
    const auto rate = test::dispatch_and_wait(state, "create_tax_rate",
        R"({"rate":{"name":"State","rate":6.25,"jurisdiction_id":)" + std::to_string(place) + "}}");
    ASSERT_TRUE(rate.ok) << rate.body;
    const auto rate_notices = host_notices_after(db, seen);
    EXPECT_TRUE(rate_notices.contains({"tax_rates", reply_id(rate)})) << rate.body;
    // Rows of tables no client screen reads (the audit trail's own) are not announced.
    for (const auto& [table, id] : rate_notices) EXPECT_NE(table, "audit_log");

    seen = latest_notice(db);
    const auto read = test::dispatch_and_wait(state, "get_company_settings");
    EXPECT_TRUE(read.ok) << read.body;
    const auto refused = test::dispatch_and_wait(state, "create_tax_rate", R"({"rate":{"name":"Orphan","rate":5}})");
    EXPECT_FALSE(refused.ok) << "a rate without its jurisdiction is refused";
    EXPECT_TRUE(host_notices_after(db, seen).empty()) << "a read and a refusal announce nothing";

    state.host.exchange(nullptr);
    seen = latest_notice(db);
    ASSERT_TRUE(test::dispatch_and_wait(state, "create_class", R"({"class":{"name":"Retail","is_active":true}})").ok);
    EXPECT_TRUE(host_notices_after(db, seen).empty()) << "without a running host nothing is announced";
}

// A desktop change names this computer's window as its writer, so a LAN
// user's open form says who changed its record and tells it from its own save.
TEST(HostNewsGate, ADesktopChangeNamesTheHostWindowAsItsWriter) {
    test::LanFixture lan;
    AppState state;
    state.database = lan.shared();
    state.host.exchange(lan.host);
    db::Database& db = *state.database;
    const auto own = boundary::host_window_actor();
    ASSERT_TRUE(own.display_name.ends_with(" on the host computer")) << own.display_name;

    const auto seen = latest_notice(db);
    const auto made = test::dispatch_and_wait(state, "create_tax_jurisdiction", kJurisdiction);
    ASSERT_TRUE(made.ok) << made.body;
    const auto after = boundary::news_log(db).since(seen).after;
    ASSERT_FALSE(after.empty());
    for (const auto& n : after) {
        EXPECT_EQ(n.writer, own.display_name) << n.table << " " << n.id;
        EXPECT_EQ(n.origin, std::string(boundary::kHostWindowTag)) << n.table << " " << n.id;
    }
    state.host.exchange(nullptr);
}

}  // namespace
}  // namespace qv::lib
