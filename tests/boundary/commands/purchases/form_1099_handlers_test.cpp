// The host's Form 1099 commands: the default threshold, the settings saved
// and read back, the account picker, and the purchasing grant they need.
#include <gtest/gtest.h>

#include <string>

#include "support/remote_harness.hpp"

namespace qv::test {
namespace {

using boundary::Area;
using boundary::area_bit;

// Asks for the 1099 report with and without a threshold, then saves settings and reads them back
// through the account picker. One user holds purchasing and the other only books, so the same
// request shows both the answer and the refusal. The later steps build on the saved settings, so
// the save must come before the picker is read.
TEST(Form1099Handlers, ReportSettingsAndAccountsOverTheHost) {
    RemoteHarness h;
    const auto buyer = RemoteHarness::user(area_bit(Area::Purchasing), area_bit(Area::Purchasing));
    const auto books_only = RemoteHarness::user(area_bit(Area::Books), area_bit(Area::Books));

    // With no threshold or a null one the tax year decides: 600 for 2025 and 2000 for 2026. An
    // explicit 0 is kept as 0 and does not count as missing.
    const struct {
        const char* args;
        double threshold;
    } cases[] = {{R"({"tax_year":2025})", 600.0}, {R"({"tax_year":2026,"threshold":null})", 2000.0},
                 {R"([2026, 0])", 0.0}};
    for (const auto& c : cases) {
        const json::Value report = h.ok(buyer, "get_1099_report", c.args);
        const json::Value* t = report.find("threshold");
        ASSERT_NE(t, nullptr) << c.args;
        // A JSON number can be held as a double or as an unsigned integer, so both forms are read
        // before comparing.
        const double got = t->double_if() ? *t->double_if() : static_cast<double>(*t->unsigned_if());
        EXPECT_EQ(got, c.threshold) << c.args;
    }
    EXPECT_EQ(h.err(buyer, "get_1099_report", "{}").code, "invalid_args");
    EXPECT_EQ(h.err(books_only, "get_1099_report", R"({"tax_year":2025})").code, "not_permitted");

    // The account id sent twice is stored once.
    const json::Value saved = h.ok(buyer, "save_1099_settings", R"({"settings":{"counts":"selected","account_ids":[1,1]}})");
    EXPECT_EQ(json::write(saved), R"({"account_ids":[1],"counts":"selected"})");
    const auto missing = h.err(buyer, "save_1099_settings", R"({"settings":{"counts":"all","account_ids":[77777]}})");
    EXPECT_EQ(missing.code, "not_found");
    EXPECT_EQ(missing.message, "account 77777 not found");

    const json::Value accounts = h.ok(buyer, "get_1099_accounts", R"({"tax_year":2025})");
    // Still the first save's choice: the refused save asked for "all" and must have changed
    // nothing.
    EXPECT_EQ(*accounts.find("counts")->string_if(), "selected");
    EXPECT_GT(accounts.find("accounts")->size(), 0u);
    EXPECT_EQ(json::write(h.ok(buyer, "get_1099_eligible_vendors")), "[]");
}

}  // namespace
}  // namespace qv::test
