// The kept direct-cash line totals against a fill from the journal lines:
// built at open, made whole again after they were dropped or a writer
// bypassed the triggers, and true after every kind of change their triggers
// follow.
#include "db/cash_line_totals.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "support/statement_books.hpp"

namespace qv::db {
namespace {

// One row of either kept table in a form two reads can be compared by: the key and the whole
// numbers must match exactly, while the two rests are doubles and are compared with a tolerance.
struct CashTotalsRow {
    std::string key;  // table, date, account, location
    std::int64_t debit_cents = 0, credit_cents = 0, lines = 0;
    double debit_rest = 0, credit_rest = 0;
};

// Reads the day table, then the month table, into one list. The key starts with the table's name,
// so a day row cannot pass for a month row when two lists are compared by position. Sorting is by
// the key as text (account 10 comes before account 2), which does no harm because both lists sort
// the same way. A query that fails is recorded as a failure and adds no rows.
std::vector<CashTotalsRow> cash_totals_rows(Connection& c) {
    std::vector<CashTotalsRow> out;
    for (const char* table : {"qv_perf_cash_line_day_totals", "qv_perf_cash_line_month_totals"}) {
        // The two tables name their date column differently; the month table's name has no "day"
        // in it, so this test tells them apart.
        const std::string key = std::string(table).find("day") != std::string::npos ? "entry_date" : "month";
        auto rows = c.query_all(
            "SELECT '" + std::string(table) + " ' || " + key + " || ' ' || account_id || ' ' || located || ' ' || "
            "location_key, debit_cents, credit_cents, line_count, debit_rest, credit_rest FROM " + table +
            " ORDER BY 1",
            [](Stmt& s) {
                return CashTotalsRow{s.get_text(0), s.get_int64(1), s.get_int64(2), s.get_int64(3), s.get_double(4),
                                     s.get_double(5)};
            });
        EXPECT_TRUE(rows);
        if (rows) out.insert(out.end(), rows->begin(), rows->end());
    }
    return out;
}

// The kept rows equal those of a fill from the journal lines: the same keys,
// cents and line counts, the rests to a billionth (they add up in another
// order).
void expect_cash_totals_true(Database& db, const std::string& what) {
    // Held until the function returns, so the kept rows and the fill are read under one hold of
    // the lock.
    auto g = lock_connection(db);
    auto& c = g.conn();
    ASSERT_TRUE(cash_line_totals_ready(c)) << what;
    // Must be read before the rebuild, which writes to these same tables.
    const auto kept = cash_totals_rows(c);
    ASSERT_TRUE(c.exec_batch("SAVEPOINT cash_check"));
    ASSERT_TRUE(rebuild_cash_line_totals(c)) << what;
    const auto filled = cash_totals_rows(c);
    // ROLLBACK TO undoes the fill but leaves the savepoint open, so RELEASE has to follow. The
    // database then holds the kept rows again, and a later check still tests what the triggers
    // made instead of this fill.
    ASSERT_TRUE(c.exec_batch("ROLLBACK TO cash_check; RELEASE cash_check"));
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(kept.size(), filled.size()) << what;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].key, filled[i].key) << what;
        EXPECT_EQ(kept[i].debit_cents, filled[i].debit_cents) << what << " " << kept[i].key;
        EXPECT_EQ(kept[i].credit_cents, filled[i].credit_cents) << what << " " << kept[i].key;
        EXPECT_EQ(kept[i].lines, filled[i].lines) << what << " " << kept[i].key;
        EXPECT_NEAR(kept[i].debit_rest, filled[i].debit_rest, 1e-9) << what << " " << kept[i].key;
        EXPECT_NEAR(kept[i].credit_rest, filled[i].credit_rest, 1e-9) << what << " " << kept[i].key;
    }
}

