// A searched, filtered or reordered register page is the page the whole
// register gives for the same query: on random books (dates with ties,
// payees in mixed case, memos, check numbers, repeated amounts, splits,
// transfers both ways, paychecks, voids, cleared lines), every line, field,
// running balance and order, ties included, at the start, middle and end of
// the matches. The reference reads the whole register in full, then filters,
// orders and pages it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_view.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;

namespace {

using PagedLines = std::vector<models::BankRegisterLine>;

const char* const kShuffledDays[] = {"2024-01-05", "2024-01-20", "2024-02-03", "2024-02-29", "2024-03-01",
                                     "2024-03-15"};
const char* const kShuffledPayees[] = {"Harbor Lights", "harbor lights", "Acme Supply", "ACME supply co",
                                       "Zeta",          "",              "Ünïcode Café"};
const char* const kShuffledMemos[] = {"Spring gala hall", "rent March", "", "Café Ünïcode"};

// A random register of about ninety lines on bank A, some voided, some cleared.
void shuffled_books(RegisterBooks& b, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    auto amount = [&] {
        static const double kTied[] = {1250.0, 19.99, 5.0, 100.1};
        return pick(3) == 0 ? kTied[pick(4)] : (1 + pick(99999)) / 100.0;
    };
    const std::int64_t vendor = b.vendor("Northwind Traders");
    const std::string dash = " \u2014 ";
    std::vector<std::int64_t> register_entries;
    for (int i = 0; i < 80; ++i) {
        const std::string date = kShuffledDays[pick(6)];
        const int kind = pick(10);
        if (kind <= 5) {
            static const char* kTypes[] = {"check", "check", "withdrawal", "deposit", "transfer", "transfer_in"};
            const std::string type = kTypes[kind];
            const bool transfer = kind >= 4;
            auto e = b.entry(type, amount(), transfer ? std::nullopt : std::optional<std::int64_t>(b.rent), date);
            if (transfer) e.transfer_to_bank_account_id = b.bank_b;
            if (pick(5) > 0) e.payee = kShuffledPayees[pick(7)];
            if (pick(2) == 0) e.memo = kShuffledMemos[pick(4)];
            // Check numbers are each account's own; other lines may share a reference.
            if (type == "check" && pick(3) > 0) e.reference = i == 40 ? "A-7" : std::to_string(1000 + i);
            else if (type != "check" && pick(2) == 0) e.reference = std::to_string(1000 + pick(12));
            if (type == "check") e.to_print = pick(3) == 0;
            if (!transfer && pick(4) == 0) e.vendor_id = vendor;
            if (!transfer && pick(4) == 0) {
                const double half = std::round(e.amount * 50.0) / 100.0;
                e.category_account_id.reset();
                e.splits = {RegisterBooks::split(b.rent, half, std::string("hall")),
                            RegisterBooks::split(b.wages, e.amount - half)};
            }
            register_entries.push_back(b.create(e));
        } else if (kind <= 7) {
            // A pay run paying one or two people from the bank.
            const int people = 1 + pick(2);
            std::vector<models::JournalEntryLine> lines;
            double total = 0;
            for (int p = 0; p < people; ++p) {
                const double net = amount();
                total += net;
                lines.push_back(qv::test::line(b.checking, 0, net, p + 1));
                lines.back().description = "Paycheck #" + std::to_string(2000 + i * 2 + p) + dash + "Ann Lee";
            }
            lines.push_back(qv::test::line(b.wages, total, 0, people + 1));
            auto pay = qv::test::entry("PR-" + std::to_string(i), date, lines);
            pay.description = "Payroll";
            pay.source_type = "payroll";
            pay.source_id = i;
            ASSERT_TRUE(ledger::post_journal_entry(b.db(), pay));
        } else {
            // A plain entry split over two other accounts, or one.
            const double a = amount(), c = amount();
            std::vector<models::JournalEntryLine> lines = {qv::test::line(b.checking, a + c, 0, 1),
                                                           qv::test::line(b.sales, 0, a, 2)};
            if (kind == 8) lines.push_back(qv::test::line(b.rent, 0, c, 3));
            else lines[1].credit_amount = a + c;
            auto e = qv::test::entry("GJ-" + std::to_string(i), date, lines);
            e.description = kind == 8 ? "Harbor deposit" : "Owner 1250";
            ASSERT_TRUE(ledger::post_journal_entry(b.db(), e));
        }
    }
    for (std::size_t n = 0; n < register_entries.size(); n += 7)
        ASSERT_TRUE(ledger::post_manual_reversal(b.db(), register_entries[n], "2024-03-15", std::nullopt));
    // Every third line of the account in a finalized reconciliation, every
    // fifth in a draft.
    for (const char* status : {"finalized", "draft"}) {
        b.exec("INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance, status) "
               "VALUES (" + std::to_string(b.bank_a) + ", '2024-03-31', 0, '" + status + "')");
        b.exec("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) SELECT (SELECT "
               "MAX(id) FROM bank_reconciliations), id FROM journal_entry_lines WHERE account_id = " +
               std::to_string(b.checking) + " AND " + (status[0] == 'f' ? "id % 3 = 0" : "id % 5 = 1 AND id % 3 <> 0"));
    }
}

// The page the whole register gives: its lines filtered, ordered and cut.
PagedLines whole_register_page(const PagedLines& whole, const models::RegisterQuery& q, std::int64_t limit,
                               std::int64_t offset) {
    PagedLines shown;
    for (const auto& l : whole)
        if (banking::register_line_shown(l, q)) shown.push_back(l);
    banking::sort_register_lines(shown, q);
    const auto skip = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)), shown.size());
    auto first = shown.begin() + static_cast<std::ptrdiff_t>(skip);
    auto last = limit > 0 && static_cast<std::size_t>(limit) < shown.size() - skip
                    ? first + static_cast<std::ptrdiff_t>(limit)
                    : shown.end();
    return PagedLines(first, last);
}

}  // namespace

