// The cash flow's kept list of entries that can be noncash exchanges: which
// entries it holds as their lines, accounts and dates change; on random
// books under random edits it equals a fresh fill after every edit; damaged
// tables and triggers are made again at the next open, and filled with the
// entries written meanwhile.
#include "db/noncash_entries.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "support/noncash_books.hpp"
#include "support/statement_books.hpp"

namespace qv::db {
namespace {

using KeptRows = std::vector<std::pair<std::int64_t, std::string>>;

// Ordered by id, so two lists compare pair by pair. A listed entry with a NULL date shows as
// (none). A failed read fails the test and gives an empty list.
KeptRows kept_rows(Connection& c) {
    auto rows = c.query_all("SELECT entry_id, COALESCE(entry_date, '(none)') FROM qv_perf_noncash_entries ORDER BY 1",
                            [](Stmt& s) { return std::pair<std::int64_t, std::string>(s.get_int64(0), s.get_text(1)); });
    EXPECT_TRUE(rows);
    return rows ? *rows : KeptRows{};
}

// The list as kept, and as a fresh fill gives it (made in a savepoint that
// is then undone).
std::pair<KeptRows, KeptRows> kept_and_fresh(Connection& c) {
    EXPECT_TRUE(noncash_entries_ready(c));
    auto kept = kept_rows(c);
    EXPECT_TRUE(c.exec_batch("SAVEPOINT fresh"));
    EXPECT_TRUE(rebuild_noncash_entries(c));
    auto fresh = kept_rows(c);
    // ROLLBACK TO undoes the rebuild but leaves the savepoint open, so RELEASE must follow. The
    // list is then as the triggers left it, so the next edit is tested on the kept list and not on
    // a fresh fill.
    EXPECT_TRUE(c.exec_batch("ROLLBACK TO fresh; RELEASE fresh"));
    return {std::move(kept), std::move(fresh)};
}

// In these cases an entry is listed while it has a line on long-term debt or equity and none on
// cash. Fixed assets alone do not list it, and neither do fixed assets against current debt. A
// change can reach the list through a line, an account's type or the entry's own row.
TEST(NoncashEntries, HoldTheEntriesOfInvestingAndFinancingAccountsAlone) {
    // Entry 1 is land for a note (1500 / 2500) and entry 2 an owner's draw
    // (3100 / 1010), both 2024-05-01; each change runs on fresh books and
    // is followed by the list it leaves, as "entry:date" ids.
    struct Change {
        const char* name;
        const char* sql;
        const char* kept;
    };
    const Change changes[] = {
        {"as posted", "", "1:2024-05-01"},
        {"draft entries are listed too (posting is read with the entry)", "UPDATE journal_entries SET is_posted = 0",
         "1:2024-05-01"},
        {"a cash line added", "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount) "
                              "SELECT 1, id, 5 FROM accounts WHERE account_number = '1010'",
         ""},
        {"a fixed-asset line added", "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount) "
                                     "SELECT 1, id, 5 FROM accounts WHERE account_number = '1510'",
         "1:2024-05-01"},
        {"the cash line of the draw deleted", "DELETE FROM journal_entry_lines WHERE journal_entry_id = 2 AND "
                                              "account_id = (SELECT id FROM accounts WHERE account_number = '1010')",
         "1:2024-05-01 2:2024-05-01"},
        {"the note's line deleted: fixed assets alone", "DELETE FROM journal_entry_lines WHERE journal_entry_id = 1 "
                                                        "AND account_id = (SELECT id FROM accounts WHERE "
                                                        "account_number = '2500')",
         ""},
        {"the draw's cash line moved to equity", "UPDATE journal_entry_lines SET account_id = (SELECT id FROM "
                                                 "accounts WHERE account_number = '3000') WHERE journal_entry_id = 2 "
                                                 "AND account_id = (SELECT id FROM accounts WHERE account_number = "
                                                 "'1010')",
         "1:2024-05-01 2:2024-05-01"},
        {"the draw's cash line moved into the land entry", "UPDATE journal_entry_lines SET journal_entry_id = 1 WHERE "
                                                           "journal_entry_id = 2 AND account_id = (SELECT id FROM "
                                                           "accounts WHERE account_number = '1010')",
         "2:2024-05-01"},
        {"the cash account becomes long-term debt",
         "UPDATE accounts SET account_type_id = 9 WHERE account_number = '1010'", "1:2024-05-01 2:2024-05-01"},
        {"the note account becomes current debt", "UPDATE accounts SET account_type_id = 8 WHERE account_number = "
                                                  "'2500'",
         ""},
        {"a type change within the kinds moves nothing",
         "UPDATE accounts SET account_type_id = 10 WHERE account_number = '2500'", "1:2024-05-01"},
        {"the land entry's date changed", "UPDATE journal_entries SET entry_date = '2023-02-03' WHERE id = 1",
         "1:2023-02-03"},
        {"the land entry deleted", "DELETE FROM journal_entries WHERE id = 1", ""},
        {"the land entry's row deleted with foreign keys off",
         "PRAGMA foreign_keys = OFF; DELETE FROM journal_entries WHERE id = 1; PRAGMA foreign_keys = ON",
         "1:(none)"},
        {"the cash account deleted with foreign keys off (its lines count as no account)",
         "PRAGMA foreign_keys = OFF; DELETE FROM accounts WHERE account_number = '1010'; PRAGMA foreign_keys = ON",
         "1:2024-05-01 2:2024-05-01"},
        {"an entry row written after its lines", "PRAGMA foreign_keys = OFF; INSERT INTO journal_entry_lines "
                                                 "(journal_entry_id, account_id, debit_amount) SELECT 77, id, 9 FROM "
                                                 "accounts WHERE account_number = '3000'; INSERT INTO journal_entries "
                                                 "(id, entry_number, entry_date, is_posted) VALUES (77, 'T-77', "
                                                 "'2025-01-02', 1); PRAGMA foreign_keys = ON",
         "1:2024-05-01 77:2025-01-02"},
        {"a change rolled back", "SAVEPOINT s; DELETE FROM journal_entry_lines WHERE journal_entry_id = 1; "
                                 "ROLLBACK TO s; RELEASE s",
         "1:2024-05-01"},
    };
    for (const auto& ch : changes) {
        test::StatementBooks books;
        // The figures are debit and credit. The books are new for each change, so these two posts
        // are entries 1 and 2, the ids that the SQL above relies on.
        books.post("2024-05-01", {{"1500", 900, 0}, {"2500", 0, 900}});
        books.post("2024-05-01", {{"3100", 40, 0}, {"1010", 0, 40}});
        auto g = lock_connection(books.db());
        if (*ch.sql) {
            ASSERT_TRUE(g->exec_batch(ch.sql)) << ch.name;
        }
        std::string got;
        for (const auto& [id, day] : kept_rows(g.conn())) got += (got.empty() ? "" : " ") + std::to_string(id) + ":" + day;
        EXPECT_EQ(got, ch.kept) << ch.name;
        // The literal list checks the rule itself; this checks that the triggers and the full
        // rebuild agree on it, also for entries without a row or lines without an account.
        const auto [kept, fresh] = kept_and_fresh(g.conn());
        EXPECT_EQ(kept, fresh) << ch.name;
    }
}

// Compares after each edit and not just at the end, as a later edit could hide an earlier miss by
// putting the same entry right again.
TEST(NoncashEntries, RandomEditsLeaveTheListAsAFreshFill) {
    std::size_t listed = 0;
    // Fixed seeds go with the edit number in the failure message to find the failing step again.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::StatementBooks books;
        test::NoncashBooks random(books, seed);
        for (int i = 0; i < 60; ++i) random.post_random();
        for (int i = 0; i < 200; ++i) {
            std::string what;
            random.edit(what);
            auto g = lock_connection(books.db());
            const auto [kept, fresh] = kept_and_fresh(g.conn());
            // Stops at the first difference, since the edits after it would start from a list that
            // is already wrong.
            ASSERT_EQ(kept, fresh) << "seed " << seed << ", edit " << i << ": " << what;
            listed += kept.size();
        }
    }
    // 3 seeds x 200 edits make 600 comparisons, so more than 3000 means over five listed entries
    // on average.
    EXPECT_GT(listed, 3000u);  // the lists held many entries, not only none
}

TEST(NoncashEntries, DamagedTablesAndTriggersAreRemadeAtOpen) {
    // Each name is dropped both as a table and as a trigger, because the list of names holds both
    // kinds; IF EXISTS lets the drop of the wrong kind pass.
    std::string drop_all;
    for (auto name : kNoncashEntriesObjects)
        drop_all += "DROP TABLE IF EXISTS " + std::string(name) + "; DROP TRIGGER IF EXISTS " + std::string(name) + ";";
    struct Damage {
        const char* sql;
        bool ready;     // what noncash_entries_ready says before the reopen
        bool writable;  // journal lines can be written before the reopen (no trigger lacks its table)
    };
    // Dropping the table leaves the triggers on the journal tables in place, and they then fail on
    // each write that needs it, hence writable is false. The last case is ready all the same: that
    // check does not notice a changed trigger body, so the reopen has to. The first entry points
    // into drop_all, which must stay unchanged while this array is in use.
    const Damage damages[] = {
        {drop_all.c_str(), false, true},
        {"DROP TRIGGER qv_perf_noncash_line_added", false, true},
        {"DROP TRIGGER qv_perf_noncash_account_changed", false, true},
        {"DROP INDEX qv_perf_noncash_entries_date", false, true},
        {"DROP TABLE qv_perf_noncash_entries", false, false},
        // Same name, other text: present, but not the trigger this program makes.
        {"DROP TRIGGER qv_perf_noncash_line_removed; CREATE TRIGGER qv_perf_noncash_line_removed AFTER DELETE ON "
         "journal_entry_lines BEGIN SELECT 1; END",
         true, true},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.sql);
        test::StatementBooks books;
        test::NoncashBooks random(books, 5);
        for (int i = 0; i < 40; ++i) random.post_random();
        std::string file;
        {
            // The guard lives only in this block, so the connection is released before the edits
            // and the reopen.
            auto g = lock_connection(books.db());
            file = g->filename().value_or("");
            ASSERT_TRUE(g->exec_batch(d.sql));
            EXPECT_EQ(noncash_entries_ready(g.conn()), d.ready);
        }
        std::string what;
        // These edits run with the triggers damaged, so the list can fall behind the journal.
        // Making the objects again is then not enough; the open has to refill the list too. Where
        // the table is missing no edit is made.
        for (int i = 0; d.writable && i < 30; ++i) random.edit(what);
        // Opens the same file a second time while books still has it open, so the repair is seen
        // through a new connection.
        auto again = open_company_database(file);
        ASSERT_TRUE(again) << again.error().message;
        auto g = lock_connection(**again);
        const auto [kept, fresh] = kept_and_fresh(g.conn());
        // Two empty lists would be equal as well, so the kept one must hold something for the
        // comparison to count.
        EXPECT_FALSE(kept.empty());
        EXPECT_EQ(kept, fresh);
    }
}

}  // namespace
}  // namespace qv::db
