// A search while the account's lines are still being kept reads only the
// entries SQLite finds may match among those not yet kept: the pages are
// still the one pass's, line for line, for payees in other scripts (their
// capitals and small letters), amounts with and without a dollar sign or a
// minus, check numbers and memos; and the test SQLite runs on each text
// never leaves out a text whose lowering holds the piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_unheld_search.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_books.hpp"
#include "support/register_key_checks.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"
#include "util/unicode_lower.hpp"

using namespace qv;

namespace {

// Register entries whose payees, memos, amounts and check numbers the
// searches below look for, spread over the days of the random books.
void unheld_search_entries(test::RegisterBooks& b) {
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

const std::vector<std::string> kUnheldSearches = {
    "\u00FCnal", "\u00DCNAL", "\u00F8stergaard", "\u00D8STERGAARD", "\u03C3\u03BF\u03C6\u03AF\u03B1",
    "\u03A3\u039F\u03A6\u038A\u0391", "\u03BF\u03B4\u03BF\u03C2", "\u0438\u0432\u0430\u043D",
    "\u0418\u0412\u0410\u041D \u041F", "$19.99", "19.99", "-19.99", "1230", "5521", "quarterly \u00FCber",
    "\u00FCber fee", "kelvin", "i\u0307stanbul", "adjustment", "ltd memo", "apss", "1230 \u0438\u0432\u0430\u043D",
    "harbor lights", "rent march", "sales revenue", "paycheck #20", "ann lee"};

}  // namespace

// The test on each text: a text holds the piece as its lowering does, in
// any script; a text the piece is not in is left out, and one with a capital
// sigma (lowered by its neighbours) is kept.
TEST(RegisterUnheldSearch, ATextMayHoldThePieceAsItsLoweringDoes) {
    struct Case {
        const char* text;
        const char* piece;
        bool may;
    };
    const Case cases[] = {
        {"ACME Supply", "acme", true},
        {"Bench entry", "1230", false},
        {"Check #1230 \u2014 Vendor 5", "1230", true},
        {"\u00DCnal Y\u0131lmaz", "\u00FCnal", true},
        {"\u00DCnal", "unal", false},
        {"\u00D8STERGAARD", "\u00F8ster", true},
        {"\u0418\u0412\u0410\u041D", "\u0438\u0432\u0430\u043D", true},
        {"Ivan", "\u0438\u0432\u0430\u043D", false},
        {"\u212Aelvin", "kelvin", true},            // the Kelvin sign lowers to an ASCII k
        {"\u0130stanbul", "i\u0307stanbul", true},  // a dotted capital I lowers to i and a dot
        {"\u0130stanbul", "istanbul", false},
        {"\u039F\u0394\u039F\u03A3", "anything", true},  // a capital sigma: kept whatever the piece
        {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(banking::register_text_lowered_may_hold(c.text, c.piece), c.may) << c.text << " / " << c.piece;
    // A text searched whole may be where a match starts: it holds the
    // needle, or ends with the needle up to one of its spaces (the next
    // texts hold the rest).
    const Case starts[] = {
        {"Vendor 15", "vendor 1", true},
        {"Vendor 5", "vendor 1", false},
        {"Check #12 \u2014 Vendor 5", "vendor 1", false},
        {"Acme VENDOR", "vendor 1", true},
        {"Acme vendor 9", "vendor 9 march", true},
        {"Spring gala", "gala hall", true},
        {"Spring gal", "gala hall", false},
        {"\u00DCNAL", "\u00FCnal y", true},
        {"\u039F\u0394\u039F\u03A3", "x y", true},
    };
    for (const auto& c : starts)
        EXPECT_EQ(banking::register_part_may_match(c.text, c.piece), c.may) << c.text << " / " << c.piece;
    EXPECT_EQ(banking::register_unheld_piece("vendor 1"), "vendor");
    EXPECT_EQ(banking::register_unheld_piece("a bb ccc dd"), "ccc");
    EXPECT_EQ(banking::register_unheld_piece("$19.99"), "$19.99");
}

// A text is lowered for the search as the full mapping lowers it, whether
// it is ASCII, ASCII with general punctuation (lowered without the trip
// through UTF-16), or anything else; a capital sigma may hold anything.
TEST(RegisterUnheldSearch, ATextIsLoweredAsTheFullMappingLowersIt) {
    const std::string texts[] = {
        "Check #1230 \u2014 Vendor 5",                 // an em dash
        "\u201CQuoted\u201D \u2026 ACME\u2019s",      // quotes and an ellipsis
        "\u2000\u200B\u2028\u202F\u2066\u206F END",  // spaces, controls, the block's last
        "Super\u2070script",                          // the next block: the long way
        "Cut \xE2\x80",                                // a sequence cut short at the end
        "Cut \xE2\x80 middle",                         // and before a space
        "Odd \xE2\x80\x41 byte",                        // a third byte that continues nothing
        "Over \xE2\x81\xB0 edge",                       // past the block inside its second byte's range
        "\u00DCnal \u2014 Y\u0131lmaz",                 // a letter besides the punctuation
        "\u212Aelvin \u2013 Sign",
        "\xE2\x82\xAC 19.99",                           // the euro sign (U+20AC)
        "PLAIN ascii",
        "",
    };
    for (const auto& text : texts) {
        std::string lowered = "left over";
        ASSERT_TRUE(banking::register_text_lowered_alone(text, lowered)) << text;
        EXPECT_EQ(lowered, util::unicode_lower(text)) << text;
    }
    std::string lowered;
    EXPECT_FALSE(banking::register_text_lowered_alone("\u2014 \u039F\u0394\u039F\u03A3", lowered));
}

// At several shares held (the first steps, a third, most), every order both
// ways with each search of the table, at the start, middle and end of the
// matches, is the pass's page; and the account was being held in steps.
TEST(RegisterUnheldSearch, APartlyHeldAccountsSearchesInAnyScriptAreThePasses) {
    const test::RegisterKeysLimitsFor limits({40, 7, 0});
    test::RegisterBooks b;
    test::shuffled_books(b, 11);
    test::edge_entries(b);
    unheld_search_entries(b);
    auto g = db::lock_connection(b.db());
    const auto held_through = [&] {
        return b.scalar_int("SELECT COALESCE(held_through, -1) FROM qv_perf_regkeys_accounts WHERE account_id = " +
                            std::to_string(b.checking));
    };
    // Asked for once: held in steps from none.
    models::RegisterQuery first;
    first.search = "\u00FCnal";
    ASSERT_TRUE(banking::list_bank_register_matching(b.db(), b.bank_a, first, 5, 0));
    ASSERT_EQ(held_through(), 0);
    int done = 0;
    for (const int stop : {1, 4, 9}) {
        while (done < stop) {
            ASSERT_TRUE(banking::step_register_keys(g.conn())) << done;
            ++done;
        }
        const std::string at = std::to_string(done) + " steps";
        ASSERT_GT(held_through(), 0) << at;
        // The keys answer these pages (not the long way).
        for (const auto& search : kUnheldSearches) {
            models::RegisterQuery q;
            q.search = search;
            const auto page = banking::register_page_from_keys(g.conn(), b.bank_a, b.checking, q, 5, 0);
            ASSERT_TRUE(page) << format_app_error(page.error());
            EXPECT_TRUE(page->has_value()) << at << ", " << search;
        }
        test::expect_pages_equal_the_pass(b, b.bank_a, at, kUnheldSearches);
    }
    EXPECT_GT(held_through(), 0);
}

// The unheld lines that may be on a page in an amount order are every line
// whose key is as good as the want-th best of them all (each one tied with
// it too), however many come before it in the walk; a draft's line, however
// large, is neither among them nor pushes one out; fewer lines than the
// page give none (the caller reads them all); and only the entries after
// the one held through count.
TEST(RegisterUnheldSearch, AnAmountOrdersUnheldLinesAreThoseAsGoodAsTheEdge) {
    test::RegisterBooks b;
    const double payments[] = {5, 9, 9, 1, 9, 3, 7, 9, 2.5, 7};
    const double deposits[] = {4, 8, 4, 0.01};
    std::vector<std::int64_t> entries;
    for (std::size_t i = 0; i < std::size(payments); ++i)
        entries.push_back(b.create(b.entry("check", payments[i], b.rent, test::kShuffledDays[i % 6])));
    for (std::size_t i = 0; i < std::size(deposits); ++i)
        entries.push_back(b.create(b.entry("deposit", deposits[i], b.sales, test::kShuffledDays[(i + 2) % 6])));
    const std::int64_t draft = b.create(b.entry("check", 500, b.rent));
    b.exec("UPDATE journal_entries SET is_posted = 0 WHERE id = " + std::to_string(draft));
    auto g = db::lock_connection(b.db());
    // The lines a sort of them all gives: those as good as the want-th.
    const auto expected = [&](std::int64_t after, bool payment, bool asc, std::int64_t want) {
        const std::string key = payment ? "COALESCE(l.credit_amount, 0)" : "COALESCE(l.debit_amount, 0)";
        const std::string lines = " FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                                  "WHERE e.is_posted = 1 AND l.account_id = " + std::to_string(b.checking) +
                                  " AND l.journal_entry_id > " + std::to_string(after);
        auto edge = g->query_row("SELECT " + key + lines + " ORDER BY 1 " + (asc ? "ASC" : "DESC") + " LIMIT 1 OFFSET " +
                                     std::to_string(want - 1),
                                 [](db::Stmt& s) { return s.get_double(0); });
        EXPECT_TRUE(edge);
        auto ids = g->query_all("SELECT l.id" + lines + " AND " + key + (asc ? " <= " : " >= ") +
                                    std::to_string(*edge) + " ORDER BY l.id",
                                [](db::Stmt& s) { return s.get_int64(0); });
        EXPECT_TRUE(ids);
        return *ids;
    };
    struct Case {
        std::int64_t after_entries;  // of `entries`, held
        bool payment, asc;
        std::int64_t want;
    };
    const Case cases[] = {
        {0, true, false, 1},   // the largest payment alone: four of 9
        {0, true, false, 4},   // the edge at the last 9
        {0, true, false, 5},   // past the 9s: both 7s
        {0, true, true, 2},    // a deposit pays 0: every deposit ties
        {0, false, false, 2},  // the deposits 8 and 4, 4
        {0, false, true, 3},   // the checks take in 0
        {0, true, false, 14},  // every posted line
        {3, true, false, 2},   // held through the third entry: two of the four 9s are held
        {6, false, true, 1},
    };
    for (const auto& c : cases) {
        const std::int64_t after = c.after_entries ? entries[c.after_entries - 1] : 0;
        const std::string at = std::to_string(c.after_entries) + (c.payment ? " payment " : " deposit ") +
                               (c.asc ? "asc " : "desc ") + std::to_string(c.want);
        auto top = banking::register_unheld_amount_top(g.conn(), b.checking, after, c.payment, c.asc, c.want);
        ASSERT_TRUE(top) << format_app_error(top.error());
        ASSERT_TRUE(top->has_value()) << at;
        std::vector<std::int64_t> got;
        for (const auto& l : **top) {
            got.push_back(l.line_id);
            EXPECT_NE(l.entry_id, draft) << at;
            EXPECT_FALSE(l.date.empty()) << at;
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected(after, c.payment, c.asc, c.want)) << at;
    }
    // More than the posted lines: none, the caller reads every one.
    auto more = banking::register_unheld_amount_top(g.conn(), b.checking, 0, true, false, 15);
    ASSERT_TRUE(more);
    EXPECT_FALSE(more->has_value());
}
