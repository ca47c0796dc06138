// The kept direct-cash totals against a fresh fill from the journal lines:
// random books edited row by row in plain SQL (as another program could
// write them), rolled-back edits, and the tables remade at open.
#include "db/cash_totals.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::db {
namespace {

// One row of a totals table (or of a reading shaped like one). The rests are
// compared to 1e-9, everything else exactly.
struct KeptCashRow {
    std::string key;  // date, account, location, cents and count; NULL shown as "NULL"
    double debit_rest = 0;
    double credit_rest = 0;
};

// Rows of `sql`, which selects key, account_id, location_key, debit_cents,
// credit_cents, line_count, debit_rest, credit_rest in key order.
std::vector<KeptCashRow> kept_cash_rows(Connection& c, const std::string& sql) {
    auto rows = c.query_all(sql, [](Stmt& s) {
        KeptCashRow r;
        for (int i = 0; i < 6; ++i)
            r.key += (i ? " " : "") + (s.is_null(i) ? std::string("NULL") : i == 0 ? s.get_text(0)
                                                                                    : std::to_string(s.get_int64(i)));
        r.debit_rest = s.get_double(6);
        r.credit_rest = s.get_double(7);
        return r;
    });
    EXPECT_TRUE(rows) << sql << ": " << (rows ? "" : rows.error().message);
    return rows ? *rows : std::vector<KeptCashRow>{};
}

std::string kept_cash_text(const std::vector<KeptCashRow>& rows) {
    std::string s;
    for (const auto& r : rows) s += r.key + "\n";
    return s;
}

void expect_same_cash_rows(const std::vector<KeptCashRow>& got, const std::vector<KeptCashRow>& want,
                           const std::string& what) {
    ASSERT_EQ(kept_cash_text(got), kept_cash_text(want)) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].debit_rest, want[i].debit_rest, 1e-9) << what << ": " << got[i].key;
        EXPECT_NEAR(got[i].credit_rest, want[i].credit_rest, 1e-9) << what << ": " << got[i].key;
    }
}

const char* const kKeptDay = "SELECT entry_date, account_id, location_key, debit_cents, credit_cents, line_count, "
                             "debit_rest, credit_rest FROM qv_perf_cash_day_totals ORDER BY 1, 2, 3";
const char* const kKeptMonth = "SELECT month, account_id, location_key, debit_cents, credit_cents, line_count, "
                               "debit_rest, credit_rest FROM qv_perf_cash_month_totals ORDER BY 1, 2, 3";
const char* const kDaysByMonth =
    "SELECT substr(entry_date, 1, 7), account_id, location_key, SUM(debit_cents), SUM(credit_cents), "
    "SUM(line_count), TOTAL(debit_rest), TOTAL(credit_rest) FROM qv_perf_cash_day_totals GROUP BY 1, 2, 3 "
    "ORDER BY 1, 2, 3";

// The lines that count, read from the journal by the rule of
// db/cash_totals.hpp, grouped under `key` (an expression of e.entry_date).
// Cents are each amount rounded to whole cents (NULL as 0), the rest what
// the amount has beyond them.
std::string plain_cash_sql(const std::string& key) {
    std::string direct = "NULL";
    for (auto s : kDirectCashSources) direct += ", '" + std::string(s) + "'";
    const std::string moves_cash = "(%.source_type IS NULL OR %.source_type IN (" + direct + "))";
    const auto of = [&](const char* alias) {
        std::string out = moves_cash;
        for (std::size_t p; (p = out.find('%')) != std::string::npos;) out.replace(p, 1, alias);
        return out;
    };
    const auto cents = [](const char* a) {
        return std::string("CAST(ROUND(COALESCE(l.") + a + ", 0) * 100) AS INTEGER)";
    };
    const auto rest = [&](const char* a) {
        return std::string("(COALESCE(l.") + a + ", 0) - " + cents(a) + " / 100.0)";
    };
    return "SELECT " + key + ", l.account_id, COALESCE(l.location_id, -1), SUM(" + cents("debit_amount") + "), SUM(" +
           cents("credit_amount") + "), COUNT(*), TOTAL(" + rest("debit_amount") + "), TOTAL(" + rest("credit_amount") +
           ") FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
           "JOIN accounts a ON a.id = l.account_id JOIN account_types t ON t.id = a.account_type_id "
           "WHERE t.category IN ('revenue', 'expense') AND e.entry_date IS NOT NULL AND (" + of("e") +
           " OR (e.source_type = 'reversal' AND EXISTS (SELECT 1 FROM journal_entries r WHERE r.id = "
           "e.reverses_entry_id AND " + of("r") + "))) AND EXISTS (SELECT 1 FROM journal_entry_lines m JOIN accounts "
           "ma ON ma.id = m.account_id WHERE m.journal_entry_id = e.id AND ma.account_type_id IN (1, 7)) "
           "GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
}

