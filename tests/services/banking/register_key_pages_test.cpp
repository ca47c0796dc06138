// A searched or reordered page read from the register's kept keys is the page
// the one pass over the register gives (list_bank_register_matching_by_pass),
// line for line, field for field, balances and ties included: on random
// books of two bank accounts, in every order and direction, with searches,
// ranges of days and the payments or the deposits alone, at the start,
// middle and end of the matches, first when the keys are
// built and then after rounds of random edits that each touch one thing the
// keys are made from (a payee, memo or check number typed again, an amount,
// a date moved back, a line added to or taken from an entry, a vendor's,
// customer's or account's new name, a void, new entries), and again once the
// ledger's totals are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "db/read_connection.hpp"
#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_totals.hpp"
#include "services/banking/register_view.hpp"
#include "services/ledger/journal_entries.hpp"
#include "support/register_books.hpp"
#include "support/register_key_checks.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;
using qv::test::expect_day_sums_in_step;
using qv::test::expect_pages_equal_the_pass;
using qv::test::expect_text_index_in_step;
using qv::test::kEverySearch;
using qv::test::kSomeSearches;
using qv::test::random_edit;

TEST(RegisterKeyPages, EveryPageIsThePassesPageAsTheBooksChange) {
    for (const std::uint32_t seed : {11u, 54u}) {
        RegisterBooks b;
        qv::test::shuffled_books(b, seed);
        qv::test::edge_entries(b);
        const std::string books = "seed " + std::to_string(seed);
        expect_pages_equal_the_pass(b, b.bank_a, books, kEverySearch);
        expect_pages_equal_the_pass(b, b.bank_b, books, kEverySearch);
        // The payments or the deposits alone and ranges of days, searched or not.
        expect_pages_equal_the_pass(b, b.bank_a, books, {"", "harbor", "$19.99"}, qv::test::kKindsAndDays);
        // The keys answered: both accounts' lines are held.
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts"), 2);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = " +
                               std::to_string(b.checking)),
                  b.scalar_int("SELECT COUNT(*) FROM journal_entry_lines WHERE account_id = " +
                               std::to_string(b.checking)));
        std::mt19937 rng(seed);
        for (int round = 0; round < 3; ++round) {
            for (int kind = 0; kind < 11; ++kind) random_edit(b, rng, kind, round);
            expect_pages_equal_the_pass(b, b.bank_a, books + ", after edits " + std::to_string(round));
            expect_text_index_in_step(b, books + ", after edits " + std::to_string(round));
            expect_day_sums_in_step(b, books + ", after edits " + std::to_string(round));
        }
        expect_pages_equal_the_pass(b, b.bank_b, books + ", after the edits");
        expect_pages_equal_the_pass(b, b.bank_a, books + ", after the edits", {"", "harbor"}, qv::test::kKindsAndDays);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_stale"), 0);
        // Balances from a walk of the held lines when the totals can't answer.
        b.exec("DROP TABLE qv_perf_ledger_month_totals");
        expect_pages_equal_the_pass(b, b.bank_a, books + ", without the totals");
    }
}

// A page asked while the account is held in steps (the keeping stopped
// there, as a stop or a kill leaves it) waits for the account's lines to be
// kept whole from where the steps got to, and is the pass's page: stopped
// before the first step, at the first and second steps (few lines held), a
// tenth, a third of the way, three quarters and one step before the end,
// with every search, order, Show kind and range of days, and again with
// edits made at the stop (held lines made stale, entries added past the
// held ones). Its totals are the pass's too.
TEST(RegisterKeyPages, APartlyHeldAccountsPagesAreThePasses) {
    for (const std::uint32_t seed : {11u, 54u}) {
        const std::string books = "seed " + std::to_string(seed);
        test::RegisterKeysLimitsFor limits({40, 7, 0});
        const auto make = [&](RegisterBooks& b) {
            qv::test::shuffled_books(b, seed);
            qv::test::edge_entries(b);
        };
        int steps = 0;
        {
            // How many steps hold it whole, counted on a copy of the books.
            RegisterBooks copy;
            make(copy);
            auto gc = db::lock_connection(copy.db());
            ASSERT_FALSE(banking::refresh_register_keys(gc.conn(), copy.checking));
            while (banking::step_register_keys(gc.conn())) ++steps;
        }
        ASSERT_GT(steps, 6) << books;
        std::mt19937 rng(seed);
        for (const int stop : {0, 1, 2, steps / 10, steps / 3, 3 * steps / 4, steps - 1}) {
            for (const bool edits : {false, true}) {
                const std::string at = books + ", " + std::to_string(stop) + " of " + std::to_string(steps) +
                                       " steps" + (edits ? ", after edits" : "");
                RegisterBooks b;
                make(b);
                qv::test::stop_keeping_at(b, b.checking, stop, at);
                if (edits) {
                    // Stale held lines, new entries after them. The void goes
                    // first, and a line is added to an entry (which then no
                    // longer balances, and can't be voided) at the last stop.
                    for (const int kind : {7, 0, 1, 2, 3, 5, 6, 8, 9, 10}) random_edit(b, rng, kind, stop);
                    if (stop == steps - 1) random_edit(b, rng, 4, stop);
                }
                if (!edits && stop == 3 * steps / 4) {
                    expect_pages_equal_the_pass(b, b.bank_a, at, kEverySearch);
                } else {
                    expect_pages_equal_the_pass(b, b.bank_a, at, kSomeSearches);
                }
                // The first page kept the account whole.
                EXPECT_EQ(qv::test::kept_through(b, b.checking), -1) << at;
                if (!edits && stop != 3 * steps / 4)
                    expect_pages_equal_the_pass(b, b.bank_a, at, {"", "harbor", "$19.99"}, qv::test::kKindsAndDays);
            }
        }
    }
}

