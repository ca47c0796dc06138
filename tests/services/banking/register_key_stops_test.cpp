// A searched page asked while the account's lines are still being kept
// (the keeping stopped at a step, as a stop or a kill leaves it) waits for
// them and is the one pass's, line for line: for payees in other scripts
// (their capitals and small letters), amounts with and without a dollar
// sign or a minus, check numbers and memos; and after each kind of write
// made at the stop (a posting, a void, a payee renamed, an amount changed,
// a delete, an import, a write from another connection).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/check_void.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_books.hpp"
#include "support/register_key_checks.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"

using namespace qv;

namespace {

// Register entries whose payees, memos, amounts and check numbers the
// searches below look for, spread over the days of the random books.
void script_search_entries(test::RegisterBooks& b) {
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
        {"check", 77.25, "ostergaard plain", "-19.99 adjustment", "12300"},
        {"withdrawal", 19.98, "\u212Aelvin Sign", "kelvin memo", nullptr},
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

const std::vector<std::string> kScriptSearches = {
    "\u00FCnal", "\u00DCNAL", "\u00F8stergaard", "\u00D8STERGAARD", "\u03C3\u03BF\u03C6\u03AF\u03B1",
    "\u03A3\u039F\u03A6\u038A\u0391", "\u03BF\u03B4\u03BF\u03C2", "\u0438\u0432\u0430\u043D",
    "\u0418\u0412\u0410\u041D \u041F", "$19.99", "19.99", "-19.99", "1230", "5521", "quarterly \u00FCber",
    "\u00FCber fee", "kelvin", "i\u0307stanbul", "adjustment", "ltd memo", "apss", "1230 \u0438\u0432\u0430\u043D",
    "harbor lights", "rent march", "sales revenue", "paycheck #20", "ann lee"};

}  // namespace

// Stopped at several shares held (none, the first steps, a third, most),
// every order both ways with each search of the table, at the start,
// middle and end of the matches, is the pass's page.
TEST(RegisterKeyStops, APartlyHeldAccountsSearchesInAnyScriptAreThePasses) {
    const test::RegisterKeysLimitsFor limits({40, 7, 0});
    for (const int stop : {0, 1, 4, 9}) {
        test::RegisterBooks b;
        test::shuffled_books(b, 11);
        test::edge_entries(b);
        script_search_entries(b);
        const std::string at = std::to_string(stop) + " steps";
        test::stop_keeping_at(b, b.checking, stop, at);
        test::expect_pages_equal_the_pass(b, b.bank_a, at, kScriptSearches);
        EXPECT_EQ(test::kept_through(b, b.checking), -1) << at;
    }
}

// Stopped after three steps, each kind of write, then each needle's pages
// (in several orders, at the start, past it and whole): the pass's.
TEST(RegisterKeyStops, PagesAfterEveryKindOfWriteAtAStopAreThePasses) {
    const test::RegisterKeysLimitsFor limits({40, 7, 0});
    const std::vector<std::string> needles = {"\u00FCnal", "\u00DCNAL", "$19.99", "19.99", "-19.99", "1230",
                                              "quarterly \u00FCber", "no such text", ""};
    const auto pages_are_the_pass = [&](test::RegisterBooks& b, const std::string& at) {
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
                    ASSERT_TRUE(keyed) << format_app_error(keyed.error());
                    const auto pass = banking::list_bank_register_matching_by_pass(b.db(), b.bank_a, q, limit, offset);
                    ASSERT_TRUE(pass) << format_app_error(pass.error());
                    ASSERT_EQ(json::write(*keyed), json::write(*pass));
                }
    };
    // The newest register entry with a payee that is not voided.
    const auto newest_payee = [](test::RegisterBooks& b) {
        return b.scalar_int("SELECT MAX(journal_entry_id) FROM bank_register_details WHERE payee <> '' AND "
                            "journal_entry_id NOT IN (SELECT reverses_entry_id FROM journal_entries WHERE "
                            "reverses_entry_id IS NOT NULL)");
    };
    using Write = std::function<void(test::RegisterBooks&)>;
    const std::vector<std::pair<std::string, Write>> writes = {
        {"a posting",
         [](test::RegisterBooks& b) {
             auto e = b.entry("check", 19.99, b.rent, "2024-03-02");
             e.payee = "\u00DCNAL posted";
             e.memo = "Quarterly \u00FCber late";
             b.create(e);
         }},
        {"a void",
         [](test::RegisterBooks& b) {
             models::VoidCheck v;
             v.kind = "register";
             v.id = b.scalar_int("SELECT MAX(journal_entry_id) FROM bank_register_details WHERE payee LIKE '%nal%'");
             v.void_date = "2024-03-20";
             auto r = banking::apply_check_void(b.db(), v);
             ASSERT_TRUE(r) << format_app_error(r.error());
         }},
        {"a payee renamed",
         [&](test::RegisterBooks& b) {
             b.exec("UPDATE bank_register_details SET payee = 'Mixed CASE renamed' WHERE journal_entry_id = " +
                    std::to_string(newest_payee(b)));
         }},
        {"an amount changed",
         [](test::RegisterBooks& b) {
             b.exec("UPDATE journal_entry_lines SET credit_amount = 19.99, debit_amount = 0 WHERE account_id = " +
                    std::to_string(b.checking) + " AND journal_entry_id = (SELECT MAX(journal_entry_id) FROM "
                    "journal_entry_lines WHERE account_id = " + std::to_string(b.checking) +
                    " AND credit_amount > 0 AND credit_amount <> 19.99)");
         }},
        {"a delete",
         [&](test::RegisterBooks& b) {
             // Its lines and details go with it.
             b.exec("DELETE FROM journal_entries WHERE id = " + std::to_string(newest_payee(b)));
         }},
        {"an import",
         [](test::RegisterBooks& b) {
             b.exec("BEGIN");
             for (int i = 0; i < 3; ++i) {
                 auto e = b.entry(i == 1 ? "deposit" : "check", i == 2 ? 1230.0 : 19.99, b.rent, "2024-02-03");
                 e.payee = i == 0 ? "\u00FCnal imported" : "MIXED case imported";
                 b.create(e);
             }
             b.exec("COMMIT");
         }},
        {"a write from another connection",
         [&](test::RegisterBooks& b) {
             std::string path;
             {
                 auto g = db::lock_connection(b.db());
                 path = g->filename().value_or("");
             }
             ASSERT_FALSE(path.empty());
             auto other = db::open_configured_connection(path);
             ASSERT_TRUE(other);
             ASSERT_TRUE((*other)->execute("UPDATE bank_register_details SET memo = 'quarterly \u00FCber, by another' "
                                           "WHERE journal_entry_id = ?1",
                                           newest_payee(b)));
         }},
    };
    for (const auto& [what, write] : writes) {
        test::RegisterBooks b;
        test::shuffled_books(b, 23);
        test::edge_entries(b);
        script_search_entries(b);
        test::stop_keeping_at(b, b.checking, 3, what);
        write(b);
        ASSERT_GT(test::kept_through(b, b.checking), 0) << what;
        pages_are_the_pass(b, "after " + what);
        EXPECT_EQ(test::kept_through(b, b.checking), -1) << what;
    }
}
