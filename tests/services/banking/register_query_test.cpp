// The register's search, date range, kinds of line and column orders, read
// on the program's side: each answer is the part of the whole register it
// names, with the whole register's running balances, in the asked order,
// paged after filtering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "db/register_keys.hpp"
#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_rows.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_key_checks.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;
using qv::test::refusal_text;

namespace {

using RegisterLines = std::vector<models::BankRegisterLine>;

// Sixty entries over three months: checks, withdrawals and deposits to
// seven payees, one check of 1,250.00 to "Harbor Lights", one queued to print.
void query_books(RegisterBooks& b) {
    // The type cycles with i % 3, so the sixty entries are twenty checks, twenty withdrawals and
    // twenty deposits. Other tests rely on this split when they count lines.
    static const char* kTypes[] = {"check", "withdrawal", "deposit"};
    for (int i = 0; i < 60; ++i) {
        char day[16];
        // The day is taken modulo 28, so February always gets a real date, and no two of the sixty
        // share one. For i = 10 this gives 2024-02-23, with a withdrawal of 42.50 to "Payee 3".
        std::snprintf(day, sizeof day, "2024-%02d-%02d", 1 + (i / 7) % 3, 1 + (i * 5) % 28);
        auto e = b.entry(kTypes[i % 3], 10.0 + i * 3.25, b.rent, day);
        // Seven payees keep the number to one digit, so a search for "payee 3" can't also find a
        // "Payee 30".
        e.payee = "Payee " + std::to_string(i % 7);
        // Checks alone carry a number, 1000 to 1057 in steps of three.
        if (i % 3 == 0) e.reference = std::to_string(1000 + i);
        b.create(e);
    }
    // At 1,250.00 this is far above the loop's highest amount, 201.75 at i = 59, so an amount
    // search finds it alone and it leads the order by payment. It shares its date with the deposit
    // of i = 53, the one day in these books with two entries.
    auto big = b.entry("check", 1250.0, b.rent, "2024-02-14");
    big.payee = "Harbor Lights";
    big.memo = "Spring gala hall";
    // No other entry sets this, so the "to_print" view has exactly one line to find.
    big.to_print = true;
    b.create(big);
}

// A query of the given view, dates and search, in the register's order.
models::RegisterQuery rq(std::string show, std::string from = "", std::string to = "", std::string search = "") {
    // Sort and direction stay at the model's defaults. An empty date leaves that end of the range
    // open, and an empty search filters nothing.
    models::RegisterQuery q;
    q.show = std::move(show);
    q.from = std::move(from);
    q.to = std::move(to);
    q.search = std::move(search);
    return q;
}

// All lines in the given column order.
models::RegisterQuery rq_sorted(std::string sort, std::string dir) {
    models::RegisterQuery q;
    q.sort = std::move(sort);
    q.dir = std::move(dir);
    return q;
}

// A limit of 0 asks for every line. A refusal fails the test with its error text and gives back no
// lines, so the caller's own checks still run instead of reading a missing result.
RegisterLines query_run(RegisterBooks& b, models::RegisterQuery q, std::int64_t limit = 0, std::int64_t offset = 0) {
    auto r = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
    EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
    return r ? *r : RegisterLines{};
}

// Each entry in these books puts one line on the bank account, so the entry ids are enough to
// compare both which lines came back and their order.
std::vector<std::int64_t> query_ids(const RegisterLines& lines) {
    std::vector<std::int64_t> out;
    for (const auto& l : lines) out.push_back(l.journal_entry_id);
    return out;
}

}  // namespace

