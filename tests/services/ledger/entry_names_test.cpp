// An entry named as the screens name it: a person's number as it is, else
// what it posts and its day, and the reference a refusal says.
#include <gtest/gtest.h>

#include <string_view>

#include "services/ledger/entry_names.hpp"

namespace qv::ledger {
namespace {

TEST(EntryNames, APersonsNumberElseWhatItPostsAndItsDay) {
    struct Case {
        std::string_view number, source, day, name, reference;
    };
    const Case cases[] = {
        {"1043", "", "2026-12-10", "1043", "journal entry 1043"},
        {" ADJ-12 ", "adjustment", "2026-12-10", "ADJ-12", "journal entry ADJ-12"},
        {"BC-1A2B3C4D", "bank_transaction", "2024-03-05", "Bank transaction of Mar 5, 2024",
         "the entry Bank transaction of Mar 5, 2024"},
        {"JE-1A2B3C4D", "", "2026-12-10", "Journal entry of Dec 10, 2026", "the entry Journal entry of Dec 10, 2026"},
        {"JE-LZ0K3M9Q", "bill_payment", "2026-12-10", "Bill payment of Dec 10, 2026",
         "the entry Bill payment of Dec 10, 2026"},
        {"", "write_off", "2026-01-31", "Write-off of Jan 31, 2026", "the entry Write-off of Jan 31, 2026"},
        {"REV-00000000", "closing_balance", "2025-12-31", "Closing entry of Dec 31, 2025",
         "the entry Closing entry of Dec 31, 2025"},
        {"DEP-ABCDEF01", "deposit", "", "Deposit", "the entry Deposit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entry_name(c.number, c.source, c.day), c.name) << c.number;
        EXPECT_EQ(entry_reference(c.number, c.source, c.day), c.reference) << c.number;
    }
}

}  // namespace
}  // namespace qv::ledger