// A searched page by payee asked with the keeping stopped at any step is
// the pass's, each way, at the start, middle and end of the matches. The
// books' payees differ in case only, are blank, or are not ASCII; some
// entries name theirs by a vendor or by a description read back.
TEST(RegisterKeyPages, ASearchedPageByPayeeWhileHeldInStepsIsThePasses) {
    struct Asked {
        std::string search, dir;
        std::int64_t limit, offset;
    };
    std::vector<Asked> asked;
    for (const char* search : {"harbor", "a", "\u00FC", "19.99", "lights", "e"})
        for (const char* dir : {"asc", "desc"})
            for (const auto& [limit, offset] :
                 {std::pair<std::int64_t, std::int64_t>{3, 0}, {5, 2}, {200, 0}, {1, 12}, {4, 30}})
                asked.push_back({search, dir, limit, offset});
    for (const std::uint32_t seed : {7u, 54u}) {
        test::RegisterKeysLimitsFor limits({40, 7, 0});
        for (const int stop : {0, 1, 4}) {
            RegisterBooks b;
            qv::test::shuffled_books(b, seed);
            qv::test::edge_entries(b);
            std::vector<std::string> passed;
            for (const auto& a : asked) {
                auto page = banking::list_bank_register_matching_by_pass(
                    b.db(), b.bank_a, test::register_query("payee", a.dir.c_str(), a.search.c_str()), a.limit,
                    a.offset);
                ASSERT_TRUE(page);
                passed.push_back(json::write(*page));
            }
            qv::test::stop_keeping_at(b, b.checking, stop, "seed " + std::to_string(seed));
            for (std::size_t k = 0; k < asked.size(); ++k) {
                const auto& a = asked[k];
                auto page = banking::list_bank_register_matching(
                    b.db(), b.bank_a, test::register_query("payee", a.dir.c_str(), a.search.c_str()), a.limit,
                    a.offset);
                ASSERT_TRUE(page) << a.search;
                EXPECT_EQ(json::write(*page), passed[k])
                    << "seed " << seed << ", stop " << stop << ", '" << a.search << "' " << a.dir << " " << a.limit
                    << "@" << a.offset;
            }
        }
    }
}

