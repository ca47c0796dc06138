// A searched page asked while the account's lines are still being kept
// (the keeping stopped at a step) waits for them and is the one pass's,
// line for line, for payees in other scripts (their capitals and small
// letters), amounts with and without a dollar sign or a minus, check
// numbers and memos.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/banking/register_query.hpp"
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
TEST(RegisterKeySearchScripts, APartlyHeldAccountsSearchesInAnyScriptAreThePasses) {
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