TEST(RegisterQueryPages, EveryPageIsTheWholeRegistersPage) {
    const char* const searches[] = {"",        "harbor", "HARBOR lights", "arbo",    "$1,250.00", "1005",
                                    "a-7",     "rent expense", "split (", "ann", "ünïcode", "zzz no match"};
    const char* const sorts[] = {"date", "num", "payee", "memo", "category", "payment", "deposit"};
    const char* const shows[] = {"all", "payments", "deposits", "checks", "uncleared", "to_print", "written"};
    const std::pair<const char*, const char*> ranges[] = {{"", ""}, {"2024-02-01", ""}, {"", "2024-02-29"},
                                                          {"2024-01-20", "2024-03-01"}};
    for (const std::uint32_t seed : {7u, 99u}) {
        RegisterBooks b;
        shuffled_books(b, seed);
        // The last books once more without the ledger's totals.
        if (seed == 99u) b.exec("DROP TABLE qv_perf_ledger_month_totals");
        const auto whole = banking::list_bank_register(b.db(), b.bank_a, 0);
        ASSERT_TRUE(whole);
        ASSERT_GT(whole->size(), 60u);
        std::size_t pages_with_lines = 0;
        std::size_t turn = 0;
        for (const char* sort : sorts)
        for (const char* dir : {"asc", "desc"})
        for (const char* search : searches) {
            models::RegisterQuery q;
            q.sort = sort;
            q.dir = dir;
            q.search = search;
            // Views and ranges in turn, the plain view and no range every other time.
            ++turn;
            q.show = turn % 2 ? "all" : shows[(turn / 2) % 7];
            q.from = turn % 3 ? "" : ranges[(turn / 3) % 4].first;
            q.to = turn % 3 ? "" : ranges[(turn / 3) % 4].second;
            const auto all = whole_register_page(*whole, q, 0, 0);
            const auto n = static_cast<std::int64_t>(all.size());
            // The start, middle and end of the matches, and now and then all of them.
            std::vector<std::pair<std::int64_t, std::int64_t>> pages = {
                {5, 0}, {5, n / 2}, {5, std::max<std::int64_t>(n - 3, 0)}};
            if (turn % 4 == 0) pages.emplace_back(0, 0);
            for (const auto& [limit, offset] : pages) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", sort " + sort + " " + dir + ", search '" + search +
                             "', show " + q.show + ", " + q.from + ".." + q.to + ", limit " + std::to_string(limit) +
                             " offset " + std::to_string(offset));
                const auto got = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                ASSERT_TRUE(got) << format_app_error(got.error());
                ASSERT_EQ(json::write(*got), json::write(whole_register_page(*whole, q, limit, offset)));
                if (!got->empty()) ++pages_with_lines;
            }
        }
        // The views one by one, each over every range, in the register's order and by payment.
        for (const char* show : shows)
        for (const auto& [from, to] : ranges)
        for (const char* sort : {"date", "payment"}) {
            models::RegisterQuery q;
            q.show = show;
            q.from = from;
            q.to = to;
            q.sort = sort;
            for (const auto& [limit, offset] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {4, 3}}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", show " + show + ", " + from + ".." + to + ", sort " +
                             sort + ", offset " + std::to_string(offset));
                const auto got = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                ASSERT_TRUE(got) << format_app_error(got.error());
                ASSERT_EQ(json::write(*got), json::write(whole_register_page(*whole, q, limit, offset)));
                if (!got->empty()) ++pages_with_lines;
            }
        }
        EXPECT_GT(pages_with_lines, 150u) << "seed " << seed;
    }
}
