/*
 * Covers recurring journal entries through their life: saving a schedule, posting its occurrences,
 * listing and deleting. The fixture gives each test its own company and a valid monthly rent
 * schedule, which the test then bends to its case. Saving stores the lines as JSON in
 * template_data together with the next date; generating reads that row, posts a journal entry
 * linked back to the schedule, and moves the next date on. Most tests therefore check both the
 * result of the call and the stored date, since the date decides what a later call posts.
 */
#include "services/ledger/recurring_journal_entries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/ledger/recurring_journal_entry.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::LedgerCompany;
using qv::test::line;
using models::RecurringFrequency;

namespace {

// GoogleTest builds a new fixture for each test, so ids, entries and closed periods don't carry
// over between tests.
class RecurringJournal : public ::testing::Test {
protected:
    // Must stay ahead of the two account ids: members are initialised in declaration order, and
    // both initialisers call into co.
    LedgerCompany co;
    std::int64_t rent = co.account("6200");
    std::int64_t checking = co.account("1010");

    // Returns a schedule that saves without error: no id yet, and two lines of 1200 that balance.
    // Tests change one or two fields and leave the rest valid.
    models::RecurringJournalEntry schedule(std::string next, RecurringFrequency f = RecurringFrequency::Monthly) {
        models::RecurringJournalEntry s;
        s.name = "Office rent";
        s.frequency = f;
        s.next_run_date = std::move(next);
        s.lines = {line(rent, 1200, 0), line(checking, 0, 1200)};
        return s;
    }
    // Yields the new id, or 0 after recording a failure, so the test goes on with an id its later
    // checks won't find. The argument isn't changed, so saving the same object twice makes two
    // schedules.
    std::int64_t saved(const models::RecurringJournalEntry& s) {
        auto r = ledger::save_recurring_entry(co.db(), s);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r && r->id ? *r->id : 0;
    }
    std::string next_date(std::int64_t id) {
        return co.scalar_text("SELECT next_run_date FROM recurring_journal_entries WHERE id = " + std::to_string(id));
    }
    // Counts through the link stored on each entry. An entry whose link was cleared is missed here
    // but is still counted by all_entries.
    std::int64_t entries_of(std::int64_t id) {
        return co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE recurring_entry_id = " + std::to_string(id));
    }
    std::int64_t all_entries() { return co.scalar_int("SELECT COUNT(*) FROM journal_entries"); }
};

TEST_F(RecurringJournal, SaveRefusalsInTheirOrder) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas that capture nothing, so the account ids are
        // handed in as arguments.
        void (*change)(models::RecurringJournalEntry&, std::int64_t rent, std::int64_t checking);
        const char* message;
    } cases[] = {
        {"blank name", [](auto& s, auto, auto) { s.name = "  \t"; }, "Give the recurring entry a name, e.g. \"Monthly depreciation\""},
        {"no date", [](auto& s, auto, auto) { s.next_run_date = " "; }, "Next entry date cannot be empty"},
        {"bad date", [](auto& s, auto, auto) { s.next_run_date = "2026/01/01"; }, "Next entry date must be in YYYY-MM-DD format"},
        {"no such day", [](auto& s, auto, auto) { s.next_run_date = "2026-02-30"; }, "Next entry date must be a valid date in YYYY-MM-DD format"},
        {"unpadded", [](auto& s, auto, auto) { s.next_run_date = "2026-1-5"; }, "Next entry date must be a valid date in YYYY-MM-DD format"},
        {"bad end", [](auto& s, auto, auto) { s.end_date = "2026-13-01"; }, "End date must be a valid date in YYYY-MM-DD format"},
        {"zero interval", [](auto& s, auto, auto) { s.interval_count = 0; }, "Repeat every 1 or more periods"},
        {"huge interval", [](auto& s, auto, auto) { s.frequency = RecurringFrequency::Yearly; s.interval_count = 100000; },
         "The repeat interval is too long: the entry after 2026-01-31 would fall after the year 9999. Repeat less often."},
        {"one line", [](auto& s, auto, auto) { s.lines.pop_back(); }, "A journal entry needs at least two lines with amounts"},
        {"dust line", [](auto& s, auto, auto c) { s.lines.back() = line(c, 0, 0.003); }, "A journal entry needs at least two lines with amounts"},
        {"negative", [](auto& s, auto r, auto) { s.lines.front() = line(r, -10, 0); }, "Enter amounts as debits or credits, not negatives"},
        {"both sides", [](auto& s, auto r, auto) { s.lines.front() = line(r, 50, 50); }, "A line is a debit or a credit, not both"},
        {"no account", [](auto& s, auto, auto) { s.lines.back().account_id = 999999; }, "Every line needs an account"},
        {"unbalanced", [](auto& s, auto, auto c) { s.lines.back() = line(c, 0, 1199.99); },
         "The entry doesn't balance: debits 1200.00, credits 1199.99"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh valid schedule, so an earlier change can't cause a later
        // refusal.
        auto s = schedule("2026-01-31");
        c.change(s, rent, checking);
        auto r = ledger::save_recurring_entry(co.db(), s);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().kind(), AppError::Kind::Validation) << c.what;
        EXPECT_EQ(r.error().message(), c.message) << c.what;
    }
    // No refused save may leave a row behind, whichever check stopped it.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM recurring_journal_entries"), 0);
}