// A searched or reordered page, and its totals, asked while another user's
// posting into the account is written but not yet committed, answer without
// waiting for that write (the posting holds the books until they have) and
// show the books as last committed: the pages and totals the pass gave
// before the posting began, the account held whole. Once
// the posting commits they are the pass's again, its check among them.
TEST(RegisterKeyPages, APageWhileAPostingIsWrittenShowsTheBooksAsLastCommitted) {
    struct Asked {
        std::string name;
        models::RegisterQuery q;
        std::int64_t limit;
    };
    const std::vector<Asked> asked = {{"zephyr", test::register_query("date", "desc", "zephyr"), 0},
                                      {"$19.99", test::register_query("date", "desc", "$19.99"), 200},
                                      {"harbor by payee", test::register_query("payee", "desc", "harbor"), 5},
                                      {"payments", test::register_query("payment", "desc", ""), 5}};
    struct Held {
        const char* name;
        banking::RegisterKeysLimits limits;
        int steps;  // taken by hand once the holding started
    };
    for (const Held& held : {Held{"held whole", banking::register_keys_limits(), 0}}) {
        SCOPED_TRACE(held.name);
        test::RegisterKeysLimitsFor limits(held.limits);
        RegisterBooks b;
        qv::test::shuffled_books(b, 11);
        qv::test::edge_entries(b);
        {
            // Opened now, while the books' connection is free.
            auto reading = db::lock_for_reading(b.db());
            ASSERT_TRUE(reading.on_reader());
        }
        const auto totals_text = [&](const models::RegisterQuery& q) {
            const auto t = banking::register_totals(b.db(), b.bank_a, q);
            EXPECT_TRUE(t) << test::refusal_text(t);
            return t ? std::to_string(t->lines) + " " + std::to_string(t->payment_cents) + " " +
                           std::to_string(t->deposit_cents)
                     : std::string();
        };
        const auto passed = [&](const Asked& a) {
            const auto page = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, a.q, a.limit, 0);
            EXPECT_TRUE(page) << test::refusal_text(page);
            return (page ? json::write(*page) : std::string()) + " / " + totals_text(a.q);
        };
        const auto keyed = [&](const Asked& a) {
            const auto page = banking::list_bank_register_matching(b.db(), b.bank_a, a.q, a.limit, 0);
            EXPECT_TRUE(page) << test::refusal_text(page);
            return (page ? json::write(*page) : std::string()) + " / " + totals_text(a.q);
        };
        std::vector<std::string> before;
        std::int64_t held_through = -2;
        std::atomic<bool> writing{false}, answered{false};
        std::thread writer([&] {
            {
                auto g = db::lock_connection(b.db());
                // Held as the case says (the builder waits for the lock).
                EXPECT_TRUE(banking::list_bank_register_matching(b.db(), b.bank_a, asked[0].q, 5, 0));
                for (int i = 0; i < held.steps; ++i) banking::step_register_keys(g.conn());
                held_through = b.scalar_int("SELECT COALESCE(held_through, -1) FROM qv_perf_regkeys_accounts "
                                            "WHERE account_id = " + std::to_string(b.checking));
                for (const auto& a : asked) before.push_back(passed(a));
                // The posting: a check that matches every search asked.
                EXPECT_TRUE(g->exec_batch("BEGIN IMMEDIATE"));
                auto check = b.entry("check", 19.99, b.rent, "2024-03-10");
                check.payee = "Zephyr Harbor";
                check.reference = "7777";
                EXPECT_GT(b.create(check), 0);
                writing = true;
                for (int i = 0; i < 5000 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                EXPECT_TRUE(answered) << "a page waited for the posting under way";
                EXPECT_TRUE(g->exec_batch("COMMIT"));
            }
            writing = true;  // also when a check above failed
        });
        while (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::string> during;
        for (const auto& a : asked) during.push_back(keyed(a));
        answered = true;
        writer.join();
        if (held.steps == 0) {
            EXPECT_EQ(held_through, -1);
        } else {
            EXPECT_GT(held_through, 0);
        }
        ASSERT_EQ(before.size(), asked.size());
        for (std::size_t k = 0; k < asked.size(); ++k) EXPECT_EQ(during[k], before[k]) << asked[k].name;
        EXPECT_TRUE(before[0].starts_with("[] / 0 ")) << before[0];
        // Committed: the pass's pages again (the first ask brings the keys
        // up to date, the second reads them as kept).
        for (int ask = 0; ask < 2; ++ask)
            for (const auto& a : asked) EXPECT_EQ(keyed(a), passed(a)) << a.name << ", ask " << ask;
        EXPECT_NE(keyed(asked[0]).find("Zephyr Harbor"), std::string::npos);
    }
}

// In each column order the blank key (no check number, payee or memo; a
// payment or deposit of 0) takes its place between the keys below it (a
// negative check number or amount) and those above, both ways and at
// offsets across the three; an amount under a cent matches the lines of 0.
TEST(RegisterKeyPages, KeysBelowAtAndAboveTheBlankKeepTheirPlace) {
    RegisterBooks b;
    qv::test::shuffled_books(b, 23u);
    // Posted whole, then made odd as another writer of the file might: a
    // bank line of 0, or below 0 (its other side kept equal).
    struct Odd {
        const char* number;
        const char* date;
        const char* description;
        double debit, credit;  // on the checking account
    };
    const Odd odd[] = {{"-5", "2024-02-03", "", -12.5, 0},
                       {"-0.5", "2024-01-20", "Below zero", 0, -7},
                       {"-5.0", "2024-03-01", "Same number", 4, 0},
                       {"0", "2024-02-03", "", 0, 0},
                       {"0007", "2024-01-20", "Harbor padded", 0, 3}};
    for (const auto& o : odd) {
        auto e = qv::test::entry(o.number, o.date,
                                 {qv::test::line(b.checking, 1, 0, 1), qv::test::line(b.sales, 0, 1, 2)});
        e.description = o.description;
        ASSERT_TRUE(ledger::post_journal_entry(b.db(), e)) << o.number;
        const std::string entry =
            "(SELECT id FROM journal_entries WHERE entry_number = '" + std::string(o.number) + "')";
        b.exec("UPDATE journal_entry_lines SET debit_amount = " + std::to_string(o.debit) + ", credit_amount = " +
               std::to_string(o.credit) + " WHERE account_id = " + std::to_string(b.checking) +
               " AND journal_entry_id = " + entry);
        b.exec("UPDATE journal_entry_lines SET debit_amount = " + std::to_string(o.credit) + ", credit_amount = " +
               std::to_string(o.debit) + " WHERE account_id = " + std::to_string(b.sales) +
               " AND journal_entry_id = " + entry);
    }
    // Checks numbered below 0, one of them in two ways.
    for (const char* number : {"-5", "-5.0", "-0.5"}) {
        auto e = b.entry("check", 8.0, b.rent, "2024-02-03");
        e.reference = number;
        b.create(e);
    }
    expect_pages_equal_the_pass(b, b.bank_a, "blank keys", {"", "harbor", "0.004", "$0.001", "12.5"},
                                {qv::test::RegisterView{}, {"payments", "", ""}, {"all", "2024-01-20", "2024-02-03"}});
    // Each order's blank key, and keys below it, are held by some lines (so
    // each part of each order was read).
    const std::string checking = std::to_string(b.checking);
    for (const char* blank : {"num_key = 0", "num_key < 0", "payee_key = ''",
                              "memo_word = (SELECT id FROM qv_perf_regkeys_words WHERE word = '')", "credit = 0",
                              "credit < 0", "debit = 0", "debit < 0"}) {
        EXPECT_GT(b.scalar_int(std::string("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = ") +
                               checking + " AND " + blank),
                  0)
            << blank;
    }
}

// A searched page in a column order puts its matches in that order once it
// has them all: lines of one key are the register's order newest first, in
// either direction, and a page that starts or ends within a run of equal
// keys (several on one day, in one entry, or of the blank key) cuts it
// where the pass does. Pages of one to three lines at every offset.
TEST(RegisterKeyPages, ASearchedPageCutsARunOfEqualKeysAsThePassDoes) {
    RegisterBooks b;
    qv::test::shuffled_books(b, 31u);
    struct Match {
        const char* payee;  // "" for none: the blank key
        const char* memo;
        const char* date;
        double amount;
        const char* type;
    };
    const Match matches[] = {{"Quay Mills", "quay rent", "2024-02-03", 5, "check"},
                             {"Quay Mills", "", "2024-02-03", 5, "deposit"},
                             {"Quay Mills", "quay", "2024-02-03", 7.25, "check"},
                             {"", "quay dues", "2024-02-03", 5, "check"},
                             {"", "quay dues", "2024-01-20", 5, "deposit"},
                             {"Quay Mills", "quay", "2024-01-20", 5, "check"},
                             {"Old Quay", "", "2024-03-01", 12, "check"},
                             {"Old Quay", "other quay", "2024-03-01", 12, "deposit"},
                             {"quay", "", "2024-01-20", 1, "check"}};
    for (const auto& m : matches) {
        auto e = b.entry(m.type, m.amount, b.rent, m.date);
        if (*m.payee) e.payee = m.payee;
        if (*m.memo) e.memo = m.memo;
        b.create(e);
    }
    // One entry of two lines on the account (the lines of one entry and day).
    auto split = b.entry("check", 9, std::nullopt, "2024-02-03");
    split.payee = "Quay Mills";
    split.splits = {RegisterBooks::split(b.rent, 4, "quay a"), RegisterBooks::split(b.wages, 5, "quay b")};
    b.create(split);
    ASSERT_TRUE(banking::list_bank_register_matching(b.db(), b.bank_a, qv::test::register_query("payee", "asc", "quay"), 1, 0));
    for (const char* sort : {"payee", "memo", "payment", "deposit", "num", "category"})
        for (const char* dir : {"asc", "desc"})
            for (const char* search : {"quay", "quay mills"}) {
                const auto q = qv::test::register_query(sort, dir, search);
                const auto all = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, 0, 0);
                ASSERT_TRUE(all);
                ASSERT_GE(all->size(), 4u) << sort << " " << search;
                for (std::int64_t limit = 1; limit <= 3; ++limit)
                    for (std::int64_t offset = 0; offset <= static_cast<std::int64_t>(all->size()); ++offset) {
                        SCOPED_TRACE(std::string(sort) + " " + dir + " '" + search + "' limit " +
                                     std::to_string(limit) + " offset " + std::to_string(offset));
                        const auto keyed = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                        ASSERT_TRUE(keyed) << format_app_error(keyed.error());
                        const auto passed =
                            banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, limit, offset);
                        ASSERT_TRUE(passed);
                        ASSERT_EQ(json::write(*keyed), json::write(*passed));
                    }
            }
}

