// The general ledger on random books equals a recomputation from the raw
// journal lines (each account's lines of the range in entry date, entry id,
// line order, line id order; openings summed from the lines before the start,
// revenue and expense from the fiscal year's start), whichever way the report
// finds the lines: ranges of a day to several years, every account or one,
// whole or by pages, and collapsed pages equal the collapsed whole report;
// and a page's slices of many accounts read in one walk over the range, or
// through those accounts' own lines, equal each account's own reading of them, and every account's lines read at
// once equal the plain read they replaced.
// Ranges start and end on a month's first day and in mid-month, so the
// openings and range totals read whole months and single days of the kept
// totals alike.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/reports/general_ledger_rows.hpp"
#include "services/reports/fiscal_year.hpp"
#include "services/reports/general_ledger.hpp"
#include "support/statement_books.hpp"
#include "util/money.hpp"

using namespace qv;

namespace {

// A journal line with the entry and account fields the report needs. The optional fields keep a
// NULL apart from an empty text or a zero, since the two may be written differently in the JSON
// that is compared.
struct GlRawLine {
    std::int64_t account_id = 0;
    std::string account_number, account_name, normal, category;
    std::string entry_date, entry_number, description;
    double debit = 0, credit = 0;
    std::optional<std::string> source_type;
    std::optional<std::int64_t> source_id;
    std::optional<std::string> class_name;
};

// Every line with its entry and account, in report order within an account.
std::vector<GlRawLine> gl_raw_lines(db::Database& db) {
    // The guard holds the connection until the rows have been read.
    auto g = db::lock_connection(db);
    // The order matters to gl_recomputed, which expects an account's lines to stand together and
    // in report order. SQLite sorts NULL first, so lines without a line order lead their entry.
    // Drafts are left out here, and the left join keeps lines that have no class.
    return *g->query_all(
        "SELECT l.account_id, a.account_number, a.name, t.normal_balance, t.category, e.entry_date, e.entry_number, "
        "COALESCE(e.description, ''), COALESCE(l.debit_amount, 0), COALESCE(l.credit_amount, 0), e.source_type, "
        "e.source_id, c.name FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
        "JOIN accounts a ON a.id = l.account_id JOIN account_types t ON t.id = a.account_type_id "
        "LEFT JOIN classes c ON c.id = l.class_id WHERE e.is_posted = 1 ORDER BY a.account_number, a.id, e.entry_date, e.id, l.line_order, l.id",
        [](const db::Stmt& st) {
            GlRawLine r;
            r.account_id = st.get_int64(0);
            r.account_number = st.get_text(1);
            r.account_name = st.get_text(2);
            r.normal = st.get_text(3);
            r.category = st.get_text(4);
            r.entry_date = st.get_text(5);
            r.entry_number = st.get_text(6);
            r.description = st.get_text(7);
            r.debit = st.get_double(8);
            r.credit = st.get_double(9);
            // The column type is asked before the value, because the getters alone would not tell
            // a NULL from an empty text or a zero.
            if (st.column_type(10) != db::ColumnType::Null) r.source_type = st.get_text(10);
            if (st.column_type(11) != db::ColumnType::Null) r.source_id = st.get_int64(11);
            if (st.column_type(12) != db::ColumnType::Null) r.class_name = st.get_text(12);
            return DbResult<GlRawLine>(std::move(r));
        });
}

// Builds the expected report by plain addition over the raw lines, without the report's own
// queries or the kept totals. It takes one run of equal account ids at a time, so raw must be
// sorted by account.
models::GeneralLedgerReport gl_recomputed(const std::vector<GlRawLine>& raw, const reports::GeneralLedgerQuery& q,
                                          int fy_month) {
    models::GeneralLedgerReport r;
    r.start_date = std::string(q.start_date);
    r.end_date = std::string(q.end_date);
    // Openings of revenue and expense accounts count from this date. With a fiscal year starting
    // in May, a report from 2024-01-01 opens them with the lines since 2023-05-01.
    const std::string fy = reports::fiscal_year_start_date(q.start_date, fy_month);
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t j = i;
        while (j < raw.size() && raw[j].account_id == raw[i].account_id) ++j;
        const auto& a = raw[i];
        // Balances are shown in the account's normal direction: a credit of 50.00 on a credit
        // account gives -1 * (0 - 5000) = 5000 cents, a positive balance.
        const int sign = a.normal == "credit" ? -1 : 1;
        const bool income = a.category == "revenue" || a.category == "expense";
        double before = 0;
        std::vector<const GlRawLine*> in_range;
        for (std::size_t k = i; k < j; ++k) {
            const auto& l = raw[k];
            // Dates are compared as text, which works because they are written year first with
            // fixed widths. Balance sheet accounts take the whole history before the start; income
            // accounts stop at the fiscal year's start.
            if (l.entry_date < q.start_date && (!income || l.entry_date >= fy)) before += l.debit - l.credit;
            if (l.entry_date >= q.start_date && l.entry_date <= q.end_date) in_range.push_back(&l);
        }
        const bool asked = !q.account_id || a.account_id == *q.account_id;
        // An account with an opening balance but no line in the range does not appear in the
        // report.
        if (!in_range.empty() && asked) {
            models::GeneralLedgerAccount acc;
            acc.account_number = a.account_number;
            acc.account_name = a.account_name;
            // The running balance is kept in whole cents, so that a long account gathers no
            // floating-point error from line to line.
            std::int64_t running = sign * to_cents(before);
            acc.opening_balance = from_cents(running);
            double net = 0;
            for (const auto* l : in_range) {
                running += sign * (to_cents(l->debit) - to_cents(l->credit));
                net += l->debit - l->credit;
                models::GeneralLedgerEntry e;
                e.entry_date = l->entry_date;
                e.entry_number = l->entry_number;
                e.description = l->description;
                e.debit = l->debit;
                e.credit = l->credit;
                e.running_balance = from_cents(running);
                e.source_type = l->source_type;
                e.source_id = l->source_id;
                e.class_name = l->class_name;
                acc.entries.push_back(std::move(e));
            }
            // The closing balance comes from the opening and the summed net, not from the last
            // running balance. With amounts in whole cents both ways give the same figure.
            acc.closing_balance = from_cents(sign * to_cents(before) + sign * to_cents(net));
            r.accounts.push_back(std::move(acc));
        }
        // Moves on to the next account, also when this one was skipped.
        i = j;
    }
    return r;
}

