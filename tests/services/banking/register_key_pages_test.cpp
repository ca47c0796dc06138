// A searched or reordered page read from the register's kept keys is the page
// the one pass over the register gives (list_bank_register_matching_by_pass),
// line for line, field for field, balances and ties included: on random
// books of two bank accounts, in every order and direction, with searches
// and at the start, middle and end of the matches, first when the keys are
// built and then after rounds of random edits that each touch one thing the
// keys are made from (a payee, memo or check number typed again, an amount,
// a date moved back, a line added to or taken from an entry, a vendor's,
// customer's or account's new name, a void, new entries), and again once the
// ledger's totals are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_view.hpp"
#include "services/ledger/journal_entries.hpp"
#include "support/register_books.hpp"
#include "support/register_random_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;

namespace {

// Besides the common ones: short needles (no trigram: every held line is
// read), rare ones, one that matches nothing, and ones laden with quotes and
// the full-text query's words and marks, which must be read as text.
const std::vector<std::string> kEverySearch = {"",      "harbor", "1250", "$19.99", "split (", "ünïcode", "ann",
                                               "zzz no match", "h", "ar", "ü", "ün", "a\"b", "\"", "OR", "NEAR(",
                                               "*", "-x", "rent march", "lights\"", "2024"};
const std::vector<std::string> kSomeSearches = {"", "harbor", "$19.99", "split ("};

// Every order both ways with each of `searches` on `bank`, from the keys and
// by the pass.
void expect_pages_equal_the_pass(RegisterBooks& b, std::int64_t bank, const std::string& books,
                                 const std::vector<std::string>& searches = kSomeSearches) {
    const char* const sorts[] = {"date", "num", "payee", "memo", "category", "payment", "deposit"};
    std::size_t lines_seen = 0, pages = 0;
    const auto whole = banking::list_bank_register(b.db(), bank, 0);
    ASSERT_TRUE(whole);
    const std::size_t all_lines = whole->size();
    for (const char* sort : sorts)
    for (const char* dir : {"asc", "desc"})
    for (const std::string& search : searches) {
        auto q = qv::test::register_query(sort, dir, search);
        const auto all = banking::list_bank_register_matching_by_pass(b.db(), bank, q, 0, 0);
        ASSERT_TRUE(all) << format_app_error(all.error());
        const auto n = static_cast<std::int64_t>(all->size());
        // All of them now and then; the start, middle and end; past the end.
        std::vector<std::pair<std::int64_t, std::int64_t>> cuts = {
            {5, 0}, {7, n / 2}, {5, std::max<std::int64_t>(n - 3, 0)}, {4, n + 2}};
        if (++pages % 3 == 0) cuts.emplace_back(0, 0);
        for (const auto& [limit, offset] : cuts) {
            SCOPED_TRACE(books + ", bank " + std::to_string(bank) + ", sort " + sort + " " + dir + ", search '" +
                         search + "', limit " + std::to_string(limit) + " offset " + std::to_string(offset));
            const auto keyed = banking::list_bank_register_matching(b.db(), bank, q, limit, offset);
            ASSERT_TRUE(keyed) << format_app_error(keyed.error());
            const auto passed = banking::list_bank_register_matching_by_pass(b.db(), bank, q, limit, offset);
            ASSERT_TRUE(passed) << format_app_error(passed.error());
            ASSERT_EQ(json::write(*keyed), json::write(*passed));
            lines_seen += keyed->size();
        }
    }
    EXPECT_GT(lines_seen, 2 * all_lines) << books;
}

// The held lines' full-text rows are in step with the held lines: one for
// each, none besides, and each of `needles` (lowered) finds exactly the held
// lines whose text holds it, as does every line's own text.
void expect_text_index_in_step(RegisterBooks& b, const std::string& books,
                               const std::vector<std::string>& needles = {"harbor", "typed again", "renamed harbor",
                                                                          "(moved)", "rent march", "acme supply"}) {
    SCOPED_TRACE(books);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_text_docsize"),
              b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines"));
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_text_docsize WHERE id NOT IN (SELECT line_id FROM "
                           "qv_perf_regkeys_lines)"),
              0);
    b.exec("INSERT INTO qv_perf_regkeys_text (qv_perf_regkeys_text, rank) VALUES ('integrity-check', 0)");
    for (const auto& needle : needles) {
        SCOPED_TRACE(needle);
        const std::string quoted = "'\"" + needle + "\"'";
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_text WHERE qv_perf_regkeys_text MATCH " + quoted),
                  b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE instr(search_text, '" + needle +
                               "') > 0"));
    }
    // Every held line of three characters or more by its own whole text.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines l WHERE length(search_text) >= 3 AND NOT "
                           "EXISTS (SELECT 1 FROM qv_perf_regkeys_text t WHERE t.qv_perf_regkeys_text MATCH '\"' || "
                           "replace(l.search_text, '\"', '\"\"') || '\"' AND t.rowid = l.line_id)"),
              0);
}