// A searched page in a column order with many matches walks that order
// until its page is full: the lines of one key newest first either way, a
// page ending inside a run of equal keys, the blank key's matches (no
// payee, check number or amount) in their place below, between or above
// the others, candidates that hold the needle's trigrams but not the
// needle, matches in the other account's lines (which the full-text table
// holds too), a match only at the far end of the order, a needle nothing
// holds, the payments alone and a range of days, at every offset up to
// past the matches.
TEST(RegisterKeyPages, ASearchedPageWalkingItsOrderIsThePasses) {
    RegisterBooks b;
    const char* const payees[] = {"", "Quay Mills", "Old Quay", "Quay Mills", "", "Quay My Mills", "Aqua Quay"};
    const char* const memos[] = {"", "quay rent", "dues", "quay rent"};
    const char* const numbers[] = {"", "7", "-3", "7", "12", ""};
    const char* const days[] = {"2024-02-03", "2024-01-20", "2024-02-03", "2024-03-01"};
    const double amounts[] = {5, 5, 7.25, 12, 5};
    std::map<std::string, int> used;
    for (int i = 0; i < 36; ++i) {
        auto e = b.entry(i % 3 == 2 ? "deposit" : "check", amounts[i % 5], i % 2 ? b.rent : b.wages, days[i % 4]);
        if (i % 9 == 4) e.bank_account_id = b.bank_b;
        if (*payees[i % 7]) e.payee = payees[i % 7];
        if (*memos[i % 4]) e.memo = memos[i % 4];
        // One number written several ways: a run of equal keys.
        if (e.entry_type == "check" && *numbers[i % 6]) {
            const int written = used[numbers[i % 6]]++;
            e.reference = std::string(numbers[i % 6]) + (written ? "." + std::string(written, '0') : "");
        }
        // Some lines hold the needle only in their memo, none in a payee.
        if (!e.payee && !e.memo) e.memo = "Quay dock";
        b.create(e);
    }
    for (int i = 0; i < 20; ++i) {
        auto e = b.entry(i % 2 ? "deposit" : "check", 3 + i, b.rent, days[i % 4]);
        e.payee = "Dock Ten";
        b.create(e);
    }
    auto last = b.entry("check", 99, b.rent, "2023-12-31");
    last.payee = "Zz Quay End";
    last.reference = "999";
    b.create(last);
    // Lines no search here finds, enough that the needles' candidates are
    // a small share of the account's lines.
    qv::test::many_entries(b, "FILL-", 600, "'2024-02-0' || (i % 9 + 1)", "'Filler ' || i", {b.checking, 0, 12},
                           {b.rent, 12, 0});
    // Both accounts held.
    for (const auto bank : {b.bank_a, b.bank_b})
        ASSERT_TRUE(banking::list_bank_register_matching(b.db(), bank, qv::test::register_query("payee", "asc", "quay"), 1, 0));
    struct Case {
        const char* search;
        qv::test::RegisterView view;
    };
    const Case cases[] = {{"quay", {}},
                          {"quay mills", {}},
                          {"uay", {}},
                          {"quay end", {}},
                          {"quay nowhere", {}},
                          {"quay", {"payments", "", ""}},
                          {"quay", {"all", "2024-01-20", "2024-02-03"}}};
    std::size_t walked_pages = 0;
    for (const char* sort : {"payee", "memo", "payment", "deposit", "num", "category"})
        for (const char* dir : {"asc", "desc"})
            for (const auto& c : cases) {
                auto q = qv::test::register_query(sort, dir, c.search);
                q.show = c.view.show;
                q.from = c.view.from;
                q.to = c.view.to;
                const auto all = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, 0, 0);
                ASSERT_TRUE(all);
                const auto n = static_cast<std::int64_t>(all->size());
                for (const std::int64_t limit : {1, 3})
                    for (std::int64_t offset = 0; offset <= n + 1; ++offset) {
                        SCOPED_TRACE(std::string(sort) + " " + dir + " '" + c.search + "' show " + c.view.show +
                                     " limit " + std::to_string(limit) + " offset " + std::to_string(offset));
                        const auto keyed = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                        ASSERT_TRUE(keyed) << format_app_error(keyed.error());
                        const auto from = std::min(offset, n), to = std::min(n, offset + limit);
                        const std::vector<models::BankRegisterLine> expected(all->begin() + from, all->begin() + to);
                        ASSERT_EQ(json::write(*keyed), json::write(expected));
                        walked_pages += n > offset + limit ? 1 : 0;
                    }
            }
    EXPECT_GT(walked_pages, 1000u);
}