TEST_F(RecurringJournal, SaveKeepsLinesWithAmountsRoundedAndRenumbered) {
    auto s = schedule("2026-01-31");
    s.name = "  Office rent  ";
    s.memo = "   ";
    s.end_date = " ";
    // The total and last run date set here are not the caller's to give: the total is worked out
    // from the lines as 100, and a new schedule has not run yet.
    s.total = 99;
    s.last_run_date = "2020-01-01";
    auto a = line(rent, 100.00, 0, 7);
    a.id = 55;
    a.account_name = "ignored";
    a.description = "Rent";
    co.exec("INSERT INTO classes (id, name) VALUES (3, 'Shop')");
    a.class_id = 3;
    // The 0.003 line rounds to nothing and is dropped, and 99.996 becomes 100.00, so the remaining
    // two balance. Their given orders 7 and 9 turn into 1 and 2.
    s.lines = {line(checking, 0.003, 0, 1), a, line(checking, 0, 99.996, 9)};
    auto r = ledger::save_recurring_entry(co.db(), s);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->name, "Office rent");
    // Memo and end date held only blanks, which are stored as absent and not as blank text.
    EXPECT_FALSE(r->memo);
    EXPECT_FALSE(r->end_date);
    EXPECT_FALSE(r->last_run_date);
    EXPECT_DOUBLE_EQ(r->total, 100.00);
    ASSERT_EQ(r->lines.size(), 2u);
    EXPECT_EQ(r->lines[0].line_order, 1);
    EXPECT_EQ(r->lines[1].line_order, 2);
    EXPECT_FALSE(r->lines[0].id);
    EXPECT_FALSE(r->lines[0].account_name);
    EXPECT_EQ(r->lines[0].description, "Rent");
    EXPECT_EQ(r->lines[0].class_id, 3);
    EXPECT_DOUBLE_EQ(r->lines[1].credit_amount, 100.00);
    // An exact comparison of the stored JSON: it pins the key order, the nulls written out, and
    // whole amounts shown as 100.0. A change in any of these alters the stored format.
    EXPECT_EQ(co.scalar_text("SELECT template_data FROM recurring_journal_entries"),
              R"({"lines":[{"id":null,"journal_entry_id":null,"account_id":)" + std::to_string(rent) +
                  R"(,"description":"Rent","debit_amount":100.0,"credit_amount":0.0,"line_order":1,"class_id":3,)"
                  R"("location_id":null,"account_number":null,"account_name":null},{"id":null,"journal_entry_id":null,)"
                  R"("account_id":)" + std::to_string(checking) +
                  R"(,"description":null,"debit_amount":0.0,"credit_amount":100.0,"line_order":2,"class_id":null,)"
                  R"("location_id":null,"account_number":null,"account_name":null}]})");

    // Replacing: the same id, new values; an unknown id is not found.
    r->interval_count = 2;
    r->is_active = false;
    // Passing the object that the first save returned, with its id set, replaces that row. An id
    // that matches no row is an error and does not create one.
    auto again = ledger::save_recurring_entry(co.db(), *r);
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(again->id, r->id);
    EXPECT_EQ(again->interval_count, 2);
    EXPECT_FALSE(again->is_active);
    r->id = 4242;
    auto missing = ledger::save_recurring_entry(co.db(), *r);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Recurring entry 4242 not found");
}

