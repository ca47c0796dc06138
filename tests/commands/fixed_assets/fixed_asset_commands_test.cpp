/*
 * Runs the fixed asset commands against a company file and checks the exact JSON or error text
 * they answer. SetUp opens a new database for each test, puts it in the shared state and fills the
 * registry, and the helpers then send calls through that registry. Requests are built from one
 * sample asset whose account ids are looked up in the database. The first test is a single chain
 * in which a step depends on what the earlier ones posted, while the other two look at which input
 * is accepted and how refusals read.
 */
#include "commands/fixed_assets/register.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "lib/command_registry.hpp"
#include "support/command_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::commands {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The commands as the front end calls them: through the dispatch, on the
// worker pool, with a real company file.
class FixedAssetCommands : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = db::open_company_database((dir_ / "company.db").string());
        ASSERT_TRUE(d) << d.error().message;
        state_.database = *d;
        register_fixed_asset_commands(registry_);
        // Registration problems are collected in the registry, so they must be asked for here. The
        // count below has to be changed together with the number of registered commands.
        ASSERT_TRUE(registry_.problems().empty()) << registry_.problems().front();
        EXPECT_EQ(registry_.registered_count(), 8u);
    }

    lib::CommandReply call(std::string_view name, std::string_view args) {
        return test::call_command(registry_, state_, name, args);
    }
    std::string ok(std::string_view name, std::string_view args) {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    // The connection stays locked until this function returns, so the id is copied into a text and
    // the lock is gone before a command runs. An unknown account number gives "0" instead of
    // stopping the test.
    std::string account(const char* number) {
        auto g = db::lock_connection(*state_.database);
        auto id = g->query_row("SELECT id FROM accounts WHERE account_number = ?1",
                               [](db::Stmt& s) { return s.get_int64(0); }, number);
        return id ? std::to_string(*id) : "0";
    }
    // The extra text goes right before the closing brace, so it must be empty or start with a
    // comma. A cost of 1000 over 10 months gives the 100 a month that the tests expect.
    std::string asset_json(const std::string& extra) {
        return R"({"name":"Truck","asset_account_id":)" + account("1500") + R"(,"accumulated_account_id":)" +
               account("1510") + R"(,"expense_account_id":)" + account("6600") +
               R"(,"acquired_date":"2024-01-15","in_service_date":"2024-01-15","cost":1000,"useful_life_months":10)" +
               extra + "}";
    }

    // Members are destroyed in reverse order, so declaring the folder first keeps it in place
    // until the state holding the database is gone.
    test::TempDir dir_;
    lib::AppState state_;
    lib::CommandRegistry registry_;
};

TEST_F(FixedAssetCommands, TheRegisterEndToEnd) {
    // Preview of an unsaved asset.
    const std::string preview = ok("get_depreciation_schedule", R"({"asset":)" + asset_json("") + "}");
    // The asset enters service on 15 January, yet January carries a full 100 and not half a month:
    // 1000 less 100 leaves a book value of 900.
    EXPECT_THAT(preview, ::testing::StartsWith(
                             R"([{"period_end":"2024-01-31","amount":100.0,"accumulated":100.0,"book_value":900.0,"posted":false},)"));

    EXPECT_EQ(ok("save_fixed_asset", R"({"asset":)" + asset_json("") + "}"), "1");
    EXPECT_EQ(ok("list_fixed_assets", "{}"),
              R"([{"id":1,"name":"Truck","description":null,"asset_account_id":)" + account("1500") +
                  R"(,"accumulated_account_id":)" + account("1510") + R"(,"expense_account_id":)" + account("6600") +
                  R"(,"acquired_date":"2024-01-15","in_service_date":"2024-01-15","cost":1000.0,"salvage_value":0.0,)"
                  R"("useful_life_months":10,"method":"straight_line","prior_depreciation":0.0,)"
                  R"("depreciation_start":null,"status":"active","disposed_date":null,"disposal_proceeds":null,)"
                  R"("notes":null,"accumulated":0.0,"book_value":1000.0,"depreciated_through":null}])");

    // Posting through the end of February makes one journal entry per month, two in total, and
    // adds them up to 200.
    EXPECT_THAT(ok("post_depreciation", R"({"throughDate":"2024-02-29"})"),
                MatchesRegex(R"(\{"entries":\[\{"period_end":"2024-01-31","journal_entry_id":[0-9]+,"amount":100\.0,"assets":1\},)"
                             R"(\{"period_end":"2024-02-29","journal_entry_id":[0-9]+,"amount":100\.0,"assets":1\}\],"total":200\.0\})"));
    // With the id given, the schedule can mark the posted months; the preview without an id showed
    // false.
    EXPECT_THAT(ok("get_depreciation_schedule", R"({"asset":)" + asset_json(R"(,"id":1)") + "}"),
                HasSubstr(R"("period_end":"2024-02-29","amount":100.0,"accumulated":200.0,"book_value":800.0,"posted":true)"));
    // Undoing takes back the latest period and answers its last day, so January remains posted
    // from here on.
    EXPECT_EQ(ok("undo_last_depreciation", ""), R"("2024-02-29")");

    // The disposal on 2 May also posts the months still open before it: February, March and April
    // join January. That is why four undos are needed further down.
    EXPECT_THAT(ok("dispose_fixed_asset", R"({"request":{"asset_id":1,"date":"2024-05-02"}})"), MatchesRegex("[0-9]+"));
    // Deletion is refused while anything is posted for the asset, so the disposal and then the
    // depreciation have to be undone first.
    auto refused = call("delete_fixed_asset", R"({"id":1})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.body,
              "Validation error: Truck has depreciation or a disposal posted; it stays on record. Undo those first.");
    EXPECT_EQ(ok("undo_asset_disposal", R"({"assetId":1})"), "null");
    // Undoing the disposal left its catch-up months posted. Four undos clear January to April, and
    // the fifth finds nothing and answers null.
    for (int i = 0; i < 4; ++i) EXPECT_THAT(ok("undo_last_depreciation", "{}"), MatchesRegex(R"("2024-0[1-4]-[0-9]+")"));
    EXPECT_EQ(ok("undo_last_depreciation", "{}"), "null");
    EXPECT_EQ(ok("delete_fixed_asset", R"({"id":1})"), "null");
    EXPECT_EQ(ok("list_fixed_assets", "{}"), "[]");
}