// A memo or category order whose first text in the page's order holds more
// lines than the walk may read (the filler's memo first one way, last the
// other; the filler's category shared with the matches), and texts no line
// of the account holds (the other account's): the pages are the pass's,
// every way, at the start, middle and end of the matches.
TEST(RegisterKeyPages, AWalkedTextWithMoreLinesThanTheWalkReadsIsThePasses) {
    RegisterBooks b;
    const char* const memos[] = {"", "quay rent", "dues"};
    const char* const days[] = {"2024-02-03", "2024-01-20", "2024-03-01"};
    for (int i = 0; i < 40; ++i) {
        auto e = b.entry(i % 3 == 2 ? "deposit" : "check", 4 + i % 7, i % 2 ? b.rent : b.wages, days[i % 3]);
        e.payee = "Quay " + std::to_string(i % 5);
        if (*memos[i % 3]) e.memo = memos[i % 3];
        if (i % 8 == 3) e.bank_account_id = b.bank_b;
        if (i % 8 == 5) e.memo = "only b " + std::to_string(i);
        if (i % 8 == 5) e.bank_account_id = b.bank_b;
        b.create(e);
    }
    qv::test::many_entries(b, "FILL-", 2500, "'2024-02-0' || (i % 9 + 1)", "'zz filler'", {b.checking, 0, 3},
                           {b.rent, 3, 0});
    for (const auto bank : {b.bank_a, b.bank_b})
        ASSERT_TRUE(banking::list_bank_register_matching(b.db(), bank, qv::test::register_query("memo", "asc", "quay"), 1, 0));
    for (const char* sort : {"memo", "category"})
        for (const char* dir : {"asc", "desc"})
            for (const char* search : {"quay", "quay 3", "quay rent"}) {
                const auto q = qv::test::register_query(sort, dir, search);
                const auto all = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, 0, 0);
                ASSERT_TRUE(all);
                const auto n = static_cast<std::int64_t>(all->size());
                ASSERT_GT(n, 3);
                for (const std::int64_t limit : {1, 3})
                    for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{1}, n / 2, n - 2, n - 1, n, n + 1}) {
                        SCOPED_TRACE(std::string(sort) + " " + dir + " '" + search + "' limit " +
                                     std::to_string(limit) + " offset " + std::to_string(offset));
                        const auto keyed = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                        ASSERT_TRUE(keyed) << format_app_error(keyed.error());
                        const auto from = std::min(offset, n), to = std::min(n, offset + limit);
                        const std::vector<models::BankRegisterLine> expected(all->begin() + from, all->begin() + to);
                        ASSERT_EQ(json::write(*keyed), json::write(expected));
                    }
            }
}

