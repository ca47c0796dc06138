// The texts kept in memory of an account's entries not yet held: they find
// the candidates SQLite finds (those that show a line), so a page read
// through them is the one pass's; and after every kind of write (a posting,
// a void, a payee renamed, an amount changed, a delete, an import, a write
// from another connection) the next page is a fresh read's, never one of
// the texts kept from before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/check_void.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_unheld_search.hpp"
#include "services/banking/register_unheld_texts.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_books.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"

using namespace qv;

namespace {

// Register entries in other scripts and cases, with amounts, check numbers,
// memos and a blank payee for the needles below.
void kept_texts_entries(test::RegisterBooks& b) {
    struct Written {
        const char* type;
        double amount;
        const char* payee;
        const char* memo;
        const char* reference;
    };
    const Written written[] = {
        {"check", 19.99, "\u00DCnal Y\u0131lmaz", "Quarterly \u00DCBER fee", "5521"},
        {"deposit", 19.99, "\u00D8stergaard ApS", "refund", nullptr},
        {"withdrawal", 20.0, "\u03A3\u03BF\u03C6\u03AF\u03B1 \u03A0\u03B1\u03C0\u03AC", "\u039F\u0394\u039F\u03A3 fee",
         nullptr},
        {"check", 1230.0, "\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432", "rent", "1230"},
        {"deposit", 0.5, "\u00FCnal lowercase", "\u0438\u0432\u0430\u043D memo", nullptr},
        {"check", 77.25, "", "-19.99 adjustment", "12300"},
        {"withdrawal", 19.98, "MiXeD CaSe Vendor", "kelvin memo", nullptr},
        {"check", 8.0, "\u0130stanbul Ltd", "memo $19.99", "19"},
    };
    int n = 0;
    for (const auto& w : written) {
        auto e = b.entry(w.type, w.amount, b.rent, test::kShuffledDays[n % 6]);
        e.payee = w.payee;
        e.memo = w.memo;
        if (w.reference) e.reference = w.reference;
        b.create(e);
        ++n;
    }
}

const std::vector<std::string> kKeptNeedles = {
    "\u00FCnal", "\u00DCNAL", "\u00FC", "\u00F8stergaard", "\u03C3\u03BF\u03C6\u03AF\u03B1", "\u03BF\u03B4\u03BF\u03C2",
    "\u0418\u0412\u0410\u041D \u041F", "$19.99", "19.99", "-19.99", "1230", "5521", "quarterly \u00FCber",
    "mixed case", "MIXED", "kelvin", "i\u0307stanbul", "adjustment", "split", "(2", "sales revenue", "ann lee",
    "first half", "harbor", "no such text"};

std::string kept_page_text(const Result<std::vector<models::BankRegisterLine>>& page) {
    return page ? json::write(*page) : "failed: " + format_app_error(page.error());
}

}  // namespace

// For every needle and several entries held through, the kept texts give
// the entries SQLite finds among those they keep (every posted entry with a
// line on the account after the one held through), and none it does not.
TEST(RegisterUnheldTexts, KeptTextsFindTheEntriesSQLiteFinds) {
    test::RegisterBooks b;
    test::shuffled_books(b, 5);
    test::edge_entries(b);
    kept_texts_entries(b);
    auto g = db::lock_connection(b.db());
    const std::int64_t last = b.scalar_int("SELECT MAX(id) FROM journal_entries");
    std::size_t found = 0;
    for (const std::int64_t after : {std::int64_t{0}, last / 3, last - 12}) {
        auto kept = banking::read_unheld_texts(g.conn(), b.checking, after);
        ASSERT_TRUE(kept) << format_app_error(kept.error());
        ASSERT_TRUE(*kept);
        const auto& ids = (*kept)->ids;
        ASSERT_FALSE(ids.empty());
        for (const auto& needle : kKeptNeedles) {
            models::RegisterQuery q;
            q.search = needle;
            const std::string lowered = banking::register_search_needle(q);
            const auto amount = banking::register_search_amount(lowered);
            SCOPED_TRACE("after " + std::to_string(after) + ", '" + needle + "'");
            // Within a window of ids too (a newest page reads windows).
            for (const std::int64_t through : {last, after + (last - after) / 2}) {
                auto sql = banking::register_unheld_search_entries(g.conn(), b.checking, after, through, lowered, amount);
                auto mem = banking::register_unheld_search_entries(g.conn(), b.checking, after, through, lowered, amount,
                                                                   kept->get());
                ASSERT_TRUE(sql && mem);
                ASSERT_TRUE(sql->has_value() && mem->has_value());
                std::vector<std::int64_t> sql_kept;
                for (const auto id : **sql)
                    if (std::binary_search(ids.begin(), ids.end(), id)) sql_kept.push_back(id);
                std::vector<std::int64_t> mem_kept;
                for (const auto id : **mem) {
                    if (std::binary_search(ids.begin(), ids.end(), id)) mem_kept.push_back(id);
                    EXPECT_TRUE(std::binary_search((*sql)->begin(), (*sql)->end(), id)) << id;
                }
                EXPECT_EQ(mem_kept, sql_kept);
                found += mem_kept.size();
            }
        }
    }
    EXPECT_GT(found, 100u);
}