// The whole register is read once, before any table is dropped, and serves as the reference for
// both rounds. Each case filters it again with plain comparisons written here, so the query's own
// filter is never checked against itself.
TEST(RegisterQuery, FiltersAreTheWholeRegistersLinesWithItsBalances) {
    RegisterBooks b;
    query_books(b);
    auto whole = banking::list_bank_register(b.db(), b.bank_a, 0);
    ASSERT_TRUE(whole);
    // Sixty from the loop and the one large check.
    ASSERT_EQ(whole->size(), 61u);

    struct Case {
        const char* what;
        models::RegisterQuery q;
    };
    // Both ends, a start alone and an end alone are each tried. March needs no end date because
    // the books stop in that month. The two searches also carry spaces, other letter case, a
    // dollar sign and a comma, which must not change what is found.
    const Case cases[] = {
        {"February only", rq("all", "2024-02-01", "2024-02-29")},
        {"from a day on", rq("all", "2024-03-10")},
        {"up to a day", rq("all", "", "2024-01-15")},
        {"payments in March", rq("payments", "2024-03-01")},
        {"deposits", rq("deposits")},
        {"checks", rq("checks")},
        {"to print", rq("to_print")},
        {"written in the register", rq("written")},
        {"a payee, any case", rq("all", "", "", "  payee 3 ")},
        {"an amount typed with $ and commas", rq("all", "", "", "$1,250.00")},
    };
    // Through the day totals, then with them gone (read from the lines).
    for (const bool totals : {true, false})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (totals ? ", by the day totals" : ", from the lines"));
        // Runs on the first case of the second round only, since a second DROP of the same table
        // would be an error. The cases after it then run without the table too.
        if (!totals && &c == &cases[0]) b.exec("DROP TABLE qv_perf_ledger_month_totals");
        const auto got = query_run(b, c.q);
        // What the whole register shows for the same query, line by line.
        RegisterLines expected;
        // Walking the whole register in its own order gives the expected lines in that order as
        // well, so nothing needs sorting here.
        for (const auto& l : *whole) {
            // ISO dates compare correctly as plain strings. A line dated on either bound is kept.
            if (!c.q.from.empty() && l.date < c.q.from) continue;
            if (!c.q.to.empty() && l.date > c.q.to) continue;
            // A line without an entry type is treated as neither a check nor a withdrawal.
            const std::string type = l.entry_type.value_or("");
            if (c.q.show == "payments" && !(l.payment > 0)) continue;
            if (c.q.show == "deposits" && !(l.deposit > 0)) continue;
            if (c.q.show == "checks" && type != "check") continue;
            if (c.q.show == "to_print" && !l.to_print) continue;
            if (c.q.show == "written" && type != "check" && type != "withdrawal") continue;
            // The searches are told apart by their exact text, so a new search case needs its own
            // condition here, or the expected lines will be the unfiltered ones.
            if (c.q.search == "  payee 3 " && l.payee != "Payee 3") continue;
            if (c.q.search == "$1,250.00" && l.payment != 1250.0) continue;
            expected.push_back(l);
        }
        // A case that matches nothing would compare two empty lists and prove nothing.
        ASSERT_FALSE(expected.empty());
        // Stopping here on a mismatch also keeps the loop below in bounds, since equal id lists
        // mean equal lengths.
        ASSERT_EQ(query_ids(got), query_ids(expected));
        // Balances must be those the line has in the whole register. A balance added up over the
        // filtered lines alone would differ as soon as an earlier line was left out.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].balance, expected[i].balance) << i;
    }
}

