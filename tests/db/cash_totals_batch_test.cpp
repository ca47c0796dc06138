// The kept direct-cash totals under paused batches, as an import writes
// them: units post entries of every kind of source through the posting
// services, edit, reverse and delete them and change lines directly, both on
// entries of earlier batches and on ones with pending lines of the same
// batch, and some units fail after writing. After each commit both tables
// must hold what filling them again from the journal lines gives, no mark
// may be left, and the statements' reading must equal the reading from the
// lines for a few periods.
#include "db/cash_totals.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/write_batch.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/company_db.hpp"
#include "support/ledger_company.hpp"

namespace qv::db {
namespace {

// Both tables, each row as text: cents and counts exactly, the rests to a
// billionth.
std::string cash_tables_text(Connection& c) {
    std::string out;
    for (const char* sql :
         {"SELECT 'd', entry_date, account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest, "
          "line_count FROM qv_perf_cash_day_totals ORDER BY 2, 3, 4",
          "SELECT 'm', month, account_id, location_key, debit_cents, debit_rest, credit_cents, credit_rest, "
          "line_count FROM qv_perf_cash_month_totals ORDER BY 2, 3, 4"}) {
        auto rows = c.query_all(sql, [](Stmt& s) {
            return fmt::format("{} {} {} {} {} {:.9f} {} {:.9f} {}\n", s.get_text(0), s.get_text(1), s.get_int64(2),
                               s.is_null(3) ? std::string("null") : s.get_text(3), s.get_int64(4), s.get_double(5),
                               s.get_int64(6), s.get_double(7), s.get_int64(8));
        });
        EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
        if (rows)
            for (const auto& r : *rows) out += r;
    }
    return out;
}

// The tables against what a rebuild from the lines gives (the rebuild itself
// rolled back), and the kept reading against the reading from the lines.
void expect_cash_totals_match_lines(Database& db, const std::vector<std::pair<std::string, std::string>>& periods,
                                    const std::string& what) {
    auto g = lock_connection(db);
    Connection& c = g.conn();
    ASSERT_TRUE(cash_totals_ready(c)) << what;
    const std::string kept = cash_tables_text(c);
    ASSERT_TRUE(c.exec_batch("SAVEPOINT qv_test_rebuild"));
    ASSERT_TRUE(rebuild_cash_totals(c));
    const std::string rebuilt = cash_tables_text(c);
    ASSERT_TRUE(c.exec_batch("ROLLBACK TO qv_test_rebuild; RELEASE qv_test_rebuild"));
    EXPECT_EQ(kept, rebuilt) << what;
    for (const auto& [from, through] : periods) {
        auto got = repo::read_direct_cash_entry_lines(c, from, through);
        auto want = repo::read_direct_cash_entry_lines_from_lines(c, from, through);
        ASSERT_TRUE(got) << got.error().message();
        ASSERT_TRUE(want) << want.error().message();
        ASSERT_EQ(got->size(), want->size()) << what << " " << from << ".." << through;
        for (std::size_t i = 0; i < got->size(); ++i) {
            const auto& a = (*got)[i];
            const auto& b = (*want)[i];
            EXPECT_EQ(a.account_number + " " + a.category, b.account_number + " " + b.category) << what;
            EXPECT_EQ(a.location_id, b.location_id) << what;
            EXPECT_NEAR(a.debits, b.debits, 1e-9 * std::max(1.0, std::fabs(b.debits))) << what;
            EXPECT_NEAR(a.credits, b.credits, 1e-9 * std::max(1.0, std::fabs(b.credits))) << what;
        }
    }
}

// The chart's accounts of one kind: "money" (cash and bank, credit card),
// "income" (revenue and expense categories) or "other".
std::vector<std::int64_t> cash_accounts_of(Database& db, const std::string& kind) {
    const std::string where =
        kind == "money" ? "a.account_type_id IN (1, 7)"
        : kind == "income"
            ? "t.category IN ('revenue', 'expense')"
            : "a.account_type_id NOT IN (1, 7) AND t.category NOT IN ('revenue', 'expense')";
    auto g = lock_connection(db);
    auto ids = g->query_all("SELECT a.id FROM accounts a JOIN account_types t ON t.id = a.account_type_id WHERE " +
                                where + " ORDER BY a.id LIMIT 4",
                            [](Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(ids);
    return ids ? *ids : std::vector<std::int64_t>{};
}

class CashTotalsBatchProperty : public ::testing::TestWithParam<unsigned> {};

TEST_P(CashTotalsBatchProperty, PausedBatchesEqualTheTotalsFromTheLines) {
    test::CompanyDb company;
    Database& db = company.db();
    company.exec("INSERT INTO locations (id, name) VALUES (1, 'North'), (2, 'South')");
    std::mt19937 rng(GetParam());
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const auto money = cash_accounts_of(db, "money"), income = cash_accounts_of(db, "income"),
               other = cash_accounts_of(db, "other");
    ASSERT_FALSE(money.empty());
    ASSERT_GE(income.size(), 2u);
    ASSERT_FALSE(other.empty());
    const char* const dates[] = {"2025-01-05", "2025-01-31", "2025-02-01", "2025-03-15", "2025-06-30", "2025-07-01"};
    const std::vector<std::pair<std::string, std::string>> periods = {
        {"2025-01-01", "2025-12-31"}, {"2025-01-10", "2025-03-15"}, {"2025-02-01", "2025-02-28"}, {"2025-07", "2025-07-01"}};
    auto amount = [&] { return static_cast<double>(1 + pick(40000)) / (pick(4) ? 100.0 : 1000.0); };
    // Two or three lines: income against money (moves cash), income against
    // another account (does not), or money against another account.
    auto random_lines = [&] {
        const double a = amount();
        const std::int64_t first = pick(3) ? income[pick(income.size())] : other[pick(other.size())];
        const std::int64_t second = pick(2) ? money[pick(money.size())] : other[pick(other.size())];
        std::vector<models::JournalEntryLine> lines{test::line(first, 0, a, 1), test::line(second, a, 0, 2)};
        for (auto& l : lines)
            if (pick(3)) l.location_id = 1 + static_cast<std::int64_t>(pick(2));
        return lines;
    };
    const char* const sources[] = {"", "manual", "deposit", "bench_doc", "sales_receipt"};
    std::vector<std::int64_t> entries;
    std::int64_t number = 0, source = 0;
    auto post = [&]() -> Status {
        auto e = test::entry("C-" + std::to_string(++number), dates[pick(std::size(dates))], random_lines());
        const std::string kind = sources[pick(std::size(sources))];
        if (!kind.empty()) {
            e.source_type = kind;
            e.source_id = ++source;
        }
        auto id = ledger::post_new_journal_entry(db, e);
        if (!id) return fail(id.error());
        entries.push_back(*id);
        return {};
    };
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(post());  // counted before any pause
    expect_cash_totals_match_lines(db, periods, "before the batches");

    int units = 0, failed = 0;
    for (int round = 0; round < 12; ++round) {
        {
            WriteBatch batch(db, std::chrono::milliseconds(600'000), true);
            const int count = 2 + static_cast<int>(pick(8));
            for (int u = 0; u < count; ++u) {
                const std::string id = std::to_string(entries[pick(entries.size())]);
                const std::string date = dates[pick(std::size(dates))];
                const bool fails = pick(6) == 0;
                const std::size_t what = pick(9);
                const std::int64_t to_account =
                    pick(2) ? money[pick(money.size())] : (pick(2) ? income[pick(income.size())] : other[pick(other.size())]);
                auto result = batch.unit([&]() -> Status {
                    Connection& c = batch.conn();
                    switch (what) {
                        case 0:
                        case 1:
                            if (auto r = post(); !r) return r;
                            break;
                        case 2: {  // edit: new date and new lines
                            auto stored = ledger::load_journal_entry(db, std::stoll(id));
                            if (!stored) break;
                            auto wanted = *stored;
                            wanted.entry_date = date;
                            wanted.lines = random_lines();
                            (void)ledger::edit_journal_entry(db, wanted);
                            break;
                        }
                        case 3:
                            if (auto r = ledger::post_manual_reversal(db, std::stoll(id), date, std::nullopt); r)
                                entries.push_back(*r);
                            break;
                        case 4:
                            (void)c.execute("UPDATE journal_entries SET entry_date = ?1 WHERE id = " + id, date);
                            break;
                        case 5:  // a line moved onto or off a cash account
                            (void)c.execute("UPDATE journal_entry_lines SET account_id = ?1, debit_amount = "
                                            "debit_amount + 0.007 WHERE id = (SELECT MAX(id) FROM journal_entry_lines "
                                            "WHERE journal_entry_id = " + id + ")",
                                            to_account);
                            break;
                        case 6:
                            (void)c.execute("DELETE FROM journal_entry_lines WHERE id = (SELECT MIN(id) FROM "
                                            "journal_entry_lines WHERE journal_entry_id = " + id + ")");
                            break;
                        case 7:
                            (void)c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, "
                                            "debit_amount, credit_amount, location_id) VALUES (" + id + ", ?1, ?2, 0, 2)",
                                            to_account, amount());
                            break;
                        case 8:
                            (void)c.execute("UPDATE journal_entries SET source_type = ?1 WHERE id = " + id,
                                            std::string(pick(2) ? "manual" : "bench_doc"));
                            break;
                    }
                    if (fails) return fail(AppError::validation("this unit fails after writing"));
                    return {};
                });
                ++units;
                if (!result) ++failed;  // rolled back: ids it noted name nothing now, which is harmless
            }
            ASSERT_TRUE(batch.commit());
        }
        {
            auto g = lock_connection(db);
            auto marks = g->query_row("SELECT COUNT(*) FROM qv_perf_cash_totals_pending",
                                      [](Stmt& s) { return s.get_int64(0); });
            ASSERT_TRUE(marks);
            EXPECT_EQ(*marks, 0) << "the pause ends with its batch";
        }
        expect_cash_totals_match_lines(db, periods, "after batch " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(units, 50);
    EXPECT_GT(failed, 3);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CashTotalsBatchProperty, ::testing::Values(1u, 2u, 3u));

// A batch's lines are added up in one read when their keys are plain ones.
// An entry date an outside writer stored as a blob (its bytes a date) keeps
// its own key, as the flush's grouped statements keep it.
TEST(CashTotalsBatch, ALineWithAnOddlyStoredDateKeepsItsOwnKey) {
    test::CompanyDb company;
    Database& db = company.db();
    const auto money = cash_accounts_of(db, "money");
    const auto income = cash_accounts_of(db, "income");
    ASSERT_FALSE(money.empty());
    ASSERT_FALSE(income.empty());
    {
        WriteBatch batch(db, std::chrono::milliseconds(600'000), true);
        auto unit = batch.unit([&]() -> Status {
            auto id = ledger::post_new_journal_entry(
                db, test::entry("C-1", "2025-04-10", {test::line(money[0], 30, 0, 1), test::line(income[0], 0, 30, 2)}));
            if (!id) return fail(id.error());
            Connection& c = batch.conn();
            auto e = c.execute("INSERT INTO journal_entries (entry_number, entry_date, is_posted) "
                               "VALUES ('C-2', CAST('2025-04-10' AS BLOB), 1)");
            if (!e) return fail(AppError::validation(e.error().message));
            auto l = c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                               "credit_amount) VALUES (?1, ?2, 7.5, 0), (?1, ?3, 0, 7.5)",
                               c.last_insert_rowid(), money[0], income[0]);
            if (!l) return fail(AppError::validation(l.error().message));
            return {};
        });
        ASSERT_TRUE(unit) << unit.error().message();
        ASSERT_TRUE(batch.commit());
    }
    expect_cash_totals_match_lines(db, {{"2025-01-01", "2025-12-31"}, {"2025-04-10", "2025-04-10"}}, "after the batch");
    auto g = lock_connection(db);
    auto rows = g->query_row(
        "SELECT SUM(typeof(entry_date) = 'blob'), SUM(CASE WHEN entry_date = '2025-04-10' THEN line_count END) "
        "FROM qv_perf_cash_day_totals",
        [](Stmt& s) { return std::pair(s.get_int64(0), s.get_int64(1)); });
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_EQ(rows->first, 1);   // the blob-dated entry's income line, under its own key
    EXPECT_EQ(rows->second, 1);  // the plain entry's income line only
}

}  // namespace
}  // namespace qv::db
