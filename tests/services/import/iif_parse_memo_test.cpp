// The IIF preview's reading kept for the run, with its blocks' keys and
// kinds and which blocks a preview found ready: given out once, only for the same text, and never a refused reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/import/iif_blocks.hpp"
#include "services/import/iif_parse_memo.hpp"
#include "services/import/iif_reader.hpp"

namespace qv::imports {
namespace {

// A kept reading comes back only when the whole text matches, so the test stores one parsed file
// and then asks with near copies of it. Each keep and take changes what the next take may return,
// so the order of the calls is part of the test. Expected values come from the same reading that
// was stored, not from literals. The text holds a single CHECK block, -40 on Checking against 40
// on Rent.
constexpr const char* kIifMemoText =
    "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\n!SPL\tTRNSTYPE\tDATE\tACCNT\tAMOUNT\n!ENDTRNS\n"
    "TRNS\tCHECK\t1/5/2025\tChecking\t\t-40\nSPL\tCHECK\t1/5/2025\tRent\t40\nENDTRNS\n";

// The reading's blocks as accounts and amounts, to tell two readings apart.
std::vector<std::string> iif_memo_blocks(const IifRead& read) {
    std::vector<std::string> out;
    for (const auto& b : read.file.transactions) {
        // A missing field shows as "-". Split amounts are left out, so the block above reads
        // "Checking:-40|Rent".
        std::string s = iif_field(b.trns.row, "ACCNT").value_or("-") + ":" + iif_field(b.trns.row, "AMOUNT").value_or("-");
        for (const auto& spl : b.splits) s += "|" + iif_field(spl.row, "ACCNT").value_or("-");
        out.push_back(s);
    }
    return out;
}

TEST(IifParseMemo, GivesTheReadingOnceForTheSameText) {
    const std::string text = kIifMemoText;
    const IifRead read = parse_iif_file(text);
    ASSERT_FALSE(read.refusal);
    ASSERT_EQ(read.file.transactions.size(), 1u);
    struct Case {
        const char* name;
        std::string text;
        bool given;
    };
    // The misses come first because they must leave the kept reading in place for "the same file"
    // to find. Turning -40 into -41 keeps the length, so comparing sizes alone would not pass.
    const std::vector<Case> cases = {
        {"one byte more", text + "\n", false},
        {"one byte less", text.substr(0, text.size() - 1), false},
        {"one byte changed", std::string(text).replace(text.find("-40"), 3, "-41"), false},
        {"the same file", text, true},
        {"taken already", text, false},
    };
    const std::vector<std::string> keys = iif_import_keys(read.file.transactions);
    const IifClassified kind = classify_iif_transaction(read.file.transactions[0]);
    ASSERT_EQ(kind.kind, IifTransactionKind::JournalEntry);
    IifParseMemo memo;
    EXPECT_FALSE(memo.take(text)) << "nothing kept";
    memo.keep(text, {read, keys, {kind}, {true}});
    for (const auto& c : cases) {
        const auto got = memo.take(c.text);
        ASSERT_EQ(got.has_value(), c.given) << c.name;
        if (got) {
            EXPECT_EQ(iif_memo_blocks(got->read), iif_memo_blocks(read)) << c.name;
            EXPECT_EQ(got->read.file.warnings, read.file.warnings) << c.name;
            EXPECT_EQ(got->read.file.transaction_header, read.file.transaction_header) << c.name;
            EXPECT_EQ(got->keys, keys) << c.name;
            ASSERT_EQ(got->kinds.size(), 1u) << c.name;
            EXPECT_EQ(got->kinds[0].kind, kind.kind) << c.name;
            EXPECT_EQ(got->ready, std::vector<bool>{true}) << c.name;
        }
    }
    // Only the split's account differs, and the length stays the same.
    const std::string other = std::string(text).replace(text.find("Rent"), 4, "Fuel");
    memo.keep(text, {read, keys, {kind}, {}});
    memo.keep(other, {parse_iif_file(other), {}, {}, {}});
    EXPECT_FALSE(memo.take(text)) << "the last kept reading replaces the one before";
    const auto last = memo.take(other);
    ASSERT_TRUE(last);
    EXPECT_EQ(iif_memo_blocks(last->read), std::vector<std::string>{"Checking:-40|Fuel"});

    // A refused reading is not kept, and it drops the one kept before.
    const std::string refused = "TRNS\tCHECK\n";
    const IifRead no = parse_iif_file(refused);
    ASSERT_TRUE(no.refusal);
    // Kept again because the earlier calls left the memo without this text; otherwise the last
    // check would pass without the refused reading having dropped anything.
    memo.keep(text, {read, keys, {kind}, {}});
    memo.keep(refused, {no, {}, {}, {}});
    EXPECT_FALSE(memo.take(refused));
    EXPECT_FALSE(memo.take(text));
}

}  // namespace
}  // namespace qv::imports