TEST(RegisterQuery, PagesComeAfterTheFilterAndColumnOrdersAreStable) {
    RegisterBooks b;
    query_books(b);
    const models::RegisterQuery payments = rq("payments");
    const auto all = query_run(b, payments);
    // Twenty checks, twenty withdrawals and the large check.
    ASSERT_EQ(all.size(), 41u);
    const auto second = query_run(b, payments, 10, 10);
    ASSERT_EQ(second.size(), 10u);
    // Offset 10 counts filtered lines, so the second page is the lines at 10 to 19 of the full
    // answer. Paging before the filter would give a shorter page or other lines.
    EXPECT_EQ(query_ids(second), query_ids(RegisterLines(all.begin() + 10, all.begin() + 20)));
    // With 41 lines, offset 40 leaves one. Offset 41 is just past the end and gives an empty page,
    // not an error.
    EXPECT_EQ(query_run(b, payments, 10, 40).size(), 1u);
    EXPECT_TRUE(query_run(b, payments, 10, 41).empty());

    // Oldest first is the register reversed.
    auto oldest = query_run(b, rq_sorted("date", "asc"));
    // The start date lies before every entry, so the range keeps all 61 lines, newest first.
    auto newest = query_run(b, rq("all", "2000-01-01"), 0);
    std::reverse(newest.begin(), newest.end());
    EXPECT_EQ(query_ids(oldest), query_ids(newest));

    // By payee: names in order, and within one payee the register's order.
    const auto by_payee = query_run(b, rq_sorted("payee", "asc"));
    ASSERT_EQ(by_payee.size(), 61u);
    // "H" sorts before the "P" of every other payee.
    EXPECT_EQ(by_payee.front().payee, "Harbor Lights");
    for (std::size_t i = 1; i < by_payee.size(); ++i) {
        // Reading through the optional is fine because every entry in these books has a payee.
        ASSERT_LE(*by_payee[i - 1].payee, *by_payee[i].payee);
        if (by_payee[i - 1].payee == by_payee[i].payee) {
            // Newest date first, then the higher entry id on the same day: the register's own
            // order, kept even though the column is sorted ascending.
            EXPECT_TRUE(by_payee[i - 1].date > by_payee[i].date ||
                        (by_payee[i - 1].date == by_payee[i].date &&
                         by_payee[i - 1].journal_entry_id > by_payee[i].journal_entry_id));
        }
    }
    // By payment, largest first, a page at a time.
    const auto top = query_run(b, rq_sorted("payment", "desc"), 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].payment, 1250.0);
    // The runners-up are the withdrawal of i = 58 at 198.50 and the check of i = 57 at 195.25. The
    // 201.75 of i = 59 is a deposit and has no place here.
    EXPECT_GE(top[1].payment, top[2].payment);
}

