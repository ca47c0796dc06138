// The ledger's remote handlers through the remote frame (lookup, access,
// maintenance gate, handler) on a migrated company.
#include <gtest/gtest.h>

#include <algorithm>

#include "boundary/news_log.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Returns the first column of a query as an integer, so it serves for looking up ids as well as
// for counting. If the query gives no value the result is -1, which would then travel as an
// account id in the JSON built below.
std::int64_t books_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

TEST(BooksHandlers, AccountsAreCreatedUpdatedUnderLeasesAndRowVersionsAndDeleted) {
    RemoteHarness h;
    // Two users with equal rights but different identities, so that a lease held by one stands in
    // the way of the other. The name is what ends up in created_by.
    const auto writer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Wri Ter", 5);
    const auto other = RemoteHarness::user(kAllAreas, kAllAreas, false, "Oth Er", 6);
    auto created = h.ok(writer, "create_account",
                        R"({"account":{"account_number":"6991","name":"Misc","account_type_id":15}})");
    ASSERT_TRUE(created.find("id")) << json::write(created);
    const auto id = static_cast<std::int64_t>(*created.find("id")->unsigned_if());
    EXPECT_EQ(books_count(h, "SELECT COUNT(*) FROM accounts WHERE account_number = '6991' AND created_by = 'Wri Ter'"), 1);
    // The version a form reads: that of the fields it edits (a posting moving the balance leaves it).
    const json::Value read = h.ok(writer, "get_account", R"({"id":)" + std::to_string(id) + "}");
    ASSERT_TRUE(read.find("row_version") != nullptr && read.find("row_version")->unsigned_if() != nullptr);
    const auto version = static_cast<std::int64_t>(*read.find("row_version")->unsigned_if());

    // Number and name are both empty; the number is checked first and is the one reported.
    const auto empty = h.err(writer, "create_account", R"({"account":{"account_number":"","name":"","account_type_id":15}})");
    EXPECT_EQ(empty.code, "validation");
    EXPECT_EQ(empty.message, "Account number cannot be empty");
    // A name of one space counts as empty.
    const auto unnamed =
        h.err(writer, "update_account", R"({"account":{"id":1,"account_number":"6991","name":" ","account_type_id":15}})");
    EXPECT_EQ(unnamed.message, "Account name cannot be empty");
    // A missing id is not an argument error: the arguments are readable, and the refusal comes in
    // words from the validation.
    EXPECT_EQ(h.err(writer, "update_account", R"({"account":{"account_number":"6991","name":"M","account_type_id":15}})")
                  .message,
              "Account ID required");

    // Ends right after the expected_row_version key, so each call below adds a number and the
    // closing brace. This lets the same edit be sent with different versions.
    const std::string update = R"({"account":{"id":)" + std::to_string(id) +
                               R"(,"account_number":"6991","name":"Misc 2","account_type_id":15},"expected_row_version":)";
    h.ok(other, "acquire_lease", R"({"table":"accounts","id":)" + std::to_string(id) + "}");
    // The version is the right one, so only the lease held by the other user can cause this
    // refusal.
    EXPECT_EQ(h.err(writer, "update_account", update + std::to_string(version) + "}").code, "record_busy");
    h.ok(other, "release_lease", R"({"table":"accounts","id":)" + std::to_string(id) + "}");
    // With the lease released, the version is compared. Any number other than the stored one is
    // stale; 7 more is simply wrong.
    EXPECT_EQ(h.err(writer, "update_account", update + std::to_string(version + 7) + "}").code, "stale");
    // The version read at the start still works, which shows that neither refusal changed the row.
    auto updated = h.ok(writer, "update_account", update + std::to_string(version) + "}");
    EXPECT_EQ(*updated.find("name")->string_if(), "Misc 2");
    EXPECT_TRUE(h.ok(writer, "delete_account", R"({"id":)" + std::to_string(id) + "}").is_null());
    // The row is gone from the table, not merely marked inactive.
    EXPECT_EQ(books_count(h, "SELECT COUNT(*) FROM accounts WHERE account_number = '6991'"), 0);
    EXPECT_GT(h.ok(writer, "list_account_types").size(), 5u);
}