TEST_F(RecurringJournal, DueRunPostsExactlyTheDueOccurrencesAndNothingOnARerun) {
    const auto id = saved(schedule("2025-01-15"));
    // Due on Jul 1, after the run date, so it must add nothing to the six entries expected below.
    auto later = schedule("2025-07-01");
    later.name = "Not yet";
    saved(later);

    // The run date counts as due: the sixth entry falls on Jun 15 itself. All missed months are
    // posted in one call, oldest first.
    auto runs = ledger::generate_due_recurring_entries(co.db(), "2025-06-15");
    ASSERT_TRUE(runs) << runs.error().message();
    ASSERT_EQ(runs->size(), 6u);
    const char* dates[] = {"2025-01-15", "2025-02-15", "2025-03-15", "2025-04-15", "2025-05-15", "2025-06-15"};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& run = (*runs)[i];
        EXPECT_EQ(run.entry_date, dates[i]);
        EXPECT_EQ(run.recurring_entry_id, id);
        EXPECT_EQ(run.name, "Office rent");
        EXPECT_DOUBLE_EQ(run.total, 1200);
        // rfind with position 0 can match only at the start, so this is a prefix test. Eight
        // characters follow the prefix, making eleven.
        EXPECT_EQ(run.entry_number.rfind("JE-", 0), 0u);
        EXPECT_EQ(run.entry_number.size(), 11u);
        EXPECT_EQ(co.scalar_int("SELECT recurring_entry_id FROM journal_entries WHERE id = " +
                                std::to_string(run.journal_entry_id)),
                  id);
    }
    // The stored date has moved beyond the run date, and that is what makes the rerun below find
    // nothing. Six times 1200 gives the 7200 on each account.
    EXPECT_EQ(next_date(id), "2025-07-15");
    EXPECT_EQ(co.scalar_text("SELECT last_run_date FROM recurring_journal_entries WHERE id = " + std::to_string(id)),
              "2025-06-15");
    EXPECT_DOUBLE_EQ(co.balance(rent), 7200);
    EXPECT_DOUBLE_EQ(co.balance(checking), -7200);

    auto rerun = ledger::generate_due_recurring_entries(co.db(), "2025-06-15");
    ASSERT_TRUE(rerun) << rerun.error().message();
    EXPECT_TRUE(rerun->empty());
    EXPECT_EQ(all_entries(), 6);
}

TEST_F(RecurringJournal, MonthEndsStayMonthEnds) {
    const auto id = saved(schedule("2025-01-31"));
    // Each call posts one entry and stores the following date for the next call to read. Feb 28
    // must lead to Mar 31, not Mar 28, and Apr 30 to May 31.
    for (const char* d : {"2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30"}) {
        auto run = ledger::generate_next_recurring_entry(co.db(), id);
        ASSERT_TRUE(run) << run.error().message();
        EXPECT_EQ(run->entry_date, d);
    }
    EXPECT_EQ(next_date(id), "2025-05-31");
}

TEST_F(RecurringJournal, CatchUpIsLimitedPerRun) {
    // 41 weekly occurrences are due: 2025-01-01 and the 40 weeks after it.
    const auto id = saved(schedule("2025-01-01", RecurringFrequency::Weekly));
    const std::string as_of = "2025-10-08";
    auto first = ledger::generate_due_recurring_entries(co.db(), as_of);
    ASSERT_TRUE(first) << first.error().message();
    // One run stops at 36 entries for this schedule. The 36th lies 35 weeks after Jan 1, on Sep 3;
    // the second run takes up the remaining 5 and ends on Oct 8.
    EXPECT_EQ(first->size(), 36u);
    EXPECT_EQ(first->back().entry_date, "2025-09-03");
    auto second = ledger::generate_due_recurring_entries(co.db(), as_of);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 5u);
    EXPECT_EQ(second->back().entry_date, as_of);
    // An empty result, not an error, tells a caller who repeats the run that the schedule has
    // caught up.
    auto third = ledger::generate_due_recurring_entries(co.db(), as_of);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->empty());
    EXPECT_EQ(entries_of(id), 41);
}

