// The account totals every statement stands on equal those of the queries
// they replaced, kept here as the reference: the lines of a period by location
// (the profit and loss by location) and those of posted adjusting entries (the
// adjusted trial balance), now read through read indexes in entry-date order,
// and the sums of the kept day and month totals (the trial balance, the
// balance sheet, the plain and comparative profit and loss), now added up as
// they are read instead of after a sort by account. The same rows (account,
// location, names, type, line count) and every debit and credit total to the
// last bit, on random books edited line by line and entry by entry, with and
// without the read indexes. The statements are made from these rows alone, so
// each of their figures is the same too. The cash flow's beginning cash,
// read from the cash and bank accounts' totals alone, is the same cents as
// the cash rows of the whole trial balance before the start; and the totals
// of some accounts alone are those accounts' rows of the whole read.
//
// The profit and loss by location now reads the kept totals by location: the
// same rows, each sum within a billionth of the reading of the lines, and
// every figure of the statement the same to the cent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/reports/cash_flow.hpp"
#include "services/reports/location_profit_loss.hpp"
#include "services/reports/trial_balances.hpp"
#include "support/statement_books.hpp"
#include "util/money.hpp"

using namespace qv;

namespace {

// The account totals of a range with a first date as read before, from the
// entries of the range through the date index (the join order held, so that
// each sum adds its lines in that order whatever the planner's statistics): ?1 first date, ?2 last date,
// ?3 1 when the last date is excluded, ?4 a class or NULL, ?5 1 for posted
// entries only, ?6 1 for posted adjusting entries only. Drafts are off the
// books whatever ?5 says, as in every figure.
#define QV_REF_TOTALS_COLUMNS                                                                                 \
    "SELECT a.id, a.account_number, a.name, at.normal_balance, SUM(jel.debit_amount), SUM(jel.credit_amount),"  \
    " COUNT(*), a.account_type_id, at.name, at.category, a.system_role"
#define QV_REF_TOTALS_BODY                                                                                    \
    " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"               \
    " CROSS JOIN accounts a ON a.id = jel.account_id LEFT JOIN account_types at ON at.id = a.account_type_id"  \
    " WHERE je.entry_date >= ?1 AND (je.entry_date < ?2 OR (?3 = 0 AND je.entry_date = ?2))"                   \
    " AND (?4 IS NULL OR jel.class_id = ?4) AND je.is_posted = 1"                                               \
    " AND (?5 = 0 OR je.is_posted = 1) AND (?6 = 0 OR (je.is_posted = 1 AND je.is_adjusting = 1))"
constexpr std::string_view kRefTotalsSql =
    QV_REF_TOTALS_COLUMNS ", NULL" QV_REF_TOTALS_BODY " GROUP BY a.id ORDER BY a.account_number, a.id";
constexpr std::string_view kRefTotalsByLocationSql =
    QV_REF_TOTALS_COLUMNS ", jel.location_id" QV_REF_TOTALS_BODY
    " GROUP BY a.id, jel.location_id ORDER BY a.account_number, a.id, jel.location_id";
#undef QV_REF_TOTALS_BODY
#undef QV_REF_TOTALS_COLUMNS

// The kept totals summed by SQLite: the month and day rows that make up the
// range (see kRefSummaryParts*), grouped by account.
#define QV_REF_SUMMARY_SUMS                                                                                    \
    ", sums AS (SELECT account_id, SUM(dc) AS dc, TOTAL(dr) AS dr, SUM(cc) AS cc, TOTAL(cr) AS cr, SUM(n) AS n" \
    " FROM parts GROUP BY account_id HAVING SUM(n) > 0)"                                                      \
    " SELECT a.id, a.account_number, a.name, at.normal_balance, s.dc, s.dr, s.cc, s.cr, s.n,"                 \
    " a.account_type_id, at.name, at.category, a.system_role, NULL FROM sums s"                               \
    " JOIN accounts a ON a.id = s.account_id LEFT JOIN account_types at ON at.id = a.account_type_id"         \
    " ORDER BY a.account_number, a.id"
// ?1 the first date or NULL, ?2 the last date, ?3 1 when the last date is
// excluded; ?4 the months before it counted whole, ?5 the start of its days
// added, ?6 the end of the days after it taken away.
#define QV_REF_AFTER_LAST                                                                                     \
    " UNION ALL SELECT account_id, -debit_cents, -debit_rest, -credit_cents, -credit_rest, -line_count"         \
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?2 AND entry_date < "
constexpr std::string_view kRefSummarySql =
    "WITH parts (account_id, dc, dr, cc, cr, n) AS ("
    " SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_month_totals WHERE month < ?4"
    " UNION ALL SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?5"
    " AND (entry_date < ?2 OR (?3 = 0 AND entry_date = ?2))" QV_REF_AFTER_LAST "?6 AND (?3 = 1 OR entry_date <> ?2)"
    " UNION ALL SELECT account_id, -debit_cents, -debit_rest, -credit_cents, -credit_rest, -line_count"
    " FROM qv_perf_ledger_month_totals WHERE month < substr(?1, 1, 7)"
    " UNION ALL SELECT account_id, -debit_cents, -debit_rest, -credit_cents, -credit_rest, -line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= substr(?1, 1, 7) AND entry_date < ?1)" QV_REF_SUMMARY_SUMS;
// With a first date of seven characters or more: ?4 .. ?5 the months counted
// whole, ?6 the end of the first date's days added, ?7 the start of the last
// date's month days, ?8 the start of the first date's month days taken away,
// ?9 the end of the days after the last date taken away.
constexpr std::string_view kRefRangeSummarySql =
    "WITH parts (account_id, dc, dr, cc, cr, n) AS ("
    " SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_month_totals WHERE month >= ?4 AND month < ?5"
    " UNION ALL SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?1 AND entry_date < ?6"
    " UNION ALL SELECT account_id, -debit_cents, -debit_rest, -credit_cents, -credit_rest, -line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?8 AND entry_date < ?1"
    " UNION ALL SELECT account_id, debit_cents, debit_rest, credit_cents, credit_rest, line_count"
    " FROM qv_perf_ledger_day_totals WHERE entry_date >= ?7"
    " AND (entry_date < ?2 OR (?3 = 0 AND entry_date = ?2))" QV_REF_AFTER_LAST "?9 AND (?3 = 1 OR entry_date <> ?2))"
    QV_REF_SUMMARY_SUMS;
#undef QV_REF_AFTER_LAST
#undef QV_REF_SUMMARY_SUMS

DbResult<std::string> ref_totals_row_text(const db::Stmt& st) {
    rows::RowReader r(st);
    const auto id = r.integer(0);
    auto number = r.text(1), name = r.text(2), normal = r.text(3);
    const double debit = r.opt_real(4).value_or(0.0), credit = r.opt_real(5).value_or(0.0);
    const auto count = r.integer(6), type = r.integer(7);
    auto type_name = r.text(8), category = r.text(9);
    const auto role = r.opt_text(10);
    const auto location = r.opt_integer(11);
    char sums[96];
    std::snprintf(sums, sizeof sums, "%a %a", debit, credit);  // every bit
    return r.finish(std::to_string(id) + " " + number + " " + name + " " + normal + " " + sums + " " +
                    std::to_string(count) + " " + std::to_string(type) + " " + type_name + " " + category + " " +
                    role.value_or("-") + " " + (location ? std::to_string(*location) : "-"));
}

DbResult<std::string> ref_summary_row_text(const db::Stmt& st) {
    rows::RowReader r(st);
    const auto id = r.integer(0);
    auto number = r.text(1), name = r.text(2), normal = r.text(3);
    const double debit = from_cents(r.integer(4)) + r.real(5), credit = from_cents(r.integer(6)) + r.real(7);
    const auto count = r.integer(8), type = r.integer(9);
    auto type_name = r.text(10), category = r.text(11);
    const auto role = r.opt_text(12);
    char sums[96];
    std::snprintf(sums, sizeof sums, "%a %a", debit, credit);
    return r.finish(std::to_string(id) + " " + number + " " + name + " " + normal + " " + sums + " " +
                    std::to_string(count) + " " + std::to_string(type) + " " + type_name + " " + category + " " +
                    role.value_or("-") + " -");
}

// The kept totals of a range as summed by SQLite: with a first date of seven
// characters or more, the months between counted whole and the days at
// either end. The first date's month counts whole less its days before the
// first date when that date lies before the 16th of an earlier month; the
// last date's month counts whole less its days after the last date when that
// date is a date from the 16th of its month on (of the first date's own
// month only when both hold).
std::string ref_summary_text(db::Connection& conn, std::optional<std::string_view> from, std::string_view through,
                             bool strict) {
    const std::int64_t s = strict ? 1 : 0;
    const auto raise = [](std::string month) {
        month[6] = static_cast<char>(static_cast<unsigned char>(month[6]) + 1);
        return month;
    };
    const std::string through_month(through.substr(0, 7));
    const bool late = through.size() >= 10 && through[7] == '-' && through.substr(7) >= "-16" &&
                      static_cast<unsigned char>(through[6]) != 0xFF;
    DbResult<std::vector<std::string>> rows = std::vector<std::string>{};
    if (from && from->size() >= 7 && static_cast<unsigned char>((*from)[6]) != 0xFF) {
        const std::string first(*from), from_month(from->substr(0, 7));
        const std::string raised = raise(from_month);
        const bool early = from->substr(7) < "-16";
        const bool take_away = early && (from_month < through_month || (from_month == through_month && late));
        const bool take_after = late && (from_month < through_month || take_away);
        const std::string after_end = take_after ? raise(through_month) : std::string();
        rows = conn.query_all(kRefRangeSummarySql, ref_summary_row_text, first, through, s,
                              take_away ? from_month : raised, take_after ? after_end : through_month,
                              take_away ? first : std::min(raised, through_month),
                              take_after ? after_end : std::max(through_month, first),
                              take_away ? from_month : first, after_end);
    } else {
        const std::string months = late ? raise(through_month) : through_month;
        rows = conn.query_all(kRefSummarySql, ref_summary_row_text, from, through, s, months, months,
                              late ? months : std::string());
    }
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
    std::string out;
    if (rows)
        for (const auto& r : *rows) out += r + "\n";
    return out;
}

std::string totals_text(const std::vector<repo::AccountTotals>& rows) {
    std::string out;
    for (const auto& t : rows) {
        char sums[96];
        std::snprintf(sums, sizeof sums, "%a %a", t.debit_total, t.credit_total);
        out += std::to_string(t.account_id) + " " + t.account_number + " " + t.account_name + " " + t.normal_balance +
               " " + sums + " " + std::to_string(t.line_count) + " " + std::to_string(t.account_type_id) + " " +
               t.type_name + " " + t.category + " " + t.system_role.value_or("-") + " " +
               (t.location_id ? std::to_string(*t.location_id) : "-") + "\n";
    }
    return out;
}

// The same rows (all but the sums alike), each sum within a billionth.
void expect_totals_near(const std::vector<repo::AccountTotals>& kept, const std::vector<repo::AccountTotals>& lines) {
    ASSERT_EQ(kept.size(), lines.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        auto a = kept[i], b = lines[i];
        EXPECT_NEAR(a.debit_total, b.debit_total, 1e-9);
        EXPECT_NEAR(a.credit_total, b.credit_total, 1e-9);
        a.debit_total = b.debit_total;
        a.credit_total = b.credit_total;
        EXPECT_EQ(totals_text({a}), totals_text({b}));
    }
}

// Every figure of the statement, in cents.
std::string location_report_text(const models::LocationProfitLossReport& r) {
    std::string out;
    for (const auto& c : r.columns) out += "[" + c.name + "]";
    out += "\n";
    const auto amounts = [&](const std::vector<double>& v) {
        for (double x : v) out += " " + format_cents(to_cents(x));
    };
    for (const auto* lines : {&r.revenue, &r.expenses})
        for (const auto& l : *lines) {
            out += l.account_number + " " + l.account_name;
            amounts(l.amounts);
            out += " = " + format_cents(to_cents(l.total)) + "\n";
        }
    amounts(r.total_revenue);
    amounts(r.total_expenses);
    amounts(r.net_income);
    amounts({r.grand_total_revenue, r.grand_total_expenses, r.grand_net_income});
    return out;
}

std::string ref_text(db::Connection& conn, std::string_view sql, std::string_view from, std::string_view through,
                     bool strict, bool adjusting) {
    auto rows = conn.query_all(sql, ref_totals_row_text, from, through, std::int64_t{strict ? 1 : 0}, nullptr,
                               std::int64_t{0}, std::int64_t{adjusting ? 1 : 0});
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
    std::string out;
    if (rows)
        for (const auto& r : *rows) out += r + "\n";
    return out;
}

const char* const kBookAccounts[] = {"4000", "4100", "4200", "5000", "6200", "6300", "6700",
                                     "1010", "1100", "2000", "3000", "1510"};

double book_amount(std::mt19937& rng) {
    const double cents = static_cast<double>(1 + rng() % 90000) / 100.0;
    switch (rng() % 6) {
        case 0: return cents + 0.004;     // beyond the cent
        case 1: return cents / 3.0;       // no finite decimal
        case 2: return cents + 0.005;     // a half cent
        default: return cents;
    }
}

std::optional<std::int64_t> book_location(std::mt19937& rng) {
    return rng() % 3 == 0 ? std::nullopt : std::optional<std::int64_t>(1 + rng() % 3);
}

std::string book_date(std::mt19937& rng) {
    char s[16];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d", 2024 + static_cast<int>(rng() % 2), 1 + static_cast<int>(rng() % 12),
                  1 + static_cast<int>(rng() % 28));
    return s;
}