// The refusals compare the full message, so rewording one means changing it here too. No entries
// are needed: a bad query is refused even on an empty register.
TEST(RegisterQuery, UnknownWordsAndDatesAreRefused) {
    RegisterBooks b;
    struct Case {
        models::RegisterQuery q;
        const char* text;
    };
    // The bad dates cover both ends of the range and both faults: 2024-02-30 has the right form
    // but no such day exists, and 02/01/2024 is a day in the wrong form.
    const Case cases[] = {
        {rq("voided"), "Validation error: Unknown register view: voided"},
        {rq_sorted("balance", "desc"), "Validation error: Unknown register column: balance"},
        {rq_sorted("date", "up"), "Validation error: Sort direction must be asc or desc, not up"},
        {rq("all", "2024-02-30"), "Validation error: Register dates must be real dates as YYYY-MM-DD, not 2024-02-30"},
        {rq("all", "", "02/01/2024"), "Validation error: Register dates must be real dates as YYYY-MM-DD, not 02/01/2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal_text(banking::list_bank_register_matching(b.db(), b.bank_a, c.q, 0, 0)), c.text);
    // Here the query is good and the account is not, so the refusal must be about the account.
    EXPECT_EQ(refusal_text(banking::list_bank_register_matching(b.db(), 999, rq("deposits"), 0, 0)),
              "Not found: bank account 999 not found");
}

TEST(RegisterQuery, SearchFindsTextAndAmountsAsTyped) {
    // Builds a line in memory and lets each case set just the fields it is about, so the matching
    // rule is tested without a database.
    auto line = [](auto set) {
        models::BankRegisterLine l;
        l.source_type = "bank_register";
        l.document_kind = "register";
        set(l);
        return l;
    };
    struct Case {
        const char* search;
        models::BankRegisterLine line;
        bool shown;
    };
    // An amount matches to the cent: 1042 finds 1042.004 but not 1042.01, and "-5" does not find a
    // payment of 5. The same typed text is also looked for in the words, as in the memo with
    // "1,042". The description is searched even when the line has a memo, and a search of blanks
    // shows every line.
    const Case cases[] = {
        {"1,042", line([](auto& l) { l.payment = 1042; }), true},
        {"$1,042.00", line([](auto& l) { l.deposit = 1042; }), true},
        {"1,042", line([](auto& l) { l.memo = "invoice 1,042 part"; }), true},
        {"1,042", line([](auto& l) { l.payment = 1042.01; }), false},
        {"1042", line([](auto& l) { l.payment = 1042.004; }), true},
        {"rent", line([](auto& l) { l.category = "6100 - Rent"; }), true},
        {"acme", line([](auto& l) { l.vendor_name = "ACME Inc"; }), true},
        {"café", line([](auto& l) { l.payee = "CAFÉ ROYAL"; }), true},
        {"lunch", line([](auto& l) { l.description = "Check 12 - lunch"; l.memo = "Team"; }), true},
        {"-5", line([](auto& l) { l.payment = 5; }), false},
        {"   ", line([](auto& l) { l.payment = 5; }), true},
    };
    for (const auto& c : cases) {
        models::RegisterQuery q;
        q.search = c.search;
        EXPECT_EQ(banking::register_line_shown(c.line, q), c.shown) << c.search;
    }
}

TEST(RegisterQuery, TheWholeRegisterOfAnEmptyOrUnknownAccount) {
    RegisterBooks b;
    auto empty = banking::bank_register_json(b.db(), b.bank_a);
    ASSERT_TRUE(empty);
    // An account without lines gives an empty JSON array, while an unknown account, at the end of
    // this test, is refused.
    EXPECT_EQ(*empty, "[]");
    auto one = b.entry("deposit", 12.5, b.sales, "2024-01-02");
    b.create(one);
    auto text = banking::bank_register_json(b.db(), b.bank_a);
    auto lines = banking::list_bank_register(b.db(), b.bank_a, 0);
    ASSERT_TRUE(text && lines);
    // The text must equal the written list byte for byte, so the two ways of producing the
    // register can't drift apart in fields, order or number format.
    EXPECT_EQ(*text, json::write(*lines));
    EXPECT_EQ(refusal_text(banking::bank_register_json(b.db(), 999)), "Not found: bank account 999 not found");
}

// The kept lines hold a line's search text as the parts beside its order
// keys; joined again as the kept table reads it, it is the line's whole
// search text, whatever is empty and whatever lowers as it does.
TEST(RegisterQuery, AKeptLinesSearchTextIsItsPartsJoined) {
    struct Case {
        const char* reference;
        const char* payee;
        const char* memo;
        const char* description;
        const char* category;
        const char* vendor;
        const char* customer;
    };
    // The Greek and Turkish texts are here because lowering can depend on surroundings or change
    // length: in Unicode a capital sigma has another small form at the end of a word, and "İ" can
    // lower to two code points. Lowering parts separately may then differ from lowering the joined
    // text.
    const Case cases[] = {
        {"1001", "Harbor Lights", "March RENT", "Rent", "Rent Expense", "Harbor LLC", ""},
        {"", "", "", "Opening balance", "Equity", "", ""},
        {"", "", "", "", "", "", ""},
        {"7", "", "Memo only", "", "", "", "Acme Supply"},
        {"", "ÉCOLE Ñandú", "ΟΔΟΣ", "ΣΟΦΙΑ", "Çà", "ΣΣ", "İstanbul"},
        {"Σ", "Σ", "Σ", "", "Σ", "", "Σ"},
    };
    RegisterBooks b;
    std::int64_t line = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.payee) + "|" + c.memo + "|" + c.description);
        banking::RegisterLineFields f;
        f.date = "2024-01-02";
        // An empty string in the table stands for an absent field. Description and category are
        // set even when empty.
        f.reference = *c.reference ? std::optional<std::string_view>(c.reference) : std::nullopt;
        f.payee = *c.payee ? std::optional<std::string_view>(c.payee) : std::nullopt;
        f.memo = *c.memo ? std::optional<std::string_view>(c.memo) : std::nullopt;
        f.description = c.description;
        f.category = c.category;
        f.vendor_name = *c.vendor ? std::optional<std::string_view>(c.vendor) : std::nullopt;
        f.customer_name = *c.customer ? std::optional<std::string_view>(c.customer) : std::nullopt;
        const auto k = banking::register_line_keys(f);
        // An empty search_whole means the parts suffice and must join to the full text. Otherwise
        // it holds the full text itself.
        if (k.search_whole.empty())
            EXPECT_EQ(banking::register_search_from_parts(k.search_reference, k.payee, k.memo, k.category,
                                                          k.search_rest),
                      k.search);
        else
            EXPECT_EQ(k.search_whole, k.search);
        const auto quoted = [](const std::string& s) { return "'" + s + "'"; };
        // One set of books serves all cases, so each row needs its own id for the read below to
        // pick it out.
        ++line;
        // The memo's and category's texts by their numbers.
        const auto word = [&](const std::string& text) {
            // Texts repeat between cases, such as the absent memo of the second and third. The
            // insert then leaves the stored word alone and the lookup returns its existing number.
            b.exec("INSERT OR IGNORE INTO qv_perf_regkeys_words (word) VALUES (" + quoted(text) + ")");
            return std::to_string(b.scalar_int("SELECT id FROM qv_perf_regkeys_words WHERE word = " + quoted(text)));
        };
        // Two columns are stored as NULL to say something: search_rest when it equals the memo,
        // and search_whole when there is none. The read below has to undo both. Amounts and kinds
        // are zero because only the texts matter here.
        b.exec("INSERT INTO qv_perf_regkeys_lines (account_id, day, entry_id, line_id, debit, credit, num_key, "
               "payee_key, search_reference, search_rest, search_whole, day_cents, day_rest, "
               "kinds, memo_word, category_word) VALUES (1, " + std::to_string(*db::register_day_number("2024-01-02")) + ", " + std::to_string(line) + ", " + std::to_string(line) + ", 0, 0, 0, " +
               quoted(k.payee) + ", " +
               quoted(k.search_reference) + ", NULLIF(" + quoted(k.search_rest) + ", " + quoted(k.memo) + "), NULLIF(" + quoted(k.search_whole) +
               ", ''), 0, 0, 0, " + word(k.memo) + ", " + word(k.category) + ")");
        EXPECT_EQ(b.scalar_text("SELECT " + test::kHeldSearchText + " FROM " + test::kHeldLinesWithTexts +
                                " WHERE line_id = " + std::to_string(line)),
                  k.search);
    }
}