TEST_F(RecurringJournal, EndDateInactiveMarkAndRequestedOccurrences) {
    auto ending = schedule("2025-03-31");
    // The end date equals the first date, so exactly one occurrence is allowed. The monthly step
    // still moves the stored date to Apr 30, and being past the end is what causes the refusal
    // further down.
    ending.name = "Lease";
    ending.end_date = "2025-03-31";
    const auto lease = saved(ending);
    auto off = schedule("2025-01-10");
    off.is_active = false;
    const auto inactive = saved(off);

    auto runs = ledger::generate_due_recurring_entries(co.db(), "2025-12-31");
    ASSERT_TRUE(runs) << runs.error().message();
    // The inactive schedule has been due since Jan 10, but the run passes over it without an
    // error. Asking for it by id is refused instead.
    ASSERT_EQ(runs->size(), 1u);
    EXPECT_EQ(runs->front().recurring_entry_id, lease);
    EXPECT_EQ(next_date(lease), "2025-04-30");

    auto ended = ledger::generate_next_recurring_entry(co.db(), lease);
    ASSERT_FALSE(ended);
    EXPECT_EQ(format_app_error(ended.error()),
              "Validation error: \"Lease\" ended on 2025-03-31; there is no next entry to post.");

    // Asked for, a paused schedule is refused and keeps its date; resumed, it
    // posts, even ahead of its date.
    auto paused = ledger::generate_next_recurring_entry(co.db(), inactive);
    ASSERT_FALSE(paused);
    EXPECT_EQ(format_app_error(paused.error()),
              "Validation error: \"Office rent\" is paused; resume it to post its next entry.");
    EXPECT_EQ(entries_of(inactive), 0);
    EXPECT_EQ(next_date(inactive), "2025-01-10");
    // Changes the flag alone by SQL, leaving the date as it was, so the entry below is still dated
    // Jan 10.
    co.exec("UPDATE recurring_journal_entries SET is_active = 1 WHERE id = " + std::to_string(inactive));
    auto asked = ledger::generate_next_recurring_entry(co.db(), inactive);
    ASSERT_TRUE(asked) << asked.error().message();
    EXPECT_EQ(asked->entry_date, "2025-01-10");

    auto missing = ledger::generate_next_recurring_entry(co.db(), 777);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Recurring entry 777 not found");

    models::RecurringJournalEntry unsaved = schedule("2025-01-01");
    // This variant takes the schedule itself and not an id. Without an id there is no row to
    // advance and nothing to link the entry to, so it refuses.
    auto no_id = ledger::generate_recurring_entry(co.db(), unsaved);
    ASSERT_FALSE(no_id);
    EXPECT_EQ(no_id.error().message(), "Recurring entry id required");
}

TEST_F(RecurringJournal, DescriptionsComeFromMemoOrName) {
    auto s = schedule("2025-01-01");
    // The first line has its own text and keeps it; the second has none and takes the entry's
    // description, which is the memo if there is one and otherwise the name.
    s.lines.front().description = "Rent for the month";
    const auto named = saved(s);
    s.name = "With memo";
    // The surrounding blanks are trimmed before the memo is used, as the expected "Accrual" shows.
    s.memo = "  Accrual  ";
    const auto memo = saved(s);
    ASSERT_TRUE(ledger::generate_next_recurring_entry(co.db(), named));
    ASSERT_TRUE(ledger::generate_next_recurring_entry(co.db(), memo));
    auto described = [&](std::int64_t id) {
        return co.scalar_text("SELECT je.description || '|' || GROUP_CONCAT(l.description, '|') FROM journal_entries je "
                              "JOIN journal_entry_lines l ON l.journal_entry_id = je.id WHERE je.recurring_entry_id = " +
                              std::to_string(id) + " GROUP BY je.id");
    };
    EXPECT_EQ(described(named), "Office rent|Rent for the month|Office rent");
    EXPECT_EQ(described(memo), "Accrual|Rent for the month|Accrual");
}