// The pages of `limit` lines joined back into one report.
models::GeneralLedgerReport gl_joined_pages(db::Database& db, const reports::GeneralLedgerQuery& q, std::int64_t limit) {
    models::GeneralLedgerReport joined;
    joined.start_date = std::string(q.start_date);
    joined.end_date = std::string(q.end_date);
    // The page reports the next offset itself, and an empty one ends the loop, so the test also
    // relies on the paging to come to an end.
    std::optional<std::int64_t> offset = 0;
    while (offset) {
        auto page = reports::compute_general_ledger_page(db, q, *offset, limit);
        EXPECT_TRUE(page) << page.error().message();
        // EXPECT_TRUE records the failure but carries on, so the loop has to stop before a failed
        // page is read.
        if (!page) break;
        for (auto& a : page->accounts) {
            // An account cut by a page break comes back at the top of the next page. Only its
            // entries are appended, so the opening and closing balances are those of its first
            // piece, and that piece must already carry the closing balance of the whole range to
            // match the unpaged report.
            if (!joined.accounts.empty() && joined.accounts.back().account_number == a.account_number) {
                for (auto& e : a.entries) joined.accounts.back().entries.push_back(std::move(e));
            } else {
                joined.accounts.push_back(std::move(a));
            }
        }
        offset = page->next_offset;
    }
    return joined;
}