// Both kept tables must equal what rebuild_cash_totals makes (run in a
// savepoint that is then undone, so it works inside a transaction too) and
// the plain reading of the lines; the months must be the days summed; no
// row may hold no line. The number of day rows.
std::size_t expect_cash_totals_true(Connection& c, const std::string& what) {
    EXPECT_TRUE(cash_totals_ready(c)) << what;
    const auto day = kept_cash_rows(c, kKeptDay);
    const auto month = kept_cash_rows(c, kKeptMonth);
    EXPECT_TRUE(c.exec_batch("SAVEPOINT cash_fill"));
    EXPECT_TRUE(rebuild_cash_totals(c)) << what;
    const auto day_fill = kept_cash_rows(c, kKeptDay);
    const auto month_fill = kept_cash_rows(c, kKeptMonth);
    EXPECT_TRUE(c.exec_batch("ROLLBACK TO cash_fill; RELEASE cash_fill"));
    expect_same_cash_rows(day, day_fill, what + ": days against a fresh fill");
    expect_same_cash_rows(month, month_fill, what + ": months against a fresh fill");
    expect_same_cash_rows(day, kept_cash_rows(c, plain_cash_sql("e.entry_date")), what + ": days against the lines");
    expect_same_cash_rows(month, kept_cash_rows(c, plain_cash_sql("substr(e.entry_date, 1, 7)")),
                          what + ": months against the lines");
    expect_same_cash_rows(month, kept_cash_rows(c, kDaysByMonth), what + ": months against the days");
    auto empty = c.query_row("SELECT (SELECT COUNT(*) FROM qv_perf_cash_day_totals WHERE line_count <= 0) + "
                             "(SELECT COUNT(*) FROM qv_perf_cash_month_totals WHERE line_count <= 0)",
                             [](Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(empty && *empty == 0) << what << ": rows without lines";
    return day.size();
}

// Account numbers of the template's chart the books use: cash and bank (type
// 1), a credit card (7), revenue (12, 13), expenses (14, 15, 16) and others.
const char* const kCashBookAccounts[] = {"1000", "1010", "2100", "1100", "2000", "3000", "4000",
                                         "4100", "4200", "5000", "6000", "6200", "6300"};
constexpr int kCashLikeAccounts = 3;  // the first ones: types 1 and 7

// Sources an entry may have: none, direct ones, some that do not move cash
// directly, and a reversal (of whatever entry it names).
const char* const kCashBookSources[] = {nullptr,   "",       "manual",  "deposit",      "bank_register", "sales_receipt",
                                        "returned_check", "invoice", "payroll", "bill_payment", "reversal"};

// A random book in a company, written and edited row by row through `c`.
class CashBook {
public:
    CashBook(Connection& c, unsigned seed) : c_(c), rng_(seed) {
        EXPECT_TRUE(c_.exec_batch("INSERT OR IGNORE INTO locations (id, name) VALUES (1, 'North'), (2, 'South')"));
        for (const char* n : kCashBookAccounts) {
            auto id = c_.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                                   [](Stmt& s) { return s.get_int64(0); }, std::string(n));
            EXPECT_TRUE(id) << n;
            accounts_.push_back(id ? *id : 0);
        }
    }

    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

    // The id of a random row of `table` matching `where` (0 when none).
    std::int64_t pick_id(const std::string& table, const std::string& where = "1") {
        auto id = c_.query_row("SELECT COALESCE((SELECT id FROM " + table + " WHERE " + where +
                                   " ORDER BY id LIMIT 1 OFFSET ?1 % MAX(1, (SELECT COUNT(*) FROM " + table +
                                   " WHERE " + where + "))), 0)",
                               [](Stmt& s) { return s.get_int64(0); }, static_cast<std::int64_t>(pick(100000)));
        return id ? *id : 0;
    }

    // Whole cents now and then with a part beyond the cent; NULL now and then.
    std::optional<double> amount() {
        if (pick(10) == 0) return std::nullopt;
        return static_cast<double>(1 + pick(50000)) / 100.0 + (pick(4) == 0 ? 0.004 : 0.0);
    }
    std::optional<std::int64_t> location() {
        const auto k = pick(3);
        return k == 0 ? std::nullopt : std::optional<std::int64_t>(k);
    }
    std::string date() {
        char s[40];  // room for any int the compiler cannot bound
        std::snprintf(s, sizeof s, "%04d-%02d-%02d", 2024 + static_cast<int>(pick(2)), 1 + static_cast<int>(pick(12)),
                      1 + static_cast<int>(pick(28)));
        return s;
    }
    std::optional<std::string> source() {
        const char* s = kCashBookSources[pick(std::size(kCashBookSources))];
        return s ? std::optional<std::string>(s) : std::nullopt;
    }
    std::int64_t account() { return accounts_[pick(accounts_.size())]; }
    std::int64_t non_cash_account() { return accounts_[kCashLikeAccounts + pick(accounts_.size() - kCashLikeAccounts)]; }

    void add_line(std::int64_t entry, std::int64_t account) {
        (void)c_.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                         "location_id) VALUES (?1, ?2, ?3, ?4, ?5)",
                         entry, account, amount(), amount(), location());
    }

    // An entry of a random source; most have a cash or card line. A reversal
    // reverses a random entry with its lines turned round.
    void add_entry() {
        const auto src = source();
        const std::int64_t reversed = src && *src == "reversal" ? pick_id("journal_entries") : 0;
        auto r = c_.execute("INSERT INTO journal_entries (entry_number, entry_date, source_type, reverses_entry_id, "
                            "is_posted) VALUES (?1, ?2, ?3, ?4, 1)",
                            "C-" + std::to_string(++number_), date(), src,
                            reversed ? std::optional<std::int64_t>(reversed) : std::nullopt);
        if (!r) return;  // refused while the set is damaged (see the reopen test)
        const std::int64_t id = c_.last_insert_rowid();
        if (reversed && pick(4)) {
            (void)c_.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                             "credit_amount, location_id) SELECT ?1, account_id, credit_amount, debit_amount, "
                             "location_id FROM journal_entry_lines WHERE journal_entry_id = ?2 ORDER BY id",
                             id, reversed);
            return;
        }
        if (pick(10) < 7) add_line(id, accounts_[pick(kCashLikeAccounts)]);
        for (std::size_t n = 1 + pick(3); n > 0; --n) add_line(id, pick(2) ? non_cash_account() : account());
    }

    // Runs `sql` as one unit inside a savepoint; undone when a statement
    // fails. `defer_keys`: the foreign keys are checked at its end, when it
    // is a transaction of its own (else where they are broken it is refused,
    // so that the enclosing transaction can still commit).
    void in_savepoint(const std::string& sql, bool defer_keys = false) {
        const bool own = c_.autocommit();
        (void)c_.exec_batch("SAVEPOINT cash_edit");
        if (defer_keys && own) (void)c_.exec_batch("PRAGMA defer_foreign_keys = ON");
        if (!c_.exec_batch(sql) || !c_.exec_batch("RELEASE cash_edit"))  // RELEASE fails on a deferred key
            (void)c_.exec_batch("ROLLBACK TO cash_edit; RELEASE cash_edit");
    }
    // Runs `sql` with the foreign keys off (a no-op inside a transaction: the
    // keys then stay on and may refuse it).
    void without_keys(const std::string& sql) {
        (void)c_.exec_batch("PRAGMA foreign_keys = OFF");
        (void)c_.exec_batch(sql);
        (void)c_.exec_batch("PRAGMA foreign_keys = ON");
    }

    // One random edit written directly in SQL. A refused edit changes nothing.
    void edit() {
        const std::int64_t line = pick_id("journal_entry_lines"), entry = pick_id("journal_entries");
        const std::string l = std::to_string(line), e = std::to_string(entry);
        switch (pick(23)) {
            case 0:
                (void)c_.execute("UPDATE journal_entry_lines SET debit_amount = ?2 WHERE id = ?1", line, amount());
                break;
            case 1:
                (void)c_.execute("UPDATE journal_entry_lines SET credit_amount = ?2 WHERE id = ?1", line, amount());
                break;
            case 2:  // onto or off a cash account: the whole entry comes in or goes out
            case 3:
                (void)c_.execute("UPDATE journal_entry_lines SET account_id = ?2 WHERE id = ?1", line,
                                 pick(2) ? accounts_[pick(kCashLikeAccounts)] : non_cash_account());
                break;
            case 4:
                (void)c_.execute("UPDATE journal_entry_lines SET location_id = ?2 WHERE id = ?1", line, location());
                break;
            case 5:
                (void)c_.execute("UPDATE journal_entry_lines SET journal_entry_id = ?2 WHERE id = ?1", line, entry);
                break;
            case 6: add_line(entry, account()); break;
            case 7: (void)c_.execute("DELETE FROM journal_entry_lines WHERE id = ?1", line); break;
            case 8: {  // the only cash line of an entry
                const std::int64_t only = pick_id(
                    "journal_entry_lines", "account_id IN (SELECT id FROM accounts WHERE account_type_id IN (1, 7)) "
                                           "AND (SELECT COUNT(*) FROM journal_entry_lines o JOIN accounts oa ON oa.id = "
                                           "o.account_id WHERE o.journal_entry_id = journal_entry_lines.journal_entry_id "
                                           "AND oa.account_type_id IN (1, 7)) = 1");
                (void)c_.execute("DELETE FROM journal_entry_lines WHERE id = ?1", only);
                break;
            }
            case 9:
            case 22: add_entry(); break;
            case 10:
                (void)c_.execute("UPDATE journal_entries SET entry_date = ?2 WHERE id = ?1", entry, date());
                break;
            case 11:
            case 12: {  // often of an entry that others reverse
                const std::int64_t reversed =
                    pick(2) ? pick_id("journal_entries", "id IN (SELECT reverses_entry_id FROM journal_entries)") : entry;
                (void)c_.execute("UPDATE journal_entries SET source_type = ?2 WHERE id = ?1", reversed, source());
                break;
            }
            case 13: {  // what a reversal reverses (at times nothing, or the reversal itself)
                const std::int64_t reversal = pick(3) ? pick_id("journal_entries", "source_type = 'reversal'") : entry;
                const auto target = pick(5) ? std::optional<std::int64_t>(pick_id("journal_entries")) : std::nullopt;
                (void)c_.execute(std::string("UPDATE journal_entries SET ") +
                                     (pick(2) ? "source_type = 'reversal', " : "") + "reverses_entry_id = ?2 WHERE id = ?1",
                                 reversal, target);
                break;
            }
            case 14:  // its lines by the cascade, or first as the program does; refused while reversed
                if (pick(2)) (void)c_.execute("DELETE FROM journal_entries WHERE id = ?1", entry);
                else in_savepoint("DELETE FROM journal_entry_lines WHERE journal_entry_id = " + e +
                                  "; DELETE FROM journal_entries WHERE id = " + e);
                break;
            case 15: {  // a new id, the lines and reversals following it
                const std::string to = std::to_string(700000 + number_++);
                in_savepoint("UPDATE journal_entries SET id = " + to + " WHERE id = " + e +
                                 "; UPDATE journal_entry_lines SET journal_entry_id = " + to +
                                 " WHERE journal_entry_id = " + e + "; UPDATE journal_entries SET reverses_entry_id = " +
                                 to + " WHERE reverses_entry_id = " + e,
                             true);
                break;
            }
            case 16:  // lines of an entry that is not there yet, or that entry written at last
                if (pick(2)) {
                    without_keys("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                                 "credit_amount) VALUES (" + std::to_string(800000 + pick(4)) + ", " +
                                 std::to_string(pick(2) ? accounts_[0] : non_cash_account()) + ", 0, 3.25)");
                } else {
                    const std::int64_t missing = pick_id(
                        "journal_entry_lines", "journal_entry_id NOT IN (SELECT id FROM journal_entries)");
                    (void)c_.execute("INSERT INTO journal_entries (id, entry_number, entry_date, source_type) SELECT "
                                     "journal_entry_id, ?2, ?3, ?4 FROM journal_entry_lines WHERE id = ?1",
                                     missing, "C-" + std::to_string(++number_), date(), source());
                }
                break;
            case 17:
                if (pick(3) == 0) {  // an account's type, rarely
                    const std::int64_t types[] = {1, 7, 2, 12, 13, 14, 15, 16};
                    (void)c_.execute("UPDATE accounts SET account_type_id = ?2 WHERE id = ?1", account(),
                                     types[pick(std::size(types))]);
                }
                break;
            case 18:
                if (pick(2) == 0) {  // a type of the chart's accounts in or out of revenue and expense, rarely
                    const std::int64_t types[] = {2, 6, 10, 12, 13, 14, 15, 16};
                    (void)c_.execute("UPDATE account_types SET category = CASE WHEN category IN ('revenue', "
                                     "'expense') THEN 'asset' ELSE ?2 END WHERE id = ?1",
                                     types[pick(std::size(types))], std::string(pick(2) ? "revenue" : "expense"));
                }
                break;
            case 19:
                if (pick(3) == 0) {  // an account added, renumbered with its lines, or removed under its lines
                    const std::int64_t old = account();
                    const std::string o = std::to_string(old), to = std::to_string(600000 + number_++);
                    const auto k = pick(3);
                    if (k == 0) {
                        auto added = c_.execute("INSERT INTO accounts (id, account_number, name, account_type_id) "
                                                "VALUES (?1, ?2, 'Added', ?3)",
                                                std::stoll(to), "A-" + to, static_cast<std::int64_t>(pick(2) ? 1 : 15));
                        if (added) accounts_.push_back(std::stoll(to));
                    } else if (k == 1) {
                        in_savepoint("UPDATE accounts SET id = " + to + " WHERE id = " + o +
                                         "; UPDATE journal_entry_lines SET account_id = " + to +
                                         " WHERE account_id = " + o,
                                     true);
                        auto moved = c_.query_row("SELECT COUNT(*) FROM accounts WHERE id = " + to,
                                                  [](Stmt& s) { return s.get_int64(0); });
                        for (auto& a : accounts_)
                            if (a == old && moved && *moved == 1) a = std::stoll(to);
                    } else {
                        without_keys("DELETE FROM accounts WHERE id = " + o);
                    }
                }
                break;
            case 20:  // several changes in one statement
                (void)c_.execute("UPDATE journal_entry_lines SET debit_amount = credit_amount, credit_amount = "
                                 "debit_amount, location_id = NULL WHERE journal_entry_id = ?1",
                                 entry);
                break;
            case 21:
                (void)c_.execute("UPDATE journal_entries SET entry_date = ?2, source_type = ?3 WHERE id = ?1", entry,
                                 date(), source());
                break;
        }
    }