// A search text is its parts joined, and the full-text table holds a line's
// texts but its memo and its category, whose lines are found by the texts'
// numbers: a needle within a memo or a category, or across either's edge
// (from the part before it, into the part after it, or holding it whole),
// finds the lines the pass finds, and a needle only across the edge of a
// text some other line holds whole finds only its own lines.
TEST(RegisterKeyPages, ASearchAcrossAMemosOrACategorysEdgeIsThePasses) {
    RegisterBooks b;
    const std::int64_t harbor = b.vendor("Harbor Llc");
    struct Made {
        const char* number;
        const char* payee;
        const char* memo;
        double amount;
    };
    for (const Made& m : {Made{"1001", "Harbor Lights", "March Rent", 12.5}, Made{"1002", "Dock Ten", "March Rent", 9},
                          Made{"1003", "", "Rent ahead", 4}, Made{"1004", "Harbor Lights", "", 7}}) {
        auto e = b.entry("check", m.amount, b.rent, "2024-02-0" + std::string(m.number).substr(3));
        e.reference = m.number;
        if (*m.payee) e.payee = m.payee;
        if (*m.memo) e.memo = m.memo;
        e.vendor_id = harbor;
        b.create(e);
    }
    // Hold the lines, then cut the needles from their texts.
    expect_pages_equal_the_pass(b, b.bank_a, "held", {""}, {{"payments", "", ""}});
    const std::string text = b.scalar_text("SELECT " + qv::test::kHeldSearchText + " FROM " +
                                           qv::test::kHeldLinesWithTexts + " WHERE l.num_key = 1001");
    const std::string memo = b.scalar_text("SELECT memo FROM " + qv::test::kHeldLinesWithTexts + " WHERE l.num_key = 1001");
    const std::string category =
        b.scalar_text("SELECT category FROM " + qv::test::kHeldLinesWithTexts + " WHERE l.num_key = 1001");
    ASSERT_FALSE(memo.empty());
    ASSERT_FALSE(category.empty());
    const auto at_memo = text.find(" " + memo + " "), at_category = text.find(" " + category + " ");
    ASSERT_NE(at_memo, std::string::npos) << text;
    ASSERT_NE(at_category, std::string::npos) << text;
    const std::string memo_end = text.substr(0, at_memo + 1 + memo.size());
    const std::string category_end = text.substr(0, at_category + 1 + category.size());
    const std::vector<std::string> needles = {
        memo,                                                      // the memo whole
        category.substr(1, category.size() - 2),                   // within the category
        text.substr(at_memo - 3, 3 + 1 + 4),                       // the payee into the memo
        memo_end.substr(memo_end.size() - 3) + " " + category.substr(0, 3),  // the memo into the category
        category_end.substr(category_end.size() - 4) + text.substr(category_end.size(), 4),  // the category on
        text.substr(at_memo - 2, memo.size() + 6),                 // the memo whole between two parts
        "lights " + memo,                                          // ends at the memo's end
    };
    for (const auto& needle : needles) {
        SCOPED_TRACE(needle);
        EXPECT_GT(b.scalar_int("SELECT COUNT(*) FROM " + qv::test::kHeldLinesWithTexts + " WHERE instr(" +
                               qv::test::kHeldSearchText + ", '" + needle + "') > 0"),
                  0);
    }
    expect_pages_equal_the_pass(b, b.bank_a, "across edges", needles);
    expect_text_index_in_step(b, "across edges", needles);
}

// Many changed entries at once (more than are worth reading one by one) make
// every held account read again, to the same pages.
TEST(RegisterKeyPages, ManyChangedEntriesReadTheAccountsAgain) {
    RegisterBooks b;
    qv::test::shuffled_books(b, 77u);
    expect_pages_equal_the_pass(b, b.bank_a, "seed 77");
    qv::test::many_entries(b, "MANY-", 2500, "'2024-02-1' || (i % 10)", "'Harbor batch ' || i", {b.checking, 0, 1250},
                           {b.rent, 1250, 0});
    expect_pages_equal_the_pass(b, b.bank_a, "seed 77 and 2,500 more");
    expect_text_index_in_step(b, "seed 77 and 2,500 more", {"harbor batch 1", "harbor"});
    expect_day_sums_in_step(b, "seed 77 and 2,500 more");
}

// A draft's lines are on no page the keys give; the posted ones are.
TEST(RegisterKeyPages, ADraftIsOnNoSearchedOrReorderedPage) {
    RegisterBooks b;
    auto e = b.entry("check", 42.0, b.rent, "2024-03-01");
    e.payee = "Harbor Lights";
    const std::int64_t posted = b.create(e);
    const std::int64_t draft = b.create(e);
    b.exec("UPDATE journal_entries SET is_posted = 0 WHERE id = " + std::to_string(draft));
    for (const char* sort : {"date", "payee", "payment"}) {
        models::RegisterQuery q;
        q.sort = sort;
        q.search = "harbor";
        const auto page = banking::list_bank_register_matching(b.db(), b.bank_a, q, 0, 0);
        ASSERT_TRUE(page) << format_app_error(page.error());
        ASSERT_EQ(page->size(), 1u) << sort;
        EXPECT_EQ((*page)[0].journal_entry_id, posted) << sort;
    }
}