// The lines that may lead an amount order, from the kept texts, are those
// SQLite's walk gives (every line as good as the want-th, ties with it too),
// for payments and deposits both ways, after several entries held; a draft's
// line is none of them.
TEST(RegisterUnheldTexts, KeptAmountLeadersAreTheWalks) {
    test::RegisterBooks b;
    test::shuffled_books(b, 9);
    kept_texts_entries(b);
    const std::int64_t draft = b.create(b.entry("check", 900, b.rent));
    b.exec("UPDATE journal_entries SET is_posted = 0 WHERE id = " + std::to_string(draft));
    auto g = db::lock_connection(b.db());
    const std::int64_t last = b.scalar_int("SELECT MAX(id) FROM journal_entries");
    struct Case {
        std::int64_t after;
        bool payment, asc;
        std::int64_t want;
    };
    const Case cases[] = {{0, true, false, 1},  {0, true, false, 6},      {0, true, true, 3},  {0, false, false, 4},
                          {0, false, true, 2},  {last / 2, true, false, 5}, {last / 2, false, false, 9},
                          {last - 10, true, false, 2}, {0, true, false, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.after) + (c.payment ? " payment " : " deposit ") + (c.asc ? "asc " : "desc ") +
                     std::to_string(c.want));
        auto kept = banking::read_unheld_texts(g.conn(), b.checking, c.after);
        ASSERT_TRUE(kept && *kept);
        auto walk = banking::register_unheld_amount_top(g.conn(), b.checking, c.after, c.payment, c.asc, c.want);
        ASSERT_TRUE(walk);
        const auto mem = banking::register_kept_amount_top(**kept, c.after, c.payment, c.asc, c.want);
        ASSERT_EQ(mem.has_value(), walk->has_value());
        if (!mem) continue;
        std::vector<std::int64_t> from_walk, from_mem;
        for (const auto& l : **walk) from_walk.push_back(l.line_id);
        for (const auto& l : *mem) {
            from_mem.push_back(l.line_id);
            EXPECT_NE(l.entry_id, draft);
        }
        std::sort(from_walk.begin(), from_walk.end());
        std::sort(from_mem.begin(), from_mem.end());
        EXPECT_EQ(from_mem, from_walk);
        EXPECT_GE(static_cast<std::int64_t>(from_mem.size()), c.want);
    }
}