// A search's piece tells apart, before any line is finished, the lines that
// can't match: a run of the needle between its spaces, and only for a needle
// of ASCII text that is no amount; a text that lowers otherwise than as
// ASCII (a Kelvin sign lowers to a "k") may always hold it.
TEST(RegisterQuery, ASearchsPieceLeavesOutOnlyLinesThatCanNotMatch) {
    // Of several runs the longest is taken, so "rent march" gives "march" and " ab  c " gives
    // "ab".
    const std::pair<const char*, std::optional<std::string>> pieces[] = {
        {"harbor", "harbor"}, {"rent march", "march"}, {"a bc", "bc"}, {" ab  c ", "ab"},
        {"1250", std::nullopt}, {"$19.99", std::nullopt}, {"école", std::nullopt}, {" ", std::nullopt}};
    for (const auto& [needle, piece] : pieces) EXPECT_EQ(banking::register_search_piece(needle), piece) << needle;
    // A non-ASCII character is not enough by itself to keep a text: the dash in "Check — Harb"
    // still allows a clear no. The Kelvin sign's literal is split before "ey" because a hex escape
    // would otherwise take the "e" as another digit.
    const std::tuple<const char*, const char*, bool> texts[] = {
        {"Harbor Lights", "harbor", true},    {"HARBOR", "harbor", true},        {"Harbo", "harbor", false},
        {"Check #12 \xE2\x80\x94 Harbor", "harbor", true}, {"Check \xE2\x80\x94 Harb", "harbor", false},
        {"\xE2\x84\xAA" "ey", "key", true},   {"\xC4\xB0", "i", true},          {"", "a", false}};
    for (const auto& [text, piece, may] : texts)
        EXPECT_EQ(banking::register_text_may_hold(text, piece), may) << text << " / " << piece;

    // Rows of texts drawn from a few, some holding the needles in one text,
    // across two, or only once finished (a split's category, a customer's
    // names joined): a row the piece leaves out never matches once finished.
    const std::vector<std::string> pool = {"",
                                           "Harbor Lights",
                                           "LIGHTS",
                                           "rent",
                                           "March",
                                           "Check #12 \xE2\x80\x94 Harbor (rent)",
                                           "Paycheck #7 \xE2\x80\x94 Ann Lee",
                                           "Deposit \xE2\x80\x94 Ann",
                                           "\xE2\x84\xAA" "ey Rent",
                                           "\xC3\x89" "cole"};
    const char* const types[] = {"bank_register", "bank_transaction", "payroll", "payment", "bill_payment",
                                 "vendor_payment", ""};
    const char* const needles[] = {"harbor", "harbor lights", "rent march", "lights harbor", "key",
                                   "split (", "accounts)", "ann lee", "#12", "lee", "cole"};
    // A fixed seed and plain remainders give the same rows on every run and platform, which the
    // library's distributions would not promise.
    std::mt19937 rng(7);
    // About a third of the fields are absent, and the pool's empty string makes others present but
    // empty. The views point into pool, which must stay unchanged while rows are in use.
    const auto pick = [&]() -> std::optional<std::string_view> {
        const std::string& t = pool[rng() % pool.size()];
        if (rng() % 3 == 0) return std::nullopt;
        return std::string_view(t);
    };
    int left_out = 0, matched = 0;
    for (int i = 0; i < 4000; ++i) {
        banking::RegisterPassRow row;
        row.date = "2024-01-02";
        row.credit = 5.0;
        const char* type = types[rng() % std::size(types)];
        // The empty type leaves the row without a source type.
        if (*type) row.source_type = type;
        row.description = pick();
        row.line_description = pick();
        row.vendor_name = pick();
        row.customer_company = pick();
        row.customer_first = pick();
        row.customer_last = pick();
        row.payee = pick();
        row.memo = pick();
        row.check_number = pick();
        row.bill_payment_reference = pick();
        row.payment_reference = pick();
        row.vendor_payment_check = pick();
        row.other_account = pick();
        // One or two lines on the bank and zero to two others, so rows with and without splits
        // both occur.
        row.lines_on_bank = 1 + static_cast<std::int64_t>(rng() % 2);
        row.other_lines = static_cast<std::int64_t>(rng() % 3);
        // Declared before the fields and in the same scope, so texts built while finishing the row
        // outlive any view of them.
        banking::RegisterFieldTexts finished;
        const banking::RegisterLineFields fields = banking::register_pass_fields(row, 0, finished);
        for (const char* needle : needles) {
            models::RegisterQuery q;
            q.search = needle;
            const auto piece = banking::register_search_piece(banking::register_search_needle(q));
            // Every needle in the list must yield a piece, so an amount or a non-ASCII needle
            // can't be added to it.
            ASSERT_TRUE(piece) << needle;
            banking::RegisterLineTest test(q);
            const bool shown = test.shown(fields);
            matched += shown ? 1 : 0;
            // The rule runs one way: a row that may hold the piece need not match, so nothing is
            // asserted about it. Matches are counted before this skip.
            if (banking::register_row_may_hold(row, *piece)) continue;
            ++left_out;
            EXPECT_FALSE(shown) << needle << " in row " << i;
        }
    }
    // Out of 44,000 pairs of row and needle, both outcomes must be common. A check that never left
    // a row out, or a search that never matched, would otherwise pass the loop unnoticed.
    EXPECT_GT(left_out, 1000);
    EXPECT_GT(matched, 1000);
}