// Entries of 1 to 5 lines over 2024-2025 (many on one day, some unposted,
// some adjusting), amounts beyond the cent among them.
void fill_totals_book(test::StatementBooks& b, std::mt19937& rng) {
    b.exec("INSERT INTO locations (id, name) VALUES (1, 'North'), (2, 'South'), (3, 'east')");
    const char* const busy[] = {"2024-01-01", "2024-06-30", "2024-12-31", "2025-01-01", "2025-02-28"};
    for (int e = 0; e < 120; ++e) {
        std::vector<test::BookLine> lines;
        for (int l = 0, n = 1 + static_cast<int>(rng() % 5); l < n; ++l) {
            const double amount = book_amount(rng);
            const bool debit = rng() % 2;
            const std::string account = kBookAccounts[rng() % 12];
            lines.push_back({account, debit ? amount : 0.0, debit ? 0.0 : amount, book_location(rng)});
        }
        if (rng() % 2) {  // accounts of amounts under a cent alone, whose totals are their rests
            const double tiny = static_cast<double>(1 + rng() % 9) / 3000.0;
            lines.push_back({"6750", tiny, 0.0, book_location(rng)});
            lines.push_back({"4300", 0.0, tiny, book_location(rng)});
        }
        b.post(rng() % 4 == 0 ? busy[rng() % 5] : book_date(rng), lines,
               {.posted = rng() % 6 != 0, .adjusting = rng() % 4 == 0});
    }
}

