// The register's kept keys checked against the one pass over the register,
// and the random edits of the books that each touch one thing the keys are
// made from: shared by the tests of the keyed pages and of holding the keys
// in steps.
#pragma once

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
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_view.hpp"
#include "services/ledger/journal_entries.hpp"
#include "support/register_books.hpp"
#include "support/register_random_books.hpp"

namespace qv::test {

// Besides the common ones: short needles (no trigram: every held line is
// read), rare ones, one that matches nothing, and ones laden with quotes and
// the full-text query's words and marks, which must be read as text.
inline const std::vector<std::string> kEverySearch = {"",      "harbor", "1250", "$19.99", "split (", "ünïcode", "ann",
                                               "zzz no match", "h", "ar", "ü", "ün", "a\"b", "\"", "OR", "NEAR(",
                                               "*", "-x", "rent march", "lights\"", "2024"};
inline const std::vector<std::string> kSomeSearches = {"", "harbor", "$19.99", "split ("};

// Every order both ways with each of `searches` on `bank`, from the keys and
// by the pass.
// What a page shows besides its search: a Show kind and a range of days.
struct RegisterView {
    std::string show = "all";
    std::string from, to;
};

// Every Show kind, and ranges of days: one within the books' days, one from
// a day none of them is on, one up to a day, and one with no day in it.
inline const std::vector<RegisterView> kKindsAndDays = {{"payments", "", ""},
                                                        {"deposits", "", ""},
                                                        {"checks", "", ""},
                                                        {"uncleared", "", ""},
                                                        {"to_print", "", ""},
                                                        {"written", "", ""},
                                                        {"all", "2024-01-20", "2024-03-01"},
                                                        {"all", "2024-02-04", ""},
                                                        {"deposits", "", "2024-02-03"},
                                                        {"all", "2023-05-01", "2023-05-31"}};

inline void expect_pages_equal_the_pass(RegisterBooks& b, std::int64_t bank, const std::string& books,
                                 const std::vector<std::string>& searches = kSomeSearches,
                                 const std::vector<RegisterView>& views = {RegisterView{}}) {
    const char* const sorts[] = {"date", "num", "payee", "memo", "category", "payment", "deposit"};
    std::size_t lines_seen = 0, pages = 0;
    const auto whole = banking::list_bank_register(b.db(), bank, 0);
    ASSERT_TRUE(whole);
    const std::size_t all_lines = whole->size();
    for (const char* sort : sorts)
    for (const char* dir : {"asc", "desc"})
    for (const std::string& search : searches)
    for (const RegisterView& view : views) {
        auto q = register_query(sort, dir, search);
        q.show = view.show;
        q.from = view.from;
        q.to = view.to;
        const auto all = banking::list_bank_register_matching_by_pass(b.db(), bank, q, 0, 0);
        ASSERT_TRUE(all) << format_app_error(all.error());
        const auto n = static_cast<std::int64_t>(all->size());
        // All of them now and then; the start, middle and end; past the end.
        std::vector<std::pair<std::int64_t, std::int64_t>> cuts = {
            {5, 0}, {7, n / 2}, {5, std::max<std::int64_t>(n - 3, 0)}, {4, n + 2}};
        if (++pages % 3 == 0) cuts.emplace_back(0, 0);
        for (const auto& [limit, offset] : cuts) {
            SCOPED_TRACE(books + ", bank " + std::to_string(bank) + ", sort " + sort + " " + dir + ", search '" +
                         search + "', show " + view.show + " " + view.from + ".." + view.to + ", limit " + std::to_string(limit) + " offset " +
                         std::to_string(offset));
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

// How far ledger account `ledger`'s lines are held (-1: whole, or not at all).
inline std::int64_t kept_through(RegisterBooks& b, std::int64_t ledger) {
    return b.scalar_int("SELECT COALESCE((SELECT COALESCE(held_through, -1) FROM qv_perf_regkeys_accounts WHERE "
                        "account_id = " + std::to_string(ledger) + "), -1)");
}

// The keeping of ledger account `ledger`'s lines started (in steps, under
// limits the caller set small) and stopped after `steps` of them, as a stop
// signal or a kill leaves it; the account still held in steps there.
inline void stop_keeping_at(RegisterBooks& b, std::int64_t ledger, int steps, const std::string& at) {
    auto g = db::lock_connection(b.db());
    ASSERT_FALSE(banking::refresh_register_keys(g.conn(), ledger)) << at;
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(banking::step_register_keys(g.conn())) << at << ", step " << i;
    ASSERT_GE(kept_through(b, ledger), steps > 0 ? 1 : 0) << at;
}

// The needle's trigrams (ASCII needles) as the full-text query of lines
// holding them all.
inline std::string all_trigrams_match(const std::string& needle) {
    std::string out;
    for (std::size_t k = 0; k + 3 <= needle.size(); ++k)
        out += (out.empty() ? "" : " AND ") + ("\"" + needle.substr(k, 3) + "\"");
    return out;
}

// The held lines as `l` with their memo's and category's texts (`memo`,
// `category`), and a held line's whole search text (its parts joined by
// single spaces, the empty ones left out; the rest is the memo again when
// NULL; or the whole when it is held whole), as SQL.
inline const std::string kHeldLinesWithTexts =
    "qv_perf_regkeys_lines l JOIN (SELECT id AS memo_id, word AS memo FROM qv_perf_regkeys_words) ON memo_id = "
    "l.memo_word JOIN (SELECT id AS category_id, word AS category FROM qv_perf_regkeys_words) ON category_id = "
    "l.category_word";
inline std::string held_search_text_sql() {
    std::string joined;
    for (const char* part : {"l.search_reference", "l.payee_key", "memo", "category", "coalesce(l.search_rest, memo)"})
        joined += std::string(joined.empty() ? "" : " || ") + "iif(" + part + " <> '', ' ' || " + part + ", '')";
    return "coalesce(l.search_whole, substr(" + joined + ", 2))";
}
inline const std::string kHeldSearchText = held_search_text_sql();

// The rows the full-text table holds: the count it keeps (the first
// varint of its averages record, block 1 of its data table).
inline std::int64_t full_text_rows(RegisterBooks& b) {
    const std::string hex = b.scalar_text("SELECT hex(block) FROM qv_perf_regkeys_text_data WHERE id = 1");
    std::uint64_t n = 0;
    for (std::size_t i = 0; i + 2 <= hex.size() && i < 18; i += 2) {
        const auto byte = static_cast<std::uint64_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
        if (i == 16) return static_cast<std::int64_t>((n << 8) | byte);
        n = (n << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0) break;
    }
    return static_cast<std::int64_t>(n);
}

// The held lines' full-text rows are in step with the held lines: one for
// each, none besides, and each of `needles` (lowered) finds every held line
// whose own text (its texts but the memo and the category) holds it among
// those holding all of its trigrams, as does every line's own text by its
// first and its last trigram; a needle in a line's search text but not in
// its own text touches its memo or its category.
inline void expect_text_index_in_step(RegisterBooks& b, const std::string& books,
                               const std::vector<std::string>& needles = {"harbor", "typed again", "renamed harbor",
                                                                          "(moved)", "rent march", "acme supply"}) {
    SCOPED_TRACE(books);
    // As many rows as held lines; with every held line found below by its
    // own text, none besides them.
    EXPECT_EQ(full_text_rows(b), b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines"));
    b.exec("INSERT INTO qv_perf_regkeys_text (qv_perf_regkeys_text, rank) VALUES ('integrity-check', 0)");
    for (const auto& needle : needles) {
        SCOPED_TRACE(needle);
        const std::string match = "'" + all_trigrams_match(needle) + "'";
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_text t JOIN qv_perf_regkeys_lines l ON l.line_id "
                               "= t.rowid WHERE qv_perf_regkeys_text MATCH " + match +
                               " AND instr(l.own_text, '" + needle + "') > 0"),
                  b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE instr(own_text, '" + needle +
                               "') > 0"));
        // A line holding every trigram of the needle is found with them.
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_text WHERE qv_perf_regkeys_text MATCH " + match +
                               " AND rowid NOT IN (SELECT line_id FROM qv_perf_regkeys_lines)"),
                  0);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM " + kHeldLinesWithTexts + " WHERE instr(" + kHeldSearchText +
                               ", '" + needle + "') > 0 AND instr(l.own_text, '" + needle +
                               "') = 0 AND memo = '' AND category = ''"),
                  0);
    }
    // Every held line of three characters or more by its own text's first
    // and last trigrams.
    for (const char* gram : {"substr(l.own_text, 1, 3)", "substr(l.own_text, -3)"})
        EXPECT_EQ(b.scalar_int(std::string("SELECT COUNT(*) FROM qv_perf_regkeys_lines l WHERE length(own_text) >= 3 "
                                           "AND NOT EXISTS (SELECT 1 FROM qv_perf_regkeys_text t WHERE "
                                           "t.qv_perf_regkeys_text MATCH '\"' || replace(") +
                               gram + ", '\"', '\"\"') || '\"' AND t.rowid = l.line_id)"),
                  0)
            << gram;
    // Some held line's own text is long enough to be checked so.
    EXPECT_GT(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE length(own_text) >= 3"), 0);
}

// Each held line's day sums are its day's lines through it, as they are now
// (the held amounts are in cents), and its entry's kept day is its day.
inline void expect_day_sums_in_step(RegisterBooks& b, const std::string& books) {
    SCOPED_TRACE(books);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM (SELECT day_cents, day_rest, SUM(CAST(ROUND(debit - credit) "
                           "AS INTEGER)) OVER w AS cents, SUM((debit - credit) / 100.0) OVER w AS amount FROM "
                           "qv_perf_regkeys_lines WINDOW w AS (PARTITION BY account_id, day ORDER BY entry_id, "
                           "line_id ROWS UNBOUNDED PRECEDING)) WHERE day_cents <> cents OR abs(day_cents / 100.0 + "
                           "day_rest - amount) > 1e-9"),
              0);
    // And every held line's entry is kept with the line's day, by which
    // its entry's held lines are found.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines l LEFT JOIN qv_perf_regkeys_entries e ON "
                           "e.entry_id = l.entry_id WHERE e.day IS NOT l.day"),
              0);
}

