// The derived ledger totals against the plain sums of the journal lines:
// random postings, edits, reversals and deletions (through the services and
// through a second connection to the same file), the trial balance asked at
// random dates, every row compared with the plain SQL sum.
#include "db/ledger_totals.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/write_batch.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/ledger/account_totals_parts.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/ledger/journal_entry_rows.hpp"
#include "services/ledger/account_totals.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/trial_balance.hpp"
#include "support/company_db.hpp"
#include "support/ledger_company.hpp"
#include "util/money.hpp"

namespace qv::db {
namespace {

// "2025-MM-DD" for the date pool.
std::string totals_pool_date(int month, const char* day) {
    return std::string("2025-") + (month < 10 ? "0" : "") + std::to_string(month) + "-" + day;
}

// The ids of the chart's first `n` accounts.
std::vector<std::int64_t> totals_first_accounts(Database& db, int n) {
    auto g = lock_connection(db);
    auto ids = g->query_all("SELECT id FROM accounts ORDER BY id LIMIT ?1", [](Stmt& s) { return s.get_int64(0); }, n);
    EXPECT_TRUE(ids);
    return ids ? *ids : std::vector<std::int64_t>{};
}

// The trial balance the way the plain query gives it (the rows of
// repo::trial_balance_rows, each rounded to cents, totals in cents).
models::TrialBalanceSummary totals_plain_trial_balance(Database& db, const std::string& date) {
    models::TrialBalanceSummary out;
    auto g = lock_connection(db);
    auto rows = repo::trial_balance_rows(g.conn(), date);
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message());
    if (!rows) return out;
    std::int64_t debits = 0, credits = 0;
    for (auto r : *rows) {
        r.debit_balance = round_cents(r.debit_balance);
        r.credit_balance = round_cents(r.credit_balance);
        debits += to_cents(r.debit_balance);
        credits += to_cents(r.credit_balance);
        out.entries.push_back(r);
    }
    out.total_debits = from_cents(debits);
    out.total_credits = from_cents(credits);
    out.is_balanced = debits == credits;
    return out;
}

std::string totals_tb_text(const models::TrialBalanceSummary& tb) {
    std::string s;
    for (const auto& r : tb.entries)
        s += r.account_number + " " + r.account_name + " " + format_cents(to_cents(r.debit_balance)) + " " +
             format_cents(to_cents(r.credit_balance)) + "\n";
    s += "totals " + format_cents(to_cents(tb.total_debits)) + " " + format_cents(to_cents(tb.total_credits)) +
         (tb.is_balanced ? " balanced" : " unbalanced");
    return s;
}

std::string totals_rows_text(const std::vector<repo::AccountTotals>& rows) {
    std::string s;
    for (const auto& r : rows)
        s += std::to_string(r.account_id) + " " + r.account_number + " " + r.normal_balance + " " +
             format_cents(to_cents(r.debit_total)) + " " + format_cents(to_cents(r.credit_total)) + " " +
             std::to_string(r.line_count) + "\n";
    return s;
}

// The by-location totals of `q` from the derived tables against the lines:
// the same rows (account, location, line count) and sums within a millionth.
void expect_location_totals_match_lines(Connection& conn, const repo::AccountTotalsQuery& q, const std::string& what) {
    auto kept = repo::totals_parts::location_totals_from_summary(conn, q);
    ASSERT_TRUE(kept) << what << ": the derived tables answer";
    ASSERT_TRUE(*kept) << kept->error().message();
    auto plain = repo::account_totals_from_lines(conn, q);
    ASSERT_TRUE(plain) << plain.error().message();
    const auto key = [](const repo::AccountTotals& r) {
        return std::to_string(r.account_id) + " " + r.account_number + " @" +
               (r.location_id ? std::to_string(*r.location_id) : "-") + " x" + std::to_string(r.line_count) + "\n";
    };
    std::string kept_keys, plain_keys;
    for (const auto& r : **kept) kept_keys += key(r);
    for (const auto& r : *plain) plain_keys += key(r);
    ASSERT_EQ(kept_keys, plain_keys) << what;
    for (std::size_t i = 0; i < plain->size(); ++i) {
        EXPECT_NEAR((**kept)[i].debit_total, (*plain)[i].debit_total, 1e-6) << what << ", row " << key((*plain)[i]);
        EXPECT_NEAR((**kept)[i].credit_total, (*plain)[i].credit_total, 1e-6) << what << ", row " << key((*plain)[i]);
    }
}

// The fast trial balance and the ranged totals must equal the plain ones.
void expect_totals_match_lines(Database& db, const std::string& date, const std::string& from, const std::string& what) {
    ASSERT_TRUE(ledger_totals_ready(db.unlocked_connection())) << what;
    auto fast = ledger::compute_trial_balance(db, date);
    ASSERT_TRUE(fast) << fast.error().message();
    EXPECT_EQ(totals_tb_text(*fast), totals_tb_text(totals_plain_trial_balance(db, date))) << what << ", as of " << date;
    auto ranged = ledger::account_totals_between(db, std::min(from, date), std::max(from, date));
    ASSERT_TRUE(ranged) << ranged.error().message();
    auto g = lock_connection(db);
    auto plain = repo::account_totals_from_lines(g.conn(), std::min(from, date), std::max(from, date));
    ASSERT_TRUE(plain) << plain.error().message();
    EXPECT_EQ(totals_rows_text(*ranged), totals_rows_text(*plain)) << what << ", from " << from << " to " << date;
    // The year rows hold the month rows added up by year: the same whole
    // cents and line counts, no row more or less.
    auto years_apart = g->query_row(
        "SELECT (SELECT COUNT(*) FROM (SELECT year, account_id, debit_cents, credit_cents, line_count FROM "
        "qv_perf_ledger_year_totals EXCEPT SELECT substr(month, 1, 4), account_id, SUM(debit_cents), "
        "SUM(credit_cents), SUM(line_count) FROM qv_perf_ledger_month_totals GROUP BY 1, 2)) + (SELECT COUNT(*) FROM "
        "(SELECT substr(month, 1, 4), account_id, SUM(debit_cents), SUM(credit_cents), SUM(line_count) FROM "
        "qv_perf_ledger_month_totals GROUP BY 1, 2 EXCEPT SELECT year, account_id, debit_cents, credit_cents, "
        "line_count FROM qv_perf_ledger_year_totals))",
        [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(years_apart);
    EXPECT_EQ(*years_apart, 0) << what << ": year rows that are not their months' sums";
    // The same range with its last date left out (a year to date before a
    // report's first day).
    const auto before = repo::AccountTotalsQuery::dated_before(std::max(from, date), std::min(from, date));
    auto ranged_before = repo::account_totals(g.conn(), before);
    ASSERT_TRUE(ranged_before) << ranged_before.error().message();
    auto plain_before = repo::account_totals_from_lines(g.conn(), before);
    ASSERT_TRUE(plain_before) << plain_before.error().message();
    EXPECT_EQ(totals_rows_text(*ranged_before), totals_rows_text(*plain_before))
        << what << ", from " << from << " up to " << date;
    // By location: the range, the range without its last date, and all lines
    // through the date.
    auto located = repo::AccountTotalsQuery::range(std::min(from, date), std::max(from, date));
    located.by_location = true;
    expect_location_totals_match_lines(g.conn(), located, what + ", by location from " + from + " to " + date);
    auto located_before = before;
    located_before.by_location = true;
    expect_location_totals_match_lines(g.conn(), located_before, what + ", by location up to " + date);
    auto located_all = repo::AccountTotalsQuery::range(std::nullopt, date);
    located_all.by_location = true;
    expect_location_totals_match_lines(g.conn(), located_all, what + ", by location through " + date);
}

// Three locations; a line gets one of them or (one time in three) none.
std::vector<std::int64_t> totals_locations(test::CompanyDb& company) {
    company.exec("INSERT INTO locations (name) VALUES ('North'), ('South'), ('Dock')");
    auto g = lock_connection(company.db());
    auto ids = g->query_all("SELECT id FROM locations ORDER BY id DESC LIMIT 3", [](Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(ids);
    return ids ? *ids : std::vector<std::int64_t>{};
}

// Random books: each step posts, edits, reverses or deletes an entry through
// the services, or changes the file through a second connection; after each
// step the figures are compared at two dates of the pool (entry dates and the
// days around them, so the as-of date is often an entry's own date).
class LedgerTotalsProperty : public ::testing::TestWithParam<unsigned> {};

TEST_P(LedgerTotalsProperty, FastFiguresEqualThePlainSums) {
    test::CompanyDb company;
    Database& db = company.db();
    std::mt19937 rng(GetParam());
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

    const std::vector<std::int64_t> accounts = totals_first_accounts(db, 14);
    ASSERT_EQ(accounts.size(), 14u);
    company.exec("UPDATE accounts SET is_active = 0 WHERE id = " + std::to_string(accounts[5]));  // retired
    std::vector<std::string> dates;
    for (int m = 1; m <= 12; m += 2)
        for (const char* d : {"01", "15", "28", "30"}) dates.push_back(totals_pool_date(m, d));
    const std::vector<std::string> asked = {"2024-12-31", "2025-01-01", "2025-03-00", "2025-06-30", "2025-12-31",
                                            "2026-01-01", "2025-07",    "",           "9999-12-31"};

    auto second = open_configured_connection((company.dir() / "accounting.db").string());
    ASSERT_TRUE(second) << second.error().message;
    Connection& other = **second;

    const std::vector<std::int64_t> locations = totals_locations(company);
    ASSERT_EQ(locations.size(), 3u);
    auto location = [&]() -> std::optional<std::int64_t> {
        const std::size_t k = pick(4);
        return k < 3 ? std::optional<std::int64_t>(locations[k]) : std::nullopt;
    };
    std::vector<std::int64_t> entries;  // ids of entries that may still exist
    std::int64_t number = 0, source = 0;
    auto amount = [&] { return static_cast<double>(1 + pick(50000)) / 100.0; };
    auto random_lines = [&] {
        std::vector<models::JournalEntryLine> lines;
        const double a = amount(), b = amount();
        lines.push_back(test::line(accounts[pick(accounts.size())], a + b, 0, 1));
        lines.push_back(test::line(accounts[pick(accounts.size())], 0, a, 2));
        lines.push_back(test::line(accounts[pick(accounts.size())], 0, b, 3));
        for (auto& l : lines) l.location_id = location();
        return lines;
    };
    int services_done = 0;
    for (int step = 0; step < 160; ++step) {
        const std::string date = dates[pick(dates.size())];
        const std::string n = std::to_string(++number);
        switch (pick(7)) {
            case 0:
            case 1: {  // post, posted or not, some from a source document that can be deleted
                auto e = test::entry("P-" + n, date, random_lines());
                e.is_posted = pick(3) != 0;
                if (pick(2)) {
                    e.source_type = "bench_doc";
                    e.source_id = ++source;
                }
                auto id = ledger::post_new_journal_entry(db, e);
                EXPECT_TRUE(id) << id.error().message();
                if (id) entries.push_back(*id), ++services_done;
                break;
            }
            case 2: {  // edit: new date and new lines
                if (entries.empty()) break;
                auto stored = ledger::load_journal_entry(db, entries[pick(entries.size())]);
                if (!stored) break;
                auto wanted = *stored;
                wanted.entry_date = date;
                wanted.lines = random_lines();
                if (ledger::edit_journal_entry(db, wanted)) ++services_done;
                break;
            }
            case 3: {  // reverse, dated within the pool
                if (entries.empty()) break;
                auto id = ledger::post_manual_reversal(db, entries[pick(entries.size())], date, std::nullopt);
                if (id) entries.push_back(*id), ++services_done;
                break;
            }
            case 4: {  // delete a source document's entries
                if (source == 0) break;
                if (ledger::delete_source_entries(db, "bench_doc", 1 + static_cast<std::int64_t>(pick(source))))
                    ++services_done;
                break;
            }
            case 5: {  // a second connection moves, posts, unposts or deletes an entry, or changes a line
                if (entries.empty()) break;
                const std::string id = std::to_string(entries[pick(entries.size())]);
                const char* sql[] = {
                    "UPDATE journal_entries SET entry_date = ?1 WHERE id = ",
                    "UPDATE journal_entry_lines SET debit_amount = debit_amount + 0.07 WHERE debit_amount > 0 AND "
                    "journal_entry_id = ",
                    "UPDATE journal_entry_lines SET account_id = (SELECT MAX(id) FROM accounts) WHERE journal_entry_id = ",
                    "DELETE FROM journal_entries WHERE id = ",
                    "UPDATE journal_entry_lines SET location_id = ?1 WHERE journal_entry_id = ",
                    "UPDATE journal_entries SET is_posted = 1 - COALESCE(is_posted, 0) WHERE id = ",
                };
                // A refusal (a reversal still points at the entry) changes nothing.
                const std::size_t which = pick(6);
                (void)(which == 0   ? other.execute(std::string(sql[0]) + id, date)
                       : which == 4 ? other.execute(std::string(sql[4]) + id, location())
                                    : other.execute(std::string(sql[which]) + id));
                break;
            }
            case 6: {  // a second connection writes an entry and its lines directly, or a line without an entry
                if (pick(4) == 0) {
                    auto r = other.exec_batch(
                        "PRAGMA foreign_keys = OFF; INSERT INTO journal_entry_lines (journal_entry_id, account_id, "
                        "debit_amount, credit_amount) VALUES (900000 + " + n + ", " +
                        std::to_string(accounts[pick(accounts.size())]) + ", 3.5, 0); PRAGMA foreign_keys = ON;");
                    ASSERT_TRUE(r) << r.error().message;
                    break;
                }
                auto r = other.execute("INSERT INTO journal_entries (entry_number, entry_date, is_posted) "
                                       "VALUES (?1, ?2, 0)",
                                       "X-" + n, date);
                ASSERT_TRUE(r) << r.error().message;
                const std::string id = std::to_string(other.last_insert_rowid());
                const std::string a = std::to_string(accounts[pick(accounts.size())]);
                const std::string b = std::to_string(accounts[pick(accounts.size())]);
                auto l = other.exec_batch(
                    "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                    "location_id) VALUES (" + id + ", " + a + ", 12.345, 0, " + std::to_string(locations[pick(3)]) +
                    "), (" + id + ", " + b + ", NULL, 12.345, NULL)");
                ASSERT_TRUE(l) << l.error().message;
                entries.push_back(std::stoll(id));
                break;
            }
        }
        for (int k = 0; k < 2; ++k) {
            const std::string when = pick(3) ? dates[pick(dates.size())] : asked[pick(asked.size())];
            // The first date is at times an odd one too (a month alone, day 00, empty, the far end).
            const std::string from = pick(4) ? dates[pick(dates.size())] : asked[pick(asked.size())];
            expect_totals_match_lines(db, when, from, "step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(services_done, 60);
    for (const auto& d : asked) expect_totals_match_lines(db, d, "2025-01-01", "at the end");
    // Ranges whose first and last dates fall in one month, in neighbouring
    // months and months apart, on both sides of a month's edge.
    const std::pair<const char*, const char*> edges[] = {
        {"2025-03-01", "2025-03-30"}, {"2025-03-15", "2025-03-15"}, {"2025-03-28", "2025-04-01"},
        {"2025-02-28", "2025-05-01"}, {"2025-01-15", "2025-11-28"}, {"2025-03", "2025-05"},
        {"2025-03-00", "2025-03-31"}, {"2025-07-01", "2025-07-00"}, {"2025-", "2025-06-30"},
    };
    for (const auto& [from, to] : edges) expect_totals_match_lines(db, to, from, "month edges");
}

INSTANTIATE_TEST_SUITE_P(Seeds, LedgerTotalsProperty, ::testing::Values(1u, 2u, 3u));

void totals_post_some(Database& db, int count, const std::string& prefix) {
    for (int i = 0; i < count; ++i) {
        auto id = ledger::post_new_journal_entry(
            db, test::entry(prefix + std::to_string(i), "2025-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10),
                            {test::line(1, 10.25 + i, 0, 1), test::line(4, 0, 10.25 + i, 2)}));
        ASSERT_TRUE(id) << id.error().message();
    }
}

std::shared_ptr<Database> totals_reopen(const test::CompanyDb& company) {
    auto db = open_company_database((company.dir() / "accounting.db").string());
    EXPECT_TRUE(db) << (db ? "" : db.error().message);
    return db ? *db : nullptr;
}

// Batches of units as an import writes them: the totals are paused in each
// batch and its lines added at the commit. Units post, edit, reverse and
// delete entries and change lines and dates directly, both on entries of
// earlier batches and on ones written in the same batch (pending lines),
// and some units fail after writing. After each commit every figure must
// equal the plain sums again.
class LedgerTotalsBatchProperty : public ::testing::TestWithParam<unsigned> {};

TEST_P(LedgerTotalsBatchProperty, PausedBatchesEqualThePlainSums) {
    test::CompanyDb company;
    Database& db = company.db();
    std::mt19937 rng(GetParam());
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::vector<std::int64_t> accounts = totals_first_accounts(db, 10);
    ASSERT_EQ(accounts.size(), 10u);
    std::vector<std::string> dates;
    for (int m = 1; m <= 12; m += 3)
        for (const char* d : {"01", "15", "28"}) dates.push_back(totals_pool_date(m, d));
    // Amounts with and without a part beyond the cent.
    auto amount = [&] { return static_cast<double>(1 + pick(40000)) / (pick(3) ? 100.0 : 1000.0); };
    const std::vector<std::int64_t> locations = totals_locations(company);
    ASSERT_EQ(locations.size(), 3u);
    auto location = [&]() -> std::optional<std::int64_t> {
        const std::size_t k = pick(4);
        return k < 3 ? std::optional<std::int64_t>(locations[k]) : std::nullopt;
    };
    auto random_lines = [&] {
        const double a = amount(), b = amount();
        std::vector<models::JournalEntryLine> lines{test::line(accounts[pick(accounts.size())], a + b, 0, 1),
                                                    test::line(accounts[pick(accounts.size())], 0, a, 2),
                                                    test::line(accounts[pick(accounts.size())], 0, b, 3)};
        for (auto& l : lines) l.location_id = location();
        return lines;
    };
    std::vector<std::int64_t> entries;
    std::int64_t number = 0, source = 0;
    auto post = [&]() -> Status {
        auto e = test::entry("B-" + std::to_string(++number), dates[pick(dates.size())], random_lines());
        e.is_posted = pick(4) != 0;
        e.source_type = "bench_doc";
        e.source_id = ++source;
        auto id = ledger::post_new_journal_entry(db, e);
        if (!id) return fail(id.error());
        entries.push_back(*id);
        return {};
    };
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(post());  // lines counted before any pause

    int units = 0, failed = 0;
    for (int round = 0; round < 14; ++round) {
        {
            WriteBatch batch(db, std::chrono::milliseconds(600'000), true);
            const int count = 2 + static_cast<int>(pick(9));
            for (int u = 0; u < count; ++u) {
                const std::string id = entries.empty() ? "0" : std::to_string(entries[pick(entries.size())]);
                const std::string date = dates[pick(dates.size())];
                const bool fails = pick(6) == 0;
                const std::size_t what = pick(9);
                const std::optional<std::int64_t> place = location();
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
                            (void)ledger::delete_source_entries(db, "bench_doc",
                                                                1 + static_cast<std::int64_t>(pick(source)));
                            break;
                        case 5:
                            (void)c.execute("UPDATE journal_entries SET entry_date = ?1 WHERE id = " + id, date);
                            break;
                        case 6:
                            (void)c.execute("UPDATE journal_entry_lines SET debit_amount = debit_amount + 0.007, "
                                            "account_id = ?1 WHERE debit_amount > 0 AND journal_entry_id = " + id,
                                            accounts[pick(accounts.size())]);
                            break;
                        case 7:
                            (void)c.execute("DELETE FROM journal_entry_lines WHERE id = (SELECT MAX(id) FROM "
                                            "journal_entry_lines WHERE journal_entry_id = " + id + ")");
                            break;
                        case 8:
                            (void)c.execute("UPDATE journal_entry_lines SET location_id = ?1 WHERE id = (SELECT "
                                            "MIN(id) FROM journal_entry_lines WHERE journal_entry_id = " + id + ")",
                                            place);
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
            auto marks = g->query_row("SELECT COUNT(*) FROM qv_perf_ledger_totals_pending",
                                      [](Stmt& s) { return s.get_int64(0); });
            ASSERT_TRUE(marks);
            EXPECT_EQ(*marks, 0) << "the pause ends with its batch";
        }
        for (int k = 0; k < 2; ++k) {
            expect_totals_match_lines(db, dates[pick(dates.size())], dates[pick(dates.size())],
                                      "after batch " + std::to_string(round));
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(units, 60);
    EXPECT_GT(failed, 3);
    expect_totals_match_lines(db, "2025-12-31", "2025-01-01", "at the end");
    // The next open finds the totals whole: nothing is rebuilt.
    auto again = totals_reopen(company);
    ASSERT_TRUE(again);
    expect_totals_match_lines(*again, "2025-12-31", "2025-02-01", "after reopening");
}

INSTANTIATE_TEST_SUITE_P(Seeds, LedgerTotalsBatchProperty, ::testing::Values(1u, 2u, 3u, 4u));

// A line written in a paused batch is not in the located totals until the
// commit: changing its location or amount there must not take it away from
// the row of a counted line of the same account, location and day.
TEST(LedgerTotals, APendingLocatedLineChangedInItsBatchIsCountedOnce) {
    test::CompanyDb company;
    Database& db = company.db();
    const std::vector<std::int64_t> accounts = totals_first_accounts(db, 2);
    const std::vector<std::int64_t> locations = totals_locations(company);
    ASSERT_EQ(accounts.size(), 2u);
    ASSERT_EQ(locations.size(), 3u);
    auto located_entry = [&](const std::string& number) {
        auto e = test::entry(number, "2025-04-10", {test::line(accounts[0], 40, 0, 1), test::line(accounts[1], 0, 40, 2)});
        for (auto& l : e.lines) l.location_id = locations[0];
        return e;
    };
    ASSERT_TRUE(ledger::post_new_journal_entry(db, located_entry("L-1")));  // counted before the batch
    {
        WriteBatch batch(db, std::chrono::milliseconds(600'000), true);
        auto unit = batch.unit([&]() -> Status {
            auto id = ledger::post_new_journal_entry(db, located_entry("L-2"));
            if (!id) return fail(id.error());
            auto moved = batch.conn().execute("UPDATE journal_entry_lines SET location_id = ?1, debit_amount = 41, "
                                              "credit_amount = NULL WHERE journal_entry_id = ?2 AND debit_amount > 0",
                                              locations[1], *id);
            if (!moved) return fail(AppError::validation(moved.error().message));
            return {};
        });
        ASSERT_TRUE(unit) << unit.error().message();
        ASSERT_TRUE(batch.commit());
    }
    expect_totals_match_lines(db, "2025-12-31", "2025-01-01", "after the batch");
}

// A batch's lines are added up in one read when their keys are plain ones.
// An entry date an outside writer stored as a blob (its bytes a date) keeps
// its own key, as the grouped statements keep it: it must not be counted
// under the text date it spells.
TEST(LedgerTotals, ABatchLineWithAnOddlyStoredDateKeepsItsOwnKey) {
    test::CompanyDb company;
    Database& db = company.db();
    const std::vector<std::int64_t> accounts = totals_first_accounts(db, 2);
    ASSERT_EQ(accounts.size(), 2u);
    const auto plain = [&](const std::string& number, double amount) {
        return test::entry(number, "2025-04-10",
                           {test::line(accounts[0], amount, 0, 1), test::line(accounts[1], 0, amount, 2)});
    };
    ASSERT_TRUE(ledger::post_new_journal_entry(db, plain("P-1", 10)));
    {
        WriteBatch batch(db, std::chrono::milliseconds(600'000), true);
        auto unit = batch.unit([&]() -> Status {
            if (auto id = ledger::post_new_journal_entry(db, plain("P-2", 20)); !id) return fail(id.error());
            Connection& c = batch.conn();
            auto e = c.execute("INSERT INTO journal_entries (entry_number, entry_date, is_posted) "
                               "VALUES ('B-1', CAST('2025-04-10' AS BLOB), 1)");
            if (!e) return fail(AppError::validation(e.error().message));
            auto l = c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                               "credit_amount) VALUES (?1, ?2, 7.5, 0), (?1, ?3, 0, 7.5)",
                               c.last_insert_rowid(), accounts[0], accounts[1]);
            if (!l) return fail(AppError::validation(l.error().message));
            return {};
        });
        ASSERT_TRUE(unit) << unit.error().message();
        ASSERT_TRUE(batch.commit());
    }
    expect_totals_match_lines(db, "2025-12-31", "2025-01-01", "after the batch");
    expect_totals_match_lines(db, "2025-04-10", "2025-04-10", "the day itself");
    auto g = lock_connection(db);
    auto blob_rows = g->query_row("SELECT COUNT(*) FROM qv_perf_ledger_day_totals WHERE typeof(entry_date) = 'blob'",
                                  [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(blob_rows);
    EXPECT_EQ(*blob_rows, 2);
    auto text_day = g->query_row(
        "SELECT TOTAL(line_count) FROM qv_perf_ledger_day_totals WHERE entry_date = '2025-04-10'",
        [](Stmt& s) { return s.get_double(0); });
    ASSERT_TRUE(text_day);
    EXPECT_EQ(*text_day, 4.0);  // the two plain entries' lines only
}

// The readiness answer is remembered between reads, and must follow every
// change of the schema: one rolled back on this connection, and one made by
// another connection to the file.
TEST(LedgerTotals, ReadinessFollowsSchemaChangesOfAnyConnection) {
    test::CompanyDb company;
    Connection& conn = company.db().unlocked_connection();
    EXPECT_TRUE(ledger_totals_ready(conn));
    EXPECT_TRUE(ledger_totals_ready(conn));  // remembered
    company.exec("SAVEPOINT s; DROP TRIGGER qv_perf_ledger_entry_moved");
    EXPECT_FALSE(ledger_totals_ready(conn));
    company.exec("ROLLBACK TO s; RELEASE s");
    EXPECT_TRUE(ledger_totals_ready(conn));
    auto other = open_configured_connection((company.dir() / "accounting.db").string());
    ASSERT_TRUE(other) << other.error().message;
    ASSERT_TRUE((*other)->exec_batch("DROP TRIGGER qv_perf_ledger_location_line_changed"));
    EXPECT_FALSE(ledger_totals_ready(conn));
}

TEST(LedgerTotals, DroppedTotalsLoseNothingAndAreBuiltAgainAtOpen) {
    test::CompanyDb company;
    totals_post_some(company.db(), 12, "D-");
    const std::string before = totals_tb_text(totals_plain_trial_balance(company.db(), "2025-12-31"));
    std::string drop;
    for (auto name : kLedgerTotalsObjects)
        // IF EXISTS: dropping a step table drops its triggers with it.
        drop += std::string(name.find("totals") != std::string_view::npos || name.ends_with("_step")
                                ? "DROP TABLE IF EXISTS "
                                : "DROP TRIGGER IF EXISTS ") +
                std::string(name) + ";";
    company.exec(drop);
    EXPECT_FALSE(ledger_totals_ready(company.db().unlocked_connection()));
    auto tb = ledger::compute_trial_balance(company.db(), "2025-12-31");  // from the journal lines
    ASSERT_TRUE(tb) << tb.error().message();
    EXPECT_EQ(totals_tb_text(*tb), before);
    totals_post_some(company.db(), 3, "E-");  // written while there are no totals

    auto again = totals_reopen(company);
    ASSERT_TRUE(again);
    expect_totals_match_lines(*again, "2025-12-31", "2025-03-01", "after the rebuild");
    expect_totals_match_lines(*again, "2025-05-14", "2025-01-01", "after the rebuild");
    totals_post_some(*again, 2, "F-");
    expect_totals_match_lines(*again, "2025-12-31", "2025-02-11", "posting after the rebuild");
}

// A file whose totals and running balances an earlier build kept with its
// drafts in them (its entry trigger did not look at is_posted): at the next
// open the totals are made again without them and the drafts' lines leave
// the balances, once.
TEST(LedgerTotals, AnEarlierBuildsDraftsLeaveTheTotalsAndBalancesAtOpen) {
    test::CompanyDb company;
    totals_post_some(company.db(), 4, "K-");
    auto draft = test::entry("K-D", "2025-04-04", {test::line(1, 777.77, 0, 1), test::line(4, 0, 777.77, 2)});
    draft.is_posted = false;
    auto id = ledger::post_new_journal_entry(company.db(), draft);
    ASSERT_TRUE(id) << id.error().message();
    const auto balance = [](Database& db, int account) {
        auto g = lock_connection(db);
        auto r = g->query_row("SELECT current_balance FROM accounts WHERE id = ?1", [](Stmt& s) { return s.get_double(0); },
                              account);
        return r ? *r : -1e300;
    };
    const double one = balance(company.db(), 1), four = balance(company.db(), 4);
    // The earlier build's state: the draft counted (posted through the
    // triggers, then made a draft again behind their back), and its trigger.
    const std::string entry = std::to_string(*id);
    company.exec("UPDATE journal_entries SET is_posted = 1 WHERE id = " + entry);
    EXPECT_NEAR(balance(company.db(), 1), one + 777.77, 1e-9);
    auto raw = open_configured_connection((company.dir() / "accounting.db").string());
    ASSERT_TRUE(raw) << raw.error().message;
    int was = -1;
    sqlite3_db_config((*raw)->raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &was);
    ASSERT_TRUE((*raw)->exec_batch("UPDATE journal_entries SET is_posted = 0 WHERE id = " + entry +
                                   "; DROP TRIGGER qv_perf_ledger_entry_moved; CREATE TRIGGER qv_perf_ledger_entry_moved "
                                   "AFTER UPDATE OF id, entry_date ON journal_entries FOR EACH ROW BEGIN SELECT 1; END"));
    raw->reset();
    for (int open = 0; open < 2; ++open) {
        auto again = totals_reopen(company);
        ASSERT_TRUE(again);
        expect_totals_match_lines(*again, "2025-12-31", "2025-01-01", "open " + std::to_string(open));
        auto tb = ledger::compute_trial_balance(*again, "2025-12-31");
        ASSERT_TRUE(tb) << tb.error().message();
        EXPECT_EQ(totals_tb_text(*tb).find("777.77"), std::string::npos) << totals_tb_text(*tb);
        EXPECT_EQ(balance(*again, 1), one) << "open " << open;
        EXPECT_EQ(balance(*again, 4), four) << "open " << open;
    }
}

// A table dropped with its triggers left (writes of lines then fail and write
// nothing) is made whole at the next open.
TEST(LedgerTotals, APartlyDroppedSetIsRemadeAtOpen) {
    test::CompanyDb company;
    totals_post_some(company.db(), 4, "H-");
    company.exec("DROP TABLE qv_perf_ledger_month_totals");
    auto refused = ledger::post_new_journal_entry(
        company.db(), test::entry("H-X", "2025-02-02", {test::line(1, 5, 0, 1), test::line(4, 0, 5, 2)}));
    EXPECT_FALSE(refused);
    auto again = totals_reopen(company);
    ASSERT_TRUE(again);
    totals_post_some(*again, 2, "I-");
    expect_totals_match_lines(*again, "2025-12-31", "2025-02-01", "after the remake");
}

TEST(LedgerTotals, AWriterThatBypassedTheTriggersIsCaughtAtOpen) {
    test::CompanyDb company;
    totals_post_some(company.db(), 5, "B-");
    auto raw = open_configured_connection((company.dir() / "accounting.db").string());
    ASSERT_TRUE(raw) << raw.error().message;
    int was = -1;
    sqlite3_db_config((*raw)->raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &was);
    ASSERT_TRUE((*raw)->exec_batch("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                                   "credit_amount) SELECT id, 1, 1.11, 0 FROM journal_entries"));
    auto again = totals_reopen(company);
    ASSERT_TRUE(again);
    expect_totals_match_lines(*again, "2025-12-31", "2025-02-01", "after a writer without triggers");
}

// Year rows another writer left out of step with the months (a row gone, a
// count or a sum changed, the table dropped) are remade from the journal
// lines at the next open.
TEST(LedgerTotals, YearRowsOutOfStepWithTheMonthsAreRemadeAtOpen) {
    const char* const damage[] = {
        "DELETE FROM qv_perf_ledger_year_totals WHERE account_id = (SELECT MIN(account_id) FROM "
        "qv_perf_ledger_year_totals)",
        "UPDATE qv_perf_ledger_year_totals SET line_count = line_count + 1, debit_cents = debit_cents + 7",
        "DROP TABLE qv_perf_ledger_year_totals",
    };
    for (const char* sql : damage) {
        test::CompanyDb company;
        totals_post_some(company.db(), 5, "Y-");
        company.exec(sql);
        auto again = totals_reopen(company);
        ASSERT_TRUE(again) << sql;
        totals_post_some(*again, 2, "Z-");
        expect_totals_match_lines(*again, "2025-12-31", "2025-02-01", std::string("after ") + sql);
    }
}

// Lines written before their entry (another writer, foreign keys off) count
// under '' and move to the entry's date when it arrives, located ones too.
TEST(LedgerTotals, LinesWrittenBeforeTheirEntryMoveToItsDateWhenItArrives) {
    test::CompanyDb company;
    totals_post_some(company.db(), 3, "L-");
    const std::vector<std::int64_t> locations = totals_locations(company);
    ASSERT_EQ(locations.size(), 3u);
    auto other = open_configured_connection((company.dir() / "accounting.db").string());
    ASSERT_TRUE(other) << other.error().message;
    Connection& o = **other;
    const std::string id = "(SELECT MAX(id) + 50 FROM journal_entries)";
    ASSERT_TRUE(o.exec_batch("PRAGMA foreign_keys = OFF; CREATE TEMP TABLE later AS SELECT " + id +
                             " AS id; INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                             "credit_amount, location_id) SELECT id, 1, 7.125, 0, " + std::to_string(locations[0]) +
                             " FROM later UNION ALL SELECT id, 4, 0, 7.125, NULL FROM later"));
    expect_totals_match_lines(company.db(), "2025-12-31", "2025-01-01", "lines without their entry");
    ASSERT_TRUE(o.exec_batch("INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) SELECT id, "
                             "'LATE-1', '2025-06-15', 1 FROM later"));
    expect_totals_match_lines(company.db(), "2025-12-31", "2025-01-01", "after the entry arrived");
    expect_totals_match_lines(company.db(), "2025-06-15", "2025-06-15", "on the entry's day");
    auto g = lock_connection(company.db());
    const auto count = [&](const std::string& sql) {
        auto n = g->query_row(sql, [](Stmt& st) { return st.get_int64(0); });
        EXPECT_TRUE(n) << sql;
        return n ? *n : -1;
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM qv_perf_ledger_day_totals WHERE entry_date = ''"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qv_perf_ledger_location_day_totals WHERE entry_date = ''"), 0);
    EXPECT_EQ(count("SELECT line_count FROM qv_perf_ledger_location_month_totals WHERE month = '2025-06' AND "
                    "location_id = " + std::to_string(locations[0]) + " AND account_id = 1"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qv_perf_ledger_entry_added_step"), 0);
}

// Amounts whose doubles are not exact (0.1, 0.2, 0.7 ...) over many lines:
// the totals stay in whole cents and the book stays balanced.
TEST(LedgerTotals, ManyInexactAmountsStayBalancedToTheCent) {
    test::CompanyDb company;
    company.exec(R"(BEGIN;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000)
        INSERT INTO journal_entries (entry_number, entry_date, is_posted)
            SELECT 'M-' || i, date('2016-01-01', '+' || (i % 3000) || ' days'), 1 FROM n;
        INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount)
            SELECT id, 1 + id % 9, (id % 97) / 10.0 + 0.1 + 0.2, 0 FROM journal_entries;
        INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount)
            SELECT id, 10 + id % 5, 0, (id % 97) / 10.0 + 0.3 - 0.3 + 0.2 FROM journal_entries;
        INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount)
            SELECT id, 16 + id % 3, 0, 0.1 FROM journal_entries;
        COMMIT;)");
    auto tb = ledger::compute_trial_balance(company.db(), "2030-12-31");
    ASSERT_TRUE(tb) << tb.error().message();
    EXPECT_TRUE(tb->is_balanced) << totals_tb_text(*tb);
    EXPECT_EQ(totals_tb_text(*tb), totals_tb_text(totals_plain_trial_balance(company.db(), "2030-12-31")));
    for (const char* d : {"2016-01-01", "2017-06-15", "2019-02-28", "2024-03-17"})
        expect_totals_match_lines(company.db(), d, "2016-07-04", "inexact amounts");
}

}  // namespace
}  // namespace qv::db