private:
    Connection& c_;
    std::mt19937 rng_;
    std::vector<std::int64_t> accounts_;
    int number_ = 0;
};

class CashTotalsProperty : public ::testing::TestWithParam<unsigned> {};

// Random books under random edits: after every few edits both tables equal
// a fresh fill and the plain reading of the lines. Now and then a few edits
// run in a transaction that is rolled back (the tables are as before it), or
// in a paused batch (the tables are true after its flush).
TEST_P(CashTotalsProperty, KeptTablesEqualAFreshFill) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    Connection& c = g.conn();
    ASSERT_TRUE(c.exec_batch("PRAGMA synchronous = OFF"));  // not under test; most edits are a commit of their own
    CashBook book(c, GetParam());
    for (int i = 0; i < 60; ++i) book.add_entry();
    std::size_t rows = expect_cash_totals_true(c, "after the first entries");
    ASSERT_GT(rows, 20u);
    for (int step = 0; step < 240; ++step) {
        const std::string what = "seed " + std::to_string(GetParam()) + " step " + std::to_string(step);
        if (step % 20 == 19) {
            const auto day = kept_cash_rows(c, kKeptDay);
            const auto month = kept_cash_rows(c, kKeptMonth);
            ASSERT_TRUE(c.exec_batch("BEGIN"));
            for (int k = 0; k < 4; ++k) book.edit();
            expect_cash_totals_true(c, what + ", inside a transaction");
            ASSERT_TRUE(c.exec_batch("ROLLBACK"));
            expect_same_cash_rows(kept_cash_rows(c, kKeptDay), day, what + ": days after the rollback");
            expect_same_cash_rows(kept_cash_rows(c, kKeptMonth), month, what + ": months after the rollback");
        } else if (step % 20 == 9) {  // a paused batch: the flush brings the tables up to its lines
            ASSERT_TRUE(c.exec_batch("BEGIN"));
            ASSERT_TRUE(pause_cash_totals(c));
            for (int k = 0; k < 6; ++k) book.edit();
            auto flushed = flush_cash_totals(c);
            ASSERT_TRUE(flushed) << flushed.error().message;
            expect_cash_totals_true(c, what + ", after a paused batch");
            auto committed = c.exec_batch("COMMIT");
            ASSERT_TRUE(committed) << committed.error().message;
        } else {
            book.edit();
        }
        if (step % 4 == 3) rows += expect_cash_totals_true(c, what);
        if (HasFailure()) return;
    }
    EXPECT_GT(rows, 60u * 20u);  // the tables held lines throughout
}