// Turns rows into text, one line per row, so that a failed comparison prints the rows that differ.
// Missing optional values show as "-" or -1.
std::string gl_rows_text(const std::vector<repo::GeneralLedgerLineRow>& rows) {
    std::string out;
    for (const auto& l : rows) {
        char amounts[64];
        // %a writes a double exactly, so two amounts that differ in the last bit give different
        // text, where a rounded decimal form could hide it.
        std::snprintf(amounts, sizeof amounts, " %a %a ", l.debit, l.credit);
        out += std::to_string(l.entry_id) + " " + l.entry_date + " " + l.entry_number + " " + l.description + amounts +
               l.source_type.value_or("-") + " " + std::to_string(l.source_id.value_or(-1)) + " " +
               l.class_name.value_or("-") + " " + std::to_string(l.reverses_entry_id.value_or(-1)) + "\n";
    }
    return out;
}

// Random slices of every account, read in one walk over the range and
// through the accounts' own lines, equal each account's own reading of the
// same lines (through both routes) and of the net before them.
void gl_expect_slices_equal_account_reads(db::Database& db, std::string_view from, std::string_view to,
                                          std::mt19937& rng) {
    // The guard stays alive to the end of the function, because conn is a reference obtained
    // through it.
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    std::unordered_map<std::int64_t, repo::GeneralLedgerSlice> wanted;
    // Asks for about half of the ids 1 to 40, skipping 0 to 29 lines and taking 1 to 40. Many
    // skips run past an account's last line, so empty slices are tested too.
    for (std::int64_t account = 1; account <= 40; ++account)
        if (rng() % 2) wanted[account] = {static_cast<std::int64_t>(rng() % 30), 1 + static_cast<std::int64_t>(rng() % 40)};
    auto slices = repo::read_general_ledger_range_slices(conn, from, to, wanted);
    ASSERT_TRUE(slices) << slices.error().message();
    auto by_accounts = repo::read_general_ledger_account_slices(conn, from, to, wanted);
    ASSERT_TRUE(by_accounts) << by_accounts.error().message();
    // Accounts with nothing in their slice must still have a result; at() below throws if one is
    // missing.
    EXPECT_EQ(by_accounts->size(), wanted.size());
    for (const auto& [account, slice] : wanted) {
        const auto& got = slices->at(account);
        const auto& through_account = by_accounts->at(account);
        EXPECT_EQ(gl_rows_text(through_account.lines), gl_rows_text(got.lines))
            << from << ".." << to << " account " << account << " through its lines";
        EXPECT_EQ(through_account.net_cents_before, got.net_cents_before)
            << from << ".." << to << " account " << account << " through its lines";
        // Both routes read the same slice one account at a time, so a difference between them
        // fails here as well.
        for (auto route : {repo::GeneralLedgerRoute::ByAccount, repo::GeneralLedgerRoute::ByDate}) {
            auto lines = repo::read_general_ledger_lines(conn, account, from, to, slice.skip, slice.take, route);
            // The net of the skipped lines has to agree too, since a running balance that starts
            // in mid-account builds on it.
            auto before = repo::net_cents_of_first_general_ledger_lines(conn, account, from, to, slice.skip, route);
            // A failed ASSERT returns from the function at once, which is possible only because
            // this helper returns void.
            ASSERT_TRUE(lines && before);
            EXPECT_EQ(gl_rows_text(got.lines), gl_rows_text(*lines)) << from << ".." << to << " account " << account;
            EXPECT_EQ(got.net_cents_before, *before) << from << ".." << to << " account " << account;
        }
    }
}

