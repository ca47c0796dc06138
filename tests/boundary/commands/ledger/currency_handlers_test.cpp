// The host's currency and exchange-rate commands through the remote frame.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Takes one made-up currency and one stored rate through creation, lookup, conversion and
// deletion, switching between a user without grants and one with full access. Replies come from
// the commands, while this helper reads stamps and audit rows under the connection lock. It gives
// "NULL" for a NULL column and an empty string after a failed query.
std::string currency_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
        return st.is_null(0) ? std::string("NULL") : st.get_text(0);
    });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

TEST(CurrencyHandlers, AnyUserReadsBooksWritersChangeAndInverseRatesAnswer) {
    RemoteHarness h;
    const auto nobody = RemoteHarness::user(kNoAreas, kNoAreas, false, "Nob", 9);
    const auto writer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    EXPECT_TRUE(h.ok(nobody, "get_currencies").is_array());
    // A null filter must be answered just like a call without arguments.
    EXPECT_TRUE(h.ok(nobody, "get_currencies", R"({"filter":null})").is_array());

    const std::string gbp = R"({"currency":{"code":"GBX","name":"Test pound","symbol":"£","decimal_places":2,"is_active":true}})";
    EXPECT_EQ(h.err(nobody, "create_currency", gbp).code, "not_permitted");
    const auto made = h.ok(writer, "create_currency", gbp);
    ASSERT_TRUE(made.find("id")) << json::write(made);
    // The refused attempt came first, so a count of 1 also shows that it left no audit entry.
    EXPECT_EQ(currency_text(h, "SELECT COUNT(*) || ':' || MAX(user_id) FROM audit_log WHERE table_name = 'currencies'"),
              "1:Ann");
    EXPECT_EQ(*h.ok(nobody, "get_currency_by_code", R"({"code":"GBX"})").find("name")->string_if(), "Test pound");
    // The same body that was good for a create has no id, which an update needs.
    EXPECT_EQ(h.err(writer, "update_currency", gbp).message, "Currency ID required");

    const auto rate = h.ok(writer, "create_exchange_rate",
                           R"({"rate":{"from_currency_code":"GBX","to_currency_code":"USD","rate":1.25,)"
                           R"("effective_date":"2026-01-01","source":"manual"}})");
    ASSERT_TRUE(rate.find("id"));
    EXPECT_EQ(currency_text(h, "SELECT created_by FROM exchange_rates WHERE id = " + json::write(*rate.find("id"))), "Ann");

    struct Case {
        std::string from, to, rate, source;
    };
    // One direction is stored. The reverse is worked out as 1 / 1.25 = 0.8 and says so in its
    // source, and a currency against itself is 1.0. The date asked for is a month after the
    // effective date, so the earlier rate still has to apply.
    for (const Case& c : {Case{"GBX", "USD", "1.25", "manual"}, Case{"USD", "GBX", "0.8", "inverse:manual"},
                          Case{"USD", "USD", "1.0", "identity"}}) {
        const auto r = h.ok(nobody, "get_exchange_rate_for_date",
                            R"({"from_code":")" + c.from + R"(","to_code":")" + c.to + R"(","date":"2026-02-01"})");
        EXPECT_EQ(json::write(*r.find("rate")), c.rate) << c.from << c.to;
        EXPECT_EQ(*r.find("source")->string_if(), c.source) << c.from << c.to;
    }
    // Uses the inverse rate: 50 * 0.8 = 40.
    const auto converted = h.ok(nobody, "convert_currency",
                                R"({"from_code":"USD","to_code":"GBX","amount":50,"date":"2026-02-01"})");
    EXPECT_EQ(json::write(*converted.find("converted_amount")), "40.0");
    EXPECT_TRUE(h.ok(writer, "delete_exchange_rate", "{\"id\":" + json::write(*rate.find("id")) + "}").is_null());
    // Zero after a single delete shows that the inverse and identity answers were never saved as
    // rates.
    EXPECT_EQ(h.ok(nobody, "get_exchange_rates").size(), 0u);
}

}  // namespace
}  // namespace qv::boundary