// One random edit of the books, of a kind picked by `kind`.
inline void random_edit(RegisterBooks& b, std::mt19937& rng, int kind, int round) {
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
        b.exec("UPDATE journal_entries SET entry_date = '" + std::string(kShuffledDays[pick(6)]) +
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
    case 8: {
        // A check's to-print mark turned, a line reconciled, and a
        // reconciliation finalized or made a draft again. (Picked by the
        // round, not drawn: the other kinds' draws stay as they were.)
        const std::string nth = " ORDER BY id LIMIT 1 OFFSET " + std::to_string(round * 7 % 20);
        b.exec("UPDATE bank_register_details SET to_print = 1 - COALESCE(to_print, 0) WHERE journal_entry_id = (" +
               register_entry + nth + ")");
        b.exec("INSERT OR IGNORE INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) SELECT "
               "(SELECT MIN(id) FROM bank_reconciliations), (" + bank_line + " AND id NOT IN (SELECT "
               "journal_entry_line_id FROM bank_reconciliation_items)" + nth + ") WHERE EXISTS (SELECT 1 FROM "
               "bank_reconciliations)");
        b.exec("UPDATE bank_reconciliations SET status = CASE status WHEN 'finalized' THEN 'draft' ELSE 'finalized' "
               "END WHERE id = (SELECT MAX(id) FROM bank_reconciliations)");
        break;
    }
    case 10: {
        // A balanced entry of the account that nothing else names emptied
        // into another entry of the account (on another day, mostly), its
        // lines moved whole so both stay as balanced as they were, then
        // removed. (Picked by the round, not drawn, as kind 8.)
        const auto gone = b.scalar_int(
            "SELECT COALESCE((SELECT je.id FROM journal_entries je WHERE je.reverses_entry_id IS NULL AND NOT EXISTS "
            "(SELECT 1 FROM journal_entries r WHERE r.reverses_entry_id = je.id) AND NOT EXISTS (SELECT 1 FROM "
            "bank_register_details d WHERE d.journal_entry_id = je.id) AND NOT EXISTS (SELECT 1 FROM "
            "bank_reconciliation_items i JOIN journal_entry_lines l ON l.id = i.journal_entry_line_id WHERE "
            "l.journal_entry_id = je.id) AND EXISTS (SELECT 1 FROM journal_entry_lines l WHERE l.journal_entry_id = "
            "je.id AND l.account_id = " + checking + ") AND abs((SELECT SUM(COALESCE(debit_amount, 0) - "
            "COALESCE(credit_amount, 0)) FROM journal_entry_lines l WHERE l.journal_entry_id = je.id)) < 0.005 "
            "ORDER BY je.id LIMIT 1 OFFSET " + std::to_string(round * 3 % 5) + "), 0)");
        const auto to = b.scalar_int("SELECT COALESCE((SELECT journal_entry_id FROM journal_entry_lines WHERE "
                                     "account_id = " + checking + " AND journal_entry_id <> " + std::to_string(gone) +
                                     " ORDER BY journal_entry_id LIMIT 1 OFFSET " + std::to_string(round * 7 % 20) + "), 0)");
        if (gone > 0 && to > 0)
            b.exec("UPDATE journal_entry_lines SET journal_entry_id = " + std::to_string(to) +
                   " WHERE journal_entry_id = " + std::to_string(gone) + "; DELETE FROM journal_entries WHERE id = " +
                   std::to_string(gone));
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

}  // namespace qv::test