// Every account's lines of the range read at once equal the plain read
// through the date index and the lines' own rows, sorted afterwards (the
// statement the covering walk replaced), row for row.
void gl_expect_range_lines_equal_plain_read(db::Database& db, std::string_view from, std::string_view to) {
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    // In SQLite a CROSS JOIN fixes the join order, so the entries of the range are read first and
    // then the lines of each. The result is ordered by date across accounts, not account by
    // account.
    auto plain = conn.query_all(
        "SELECT je.id, je.entry_date, je.entry_number, COALESCE(je.description, ''), COALESCE(jel.debit_amount, 0),"
        " COALESCE(jel.credit_amount, 0), je.source_type, je.source_id, c.name, je.reverses_entry_id, jel.account_id"
        " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
        " LEFT JOIN classes c ON c.id = jel.class_id"
        " WHERE je.entry_date >= ?1 AND je.entry_date <= ?2 AND je.is_posted = 1"
        " ORDER BY je.entry_date, je.id, jel.line_order, jel.id",
        [](const db::Stmt& st) {
            repo::GeneralLedgerLineRow r;
            r.entry_id = st.get_int64(0);
            r.entry_date = st.get_text(1);
            r.entry_number = st.get_text(2);
            r.description = st.get_text(3);
            r.debit = st.get_double(4);
            r.credit = st.get_double(5);
            if (st.column_type(6) != db::ColumnType::Null) r.source_type = st.get_text(6);
            if (st.column_type(7) != db::ColumnType::Null) r.source_id = st.get_int64(7);
            if (st.column_type(8) != db::ColumnType::Null) r.class_name = st.get_text(8);
            if (st.column_type(9) != db::ColumnType::Null) r.reverses_entry_id = st.get_int64(9);
            return DbResult<std::pair<std::int64_t, repo::GeneralLedgerLineRow>>(
                std::pair{st.get_int64(10), std::move(r)});
        },
        from, to);
    ASSERT_TRUE(plain);
    std::unordered_map<std::int64_t, std::vector<repo::GeneralLedgerLineRow>> want;
    // Rows are handed out in the order read, so each account's list stays sorted by date, entry
    // and line.
    for (auto& [account, row] : *plain) want[account].push_back(std::move(row));
    auto got = repo::read_general_ledger_range_lines(conn, from, to);
    ASSERT_TRUE(got) << got.error().message();
    // Equal sizes, together with finding each expected account below, rule out an extra account in
    // the result.
    EXPECT_EQ(got->size(), want.size()) << from << ".." << to;
    for (const auto& [account, rows] : want) {
        // Uses find, because operator[] would add an empty list for a missing account and blur the
        // cause of the failure.
        const auto it = got->find(account);
        ASSERT_NE(it, got->end()) << from << ".." << to << " account " << account;
        EXPECT_EQ(gl_rows_text(it->second), gl_rows_text(rows)) << from << ".." << to << " account " << account;
    }
}

}  // namespace