// One edit of a line, an entry or an account.
void edit_totals_book(test::StatementBooks& b, std::mt19937& rng) {
    auto g = db::lock_connection(b.db());
    auto& c = g.conn();
    const auto pick = [&](const char* table) {
        auto id = c.query_row(std::string("SELECT COALESCE((SELECT id FROM ") + table +
                                  " ORDER BY id LIMIT 1 OFFSET abs(?1) % MAX(1, (SELECT COUNT(*) FROM " + table +
                                  "))), 0)",
                              [](db::Stmt& s) { return s.get_int64(0); }, static_cast<std::int64_t>(rng() % 100000));
        return id ? *id : 0;
    };
    const std::int64_t line = pick("journal_entry_lines"), entry = pick("journal_entries");
    auto account = c.query_row("SELECT id FROM accounts WHERE account_number = ?1",
                               [](db::Stmt& s) { return s.get_int64(0); }, std::string(kBookAccounts[rng() % 12]));
    const std::int64_t account_id = account ? *account : 0;
    const double amount = book_amount(rng);
    switch (rng() % 12) {
        case 0: (void)c.execute("UPDATE journal_entry_lines SET debit_amount = ?2 WHERE id = ?1", line, amount); break;
        case 1: (void)c.execute("UPDATE journal_entry_lines SET credit_amount = NULL WHERE id = ?1", line); break;
        case 2:
            (void)c.execute("UPDATE journal_entry_lines SET account_id = ?2 WHERE id = ?1", line, account_id);
            break;
        case 3:
            (void)c.execute("UPDATE journal_entry_lines SET location_id = ?2 WHERE id = ?1", line, book_location(rng));
            break;
        case 4: (void)c.execute("DELETE FROM journal_entry_lines WHERE id = ?1", line); break;
        case 5:
            (void)c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount,"
                            " credit_amount, location_id) VALUES (?1, ?2, ?3, ?4, ?5)",
                            entry, account_id, amount, rng() % 2 ? amount / 7 : 0.0, book_location(rng));
            break;
        case 6:
            (void)c.execute("UPDATE journal_entry_lines SET journal_entry_id = ?2 WHERE id = ?1", line, entry);
            break;
        case 7:
            (void)c.execute("UPDATE journal_entries SET entry_date = ?2 WHERE id = ?1", entry, book_date(rng));
            break;
        case 8:
            (void)c.execute("UPDATE journal_entries SET is_adjusting = 1 - is_adjusting, is_posted = ?2 WHERE id = ?1",
                            entry, std::int64_t{rng() % 4 != 0});
            break;
        case 9: (void)c.execute("DELETE FROM journal_entries WHERE id = ?1", entry); break;
        case 10:  // a line of an account, or of a location, that is gone
            (void)c.exec_batch("PRAGMA foreign_keys = OFF");
            (void)c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, location_id)"
                            " VALUES (?1, ?2, ?3, ?4)",
                            entry, rng() % 2 ? std::int64_t{99999} : account_id, amount, std::int64_t{77});
            (void)c.exec_batch("PRAGMA foreign_keys = ON");
            break;
        case 11: {
            const std::int64_t types[] = {1, 7, 12, 14, 15, 2};
            (void)c.execute("UPDATE accounts SET account_type_id = ?2 WHERE id = ?1", account_id, types[rng() % 6]);
            break;
        }
    }
}

