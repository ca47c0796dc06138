/*
 * Checks the helpers behind journal posting: turning amounts into whole cents, comparing two sets
 * of lines, mirroring a line for a void and validating an entry. No company is created; lines and
 * entries are built in memory with line() and entry(). The comparison works on amounts in cents,
 * so amounts that round to the same cent count as the same posting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/ledger/journal_entry.hpp"
#include "services/ledger/journal_validation.hpp"
#include "services/ledger/posting_keys.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::line;

TEST(PostingKeys, CentsRoundHalvesAwayAndSaturate) {
    struct Case {
        double amount;
        std::int64_t cents;
    };
    // 1.005 is held as slightly less than that, and times 100 it falls just under 100.5, so simply
    // rounding the product would give 100 and not 101. NaN becomes 0, and amounts too large for 64
    // bits stop at the limits, since converting them directly is undefined in C++.
    const Case cases[] = {{10.004, 1000}, {0.125, 13}, {-0.125, -13}, {1.005, 101}, {0.0, 0},
                          {std::nan(""), 0}, {1e300, std::numeric_limits<std::int64_t>::max()},
                          {-1e300, std::numeric_limits<std::int64_t>::min()}};
    for (const auto& c : cases) EXPECT_EQ(ledger::amount_in_cents(c.amount), c.cents) << c.amount;
}

TEST(PostingKeys, OrderDescriptionLocationNeverCountClassOnlyInTheFullKey) {
    // The arguments of line() are account, debit, credit and line order.
    auto a = line(1, 10.0, 0, 1), b = line(2, 0, 10.0, 2);
    auto a2 = line(1, 10.004, 0, 9), b2 = line(2, 0, 10.0, 8);
    a2.description = "other memo";
    b2.location_id = 4;
    // The edited lines come in reverse and differ in line order, memo and location, and 10.004
    // rounds to the same 1000 cents as 10.0.
    std::vector<models::JournalEntryLine> stored{a, b}, edited{b2, a2};
    EXPECT_TRUE(ledger::same_posting(ledger::posting_keys_of_lines(stored), ledger::posting_keys_of_lines(edited)));
    // A class on one line is enough to change the full key, while the key without class still
    // matches.
    edited[0].class_id = 3;
    EXPECT_FALSE(ledger::same_posting(ledger::posting_keys_of_lines(stored), ledger::posting_keys_of_lines(edited)));
    EXPECT_TRUE(ledger::same_posting(ledger::posting_keys_without_class(stored),
                                     ledger::posting_keys_without_class(edited)));
    // A line with no amount still counts: three keys can't match two.
    edited.push_back(line(3, 0, 0));
    EXPECT_FALSE(ledger::same_posting(ledger::posting_keys_without_class(stored),
                                      ledger::posting_keys_without_class(edited)));
}

TEST(PostingKeys, VoidReversalLineMirrors) {
    auto l = line(7, 100.0, 0, 3);
    l.id = 11;
    l.class_id = 2;
    auto v = ledger::void_reversal_line(l, "");
    // The reversal is a new line, so it must not carry the id 11 of the line it reverses.
    EXPECT_FALSE(v.id);
    EXPECT_EQ(v.account_id, 7);
    EXPECT_EQ(v.class_id, 2);
    EXPECT_EQ(v.line_order, 3);
    EXPECT_DOUBLE_EQ(v.debit_amount, 0.0);
    EXPECT_DOUBLE_EQ(v.credit_amount, 100.0);
    // Without a description or suffix only the prefix remains, with its trailing space.
    EXPECT_EQ(v.description, "Void: ");
    l.description = "Wages";
    EXPECT_EQ(ledger::void_reversal_line(l, " (check 12)").description, "Void: Wages (check 12)");
}

TEST(JournalValidation, FirstFailureWins) {
    struct Case {
        models::JournalEntry e;
        std::optional<std::string> message;
    };
    auto good = qv::test::entry("JE-1", "2025-01-01", {line(1, 1, 0), line(2, 0, 1)});
    // This entry also lacks lines, but the blank number is reported, so the number is checked
    // first.
    auto no_number = qv::test::entry(" ", "2025-01-01", {});
    auto bad_date = qv::test::entry("JE-1", "2025-1", {line(1, 1, 0)});
    // Not zero-padded: as text it would sort after "2025-12-01" and pass a close through June.
    auto unpadded = qv::test::entry("JE-1", "2025-5-3", {line(1, 1, 0)});
    auto no_day = qv::test::entry("JE-1", "2026-02-30", {line(1, 1, 0)});
    // Both amounts of the second line are negative; the debit is named because it is checked
    // before the credit. Lines are counted from 1 in the message.
    auto negative = qv::test::entry("JE-1", "2025-01-01", {line(1, 1, 0), line(2, -1, -1)});
    auto empty = qv::test::entry("JE-1", "2025-01-01", {});
    const Case cases[] = {
        {good, std::nullopt},
        {no_number, "Validation error: Entry number cannot be empty"},
        {bad_date, "Validation error: Entry date must be in YYYY-MM-DD format"},
        {unpadded, "Validation error: Entry date must be a valid date in YYYY-MM-DD format"},
        {no_day, "Validation error: Entry date must be a valid date in YYYY-MM-DD format"},
        {negative, "Validation error: Line 2 debit amount cannot be negative"},
        {empty, "Validation error: Journal entry must have at least one line"},
    };
    for (const auto& c : cases) {
        const auto r = ledger::validate_journal_entry(c.e);
        // A passing entry becomes nullopt, so a single comparison covers both the valid case and
        // the expected errors.
        EXPECT_EQ(r ? std::nullopt : std::optional(format_app_error(r.error())), c.message);
    }
}