TEST(GeneralLedgerProperty, EqualsTheRawLinesOnRandomBooks) {
    // The fixed seed makes a failure repeatable. The same generator drives the books, the edits,
    // the accounts asked for and the slices, so one more draw anywhere changes everything after
    // it.
    std::mt19937 rng(115);
    // pick draws an index from 0 to 9, so its bounds must change along with the length of this
    // list.
    const char* const numbers[] = {"1010", "1100", "1200", "2000", "2100", "3000", "4000", "4100", "6200", "6300"};
    for (int book = 0; book < 3; ++book) {
        test::StatementBooks books;
        // Gives fiscal years that start in January, May and September for the three books.
        const int fy_month = 1 + book * 4;
        books.set_fiscal_year_start_month(fy_month);
        books.exec("INSERT INTO classes (name) VALUES ('Field'), ('Shop')");
        // Days stop at 28, so that any drawn month gives a valid date.
        std::uniform_int_distribution<int> pick(0, 9), cents(1, 90000), year(2021, 2025), month(1, 12), day(1, 28);
        // Holds the ids of ordinary entries only. Reversals are not added, so a reversal is never
        // itself reversed or picked for an edit.
        std::vector<std::int64_t> posted;
        for (int i = 0; i < 360; ++i) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", year(rng), month(rng), day(rng));
            // About one entry in nine reverses an earlier one, once there is one to reverse. Its
            // date is drawn afresh, so a reversal may be dated before the entry it reverses.
            if (rng() % 9 == 0 && !posted.empty()) {
                const auto target = posted[rng() % posted.size()];
                books.exec("INSERT INTO journal_entries (entry_number, entry_date, source_type, reverses_entry_id,"
                           " is_posted) VALUES ('R-" + std::to_string(i) + "', '" + date + "', 'reversal', " +
                           std::to_string(target) + ", 1)");
                // Copies the target's lines with debit and credit swapped. This must directly
                // follow the insert of the entry, because last_insert_rowid() is what ties the
                // lines to it.
                books.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                           "credit_amount, line_order) SELECT last_insert_rowid(), account_id, credit_amount, "
                           "debit_amount, line_order FROM journal_entry_lines WHERE journal_entry_id = " +
                           std::to_string(target));
                continue;
            }
            // One to three debit lines, balanced by a single credit of their total. Accounts are
            // drawn independently, so an account can occur more than once in an entry.
            const int parts = 1 + static_cast<int>(rng() % 3);
            std::vector<test::BookLine> lines;
            double total = 0;
            for (int p = 0; p < parts; ++p) {
                const double amount = cents(rng) / 100.0;
                total += amount;
                std::optional<std::int64_t> cls;
                if (rng() % 4 == 0) cls = 1 + static_cast<std::int64_t>(rng() % 2);
                lines.push_back({numbers[pick(rng)], amount, 0, std::nullopt, cls});
            }
            // Same-date entries and lines out of id order exercise the tie-breaks.
            lines.push_back({numbers[pick(rng)], 0, round_cents(total)});
            // Puts the credit line first in about half of the entries.
            if (rng() % 2) std::swap(lines.front(), lines.back());
            posted.push_back(books.post(date, lines,
                                        {.source_type = rng() % 2 ? std::optional<std::string>("invoice") : std::nullopt,
                                         .source_id = static_cast<std::int64_t>(i),
                                         .description = "entry " + std::to_string(i)}));
        }
        // Lines without a line order come first in their entry.
        books.exec("UPDATE journal_entry_lines SET line_order = NULL WHERE id % 11 = 0");
        // Generated and edited dates end with 2025, so the 2026 range must give an empty report.
        // The other ranges run from a single day to all five years.
        const std::pair<const char*, const char*> ranges[] = {
            {"2023-05-17", "2023-05-17"}, {"2023-06-01", "2023-06-30"}, {"2024-01-01", "2024-03-31"},
            {"2022-07-01", "2023-06-30"}, {"2021-01-01", "2025-12-31"}, {"2026-01-01", "2026-12-31"},
            // Mid-month edges, across a month's end and the books' fiscal year starts (January, May, September).
            {"2022-12-20", "2023-01-10"}, {"2023-04-11", "2023-05-09"}, {"2024-08-29", "2024-10-02"},
            {"2023-02-14", "2023-02-27"},
        };
        // The books as posted, then edited as a person and other writers edit
        // them: amounts changed, entries moved to other years or deleted,
        // posted ones back to drafts and drafts posted, lines moved to other
        // accounts; the kept totals follow every edit.
        for (int pass = 0; pass < 2; ++pass) {
        // The first pass checks the books as posted; the second changes them first and then
        // repeats the same checks.
        if (pass == 1) {
            for (int e = 0; e < 40; ++e) {
                // An id can be drawn again after its entry was deleted; the statement then finds
                // no row and changes nothing.
                const std::string id = std::to_string(posted[rng() % posted.size()]);
                switch (rng() % 5) {
                    case 0:
                        // Raises the debit of all lines, but the credit only where there is one. A
                        // line of credit 50.00 becomes debit 12.34 and credit 62.34, so lines with
                        // both sides filled and entries that no longer balance are covered too.
                        books.exec("UPDATE journal_entry_lines SET debit_amount = debit_amount + 12.34, credit_amount "
                                   "= CASE WHEN credit_amount > 0 THEN credit_amount + 12.34 ELSE 0 END WHERE "
                                   "journal_entry_id = " + id);
                        break;
                    case 1:
                        // Builds dates from 2019 to 2025, months 01 to 09, days 10 to 19, which
                        // are valid as written. An entry moved to 2019 or 2020 lies before all the
                        // ranges and can count only in openings.
                        books.exec("UPDATE journal_entries SET entry_date = '20" + std::to_string(19 + rng() % 7) +
                                   "-0" + std::to_string(1 + rng() % 9) + "-1" + std::to_string(rng() % 10) +
                                   "' WHERE id = " + id);
                        break;
                    case 2:
                        // An entry that a reversal points to is kept, so that no reversal is left
                        // referring to a deleted entry.
                        books.exec("DELETE FROM journal_entries WHERE id = " + id +
                                   " AND id NOT IN (SELECT reverses_entry_id FROM journal_entries WHERE "
                                   "reverses_entry_id IS NOT NULL)");
                        break;
                    // Switches between posted and draft, so a second draw of the same entry posts
                    // it again.
                    case 3: books.exec("UPDATE journal_entries SET is_posted = 1 - is_posted WHERE id = " + id); break;
                    default:
                        // Moves only the line with the lowest id, so the entry's other lines stay
                        // on their accounts.
                        books.exec("UPDATE journal_entry_lines SET account_id = " +
                                   std::to_string(books.account(numbers[pick(rng)])) +
                                   " WHERE id = (SELECT MIN(id) FROM journal_entry_lines WHERE journal_entry_id = " +
                                   id + ")");
                }
            }
        }
        // Read again in each pass, after the edits, since the expected reports must come from the
        // lines as they now stand.
        const auto raw = gl_raw_lines(books.db());
        for (const auto& [from, to] : ranges) {
            // Each range is asked for all accounts and for one drawn at random, which may have no
            // lines in it.
            for (const std::optional<std::int64_t> account :
                 {std::optional<std::int64_t>{}, std::optional<std::int64_t>(books.account(numbers[pick(rng)]))}) {
                const reports::GeneralLedgerQuery q{from, to, account, false};
                // Comparing the JSON checks all written fields of the report in one step,
                // including the order of accounts and entries.
                const auto want = json::write(gl_recomputed(raw, q, fy_month));
                auto whole = reports::compute_general_ledger(books.db(), q);
                ASSERT_TRUE(whole) << whole.error().message();
                EXPECT_EQ(json::write(*whole), want) << "book " << book << " " << from << ".." << to;
                // Pages of 3 lines cut through accounts again and again. At most 360 entries of
                // four lines make 1440, so 100000 always fits the report on one page.
                for (std::int64_t limit : {3, 40, 100000})
                    EXPECT_EQ(json::write(gl_joined_pages(books.db(), q, limit)), want)
                        << "book " << book << " " << from << ".." << to << " limit " << limit;
                // Collapsed reports have no recomputation of their own; the pages are held against
                // the whole collapsed report instead.
                const reports::GeneralLedgerQuery collapsed{from, to, account, true};
                auto whole_collapsed = reports::compute_general_ledger(books.db(), collapsed);
                ASSERT_TRUE(whole_collapsed);
                for (std::int64_t limit : {5, 100000})
                    EXPECT_EQ(json::write(gl_joined_pages(books.db(), collapsed, limit)), json::write(*whole_collapsed))
                        << "book " << book << " " << from << ".." << to << " collapsed, limit " << limit;
            }
            // The generator is passed by reference, so each range gets different slices.
            gl_expect_slices_equal_account_reads(books.db(), from, to, rng);
            gl_expect_range_lines_equal_plain_read(books.db(), from, to);
        }
        }
    }
}