// Each kept entry is a posted one with a line on the account: its lines on
// the account by id (whatever their order in the entry), and a register or
// bank-feed entry's count of all its lines; a draft is left out.
TEST(RegisterUnheldTexts, EachKeptEntryHoldsItsLinesByIdAndItsLineCount) {
    test::RegisterBooks b;
    test::shuffled_books(b, 3);
    const std::int64_t after = b.scalar_int("SELECT MAX(id) FROM journal_entries");
    struct Written {
        const char* source;  // NULL: none
        int posted;
        std::vector<std::pair<std::int64_t, int>> lines;  // account, line order, in id order
        std::vector<int> kept;  // the places in `lines` kept, by id
        std::uint32_t count;
        std::uint8_t kind;
    };
    const Written written[] = {
        {"bank_register", 1, {{b.checking, 3}, {b.checking, 1}, {b.sales, 2}}, {0, 1}, 3, 1},
        {"bank_register", 0, {{b.checking, 1}, {b.rent, 2}}, {}, 0, 0},
        {"bank_transaction", 1, {{b.rent, 1}, {b.checking, 5}, {b.rent, 2}, {b.sales, 3}, {b.rent, 4}}, {1}, 5, 1},
        {nullptr, 1, {{b.checking, 2}, {b.sales, 1}}, {0}, 0, 0},
        {"payment", 1, {{b.sales, 1}}, {}, 0, 0},  // no line on the account
    };
    std::vector<std::int64_t> entries;
    std::vector<std::vector<std::int64_t>> lines;
    int n = 0;
    for (const auto& w : written) {
        const std::string number = std::to_string(++n);
        b.exec("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted, source_type) VALUES "
               "('KL-" + number + "', '2024-04-0" + number + "', 'Kept lines', " + std::to_string(w.posted) + ", " +
               (w.source ? "'" + std::string(w.source) + "'" : std::string("NULL")) + ")");
        entries.push_back(b.scalar_int("SELECT MAX(id) FROM journal_entries"));
        lines.emplace_back();
        for (const auto& [account, order] : w.lines) {
            b.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                   "line_order) VALUES (" + std::to_string(entries.back()) + ", " + std::to_string(account) +
                   ", 1.25, 0, " + std::to_string(order) + ")");
            lines.back().push_back(b.scalar_int("SELECT MAX(id) FROM journal_entry_lines"));
        }
    }
    auto g = db::lock_connection(b.db());
    auto kept = banking::read_unheld_texts(g.conn(), b.checking, after);
    ASSERT_TRUE(kept) << format_app_error(kept.error());
    ASSERT_TRUE(*kept);
    const auto& t = **kept;
    std::size_t k = 0;
    for (std::size_t e = 0; e < std::size(written); ++e) {
        const auto& w = written[e];
        SCOPED_TRACE("entry " + std::to_string(e));
        if (w.kept.empty()) {
            EXPECT_EQ(t.place_of(entries[e]), t.size());
            continue;
        }
        ASSERT_LT(k, t.size());
        ASSERT_EQ(t.ids[k], entries[e]);
        std::vector<std::int64_t> want, got;
        for (const int at : w.kept) want.push_back(lines[e][static_cast<std::size_t>(at)]);
        for (auto i = t.line_at[k]; i < t.line_at[k + 1]; ++i) got.push_back(t.line_id[i]);
        EXPECT_EQ(got, want);
        EXPECT_EQ(t.split_lines[k], w.count);
        EXPECT_EQ(t.split_kind[k], w.kind);
        ++k;
    }
    EXPECT_EQ(k, t.size());
}