TEST_F(RecurringJournal, RefusedOccurrencesLeaveNoEntryAndTheDatesUnchanged) {
    const auto unreadable = saved(schedule("2025-01-01"));
    // Damages the stored lines directly, since saving goes through checks and writes its own JSON.
    // The refusal names the schedule so that the user can find it.
    co.exec("UPDATE recurring_journal_entries SET template_data = '{\"lines\": [garbage' WHERE id = " +
            std::to_string(unreadable));
    auto r = ledger::generate_next_recurring_entry(co.db(), unreadable);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Validation);
    EXPECT_EQ(r.error().message(),
              "The lines of the recurring entry \"Office rent\" can't be read, so no entry was posted. Open it and "
              "enter its lines again.");
    auto due = ledger::generate_due_recurring_entries(co.db(), "2025-12-31");
    // A schedule that can't be read makes the due run return an error, so it isn't passed over
    // silently, and its date stays put for another try.
    ASSERT_FALSE(due);
    EXPECT_EQ(next_date(unreadable), "2025-01-01");

    const auto stuck = saved(schedule("2025-01-01"));
    // Saving refuses a zero interval, so the row is altered by SQL. Generating has to check again,
    // because a step of zero periods would leave the next date on the same day.
    co.exec("UPDATE recurring_journal_entries SET interval_count = 0 WHERE id = " + std::to_string(stuck));
    auto s = ledger::generate_next_recurring_entry(co.db(), stuck);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), "Repeat every 1 or more periods");

    co.exec("DELETE FROM recurring_journal_entries");
    const auto closed = saved(schedule("2025-01-31"));
    // The close covers Jan 31 itself, the date of the occurrence. The refusal comes from the
    // ordinary posting rules, with the same wording as for an entry made by hand.
    co.close_through("2025-01-31");
    auto c = ledger::generate_next_recurring_entry(co.db(), closed);
    ASSERT_FALSE(c);
    // Compares only the beginning of the message; the advice that follows is left out of this
    // check.
    EXPECT_EQ(c.error().message().rfind("The books are closed through Jan 31, 2025, so a new journal entry dated "
                                        "Jan 31, 2025 is not allowed.",
                                        0),
              0u)
        << c.error().message();
    // Had the date moved on although the posting failed, the January entry would be skipped for
    // good.
    EXPECT_EQ(next_date(closed), "2025-01-31");
    EXPECT_EQ(all_entries(), 0);
    EXPECT_DOUBLE_EQ(co.balance(rent), 0);
}

TEST_F(RecurringJournal, DeleteKeepsTheEntriesUnlinked) {
    const auto id = saved(schedule("2025-01-01"));
    ASSERT_TRUE(ledger::generate_next_recurring_entry(co.db(), id));
    ASSERT_TRUE(ledger::delete_recurring_entry(co.db(), id));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM recurring_journal_entries"), 0);
    EXPECT_EQ(all_entries(), 1);
    // Deleting clears the link on the posted entry but keeps the entry in the books. The helper
    // returns "<null>" as text for a NULL column.
    EXPECT_EQ(co.scalar_text("SELECT recurring_entry_id FROM journal_entries"), "<null>");
    EXPECT_EQ(qv::format_app_error(ledger::delete_recurring_entry(co.db(), 999).error()),
              "Not found: Recurring journal entry 999 not found");
}

TEST_F(RecurringJournal, ListsActiveFirstThenByDateAndName) {
    // One object is saved four times under different names. B goes in before A, so the expected A,
    // B can't come from the order of saving, and the inactive one comes last despite sharing the
    // earliest date.
    auto s = schedule("2025-03-01");
    s.name = "B";
    saved(s);
    s.name = "A";
    saved(s);
    s.name = "Early but off";
    s.next_run_date = "2025-01-01";
    s.is_active = false;
    saved(s);
    s.name = "Early";
    s.is_active = true;
    saved(s);
    auto all = ledger::list_recurring_entries(co.db());
    ASSERT_TRUE(all) << all.error().message();
    std::vector<std::string> names;
    for (const auto& e : *all) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Early", "A", "B", "Early but off"}));
}

TEST_F(RecurringJournal, NextDateOnTheEndDateStillPosts) {
    auto last = schedule("2025-06-30");
    // The end date is inclusive: an occurrence falling on it is posted. The following date is in
    // July, past the end, so the second call is refused.
    last.end_date = "2025-06-30";
    const auto id = saved(last);
    auto run = ledger::generate_next_recurring_entry(co.db(), id);
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->entry_date, "2025-06-30");
    EXPECT_FALSE(ledger::generate_next_recurring_entry(co.db(), id));
}

}  // namespace