// Each held line's day sums are its day's lines through it, as they are now.
void expect_day_sums_in_step(RegisterBooks& b, const std::string& books) {
    SCOPED_TRACE(books);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM (SELECT day_cents, day_rest, SUM(CAST(ROUND((debit - credit) * 100) "
                           "AS INTEGER)) OVER w AS cents, SUM(debit - credit) OVER w AS amount FROM "
                           "qv_perf_regkeys_lines WINDOW w AS (PARTITION BY account_id, entry_date ORDER BY entry_id, "
                           "line_id ROWS UNBOUNDED PRECEDING)) WHERE day_cents <> cents OR abs(day_cents / 100.0 + "
                           "day_rest - amount) > 1e-9"),
              0);
}

// One random edit of the books, of a kind picked by `kind`.
void random_edit(RegisterBooks& b, std::mt19937& rng, int kind, int round) {
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    const auto some = [&](const std::string& sql) {
        return b.scalar_int("SELECT COALESCE((" + sql + " ORDER BY id LIMIT 1 OFFSET " + std::to_string(pick(30)) +
                            "), (" + sql + " ORDER BY id LIMIT 1), 0)");
    };
    const std::string checking = std::to_string(b.checking);
    const std::string register_entry = "SELECT journal_entry_id AS id FROM bank_register_details";
    const std::string standing = register_entry + " d WHERE NOT EXISTS (SELECT 1 FROM journal_entries r WHERE "
                                                  "r.reverses_entry_id = d.journal_entry_id)";
    const std::string bank_line = "SELECT id FROM journal_entry_lines WHERE account_id = " + checking;
    switch (kind) {
    case 0:
        b.exec("UPDATE bank_register_details SET payee = 'Typed Again " + std::to_string(pick(3)) +
               "' WHERE journal_entry_id = " + std::to_string(some(register_entry)));
        break;
    case 1:
        b.exec("UPDATE bank_register_details SET memo = 'harbor memo', check_number = '" +
               std::to_string(900 + pick(50)) + "' WHERE journal_entry_id = " + std::to_string(some(register_entry)));
        break;
    case 2:
        // The ledger's totals move with the line (their triggers).
        b.exec("UPDATE journal_entry_lines SET credit_amount = 19.99, debit_amount = 0 WHERE id = " +
               std::to_string(some(bank_line)));
        break;
    case 3:
        b.exec("UPDATE journal_entries SET entry_date = '" + std::string(qv::test::kShuffledDays[pick(6)]) +
               "' WHERE id = (SELECT journal_entry_id FROM journal_entry_lines WHERE id = " +
               std::to_string(some(bank_line)) + ")");
        break;
    case 4: {
        // A line more on an entry of the account, then one of another entry's other lines gone.
        const auto entry = b.scalar_int("SELECT journal_entry_id FROM journal_entry_lines WHERE id = " +
                                        std::to_string(some(bank_line)));
        b.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
               "line_order) VALUES (" + std::to_string(entry) + ", " + std::to_string(b.wages) + ", 4000, 0, 9)");
        b.exec("DELETE FROM journal_entry_lines WHERE id = " +
               std::to_string(some("SELECT id FROM journal_entry_lines WHERE account_id <> " + checking +
                                   " AND journal_entry_id IN (SELECT journal_entry_id FROM journal_entry_lines WHERE "
                                   "account_id = " + checking + ")")));
        break;
    }
    case 5:
        b.exec("UPDATE vendors SET company_name = 'Renamed Harbor " + std::to_string(round) + "'");
        b.exec("UPDATE customers SET first_name = 'Annie', company_name = NULL WHERE last_name = 'Lee'");
        break;
    case 6:
        b.exec("UPDATE accounts SET name = name || ' (moved)' WHERE id = " + std::to_string(b.rent));
        break;
    case 7: {
        auto voided = ledger::post_manual_reversal(b.db(), some(standing), "2024-03-15", std::nullopt);
        EXPECT_TRUE(voided) << format_app_error(voided.error());
        break;
    }
    default: {
        // New entries on both accounts, one dated before most of the history.
        auto e = b.entry("check", 1250.0, b.rent, pick(2) ? "2024-01-05" : "2024-03-15");
        e.payee = "Harbor Lights";
        e.reference = std::to_string(5000 + round * 10 + pick(10));
        b.create(e);
        auto t = b.entry("transfer", 19.99, std::nullopt, "2024-02-03");
        t.transfer_to_bank_account_id = b.bank_b;
        t.memo = "rent March";
        b.create(t);
        auto d = b.entry("deposit", 5.0, b.sales, "2024-02-29");
        d.bank_account_id = b.bank_b;
        d.payee = "ACME supply co";
        b.create(d);
        break;
    }
    }
}

}  // namespace