// TOTAL gives 0.0 on an empty table where SUM would give NULL, hence the read as a double. A
// failed query gives -1, which no real count can be.
std::int64_t cash_totals_line_count(Database& db) {
    auto g = lock_connection(db);
    auto n = g->query_row("SELECT TOTAL(line_count) FROM qv_perf_cash_line_month_totals",
                          [](Stmt& s) { return static_cast<std::int64_t>(s.get_double(0)); });
    return n ? *n : -1;
}

std::string cash_totals_file(test::StatementBooks& b) {
    return b.db().unlocked_connection().filename().value_or("");
}

// A small book of entries touching cash: income and expense beside a bank or
// card line, at two locations, of direct and other sources, and a reversal.
void cash_totals_book(test::StatementBooks& b) {
    b.exec("INSERT INTO locations (id, name) VALUES (1, 'North'), (2, 'South')");
    b.post("2025-01-05", {{"1010", 100, 0}, {"4000", 0, 100, 1}}, {.source_type = "deposit"});
    // 40.005 is not a whole number of cents, so whole-cent columns alone cannot hold it and the
    // rests come into play.
    b.post("2025-01-20", {{"6200", 40.005, 0, 2}, {"2100", 0, 40.005}});
    b.post("2025-02-03", {{"1010", 75, 0}, {"4100", 0, 60}, {"4200", 0, 15, 1}}, {.source_type = "manual"});
    // No line on 1010 or 2100 here: a later change gives this entry its first cash line.
    b.post("2025-02-10", {{"1100", 30, 0}, {"4000", 0, 30}}, {.source_type = "invoice"});
    // The id is kept so that the next entry can name this one as the entry it reverses.
    const auto paid = b.post("2025-03-01", {{"6300", 12, 0}, {"1010", 0, 12}}, {.source_type = "bank_register"});
    b.post("2025-03-02", {{"1010", 12, 0}, {"6300", 0, 12}}, {.source_type = "reversal", .reverses = paid});
}

// Each kind of change the triggers follow, one at a time, the totals checked
// after each.
TEST(CashLineTotals, EveryKindOfChangeKeepsTheTotalsTrue) {
    test::StatementBooks b;
    cash_totals_book(b);
    expect_cash_totals_true(b.db(), "written");
    // Two empty lists would compare equal, so the book must be shown to put lines into the totals.
    EXPECT_GT(cash_totals_line_count(b.db()), 5);
    const std::string cash = std::to_string(b.account("1010")), sales = std::to_string(b.account("4000"));
    const std::string receivable = std::to_string(b.account("1100"));
    // The order matters, as each change works on what the earlier ones left. The line of 75 goes
    // to receivable and then back to cash, and the invoice entry gets its cash line before its
    // source becomes a deposit. The amounts, dates and sources of the book serve as handles here,
    // so changing one there can leave an UPDATE with no row to change.
    const std::pair<const char*, std::string> changes[] = {
        {"an amount", "UPDATE journal_entry_lines SET credit_amount = 101.25 WHERE credit_amount = 100"},
        {"a location", "UPDATE journal_entry_lines SET location_id = 2 WHERE location_id = 1"},
        {"a cash line becomes receivable",
         "UPDATE journal_entry_lines SET account_id = " + receivable + " WHERE debit_amount = 75"},
        {"a receivable line becomes cash",
         "UPDATE journal_entry_lines SET account_id = " + cash + " WHERE debit_amount = 75"},
        {"a line moves to another entry",
         "UPDATE journal_entry_lines SET journal_entry_id = (SELECT MIN(id) FROM journal_entries) WHERE credit_amount "
         "= 15"},
        {"a first cash line", "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                              "credit_amount) SELECT id, " + cash + ", 0, 0 FROM journal_entries WHERE source_type = "
                              "'invoice'"},
        {"the source changes", "UPDATE journal_entries SET source_type = 'deposit' WHERE source_type = 'invoice'"},
        {"the reversed entry's source changes",
         "UPDATE journal_entries SET source_type = 'bill_payment' WHERE source_type = 'bank_register'"},
        {"a date changes", "UPDATE journal_entries SET entry_date = '2025-04-30' WHERE entry_date = '2025-01-05'"},
        {"the last cash line goes", "DELETE FROM journal_entry_lines WHERE account_id = (SELECT id FROM accounts "
                                    "WHERE account_number = '2100')"},
        {"an account changes type",
         "UPDATE accounts SET account_type_id = 14 WHERE account_number = '1100'"},
        {"a type changes category", "UPDATE account_types SET category = 'asset' WHERE id = 12"},
        {"an entry goes", "DELETE FROM journal_entries WHERE entry_date = '2025-02-03'"},
        {"a line goes", "DELETE FROM journal_entry_lines WHERE account_id = " + sales},
    };
    for (const auto& [what, sql] : changes) {
        b.exec(sql);
        expect_cash_totals_true(b.db(), what);
        // A failed ASSERT leaves the helper alone, not this test; without this the loop would go
        // on from a state already known to be wrong.
        if (HasFatalFailure()) return;
    }
}

