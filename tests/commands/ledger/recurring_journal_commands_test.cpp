/*
 * Takes a recurring journal entry through its whole life by command name: save, list, generate
 * what is due, generate one ahead, delete. The steps of the first test build on each other, since
 * each relies on the schedule and entries left by the one before. The second test checks the exact
 * refusal texts for missing arguments, an unknown id and an impossible date. Each test has its own
 * company, so ids start at 1 and can be written into the expected replies.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/ledger/ledger_commands_support.hpp"
#include "util/dates.hpp"

using namespace qv;

namespace {

// Through the program's own dispatch, so the registration is tested as well.
class RecurringJournalCommands : public ::testing::Test {
protected:
    lib::CommandReply call(const std::string& name, const std::string& args) { return co_.call(name, args); }

    // Sends a null id for a new schedule and leaves out interval_count, whose default of 1 the
    // saved reply must show.
    std::string schedule_json(const std::string& next) {
        return R"({"recurring":{"id":null,"name":"Rent","frequency":"monthly","next_run_date":")" + next +
               R"(","lines":[{"account_id":)" + std::to_string(co_.account("6200")) +
               R"(,"debit_amount":500},{"account_id":)" + std::to_string(co_.account("1010")) +
               R"(,"credit_amount":500}]}})";
    }

    test::LedgerCommands co_;
};

TEST_F(RecurringJournalCommands, SaveListGenerateAndDeleteThroughTheDispatch) {
    // Read once and reused, so the request and the expected replies agree. Starting today makes
    // the schedule due at once.
    const std::string today = dates::local_today();
    auto saved = call("save_recurring_journal_entry", schedule_json(today));
    ASSERT_TRUE(saved.ok) << saved.body;
    // rfind with position 0 matches only at the start, so this compares a prefix and leaves the
    // rest of the reply open.
    EXPECT_EQ(saved.body.rfind(R"({"id":1,"name":"Rent","frequency":"monthly","interval_count":1,"next_run_date":")" +
                                   today + R"(","end_date":null,"last_run_date":null,"memo":null,"is_adjusting":false,)",
                               0),
              0u)
        << saved.body;

    auto listed = call("list_recurring_journal_entries", "");
    ASSERT_TRUE(listed.ok) << listed.body;
    EXPECT_EQ(listed.body.front(), '[');
    EXPECT_NE(listed.body.find(R"("total":500.0)"), std::string::npos) << listed.body;

    auto due = call("generate_due_recurring_journal_entries", "{}");
    ASSERT_TRUE(due.ok) << due.body;
    const std::string number = co_.scalar_text("SELECT entry_number FROM journal_entries");
    EXPECT_EQ(due.body, R"([{"recurring_entry_id":1,"name":"Rent","journal_entry_id":1,"entry_number":")" + number +
                            R"(","entry_date":")" + today + R"(","total":500.0}])");
    // The first run moved the schedule on by a month, so a repeat on the same day must create
    // nothing.
    auto rerun = call("generate_due_recurring_journal_entries", "{}");
    EXPECT_EQ(rerun.body, "[]");

    // Generates the next entry although its date has not come yet.
    auto next = call("generate_next_recurring_journal_entry", R"({"id":1})");
    ASSERT_TRUE(next.ok) << next.body;
    EXPECT_NE(next.body.find(R"("journal_entry_id":2)"), std::string::npos) << next.body;

    auto deleted = call("delete_recurring_journal_entry", R"({"id":1})");
    ASSERT_TRUE(deleted.ok) << deleted.body;
    EXPECT_EQ(deleted.body, "null");
    // Deleting the schedule keeps both generated entries and only clears their link to it.
    EXPECT_EQ(co_.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE recurring_entry_id IS NULL"), 2);
}

TEST_F(RecurringJournalCommands, RefusalsAreTheDisplayTexts) {
    struct Case {
        const char* name;
        std::string args;
        std::string body;
    } cases[] = {
        {"save_recurring_journal_entry", "{}",
         "invalid args `recurring` for command `save_recurring_journal_entry`: command save_recurring_journal_entry "
         "missing required key recurring"},
        {"generate_next_recurring_journal_entry", "{}",
         "invalid args `id` for command `generate_next_recurring_journal_entry`: command "
         "generate_next_recurring_journal_entry missing required key id"},
        {"generate_next_recurring_journal_entry", R"({"id":9})", "Not found: Recurring entry 9 not found"},
        {"save_recurring_journal_entry", schedule_json("2025-02-30"),
         "Validation error: Next entry date must be a valid date in YYYY-MM-DD format"},
    };
    // The first two cases fail on a missing key; the others get past that and are refused by the
    // command itself.
    for (const auto& c : cases) {
        auto r = call(c.name, c.args);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.body, c.body);
    }
}

}  // namespace