// A schedule is not shown for an asset with a day that does not exist, even
// where its method or its used-up life reads no day; a blank day is no day.
TEST_F(FixedAssetCommands, AScheduleOfAnImpossibleDayIsRefused) {
    struct Case {
        const char* in_service;
        int life;
        const char* extra;
        const char* refusal;  // "" when a schedule is answered
    };
    const Case cases[] = {
        {"2024-01-15", 10, R"(,"method":"none","disposed_date":"2026-02-30")",
         "Validation error: 2026-02-30 is not a date"},
        {"9999-99-99", 10, R"(,"method":"none")", "Validation error: 9999-99-99 is not a date"},
        {"2024-01-15", 0, R"(,"depreciation_start":"0000-00-00")", "Validation error: 0000-00-00 is not a date"},
        {"2024-01-15", 0, R"(,"disposed_date":"abc")", "Validation error: abc is not a date"},
        {"", 10, R"(,"method":"none","disposed_date":"2024-06-30","depreciation_start":"")", ""},
        {"2024-01-15", 10, R"(,"depreciation_start":"","disposed_date":"2024-06-30")", ""},
    };
    for (const Case& c : cases) {
        std::string asset = asset_json(c.extra);
        // The search text must match the sample asset exactly. If it were not found, replace would
        // throw because the position lies outside the text.
        auto swap = [&asset](const std::string& from, const std::string& to) {
            asset.replace(asset.find(from), from.size(), to);
        };
        // These two values are replaced in place and not passed as extra fields, which keeps their
        // keys from appearing twice.
        swap(R"("in_service_date":"2024-01-15")", std::string(R"("in_service_date":")") + c.in_service + "\"");
        swap(R"("useful_life_months":10)", R"("useful_life_months":)" + std::to_string(c.life));
        const auto r = call("get_depreciation_schedule", R"({"asset":)" + asset + "}");
        EXPECT_EQ(r.ok, *c.refusal == '\0') << c.extra << ": " << r.body;
        if (*c.refusal) {
            EXPECT_EQ(r.body, c.refusal) << c.extra;
        }
    }
}

// The texts show where a call was stopped. A missing field or key is reported by the argument
// reading, while a bad date or an unknown asset carries the kind of error as its prefix.
TEST_F(FixedAssetCommands, RejectionsCarryTheirTexts) {
    auto missing = call("save_fixed_asset", R"({"asset":{"name":"Truck"}})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.body, "invalid args `asset` for command `save_fixed_asset`: missing field `asset_account_id`");

    // 2024 is a leap year, so 29 February can be posted but 30 February does not exist.
    auto bad_date = call("post_depreciation", R"({"throughDate":"2024-02-30"})");
    EXPECT_FALSE(bad_date.ok);
    EXPECT_EQ(bad_date.body, "Validation error: 2024-02-30 is not a date");

    auto not_found = call("dispose_fixed_asset", R"({"request":{"asset_id":9,"date":"2024-05-02"}})");
    EXPECT_EQ(not_found.body, "Not found: Fixed asset 9 not found");

    // The argument's own name is assetId, while fields inside a request object use asset_id. The
    // wrong spelling is reported as missing and is not accepted as the same key.
    auto no_key = call("undo_asset_disposal", R"({"asset_id":1})");
    EXPECT_FALSE(no_key.ok);
    EXPECT_THAT(no_key.body, HasSubstr("missing required key assetId"));
}

}  // namespace
}  // namespace qv::commands