INSTANTIATE_TEST_SUITE_P(Seeds, CashTotalsProperty, ::testing::Values(1u, 2u, 3u, 4u));

// With foreign keys off another writer can put lines in before their entry,
// or a reversal in before the entry it reverses: the entry counts (or not,
// by its source) once it arrives, and so does the reversal.
TEST(CashTotals, AnEntryWrittenAfterItsLinesOrItsReversalCountsWhenItArrives) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    Connection& c = g.conn();
    ASSERT_TRUE(c.exec_batch("PRAGMA foreign_keys = OFF"));
    const auto account = [](const char* number) {
        return "(SELECT id FROM accounts WHERE account_number = '" + std::string(number) + "')";
    };
    // Entry `id` of `source` (SQL) with a cash line and one on `other`.
    const auto lines = [&](int id, const char* other, double amount) {
        return "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES (" +
               std::to_string(id) + ", " + account("1000") + ", " + std::to_string(amount) + ", 0), (" +
               std::to_string(id) + ", " + account(other) + ", 0, " + std::to_string(amount) + ")";
    };
    const auto entry = [](int id, const char* source, const char* reverses = "NULL") {
        return "INSERT INTO journal_entries (id, entry_number, entry_date, source_type, reverses_entry_id, is_posted) "
               "VALUES (" + std::to_string(id) + ", 'LATE-" + std::to_string(id) + "', '2025-0" +
               std::to_string(1 + id % 9) + "-15', " + source + ", " + reverses + ", 1)";
    };
    const struct Step {
        std::string sql;
        const char* what;
    } steps[] = {
        {lines(901, "4000", 40.25), "the lines of a cash sale before their entry"},
        {entry(901, "NULL"), "the cash sale's entry arrived"},
        {lines(902, "4000", 60.5), "the lines of an invoice's entry before it"},
        {entry(902, "'invoice'"), "the invoice's entry arrived (it moves no cash by its source)"},
        {lines(904, "6000", -12.75) + "; " + entry(904, "'reversal'", "903"), "a reversal before what it reverses"},
        {entry(903, "NULL"), "the reversed entry arrived, without lines yet"},
        {lines(903, "6000", 12.75), "the reversed entry's lines"},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(c.exec_batch(step.sql)) << step.what;
        expect_cash_totals_true(c, step.what);
        if (HasFailure()) return;
    }
    auto counted = c.query_row("SELECT COUNT(*) FROM qv_perf_cash_day_totals", [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(counted);
    EXPECT_EQ(*counted, 3);  // the sale's revenue, the reversed expense and its reversal
}

// Every write a cash trigger fires on: the trigger's gate (its WHEN, which
// runs at every firing, for most rows the only thing it runs) builds no
// table of its own, as an IN list of more than two values would.
TEST(CashTotals, TriggerGatesBuildNoTableWhenTheyFire) {
    struct Write {
        const char* what;
        const char* sql;
    };
    const Write writes[] = {
        {"a line written", "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
                           "VALUES (?1, ?2, ?3, ?4)"},
        {"a line changed", "UPDATE journal_entry_lines SET journal_entry_id = ?1, account_id = ?2, location_id = ?3, "
                           "debit_amount = ?4, credit_amount = ?5 WHERE id = ?6"},
        {"a line removed", "DELETE FROM journal_entry_lines WHERE id = ?1"},
        {"an entry written", "INSERT INTO journal_entries (entry_number, entry_date, source_type) VALUES (?1, ?2, ?3)"},
        {"an entry changed", "UPDATE journal_entries SET id = ?1, entry_date = ?2, source_type = ?3, "
                             "reverses_entry_id = ?4 WHERE id = ?5"},
        {"an entry removed", "DELETE FROM journal_entries WHERE id = ?1"},
        {"an account written", "INSERT INTO accounts (account_number, name, account_type_id) VALUES (?1, ?2, ?3)"},
        {"an account changed", "UPDATE accounts SET id = ?1, account_type_id = ?2 WHERE id = ?3"},
        {"an account removed", "DELETE FROM accounts WHERE id = ?1"},
        {"a type written", "INSERT INTO account_types (name, category) VALUES (?1, ?2)"},
        {"a type changed", "UPDATE account_types SET id = ?1, category = ?2 WHERE id = ?3"},
        {"a type removed", "DELETE FROM account_types WHERE id = ?1"},
    };
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    int gates = 0;
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        struct Op {
            std::string opcode, p4;
        };
        auto program = g->query_all(std::string("EXPLAIN ") + w.sql, [](Stmt& st) {
            return Op{st.get_text(1), st.is_null(5) ? std::string() : st.get_text(5)};
        });
        ASSERT_TRUE(program) << program.error().message;
        // Each trigger's program starts with "-- TRIGGER name"; its WHEN runs
        // up to its first statement ("-- " and the statement's text).
        std::string trigger;
        bool in_gate = false;
        for (const auto& op : *program) {
            if (op.opcode == "Init" && op.p4.starts_with("-- TRIGGER ")) {
                trigger = op.p4.substr(11);
                in_gate = trigger.starts_with("qv_perf_cash_");
                gates += in_gate ? 1 : 0;
            } else if (op.p4.starts_with("-- ")) {
                in_gate = false;
            } else if (in_gate) {
                EXPECT_NE(op.opcode, "OpenEphemeral") << trigger;
            }
        }
    }
    EXPECT_GE(gates, 12);  // the cash triggers were in the programs read
}