// Held in steps, each needle's pages (in several orders, at the start and
// past it) are the one pass's, first while the texts are read and then
// through them; after each kind of write the next pages are the pass's
// again, and the texts are read anew.
TEST(RegisterUnheldTexts, PagesAfterEveryKindOfWriteAreAFreshReadsPages) {
    const test::RegisterKeysLimitsFor limits({40, 7, 0});
    test::RegisterBooks b;
    test::shuffled_books(b, 23);
    test::edge_entries(b);
    kept_texts_entries(b);
    auto g = db::lock_connection(b.db());
    const std::string path = g->filename().value_or("");
    ASSERT_FALSE(path.empty());
    // The texts' own connection opened here: the background read opens it
    // under the lock, which this thread holds throughout (no step of the
    // holding runs but this test's).
    auto& store = b.db().shared_state<banking::UnheldTextsStore>();
    {
        auto own = db::open_reading_connection(path, "");
        ASSERT_TRUE(own);
        store.conn = std::move(*own);
    }
    models::RegisterQuery first;
    first.search = "\u00FCnal";
    ASSERT_TRUE(banking::list_bank_register_matching(b.db(), b.bank_a, first, 5, 0));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(banking::step_register_keys(g.conn()));
    const auto held_through = [&] {
        return b.scalar_int("SELECT COALESCE(held_through, -1) FROM qv_perf_regkeys_accounts WHERE account_id = " +
                            std::to_string(b.checking));
    };
    ASSERT_GT(held_through(), 0);
    // No needle: the amount orders' lines that may lead them come from the
    // kept texts too.
    const std::vector<std::string> needles = {"\u00FCnal", "\u00DCNAL", "$19.99", "19.99", "-19.99", "1230",
                                              "quarterly \u00FCber", "mixed case", "no such text", ""};
    const auto pages_are_the_pass = [&](const std::string& at) {
        for (const auto& needle : needles)
            for (const auto& [sort, dir] : {std::pair<const char*, const char*>{"date", "desc"}, {"payee", "asc"},
                                            {"payee", "desc"}, {"payment", "desc"}, {"deposit", "asc"}, {"memo", "asc"}})
                for (const auto& [limit, offset] : {std::pair<std::int64_t, std::int64_t>{5, 0}, {4, 3}, {0, 0}}) {
                    models::RegisterQuery q;
                    q.search = needle;
                    q.sort = sort;
                    q.dir = dir;
                    SCOPED_TRACE(at + ": '" + needle + "' by " + sort + " " + dir + ", " + std::to_string(limit) +
                                 " from " + std::to_string(offset));
                    const auto keyed = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                    const auto pass = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, limit, offset);
                    ASSERT_EQ(kept_page_text(keyed), kept_page_text(pass));
                }
    };
    const auto kept_now = [&]() -> std::shared_ptr<const banking::UnheldTexts> {
        std::lock_guard<std::mutex> hold(store.mutex);
        return store.kept;
    };
    // Read, then used.
    pages_are_the_pass("while read");
    banking::wait_for_unheld_texts(store);
    ASSERT_TRUE(kept_now());
    EXPECT_EQ(kept_now()->ledger, b.checking);
    EXPECT_LE(kept_now()->after, held_through());
    pages_are_the_pass("through the kept texts");
    // The newest register entry with a payee, not held yet: each write below
    // touches entries the texts keep.
    const auto newest_payee = [&] {
        return b.scalar_int("SELECT MAX(journal_entry_id) FROM bank_register_details WHERE payee <> '' AND "
                            "journal_entry_id NOT IN (SELECT reverses_entry_id FROM journal_entries WHERE "
                            "reverses_entry_id IS NOT NULL)");
    };
    const std::vector<std::pair<std::string, std::function<void()>>> writes = {
        {"a posting",
         [&] {
             auto e = b.entry("check", 19.99, b.rent, "2024-03-02");
             e.payee = "\u00DCNAL posted";
             e.memo = "Quarterly \u00FCber late";
             b.create(e);
         }},
        {"a void",
         [&] {
             models::VoidCheck v;
             v.kind = "register";
             v.id = b.scalar_int("SELECT MAX(journal_entry_id) FROM bank_register_details WHERE payee LIKE '%nal%'");
             v.void_date = "2024-03-20";
             auto r = banking::apply_check_void(b.db(), v);
             ASSERT_TRUE(r) << format_app_error(r.error());
         }},
        {"a payee renamed",
         [&] {
             b.exec("UPDATE bank_register_details SET payee = 'Mixed CASE renamed' WHERE journal_entry_id = " +
                    std::to_string(newest_payee()));
         }},
        {"an amount changed",
         [&] {
             b.exec("UPDATE journal_entry_lines SET credit_amount = 19.99, debit_amount = 0 WHERE account_id = " +
                    std::to_string(b.checking) + " AND journal_entry_id = (SELECT MAX(journal_entry_id) FROM "
                    "journal_entry_lines WHERE account_id = " + std::to_string(b.checking) +
                    " AND credit_amount > 0 AND credit_amount <> 19.99)");
         }},
        {"a delete",
         [&] {
             // Its lines and details go with it.
             b.exec("DELETE FROM journal_entries WHERE id = " + std::to_string(newest_payee()));
         }},
        {"an import",
         [&] {
             b.exec("BEGIN");
             for (int i = 0; i < 3; ++i) {
                 auto e = b.entry(i == 1 ? "deposit" : "check", i == 2 ? 1230.0 : 19.99, b.rent, "2024-02-03");
                 e.payee = i == 0 ? "\u00FCnal imported" : "MIXED case imported";
                 b.create(e);
             }
             b.exec("COMMIT");
         }},
        {"a write from another connection",
         [&] {
             auto other = db::open_configured_connection(path);
             ASSERT_TRUE(other);
             ASSERT_TRUE((*other)->execute("UPDATE bank_register_details SET memo = 'quarterly \u00FCber, by another' "
                                           "WHERE journal_entry_id = ?1",
                                           newest_payee()));
         }},
    };
    for (const auto& [what, write] : writes) {
        const auto before = kept_now();
        ASSERT_TRUE(before) << what;
        write();
        ASSERT_GT(held_through(), 0) << what;
        // The first pages after the write: the kept texts are from before it.
        pages_are_the_pass("after " + what);
        banking::wait_for_unheld_texts(store);
        const auto after = kept_now();
        ASSERT_TRUE(after) << what;
        EXPECT_NE(after, before) << what << ": read again";
        pages_are_the_pass("through the texts read after " + what);
    }
    EXPECT_TRUE(banking::register_keys_building(g.conn()));
}