// Two kinds of damage: all the objects gone, or one trigger gone while the tables keep their old
// rows.
TEST(CashLineTotals, DroppedOrPartlyDroppedTotalsAreBuiltAgainAtOpen) {
    for (const bool whole : {true, false}) {
        test::StatementBooks b;
        cash_totals_book(b);
        const auto before = cash_totals_line_count(b.db());
        if (whole) {
            std::string drop;
            // Tables are told from triggers by name: "totals" anywhere or "count" at the end means
            // a table. A new table named otherwise would get DROP TRIGGER, which SQLite refuses
            // for a table.
            for (auto name : kCashLineTotalsObjects)
                drop += std::string(name.find("totals") != std::string_view::npos || name.ends_with("count")
                                        ? "DROP TABLE "
                                        : "DROP TRIGGER ") +
                        std::string(name) + ";";
            b.exec(drop);
        } else {
            b.exec("DROP TRIGGER qv_perf_cash_line_added");
        }
        EXPECT_FALSE(cash_line_totals_ready(b.db().unlocked_connection()));
        b.post("2025-05-05", {{"1010", 9, 0}, {"4000", 0, 9}});  // written without the totals
        auto again = open_company_database(cash_totals_file(b));
        ASSERT_TRUE(again) << again.error().message;
        expect_cash_totals_true(**again, whole ? "after the rebuild" : "after the remake");
        // The entry of 9 has two lines but adds one to the count, as its cash line is not counted
        // itself. This ties the result to a known number: a fill that missed the entry would still
        // agree with a second such fill.
        EXPECT_EQ(cash_totals_line_count(**again), before + 1);
    }
}

TEST(CashLineTotals, AWriterThatBypassedTheTriggersIsCaughtAtOpen) {
    test::StatementBooks b;
    cash_totals_book(b);
    auto raw = open_configured_connection(cash_totals_file(b));
    ASSERT_TRUE(raw) << raw.error().message;
    int was = -1;
    // The switch belongs to this one connection; the book's own keeps its triggers. SQLite writes
    // to `was` the setting in force after the call, not the one before.
    sqlite3_db_config((*raw)->raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &was);
    // Adds one expense line of 1.11 to each entry. No table or trigger is dropped, so their
    // presence alone cannot show that the totals are now behind.
    ASSERT_TRUE((*raw)->exec_batch("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                                   "credit_amount) SELECT id, (SELECT id FROM accounts WHERE account_number = "
                                   "'6200'), 1.11, 0 FROM journal_entries"));
    // Lets go of the writer's connection before the company is opened again.
    raw->reset();
    auto again = open_company_database(cash_totals_file(b));
    ASSERT_TRUE(again) << again.error().message;
    expect_cash_totals_true(**again, "after a writer without triggers");
}

}  // namespace
}  // namespace qv::db