// Each table the keys' triggers watch, written once the account is held:
// a reference's payment rows arriving after their entries, changed and
// removed; a vendor payment's check; a details row removed; a vendor, a
// customer and an account removed (with the file's foreign keys off, as a
// repair might). The pages stay the pass's after each write.
TEST(RegisterKeyPages, EveryWatchedTableKeepsThePagesTrue) {
    RegisterBooks b;
    qv::test::shuffled_books(b, 5u);
    qv::test::edge_entries(b);
    const std::vector<std::string> searches = {"", "ref-", "harbor"};
    expect_pages_equal_the_pass(b, b.bank_a, "held", searches);
    b.exec("PRAGMA foreign_keys = OFF");
    const std::string checking = std::to_string(b.checking), sales = std::to_string(b.sales);
    const auto post = [&](const std::string& number, const std::string& source, int source_id) {
        b.exec("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted, source_type, source_id) "
               "VALUES ('" + number + "', '2024-02-03', 'Paid " + number + "', 1, '" + source + "', " +
               std::to_string(source_id) + ")");
        const std::string id = std::to_string(b.scalar_int("SELECT MAX(id) FROM journal_entries"));
        b.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) "
               "VALUES (" + id + ", " + checking + ", 0, 33, 1), (" + id + ", " + sales + ", 33, 0, 2)");
        return id;
    };
    post("BP-1", "bill_payment", 7001);
    post("PM-1", "payment", 7002);
    const std::string vendor_entry = post("VP-1", "vendor_payment", 7003);
    expect_pages_equal_the_pass(b, b.bank_a, "entries before their rows", searches);
    b.exec("INSERT INTO bill_payments (id, bill_id, payment_date, amount, reference_number) VALUES (7001, 999, "
           "'2024-02-03', 33, 'REF-B1')");
    b.exec("INSERT INTO payments (id, invoice_id, payment_date, amount, reference_number) VALUES (7002, 999, "
           "'2024-02-03', 33, '4711')");
    b.exec("INSERT INTO vendor_payments (payment_number, vendor_id, payment_date, amount, journal_entry_id, "
           "check_number) VALUES ('VP-1', 999, '2024-02-03', 33, " + vendor_entry + ", '3021')");
    expect_pages_equal_the_pass(b, b.bank_a, "rows arrived", searches);
    b.exec("UPDATE bill_payments SET reference_number = 'REF-B2' WHERE id = 7001");
    b.exec("UPDATE payments SET reference_number = 'ref-p' WHERE id = 7002");
    b.exec("UPDATE vendor_payments SET check_number = '12' WHERE journal_entry_id = " + vendor_entry);
    expect_pages_equal_the_pass(b, b.bank_a, "rows changed", searches);
    b.exec("DELETE FROM bill_payments WHERE id = 7001");
    b.exec("DELETE FROM payments WHERE id = 7002");
    b.exec("DELETE FROM vendor_payments WHERE journal_entry_id = " + vendor_entry);
    b.exec("DELETE FROM bank_register_details WHERE journal_entry_id = (SELECT MIN(journal_entry_id) FROM "
           "bank_register_details)");
    b.exec("DELETE FROM vendors");
    b.exec("DELETE FROM customers WHERE last_name = 'Lee'");
    b.exec("DELETE FROM accounts WHERE id = " + std::to_string(b.wages));
    expect_pages_equal_the_pass(b, b.bank_a, "rows removed", searches);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_stale"), 0);
    // An entry made stale, then its details saved again as the register
    // saves them (an upsert), in one write: the second mark is no conflict.
    b.exec("BEGIN; UPDATE journal_entry_lines SET description = 'typed again' WHERE journal_entry_id = (SELECT "
           "MAX(journal_entry_id) FROM bank_register_details); INSERT INTO bank_register_details (journal_entry_id, "
           "bank_account_id, entry_type, payee, to_print) SELECT MAX(journal_entry_id), " + std::to_string(b.bank_a) +
           ", 'check', 'Upserted Harbor', 1 FROM bank_register_details WHERE true ON CONFLICT(journal_entry_id) DO "
           "UPDATE SET payee = excluded.payee, to_print = excluded.to_print; COMMIT");
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_register_details WHERE payee = 'Upserted Harbor'"), 1);
    expect_pages_equal_the_pass(b, b.bank_a, "details saved again", {"", "upserted"});
    expect_text_index_in_step(b, "rows removed", {"ref-", "harbor", "paid bp-1"});
    expect_day_sums_in_step(b, "rows removed");
}

// The full-text table is one of the kept keys' objects: an open leaves it
// (and the held lines) as they are when it is this program's, and makes the
// whole set again when it is missing or another, its own tables going with
// it; the pages stay the pass's and the index in step.
TEST(RegisterKeyPages, TheFullTextTableIsMadeAgainAtOpenWithTheOtherKeys) {
    const std::vector<std::string> searches = {"", "harbor", "ar"};
    const char* const damages[] = {
        "",
        "DROP TABLE qv_perf_regkeys_text",
        "DROP TABLE qv_perf_regkeys_text; CREATE VIRTUAL TABLE qv_perf_regkeys_text USING fts5(search_text)",
    };
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        RegisterBooks b;
        qv::test::shuffled_books(b, 9u);
        expect_pages_equal_the_pass(b, b.bank_a, "held", searches);
        ASSERT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts"), 1);
        b.exec(damage);
        {
            auto again = db::open_company_database(b.scalar_text("SELECT file FROM pragma_database_list WHERE name = 'main'"));
            ASSERT_TRUE(again) << again.error().message;
        }
        // Made again, the set holds no account until a page needs one.
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts"), *damage ? 0 : 1);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'qv_perf_regkeys_text*'"), 4);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'qv_perf_regkeys_text' AND sql GLOB "
                               "'*content=*'"),
                  1);
        expect_pages_equal_the_pass(b, b.bank_a, "reopened", searches);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts"), 1);
        expect_text_index_in_step(b, "reopened");
    }
}