// Damage to the derived objects: the next open makes them all again and fills
// the tables, lines written meanwhile included.
TEST(CashTotals, DamagedTablesAndTriggersAreRemadeAtOpen) {
    struct Damage {
        const char* sql;
        bool ready;  // what cash_totals_ready says before the reopen
    };
    std::string drop_all;
    for (auto name : kCashTotalsObjects)
        drop_all += "DROP TABLE IF EXISTS " + std::string(name) + "; DROP TRIGGER IF EXISTS " + std::string(name) + ";";
    const Damage damages[] = {
        {drop_all.c_str(), false},
        {"DROP TRIGGER qv_perf_cash_line_added", false},
        {"DROP TABLE qv_perf_cash_month_totals", false},
        {"DROP TABLE qv_perf_cash_step_entry_leaving", false},
        // Same name, other text: present, but not the trigger this program makes.
        {"DROP TRIGGER qv_perf_cash_line_added; CREATE TRIGGER qv_perf_cash_line_added AFTER INSERT ON "
         "journal_entry_lines BEGIN SELECT 1; END",
         true},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.sql);
        test::CompanyDb company;
        {
            auto g = lock_connection(company.db());
            ASSERT_TRUE(g->exec_batch("PRAGMA synchronous = OFF"));
            CashBook book(g.conn(), 7);
            for (int i = 0; i < 20; ++i) book.add_entry();
            expect_cash_totals_true(g.conn(), "before the damage");
            ASSERT_TRUE(g->exec_batch(d.sql));
            EXPECT_EQ(cash_totals_ready(g.conn()), d.ready);
            // Writes while the set is damaged (refused where a trigger misses its table).
            for (int i = 0; i < 5; ++i) book.add_entry();
        }
        auto again = open_company_database((company.dir() / "accounting.db").string());
        ASSERT_TRUE(again) << again.error().message;
        auto g = lock_connection(**again);
        expect_cash_totals_true(g.conn(), "after the reopen");
        CashBook more(g.conn(), 8);
        for (int i = 0; i < 5; ++i) more.edit();
        expect_cash_totals_true(g.conn(), "edited after the reopen");
    }
}

}  // namespace
}  // namespace qv::db