// One entry runs through the first half: created, moved by a day, reversed, then caught by a
// closed period. The steps share the database and depend on their order, since the closing date
// set midway decides how later calls are answered.
TEST(BooksHandlers, JournalEntriesPeriodsOpeningBalancesAndAssets) {
    RemoteHarness h;
    const auto writer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Wri Ter", 5);
    // The accounts come with the migrated company. They are looked up by number because the
    // commands take ids.
    const auto cash = books_count(h, "SELECT id FROM accounts WHERE account_number = '1010'");
    const auto sales = books_count(h, "SELECT id FROM accounts WHERE account_number = '4000'");
    // A balanced pair, 12.5 debit on one account and 12.5 credit on the other. The same text is
    // reused in later calls, so that a refusal there cannot be blamed on the lines.
    const std::string lines = R"([{"account_id":)" + std::to_string(cash) +
                              R"(,"debit_amount":12.5,"line_order":1},{"account_id":)" + std::to_string(sales) +
                              R"(,"credit_amount":12.5,"line_order":2}])";
    auto id = h.ok(writer, "create_journal_entry",
                   R"({"entry":{"entry_number":"R-1","entry_date":"2026-03-02","is_posted":true,"lines":)" + lines + "}}");
    ASSERT_TRUE(id.unsigned_if());
    const std::string eid = std::to_string(*id.unsigned_if());
    EXPECT_EQ(books_count(h, "SELECT COUNT(*) FROM journal_entries WHERE id = " + eid + " AND created_by = 'Wri Ter'"), 1);
    auto entry = h.ok(writer, "get_journal_entry", R"({"id":)" + eid + "}");
    EXPECT_EQ(entry.find("lines")->size(), 2u);
    // Asked before the reversal is made, so the range holds just the one entry.
    EXPECT_EQ(h.ok(writer, "list_journal_entries", R"({"filter":{"date_from":"2026-03-01","date_to":"2026-03-31"}})").size(), 1u);
    EXPECT_TRUE(h.ok(writer, "update_journal_entry",
                     R"({"entry":{"id":)" + eid +
                         R"(,"entry_number":"R-1","entry_date":"2026-03-03","is_posted":true,"lines":)" + lines + "}}")
                    .is_null());
    auto rev = h.ok(writer, "reverse_journal_entry", R"({"entry_id":)" + eid + R"(,"date":"2026-03-05","memo":null})");
    EXPECT_TRUE(rev.unsigned_if());
    // The period is still open here, so this refusal is about the empty lines alone.
    EXPECT_EQ(h.err(writer, "create_journal_entry",
                    R"({"entry":{"entry_number":"R-2","entry_date":"2026-03-02","is_posted":true,"lines":[]}})")
                  .code,
              "validation");

    EXPECT_TRUE(h.ok(writer, "period_closed_through").is_null());
    // Marks the end of the news log before the close, so that the later since call returns only
    // what came after it.
    const auto notices_before = boundary::news_log(h.db()).since(0).latest;
    EXPECT_TRUE(h.ok(writer, "close_period_through", R"({"date":"2026-03-31"})").is_null());
    EXPECT_EQ(*h.ok(writer, "period_closed_through").string_if(), "2026-03-31");
    {  // a close reaches the open screens and forms of every user: the settings row changed
        const auto after = boundary::news_log(h.db()).since(notices_before).after;
        EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const boundary::Notice& n) {
            return n.kind == boundary::NoticeKind::RowChanged && n.table == "company_settings" && n.id == 1;
        }));
    }
    // March 2 falls within the period closed through March 31. The lines are valid, so the date is
    // the reason for the refusal.
    EXPECT_EQ(h.err(writer, "create_journal_entry",
                    R"({"entry":{"entry_number":"R-3","entry_date":"2026-03-02","is_posted":true,"lines":)" + lines + "}}")
                  .code,
              "validation");
    // Over the LAN too a closed period is named before missing lines, new or edited (the service's order).
    const std::string closed = "The books are closed through Mar 31, 2026, so ";
    // The message is cut to the expected length before comparing: "a new journal entry d" has 21
    // characters, and the text for the edit below has 30. If either literal changes, its number
    // must change with it.
    EXPECT_EQ(h.err(writer, "create_journal_entry",
                    R"({"entry":{"entry_number":"R-4","entry_date":"2026-03-02","is_posted":true,"lines":[]}})")
                  .message.substr(0, closed.size() + 21),
              closed + "a new journal entry d");
    EXPECT_EQ(h.err(writer, "update_journal_entry",
                    R"({"entry":{"id":)" + eid + R"(,"entry_number":"R-1","entry_date":"2026-03-03","is_posted":true,"lines":[]}})")
                  .message.substr(0, closed.size() + 30),
              closed + "editing the amounts of an entr");
    // A null date is accepted and gets a null reply.
    EXPECT_TRUE(h.ok(writer, "reopen_period", R"({"date":null})").is_null());

    EXPECT_TRUE(h.ok(writer, "get_opening_balances").is_object());
    EXPECT_TRUE(h.ok(writer, "list_recurring_journal_entries").is_array());
    EXPECT_TRUE(h.ok(writer, "list_fixed_assets").is_array());
    // The same text is sent twice below, first to work out a schedule and then to save. Its three
    // accounts are again looked up by number.
    const std::string asset = R"({"asset":{"name":"Van","asset_account_id":)" +
                              std::to_string(books_count(h, "SELECT id FROM accounts WHERE account_number = '1500'")) +
                              R"(,"accumulated_account_id":)" +
                              std::to_string(books_count(h, "SELECT id FROM accounts WHERE account_number = '1510'")) +
                              R"(,"expense_account_id":)" +
                              std::to_string(books_count(h, "SELECT id FROM accounts WHERE account_number = '6600'")) +
                              R"(,"acquired_date":"2026-01-02","in_service_date":"2026-01-02","cost":24000,"useful_life_months":60}})";
    // The schedule is worked out from the asset in the arguments, before it has been saved. The
    // count of 1 further down shows that this call stored nothing.
    EXPECT_GT(h.ok(writer, "get_depreciation_schedule", asset).size(), 10u);
    EXPECT_TRUE(h.ok(writer, "save_fixed_asset", asset).unsigned_if());
    EXPECT_EQ(h.ok(writer, "list_fixed_assets").size(), 1u);

    // A books reader may look but not post.
    const auto reader = RemoteHarness::user(boundary::area_bit(boundary::Area::Books), boundary::kNoAreas);
    EXPECT_EQ(h.err(reader, "post_depreciation", R"({"through_date":"2026-02-28"})").message,
              "You can look at books, but not change it.");
}

}  // namespace
}  // namespace qv