// A searched page whose order's walk would read too many lines (thousands of
// payments of one amount, payee and category that hold no needle, ahead of
// or among the matches in every column order) comes from its candidates,
// put in the page's order and tested in it: equal keys (one payee, amount,
// memo or check number on several lines of one day or entry), the blank key
// and keys below it, candidates that hold the needle's trigrams but not the
// needle, matches on the other account (held too), a Show kind and a range
// of days, pages of one and three lines at the start, middle and end of the
// matches and past them; and in the register's order both ways.
TEST(RegisterKeyPages, ASearchedPageFromItsCandidatesIsThePasses) {
    RegisterBooks b;
    struct Made {
        const char* payee;  // "" for none
        const char* memo;
        const char* number;  // a check's, "" for none
        const char* date;
        double amount;
        const char* type;
        bool other_bank;
    };
    const Made made[] = {{"Quay Mills", "", "7", "2024-02-03", 5, "check", false},
                         {"Quay Mills", "quay rent", "7", "2024-02-03", 5, "check", false},
                         {"Quay Mills", "quay rent", "", "2024-02-03", 5, "deposit", false},
                         {"", "quay dues", "-3", "2024-01-20", 5, "check", false},
                         {"", "quay dues", "", "2024-01-20", 12, "deposit", false},
                         {"Old Quay", "", "12", "2024-03-01", 7.25, "check", false},
                         {"Old Quay", "mills", "", "2024-03-01", 7.25, "deposit", false},
                         {"Mills Quay", "", "", "2024-02-03", 1, "check", false},  // "quay mills" in no text
                         {"Quay My Mills", "", "5", "2024-01-20", 12, "check", false},
                         {"Quay Mills", "quay rent", "7", "2024-02-03", 5, "check", true},
                         {"Aqua Quay", "", "", "2023-12-31", 99, "check", false},
                         {"Zz Quay End", "quay", "999", "2024-03-15", 3, "check", false},
                         // Found by its text and beside others found by their
                         // amount: its amount's key (in cents) sorts after
                         // theirs, the amount itself before them.
                         {"Quay 7.25", "", "", "2024-02-03", 10, "check", false}};
    std::map<std::string, int> used;
    for (int round = 0; round < 3; ++round)
        for (const auto& m : made) {
            auto e = b.entry(m.type, m.amount + round * 0.5, round % 2 ? b.rent : b.wages, m.date);
            if (*m.payee) e.payee = m.payee;
            if (*m.memo) e.memo = m.memo;
            // One number written several ways: equal keys.
            if (*m.number && e.entry_type == "check") {
                const int written = used[m.number]++;
                e.reference = std::string(m.number) + (written ? "." + std::string(written, '0') : "");
            }
            if (m.other_bank) e.bank_account_id = b.bank_b;
            b.create(e);
        }
    // One entry of two lines on the account: two candidates of one entry and day.
    auto split = b.entry("check", 9, std::nullopt, "2024-02-03");
    split.payee = "Quay Mills";
    split.splits = {RegisterBooks::split(b.rent, 4, "quay a"), RegisterBooks::split(b.wages, 5, "quay b")};
    b.create(split);
    qv::test::many_entries(b, "FILL-", 4200, "'2024-02-0' || (i % 9 + 1)", "'zz filler'", {b.checking, 0, 3},
                           {b.rent, 3, 0});
    for (const auto bank : {b.bank_b, b.bank_a})
        ASSERT_TRUE(banking::list_bank_register_matching(b.db(), bank, qv::test::register_query("payee", "asc", "quay"), 1, 0));
    struct Case {
        const char* search;
        qv::test::RegisterView view;
    };
    const Case cases[] = {{"quay", {}},
                          {"quay mills", {}},
                          {"uay m", {}},
                          {"quay", {"payments", "", ""}},
                          {"quay", {"deposits", "", ""}},
                          {"quay", {"all", "2024-01-20", "2024-02-03"}},
                          {"7.25", {"payments", "", ""}}};
    for (const char* sort : {"date", "payee", "memo", "payment", "deposit", "num", "category"})
        for (const char* dir : {"asc", "desc"})
            for (const auto& c : cases) {
                auto q = qv::test::register_query(sort, dir, c.search);
                q.show = c.view.show;
                q.from = c.view.from;
                q.to = c.view.to;
                const auto all = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, 0, 0);
                ASSERT_TRUE(all);
                const auto n = static_cast<std::int64_t>(all->size());
                ASSERT_GE(n, 3) << sort << " " << c.search;
                for (const std::int64_t limit : {1, 3})
                    for (const std::int64_t offset :
                         {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, std::int64_t{4}, n / 2, n - 3, n - 1, n,
                          n + 2}) {
                        SCOPED_TRACE(std::string(sort) + " " + dir + " '" + c.search + "' show " + c.view.show +
                                     " limit " + std::to_string(limit) + " offset " + std::to_string(offset));
                        const auto keyed = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                        ASSERT_TRUE(keyed) << format_app_error(keyed.error());
                        const auto from = std::min(std::max<std::int64_t>(offset, 0), n),
                                   to = std::min(n, from + limit);
                        const std::vector<models::BankRegisterLine> expected(all->begin() + from, all->begin() + to);
                        ASSERT_EQ(json::write(*keyed), json::write(expected));
                    }
            }
}