TEST(RegisterKeyPages, EveryPageIsThePassesPageAsTheBooksChange) {
    for (const std::uint32_t seed : {11u, 54u}) {
        RegisterBooks b;
        qv::test::shuffled_books(b, seed);
        qv::test::edge_entries(b);
        const std::string books = "seed " + std::to_string(seed);
        expect_pages_equal_the_pass(b, b.bank_a, books, kEverySearch);
        expect_pages_equal_the_pass(b, b.bank_b, books, kEverySearch);
        // The keys answered: both accounts' lines are held.
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts"), 2);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = " +
                               std::to_string(b.checking)),
                  b.scalar_int("SELECT COUNT(*) FROM journal_entry_lines WHERE account_id = " +
                               std::to_string(b.checking)));
        std::mt19937 rng(seed);
        for (int round = 0; round < 3; ++round) {
            for (int kind = 0; kind < 9; ++kind) random_edit(b, rng, kind, round);
            expect_pages_equal_the_pass(b, b.bank_a, books + ", after edits " + std::to_string(round));
            expect_text_index_in_step(b, books + ", after edits " + std::to_string(round));
            expect_day_sums_in_step(b, books + ", after edits " + std::to_string(round));
        }
        expect_pages_equal_the_pass(b, b.bank_b, books + ", after the edits");
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_stale"), 0);
        // Balances from a walk of the held lines when the totals can't answer.
        b.exec("DROP TABLE qv_perf_ledger_month_totals");
        expect_pages_equal_the_pass(b, b.bank_a, books + ", without the totals");
    }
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
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'qv_perf_regkeys_text*'"), 5);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'qv_perf_regkeys_text' AND sql GLOB "
                               "'*content=*'"),
                  1);
        expect_pages_equal_the_pass(b, b.bank_a, "reopened", searches);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts"), 1);
        expect_text_index_in_step(b, "reopened");
    }
}