std::vector<std::int64_t> every_account_id(db::Connection& conn) {
    auto ids = conn.query_all("SELECT id FROM accounts ORDER BY id", [](const db::Stmt& st) { return st.get_int64(0); });
    EXPECT_TRUE(ids);
    return ids ? *ids : std::vector<std::int64_t>{};
}

}  // namespace

TEST(StatementTotalsProperty, TotalsEqualTheOldQueries) {
    std::mt19937 rng(117);
    struct Period {
        const char* from;
        const char* through;
        bool strict;
    };
    const Period periods[] = {
        {"2024-01-01", "2024-12-31", false}, {"2024-03-15", "2025-06-30", false}, {"2025-02-01", "2025-02-28", false},
        {"2024-07", "2025-01-10", false},    {"2023-12-01", "2026-01-31", false}, {"2024-01-01", "2025-01-01", true},
        {"2024-06-30", "2024-06-30", false}, {"2025-03-01", "2025-01-01", false}, {"2024-02-20", "2024-11-05", false},
        {"2025-01-01", "2025-01-31", false}, {"2024-12-01", "2025-01-01", true},   {"2024", "2024-12-31", false},
    };
    int compared = 0;  // non-empty answers
    for (int book = 0; book < 3; ++book) {
        test::StatementBooks b;
        fill_totals_book(b, rng);
        for (int step = 0; step < 150; ++step) {
            edit_totals_book(b, rng);
            if (step % 25 != 24) continue;
            if (book == 2 && step == 149)  // the same without the read indexes
                b.exec("DROP INDEX qv_perf_journal_lines_entry_amounts; DROP INDEX qv_perf_journal_entries_adjusting");
            for (const auto& p : periods) {
                SCOPED_TRACE(std::string("book ") + std::to_string(book) + " step " + std::to_string(step) + " " +
                             p.from + ".." + p.through + (p.strict ? " (before)" : ""));
                auto g = db::lock_connection(b.db());
                auto& conn = g.conn();
                auto q = p.strict ? repo::AccountTotalsQuery::dated_before(p.through, p.from)
                                  : repo::AccountTotalsQuery::range(p.from, p.through);
                q.by_location = true;
                auto by_location = repo::account_totals_from_lines(conn, q);
                ASSERT_TRUE(by_location) << by_location.error().message();
                const std::string want = ref_text(conn, kRefTotalsByLocationSql, p.from, p.through, p.strict, false);
                EXPECT_EQ(totals_text(*by_location), want);
                compared += want.empty() ? 0 : 1;
                auto kept_by_location = repo::account_totals(conn, q);
                ASSERT_TRUE(kept_by_location) << kept_by_location.error().message();
                expect_totals_near(*kept_by_location, *by_location);
                q.by_location = false;
                q.posted_adjusting_only = true;
                auto adjusting = repo::account_totals(conn, q);
                ASSERT_TRUE(adjusting) << adjusting.error().message();
                EXPECT_EQ(totals_text(*adjusting), ref_text(conn, kRefTotalsSql, p.from, p.through, p.strict, true));
                using From = std::optional<std::string_view>;
                for (const From from : {From(p.from), From()}) {
                    const auto kept_query = p.strict ? repo::AccountTotalsQuery::dated_before(p.through, from)
                                                     : repo::AccountTotalsQuery::range(from, p.through);
                    auto kept = repo::account_totals(conn, kept_query);
                    ASSERT_TRUE(kept) << kept.error().message();
                    EXPECT_EQ(totals_text(*kept), ref_summary_text(conn, from, p.through, p.strict));
                }
                // The cash flow's beginning cash, read from the cash and bank
                // accounts alone, is the cents of their rows in the whole
                // trial balance before the start.
                auto whole_before = repo::account_totals(conn, repo::AccountTotalsQuery::dated_before(p.from));
                auto cash = reports::cash_before(conn, p.from);
                ASSERT_TRUE(whole_before) << whole_before.error().message();
                ASSERT_TRUE(cash) << cash.error().message();
                EXPECT_EQ(*cash, reports::sum_by_account_types(*whole_before, {1}));
                // Some accounts' totals (the openings of a general ledger
                // page, the cash accounts) are those accounts' rows of the
                // whole read, to the bit.
                for (const std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
                    std::vector<std::int64_t> ids;  // n accounts of the book's, or (0) every account
                    for (std::size_t k = 0; k < n; ++k)
                        ids.push_back(b.account(kBookAccounts[(static_cast<std::size_t>(step + book) + k * 5) % 12]));
                    if (n == 0) ids = every_account_id(conn);
                    for (const auto& asked : {repo::AccountTotalsQuery::dated_before(p.through),
                                              repo::AccountTotalsQuery::range(std::nullopt, p.through)}) {
                        auto some = repo::account_totals_of(conn, asked, ids);
                        auto whole = repo::account_totals(conn, asked);
                        ASSERT_TRUE(some) << some.error().message();
                        ASSERT_TRUE(whole) << whole.error().message();
                        std::erase_if(*whole, [&](const repo::AccountTotals& t) {
                            return std::find(ids.begin(), ids.end(), t.account_id) == ids.end();
                        });
                        EXPECT_EQ(totals_text(*some), totals_text(*whole)) << n << " accounts";
                    }
                }
                if (HasFatalFailure()) return;
            }
        }
        // The statements read them whole: they answer, with a column per
        // location, the same to the cent as from the lines (the kept totals
        // set aside for the second reading by dropping one of their triggers
        // inside a savepoint).
        for (const auto& p : periods) {
            if (p.strict) continue;
            SCOPED_TRACE(std::string("book ") + std::to_string(book) + " statement " + p.from + ".." + p.through);
            auto by_location = reports::compute_profit_loss_by_location(b.db(), p.from, p.through, false);
            ASSERT_TRUE(by_location) << by_location.error().message();
            b.exec("SAVEPOINT from_lines; DROP TRIGGER qv_perf_ledger_location_on_line_added");
            auto from_lines = reports::compute_profit_loss_by_location(b.db(), p.from, p.through, false);
            b.exec("ROLLBACK TO from_lines; RELEASE from_lines");
            ASSERT_TRUE(from_lines) << from_lines.error().message();
            EXPECT_EQ(location_report_text(*by_location), location_report_text(*from_lines));
        }
        auto by_location = reports::compute_profit_loss_by_location(b.db(), "2024-01-01", "2025-12-31", false);
        ASSERT_TRUE(by_location) << by_location.error().message();
        EXPECT_GE(by_location->columns.size(), 2u);
        auto adjusted = reports::compute_adjusted_trial_balance(b.db(), "2025-12-31");
        ASSERT_TRUE(adjusted) << adjusted.error().message();
        EXPECT_GT(adjusted->adjusting_entry_count, 0);
    }
    EXPECT_GT(compared, 90);
}
